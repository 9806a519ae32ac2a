// As the operator reaches them on the demo: the payroll sheet with its summary workbook ("Folha de Pagamento",
// both workbook options ticked, the template in the installation) read back by python3-openpyxl and converted
// by LibreOffice; the template missing; and the personnel expenditure report ("Gastos com Pessoal") printed to
// a PDF with the month's admission.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "platform/office/xlsx.h"
#include "platform/shell/processo.h"
#include "platform/xbase/table.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

class PlanilhaGastosNaDemo : public apptest::SelecaoNaDemo {
protected:
    // The demo month waits for its recalculation: each payroll row gets a remuneration, an INSS, for one in
    // four an income tax, and the net pay.
    void calculaFolha()
    {
        // Both callers run this before the login, so the figures are in the month's file by the
        // time a report is asked for.
        auto t = xbase::Table::open(folha("JAN"));
        auto col = [&](const char *c) { return t->fieldIndex(QLatin1String(c)); };
        for (int r = 1; r <= t->recordCount(); ++r) {
            // The row number makes the amounts differ. A salary of 1000.00 on row 4 gives 1049.36
            // gross; 8 percent is 83.9488, rounded to 83.95; with the 25.50 of every fourth row
            // the net pay is 939.91.
            const double bruto = t->value(r, col("SALARIO")).toDouble() + 12.34 * r;
            const double inss = std::round(bruto * 8.0) / 100.0, irrf = r % 4 == 0 ? 25.5 : 0;
            t->setValue(r, col("REMUNTOT"), bruto);
            t->setValue(r, col("INSS"), inss);
            t->setValue(r, col("IRRF"), irrf);
            t->setValue(r, col("LIQUIDO"), bruto - inss - irrf);
        }
    }
    // Triggers the menu entry and hands back the global selection window. A missing entry is
    // reported with EXPECT and a null result, because ASSERT cannot be used in a function that
    // returns a value; callers therefore assert the pointer themselves.
    TFrm_SelecaoRelatorios *abre(const QString &entrada)
    {
        QAction *a = menu(entrada);
        EXPECT_NE(a, nullptr) << entrada.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        return Frm_SelecaoRelatorios;
    }
};

