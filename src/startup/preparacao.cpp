#include "startup/preparacao.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "registry/legenda.h"
#include "startup/instalacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>

namespace krd {

namespace {

constexpr int kLarguraDireitos = 200;
// DIREITOS positions (1-based) cleared in the older users table once its users moved to the newer one.
constexpr int kDireitosZerados[] = {6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 21, 22, 41, 72, 93, 121};

const QString kControle = QStringLiteral("KRDW0001.DBF");
const QString kMarcadorIntegracao = QStringLiteral("INTCONT.INT");

// A control of the main window by name, when the window has it.
template <typename T = QWidget> T *controlePrincipal(const char *nome)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Frm_Principal"))
            return w->findChild<T *>(QLatin1String(nome));
    return nullptr;
}

void mostraControle(const char *nome, bool visivel)
{
    if (QWidget *w = controlePrincipal(nome))
        w->setVisible(visivel);
}

bool existe(const QString &caminho)
{
    return QFileInfo(caminho).isFile();
}

// Copies `origem` to `destino` through a temporary file in the destination's folder; never over an existing
// file, and a failure leaves no partial copy. The memo file beside a table goes with it.
bool copiaSemSobrescrever(const QString &origem, const QString &destino)
{
    if (!existe(origem) || QFileInfo::exists(destino))
        return false;
    const QString temporario = destino + QStringLiteral(".tmp-copia");
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        return false;
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        return false;
    }
    const QFileInfo o(origem), d(destino);
    for (const char *ext : {"DBT", "FPT"}) {
        const QString memo = shell::resolveCase(o.path() + QLatin1Char('/') + o.completeBaseName() +
                                                QLatin1Char('.') + QLatin1String(ext));
        const QString memoDestino =
            d.path() + QLatin1Char('/') + d.completeBaseName() + QLatin1Char('.') + QLatin1String(ext);
        if (existe(memo) && !QFileInfo::exists(memoDestino))
            QFile::copy(memo, memoDestino);
    }
    return true;
}

// Replaces `destino` by a copy of `origem` in one rename.
bool copiaSobre(const QString &origem, const QString &destino)
{
    const QString temporario = destino + QStringLiteral(".tmp-copia");
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        return false;
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(temporario);
        return false;
    }
    return true;
}

QString texto(const xbase::Table &t, int r, int campo)
{
    return campo < 0 ? QString() : t.value(r, campo).toString();
}

// Rows (not deleted) whose columns equal the texts (trimmed on both sides).
int contaLinhas(const QString &caminho, const QList<std::pair<QString, QString>> &condicoes)
{
    if (!existe(caminho))
        return 0;
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    QList<int> campos;
    for (const auto &c : condicoes) {
        campos << t->fieldIndex(c.first);
        if (campos.last() < 0)
            return 0;
    }
    int n = 0;
    for (int r = 1; r <= t->recordCount(); ++r) {
        if (t->isDeleted(r))
            continue;
        bool igual = true;
        for (int i = 0; i < campos.size() && igual; ++i)
            igual = t->value(r, campos[i]).toString().trimmed() == condicoes[i].second;
        n += igual;
    }
    return n;
}

void esvazia(const QString &caminho)
{
    auto t = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
    t->zap();
}

} // namespace

QString PastaIntegracao()
{
    const QString configurada = qEnvironmentVariable(kVariavelIntegracao);
    return configurada.isEmpty() ? shell::pathMap().toLocal(QStringLiteral("S:\\INTEGRA")) : configurada;
}

QStringList LinhasPadraoInstalacao()
{
    return {
        QStringLiteral("CONFIGURAÇÕES DE INICIALIZAÇÃO DO SISTEMAS DA FOLHA DE PAGAMENTO"),
        QStringLiteral("00000="),
        QStringLiteral("PREFEITURA MUNICIPAL DO TESTE").leftJustified(70, QLatin1Char(' ')) +
            QStringLiteral("= NOME LOCAL "),
        QStringLiteral("00000000= VERSAO DO SISTEMA "),
        QStringLiteral("00000000= VERSAO DO BANCO "),
    };
}

