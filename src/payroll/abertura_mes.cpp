#include "payroll/abertura_mes.h"

#include "payroll/codigos.h"

#include "common/messages.h"
#include "data/principal.h"
#include "data/recuperacao.h"
#include "data/sessao.h"
#include "data/texto_erro.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace krd {

namespace {

// The opening's and the rebuild's own folders inside the database folder, and what a run that died leaves in
// them: see data/recuperacao.h.

const char *const kZerados[] = {"SALARIO",   "DIAS",      "DIASUT",    "TIPAULAS",  "HORAULAS",  "VALAULAS",
                                "NUMEXTRAS", "VALEXTRAS", "NUMEXTRA1", "VALEXTRA1", "NUMADNOT",  "VALADNOT",
                                "PERCGIZ",   "POGIZ",     "TIPFALTAS", "NUMFALTAS", "VALFALTAS", "PERCADIANT",
                                "INSS",      "IRRF",      "IMPOSTO",   "REMUNTOT",  "LIQUIDO"};

const char *const kIniciaisZero[] = {
    "ADIANTA",    "REMUNTOT",  "DIAS",      "FGTS",       "HORAULAS",  "IMPOSTO",   "INSS",      "IRRF",
    "ISS",        "LIQUIDO",   "NUMADNOT",  "NUMDEPIR",   "NUMDEPSF",  "NUMEXTRA1", "NUMEXTRAS", "NUMFALTAS",
    "PERCADIANT", "PERCADNOT", "PERCEXTR1", "PERCEXTRAS", "PERCGIZ",   "POGIZ",     "SALARIO",   "SALFAM",
    "VALADNOT",   "VALAULAS",  "VALCS",     "VALEXTRA1",  "VALEXTRAS", "VALFALTAS", "VALVT"};
const char *const kIniciaisTexto[] = {"CONTRSIND", "TIPAULAS", "TIPFALTAS", "VALETRANSP"};

// Takes the database folder for this run alone; a refusal is shown with who holds it.
std::unique_ptr<OperacaoExclusiva> bloqueiaBanco(TPrincipal &principal, const QString &usuario)
{
    auto operacao = std::make_unique<OperacaoExclusiva>(principal.PastaDados(), usuario);
    if (operacao->ativa())
        return operacao;
    principal.Mensagem(6, operacao->motivo());
    return nullptr;
}

// "0" into a text column, 0 into a number column.
QVariant zero(const xbase::Table &t, int campo)
{
    return t.fields()[campo].type == xbase::FieldType::Character ? QVariant(QStringLiteral("0"))
                                                                 : QVariant(0.0);
}

int campoObrigatorio(const xbase::Table &t, const QString &nome)
{
    const int i = t.fieldIndex(nome);
    if (i < 0)
        throw xbase::Error(t.path(), QStringLiteral("field %1 missing").arg(nome));
    return i;
}

// Whether `nome` exists in `pasta`, letter case aside.
bool existeNaPasta(const QString &pasta, const QString &nome)
{
    return QFileInfo::exists(xbase::resolvePath(pasta, nome));
}

// A new folder of its own inside `pasta`. What an interrupted run left there was finished or undone before
// (RecuperaOperacaoInterrompida): a folder still there is never emptied here.
QString pastaAparteNova(const QString &pasta, const char *nome)
{
    const QString aparte = QDir(pasta).filePath(QLatin1String(nome));
    if (QFileInfo::exists(aparte))
        throw xbase::Error(aparte, QStringLiteral("restos de uma operação interrompida"));
    if (!QDir().mkpath(aparte))
        throw xbase::Error(aparte, QStringLiteral("não foi possível criar a pasta"));
    return aparte;
}

// The write-aside of one run: files are prepared in a folder of their own and then moved into the database
// folder together, after the list of their names is on the disk (a run that dies while moving is completed
// by the next one). Unless commit() ran, desfaz() (or the destructor) removes everything the run wrote: the
// folder aside and the files already moved. Files that were in the database folder before are never touched.
class GravacaoAparte {
public:
    explicit GravacaoAparte(const QString &pasta)
        : m_pasta(pasta), m_aparte(pastaAparteNova(pasta, kPastaAbertura))
    {
    }
    ~GravacaoAparte()
    {
        if (!m_confirmado)
            desfaz();
    }
    GravacaoAparte(const GravacaoAparte &) = delete;
    GravacaoAparte &operator=(const GravacaoAparte &) = delete;

    QString aparte(const QString &nome) const { return QDir(m_aparte).filePath(nome); }

    void copia(const QString &origem, const QString &nome, bool sincroniza = true)
    {
        xbase::io::copyFile(origem, aparte(nome), false, sincroniza);
        m_nomes.append(nome);
    }
    const QStringList &nomes() const { return m_nomes; }