// Runs a tool to its end, waiting up to 180 seconds, and returns its standard output followed by
// its error output, so a failing tool's own message ends up in the test's report. The exit code is
// stored only if the caller passes a place for it.
QString executa(const QString &programa, const QStringList &argumentos, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(180000));
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST_F(PlanilhaGastosNaDemo, TheSummaryWorkbookHoldsTheSheetsTotals)
{
    calculaFolha();
    QDir().mkpath(dir.path() + QStringLiteral("/SISTEMAS"));
    const QString modelo = dir.path() + QStringLiteral("/SISTEMAS/RESFOLHA.xlsx");
    {
        // A template with nothing but an empty sheet is enough, as the headings and figures
        // checked below are all written by the program. The test after this one shows what happens
        // when the file is absent.
        office::Workbook w = office::Workbook::create(QStringLiteral("Resumo"));
        QString e;
        ASSERT_TRUE(w.save(modelo, &e)) << e.toStdString();
    }
    // Has to exist before the click, since it collects the requests to open a document that are
    // checked further down.
    shell::RecordingStarter abridor;
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Folha de Pagamento"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Ck_ArqExcel_Folha->isVisible());
    w->Ck_ArqExcel_Folha->setChecked(true);
    w->Ck_ArqExcelSec_Folha->setChecked(true);

    QTemporaryDir saida;
    const QString pdf = saida.filePath(QStringLiteral("folha.pdf"));
    int previews = 0;
    // Takes the finished document from the preview window and writes it to the PDF that is read
    // back later. A failing ASSERT in here leaves only the lambda, not the test; the count is
    // raised first, so it still tells how many previews came up.
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        report::writePdf(*p.QzQRPreview->document(), pdf);
    });
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();

    const QString planilha = pasta() + QStringLiteral("DOCUMENTOS/RESFOLHAJAN2007.xlsx");
    ASSERT_TRUE(QFile::exists(planilha));
    // Although both workbook options are ticked, a single workbook is opened, and its path is the
    // only argument.
    ASSERT_EQ(abridor.requests.size(), 1);
    EXPECT_EQ(abridor.requests[0].arguments, QStringList{planilha});

    // The sheet's summaries as printed.
    const QString texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The printed amounts use a point for thousands and a comma for decimals: 1.234,56 has to be
    // read as 1234.56.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QList<double> remuneracoes, liquidos;
    // Matches are collected from top to bottom, so position n in both lists belongs to the nth
    // printed summary. The row comparison below depends on that order.
    const QRegularExpression rem(QStringLiteral("REMUNERAÇÃO TOTAL: ([0-9.,]+)")), liq(QStringLiteral("LÍQUIDO TOTAL: ([0-9.,]+)"));
    for (auto m = rem.globalMatch(texto); m.hasNext();)
        remuneracoes << br.toDouble(m.next().captured(1));
    for (auto m = liq.globalMatch(texto); m.hasNext();)
        liquidos << br.toDouble(m.next().captured(1));
    // Several summaries are needed for the sums to mean anything. Text that pdftotext failed to
    // produce would leave the list empty and also stop here.
    ASSERT_GT(remuneracoes.size(), 1);

    // The workbook as python3-openpyxl reads it: one row per summary, in printing order, then one per secretaria.
    int rc = -1;
    const QString lido = executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                        "for row in ws.iter_rows(min_row=1, max_col=12, values_only=True):\n"
                        "    print('|'.join('' if v is None else repr(v) for v in row))\n"),
         planilha},
        &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QStringList linhas = lido.split(u'\n', Qt::SkipEmptyParts);
    // The heading row plus at least one row for each printed summary; the rows beyond those are
    // the secretarias.
    ASSERT_GE(linhas.size(), 1 + remuneracoes.size());
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("'FOLHA DE PAGAMENTOJAN/2007'|'BRUTO'|'BASE CALC INSS'")));
    // The sums are kept apart because the workbook covers the same payroll twice, once by summary
    // and once by secretaria; a common sum would come out doubled.
    double somaResumos = 0, somaSecretarias = 0, liquidoSecretarias = 0;
    int servidoresSecretarias = 0;
    for (int i = 1; i < linhas.size(); ++i) {
        const QStringList c = linhas[i].split(u'|');
        ASSERT_EQ(c.size(), 12) << linhas[i].toStdString();
        // Row 0 is the heading, so row i goes with printed summary i - 1. With three summaries,
        // rows 1 to 3 are compared with the print and row 4 is the first secretaria. Cell 1 is the
        // gross amount, cell 5 the net pay and cell 6 the number of employees.
        if (i <= remuneracoes.size()) {
            EXPECT_NEAR(c[1].toDouble(), remuneracoes[i - 1], 0.005) << linhas[i].toStdString();
            EXPECT_NEAR(c[5].toDouble(), liquidos[i - 1], 0.005) << linhas[i].toStdString();
            somaResumos += c[1].toDouble();
        } else {
            EXPECT_TRUE(c[0].contains(QStringLiteral(" - "))) << linhas[i].toStdString();
            somaSecretarias += c[1].toDouble();
            liquidoSecretarias += c[5].toDouble();
            // Goes through double because repr may show a count as 12 or as 12.0.
            servidoresSecretarias += int(c[6].toDouble());
        }
    }
    // Both kinds add up to the month's payroll file as python3-dbfread reads it.
    double remuneracao = 0, liquido = 0;
    const auto remuntot = apptest::colunaLida(folha("JAN"), QStringLiteral("REMUNTOT"));
    const auto liquidoLido = apptest::colunaLida(folha("JAN"), QStringLiteral("LIQUIDO"));
    const auto doMes = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    int servidores = 0;
    // Payroll rows count only if their registration is also in the month's KRDD0101 file; the
    // hashes share the registration as key, which lets the net pay be looked up beside the gross.
    for (auto it = remuntot.cbegin(); it != remuntot.cend(); ++it)
        if (doMes.contains(it.key())) {
            remuneracao += it.value().toDouble();
            liquido += liquidoLido.value(it.key()).toDouble();
            ++servidores;
        }
    // Sums of doubles are not exact, so anything under half a cent counts as equal.
    EXPECT_NEAR(somaResumos, remuneracao, 0.005);
    EXPECT_NEAR(somaSecretarias, remuneracao, 0.005);
    EXPECT_NEAR(liquidoSecretarias, liquido, 0.005);
    EXPECT_EQ(servidoresSecretarias, servidores);

    // LibreOffice converts it headless.
    const QString csv = saida.filePath(QStringLiteral("RESFOLHAJAN2007.csv"));
    // A profile inside the temporary folder keeps the conversion apart from the user's own
    // LibreOffice settings and running instances. The exit code is not asked for: a failed
    // conversion shows when the CSV cannot be opened.
    executa(QStringLiteral("/usr/bin/soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + saida.path() + QStringLiteral("/perfil"),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
             QStringLiteral("--outdir"), saida.path(), planilha});
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString convertido = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(convertido.startsWith(QStringLiteral("FOLHA DE PAGAMENTOJAN/2007,BRUTO,BASE CALC INSS,INSS,IRRF,")))
        << convertido.left(300).toStdString();
    // Blank lines are dropped on both sides, so the two readers must agree on the number of filled
    // rows.
    EXPECT_EQ(convertido.split(u'\n', Qt::SkipEmptyParts).size(), linhas.size());
}

