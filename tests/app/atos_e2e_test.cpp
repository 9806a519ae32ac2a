// Acts, daily-allowance acts and declarations as the operator reaches them: the kind chosen in the main
// window's menu, the trip typed on the selection window, the workbook of the documents folder read back by
// python3-openpyxl (the trip's dates as date values where the document wants them).
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "platform/xbase/table.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the selection window for three kinds of document and checks the workbook each one
// produces cell by cell. Each test opens its kind through abre, which also types a common trip,
// then changes fields, clicks the run button and reads the result back through lidas. Columns are
// checked by position, so a column added or moved in a workbook shifts the expected indexes. Tests
// that need special data write it into the month's tables first and close those tables before the
// run.
class AtosNaDemo : public apptest::DocumentosNaDemo {
protected:
    void abre(const char *legenda)
    {
        // A fatal assertion only leaves the function it is in, so the callers wrap abre in the
        // same macro. Without that, a test would go on using w after the window failed to open.
        ASSERT_NO_FATAL_FAILURE(abreDocumentos(QString::fromUtf8(legenda), QStringLiteral("ATO.docx")));
        w->MaskEditIniSaidaDiarias->setText(QStringLiteral("04/03/2024"));
        w->MaskEditRetornoDiarias->setText(QStringLiteral("06/03/2024"));
        // The act's own date, apart from the trip's dates above. It comes out in column 38 written
        // in full, 01/03/2024 as "01 de março de 2024".
        w->MaskEditIniSaidaPort->setText(QStringLiteral("01/03/2024"));
        // The line break is deliberate: it shows that a reason of several lines stays in one cell.
        w->MemoMot_Diaria->setPlainText(QStringLiteral("REUNIAO\nNA CAPITAL"));
    }
    // The workbook's rows as python3-openpyxl reads them: one line per row, cells separated by "|", dates as
    // "D:dd/mm/yyyy", line breaks as "\\n", empty cells as "-".
    QStringList lidas(const QString &planilha)
    {
        QProcess p;
        // The script escapes line breaks inside cells because the output is split by line
        // afterwards. Without that, the two-line reason would turn one row into two and spoil both
        // the row counts and the column positions.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, openpyxl\n"
                                "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                "def t(c):\n"
                                "  if c.value is None: return '-'\n"
                                "  if c.is_date: return 'D:' + c.value.strftime('%d/%m/%Y')\n"
                                "  return str(c.value).replace('\\n', '\\\\n')\n"
                                "for r in ws.iter_rows(max_col=ws.max_column):\n"
                                "  print('|'.join(t(c) for c in r))\n"),
                 docs + planilha});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Trimming drops the newline after the last row, which would otherwise add an empty row.
        // Output with nothing in it still splits into one empty string, so callers ask for at
        // least two rows: the header and one servant.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    }
};

} // namespace

TEST_F(AtosNaDemo, AllowanceActsCarryTheTripWithDateValues)
{
    ASSERT_NO_FATAL_FAILURE(abre("Portarias de Diárias"));
    EXPECT_FALSE(w->MemoQtd->isHidden());
    w->EditNo_Port->setText(QStringLiteral("0099/2024"));
    // A quantity that is not a number must stop the run with this single message and leave no
    // workbook behind. The file's absence here also proves that the one found later comes from the
    // second click.
    w->MemoQtd->setText(QStringLiteral("tres"));
    w->Memo_ValDiaria->setText(QStringLiteral("150,00"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->texts(),
              QStringList{QStringLiteral("Informe a quantidade de diárias e o valor da diária.")});
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("DADOSDIA.xlsx")));

    w->MemoQtd->setText(QStringLiteral("2"));
    // The total follows the typed fields before any click: 2 x 150,00 = 300,00. The same value is
    // expected in column 32, and in words in column 33.
    EXPECT_EQ(w->LabelTotal->text(), QStringLiteral("300,00"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSDIA.xlsx"))) << todas().toStdString();
    const QStringList l = lidas(QStringLiteral("DADOSDIA.xlsx"));
    ASSERT_GE(l.size(), 2);
    // Row 0 holds the column names, so the number of the last act equals the row count less one:
    // 41 rows would mean acts 1 to 40.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("As Diárias Foram Geradas... Iniciam-se no nº 1 e Teminam no nº %1")
                  .arg(l.size() - 1));
    const QStringList nomes = l[0].split(u'|');
    // The count and the two names pin the layout before cells are read by index; index 42 is the
    // last of the 43 columns.
    ASSERT_EQ(nomes.size(), 43);
    EXPECT_EQ(nomes[28], QStringLiteral("DIA_SAIDA"));
    EXPECT_EQ(nomes[42], QStringLiteral("DTEXPRG_CONTRATADO"));
    for (int r = 1; r < l.size(); ++r) {
        const QStringList c = l[r].split(u'|');
        ASSERT_EQ(c.size(), 43) << l[r].toStdString();
        EXPECT_EQ(c[27], QStringLiteral("0099/2024"));
        EXPECT_EQ(c[28], QStringLiteral("D:04/03/2024"));
        EXPECT_EQ(c[29], QStringLiteral("D:06/03/2024"));
        EXPECT_EQ(c[30], QStringLiteral("2"));
        EXPECT_EQ(c[32], QStringLiteral("300,00"));
        EXPECT_EQ(c[33], QStringLiteral("TREZENTOS REAIS"));
        EXPECT_EQ(c[36], QStringLiteral("REUNIAO\\nNA CAPITAL"));
        EXPECT_EQ(c[38], QStringLiteral("01 de março de 2024"));
        EXPECT_NE(c[19], QStringLiteral("-")); // the position's name
    }
}