    // Moves the files aside into the database folder in the given order (every other file first). A target
    // that appeared meanwhile stops it. Once every file is in, the files `retirar` of the database folder go
    // aside in their turn (the run's end removes them; an undo puts them back).
    void publica(const QString &ultimo, const QStringList &retirar = {})
    {
        QStringList ordem = m_nomes;
        if (ordem.removeAll(ultimo) > 0)
            ordem.append(ultimo);
        for (const QString &nome : ordem)
            if (existeNaPasta(m_pasta, nome))
                throw xbase::Error(QDir(m_pasta).filePath(nome), QStringLiteral("o arquivo já existe"));
        QStringList lista = ordem;
        for (const QString &nome : retirar)
            lista.append(QLatin1String(kPrefixoRetirar) + nome);
        GravaLista(aparte(QLatin1String(kListaPublicar)), lista);
        m_lista = true;
        for (const QString &nome : ordem) {
            if (existeNaPasta(m_pasta, nome))
                throw xbase::Error(QDir(m_pasta).filePath(nome), QStringLiteral("o arquivo já existe"));
            xbase::io::rename(aparte(nome), QDir(m_pasta).filePath(nome));
            m_publicados.append(nome);
        }
        for (const QString &nome : retirar) {
            xbase::io::rename(xbase::resolvePath(m_pasta, nome), aparte(nome));
            m_retirados.append(nome);
        }
    }

    // Throws when the list cannot be removed (the run is then undone like any failure).
    void commit()
    {
        xbase::io::remove(aparte(QLatin1String(kListaPublicar)));
        m_lista = false;
        m_confirmado = true;
        QDir(m_aparte).removeRecursively();
    }

    // Undoes the run; returns the files of the database folder it could not remove. Those stay named in the
    // undo list aside, and the next run removes them.
    QStringList desfaz()
    {
        m_confirmado = true;
        if (m_lista) {
            // From here on a run that dies is undone, not completed, by the next one.
            try {
                xbase::io::rename(aparte(QLatin1String(kListaPublicar)),
                                  aparte(QLatin1String(kListaDesfazer)));
            } catch (const xbase::Error &) {
                try {
                    xbase::io::remove(aparte(QLatin1String(kListaPublicar)));
                } catch (const xbase::Error &) {
                    // The list stays: the next run completes the opening instead.
                    return m_publicados;
                }
            }
        }
        QStringList falhas;
        for (const QString &nome : std::as_const(m_publicados)) {
            try {
                xbase::io::remove(QDir(m_pasta).filePath(nome));
            } catch (const xbase::Error &) {
                falhas.append(nome);
            }
        }
        m_publicados.clear();
        for (const QString &nome : std::as_const(m_retirados)) {
            try {
                xbase::io::rename(aparte(nome), QDir(m_pasta).filePath(nome));
            } catch (const xbase::Error &) {
                falhas.append(nome);
            }
        }
        m_retirados.clear();
        if (falhas.isEmpty())
            QDir(m_aparte).removeRecursively();
        return falhas;
    }

private:
    QString m_pasta;
    QString m_aparte;
    QStringList m_nomes;
    QStringList m_publicados;
    QStringList m_retirados;
    bool m_lista = false;
    bool m_confirmado = false;
};

// Keeps copies of files of the database folder aside and puts them back unless commit() ran. The list of the
// copies is written once they are all on the disk: from then on a run that dies is put back by the next one.
class CopiaSeguranca {
public:
    CopiaSeguranca(const QString &pasta, const QStringList &nomes)
        : m_aparte(pastaAparteNova(pasta, kPastaReconstrucao))
    {
        try {
            QStringList linhas;
            for (const QString &nome : nomes) {
                const QString original = xbase::resolvePath(pasta, nome);
                const QString copia = QDir(m_aparte).filePath(QFileInfo(original).fileName());
                xbase::io::copyFile(original, copia);
                m_pares.append({copia, original});
                linhas.append(QFileInfo(original).fileName() + QLatin1Char('\t') +
                              QFileInfo(original).fileName());
            }
            GravaLista(QDir(m_aparte).filePath(QLatin1String(kListaCopias)), linhas);
        } catch (...) {
            QDir(m_aparte).removeRecursively();
            throw;
        }
    }
    ~CopiaSeguranca()
    {
        if (!m_confirmado)
            restaura();
    }
    CopiaSeguranca(const CopiaSeguranca &) = delete;
    CopiaSeguranca &operator=(const CopiaSeguranca &) = delete;