QList<TabelaModelo> TabelasModelo()
{
    const QString intCont = QStringLiteral("INS/INT_CONT"), krdw = QStringLiteral("INS/KRDW");
    QList<TabelaModelo> lista;
    for (const char *a : {"KRDD9929.DBF", "KRDW9936.DBF", "KRDW9937.DBF", "KRDW9903.DBF"})
        lista.append({QLatin1String(a), {intCont}});
    // KRDW9936 and KRDW9937 come from the second folder when the first lacks them.
    lista[1].pastas << krdw;
    lista[2].pastas << krdw;
    for (const char *a :
         {"KRDW9905.DBF", "KRDW9906.DBF", "KRDW9910.DBF", "KRDW9915.DBF", "KRDW9916.DBF", "KRDW9917.DBF",
          "KRDW9918.DBF", "KRDW9919.DBF", "KRDW9927.DBF", "KRDW9928.DBF", "KRDW9933.DBF", "KRDW9934.DBF",
          "KRDW9935.DBF", "KRDW9940.DBF", "KRDW9949.DBF", "KRDW9950.DBF"})
        lista.append({QLatin1String(a), {krdw}});
    return lista;
}

QString RaizLocal(const TPrincipal &principal)
{
    const QString gravada = principal.ParametrosAcesso[3];
    return gravada.isEmpty() ? principal.PastaRaiz : shell::pathMap().toLocal(gravada);
}

QString PrefixoIntegracaoDe(const TPrincipal &principal)
{
    const auto &p = principal.ParametrosAcesso;
    return p[4].mid(2, 4) + p[5].mid(2, 2) + principal.ano().mid(2, 2);
}

namespace {

const QString kRotuloMesIntegracao = QStringLiteral("= MÊS DE INTEGRAÇÃO ");

// The line of `prefixo` among the lines after the five fixed ones; -1 when there is none.
qsizetype linhaMesIntegracao(const QStringList &instalacao, const QString &prefixo)
{
    const qsizetype fixas = LinhasPadraoInstalacao().size();
    for (qsizetype i = fixas; i < instalacao.size(); ++i) {
        const qsizetype igual = instalacao[i].indexOf(kRotuloMesIntegracao);
        if (igual >= 0 && instalacao[i].mid(igual + kRotuloMesIntegracao.size()).trimmed() == prefixo)
            return i;
    }
    return -1;
}

} // namespace

QString MesIntegracaoGuardado(const QStringList &instalacao, const QString &prefixo)
{
    const qsizetype i = linhaMesIntegracao(instalacao, prefixo);
    if (i < 0)
        return {};
    const QString mes = instalacao[i].left(instalacao[i].indexOf(kRotuloMesIntegracao)).trimmed().toUpper();
    return NumeroDoMes(mes) > 0 ? mes : QString();
}

void GuardaMesIntegracao(QStringList &instalacao, const QString &prefixo, const QString &mes)
{
    const QString linha = mes.leftJustified(8) + kRotuloMesIntegracao + prefixo;
    const qsizetype i = linhaMesIntegracao(instalacao, prefixo);
    if (i >= 0) {
        instalacao[i] = linha;
        return;
    }
    const QStringList padrao = LinhasPadraoInstalacao();
    for (qsizetype n = instalacao.size(); n < padrao.size(); ++n)
        instalacao << padrao[n];
    instalacao << linha;
}

