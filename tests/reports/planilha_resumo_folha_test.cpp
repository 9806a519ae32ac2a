// The payroll summary workbook: the rows of a small sheet (three department summaries over two secretarias)
// as the sheet lays them out, the template missing, and the file as python3-openpyxl and LibreOffice read it.
#include "reports/planilha_resumo_folha.h"

#include "common/messages.h"
#include "kinds/registro.h"
#include "platform/office/xlsx.h"
#include "platform/shell/pathmap.h"
#include "platform/shell/processo.h"
#include "reports/folha_pagamento.h"

#include "apoio_relatorios.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::ensureApp;

using reportstest::python;

// Every row of sheet 1 as openpyxl reads it: Python reprs of the cell values, one row a line.
QStringList lidoPorOpenpyxl(const QString &arquivo)
{
    // Starting at -1 means the check below passes only when the helper stores a zero exit code.
    int rc = -1;
    // With max_col=12 each row comes back as 12 values, so an empty cell shows up as None,
    // distinct from a written 0. repr also keeps the text '1000' apart from the number 1000.
    const QString out = python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "for row in ws.iter_rows(min_row=1, max_col=12, values_only=True):\n"
                                              "    print(repr(list(row)))\n"),
                               {arquivo}, &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// The net pay is derived here from the other amounts, for instance 2000 - 180 - 50 = 1770 for
// BRUNO. An empty CONTABANCO is what puts a servant's net pay in the CAIXA columns of the expected
// rows; a filled one puts it in BANCO.
QVariantMap servidor(const char *matricula, const char *nome, const char *lotacao, double remuneracao, double inss,
                     double irrf, bool banco)
{
    return {{QStringLiteral("MATRICULA"), QLatin1String(matricula)},
            {QStringLiteral("NOME"), QLatin1String(nome)},
            {QStringLiteral("LOTACAO"), QLatin1String(lotacao)},
            {QStringLiteral("SISTEMA"), QStringLiteral("1")},
            {QStringLiteral("SALARIO"), remuneracao},
            {QStringLiteral("REMUNTOT"), remuneracao},
            {QStringLiteral("INSS"), inss},
            {QStringLiteral("IRRF"), irrf},
            {QStringLiteral("LIQUIDO"), remuneracao - inss - irrf},
            {QStringLiteral("CONTABANCO"), banco ? QStringLiteral("00100001000000000012345") : QString()}};
}

// The codes ending in 000 carry the secretaria names that label the workbook rows; the other codes
// are the departments under them, matched by their first three digits.
DadosRelatorio dados()
{
    DadosRelatorio d;
    d.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.lotacoes = {{QStringLiteral("001000"), QStringLiteral("SECRETARIA DE ADMINISTRACAO")},
                  {QStringLiteral("001001"), QStringLiteral("GABINETE")},
                  {QStringLiteral("001002"), QStringLiteral("PROTOCOLO")},
                  {QStringLiteral("002000"), QStringLiteral("SECRETARIA DE SAUDE")},
                  {QStringLiteral("002001"), QStringLiteral("POSTO")}};
    d.nomesVinculo[0] = QStringLiteral("EFETIVO");
    return d;
}

// The drive C: of the stored paths mapped to a temporary folder, the desktop opener recorded, the messages
// scripted.
struct Ambiente {
    // The destructor body runs before the members are destroyed, so the path map stops pointing at
    // this folder before the folder is removed.
    QTemporaryDir dir;
    shell::RecordingStarter abridor;
    krd::ScriptedMessages mensagens;
    Ambiente()
    {
        ensureApp();
        shell::PathMap m;
        m.addMapping(QStringLiteral("C=") + dir.path());
        shell::setPathMap(m);
    }
    // The path map is global to the process, so two live instances would share it: the later one
    // sets the mapping, and the first one destroyed clears it for both.
    ~Ambiente() { shell::setPathMap(shell::PathMap{}); }
    QString modelo() const { return dir.path() + QStringLiteral("/SISTEMAS/RESFOLHA.xlsx"); }
    // A failed ASSERT_TRUE here returns from this function only; the calling test goes on and
    // fails later, on its own checks.
    void criaModelo() const
    {
        QDir().mkpath(dir.path() + QStringLiteral("/SISTEMAS"));
        office::Workbook w = office::Workbook::create(QStringLiteral("Resumo"));
        QString e;
        ASSERT_TRUE(w.save(modelo(), &e)) << e.toStdString();
    }
    // Nothing in this fixture creates DOCUMENTOS, so finding the file there also shows that the
    // run under test made the folder.
    QString destino() const { return dir.path() + QStringLiteral("/DOCUMENTOS/RESFOLHAMAR2008.xlsx"); }
};