    // Throws when the list cannot be removed: the caller puts the tables back (restaura()).
    void commit()
    {
        xbase::io::remove(QDir(m_aparte).filePath(QLatin1String(kListaCopias)));
        m_confirmado = true;
        QDir(m_aparte).removeRecursively();
    }
    // Puts the saved files back; returns those it could not restore (their copy and the list are then left
    // aside, and the next run puts them back).
    QStringList restaura()
    {
        m_confirmado = true;
        QStringList falhas;
        for (const auto &[copia, original] : std::as_const(m_pares)) {
            try {
                xbase::io::rename(copia, original);
            } catch (const xbase::Error &) {
                falhas.append(original);
            }
        }
        if (falhas.isEmpty()) {
            try {
                xbase::io::remove(QDir(m_aparte).filePath(QLatin1String(kListaCopias)));
                QDir(m_aparte).removeRecursively();
            } catch (const xbase::Error &) {
                // The copies are gone: the list names nothing left to put back.
            }
        }
        return falhas;
    }

private:
    QString m_aparte;
    QList<std::pair<QString, QString>> m_pares;
    bool m_confirmado = false;
};

// Finishes or undoes what a run that died left in the folder (the caller holds it exclusively). False after
// a message when that failed: nothing may run then. `concluida` tells whether an opening was completed.
bool recupera(TPrincipal &principal, const QString &pasta, bool *concluida = nullptr)
{
    try {
        const QStringList feitos = RecuperaOperacaoInterrompida(pasta);
        for (const QString &texto : feitos) {
            principal.Mensagem(7, texto);
            if (concluida && texto.contains(QStringLiteral("concluída")))
                *concluida = true;
        }
    } catch (const std::exception &e) {
        principal.Mensagem(6,
                           QStringLiteral("Uma operação interrompida não pôde ser concluída nem desfeita: ") +
                               TextoErro(e));
        return false;
    }
    return true;
}

// Guards an operation against re-entry through the pending events it runs.
class Rodando {
public:
    explicit Rodando(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Rodando() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// The entity register's values the opening reads.
struct AberturaMes::Entidade {
    QString codigo;
    bool carregaExtras = true;
    bool carregaNoturno = true;
    bool carregaAulas = true;

    static Entidade le(const QString &pasta)
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD9903.DBF")),
                                    xbase::OpenMode::ReadOnly);
        Entidade e;
        for (int r = 1; r <= t->recordCount(); ++r) {
            if (t->isDeleted(r))
                continue;
            auto texto = [&](const char *campo) {
                const int i = t->fieldIndex(QLatin1String(campo));
                return i < 0 ? QString() : t->value(r, i).toString().trimmed();
            };
            e.codigo = texto("CODIGO");
            e.carregaExtras = texto("OPHOREXT") != QLatin1String("N");
            e.carregaNoturno = texto("OPADICNOT") != QLatin1String("N");
            e.carregaAulas = texto("OPHORAULA") != QLatin1String("N");
            return e;
        }
        throw xbase::Error(t->path(), QStringLiteral("entity register empty"));
    }
};

AberturaMes::AberturaMes(TPrincipal &principal) : m_principal(principal) {}

AberturaMes::~AberturaMes() = default;

QString AberturaMes::nomeDestino(const QString &nome, const QString &codigoSeguinte)
{
    return nome.left(9) + codigoSeguinte;
}

QString AberturaMes::usuario() const
{
    QString nome = m_principal.painelStatus(4).trimmed();
    if (nome.isEmpty())
        nome = QString::fromLocal8Bit(qgetenv("USER"));
    return nome;
}

void AberturaMes::progresso(const QString &texto, int posicao, int maximo)
{
    lbMSG = texto;
    if (Progresso)
        Progresso(texto, posicao, maximo);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (Interromper && m_interrompivel) {
        m_interrompivel = false;
        throw std::runtime_error("Abertura do mês interrompida pelo operador.");
    }
}

bool AberturaMes::prepara()
{
    const QString painel = m_principal.painelStatus(1);
    LabelCod =
        painel.left(painel.indexOf(QLatin1Char('-')) < 0 ? painel.size() : painel.indexOf(QLatin1Char('-')));
    MesAtual = TPrincipal::MesNumero(m_principal.mes()).toInt();
    MesSeguinte = MesAtual + 1;
    if (MesAtual < 1 || MesAtual > 12) {
        m_principal.Mensagem(4, QStringLiteral("Nenhum mês de trabalho aberto"));
        MesAtual = MesSeguinte = 0;
        return false;
    }
    // A year made by the year-end closing holds only the closed year's December: its January is made from
    // it. The December of a year with other months ends the year.
    if (MesSeguinte > 12 && m_principal.mesesAbertos() == QStringList{TPrincipal::ExtensaoMes(12)})
        MesSeguinte = 1;
    if (MesSeguinte > 12) {
        m_principal.Mensagem(4, QStringLiteral("Mês de Janeiro Não Pode Ser Criado"));
        MesAtual = MesSeguinte = 0;
        return false;
    }
    EMES_1 = TPrincipal::ExtensaoMes(MesAtual);
    EMES_2 = TPrincipal::ExtensaoMes(MesSeguinte);
    TabelaFolhaAtual = m_principal.AjustaNomeTabelas(QStringLiteral("KRDDXX02.") + EMES_1);
    TabelaFolhaSeguinte = m_principal.AjustaNomeTabelas(QStringLiteral("KRDDXX02.") + EMES_2);
    mes1 = TPrincipal::MesExtenso(EMES_1);
    mes2 = TPrincipal::MesExtenso(EMES_2);
    return true;
}

bool AberturaMes::BitBtnOkClick()
{
    if (m_rodando || MesSeguinte < 1 || MesSeguinte > 12)
        return false;
    Rodando guarda(m_rodando);
    return abre();
}

bool AberturaMes::BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick()
{
    if (m_rodando || MesSeguinte < 2 || MesSeguinte > 12)
        return false;
    Rodando guarda(m_rodando);
    auto bloqueio = bloqueiaBanco(m_principal, usuario());
    if (!bloqueio || !recupera(m_principal, m_principal.PastaDados()))
        return false;
    return reconstroi();
}

bool AberturaMes::abre()
{
    const QString pasta = m_principal.PastaDados();
    auto bloqueio = bloqueiaBanco(m_principal, usuario());
    bool concluida = false;
    if (!bloqueio || !recupera(m_principal, pasta, &concluida))
        return false;

    Entidade entidade;
    QHash<QString, bool> temporarios; // temporary event code -> its catalogue OBS holds "#N/TEMPO#"
    try {
        entidade = Entidade::le(pasta);
        // The payroll table is moved in last: it marks the month opened, here as for the session.
        const QString marca = QStringLiteral("KRDD") + entidade.codigo + QStringLiteral("02.") + EMES_2;
        if (existeNaPasta(pasta, marca)) {
            if (concluida) {
                // The interrupted opening of this month was completed above.
                bloqueio.reset();
                conclui();
                return true;
            }
            m_principal.Mensagem(6, QStringLiteral("Mês já Inicializado"));
            return false;
        }
        auto cat = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD9910.DBF")),
                                      xbase::OpenMode::ReadOnly);
        const int cCod = campoObrigatorio(*cat, QStringLiteral("CODIGO"));
        const int cPerm = campoObrigatorio(*cat, QStringLiteral("PERMANEN"));
        const int cObs = cat->fieldIndex(QStringLiteral("OBS"));
        for (int r = 1; r <= cat->recordCount(); ++r) {
            if (cat->isDeleted(r) || cat->value(r, cPerm).toString().trimmed() != QLatin1String("T"))
                continue;
            const bool soNoMes =
                cObs >= 0 && cat->value(r, cObs).toString().contains(QLatin1String("#N/TEMPO#"));
            temporarios.insert(cat->value(r, cCod).toString().trimmed(), soNoMes);
        }
    } catch (const std::exception &e) {
        m_principal.Mensagem(6, TextoErro(e));
        return false;
    }

