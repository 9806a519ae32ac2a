// Every generator of the Arquivos menu over a demo month of N servants (50,000 and 200,000 by default), each
// run as the selection window runs it (its registered kind with the page's options, the selection included),
// against the honest floor of the same work: every table the run opens (traced by inotify on the
// installation's folders during a first run), each field of each record decoded once by the engine's typed
// readers, and as many bytes as the run writes (its files, its critique log, the line-store rows of the month,
// what the tables it changes grew by) written through a reused buffer. Runs and floors alternate, three of
// each after a first run that warms the caches; the medians are compared. Before the kinds, the generators'
// base (personnel rows through SQL, a critique block per servant, a line through TTorvanTXT and a line-store
// row each); last, the month's SIM run (bench_files_sim.cpp), on a month closed and its items granted.
//
// Per kind and size: run and floor in ms, the microseconds per servant and "ratio_<kind>_<servants>=". The
// last line is ratio=<the largest> (aim: 3 or less).
//
//   bench_files [--servants N[,M...]] [--kinds k1,k2,...]     a quick run: --servants 50000 --kinds cnab240,sefip
//
// Kinds: base cnab240 bb bradesco 500 120 fpg mcif460 cadastro conjuge edo001 impressao fpgcadastro dirf sefip
// sagres econtas siai manad rais sim.
#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "common/torvantxt.h"
#include "data/demo.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/armazem_linhas.h"
#include "files/bank/arquivos_bancarios.h"
#include "files/bank/dirf.h"
#include "files/contexto.h"
#include "files/court/econtas.h"
#include "files/court/sagres.h"
#include "files/court/siai.h"
#include "files/criticas.h"
#include "files/statutory/manad.h"
#include "files/statutory/rais.h"
#include "files/statutory/responsavel_arquivos.h"
#include "files/statutory/sefip.h"
#include "files/tipos_arquivos.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include "bench_files_sim.h"
#include "engine_floor.h"
#include "folha_calculada.h"
#include "reports/tipos_relatorios.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Divides whole nanoseconds by 1e6, so fractions of a millisecond survive: 2,500,000 ns gives 2.5.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// ---- What a run opens and what it writes ----

// The files opened in the watched folders while it runs (inotify IN_OPEN), by path.
class Rastreio {
public:
    // An inotify watch covers one folder and not what lies below it, so each root is walked and
    // every subfolder gets its own watch. The walk happens once, here: the folder tree has to
    // exist before the object is made.
    explicit Rastreio(const QStringList &raizes)
    {
        // Non-blocking, because le() reads until the queue is empty; a blocking read would hang
        // there and fim() could never join the thread.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QString &raiz : raizes) {
            // The iterator yields what is below the root but not the root itself, so the root goes
            // in first.
            QStringList pastas{raiz};
            QDirIterator it(raiz, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                pastas << it.next();
            // An event carries just the watch descriptor and the name inside the folder; this map
            // is what turns the two back into a full path. A folder that can't be watched is
            // passed over.
            for (const QString &p : std::as_const(pastas))
                if (const int wd = inotify_add_watch(m_fd, QFile::encodeName(p).constData(), IN_OPEN); wd >= 0)
                    m_pastas[wd] = p;
        }
        // Started after the map is filled, since le() reads it on this thread. Draining the queue
        // during the run keeps it from growing to the kernel's limit, where events are dropped.
        // The 50 ms wait also bounds how long the thread takes to notice m_fim.
        m_leitor = std::thread([this] {
            while (!m_fim.load())
                le(50);
        });
    }
    // Covers the case where fim() was not called, for instance when an exception leaves the scope:
    // a std::thread destroyed while still joinable terminates the program. After fim() the thread
    // is no longer joinable and only the descriptor is left to close.
    ~Rastreio()
    {
        if (m_leitor.joinable())
            fim();
        ::close(m_fd);
    }
    // Ends the trace and returns the paths seen. Call it once: it joins the thread, and a second
    // join would throw.
    QSet<QString> fim()
    {
        m_fim.store(true);
        m_leitor.join();
        // The reader may have stopped just before the last events arrived; this pass, on the
        // caller's thread and without waiting, picks up what is still queued.
        le(0);
        std::lock_guard g(m_m);
        return m_abertos;
    }

private:
    // Waits up to `espera` milliseconds for events (0: not at all), then empties the queue into
    // m_abertos. Run by the reader thread, and once more by fim() after the join.
    void le(int espera)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, espera) <= 0)
            return;
        // The events are read in place through a cast pointer, hence the alignment of
        // inotify_event on a char buffer. One read can return many events.
        alignas(inotify_event) char buf[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buf, sizeof buf)) > 0;) {
            std::lock_guard g(m_m);
            for (char *c = buf; c < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(c);
                // An event about the watched folder itself has no name and is skipped; one about
                // an entry inside it has. Entries may be subfolders as well as files, which
                // tabelasLidas() sorts out later.
                if (e->len > 0)
                    m_abertos.insert(m_pastas[e->wd] + QLatin1Char('/') + QFile::decodeName(e->name));
                // Events vary in size: `len` counts the name with its padding, so header plus
                // `len` lands exactly on the next one.
                c += sizeof(inotify_event) + e->len;
            }
        }
    }
    int m_fd = -1;
    // Watch descriptor to folder path, filled by the constructor before the thread starts.
    std::map<int, QString> m_pastas;
    std::thread m_leitor;
    std::atomic<bool> m_fim{false};
    // Guards m_abertos between the reader thread and the caller.
    std::mutex m_m;
    // A set, so a file opened a thousand times in a run counts once: the floor decodes each table
    // once.
    QSet<QString> m_abertos;
};