bool AlteraMesIntegracao(TPrincipal &principal, const QString &mes, QString *erro)
{
    const QString codigo = mes.trimmed().toUpper();
    if (NumeroDoMes(codigo) == 0) {
        *erro = QStringLiteral(
                    "Mês de integração inválido: <%1>. Informe JAN, FEV, MAR, ABR, MAI, JUN, JUL, AGO, "
                    "SET, OUT, NOV ou DEZ.")
                    .arg(mes.trimmed());
        return false;
    }
    const QString ins = shell::resolveCase(QDir(RaizLocal(principal)).filePath(QStringLiteral("INS")));
    if (!QFileInfo(ins).isDir()) {
        *erro =
            QStringLiteral("O mês de integração não pode ser guardado: a pasta <%1> não existe.").arg(ins);
        return false;
    }
    const QString arquivo = shell::resolveCase(ins + QStringLiteral("/TORVAN.INI"));
    try {
        const QString prefixo = PrefixoIntegracaoDe(principal);
        principal.MemoInstalacao = imp::mudaArquivo(arquivo, LinhasPadraoInstalacao(), [&](QStringList &linhas) {
            GuardaMesIntegracao(linhas, prefixo, codigo);
        });
    } catch (const FileError &e) {
        *erro = QStringLiteral("O mês de integração não pode ser guardado: ") + e.message();
        return false;
    }
    principal.setMesIntegracao(codigo);
    return true;
}

PreparacaoAcesso::PreparacaoAcesso(TPrincipal &p, const QString &r)
    : principal(p), pastaDados(p.PastaDados()), raiz(r), pastaIntegracao(PastaIntegracao())
{
}

QString PreparacaoAcesso::naPasta(const QString &arquivo) const
{
    return xbase::resolvePath(pastaDados, arquivo);
}

QString PreparacaoAcesso::naRaiz(const QString &relativo) const
{
    return shell::resolveCase(QDir(raiz).filePath(relativo));
}

void PreparacaoAcesso::encerra(const QString &mensagem)
{
    principal.Mensagem(6, mensagem);
}

void PreparacaoAcesso::PreparaInicio()
{
    CopiaControle();
    InformaVersaoBanco();
    mostraControle("PainelPrincipal", true);
    mostraControle("StatusBarPrincipal", true);
    principal.AcessoEfetuado = true;
    principal.PreparaAcesso();
    VerificaLegendas();
    CarregaConfiguracoes();
}

bool PreparacaoAcesso::PreparaFim(const QString &usuario, const QString &linhaComando)
{
    CompletaInstalacao();
    ApagaCopiasObsoletas();
    CopiaTabelasFaltantes();
    PreparaUsuariosWin();
    MoveUsuarios();
    GravaConfiguracoes(usuario, linhaComando);
    if (!(VerificaListaIntegracao() && VerificaUnidadeIntegracao() && VerificaControle()))
        return false;
    LeMesIntegracao();
    return VerificaIntegracao();
}

void PreparacaoAcesso::CopiaControle()
{
    const QString modelo = naRaiz(QStringLiteral("INS/INT_CONT/CONTROLE.DBF"));
    if (!existe(modelo) || existe(naPasta(kControle)))
        return;
    if (!copiaSemSobrescrever(modelo, naPasta(kControle)))
        principal.Mensagem(6, QStringLiteral("ERRO AO COPIAR O ARQUIVO DE CONTROLE"));
}

void PreparacaoAcesso::InformaVersaoBanco()
{
    int versao = 1;
    const QString caminho = naPasta(kControle);
    if (existe(caminho)) {
        auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        const int campo = t->fieldIndex(QStringLiteral("VerBanco"));
        if (campo >= 0) {
            versao = 0;
            for (int r = 1; r <= t->recordCount(); ++r)
                if (!t->isDeleted(r)) {
                    versao = t->value(r, campo).toString().trimmed().toInt();
                    break;
                }
        }
    }
    principal.VerificaVersaoBanco(versao);
}