TEST_F(PlanilhaGastosNaDemo, WithoutTheTemplateTheSheetStillPrints)
{
    shell::RecordingStarter abridor;
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Folha de Pagamento"));
    ASSERT_NE(w, nullptr);
    // No template is put in place in this test, and one workbook option is enough to make the
    // program look for it.
    w->Ck_ArqExcelSec_Folha->setChecked(true);
    int previews = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        // The sheet itself must be complete enough to run over more than one page, despite the
        // missing template.
        EXPECT_GT(p.QzQRPreview->document()->pages.size(), 1u);
    });
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(previews, 1);
    // Exactly one message is expected, and it names both the file and the folder where it belongs.
    ASSERT_EQ(mensagens->log().size(), 1);
    EXPECT_EQ(mensagens->log()[0].kind, 3);
    EXPECT_EQ(mensagens->log()[0].text, QStringLiteral("O Arquivo RESFOLHA.xlsx não Existe !!!\nCrie o Arquivo na Pasta ") +
                                            dir.path() + QStringLiteral("/SISTEMAS"));
    EXPECT_TRUE(abridor.requests.isEmpty());
}

TEST_F(PlanilhaGastosNaDemo, TheExpenditureReportListsTheMonthsAdmission)
{
    calculaFolha();
    QString matricula;
    {
        auto t = xbase::Table::open(pasta() + QStringLiteral("KRDD0101.JAN"));
        const int adm = t->fieldIndex(QStringLiteral("DTADMISSAO"));
        // All admissions are moved to May 2000 first, so that row 5, set to 15 January 2007, is
        // the only one within the reported month. The single admission counted below rests on
        // this.
        for (int r = 1; r <= t->recordCount(); ++r)
            t->setValue(r, adm, QDate(2000, 5, 2));
        t->setValue(5, adm, QDate(2007, 1, 15));
        matricula = t->value(5, t->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed();
    }
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Gastos com Pessoal"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("GASTOS_PESSOAL"));
    QTemporaryDir saida;
    const QString texto = visualizaEmPdf(*w, saida.filePath(QStringLiteral("gastos.pdf")));
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("DEMONSTRATIVO DE GASTOS COM PESSOAL"))) << texto.left(1500).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("SERVIDORES: 40"))) << texto.left(1500).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("001 - SECRETARIA"))) << texto.left(1500).toStdString(); // a group
    // The registration, the word Admissão, an empty column and the date must follow each other in
    // the bar-separated row; the dot does not cross a line end, which ties them to one employee.
    // The registration is escaped so that it is matched literally.
    const QRegularExpression admissao(QRegularExpression::escape(matricula) + QStringLiteral("\\s*\\|.*\\|Admissão\\s*\\|\\s*\\|15/01/2007"));
    EXPECT_TRUE(admissao.match(texto).hasMatch()) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("|Admissão")), 1);
    // The total remuneration of the title is the payroll file's.
    double remuneracao = 0;
    const auto doMes = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    const auto remuntot = apptest::colunaLida(folha("JAN"), QStringLiteral("REMUNTOT"));
    // Adds up the same rows as the workbook test: those whose registration is in the month's
    // KRDD0101 file.
    for (auto it = remuntot.cbegin(); it != remuntot.cend(); ++it)
        if (doMes.contains(it.key()))
            remuneracao += it.value().toDouble();
    const QRegularExpression rem(QStringLiteral("REMUNERAÇÃO: ([0-9.,]+)"));
    const auto m = rem.match(texto);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(m.captured(1)), remuneracao, 0.005);
}
