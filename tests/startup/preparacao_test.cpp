#include "startup/preparacao.h"

#include "acesso_fixture.h"
#include "common/cp1252.h"
#include "common/settings_imp.h"
#include "startup/acesso_login.h"

#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

using namespace krd;
using namespace krd::teste;

namespace {

void acrescenta(const QString &tabela, const QList<std::pair<const char *, QVariant>> &valores)
{
    auto t = xbase::Table::open(tabela, xbase::OpenMode::Shared);
    QList<QVariant> linha(t->fields().size());
    for (const auto &[campo, valor] : valores) {
        const int i = t->fieldIndex(QLatin1String(campo));
        ASSERT_GE(i, 0) << campo;
        linha[i] = valor;
    }
    t->append(linha);
}

void esvazia(const QString &tabela)
{
    xbase::Table::open(tabela, xbase::OpenMode::Exclusive)->zap();
}

void gravaTexto(const QString &caminho, const QStringList &linhas)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toCp1252(linhas.join("\r\n") + (linhas.isEmpty() ? "" : "\r\n")));
}

class VersaoCapturada : public TPrincipal {
public:
    void VerificaVersaoBanco(int v) override { versoes << v; }
    QList<int> versoes;
};

class Preparacao : public Instalacao {
protected:
    void SetUp() override
    {
        Instalacao::SetUp();
        ASSERT_TRUE(principal.abrePasta(pasta));
        const QString linha = demo.mapLine.mid(demo.mapLine.indexOf('=') + 1);
        const ParametrosLinha p = CarregaParametros(linha);
        std::copy(p.begin(), p.end(), principal.ParametrosAcesso.begin());
        ASSERT_TRUE(QDir().mkpath(integracao));
    }
    PreparacaoAcesso prep() { return PreparacaoAcesso(principal, raiz); }
    QString ini() const { return raiz + "/INS/TORVAN.INI"; }
    QString marcador() const { return pasta + "INTCONT.INT"; }
    QString krdInt() const { return xbase::resolvePath(raiz + "/EXE", "KRD.INT"); }
};