// Size in bytes and modification time in milliseconds since the epoch. A file counts as changed
// when either differs, so a rewrite to the same size is still noticed by its time.
struct Estado {
    qint64 tamanho = 0, alterado = 0;
};
using Instantaneo = QHash<QString, Estado>;

// Keyed by absolute path, so that two snapshots of the same roots can be matched file by file. It
// lists the folders without opening the files.
Instantaneo instantaneo(const QStringList &raizes)
{
    Instantaneo r;
    for (const QString &raiz : raizes) {
        QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f = it.nextFileInfo();
            r.insert(f.absoluteFilePath(), {f.size(), f.lastModified().toMSecsSinceEpoch()});
        }
    }
    return r;
}

// Decides by trying to open the file: whatever makes the open throw means "no table". The name is
// not consulted, as payroll tables carry the month for an extension (KRDD0101.JAN). The attempt is
// itself an open, which a running Rastreio would record.
bool ehTabela(const QString &caminho)
{
    try {
        xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        return true;
    } catch (...) {
        return false;
    }
}

// The bytes of the line store's rows of a month, as stored.
qint64 linhasDoMes(const QString &tabela, const QString &anoMes)
{
    // Each row counts at its full stored width, whatever its text: with fields of 6 and 120
    // characters a row is 1 + 6 + 120 = 127 bytes, and 1,000 rows of the month give 127,000.
    auto t = xbase::Table::open(tabela, xbase::OpenMode::ReadOnly);
    const xbase::TextReader am(*t, t->fieldIndex(QStringLiteral("AM")));
    qint64 tamanho = 1; // the deletion mark
    for (const xbase::FieldDef &f : t->fields())
        tamanho += f.length;
    // Declared outside the loop so that one string serves all the rows.
    QString valor;
    qint64 bytes = 0;
    // Records are numbered from 1, so the last one is recordCount() itself.
    for (int r = 1, n = t->recordCount(); r <= n; ++r) {
        const char *rec = t->recordData(r);
        // The first byte of a record is its deletion mark; rows marked '*' stay in the file but
        // are not counted.
        if (rec[0] != '*' && am.read(rec, valor) && valor == anoMes)
            bytes += tamanho;
    }
    return bytes;
}

struct Escrita {
    qint64 bytes = 0;     // what the floor writes
    int arquivos = 0;     // files left by the run (outputs and logs)
    QStringList tabelas;  // tables it changed
};

// What changed between two snapshots; the new files that are no tables (the outputs and logs) are removed, so
// that every run starts from the same folders.
Escrita escrita(const Instantaneo &antes, const Instantaneo &depois, const QString &anoMes)
{
    // Walks the later snapshot, so a file the run deleted does not appear in the result.
    Escrita e;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) {
        const auto a = antes.constFind(it.key());
        // When this is true `a` points at no entry; the uses of `a` below all depend on this test
        // coming first.
        const bool novo = a == antes.cend();
        if (!novo && a->tamanho == it->tamanho && a->alterado == it->alterado)
            continue;
        // An output or log counts at its whole size, even if it was there before, unlike a table,
        // which counts by what it gained. A file that existed before the run is kept, changed or
        // not.
        if (!ehTabela(it.key())) {
            e.bytes += it->tamanho;
            ++e.arquivos;
            if (novo)
                QFile::remove(it.key());
            continue;
        }
        // A new table counts in full and an older one by its growth: from 10,000 to 12,500 bytes
        // gives 2,500. One that shrank gives 0, so it can't reduce the total.
        e.tabelas << QFileInfo(it.key()).fileName();
        // The line store is measured by the month's rows and not by growth: a run that replaces
        // the rows of a former one may leave the file hardly larger though it wrote them all. The
        // comparison ignores case because the name on disk may be in either.
        if (QFileInfo(it.key()).fileName().compare(QStringLiteral("KRDW9935.DBF"), Qt::CaseInsensitive) == 0)
            e.bytes += linhasDoMes(it.key(), anoMes);
        else
            e.bytes += std::max<qint64>(0, it->tamanho - (novo ? 0 : a->tamanho));
    }
    return e;
}