    progresso(QString(), 0, 1);
    const QString tabela02 = QStringLiteral("KRDD") + entidade.codigo + QStringLiteral("02.") + EMES_2;
    const QString tabela01 = QStringLiteral("KRDD") + entidade.codigo + QStringLiteral("01.") + EMES_2;

    std::optional<GravacaoAparte> gravacao;
    auto cancela = [&](const QString &erro) {
        m_interrompivel = false;
        if (!erro.isEmpty())
            m_principal.Mensagem(6, erro);
        const QStringList falhas = gravacao ? gravacao->desfaz() : QStringList();
        for (const QString &nome : falhas)
            m_principal.Mensagem(3, QStringLiteral("ERRO ao excluir ") + pasta + nome);
        m_principal.Mensagem(3, QStringLiteral("ERRO ao inicializar !!! Inicialização cancelada"));
        progresso(lbMSG, 0, 0);
        return false;
    };

    // The January of a year made by the year-end closing replaces its December: the month list then starts
    // with it.
    QStringList retirar;
    // Copies of the working month's files, aside.
    Interromper = false;
    m_interrompivel = true;
    try {
        gravacao.emplace(pasta);
        const QFileInfoList arquivos =
            QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &fi : arquivos) {
            const QString nome = fi.fileName();
            const int ponto = nome.lastIndexOf(QLatin1Char('.'));
            if (ponto < 0 || nome.mid(ponto + 1).compare(EMES_1, Qt::CaseInsensitive) != 0)
                continue;
            progresso(QStringLiteral("  Copiando ") + nome + QStringLiteral("    Aguarde..."), 0, 1);
            const QString destino = nomeDestino(nome, EMES_2);
            if (existeNaPasta(pasta, destino) || gravacao->nomes().contains(destino, Qt::CaseInsensitive))
                throw xbase::Error(QDir(pasta).filePath(destino), QStringLiteral("o arquivo já existe"));
            // The tables the row walk rewrites are synced after it, so that they reach the disk with their
            // prepared rows before they are moved in.
            const bool percorrida = destino.compare(tabela01, Qt::CaseInsensitive) == 0 ||
                                    destino.compare(tabela02, Qt::CaseInsensitive) == 0;
            gravacao->copia(fi.filePath(), destino, !percorrida);
            if (MesSeguinte < MesAtual)
                retirar.append(nome);
        }
    } catch (const std::exception &e) {
        return cancela(QStringLiteral("Erro ao copiar: ") + TextoErro(e));
    }

    // The payroll rows of the new month, prepared on the copies.
    try {
        auto folha = xbase::Table::open(xbase::resolvePath(gravacao->aparte(QString()), tabela02),
                                        xbase::OpenMode::Exclusive);
        auto pessoal = xbase::Table::open(xbase::resolvePath(gravacao->aparte(QString()), tabela01),
                                          xbase::OpenMode::Exclusive);
        const xbase::Table &f = *folha;
        auto c = [&](const char *nome) { return campoObrigatorio(f, QLatin1String(nome)); };
        const int cMat = c("MATRICULA"), cObs = c("OBS"), cDias = c("DIAS");
        const int pMat = campoObrigatorio(*pessoal, QStringLiteral("MATRICULA"));
        const int pObs = campoObrigatorio(*pessoal, QStringLiteral("OBS"));
        const int pNome = pessoal->fieldIndex(QStringLiteral("NOME"));
        const QList<int> slots = SlotEvento::numeros(m_principal.EventosEstendidos);
        QList<int> sCod, sTempo;
        for (int n : slots) {
            sCod.append(campoObrigatorio(f, SlotEvento::coluna("COD", n)));
            sTempo.append(campoObrigatorio(f, SlotEvento::coluna("TEMPO", n)));
        }
        QList<int> zerados;
        for (const char *nome : kZerados)
            zerados.append(c(nome));
        // Columns and their zero values looked up once, not per row; a missing column still fails where it is
        // first written.
        QList<QVariant> zeros;
        for (int i = 0; i < f.fields().size(); ++i)
            zeros.append(zero(f, i));
        auto coluna = [&](const char *nome) { return f.fieldIndex(QLatin1String(nome)); };
        const int zNumExtras = coluna("NUMEXTRAS"), zNumExtra1 = coluna("NUMEXTRA1"),
                  zNumAdNot = coluna("NUMADNOT");
        const int zTipAulas = coluna("TIPAULAS"), zTipFaltas = coluna("TIPFALTAS"),
                  zNumFaltas = coluna("NUMFALTAS");
        const char *const kSempreZerados[] = {"PERCADIANT", "ADIANTA",    "CONTRSIND",
                                              "VALCS",      "VALETRANSP", "VALVT"};
        QList<int> sempreZerados;
        for (const char *nome : kSempreZerados)
            sempreZerados.append(coluna(nome));

        // A payroll row's personnel row is looked up (the engine's index) only where it is used: for the
        // window's text and for a termination.
        auto linhaPessoal = [&](const QString &matricula) {
            const QList<int> achados = pessoal->find({pMat}, {matricula});
            return achados.isEmpty() ? 0 : achados.first();
        };

        const int total = folha->recordCount();
        const int totalPessoal = pessoal->recordCount();
        // The window is told of every row of a small month, of about a thousandth of a large one.
        const int passo = std::max(1, total / 1000);
        for (int r = 1; r <= total; ++r) {
            if (folha->isDeleted(r))
                continue;
            // Only the columns read are decoded and only the columns set are written: the others keep their
            // bytes. The record's bytes stay valid until the write below.
            const char *registro = folha->recordData(r);
            const auto le = [&](int campo) { return f.decode(registro, r, campo); };
            const QString matricula = le(cMat).toString();
            if (r % passo == 0 || r == 1 || r == total) {
                // For the text only: the personnel row of the same number is usually the servant's.
                const int rp = r <= totalPessoal && !pessoal->isDeleted(r) &&
                                       pessoal->decode(pessoal->recordData(r), r, pMat).toString() == matricula
                                   ? r
                                   : linhaPessoal(matricula);
                const QString nome = rp && pNome >= 0 ? pessoal->value(rp, pNome).toString() : QString();
                progresso(QStringLiteral("  Verificando Eventos Temporarios em ") + matricula +
                              QLatin1Char(' ') + nome + QStringLiteral("    Aguarde..."),
                          r, total);
            }

            QList<std::pair<int, QVariant>> novos;
            auto poe = [&](int campo, const QVariant &valor) { novos.append({campo, valor}); };
            auto zera = [&](int campo, const char *nome) {
                if (campo < 0)
                    campo = c(nome); // throws: the column is missing
                poe(campo, zeros[campo]);
            };
            if (!entidade.carregaExtras) {
                zera(zNumExtras, "NUMEXTRAS");
                zera(zNumExtra1, "NUMEXTRA1");
            }
            if (!entidade.carregaNoturno)
                zera(zNumAdNot, "NUMADNOT");
            if (!entidade.carregaAulas)
                zera(zTipAulas, "TIPAULAS");

            const double dias = le(cDias).toDouble();
            if (dias >= 1 && dias <= 29)
                poe(cDias, 30.0);

            QString obs = le(cObs).toString();
            if (!obs.contains(QLatin1String("FALTAPERM"))) {
                zera(zTipFaltas, "TIPFALTAS");
                zera(zNumFaltas, "NUMFALTAS");
            }
            for (int i = 0; i < sempreZerados.size(); ++i)
                zera(sempreZerados[i], kSempreZerados[i]);

            for (int i = 0; i < slots.size(); ++i) {
                if (temporarios.isEmpty())
                    break;
                const QVariant cod = le(sCod[i]);
                if (!cod.isValid())
                    continue; // a blank slot
                const QString codigo = cod.toString().trimmed();
                if (codigo.isEmpty())
                    continue;
                const auto it = temporarios.constFind(codigo);
                if (it == temporarios.constEnd())
                    continue;
                const double tempo = le(sTempo[i]).toDouble();
                if (tempo == 0 || tempo == 1 || it.value())
                    poe(sCod[i], QString());
                else
                    poe(sTempo[i], tempo - 1);
            }

            const int ferias = obs.indexOf(QLatin1String("FERIAS"));
            if (ferias >= 0)
                obs.remove(ferias, 6);
            if (obs.contains(QLatin1String("RESCISAO"))) {
                obs = QStringLiteral("DEMISSAO");
                // ZerarValores: the slots' codes and the 23 values; PERC, VALOR, QUANT and TEMPO stay.
                for (int campo : sCod)
                    poe(campo, QString());
                for (int campo : zerados)
                    poe(campo, zeros[campo]);
                if (const int rp = linhaPessoal(matricula))
                    pessoal->setValue(rp, pObs, QStringLiteral("DEMISSAO"));
            }
            poe(cObs, obs);
            folha->setValues(r, novos);
        }
        folha.reset();
        pessoal.reset();
        for (const QString &nome : {tabela02, tabela01})
            xbase::io::syncFile(xbase::resolvePath(gravacao->aparte(QString()), nome));
        gravacao->publica(tabela02, retirar);
        gravacao->commit();
    } catch (const std::exception &e) {
        return cancela(TextoErro(e));
    }

    m_interrompivel = false;
    gravacao.reset();
    bloqueio.reset();
    conclui();
    return true;
}