void PreparacaoAcesso::VerificaLegendas()
{
    const QString caminho = krd::legenda::caminhoArquivo(pastaDados);
    if (!QFileInfo::exists(caminho)) {
        principal.Mensagem(3, QStringLiteral("Arquivo de Legenda não Encontrado Contate o Suporte"));
        return;
    }
    const QStringList linhas = imp::leArquivo(caminho);
    using krd::legenda::Secao;
    const std::pair<Secao, const char *> secoes[] = {
        {Secao::Cargos, "Existem Marcas Novas na Tabela de Cargos Sem Descrição"},
        {Secao::Lotacoes, "Existem Marcas Novas na Tabela de Lotações Sem Descrição"},
        {Secao::Servidores, "Existem Marcas Novas na Tabela de Pessoal Sem Descrição"},
    };
    for (const auto &[secao, mensagem] : secoes)
        if (krd::legenda::temSemDescricao(linhas, secao))
            principal.Mensagem(3, QString::fromUtf8(mensagem));
}

void PreparacaoAcesso::CarregaConfiguracoes()
{
    imp::AtualizaArquivoImp(pastaDados, principal.MemoConfiguracoes);
    principal.AtualizaPrincipal();
    principal.printSettings = krd::PrintSettings::read(principal.MemoConfiguracoes);
    if (!principal.printSettings.invalidLines.isEmpty())
        principal.Mensagem(4, imp::mensagemValoresInvalidos(principal.printSettings.invalidLines));
}

int PreparacaoAcesso::CompletaInstalacao()
{
    principal.MemoInstalacao.clear();
    const QString ini = naRaiz(QStringLiteral("INS/TORVAN.INI"));
    if (existe(ini))
        principal.MemoInstalacao = imp::leArquivo(ini);
    const QStringList padrao = LinhasPadraoInstalacao();
    int n = 0;
    for (qsizetype i = principal.MemoInstalacao.size(); i < padrao.size(); ++i, ++n)
        principal.MemoInstalacao << padrao[i];
    if (n == 1)
        principal.Mensagem(3,
                           QStringLiteral("Foi atualizado <1> linha  no Arquivo de Confiruração do Sistema"));
    else if (n > 1)
        principal.Mensagem(
            3, QStringLiteral("Foram atualizadas <%1> linhas no Arquivo de Confiruração do Sistema").arg(n));
    return n;
}

void PreparacaoAcesso::ApagaCopiasObsoletas()
{
    for (const char *a : {"CBOTOTAL.DBF", "MUNICBR.DBF"})
        if (existe(naPasta(QLatin1String(a))))
            QFile::remove(naPasta(QLatin1String(a)));
}

QStringList PreparacaoAcesso::CopiaTabelasFaltantes()
{
    QStringList copiadas;
    for (const TabelaModelo &t : TabelasModelo()) {
        if (QFileInfo::exists(naPasta(t.arquivo)))
            continue;
        for (const QString &pasta : t.pastas) {
            const QString modelo = naRaiz(pasta + QLatin1Char('/') + t.arquivo);
            if (existe(modelo)) {
                if (copiaSemSobrescrever(modelo, naPasta(t.arquivo)))
                    copiadas << t.arquivo;
                break;
            }
        }
    }
    return copiadas;
}

void PreparacaoAcesso::PreparaUsuariosWin()
{
    const QString dos = naPasta(QStringLiteral("KRDD9904.DBF"));
    const QString win = naPasta(QStringLiteral("KRDW9904.DBF"));
    if (!existe(dos))
        return;
    if (!existe(win)) {
        if (copiaSemSobrescrever(dos, win))
            esvazia(win);
        return;
    }
    bool temFolha;
    {
        auto t = xbase::Table::open(win, xbase::OpenMode::ReadOnly);
        temFolha = t->hasField(QStringLiteral("FOLHA"));
    }
    if (!temFolha && copiaSobre(dos, win))
        esvazia(win);
}