TEST_F(AtosNaDemo, ActsTakeEachServantsOwnAppointmentActWhenNoNumberIsTyped)
{
    ASSERT_NO_FATAL_FAILURE(abre("Portarias"));
    // The first servant of the month's payroll gets an appointment act in the complementary record.
    auto folha = xbase::Table::open(arquivo(QStringLiteral("KRDD0102.") + Frm_Principal->mes()),
                                    xbase::OpenMode::ReadOnly);
    // Records are numbered from 1, so this is the first servant of the payroll.
    const QString matricula = folha->value(1, folha->fieldIndex("MATRICULA")).toString().trimmed();
    // Closes the table before the program works on the same file.
    folha.reset();
    auto comp = xbase::Table::open(arquivo(QStringLiteral("KRDW9915.DBF")), xbase::OpenMode::Shared);
    // Zero means "not found", which is unambiguous because record numbers start at 1. It also ends
    // the loop at the first match.
    int registro = 0;
    for (int r = 1; r <= comp->recordCount() && !registro; ++r)
        if (comp->value(r, comp->fieldIndex("MATRICULA")).toString().trimmed() == matricula)
            registro = r;
    // A servant may have no complementary record yet. The new one carries only the registration
    // number, the other values staying null, and append gives back the record number that the two
    // writes below use.
    if (!registro) {
        QList<QVariant> v(comp->fields().size());
        v[comp->fieldIndex("MATRICULA")] = matricula;
        registro = comp->append(v);
    }
    comp->setValue(registro, comp->fieldIndex("NUMDECRETO"), QStringLiteral("0012/2005"));
    comp->setValue(registro, comp->fieldIndex("DTDECRETO"), QDate(2005, 2, 1));
    comp.reset();

    EXPECT_TRUE(w->MemoQtd->isHidden()); // acts have no allowances
    // With the act's date cleared and no number typed, number and date have to come from the
    // servant's record: 0012/2005 in column 27 and 01/02/2005, in full, in column 38.
    w->MaskEditIniSaidaPort->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSPORT.xlsx"))) << todas().toStdString();
    const QStringList l = lidas(QStringLiteral("DADOSPORT.xlsx"));
    ASSERT_GE(l.size(), 2);
    ASSERT_EQ(l[0].split(u'|').size(), 43);
    EXPECT_EQ(l[0].split(u'|')[39], QStringLiteral("ATO_NOMEACAO"));
    // The date is only compared on the row with the planted number, so this flag makes the test
    // fail when no row carries it.
    bool achou = false;
    for (int r = 1; r < l.size(); ++r) {
        const QStringList c = l[r].split(u'|');
        EXPECT_EQ(c[28], QStringLiteral("04/03/2024")); // text in the acts
        EXPECT_EQ(c[30], QStringLiteral("-"));
        // The appointment column stays empty even for the servant with the planted act, whose
        // number goes to column 27 instead.
        EXPECT_EQ(c[39], QStringLiteral("-"));
        if (c[27] == QLatin1String("0012/2005")) {
            achou = true;
            EXPECT_EQ(c[38], QStringLiteral("01 de fevereiro de 2005"));
        }
    }
    EXPECT_TRUE(achou);

    // A number typed goes into every act, after the ones already issued.
    w->EditNo_Port->setText(QStringLiteral("0100/2024"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    const QStringList m = lidas(QStringLiteral("DADOSPORT.xlsx"));
    // The second run appends to the same workbook. With a header and n acts, l has n + 1 rows and
    // m must have 2n + 1, which is 2 * l.size() - 1: 41 rows become 81.
    ASSERT_EQ(m.size(), 2 * l.size() - 1);
    // Index l.size() is the first row added by the second run; the earlier rows keep their numbers
    // and are not checked again.
    for (int r = l.size(); r < m.size(); ++r)
        EXPECT_EQ(m[r].split(u'|')[27], QStringLiteral("0100/2024"));
    // Numbering goes on from the acts already there: after 40 acts l.size() is 41, so the message
    // must say 41 to 80.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("As Portarias Foram Geradas... Iniciam-se no nº %1 e Teminam no nº %2")
                  .arg(l.size())
                  .arg(m.size() - 1));
}

TEST_F(AtosNaDemo, DeclarationsShowEachServantsDailyRateAndTheCommonTotal)
{
    ASSERT_NO_FATAL_FAILURE(abre("Declarações de Diárias"));
    // The position of the month's first servant pays 85,50 a day.
    auto pessoal = xbase::Table::open(arquivo(QStringLiteral("KRDD0101.") + Frm_Principal->mes()),
                                      xbase::OpenMode::ReadOnly);
    const QString nome = pessoal->value(1, pessoal->fieldIndex("NOME")).toString().trimmed();
    const QString funcao = pessoal->value(1, pessoal->fieldIndex("FUNCAO")).toString().trimmed();
    pessoal.reset();
    auto cargos = xbase::Table::open(arquivo(QStringLiteral("KRDD0105.") + Frm_Principal->mes()),
                                     xbase::OpenMode::Shared);
    // Every record with this code gets the rate, with no stop at the first match.
    for (int r = 1; r <= cargos->recordCount(); ++r)
        if (cargos->value(r, cargos->fieldIndex("CODIGO")).toString().trimmed() == funcao)
            cargos->setValue(r, cargos->fieldIndex("DIARIA"), 85.5);
    cargos.reset();
    const QHash<QString, QString> diarias =
        apptest::colunaLida(arquivo(QStringLiteral("KRDD0105.") + Frm_Principal->mes()),
                            QStringLiteral("DIARIA"), QStringLiteral("CODIGO"));
    // Confirms that the rate reached the file before the window is run, so a later mismatch points
    // to the document and not to the preparation.
    ASSERT_EQ(diarias.value(funcao).toDouble(), 85.5);
    // 2,5 x 1.200,00 = 3.000,00 is the total expected on every row, while column 31 must show the
    // rate of the servant's own position and not the 1.200,00 typed here.
    w->MemoQtd->setText(QStringLiteral("2,5"));
    w->Memo_ValDiaria->setText(QStringLiteral("1.200,00"));
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSDEC.xlsx"))) << todas().toStdString();
    const QStringList l = lidas(QStringLiteral("DADOSDEC.xlsx"));
    ASSERT_GE(l.size(), 2);
    ASSERT_EQ(l[0].split(u'|').size(), 42);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QSet<QString> valores;
    for (int r = 1; r < l.size(); ++r) {
        const QStringList c = l[r].split(u'|');
        ASSERT_EQ(c.size(), 42);
        EXPECT_EQ(c[28], QStringLiteral("D:04/03/2024"));
        EXPECT_EQ(c[32], QStringLiteral("3.000,00"));
        valores << c[31];
        if (c[9] == nome) {
            EXPECT_EQ(c[31], QStringLiteral("85,50"));
        }
    }
    // Guards the check inside the loop, which would pass unnoticed if no row had the servant's
    // name.
    EXPECT_TRUE(valores.contains(QStringLiteral("85,50")));
    QSet<QString> esperados;
    for (const QString &d : diarias)
        esperados << br.toString(d.toDouble(), 'f', 2);
    // A subset test: each rate shown must belong to some position of the month, but positions
    // without a selected servant may be missing from the workbook. Rates are compared as Brazilian
    // text, 85.5 as "85,50".
    EXPECT_TRUE(esperados.contains(valores))
        << QStringList(valores.begin(), valores.end()).join(u' ').toStdString();
}

// The acts of a filtered selection are those of exactly its servants, as the month's files hold them.
TEST_F(AtosNaDemo, ActsOfAFilteredSelectionAreExactlyItsServants)
{
    ASSERT_NO_FATAL_FAILURE(abre("Portarias"));
    // Works out the expected names without the program: servants with SISTEMA 3 who are also in
    // the payroll file. File names are matched without regard to case. The names stay in a list,
    // not a set, so two servants with the same name both count.
    const QString esperados = apptest::python(
        QStringLiteral("import sys, os, dbfread\n"
                       "p = sys.argv[1]\n"
                       "def t(n):\n"
                       "  f = [x for x in os.listdir(p) if x.upper() == n.upper()]\n"
                       "  return dbfread.DBF(os.path.join(p, f[0]), encoding='cp1252')\n"
                       "folha = set(r['MATRICULA'] for r in t('KRDD0102.JAN'))\n"
                       "n = sorted(r['NOME'].strip() for r in t('KRDD0101.JAN')\n"
                       "           if r['SISTEMA'] == '3' and r['MATRICULA'] in folha)\n"
                       "print('|'.join(n))\n"),
        {pasta()});
    // An empty expectation would match an empty workbook and prove nothing.
    ASSERT_FALSE(esperados.trimmed().isEmpty());
    w->CheckBoxDemissao->setChecked(true);
    w->CKVinculo->setChecked(true);
    // setChecked does not emit clicked(), so the click handler is called directly.
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("3"));
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSPORT.xlsx"))) << todas().toStdString();
    QStringList nomes;
    const QStringList l = lidas(QStringLiteral("DADOSPORT.xlsx"));
    for (qsizetype i = 1; i < l.size(); ++i)
        nomes << l[i].split(u'|').value(9).trimmed();
    nomes.sort();
    // Both lists are sorted and joined, so a missing, extra or repeated servant makes the texts
    // differ.
    EXPECT_EQ(nomes.join(u'|'), esperados.trimmed());
}