void AberturaMes::conclui()
{
    progresso(QStringLiteral("  Inicialização Concluída "), 0, 0);
    if (MesSeguinte < MesAtual) {
        // The closed year's December made way for the new year's January.
        QStringList meses = m_principal.mesesAbertos();
        meses.removeAll(EMES_1);
        m_principal.setMesesAbertos(meses);
    }
    m_principal.adicionaMes(EMES_2);
    m_principal.setMes(EMES_2); // the program works on the month just opened
    m_principal.AposAberturaMes();
    m_principal.Mensagem(7, QStringLiteral("Inicialização realizada com sucesso."));
    if (AoConcluir)
        AoConcluir();
    if (m_principal.Mensagem(1, QStringLiteral("Deseja fazer o \"Recalculo Completo\" ? ")) == mrYes &&
        RecalculoCompleto)
        RecalculoCompleto();
}

bool AberturaMes::reconstroi()
{
    const QString pasta = m_principal.PastaDados();
    const bool estendidos = m_principal.EventosEstendidos;
    const QList<int> slots = SlotEvento::numeros(estendidos);
    const QString entidade = m_principal.CodigoEntidade;
    const QString folhaSeguinte = QStringLiteral("KRDD") + entidade + QStringLiteral("02.") + EMES_2;
    const QString pessoalSeguinte = QStringLiteral("KRDD") + entidade + QStringLiteral("01.") + EMES_2;

    std::unique_ptr<sql::Connection> propria;
    sql::Connection *db = DB_KRD;
    std::optional<CopiaSeguranca> seguranca;
    auto falha = [&](const QString &erro) {
        // The connection lets go of the files before they are put back, and reopens the restored ones.
        db->releaseTables();
        const QStringList falhas = seguranca ? seguranca->restaura() : QStringList();
        m_principal.Mensagem(6, erro);
        for (const QString &arquivo : falhas)
            m_principal.Mensagem(3, QStringLiteral("ERRO ao restaurar ") + arquivo);
        progresso(lbMSG, 0, 0);
        return false;
    };

    try {
        if (!db) {
            propria = std::make_unique<sql::Connection>(pasta);
            db = propria.get();
        }
        if (!existeNaPasta(pasta, folhaSeguinte) || !existeNaPasta(pasta, pessoalSeguinte))
            throw xbase::Error(QDir(pasta).filePath(folhaSeguinte),
                               QStringLiteral("o mês seguinte não existe"));
        db->releaseTables();
        seguranca.emplace(pasta, QStringList{folhaSeguinte, pessoalSeguinte});
    } catch (const std::exception &e) {
        m_principal.Mensagem(6, TextoErro(e));
        return false;
    }

    auto executa = [&](const QString &texto, const QVariantMap &parametros) {
        const QString sqlTexto = m_principal.AjustaNomeTabelas(texto);
        dbug.append(sqlTexto);
        sql::Statement st = db->prepare(sqlTexto);
        st.bindAll(parametros);
        st.next();
        dbug.append(QStringLiteral("<EXECULTE>"));
    };

    try {
        dbug.append(EMES_1);
        dbug.append(EMES_2);
        QStringList limpa;
        for (int n : slots) {
            const QString s = QString::number(n);
            limpa << QStringLiteral("COD%1 = \"\"").arg(s) << QStringLiteral("PERC%1 = 0").arg(s)
                  << QStringLiteral("VALOR%1 = 0").arg(s) << QStringLiteral("QUANT%1 = 0").arg(s)
                  << QStringLiteral("TEMPO%1 = 0").arg(s);
        }
        progresso(QStringLiteral("atualizando eventos CLS"), 0, 1);
        executa(QStringLiteral("UPDATE \"KRDDXX02.") + EMES_2 + QStringLiteral("\" SET ") +
                    limpa.join(QStringLiteral(", ")),
                {});

        // Names of the servants and the event catalogue.
        QHash<QString, QString> nomes;
        {
            sql::Result r = db->select(
                m_principal.AjustaNomeTabelas(QStringLiteral("SELECT MATRICULA, NOME FROM \"KRDDXX01.") +
                                              EMES_1 + QStringLiteral("\" PESSOAL")));
            for (const QVariantList &linha : std::as_const(r.rows))
                nomes.insert(linha.value(0).toString(), linha.value(1).toString());
        }
        QHash<QString, QString> permanencia; // code -> PERMANEN
        {
            sql::Result r =
                db->select(QStringLiteral("SELECT CODIGO, PERMANEN FROM \"KRDD9910.DBF\" PROVENTOS"));
            for (const QVariantList &linha : std::as_const(r.rows))
                permanencia.insert(linha.value(0).toString().trimmed(), linha.value(1).toString().trimmed());
        }

        sql::Result anterior =
            db->select(QStringLiteral("SELECT * FROM \"") + TabelaFolhaAtual + QStringLiteral("\" FOLHA"));
        auto coluna = [&](const QString &nome) {
            const int i = anterior.columnIndex(nome);
            if (i < 0)
                throw xbase::Error(TabelaFolhaAtual, QStringLiteral("field %1 missing").arg(nome));
            return i;
        };
        const int cMat = coluna(QStringLiteral("MATRICULA")), cDias = coluna(QStringLiteral("DIAS"));
        const int cSal = coluna(QStringLiteral("SALARIO")), cObs = coluna(QStringLiteral("OBS"));
        const int cDepIr = coluna(QStringLiteral("NUMDEPIR")), cDepSf = coluna(QStringLiteral("NUMDEPSF"));
        struct Evento {
            QString cod;
            QVariant perc, valor, qte;
            double tempo;
        };
        const int total = int(anterior.rows.size());
        for (int r = 0; r < total; ++r) {
            const QString matricula = anterior.rows[r].value(cMat).toString();
            progresso(QStringLiteral("atualizando eventos matr:") + matricula + QStringLiteral(" - ") +
                          nomes.value(matricula),
                      r + 1, total);

            QList<Evento> cds;
            for (int n : slots) {
                const QString s = QString::number(n);
                const QString cod =
                    anterior.rows[r].value(coluna(QStringLiteral("COD") + s)).toString().trimmed();
                if (cod.isEmpty())
                    continue;
                cds.append({cod, anterior.rows[r].value(coluna(QStringLiteral("PERC") + s)),
                            anterior.rows[r].value(coluna(QStringLiteral("VALOR") + s)),
                            anterior.rows[r].value(coluna(QStringLiteral("QUANT") + s)),
                            anterior.rows[r].value(coluna(QStringLiteral("TEMPO") + s)).toDouble()});
            }
            for (int i = 0; i < cds.size();) {
                const auto it = permanencia.constFind(cds[i].cod);
                if (it == permanencia.constEnd()) {
                    ShowMessage(QStringLiteral("Erro não econtadao no cadastro de proventos o evento "));
                } else if (it.value() == QLatin1String("T")) {
                    if (cds[i].tempo == 0 || cds[i].tempo == 1) {
                        cds.removeAt(i);
                        continue;
                    }
                    cds[i].tempo -= 1;
                }
                ++i;
            }

            QStringList atribuicoes;
            QVariantMap p;
            for (const char *nome : kIniciaisZero) {
                atribuicoes << QLatin1String(nome) + QStringLiteral(" = :") + QLatin1String(nome);
                p.insert(QLatin1String(nome), 0);
            }
            for (const char *nome : kIniciaisTexto) {
                atribuicoes << QLatin1String(nome) + QStringLiteral(" = :") + QLatin1String(nome);
                p.insert(QLatin1String(nome), QStringLiteral("0"));
            }
            atribuicoes << QStringLiteral("DIASUT = :DIASUT") << QStringLiteral("OBS = :OBS");
            p.insert(QStringLiteral("DIASUT"), 30);
            p.insert(QStringLiteral("OBS"), QString());
            const QString obs = anterior.rows[r].value(cObs).toString();
            const bool rescisao = obs.contains(QLatin1String("RESCISAO"));
            if (!rescisao) {
                const double dias = anterior.rows[r].value(cDias).toDouble();
                p.insert(QStringLiteral("DIAS"), dias >= 1 && dias <= 29 ? 30.0 : dias);
                // The salary is the servant's, not an input of the month.
                p.insert(QStringLiteral("SALARIO"), anterior.rows[r].value(cSal).toDouble());
                p.insert(QStringLiteral("OBS"), obs);
            }
            // So are the dependants counted for the income tax and the family allowance.
            p.insert(QStringLiteral("NUMDEPIR"), anterior.rows[r].value(cDepIr).toDouble());
            p.insert(QStringLiteral("NUMDEPSF"), anterior.rows[r].value(cDepSf).toDouble());
            for (int i = 0; i < cds.size(); ++i) {
                const QString s = QString::number(slots[i]);
                for (const char *prefixo : {"COD", "PERC", "VALOR", "QUANT", "TEMPO"})
                    atribuicoes << QLatin1String(prefixo) + s + QStringLiteral(" = :") +
                                       QLatin1String(prefixo) + s;
                p.insert(QStringLiteral("COD") + s, cds[i].cod);
                p.insert(QStringLiteral("PERC") + s, cds[i].perc);
                p.insert(QStringLiteral("VALOR") + s, cds[i].valor);
                p.insert(QStringLiteral("QUANT") + s, cds[i].qte);
                p.insert(QStringLiteral("TEMPO") + s, cds[i].tempo);
            }
            p.insert(QStringLiteral("MATRICULA"), matricula);
            executa(QStringLiteral("UPDATE \"KRDDXX02.") + EMES_2 + QStringLiteral("\" SET ") +
                        atribuicoes.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE MATRICULA = :MATRICULA"),
                    p);
            if (rescisao)
                executa(QStringLiteral("UPDATE \"KRDDXX01.") + EMES_2 +
                            QStringLiteral("\" SET OBS = :OBS WHERE MATRICULA = :MATRICULA"),
                        {{QStringLiteral("OBS"), QStringLiteral("DEMISSAO")},
                         {QStringLiteral("MATRICULA"), matricula}});
        }
        db->releaseTables();
    } catch (const std::exception &e) {
        return falha(TextoErro(e));
    }
    try {
        seguranca->commit();
    } catch (const std::exception &e) {
        return falha(TextoErro(e));
    }
    progresso(lbMSG, 0, 0);
    m_principal.adicionaMes(EMES_2);
    m_principal.AtualizaPrincipal();
    return true;
}

bool IniciaMes(TPrincipal &principal, const std::function<void()> &recalculoCompleto)
{
    AberturaMes abertura(principal);
    abertura.RecalculoCompleto = recalculoCompleto;
    if (!abertura.prepara())
        return false;
    return abertura.BitBtnOkClick();
}

} // namespace krd