// ---- The generators' base ----

const QString kId = QStringLiteral("AP951");

// The run through the base.
double geracaoBase(const QString &pasta, const krd::DemoInstallation &demo, const QDateTime &agora, int *servidores)
{
    // The clock starts before the connection is made, so opening the database and the table is
    // part of the measured run.
    QElapsedTimer t;
    t.start();
    sql::Connection db(pasta);
    krd::files::Context c;
    c.connection = &db;
    c.folder = pasta;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.periodo.ComboBoxMes = demo.mes;
    // A fixed clock, so that repeated runs see the same date and time. The lambda holds a
    // reference to the parameter, which outlives the context.
    c.relogio = [&] { return agora; };
    krd::files::ArquivoCriticas log;
    // The file name is joined to `pasta` directly, without a separator, and main() builds the same
    // path in the same way to measure and remove the file; the two must change together.
    log.abre(pasta + QStringLiteral("CRITICAS.TXT"));
    c.criticas = &log;

    krd::files::ArmazemLinhas armazem(c);
    // Comes before the writing, so that this run's rows take the place of those a former run left
    // under the same kind.
    armazem.limpaTipo(kId);
    // 1 and 20 are the position and width at which the registration is written into the line
    // below, so the registration is what tells one line from another. Moving that field means
    // changing these numbers too.
    krd::files::ChavesLinhas chaves = armazem.chaves(kId, 1, 20);

    // main() spells this name out again with "01" for the month, to measure and remove the file.
    const QString saida = pasta + QStringLiteral("AP") + c.anoMes() + QStringLiteral(".CPF");
    krd::TTorvanTXT txt;
    txt.AbrirArquivo(saida);
    // The fields fill columns 1-20, 21-80, 81-91, 92-97 and 98-103, inside the 120 set here; a new
    // field has to start at 104 or later and end by 120.
    txt.DefinirTamanho(120);
    krd::files::Critica critica(log, true, true);
    critica.abreBloco(QStringLiteral("ARQUIVO: AGENTES PÚBLICOS"), saida);
    // The table name contains a dot (KRDD0101.JAN for entity 01 in January), so it is quoted to be
    // read as one name.
    sql::Statement st = db.prepare(QStringLiteral("SELECT MATRICULA, NOME, CPF, LOTACAO FROM \"KRDD") + demo.entidade +
                                   QStringLiteral("01.") + demo.mes + QStringLiteral("\" PESSOAL ORDER BY MATRICULA"));
    int n = 0;
    while (st.next()) {
        const QString matricula = st.value(0).toString(), nome = st.value(1).toString(), cpf = st.value(2).toString();
        critica.abreRegistro(matricula + QStringLiteral(" / ") + nome + QStringLiteral(" / CPF: ") + cpf);
        // Recorded for every servant whatever the data says, so the cost of the critique log grows
        // with the number of servants.
        critica.GravarCritica(2, QStringLiteral("Número do PIS/PASEP não informado."));
        txt.NovaLinha();
        txt.IncluirTexto(matricula, 1, 20);
        txt.IncluirTexto(nome, 21, 60);
        txt.IncluirTexto(cpf, 81, 11);
        txt.IncluirTexto(st.value(3).toString(), 92, 6);
        // Incremented before use: the first servant gets 1. `n` counts the rows read, including
        // those that one of the two tests below leaves out of the file.
        txt.IncluirNumero(98, 6, ++n);
        critica.GravarProblemas(txt);
        if (!critica.fechaRegistro(QStringLiteral("  >>> Agente não gerado")))
            continue;
        // A key that is not accepted skips the line in both places, the text file and the line
        // store, so the two keep the same rows.
        if (!chaves.adiciona(chaves.chave(txt.linha())))
            continue;
        txt.GravarLinha();
        critica.registroGravado();
        // The sequence is the count of records written, padded with zeros to six digits: 7 becomes
        // 000007. It is read after registroGravado(), so that it includes this record.
        armazem.GravarLinhaSIM(kId, QStringLiteral("%1").arg(critica.RegistrosGravados, 6, 10, QLatin1Char('0')),
                               txt.linha());
    }
    // Block, text file and log are closed before the time is taken, so the closing work is inside
    // the measurement.
    critica.fechaBloco();
    txt.FecharArquivo();
    log.fecha();
    *servidores = n;
    return ms(t);
}