TEST_F(Preparacao, InstallationFileCompleted)
{
    const QStringList padrao = LinhasPadraoInstalacao();
    const QStringList proprias = {"TITULO PROPRIO",
                                  "12345=",
                                  QString("CAMARA").leftJustified(70) + "= NOME LOCAL ",
                                  "00000002= VERSAO DO SISTEMA ",
                                  "00000003= VERSAO DO BANCO ",
                                  "linha a mais"};
    const struct {
        int linhas; // lines of the file; -1: no file
        QString mensagem;
    } casos[] = {
        {3, "Foram atualizadas <2> linhas no Arquivo de Confiruração do Sistema"},
        {4, "Foi atualizado <1> linha  no Arquivo de Confiruração do Sistema"},
        {5, ""},
        {6, ""},
        {-1, "Foram atualizadas <5> linhas no Arquivo de Confiruração do Sistema"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linhas);
        QFile::remove(ini());
        if (c.linhas >= 0)
            gravaTexto(ini(), proprias.mid(0, c.linhas));
        msgs.clear();
        auto p = prep();
        const int n = p.CompletaInstalacao();
        const int tinha = std::max(c.linhas, 0);
        EXPECT_EQ(n, std::max(0, 5 - tinha));
        EXPECT_EQ(principal.MemoInstalacao, proprias.mid(0, tinha) + padrao.mid(tinha));
        EXPECT_EQ(msgs.texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        for (const auto &e : msgs.log())
            EXPECT_EQ(e.kind, 3);
        p.GravaConfiguracoes("ADMIN", "linha");
        EXPECT_EQ(bytesDe(ini()), toCp1252(principal.MemoInstalacao.join("\r\n") + "\r\n"));
    }
    EXPECT_EQ(padrao[2], QString("PREFEITURA MUNICIPAL DO TESTE").leftJustified(70) + "= NOME LOCAL ");
    EXPECT_EQ(principal.painelStatus(4), "ADMIN");
    EXPECT_EQ(principal.LinhaComandoBanco, "linha");
}

TEST_F(Preparacao, MissingTablesCopiedFromTemplatesNeverOverAFile)
{
    // Every listed table whose template the installation has.
    QStringList esperadas;
    for (const TabelaModelo &t : TabelasModelo()) {
        QFile::remove(naPasta(t.arquivo));
        for (const QString &m : t.pastas)
            if (QFileInfo::exists(raiz + "/" + m + "/" + t.arquivo) && !esperadas.contains(t.arquivo))
                esperadas << t.arquivo;
    }
    ASSERT_GE(esperadas.size(), 14);
    // One table the folder keeps, whatever its content; one template only in the second folder.
    const QByteArray propria = "not a template";
    {
        QFile f(pasta + "KRDW9910.DBF");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(propria);
    }
    esperadas.removeAll("KRDW9910.DBF");
    QFile::remove(raiz + "/INS/INT_CONT/KRDW9936.DBF");
    ASSERT_TRUE(QFileInfo::exists(raiz + "/INS/KRDW/KRDW9936.DBF"));

    auto p = prep();
    QStringList copiadas = p.CopiaTabelasFaltantes();
    copiadas.sort();
    esperadas.sort();
    EXPECT_EQ(copiadas, esperadas);
    EXPECT_EQ(bytesDe(pasta + "KRDW9910.DBF"), propria);
    EXPECT_EQ(bytesDe(naPasta("KRDW9936.DBF")), bytesDe(raiz + "/INS/KRDW/KRDW9936.DBF"));
    EXPECT_EQ(bytesDe(naPasta("KRDW9905.DBF")), bytesDe(raiz + "/INS/KRDW/KRDW9905.DBF"));
    EXPECT_TRUE(p.CopiaTabelasFaltantes().isEmpty());
    EXPECT_FALSE(QDir(pasta).entryList().join(",").contains("tmp"));

    // The month control table likewise, and the obsolete copies go.
    QFile::remove(naPasta("KRDW0001.DBF"));
    p.CopiaControle();
    EXPECT_EQ(bytesDe(naPasta("KRDW0001.DBF")), bytesDe(raiz + "/INS/INT_CONT/CONTROLE.DBF"));
    for (const char *f : {"cbototal.dbf", "MUNICBR.DBF"}) {
        QFile x(pasta + f);
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    }
    p.ApagaCopiasObsoletas();
    EXPECT_FALSE(QFileInfo::exists(pasta + "cbototal.dbf"));
    EXPECT_FALSE(QFileInfo::exists(pasta + "MUNICBR.DBF"));
    EXPECT_TRUE(msgs.log().isEmpty());
}

TEST_F(Preparacao, OlderUsersMovedToAnEmptyNewerTable)
{
    const QString dos = naPasta("KRDD9904.DBF"), win = naPasta("KRDW9904.DBF");
    esvazia(dos);
    esvazia(win);
    const QString maria = QString(200, '1');
    QString jose = QString(200, '2');
    jose[199] = '9';
    acrescenta(dos, {{"USUARIO", "MARIA"},
                     {"PASSWORD", "p1"},
                     {"DIREITOS", maria},
                     {"FOLHA", "S"},
                     {"CADASTROS", "N"},
                     {"RELATORIOS", "S"},
                     {"UTILITARIO", "N"}});
    acrescenta(dos, {{"USUARIO", "JOAO"}, {"FOLHA", "N"}});
    acrescenta(dos, {{"USUARIO", "JOSE"}, {"DIREITOS", jose}, {"UTILITARIO", "S"}});

    auto p = prep();
    EXPECT_EQ(p.MoveUsuarios(), 3);
    EXPECT_EQ(p.MoveUsuarios(), 0); // the newer table is no longer empty

    // Read back by an independent reader.
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, dbfread\n"
                                  "for f in sys.argv[1:]:\n"
                                  "  for r in dbfread.DBF(f):\n"
                                  "    print(r['USUARIO'], r['PASSWORD'], r['FOLHA'], r['CADASTROS'], "
                                  "r['RELATORIOS'], r['UTILITARIO'],"
                                  " r['DIREITOS'], sep='|')\n",
                                  win, dos});
    ASSERT_TRUE(py.waitForFinished());
    const QStringList linhas = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    auto zerada = [](QString d) {
        for (int pos : {6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 21, 22, 41, 72, 93, 121})
            d[pos - 1] = '0';
        return d;
    };
    const QString zeros(200, '0');
    EXPECT_EQ(linhas, QStringList({
                          "MARIA|p1|S|N|S|N|" + maria,
                          "JOAO||N||||" + zeros,
                          "JOSE|||||S|" + jose,
                          "MARIA|p1|S|N|S|N|" + zerada(maria),
                          "JOAO||N||||" + zeros,
                          "JOSE|||||S|" + zerada(jose),
                      }))
        << py.readAllStandardError().toStdString();
}