int PreparacaoAcesso::MoveUsuarios()
{
    const QString caminhoWin = naPasta(QStringLiteral("KRDW9904.DBF"));
    const QString caminhoDos = naPasta(QStringLiteral("KRDD9904.DBF"));
    if (!existe(caminhoWin) || !existe(caminhoDos))
        return 0;
    auto win = xbase::Table::open(caminhoWin, xbase::OpenMode::Shared);
    for (int r = 1; r <= win->recordCount(); ++r)
        if (!win->isDeleted(r))
            return 0;
    auto dos = xbase::Table::open(caminhoDos, xbase::OpenMode::Shared);
    const QString direitos = QStringLiteral("DIREITOS");
    const int direitosDos = dos->fieldIndex(direitos);
    const QString copiados[] = {QStringLiteral("USUARIO"),    QStringLiteral("PASSWORD"),
                                QStringLiteral("FOLHA"),      QStringLiteral("CADASTROS"),
                                QStringLiteral("RELATORIOS"), QStringLiteral("UTILITARIO")};
    int n = 0;
    for (int r = 1; r <= dos->recordCount(); ++r) {
        if (dos->isDeleted(r))
            continue;
        QString d = texto(*dos, r, direitosDos);
        if (d.trimmed().isEmpty())
            d = QString(kLarguraDireitos, QLatin1Char('0'));
        QList<QVariant> novo(win->fields().size());
        for (const QString &c : copiados) {
            const int i = win->fieldIndex(c), j = dos->fieldIndex(c);
            if (i >= 0 && j >= 0)
                novo[i] = dos->value(r, j);
        }
        if (const int i = win->fieldIndex(direitos); i >= 0)
            novo[i] = d;
        win->append(novo);
        ++n;
        if (direitosDos >= 0) {
            d = d.leftJustified(kLarguraDireitos, QLatin1Char(' '));
            for (int p : kDireitosZerados)
                d[p - 1] = QLatin1Char('0');
            dos->setValue(r, direitosDos, d);
        }
    }
    return n;
}

void PreparacaoAcesso::GravaConfiguracoes(const QString &usuario, const QString &linhaComando)
{
    try {
        imp::gravaArquivo(imp::caminhoArquivo(pastaDados), principal.MemoConfiguracoes);
        const QString ins = naRaiz(QStringLiteral("INS"));
        // Written only when it lacked default lines, read again under its lock: a login never puts back
        // what it read before, over a month or a responsible party another workstation set meanwhile.
        if (QFileInfo(ins).isDir()) {
            const QStringList padrao = LinhasPadraoInstalacao();
            principal.MemoInstalacao = imp::mudaArquivo(
                shell::resolveCase(ins + QStringLiteral("/TORVAN.INI")), padrao, [&](QStringList &linhas) {
                    for (qsizetype i = linhas.size(); i < padrao.size(); ++i)
                        linhas << padrao[i];
                });
        }
    } catch (const FileError &e) {
        principal.Mensagem(6, e.message());
    }
    principal.setPainelStatus(4, usuario);
    principal.LinhaComandoBanco = linhaComando;
}

bool PreparacaoAcesso::VerificaListaIntegracao()
{
    const auto &p = principal.ParametrosAcesso;
    if (!(p[2] > QStringLiteral("2006")))
        return true;
    const QString lista = shell::resolveCase(PastaExe(principal) + QStringLiteral("/KRD.INT"));
    if (!existe(lista)) {
        encerra(QStringLiteral("Arquivo \" KRD.INT \" não localizado, Contact a TORVAN!"));
        return false;
    }
    auto t = xbase::Table::open(lista, xbase::OpenMode::ReadOnly);
    const QList<int> campos = {t->fieldIndex(QStringLiteral("CDMUNI")),
                               t->fieldIndex(QStringLiteral("SQENTI")),
                               t->fieldIndex(QStringLiteral("UFMUNI"))};
    const bool achou = !campos.contains(-1) &&
                       !t->find(campos, {p[4].mid(2, 4), p[5].mid(2, 2), QStringLiteral("CE")}).isEmpty();
    const QString marcador = naPasta(kMarcadorIntegracao);
    if (achou && !existe(marcador)) {
        QFile f(marcador);
        if (!f.open(QIODevice::WriteOnly))
            principal.Mensagem(6, QStringLiteral("Erro ao criar o arquivo ") + marcador);
    } else if (!achou && existe(marcador)) {
        QFile::remove(marcador);
    }
    return true;
}