// The texts the sheet printed in two of its bands. Comparing them between runs shows whether
// producing the workbook altered the sheet; there is one entry in resumos for each department
// summary printed.
struct Execucao {
    QList<QStringList> resumos, valores;
};

// The sheet by department of three servants: two departments of secretaria 001 and one of 002.
Execucao imprimeFolha(Ambiente &a, bool porResumo, bool porSecretaria, bool cancela = false)
{
    Context c;
    c.folder = a.dir.path() + QLatin1Char('/');
    // The abbreviation and the year end up in the file name (RESFOLHAMAR2008.xlsx) and in the
    // workbook's first heading (MAR/2008), so changing them means changing destino() and the
    // expected heading too.
    c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    c.selection.periodo.NomeMesSelecionado = QStringLiteral("MARÇO");
    c.selection.periodo.Ano = QStringLiteral("2008");
    c.selection.opcoes.Ck_ArqExcel_Folha = porResumo;
    c.selection.opcoes.Ck_ArqExcelSec_Folha = porSecretaria;
    ReferenciasFolha r;
    // The expected workbook totals add up the servants' own INSS and IRRF (180 + 120 = 300 for
    // department 001002) and are not recalculated from these brackets.
    r.faixasINSS = {{0, 10000, 8}};
    r.faixasIRRF = {{0, 10000, 15}};
    r.DescricaoSalario.fill(QStringLiteral("SALÁRIO BASE"));
    TRel_Folha rel(c.selection, dados(), r);
    // Rows go in already grouped by department: 001001 has ANA, 001002 has BRUNO and CARLA, 002001
    // has DIEGO. That gives three summaries, the second with gross 3500, net 3150, bank 1380
    // (CARLA) and cash 1770 (BRUNO).
    rel.adiciona(servidor("000001", "ANA", "001001", 1000, 80, 0, true));
    rel.adiciona(servidor("000002", "BRUNO", "001002", 2000, 180, 50, false));
    rel.adiciona(servidor("000003", "CARLA", "001002", 1500, 120, 0, true));
    rel.adiciona(servidor("000004", "DIEGO", "002001", 500, 40, 0, true));
    // The workbook is linked before prepare and its handle stays in scope until the layout is
    // over. With neither option ticked the result is null.
    const auto planilha = ligaPlanilhaResumo(rel, c);
    EXPECT_EQ(planilha != nullptr, porResumo || porSecretaria);
    // Must be set before prepare, because the captured texts are read from rel once the layout has
    // finished.
    rel.captureTexts = true;
    report::Document doc;
    report::PrepareHooks hooks;
    if (cancela) // the operator stops the layout at its first row
        hooks.progress = [&rel](int) { rel.cancel(); };
    rel.prepare(doc, hooks);
    return {rel.capturedTextsOf(QStringLiteral("QRfooterBand")), rel.capturedTextsOf(QStringLiteral("ChildBand1"))};
}

} // namespace