// ---- The kinds ----

struct Caso {
    // Also the word --kinds is matched against; the option's words are lowered first, so a name
    // here must be in lower case.
    const char *nome; // of the ratio's key
    const char *tipo; // the registered kind
    // Fills in the options as the page would, with `saida` as the folder for the files.
    // Ambiente::roda() calls it on a new context each time, so no run inherits another's options.
    std::function<void(krd::selection::SelectionState &, const QString &saida)> pagina;
    int maximo = 0; // the most servants the layout can count (0: no limit)
};

// Serves all the bank cases: it fills the fields of every layout at once, and `formato` chooses
// which layout runs. `nome` is the output's file name.
void paginaBanco(krd::selection::SelectionState &s, const QString &saida, const char *formato, const char *nome)
{
    krd::selection::OpcoesArquivosBanco &o = s.banco;
    o.OpcaoArquivoBanco = QString::fromUtf8(formato);
    o.TipoFolhaBanco = 0;
    o.MaskEditCodBancoPAGTOonline = QStringLiteral("001");
    o.MaskEditCodAgenciaPAGTOonline = QStringLiteral("1234-5");
    o.MaskEditContacorrentePAGTOonline = QStringLiteral("12345-6");
    o.LabelNomeBanco = QStringLiteral("BANCO DO BRASIL S.A.");
    // CNAB 240 takes a six-digit agreement, the other layouts five digits at most.
    o.MaskEditConvenioPAGTOonline =
        QLatin1String(formato) == QLatin1String(krd::files::bank::kFormatoFebraban) ? QStringLiteral("123456")
                                                                                    : QStringLiteral("12345");
    o.MaskEditRemessaPAGTOonline = QStringLiteral("1");
    // Dates go in as eight digits, day, month and year, without separators: the file is dated 25
    // January 2007 and payment falls on the 31st. They are fixed text and do not follow demo.ano.
    o.MaskEditDataArquivoPAGTOonline = QStringLiteral("25012007");
    o.MaskEditDataPagtoPAGTOonline = QStringLiteral("31012007");
    o.MaskEditTransmissaoPAGTOonline = QStringLiteral("1");
    o.MaskEditCompromissoPAGTOonline = QStringLiteral("3");
    o.MaskEditConvenioPAGTOBEC = QStringLiteral("4321");
    o.MaskEditRemessaPAGTOBEC = QStringLiteral("01");
    o.MaskEditCodServPPAGTOBEC = QStringLiteral("011");
    o.MaskEditDataPagtoPAGTOBEC = QStringLiteral("31012007");
    o.MaskEditFimPAGTOBEC = QStringLiteral("31012007");
    o.MaskEditProcesso = QStringLiteral("12");
    o.EditVinculosGrupo1 = QStringLiteral("12");
    o.EditVinculosGrupo2 = QStringLiteral("3");
    o.EditPastaArquivoBanco = saida;
    o.EditNomeArquivoBanco = QLatin1String(nome);
}