bool PreparacaoAcesso::VerificaUnidadeIntegracao()
{
    principal.IntegracaoAtiva = existe(naPasta(kMarcadorIntegracao));
    if (principal.IntegracaoAtiva && !QFileInfo(pastaIntegracao).isDir()) {
        encerra(
            QStringLiteral("Unidade de Integração <S:\\INTEGRA> Não encontrada, para criação automática é "
                           "necessário no servidor as pastas: TORVAN, SIM e ZELPO"));
        return false;
    }
    return true;
}

bool PreparacaoAcesso::VerificaControle()
{
    if (existe(naPasta(kControle)))
        return true;
    encerra(QStringLiteral("ARQUIVO DE CONTROLE NÃO ENCONTRADO"));
    return false;
}

void PreparacaoAcesso::LeMesIntegracao()
{
    const QString guardado = MesIntegracaoGuardado(principal.MemoInstalacao, PrefixoIntegracaoDe(principal));
    principal.setMesIntegracao(guardado.isEmpty() ? principal.mes() : guardado);
}

bool PreparacaoAcesso::VerificaIntegracao()
{
    const QString ano = principal.ano();
    principal.PrefixoIntegracao = PrefixoIntegracaoDe(principal);
    mostraControle("PainelSIM", false);
    if (principal.uf() == QStringLiteral("CE")) {
        const QString modelo = naRaiz(QStringLiteral("INS/INT_CONT/CONTROLE.DBF"));
        const QString destino = naPasta(kControle);
        if (existe(modelo) && !existe(destino) && !copiaSemSobrescrever(modelo, destino))
            ShowMessage(QStringLiteral("Erro ao copiar ") + modelo + QStringLiteral(" para ") + destino);
        mostraControle("PainelSIM", true);
    }
    if (!principal.IntegracaoAtiva) {
        mostraControle("PainelIntegracao", false);
        return true;
    }
    if (ano > QStringLiteral("2006")) {
        mostraControle("PainelIntegracao", true);
        if (!QFileInfo(naRaiz(QStringLiteral("INS/INT_CONT"))).isDir()) {
            encerra(QStringLiteral("Pasta <INT_CONT> Não encontrada"));
            return false;
        }
        try {
            principal.VerificaArquivosIntegracao(principal.PrefixoIntegracao);
        } catch (const std::exception &) {
            principal.Mensagem(8, QStringLiteral("ERRO na verificação dos Arquivos de INTEGRAÇÃO"));
        }
        if (!existe(naPasta(principal.PrefixoIntegracao + QStringLiteral(".260"))))
            principal.Mensagem(
                8, QStringLiteral("Arquivos de integração contabilidade não encontrado na BASE DE DADOS"));
    }
    // The last integrated month: payroll headers without accounting rows mean the closing must be redone.
    const QString mes = TPrincipal::MesCompetencia(principal.mesIntegracao());
    int contabil = 0, cabecalhos = 0;
    if (existe(naPasta(QStringLiteral("KRDW0540.DBF"))))
        contabil = contaLinhas(naPasta(QStringLiteral("KRDW0520.DBF")),
                               {{QStringLiteral("DTCOMPFPAG"), mes + QLatin1Char('/') + ano}});
    if (existe(naPasta(QStringLiteral("KRDW9919.DBF"))))
        cabecalhos = contaLinhas(naPasta(QStringLiteral("KRDW9919.DBF")),
                                 {{QStringLiteral("ANOREF"), ano}, {QStringLiteral("MESREF"), mes}});
    if (cabecalhos > 0 && contabil == 0)
        principal.Mensagem(8, QStringLiteral("Fechamento do mês <") + principal.mesIntegracao() +
                                  QLatin1Char('/') + ano +
                                  QStringLiteral("> com inconsistência.    Precisa ser refeito"));
    return true;
}

} // namespace krd