TEST_F(Preparacao, NewerUsersTableMadeFromTheOlder)
{
    const QString dos = naPasta("KRDD9904.DBF"), win = pasta + "KRDW9904.DBF";
    auto campos = [](const QString &f) {
        QStringList n;
        const auto t = xbase::Table::open(f, xbase::OpenMode::ReadOnly);
        for (const auto &d : t->fields())
            n << d.name;
        return n;
    };
    auto linhas = [](const QString &f) {
        return xbase::Table::open(f, xbase::OpenMode::ReadOnly)->recordCount();
    };

    QFile::remove(naPasta("KRDW9904.DBF"));
    prep().PreparaUsuariosWin();
    EXPECT_EQ(campos(win), campos(dos));
    EXPECT_EQ(linhas(win), 0);
    EXPECT_GT(linhas(dos), 0);

    // A newer table without FOLHA is replaced by an empty copy of the older one.
    QFile::remove(win);
    xbase::Table::create(win, {{"USUARIO", xbase::FieldType::Character, 10, 0}})->append({"X"});
    prep().PreparaUsuariosWin();
    EXPECT_EQ(campos(win), campos(dos));
    EXPECT_EQ(linhas(win), 0);

    // One with FOLHA is left alone.
    acrescenta(win, {{"USUARIO", "Y"}});
    const QByteArray antes = bytesDe(win);
    prep().PreparaUsuariosWin();
    EXPECT_EQ(bytesDe(win), antes);
}