// The order of this list is the order in which main() runs and prints the kinds.
std::vector<Caso> casos()
{
    namespace b = krd::files::bank;
    using S = krd::selection::SelectionState;
    std::vector<Caso> v;
    // `maximo` defaults to 0, no limit, so an entry names it just when its layout has one.
    const struct {
        const char *nome, *formato, *arquivo;
        int maximo = 0;
    } bancos[] = {{"cnab240", b::kFormatoFebraban, "CNAB240.REM"},
                  {"bb", b::kFormatoBB, "BB.REM"},
                  {"bradesco", b::kFormatoBradesco, "BRADESCO.REM"},
                  {"500", b::kFormato500, "CREDITO500.REM"},
                  {"120", b::kFormato120, "CREDITO120.REM"},
                  {"fpg", b::kFormatoFPG, "FPG.TXT"},
                  {"mcif460", b::kFormatoMcif460, "MCIF460.TXT"},
                  {"cadastro", b::kFormatoCadastro, "CADASTRO.TXT"},
                  {"conjuge", b::kFormatoConjuge, "CONJUGE.TXT"},
                  {"edo001", b::kFormatoContracheque, "EDO001.TXT"},
                  {"impressao", b::kFormatoImpressao, "CONTRACHEQUE.TXT", 99999}, // its trailer counts in 5 digits
                  {"fpgcadastro", b::kFormatoCadastroFPG, "CADFPG.TXT"}};
    // `f` is captured by value: the array is local and gone by the time main() calls the function.
    // The copied pointers stay valid, as they lead to literals and constants.
    for (const auto &f : bancos)
        v.push_back({f.nome, b::kArquivosBancariosKind,
                     [f](S &s, const QString &saida) { paginaBanco(s, saida, f.formato, f.arquivo); }, f.maximo});
    v.push_back({"dirf", b::kDirfKind, [](S &s, const QString &saida) {
                     krd::selection::OpcoesArquivosBanco &o = s.banco;
                     o.MaskEditAno_Calendario = QStringLiteral("2007");
                     o.ComboBoxNatureza_Dirf = QStringLiteral("1 - Pessoa jurídica de direito público");
                     o.MaskEditCPFRESP = QStringLiteral("12345678909");
                     o.MaskEditCPFDeclarante = QStringLiteral("12345678909");
                     o.MaskEditNomeDeclarante = QStringLiteral("RESPONSÁVEL PELO RH");
                     o.MaskEditFoneDeclarante = QStringLiteral("32221234");
                     o.RBACIMA_DIRF = true;
                     // Text with a decimal comma, as the other values typed on the page are text
                     // too.
                     o.Memo_ValRendAcima_DIRF = QStringLiteral("0,01");
                     o.EditPastaArquivoDirf = saida;
                     o.EditNomeArquivoDirf = QStringLiteral("DIRF.TXT");
                 }});
    v.push_back({"sefip", krd::files::statutory::kSefipKind, [](S &s, const QString &saida) {
                     krd::selection::OpcoesSEFIP &o = s.sefip;
                     o.MaskEditNomeRespSEFIP = QStringLiteral("RESPONSAVEL");
                     // Takes the first code the module offers, which needs that list not to be
                     // empty.
                     o.CBCodRecSEFIP = krd::files::statutory::codigosRecolhimentoSEFIP().first();
                     o.MaskEditCOD_CNAE_SEFIP = QStringLiteral("8411600");
                     o.MaskEditCOD_FPASGPS_SEFIP = QStringLiteral("582");
                     o.MaskEditCOD_GPS_SEFIP = QStringLiteral("2402");
                     o.MaskEditAliqRAT = QStringLiteral("10");
                     o.MemoCaminhoSEFIP = saida;
                     o.EditSEFIP = QStringLiteral("SEFIP.RE");
                 }});
    v.push_back({"sagres", krd::files::court::kSagresKind, [](S &s, const QString &saida) {
                     s.tribunal.MemoCaminhoSAGRES = saida;
                     // Ticks every box of the page, so the run covers all the files it offers; the
                     // list below is then built for month 01 of 2007.
                     s.tribunal.CBoxSagres.fill(true);
                     s.tribunal.ArquivosSagres =
                         krd::selection::MONTA_SAGRES(QStringLiteral("01"), QStringLiteral("2007"));
                 }});
    v.push_back({"econtas", krd::files::court::kEContasKind, [](S &s, const QString &saida) {
                     krd::selection::OpcoesEContas &o = s.econtas;
                     o.ComboBoxCompECONTAS = 0;
                     o.EditVERSAOORCAMENTOECONTAS = QStringLiteral("200700");
                     o.EditCodMunicipioECONTAS = QStringLiteral("57");
                     o.EditCodOrgaoRespECONTAS = QStringLiteral("1234");
                     o.MaskEditDataPagtoEcontas = QStringLiteral("31012007");
                     o.MaskEditDataPagtoEcontas2 = QStringLiteral("28022007");
                     o.MaskEditDataPagtoEcontas3 = QStringLiteral("30032007");
                     o.MaskEditDataPagtoEcontas4 = QStringLiteral("30042007");
                     o.MemoCaminhoECONTAS = saida;
                     o.EditEcontas = QStringLiteral("ECONTAS.TXT");
                 }});
    v.push_back({"siai", krd::files::court::kSiaiKind, [](S &s, const QString &saida) {
                     s.siai.COMB_COMP_SIAI = 0;
                     s.siai.MemoCaminhoSIAI = saida;
                     s.siai.Edit_NomeSiai = QStringLiteral("SIAI.TXT");
                 }});
    v.push_back({"manad", krd::files::statutory::kManadKind, [](S &s, const QString &saida) {
                     // First and last month are the same, so the run covers one month, as those of
                     // the other kinds do.
                     s.manad.ComboBox_MesInicioMANAD = QStringLiteral("JAN");
                     s.manad.ComboBox_MesFimMANAD = QStringLiteral("JAN");
                     s.manad.MemoCaminhoMANAD = saida;
                     s.manad.EditMANAD = QStringLiteral("MANAD.TXT");
                     // Read when the page is filled, not when the list is built, so main() must
                     // have set Frm_Principal by the time it calls roda(). Without a session the
                     // responsible party keeps its default.
                     if (Frm_Principal)
                         s.manad.responsavel = krd::files::statutory::leResponsavel(Frm_Principal->MemoInstalacao);
                 }});
    v.push_back({"rais", krd::files::statutory::kRaisKind, [](S &s, const QString &saida) {
                     s.rais.ComboBox_MesBaseRAIS = QStringLiteral("JAN");
                     s.rais.MemoCaminhoRAIS = saida;
                     s.rais.EditRAIS = QStringLiteral("RAIS.TXT");
                     if (Frm_Principal)
                         s.rais.responsavel = krd::files::statutory::leResponsavel(Frm_Principal->MemoInstalacao);
                 }});
    return v;
}