// A run with both options off gives the reference texts. Each case then runs in a fresh
// environment and is checked in turn for unchanged sheet, no messages, one opened file and the
// exact cells.
TEST(PlanilhaResumoFolha, RowsPerSummaryAndPerSecretariaReadByOpenpyxl)
{
    // The esperadas rows follow the heading's column order. A secretaria row is the sum of its
    // summaries: 1000 + 3500 = 4500 gross, 920 + 3150 = 4070 net, 1 + 2 = 3 servants.
    struct Caso {
        bool porResumo, porSecretaria;
        QStringList esperadas; // rows 2.. as openpyxl reads them
    } casos[] = {
        // One row per summary; the department without income tax leaves column 5 empty.
        {true, false,
         {"['001. SECRETARIA DE ADMINISTRACAO', 1000, 1000, 80, None, 920, 1, 920, 1, 0, 0, 'erro']",
          "['001. SECRETARIA DE ADMINISTRACAO', 3500, 3500, 300, 50, 3150, 2, 1380, 1, 1770, 1, 'erro']",
          "['002. SECRETARIA DE SAUDE', 500, 500, 40, None, 460, 1, 460, 1, 0, 0, 'erro']"}},
        // Two summaries of one secretaria and one of another: rows 2 and 3, bank and cash counted once each.
        {false, true,
         {"['001 - SECRETARIA DE ADMINISTRACAO', 4500, 4500, 380, 50, 4070, 3, 2300, 2, 1770, 1, 'erro']",
          "['002 - SECRETARIA DE SAUDE', 500, 500, 40, 0, 460, 1, 460, 1, 0, 0, 'erro']"}},
        // Both: the secretaria rows follow the summary rows; nothing is overwritten.
        {true, true,
         {"['001. SECRETARIA DE ADMINISTRACAO', 1000, 1000, 80, None, 920, 1, 920, 1, 0, 0, 'erro']",
          "['001. SECRETARIA DE ADMINISTRACAO', 3500, 3500, 300, 50, 3150, 2, 1380, 1, 1770, 1, 'erro']",
          "['002. SECRETARIA DE SAUDE', 500, 500, 40, None, 460, 1, 460, 1, 0, 0, 'erro']",
          "['001 - SECRETARIA DE ADMINISTRACAO', 4500, 4500, 380, 50, 4070, 3, 2300, 2, 1770, 1, 'erro']",
          "['002 - SECRETARIA DE SAUDE', 500, 500, 40, 0, 460, 1, 460, 1, 0, 0, 'erro']"}},
    };
    // Filled inside a block of its own, so that environment is gone before the cases build theirs.
    // The template exists there, so the absence of a file comes from the options alone.
    Execucao sem;
    {
        Ambiente a;
        a.criaModelo();
        sem = imprimeFolha(a, false, false);
        EXPECT_FALSE(QFile::exists(a.destino()));
        EXPECT_TRUE(a.abridor.requests.isEmpty());
    }
    // Without this check, captures that came back empty in both runs would compare equal and prove
    // nothing.
    ASSERT_EQ(sem.resumos.size(), 3);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.porResumo << "/" << caso.porSecretaria);
        // A new folder per case keeps the previous case's workbook from satisfying the existence
        // check, and the opener and message logs start empty.
        Ambiente a;
        a.criaModelo();
        const Execucao com = imprimeFolha(a, caso.porResumo, caso.porSecretaria);
        // The workbook changes nothing the sheet prints.
        EXPECT_EQ(com.resumos, sem.resumos);
        EXPECT_EQ(com.valores, sem.valores);
        EXPECT_TRUE(a.mensagens.log().isEmpty()) << a.mensagens.texts().join('\n').toStdString();
        ASSERT_TRUE(QFile::exists(a.destino()));
        ASSERT_EQ(a.abridor.requests.size(), 1);
        EXPECT_EQ(a.abridor.requests[0].arguments, QStringList{a.destino()});
        const QStringList lidas = lidoPorOpenpyxl(a.destino());
        // One more than the expected rows, for the heading. It has to be an ASSERT because
        // lidas[0] is read next.
        ASSERT_EQ(lidas.size(), caso.esperadas.size() + 1) << lidas.join('\n').toStdString();
        EXPECT_EQ(lidas[0], QStringLiteral("['FOLHA DE PAGAMENTOMAR/2008', 'BRUTO', 'BASE CALC INSS', 'INSS', 'IRRF', "
                                           "'LIQUIDO', 'QTD REG', 'BANCO', 'QTD BANCO', 'CAIXA', 'QTD CAIXA', None]"));
        EXPECT_EQ(lidas.mid(1), caso.esperadas);
    }
}

