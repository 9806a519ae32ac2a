#include "startup/encerramento_anual.h"

#include "common/messages.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"
#include "startup/acesso_login.h"
#include "startup/instalacao.h"
#include "startup/mapa_banco.h"
#include "startup/opcoes_acesso.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

namespace krd {

namespace {

const QChar kBarra = QLatin1Char('\\');
// The earliest year a title line of an ungrouped map may name.
constexpr int kPrimeiroAno = 1997;

// Inside a new year's folder from its creation until the map names it: a closing run again over a folder that
// holds it completes the map instead of refusing the folder.
constexpr char kMarcaEncerramento[] = ".ENCERRAMENTO.PENDENTE";

// A failure of the closing with the operator's text.
struct Falha : std::runtime_error {
    explicit Falha(const QString &texto) : std::runtime_error(texto.toStdString()), mensagem(texto) {}
    QString mensagem;
};

bool terminaCom(const QString &nome, const QString &sufixo)
{
    return nome.endsWith(sufixo, Qt::CaseInsensitive);
}

QString grupoAno(int ano)
{
    return QLatin1Char('#') + QString::number(ano) + QStringLiteral(" =");
}

// The first non-deleted record, 0 when none.
int primeiroRegistro(const xbase::Table &t)
{
    for (int r = 1; r <= t.recordCount(); ++r)
        if (!t.isDeleted(r))
            return r;
    return 0;
}

QString campo(const xbase::Table &t, int r, const char *nome)
{
    const int f = t.fieldIndex(QLatin1String(nome));
    return f >= 0 && r > 0 ? t.value(r, f).toString().trimmed() : QString();
}

} // namespace

QString EntradaMapaNovoAno(const QString &titulo, int ano, const QString &raiz, const QString &municipio,
                           const QString &entidade)
{
    const QString a = QString::number(ano);
    return titulo + QLatin1Char('=') + raiz + QStringLiteral("\\EXE\\") + a + QStringLiteral("\\KRD.BAT ") +
           a + QLatin1Char(' ') + raiz + QLatin1Char(' ') + municipio + QLatin1Char(' ') + entidade;
}

bool MapaTemGrupos(const QStringList &linhas, int ano)
{
    return linhas.join(QStringLiteral("\r\n")).contains(QLatin1Char('#') + QString::number(ano));
}

QStringList ConverteMapaSemGrupos(const QStringList &linhas, int ano, const QString &cidade,
                                  const QString &uf)
{
    QStringList r;
    r << QLatin1Char('*') + cidade + QLatin1Char(' ') + uf + QStringLiteral(" = ");
    for (const QString &l : linhas) {
        if (!l.startsWith(QLatin1Char('*'))) {
            r << l;
            continue;
        }
        int achado = ano;
        for (int a = ano; a >= kPrimeiroAno; --a)
            if (l.contains(QString::number(a))) {
                achado = a;
                break;
            }
        r << grupoAno(achado);
    }
    return r;
}

MapaAtualizado InsereEntradaMapa(const QStringList &linhas, int novoAno, const QString &raiz,
                                 const QString &municipio, const QString &cidade, const QString &uf,
                                 const QString &entrada)
{
    MapaAtualizado m;
    bool inserido = false;
    const QString texto = linhas.join(QStringLiteral("\r\n"));
    const QString ano = QString::number(novoAno);
    if (!texto.contains(ano + QLatin1Char(' ') + raiz + QLatin1Char(' ') + municipio)) {
        // No database of this municipality for the new year yet: a new year group under its title. Only a
        // title line opens a block: an entry whose title happens to name the city is no place for it.
        const QString alvo = cidade.toUpper();
        for (const QString &l : linhas) {
            m.linhas << l;
            if (!alvo.isEmpty() && l.startsWith(QLatin1Char('*')) && l.toUpper().contains(alvo)) {
                m.linhas << grupoAno(novoAno) << entrada;
                inserido = true;
            }
        }
    } else {
        for (int i = 0; i < linhas.size(); ++i) {
            const QString &l = linhas[i];
            m.linhas << l;
            if (inserido || !l.contains(QLatin1Char('#') + ano) || i + 1 >= linhas.size())
                continue;
            const QString &seguinte = linhas[i + 1];
            const qsizetype inicio = seguinte.size() - 11; // 6 characters from character L - 10
            if (inicio >= 0 && seguinte.mid(inicio, 6) == municipio) {
                m.linhas << entrada;
                inserido = true;
            }
        }
    }
    if (!inserido) {
        m.linhas << QString() << QLatin1Char('*') + cidade + QLatin1Char(' ') + uf + QStringLiteral(" =")
                 << grupoAno(novoAno) << entrada;
        m.blocoNovo = true;
    }
    return m;
}

// ---- The closing ----

EncerramentoAnual::EncerramentoAnual(TPrincipal &principal) : m_principal(principal)
{
    pausa = [](int ms) {
        if (!QCoreApplication::instance())
            return;
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    };
    if (QCoreApplication::instance())
        comandoAtalho =
            QStringList{QCoreApplication::applicationFilePath()} + QCoreApplication::arguments().mid(1);
}

void EncerramentoAnual::mostra(const QString &texto)
{
    if (status)
        status(texto);
}

void EncerramentoAnual::espera(int ms)
{
    if (pausa)
        pausa(ms);
}

void EncerramentoAnual::passo(int n)
{
    if (aoPasso)
        aoPasso(n);
}

bool EncerramentoAnual::FazerEncerramentoAnual(const QString &textoEntrada, const QString &linhaComando)
{
    m_pastaNova.clear();
    m_titulo.clear();
    // A municipality or year node is not a database.
    if (textoEntrada.isEmpty() || textoEntrada.startsWith(QLatin1Char('*')) ||
        textoEntrada.startsWith(QLatin1Char('#')) || linhaComando.isEmpty()) {
        m_principal.Mensagem(8, QStringLiteral("BANCO DE DADOS não selecionado"));
        return false;
    }
    const ParametrosLinha p = CarregaParametros(linhaComando);
    std::copy(p.begin(), p.end(), m_principal.ParametrosAcesso.begin());
    bool anoOk = false;
    const int ano = p[2].toInt(&anoOk);
    const QString raiz = p[3], municipio = p[4], entidade = p[5];
    if (!anoOk || p[2].size() != 4 || raiz.isEmpty() || municipio.isEmpty() || entidade.isEmpty()) {
        m_principal.Mensagem(6,
                             QStringLiteral("A linha do mapa não informa ano, raiz, município e entidade: ") +
                                 linhaComando);
        return false;
    }
    const int novoAno = ano + 1;
    // The title: the tree text from its 7th character to the first blank after it.
    m_titulo = textoEntrada.mid(6).section(QLatin1Char(' '), 0, 0);
    const QString pastaEntidadeGravada =
        raiz + QStringLiteral("\\KRD\\") + municipio + kBarra + entidade + kBarra;
    const QString fechadaGravada = pastaEntidadeGravada + QString::number(ano);
    const QString novaGravada = pastaEntidadeGravada + QString::number(novoAno);
    const QString fechada = shell::pathMap().toLocal(fechadaGravada);
    const QString nova = shell::pathMap().toLocal(novaGravada);
    const QString atualizacao = shell::pathMap().toLocal(raiz + QStringLiteral("\\TMP\\FECHA"));
    if (fechada.isEmpty() || nova.isEmpty() || !QFileInfo(fechada).isDir() ||
        !QFileInfo(xbase::resolvePath(fechada, QStringLiteral("KRDD9904.DBF"))).isFile()) {
        m_principal.Mensagem(6, QStringLiteral("Erro nas Tabelas, arquivo de usuários não encontrado ou mapa "
                                               "incorreto"));
        return false;
    }

    // The entity register of the closed year: its code names the December table; its city and state place
    // the new entry in the map.
    QString codigo, cidade, uf;
    try {
        auto t = xbase::Table::open(xbase::resolvePath(fechada, QStringLiteral("KRDD9903.DBF")),
                                    xbase::OpenMode::ReadOnly);
        const int r = primeiroRegistro(*t);
        codigo = campo(*t, r, "CODIGO");
        cidade = campo(*t, r, "CIDADE");
        uf = campo(*t, r, "UF");
    } catch (const xbase::Error &e) {
        m_principal.Mensagem(6, QStringLiteral("Cadastro da entidade ilegível: ") + e.file());
        return false;
    }

    if (codigo.isEmpty() ||
        !QFileInfo(xbase::resolvePath(fechada, QStringLiteral("KRDD") + codigo + QStringLiteral("01.DEZ")))
             .isFile()) {
        m_principal.Mensagem(6, QStringLiteral("Mês de Dezembro não Existe! Impossível Fechamento Anual"));
        return false;
    }
    // A run that died after creating the folder is completed; any other folder of that year is refused.
    const bool retoma =
        QFileInfo(shell::resolveCase(nova)).isDir() &&
        QFileInfo::exists(QDir(shell::resolveCase(nova)).filePath(QLatin1String(kMarcaEncerramento)));
    if (!retoma && QFileInfo::exists(shell::resolveCase(nova))) {
        m_principal.Mensagem(6, QStringLiteral("A Pasta já Existe ERRO NO FECHAMENTO"));
        return false;
    }
    if (atualizacao.isEmpty() || !QFileInfo(atualizacao).isDir()) {
        m_principal.Mensagem(6, QStringLiteral("Pasta de Atualização Não Localizada"));
        return false;
    }

    if (confirma &&
        !confirma(QStringLiteral("Confirma o Encerramento Anual da pasta ") + m_titulo + QStringLiteral(" (") +
                  QString::number(ano) + QStringLiteral(")?\nSerá criado o banco de dados de ") +
                  QString::number(novoAno) + QStringLiteral(" a partir de dezembro de ") + QString::number(ano) +
                  QStringLiteral("; o ano de ") + QString::number(ano) + QStringLiteral(" fica como está."))) {
        m_titulo.clear();
        return false;
    }

    // Nobody works in the closed year while it is copied.
    const QString usuario = UsuarioAtual.isEmpty() ? qEnvironmentVariable("USER") : UsuarioAtual;
    OperacaoExclusiva operacao(fechada, usuario);
    if (!operacao.ativa()) {
        m_principal.Mensagem(6, operacao.motivo());
        return false;
    }

    const QString exe = PastaExe(m_principal);
    const QString arquivoMapa = xbase::resolvePath(exe, QStringLiteral("KRD.MAP"));
    const QString arquivoFonte = xbase::resolvePath(exe, QStringLiteral("FP0000.BNC"));
    QStringList mapa, fonte;
    if (!LeArquivoMapa(arquivoMapa, mapa)) {
        m_principal.Mensagem(6, QStringLiteral("Mapa de Dados não Encontrado: ") + arquivoMapa);
        return false;
    }
    const bool temFonte = LeArquivoMapa(arquivoFonte, fonte);

    // What this run changed outside the folder aside, undone on a failure.
    std::optional<QStringList> mapaGravado, fonteGravada;
    QString atalhoCriado;
    std::unique_ptr<QTemporaryDir> aparte;
    bool pastaCriada = false;
    const QString entrada = EntradaMapaNovoAno(m_titulo, novoAno, raiz, municipio, entidade);
    bool blocoNovo = false;
    const QString pastaEntidade = QFileInfo(nova).absolutePath();
    const QString prefixoAparte =
        QStringLiteral(".encerramento-") + QString::number(novoAno) + QLatin1Char('-');
    // What a run that died while copying left aside (the folder lock keeps other runs of this year out).
    for (const QString &resto :
         QDir(pastaEntidade)
             .entryList({prefixoAparte + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(QDir(pastaEntidade).filePath(resto)).removeRecursively();

    try {
        if (!retoma) {
            passo(6);
            GravaArquivoMapa(xbase::resolvePath(exe, QStringLiteral("KRDMAP.OLD")), mapa);
        }

        passo(7);
        if (!MapaTemGrupos(mapa, ano)) {
            mostra(QStringLiteral("  Atualizando KRD.MAP ..."));
            espera(800);
            mapa = ConverteMapaSemGrupos(mapa, ano, cidade, uf);
        }

        if (!retoma) {
            passo(8);
            mostra(QStringLiteral("  Criando pasta ") + QString::number(novoAno) +
                   QStringLiteral(" dentro de KRD ..."));
            aparte = std::make_unique<QTemporaryDir>(pastaEntidade + QLatin1Char('/') + prefixoAparte +
                                                     QStringLiteral("XXXXXX"));
            if (!aparte->isValid())
                throw Falha(QStringLiteral("A pasta do novo ano não pôde ser criada em ") + pastaEntidade);
            const QString tmp = aparte->path();
            QFile::setPermissions(tmp, QFileInfo(fechada).permissions());

            passo(9);
            const QDir origem(fechada);
            const QStringList arquivos = origem.entryList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QString &sufixo :
                 {QStringLiteral(".DBF"), QStringLiteral(".DEZ"), QStringLiteral(".DBT")}) {
                for (const QString &nome : arquivos) {
                    if (!terminaCom(nome, sufixo))
                        continue;
                    mostra(QStringLiteral("  Copiando ") + nome + QStringLiteral("    Aguarde..."));
                    const QString para = QDir(tmp).filePath(nome);
                    if (QFileInfo::exists(para))
                        continue;
                    try {
                        xbase::io::copyFile(origem.filePath(nome), para, false, false);
                    } catch (const xbase::Error &e) {
                        // A new year without one of its tables would be broken: the closing stops.
                        ShowMessage(QStringLiteral("Erro ao copiar ") + origem.filePath(nome) +
                                    QStringLiteral(" para ") + para);
                        throw Falha(QStringLiteral("Fechamento Anual interrompido: ") + nome +
                                    QStringLiteral(" não foi copiado: ") + e.message());
                    }
                }
            }

            passo(10);
            for (const QString &nome : QDir(tmp).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                if (!nome.startsWith(QStringLiteral("TEMP"), Qt::CaseInsensitive) ||
                    !terminaCom(nome, QStringLiteral(".DBF")))
                    continue;
                const QString caminho = QDir(tmp).filePath(nome);
                mostra(QStringLiteral("  Excluindo Arquivo ") + caminho + QStringLiteral("  Aguarde..."));
                if (!QFile::remove(caminho))
                    m_principal.Mensagem(3, QStringLiteral("ERRO ao excluir ") + caminho);
            }

            passo(11);
            for (const QString &ext : {QStringLiteral("MEM"), QStringLiteral("MEN"), QStringLiteral("LEG"),
                                       QStringLiteral("IMP")}) {
                const QString nome = QStringLiteral("KRDD9999.") + ext;
                mostra(QStringLiteral("  Copiando ") + nome + QStringLiteral("    Aguarde..."));
                const QString de = xbase::resolvePath(fechada, nome);
                const QString para = QDir(tmp).filePath(QFileInfo(de).fileName());
                if (QFileInfo(de).isFile() && !QFileInfo::exists(para)) {
                    try {
                        xbase::io::copyFile(de, para, false, false);
                    } catch (const xbase::Error &e) {
                        throw Falha(QStringLiteral("Fechamento Anual interrompido: ") + nome +
                                    QStringLiteral(" não foi copiado: ") + e.message());
                    }
                }
                espera(300);
            }

            passo(12);
            mostra(QStringLiteral("  Copiando Arquivos IMG    Aguarde..."));
            espera(300);
            // The municipality table of the update folder replaces the closed year's copy.
            const QString municipios = xbase::resolvePath(atualizacao, QStringLiteral("MUNICBR.DBF"));
            if (QFileInfo(municipios).isFile()) {
                const QString alvo = xbase::resolvePath(tmp, QStringLiteral("MUNICBR.DBF"));
                const QString novo = alvo + QStringLiteral(".novo");
                if (!QFile::copy(municipios, novo) || (QFileInfo::exists(alvo) && !QFile::remove(alvo)) ||
                    !QFile::rename(novo, alvo)) {
                    QFile::remove(novo);
                    throw Falha(
                        QStringLiteral("Fechamento Anual interrompido: MUNICBR.DBF não foi atualizado"));
                }
            }

            passo(13);
            const struct {
                const char *tabela;
                const char *texto;
            } limpas[] = {
                {"KRDD9913.DBF", "  Limpando Tabela de Rescisão ..."},
                {"KRDW9919.DBF", "  Limpando Tabela KRDW9919 ..."},
                {"KRDW9927.DBF", "  Limpando Tabela de Diárias ..."},
                {"KRDW9933.DBF", "  Limpando Tabela de Itens Remuneratórios ..."},
                {"KRDW9934.DBF", "  Limpando Tabela KRDW9934 ..."},
                {"KRDW9935.DBF", "  Limpando Tabela KRDW9935 ..."},
            };
            for (const auto &l : limpas) {
                mostra(QString::fromUtf8(l.texto));
                const QString caminho = xbase::resolvePath(tmp, QLatin1String(l.tabela));
                // A table the closed year never had has nothing to empty; the login creates it.
                if (xbase::Table::exists(caminho)) {
                    {
                        auto t = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
                        for (int r = 1; r <= t->recordCount(); ++r)
                            t->setDeleted(r, true);
                    }
                    if (!ApagarArquivo(tmp, QFileInfo(caminho).fileName()))
                        throw Falha(QStringLiteral("Fechamento Anual interrompido: ") +
                                    QFileInfo(caminho).fileName() +
                                    QStringLiteral(" não pôde ser compactada"));
                }
                espera(300);
            }

            passo(14);
            mostra(QStringLiteral("  Atualizando Arquivo KRDD9903 ..."));
            espera(500);
            {
                auto t = xbase::Table::open(xbase::resolvePath(tmp, QStringLiteral("KRDD9903.DBF")),
                                            xbase::OpenMode::Exclusive);
                const int r = primeiroRegistro(*t);
                if (r == 0)
                    throw Falha(QStringLiteral("Cadastro da entidade vazio: KRDD9903.DBF"));
                t->setValue(r, t->fieldIndex(QStringLiteral("ANO")), QString::number(novoAno));
                t->setValue(r, t->fieldIndex(QStringLiteral("SEQFGTS")),
                            QString::number(novoAno) + QStringLiteral(".00"));
            }

            passo(15);
            // The new year's programs are not installed here (the program is updated by its package); the new
            // year's shortcut starts this program.
            mostra(QStringLiteral("  Criando pasta ") + QString::number(novoAno) +
                   QStringLiteral(" dentro de EXE ..."));
            const QString nomeAtalho = QStringLiteral("Torvan Folha ") + QString::number(novoAno);
            if (!comandoAtalho.isEmpty() && CriaAtalho(nomeAtalho, comandoAtalho, 0))
                atalhoCriado = nomeAtalho;

            passo(17);
            // Every file of the new year is on the disk before the folder takes its name, and the folder
            // holds the mark of a closing still to be completed until the map names it.
            xbase::io::writeFile(QDir(tmp).filePath(QLatin1String(kMarcaEncerramento)), {});
            for (const QString &nome : QDir(tmp).entryList(QDir::Files | QDir::Hidden))
                xbase::io::syncFile(QDir(tmp).filePath(nome));
            xbase::io::syncFolder(tmp);
            if (QFileInfo::exists(shell::resolveCase(nova))) {
                m_principal.Mensagem(3, QStringLiteral("A Pasta já Existe ERRO NO FECHAMENTO"));
                throw SilentAbort();
            }
            xbase::io::rename(tmp, nova);
            aparte->setAutoRemove(false);
            pastaCriada = true;
            xbase::io::syncFolder(pastaEntidade);
        }

        passo(16);
        mostra(QStringLiteral("  Atualizando Mapa de Dados ..."));
        espera(100);
        // A run completed again finds the entry already written where it died after writing the map.
        const auto temEntrada = [&](const QStringList &linhas) {
            return linhas.join(QLatin1Char('\n')).contains(entrada.section(QLatin1Char('='), 1));
        };
        QStringList antes;
        LeArquivoMapa(arquivoMapa, antes);
        // A write that failed may still have replaced the file (its folder not synced): the old lines are
        // kept for the undo before each write.
        if (!temEntrada(mapa)) {
            const MapaAtualizado novoMapa =
                InsereEntradaMapa(mapa, novoAno, raiz, municipio, cidade, uf, entrada);
            blocoNovo = novoMapa.blocoNovo;
            mapaGravado = antes;
            GravaArquivoMapa(arquivoMapa, novoMapa.linhas);
        }
        // The launcher of the new arrangement lists the databases of FP0000.BNC: the entry goes there too.
        if (temFonte && !temEntrada(fonte)) {
            fonteGravada = fonte;
            GravaArquivoMapa(arquivoFonte,
                             InsereEntradaMapa(fonte, novoAno, raiz, municipio, cidade, uf, entrada).linhas);
        }
        xbase::io::remove(QDir(nova).filePath(QLatin1String(kMarcaEncerramento)));
        xbase::io::syncFolder(nova);
    } catch (const std::exception &e) {
        // Nothing of this run stays: the folder aside goes with `aparte`; the maps and the shortcut are put
        // back, and then the new folder, once renamed, goes as a whole. A map that cannot be put back (a disk
        // still full) keeps naming the new year: its folder, whole and marked as pending, stays for a rerun
        // to complete.
        aparte.reset();
        bool mapasRepostos = true;
        const auto repoe = [&](const QString &arquivo, const std::optional<QStringList> &linhas) {
            if (!linhas)
                return;
            try {
                GravaArquivoMapa(arquivo, *linhas);
            } catch (const std::exception &) {
                mapasRepostos = false;
            }
        };
        repoe(arquivoMapa, mapaGravado);
        repoe(arquivoFonte, fonteGravada);
        if (pastaCriada && mapasRepostos)
            QDir(nova).removeRecursively();
        // The shortcut stays with a folder left pending: the rerun does not make it again.
        if (!atalhoCriado.isEmpty() && !(pastaCriada && !mapasRepostos))
            QFile::remove(QDir(shell::desktopFolder()).filePath(atalhoCriado + QStringLiteral(".desktop")));
        mostra(QStringLiteral("  Aguardando Acesso....."));
        if (dynamic_cast<const SilentAbort *>(&e))
            return false;
        const auto *falha = dynamic_cast<const Falha *>(&e);
        if (pastaCriada && !mapasRepostos)
            m_principal.Mensagem(6,
                                 QStringLiteral("Fechamento Anual interrompido: ") +
                                     QString::fromStdString(e.what()) + QStringLiteral(". A pasta ") + nova +
                                     QStringLiteral(" ficou pendente: execute o Encerramento Anual novamente "
                                                    "para concluí-lo."));
        else
            m_principal.Mensagem(
                6, falha ? falha->mensagem
                         : QStringLiteral("Fechamento Anual interrompido; nenhuma pasta foi criada: ") +
                               QString::fromStdString(e.what()));
        return false;
    }
    m_pastaNova = nova;

    // Pictures and help of the update folder, replacing the installation's; failures are not reported.
    const auto copiaSubstituindo = [](const QString &de, const QString &pasta) {
        if (!QFileInfo(de).isFile() || pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        const QString para = QDir(pasta).filePath(QFileInfo(de).fileName());
        QFile::remove(para);
        QFile::copy(de, para);
    };
    const QString img = shell::pathMap().toLocal(raiz + QStringLiteral("\\IMG"));
    for (const char *nome : {"GPM.BMP", "GPS.BMP"})
        copiaSubstituindo(xbase::resolvePath(atualizacao, QLatin1String(nome)), img);
    copiaSubstituindo(xbase::resolvePath(atualizacao, QStringLiteral("HELPKRD.HLP")),
                      shell::pathMap().toLocal(raiz + QStringLiteral("\\HLP")));

    mostra(QStringLiteral("  Fechamento Concluido ..."));
    if (blocoNovo)
        m_principal.Mensagem(
            4, QStringLiteral("Nenhuma linha do mapa de dados nomeia ") + cidade +
                   QStringLiteral(": a entrada do novo ano foi incluída num novo bloco no fim de ") +
                   arquivoMapa);
    m_principal.Mensagem(3, QStringLiteral("Encerramento Anual da PASTA ") + m_titulo +
                                QStringLiteral(" Concluída com Êxito"));
    mostra(QStringLiteral("  Aguardando Acesso....."));
    return true;
}

} // namespace krd