struct Resultado {
    double run = 0, piso = 0;
    bool ok = false;
};

struct Ambiente {
    krd::DemoInstallation demo;
    QString saida;            // the page's folder for the files
    // Must cover every folder a kind reads or writes: a table opened elsewhere would be missing
    // from the floor, and a file written elsewhere would be neither counted nor removed.
    QStringList raizes;       // what is watched and snapshot
    krd::PrintSettings config; // as the login loads them
    QDateTime agora;
    // Not owned, and used by roda() without a null check, so it has to be set first.
    krd::ScriptedMessages *mensagens = nullptr;

    // Year followed by the month's number, 200701 for January 2007: the form of the AM field that
    // linhasDoMes() compares with.
    QString anoMes() const { return QString::number(demo.ano) + krd::MesNumero(demo.mes); }

    // One run of the kind: its time, what it opened (with `rastreio`), what it wrote.
    double roda(const Caso &k, QSet<QString> *abertos, Escrita *e, bool *ok)
    {
        // Null when the kind is not registered; the run is then skipped and reported as failed.
        const krd::kinds::Kind *tipo = krd::kinds::findKind(QLatin1String(k.tipo));
        // A new connection for each run, so that none starts with tables the previous one left
        // open.
        sql::Connection db(demo.databaseFolder);
        krd::kinds::Context c;
        c.connection = &db;
        c.folder = demo.databaseFolder;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        c.config = config;
        c.selection.TipoRelatorio = QLatin1String(k.tipo);
        c.selection.periodo.ComboBoxMes = demo.mes;
        c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        c.selection.periodo.NumeroMesSelecionado = krd::MesNumero(demo.mes);
        c.selection.periodo.Ano = c.year;
        k.pagina(c.selection, saida);
        // Taken before the clock starts: walking the folders is not part of the run.
        const Instantaneo antes = instantaneo(raizes);
        // The log is read after the run to judge it, so messages of the previous one must not
        // remain.
        mensagens->clear();
        std::unique_ptr<Rastreio> r;
        // Tracing is asked for in the first run alone; the measured runs pass null and carry
        // neither the watches nor the extra thread.
        if (abertos)
            r = std::make_unique<Rastreio>(raizes);
        QElapsedTimer t;
        t.start();
        *ok = tipo != nullptr;
        try {
            if (tipo)
                tipo->run(c);
        } catch (const std::exception &) {
            *ok = false;
        } catch (...) {
            *ok = false;
        }
        const double tempo = ms(t);
        // The trace has to end before escrita() below, which opens the changed files to see
        // whether they are tables; those opens would otherwise count as the run's own.
        if (r)
            *abertos = r->fim();
        // A refusal ends the run quietly after its message (the exception above); an error is a message of kind 6.
        for (const auto &m : mensagens->log())
            if (m.kind == 6)
                *ok = false;
        db.releaseTables();
        *e = escrita(antes, instantaneo(raizes), anoMes());
        // A run that leaves no output or log has failed, even if it threw nothing and showed no
        // error.
        if (e->arquivos == 0)
            *ok = false;
        return tempo;
    }
};