TEST(PlanilhaResumoFolha, MissingTemplateTellsTheOperatorAndTheSheetStillPrints)
{
    // The lambda destroys b before a is constructed; were b still alive, its destructor would
    // later clear the mapping that a had set.
    const Execucao sem = [] {
        Ambiente b;
        return imprimeFolha(b, false, false);
    }();
    Ambiente a;
    const Execucao r = imprimeFolha(a, true, true);
    // Both workbook options are on, yet the missing template is reported once, and the text names
    // the mapped folder, not drive C:.
    ASSERT_EQ(a.mensagens.log().size(), 1);
    EXPECT_EQ(a.mensagens.log()[0].kind, 3);
    EXPECT_EQ(a.mensagens.log()[0].text, QStringLiteral("O Arquivo RESFOLHA.xlsx não Existe !!!\nCrie o Arquivo na Pasta ") +
                                             a.dir.path() + QStringLiteral("/SISTEMAS"));
    EXPECT_EQ(r.resumos, sem.resumos);
    EXPECT_EQ(r.valores, sem.valores);
    EXPECT_FALSE(QFile::exists(a.destino()));
    EXPECT_TRUE(a.abridor.requests.isEmpty());

    // A template kept in the old binary form: the layer's message, the sheet still prints.
    QDir().mkpath(a.dir.path() + QStringLiteral("/SISTEMAS"));
    // The 512 bytes (8 + 504) are stored under the usual .xlsx name, so only the content can
    // reveal the old format.
    QFile velho(a.modelo());
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    // Closing flushes the bytes to disk; the run below opens the same path while velho is still in
    // scope.
    velho.close();
    // The same environment is reused, so the first phase's message has to go or the count below
    // would be 2.
    a.mensagens.clear();
    const Execucao v = imprimeFolha(a, true, false);
    EXPECT_EQ(v.resumos, sem.resumos);
    ASSERT_EQ(a.mensagens.log().size(), 1);
    EXPECT_EQ(a.mensagens.log()[0].kind, 4);
    EXPECT_TRUE(a.mensagens.log()[0].text.contains(QStringLiteral(".xls"))) << a.mensagens.texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(a.destino()));
}

// Drives the workbook class directly, without a sheet, in the order a layout needs: inicia, resumo
// for each summary, then grava.
TEST(PlanilhaResumoFolha, EachRunStartsAgainAndTheLastSecretariaIsAlwaysWritten)
{
    Ambiente a;
    a.criaModelo();
    PlanilhaResumoFolha p({false, true, a.modelo(), a.destino(), QStringLiteral("T")});
    ASSERT_TRUE(p.inicia(nullptr));
    ValoresResumoPlanilha v;
    v.secretaria = QStringLiteral("001 - A");
    v.TotRemuneracao = 10;
    v.fimSecretaria = false; // the run ends without the look-ahead seeing another secretaria
    p.resumo(v);
    QString erro;
    ASSERT_TRUE(p.grava(&erro)) << erro.toStdString();
    // Row 0 is the heading and row 1 the secretaria, which has its row once grava returns even
    // though no summary was flagged as its last.
    ASSERT_EQ(p.linhas().size(), 2u);
    EXPECT_EQ(p.linhas()[1][0].toString(), QStringLiteral("001 - A"));
    EXPECT_EQ(p.linhas()[1][1].toDouble(), 10);
    // A second layout (the preview's new run) starts from row 2 again.
    ASSERT_TRUE(p.inicia(nullptr));
    EXPECT_EQ(p.linhas().size(), 1u);
}

// The template is present and both options are on, so only the stop can explain the missing
// workbook.
TEST(PlanilhaResumoFolha, AStoppedLayoutWritesNoWorkbook)
{
    Ambiente a;
    a.criaModelo();
    const Execucao r = imprimeFolha(a, true, true, true);
    // Fewer than three summaries proves that the cancel really cut the layout short; stopping is
    // also expected to raise no message.
    EXPECT_LT(r.resumos.size(), 3);
    EXPECT_FALSE(QFile::exists(a.destino()));
    EXPECT_TRUE(a.abridor.requests.isEmpty());
    EXPECT_TRUE(a.mensagens.log().isEmpty());
}