TEST_F(Preparacao, IntegrationListMarkerAndFolder)
{
    auto listaCom = [&](const char *cdmuni) {
        QFile::remove(krdInt());
        xbase::Table::create(raiz + "/EXE/KRD.INT", {{"CDMUNI", xbase::FieldType::Character, 4, 0},
                                                     {"SQENTI", xbase::FieldType::Character, 2, 0},
                                                     {"UFMUNI", xbase::FieldType::Character, 2, 0}});
        if (cdmuni)
            acrescenta(raiz + "/EXE/KRD.INT", {{"CDMUNI", cdmuni}, {"SQENTI", "01"}, {"UFMUNI", "CE"}});
    };
    const QString semLista = "Arquivo \" KRD.INT \" não localizado, Contact a TORVAN!";
    const QString semPasta = "Unidade de Integração <S:\\INTEGRA> Não encontrada, para criação automática é "
                             "necessário no servidor as pastas: TORVAN, SIM e ZELPO";
    enum Lista { Nenhuma, ComEntidade, SemEntidade };
    const struct {
        const char *nome;
        const char *ano;
        Lista lista;
        bool marcadorAntes, pastaIntegracao;
        bool segue, marcadorDepois;
        QString mensagem;
    } casos[] = {
        {"2006 never reads the list", "2006", Nenhuma, false, true, true, false, ""},
        {"2006 with the marker alone", "2006", Nenhuma, true, true, true, true, ""},
        {"2007 without the list ends", "2007", Nenhuma, false, true, false, false, semLista},
        {"listed entity gets the marker", "2007", ComEntidade, false, true, true, true, ""},
        {"unlisted entity loses the marker", "2007", SemEntidade, true, true, true, false, ""},
        {"integration folder missing ends", "2007", ComEntidade, false, false, false, true, semPasta},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        msgs.clear();
        principal.ParametrosAcesso[2] = c.ano;
        if (c.lista == Nenhuma)
            QFile::remove(krdInt());
        else
            listaCom(c.lista == ComEntidade ? "0123" : "0456");
        QFile::remove(marcador());
        if (c.marcadorAntes) {
            QFile m(marcador());
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        }
        auto p = prep();
        p.pastaIntegracao = c.pastaIntegracao ? integracao : tmp.path() + "/nao-existe";
        const bool segue = p.VerificaListaIntegracao() && p.VerificaUnidadeIntegracao();
        EXPECT_EQ(segue, c.segue);
        EXPECT_EQ(QFileInfo::exists(marcador()), c.marcadorDepois);
        if (c.segue) {
            EXPECT_EQ(principal.IntegracaoAtiva, c.marcadorDepois);
        }
        EXPECT_EQ(msgs.texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
}

TEST_F(Preparacao, IntegrationFolderComesFromTheSettings)
{
    qunsetenv(kVariavelIntegracao);
    shell::PathMap mapa = shell::pathMap();
    mapa.setDrive('S', tmp.path() + "/s");
    shell::setPathMap(mapa);
    EXPECT_EQ(PastaIntegracao(), tmp.path() + "/s/INTEGRA");
    qputenv(kVariavelIntegracao, "/srv/integra");
    EXPECT_EQ(PastaIntegracao(), "/srv/integra");
}

TEST_F(Preparacao, ControlTableRequired)
{
    EXPECT_TRUE(prep().VerificaControle());
    QFile::remove(naPasta("KRDW0001.DBF"));
    EXPECT_FALSE(prep().VerificaControle());
    EXPECT_EQ(msgs.log(), (QList<ScriptedMessages::Entry>{{6, "ARQUIVO DE CONTROLE NÃO ENCONTRADO"}}));
}

TEST_F(Preparacao, ClosingConsistencyUsesTheWorkingYear)
{
    {
        QFile m(marcador());
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    }
    principal.IntegracaoAtiva = true;
    principal.setMesIntegracao("MAR");
    const QString cabecalhos = naPasta("KRDW9919.DBF"), contabil = naPasta("KRDW0520.DBF");
    ASSERT_TRUE(QFileInfo::exists(naPasta("KRDW0540.DBF")));
    esvazia(cabecalhos);
    esvazia(contabil);
    acrescenta(cabecalhos, {{"ANOREF", "2008"}, {"MESREF", "03"}});
    acrescenta(cabecalhos, {{"ANOREF", "2007"}, {"MESREF", "04"}});
    acrescenta(contabil, {{"DTCOMPFPAG", "04/2007"}});
    const QString aviso = "Fechamento do mês <MAR/2008> com inconsistência.    Precisa ser refeito";
    auto avisos = [&] {
        QStringList l;
        for (const auto &e : msgs.log())
            if (e.text.startsWith("Fechamento"))
                l << QString::number(e.kind) + " " + e.text;
        return l;
    };

    principal.setAno("2008");
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_EQ(avisos(), QStringList({"8 " + aviso}));
    EXPECT_EQ(principal.PrefixoIntegracao, "01230108");

    msgs.clear();
    acrescenta(contabil, {{"DTCOMPFPAG", "03/2008"}});
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_TRUE(avisos().isEmpty());

    // Another year's closing of the same month is not this year's.
    msgs.clear();
    principal.setAno("2007");
    principal.setMesIntegracao("ABR");
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_TRUE(avisos().isEmpty());

    // Without the accounting table the closing counts as not exported.
    msgs.clear();
    QFile::remove(naPasta("KRDW0540.DBF"));
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_EQ(avisos(),
              QStringList({"8 Fechamento do mês <ABR/2007> com inconsistência.    Precisa ser refeito"}));
}

TEST_F(Preparacao, IntegrationFilesAndTemplateFolderChecked)
{
    principal.IntegracaoAtiva = true;
    principal.setAno("2007");
    const QString semArquivos = "Arquivos de integração contabilidade não encontrado na BASE DE DADOS";
    const QString erroArquivos = "ERRO na verificação dos Arquivos de INTEGRAÇÃO";
    // The demo's accounting files read; a damaged one is reported and the login goes on.
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_FALSE(msgs.texts().contains(erroArquivos)) << msgs.texts().join("|").toStdString();
    {
        QFile f(naPasta(demo.prefixo + ".260"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(40); // a header cut short
    }
    msgs.clear();
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_TRUE(msgs.log().contains(ScriptedMessages::Entry{8, erroArquivos})) << msgs.texts().join("|").toStdString();
    msgs.clear();
    QFile::remove(naPasta(demo.prefixo + ".260"));
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_TRUE(msgs.texts().contains(semArquivos));

    msgs.clear();
    {
        QFile f(pasta + demo.prefixo + ".260");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(prep().VerificaIntegracao());
    EXPECT_FALSE(msgs.texts().contains(semArquivos));

    ASSERT_TRUE(QDir(raiz + "/INS/INT_CONT").removeRecursively());
    EXPECT_FALSE(prep().VerificaIntegracao());
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{6, "Pasta <INT_CONT> Não encontrada"}));
}

TEST_F(Preparacao, LegendMarksWithoutDescriptionWarnOncePerSection)
{
    const QString leg = pasta + "KRDD9999.LEG";
    const struct {
        QStringList linhas;
        QStringList mensagens;
    } casos[] = {
        {{" >>>> LEGENDA DE CARGOS <<<", " A = NÃO DESIGNADO", " B = NÃO DESIGNADO", " FIM",
          " >>>> LEGENDA DE LOTAÇÕES <<<", " L = Escolas", " FIM", " >>>> LEGENDA DE SERVIDORES <<<",
          " S = NÃO IDENTIFICADA", " FIM"},
         {"Existem Marcas Novas na Tabela de Cargos Sem Descrição",
          "Existem Marcas Novas na Tabela de Pessoal Sem Descrição"}},
        {{" >>>> LEGENDA DE CARGOS <<<", " A = nao designado", " FIM", " >>>> LEGENDA DE LOTAÇÕES <<<",
          " L = NÃO DESIGNADO", " FIM", " >>>> LEGENDA DE SERVIDORES <<<", " FIM"},
         {"Existem Marcas Novas na Tabela de Lotações Sem Descrição"}},
    };
    for (const auto &c : casos) {
        gravaTexto(leg, c.linhas);
        msgs.clear();
        prep().VerificaLegendas();
        EXPECT_EQ(msgs.texts(), c.mensagens);
    }
}

TEST_F(Preparacao, DatabaseVersionReported)
{
    VersaoCapturada capturada;
    ASSERT_TRUE(capturada.abrePasta(pasta));
    const QString controle = naPasta("KRDW0001.DBF");
    gravaCampo(controle, 1, "VERBANCO", "00000012");
    PreparacaoAcesso(capturada, raiz).InformaVersaoBanco();
    QFile::remove(controle);
    xbase::Table::create(pasta + "KRDW0001.DBF", {{"ANO_MES", xbase::FieldType::Character, 6, 0}});
    PreparacaoAcesso(capturada, raiz).InformaVersaoBanco();
    EXPECT_EQ(capturada.versoes, QList<int>({12, 1}));
    Frm_Principal = &principal;
}

} // namespace

// Each database keeps its integration month in the installation file; another database's line and lines
// another workstation wrote meanwhile stay.
// A login writes TORVAN.INI only when it lacks lines, after reading it again: what another workstation kept
// there meanwhile stays.
TEST_F(Preparacao, ALoginKeepsWhatAnotherWorkstationWroteInTheInstallationFile)
{
    const QStringList padrao = LinhasPadraoInstalacao();
    const QString outra = "JUL     = MÊS DE INTEGRAÇÃO 99990107";
    gravaTexto(ini(), padrao);
    auto p = prep();
    p.CompletaInstalacao();
    gravaTexto(ini(), padrao + QStringList{outra}); // meanwhile
    struct stat antes {};
    ASSERT_EQ(::stat(QFile::encodeName(ini()).constData(), &antes), 0);
    p.GravaConfiguracoes("ADMIN", "linha");
    EXPECT_EQ(imp::leArquivo(ini()), padrao + QStringList{outra});
    EXPECT_EQ(principal.MemoInstalacao, padrao + QStringList{outra});
    struct stat depois {};
    ASSERT_EQ(::stat(QFile::encodeName(ini()).constData(), &depois), 0);
    EXPECT_EQ(depois.st_ino, antes.st_ino); // not written again
}

TEST_F(Preparacao, TheIntegrationMonthIsKeptPerDatabaseInTheInstallationFile)
{
    const QStringList padrao = LinhasPadraoInstalacao();
    const QString prefixo = PrefixoIntegracaoDe(principal);
    const QString outra = "JUL     = MÊS DE INTEGRAÇÃO 99990107";
    gravaTexto(ini(), padrao + QStringList{outra});
    auto login = [&] {
        auto p = prep();
        p.CompletaInstalacao();
        p.LeMesIntegracao();
    };
    login();
    EXPECT_EQ(principal.mesIntegracao(), principal.mes()); // none kept: the working month
    ASSERT_FALSE(principal.mes().isEmpty());

    const struct {
        const char *digitado;
        bool aceito;
        const char *mes;
    } casos[] = {
        {"fev", true, "FEV"}, {"FEVEREIRO", false, "FEV"}, {"  ", false, "FEV"}, {"dez ", true, "DEZ"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        QString erro;
        EXPECT_EQ(AlteraMesIntegracao(principal, QLatin1String(c.digitado), &erro), c.aceito);
        EXPECT_EQ(erro.isEmpty(), c.aceito) << erro.toStdString();
        EXPECT_EQ(principal.mesIntegracao(), QLatin1String(c.mes));
        const QStringList linhas = imp::leArquivo(ini());
        EXPECT_EQ(linhas.mid(0, 5), padrao);
        EXPECT_EQ(linhas.count(outra), 1);
        EXPECT_EQ(MesIntegracaoGuardado(linhas, prefixo), QLatin1String(c.mes));
        EXPECT_EQ(MesIntegracaoGuardado(linhas, "99990107"), "JUL");
    }

    // Another workstation adds a line; the next change keeps it, and the database's line stays one.
    QStringList linhas = imp::leArquivo(ini());
    linhas << "ABR     = MÊS DE INTEGRAÇÃO 88880107";
    gravaTexto(ini(), linhas);
    QString erro;
    ASSERT_TRUE(AlteraMesIntegracao(principal, "MAI", &erro)) << erro.toStdString();
    linhas = imp::leArquivo(ini());
    EXPECT_EQ(MesIntegracaoGuardado(linhas, "88880107"), "ABR");
    EXPECT_EQ(linhas.filter(prefixo).size(), 1);

    principal.setMesIntegracao({});
    login();
    EXPECT_EQ(principal.mesIntegracao(), "MAI");

    // A file of fewer lines gets the fixed ones first.
    gravaTexto(ini(), padrao.mid(0, 3));
    ASSERT_TRUE(AlteraMesIntegracao(principal, "OUT", &erro)) << erro.toStdString();
    EXPECT_EQ(imp::leArquivo(ini()), padrao + QStringList{"OUT     = MÊS DE INTEGRAÇÃO " + prefixo});

    // Without the installation's INS folder nothing is kept nor changed.
    ASSERT_TRUE(QDir(raiz + "/INS").rename(raiz + "/INS", raiz + "/INS.fora"));
    EXPECT_FALSE(AlteraMesIntegracao(principal, "JUN", &erro));
    EXPECT_TRUE(erro.contains("INS")) << erro.toStdString();
    EXPECT_EQ(principal.mesIntegracao(), "OUT");
    ASSERT_TRUE(QDir(raiz).rename(raiz + "/INS.fora", raiz + "/INS"));
}