// The tables among the files a run opened.
QStringList tabelasLidas(const QSet<QString> &abertos)
{
    // The existence test drops files gone since the run, such as outputs that escrita() has
    // removed; ehTabela() then drops folders and files of other kinds.
    QStringList r;
    for (const QString &c : abertos)
        if (QFile::exists(c) && ehTabela(c))
            r << c;
    // A set has no fixed order; sorting gives the floor and the printed list the same order each
    // time.
    r.sort();
    return r;
}

QString nomes(const QStringList &caminhos)
{
    QStringList n;
    for (const QString &c : caminhos)
        n << QFileInfo(c).fileName();
    return n.join(u',');
}

} // namespace

// For each size it makes a new demo installation, then measures the base, the kinds and the SIM
// run in that order. A kind that fails is noted and the rest still run; the largest ratio over all
// sizes closes the output.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> tamanhos{50000, 200000};
    QSet<QString> escolhidos;
    const QStringList args = app.arguments();
    // Options come in pairs, so the loop stops one short of the end and args[i + 1] always exists.
    // The value is looked at as an option in the next round and, matching neither name, passes.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--servants")) {
            // The list given replaces the default sizes instead of adding to them.
            tamanhos.clear();
            for (const QString &n : args[i + 1].split(u',', Qt::SkipEmptyParts))
                tamanhos.push_back(n.toInt());
        } else if (args[i] == QLatin1String("--kinds")) {
            for (const QString &k : args[i + 1].split(u',', Qt::SkipEmptyParts))
                escolhidos.insert(k.trimmed().toLower());
        }
    }
    // With no --kinds the set is empty, which means all of them.
    auto escolhido = [&](const char *k) { return escolhidos.isEmpty() || escolhidos.contains(QLatin1String(k)); };
    // Registration has to come before the first roda(), which finds each kind by its registered
    // name.
    krd::reports::registerStandardKinds();
    krd::files::registerFileKinds();

    double maior = 0;
    bool falhou = false;
    for (const int servants : tamanhos) {
        // Both folders belong to this size and are deleted at the end of the round, so the data of
        // one size does not stay on disk beside the next.
        QTemporaryDir dir, saida;
        krd::DemoOptions o;
        o.servants = servants;
        QElapsedTimer t;
        t.start();
        const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path(), o);
        bench::preencheFolhaCalculada(demo, true);
        const QString pasta = demo.databaseFolder;
        double carga[1] = {0};
        // One value asked for: the average load over the last minute, printed so that a slow
        // result can be read against a busy machine.
        getloadavg(carga, 1);
        std::printf("servants=%d demo_s=%.1f load=%.1f\n", servants, ms(t) / 1e3, carga[0]);
        std::fflush(stdout);
        // The same moment for every run: 31 January of the demo's year, 10:30.
        const QDateTime agora(QDate(demo.ano, 1, 31), QTime(10, 30));
        auto relata = [&](const QString &nome, const std::vector<double> &runs, const std::vector<double> &pisos,
                          const QString &detalhe) {
            const double run = bench::median(runs), piso = bench::median(pisos);
            // A floor of zero gives ratio 0 and not a division by zero. With 50,000 servants, a
            // run of 900 ms over a floor of 400 ms prints 18.0 microseconds per servant and a
            // ratio of 2.25.
            const double razao = piso > 0 ? run / piso : 0;
            std::printf("%s: run_ms=%.0f floor_ms=%.0f us_per_servant=%.1f %s\n", qPrintable(nome), run, piso,
                        run * 1e3 / servants, qPrintable(detalhe));
            std::printf("ratio_%s_%d=%.2f\n", qPrintable(nome), servants, razao);
            std::fflush(stdout);
            maior = std::max(maior, razao);
        };

        if (escolhido("base")) {
            // Twice first, so that the runs measured also clear a former run's rows.
            int n = 0;
            geracaoBase(pasta, demo, agora, &n);
            std::vector<double> runs, pisos;
            for (int i = 0; i < 3; ++i) {
                runs.push_back(geracaoBase(pasta, demo, agora, &n));
                // The bytes for the floor are taken from what this run has just left: the log, the
                // text file and the month's rows in the line store. It is done after geracaoBase()
                // has returned its time, so it costs the run nothing.
                const qint64 bytes = QFileInfo(pasta + QStringLiteral("CRITICAS.TXT")).size() +
                                     QFileInfo(pasta + QStringLiteral("AP") + QString::number(demo.ano) +
                                               QStringLiteral("01.CPF"))
                                         .size() +
                                     linhasDoMes(xbase::resolvePath(pasta, QStringLiteral("KRDW9935.DBF")),
                                                 QString::number(demo.ano) + QStringLiteral("01"));
                // honestFloor() gives seconds, hence the factor 1e3 to match the runs. The
                // personnel table is the only one in the list because it is the one the base's
                // query reads.
                pisos.push_back(1e3 * bench::honestFloor({xbase::resolvePath(pasta, QStringLiteral("KRDD") +
                                                                                        demo.entidade +
                                                                                        QStringLiteral("01.") +
                                                                                        demo.mes)},
                                                         bytes, pasta + QStringLiteral("PISO.TMP")));
            }
            // The line store as the kinds find it.
            xbase::Table::open(xbase::resolvePath(pasta, krd::files::ArmazemLinhas::kTabela),
                               xbase::OpenMode::Exclusive)
                ->zap();
            // Log and text file go as well, so that the kinds' snapshots start without them.
            QFile::remove(pasta + QStringLiteral("CRITICAS.TXT"));
            QFile::remove(pasta + QStringLiteral("AP") + QString::number(demo.ano) + QStringLiteral("01.CPF"));
            relata(QStringLiteral("base"), runs, pisos, QStringLiteral("servants_written=%1").arg(n));
        }

        {
            krd::ScriptedMessages mensagens;
            TPrincipal sessao;
            if (!sessao.abrePasta(pasta, demo.mes)) {
                std::fprintf(stderr, "the demo folder did not open\n");
                return 1;
            }
            // The installation's lines as the login reads them (the responsible party of MANAD and RAIS).
            sessao.MemoInstalacao = krd::imp::leArquivo(demo.pastaRaiz + QStringLiteral("/INS/TORVAN.INI"));
            // A global pointer to a local object: the pages of MANAD and RAIS read it, and it is
            // cleared below before `sessao` goes out of scope.
            Frm_Principal = &sessao;
            Ambiente a;
            a.demo = demo;
            a.saida = saida.path();
            a.raizes = {demo.root, saida.path()};
            a.config = krd::PrintSettings::read(krd::imp::leArquivo(krd::imp::caminhoArquivo(pasta)));
            a.agora = agora;
            a.mensagens = &mensagens;
            for (const Caso &k : casos()) {
                if (!escolhido(k.nome))
                    continue;
                // A size beyond the layout is reported and skipped without counting as a failure:
                // at 200,000 servants "impressao", with its limit of 99,999, is not run.
                if (k.maximo > 0 && servants > k.maximo) {
                    std::printf("%s: not run: the layout counts at most %d servants\n", k.nome, k.maximo);
                    continue;
                }
                QSet<QString> abertos;
                Escrita e;
                bool ok = false;
                // The first run finds the tables and warms the caches; its time is discarded.
                a.roda(k, &abertos, &e, &ok);
                if (!ok) {
                    // The text is cut at 300 characters, since a run may leave many messages.
                    std::printf("%s: refused or failed: %s\n", k.nome,
                                qPrintable(mensagens.texts().join(u'|').left(300)));
                    std::fflush(stdout);
                    falhou = true;
                    continue;
                }
                // Worked out once from the traced run and used for all three floors.
                const QStringList lidas = tabelasLidas(abertos);
                std::vector<double> runs, pisos;
                // Each run is followed by its floor, so that a change in the machine's load
                // touches both. `e` is filled again by every run, and the floor writes as many
                // bytes as the run just before it.
                for (int i = 0; i < 3; ++i) {
                    runs.push_back(a.roda(k, nullptr, &e, &ok));
                    pisos.push_back(1e3 * bench::honestFloor(lidas, e.bytes, saida.filePath(QStringLiteral("PISO.TMP"))));
                }
                relata(QLatin1String(k.nome), runs, pisos,
                       QStringLiteral("written_bytes=%1 files=%2 tables_read=%3 tables_changed=%4")
                           .arg(e.bytes)
                           .arg(e.arquivos)
                           .arg(nomes(lidas), e.tabelas.join(u',')));
            }
            Frm_Principal = nullptr;
        }

        // Comes last because it works on a closed month, while the kinds above take the demo as it
        // was made.
        if (escolhido("sim")) {
            try {
                const double r = bench::simMensal(demo, agora);
                std::printf("ratio_sim_%d=%.2f\n", servants, r);
                maior = std::max(maior, r);
            } catch (const std::exception &e) {
                std::printf("sim: failed: %s\n", e.what());
                falhou = true;
            }
            std::fflush(stdout);
        }
    }
    if (falhou)
        std::printf("a kind was refused or failed\n");
    std::printf("ratio=%.2f\n", maior);
    // The exit code tells of refused or failed kinds; a ratio above the aim does not change it.
    return falhou ? 1 : 0;
}
