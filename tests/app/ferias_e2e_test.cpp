// Vacation pay documents as the operator reaches them: the kind chosen in the main window's menu, the
// vacation year and month on the selection window, the workbook of the documents folder read back by
// python3-openpyxl.
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "platform/xbase/table.h"
#include "reports/ferias.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Produces vacation statements from records the test writes into the demo's tables. The fixture
// opens the documents window with its template. The test first runs it with no vacation record,
// then fills the first payroll record and adds a vacation record for the same servant. The window
// joins the two into one workbook row, whose detail cells hold fixed-width text, so the checks
// measure lengths and positions as well as values.
class FeriasNaDemo : public apptest::DocumentosNaDemo {
protected:
    void SetUp() override
    {
        DocumentosNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            abreDocumentos(QStringLiteral("Recibos de Férias"), QStringLiteral("FERIAS.docx")));
        // isHidden() reports the control's own state, whether or not its parent windows are on
        // screen.
        EXPECT_FALSE(w->EditAno->isHidden());
        EXPECT_TRUE(w->EditEvento_GerarArqWord->isHidden()); // the receipts' option is not shown here
    }
};

} // namespace

TEST_F(FeriasNaDemo, OneStatementPerVacationRecordWithItsDetailLines)
{
    const QString mes = Frm_Principal->mes();
    const QString ano = Frm_Principal->ano();
    EXPECT_EQ(w->EditAno->text(), ano);

    // No vacation record of the month: nothing is written.
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->texts(), QStringList{QString::fromUtf8(krd::reports::kSemFerias)});
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("DADOSPAG.xlsx")));

    // The first servant of the month's payroll: salary 1500 over 22 days, overtime at 150 %, INSS 120.
    auto folha = xbase::Table::open(arquivo(QStringLiteral("KRDD0102.") + mes), xbase::OpenMode::Shared);
    ASSERT_GT(folha->recordCount(), 0);
    const QString matricula = folha->value(1, folha->fieldIndex("MATRICULA")).toString().trimmed();
    const std::pair<const char *, double> valores[] = {{"SALARIO", 1500},  {"DIASUT", 22},
                                                       {"VALEXTRAS", 100}, {"PERCEXTRAS", 150},
                                                       {"NUMEXTRAS", 10},  {"INSS", 120}};
    for (const auto &[campo, valor] : valores)
        folha->setValue(1, folha->fieldIndex(campo), valor);
    // Closes the table before the window reads the same file; the vacation table is released
    // likewise below.
    folha.reset();
    auto ferias = xbase::Table::open(arquivo(QStringLiteral("KRDD0116.DBF")), xbase::OpenMode::Shared);
    // One value per field, placed by field name; those not set stay as null variants.
    QList<QVariant> registro(ferias->fields().size());
    registro[ferias->fieldIndex("MATRICULA")] = matricula;
    registro[ferias->fieldIndex("ANOFERIAS")] = ano;
    // Follows the month selected in the window: index 0 gives "01", index 9 gives "10".
    registro[ferias->fieldIndex("MESFERIAS")] =
        QStringLiteral("%1").arg(w->ComboBoxMes_Ferias->currentIndex() + 1, 2, 10, QLatin1Char('0'));
    registro[ferias->fieldIndex("GOZO1")] = QDate(ano.toInt(), 1, 2);
    registro[ferias->fieldIndex("GOZO2")] = QDate(ano.toInt(), 1, 31);
    ferias->append(registro);
    // A record of another month is not taken.
    registro[ferias->fieldIndex("MESFERIAS")] = QStringLiteral("13");
    ferias->append(registro);
    ferias.reset();

    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSPAG.xlsx"))) << todas().toStdString();
    // Numbers 1 to 1 mean a single statement; taking the second record would end at 2.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Recibos Foram Geradas... Iniciam-se no nº 1 e Teminam no nº 1"));
    QProcess p;
    // Columns 32 to 51 are AF to AY, the twenty LINHA cells, and BM is column 65. repr() puts
    // quotes around each detail line, which protects its outer spaces from the trimming below.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, openpyxl\n"
                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                 "print(ws.max_row, ws.max_column, ws['AF1'].value, ws['AY1'].value, ws['BM1'].value)\n"
                 "print(ws['I2'].value)\n"
                 "print(ws['BG2'].value)\n"
                 "for c in range(32, 52):\n"
                 "  v = ws.cell(2, c).value\n"
                 "  if v is not None: print(repr(v))\n"),
             docs + QStringLiteral("DADOSPAG.xlsx")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList l = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    // Three fixed lines and at least two detail lines, since linhas[1] is read further down.
    ASSERT_GE(l.size(), 5) << p.readAllStandardError().toStdString();
    EXPECT_EQ(l[0], QStringLiteral("2 65 LINHA01 LINHA20 ADMISSAO"));
    EXPECT_EQ(l[1], matricula);
    EXPECT_EQ(l[2], QStringLiteral("02/01/%1").arg(ano)); // GOZO_1
    const QStringList linhas = l.mid(3);
    // The salary line first, 69 characters ending with the amount; the overtime; a deduction ending at 84.
    const QString salario = linhas[0].mid(1, linhas[0].size() - 2);
    EXPECT_EQ(salario.size(), 69) << salario.toStdString();
    EXPECT_TRUE(salario.endsWith(QStringLiteral("  1.500,00")));
    // The days sit right-aligned in six characters, from the 48th to the 53rd.
    EXPECT_EQ(salario.mid(47, 6), QStringLiteral("    22"));
    // The stored 150 appears as the 50 % above normal pay. The leading quote comes from repr().
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("' --  HORAS EXTRAS 50%"))) << linhas[1].toStdString();
    // The deduction's place depends on which other lines are printed, so all are searched, and the
    // flag fails the test if none matches.
    bool inss = false;
    for (const QString &x : linhas)
        if (x.startsWith(QStringLiteral("' --  I N S S"))) {
            inss = true;
            // 84 characters plus the two quotes: deductions end 15 places to the right of the
            // salary's 69.
            EXPECT_EQ(x.size(), 84 + 2);
            EXPECT_TRUE(x.endsWith(QStringLiteral("    120,00'")));
        }
    EXPECT_TRUE(inss) << linhas.join(u'\n').toStdString();
}
