// Receipts of a chosen event as the operator reaches them: the kind chosen in the main window's menu, the event
// typed on the selection window, the workbook of the documents folder read back by python3-openpyxl and the
// expected receipts counted from the month's files by python3-dbfread.
#include "selecao_na_demo.h"

#include "platform/xbase/table.h"
#include "reports/recibos.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

using apptest::python;

// Puts each test in front of the selection window already opened for the receipts. A test then
// types an event in w, clears mensagens, presses BitBtnVisualizar and judges the run by the
// messages and by DADOSREC.xlsx in docs, whose expected content it works out from the month's own
// tables.
class RecibosNaDemo : public apptest::DocumentosNaDemo {
protected:
    void SetUp() override
    {
        DocumentosNaDemo::SetUp();
        // A fatal failure inside abreDocumentos returns only from that function; without this
        // wrapper the set-up would go on and use w with no window opened.
        ASSERT_NO_FATAL_FAILURE(
            abreDocumentos(QStringLiteral("Recibos de Eventos"), QStringLiteral("RECIBO.docx")));
        EXPECT_FALSE(w->EditEvento_GerarArqWord->isHidden());
        EXPECT_TRUE(w->MaskEditDias->isHidden()); // the contracts' option is not shown here
    }
};

} // namespace

// The script adds, for each payroll row, the servant's number of dependants to each distinct code
// among COD1 to COD9. The set makes a repeated code count once: a servant with 3 dependants and
// the same code in two columns adds 3, not 6. Servants absent from KRDD0101.JAN are left out of
// both counts.
TEST_F(RecibosNaDemo, OneReceiptPerDependantOfTheServantsPaidUnderTheEvent)
{
    // The most used event among servants with dependants, and how many receipts it must give.
    const QString contagem = python(
        QStringLiteral(
            "import sys, os, collections, dbfread\n"
            "p = sys.argv[1]\n"
            "def t(n):\n"
            "  f = [x for x in os.listdir(p) if x.upper() == n.upper()]\n"
            "  return dbfread.DBF(os.path.join(p, f[0]), encoding='cp1252')\n"
            "pes = set(r['MATRICULA'] for r in t('KRDD0101.JAN'))\n"
            "deps = collections.Counter(r['MATRICULA'] for r in t('KRDD9912.DBF') if r['MATRICULA'] in pes)\n"
            "folha = [r for r in t('KRDD0102.JAN') if r['MATRICULA'] in pes]\n"
            "por = collections.Counter()\n"
            "for r in folha:\n"
            "  for c in set((r['COD%d' % n] or '').strip() for n in range(1, 10)) - {''}:\n"
            "    por[c] += deps[r['MATRICULA']]\n"
            "c, n = por.most_common(1)[0]\n"
            "print(c, n)\n"),
        {pasta()});
    // The script prints the code and the count with one blank between them, so "101 57" would give
    // two parts; anything else stops the test here.
    const QStringList cn = contagem.trimmed().split(u' ');
    ASSERT_EQ(cn.size(), 2) << contagem.toStdString();
    const QString evento = cn[0];
    const int esperados = cn[1].toInt();
    ASSERT_GT(esperados, 0);

    // An event nobody is paid under: nothing is written.
    w->EditEvento_GerarArqWord->setText(QStringLiteral("ZZZ"));
    // Cleared before each click, so that the comparison below covers only what this click says.
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->texts(), QStringList{QString::fromUtf8(krd::reports::kSemRecibos)});
    // No workbook at this point also proves that the one found further down was written by the
    // second click.
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("DADOSREC.xlsx")));

    w->EditEvento_GerarArqWord->setText(evento);
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSREC.xlsx"))) << todas().toStdString();
    // Numbering starts at 1, so the last number equals the count of receipts. Only the last
    // message is compared; others may come before it.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Recibos Foram Geradas... Iniciam-se no nº 1 e Teminam no nº %1").arg(esperados));
    // Columns 28, 33 and 37 are AB, AG and AK. The month and column 33 are gathered into sets, so
    // a single odd row would add a second element and break the comparison.
    const QString out = python(
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "print(ws.max_row, ws.max_column, ws['AB1'].value, ws['AK1'].value)\n"
                       "print(set(ws.cell(r, 37).value for r in range(2, ws.max_row + 1)))\n"
                       "print(all(ws.cell(r, 28).value not in (None, '0,00') for r in range(2, ws.max_row + 1)))\n"
                       "print(set(ws.cell(r, 33).value is not None for r in range(2, ws.max_row + 1)))\n"),
        {docs + QStringLiteral("DADOSREC.xlsx")});
    // max_row counts the heading too: 57 receipts would give 58 rows.
    EXPECT_EQ(out.trimmed(), QStringLiteral("%1 38 VALOR_REC MES\n{'Janeiro'}\nTrue\n{True}").arg(esperados + 1));
}

// One dependant's note is changed in the table before the run, and the event typed is one his
// servant is paid under, so the mark alone decides that a single receipt comes out.
TEST_F(RecibosNaDemo, OnlyTheDependantsWhoseNoteEndsWithTheMark)
{
    // The first dependant of a servant in the month gets a long note ending with the mark.
    auto pessoal = xbase::Table::open(pasta() + QStringLiteral("KRDD0102.JAN"), xbase::OpenMode::ReadOnly);
    QHash<QString, QString> evento; // registration -> its first event code
    // Records are numbered from 1, and recordCount() is itself a valid record.
    for (int r = 1; r <= pessoal->recordCount(); ++r) {
        const QString cod = pessoal->value(r, pessoal->fieldIndex("COD1")).toString().trimmed();
        // Rows with a blank COD1 are skipped, so every servant in the map has an event that can be
        // typed.
        if (!cod.isEmpty())
            evento.insert(pessoal->value(r, pessoal->fieldIndex("MATRICULA")).toString().trimmed(), cod);
    }
    pessoal.reset();
    // File names are case-sensitive on some systems, so the lower-case name is tried when the
    // upper-case one is not there.
    QString arquivoDep = pasta() + QStringLiteral("KRDD9912.DBF");
    if (!QFile::exists(arquivoDep))
        arquivoDep = pasta() + QStringLiteral("krdd9912.dbf");
    auto dep = xbase::Table::open(arquivoDep, xbase::OpenMode::Shared);
    QString matricula, nota;
    // The loop ends as soon as matricula is filled, which keeps the change to one note.
    for (int r = 1; r <= dep->recordCount() && matricula.isEmpty(); ++r) {
        const QString m = dep->value(r, dep->fieldIndex("MATRICULA")).toString().trimmed();
        if (!evento.contains(m))
            continue;
        matricula = m;
        // 37 letters, a blank and the two-letter mark make 40 characters: X is the 39th and Z the
        // 40th, so a cut at 39 drops just the Z.
        dep->setValue(r, dep->fieldIndex("OBS"), QString(37, u'n') + QStringLiteral(" XZ"));
        // Read back from the table, so that the expected text is what the field really holds; the
        // check on the ending below catches a field too short for the mark.
        nota = dep->value(r, dep->fieldIndex("OBS")).toString().trimmed();
    }
    dep.reset();
    ASSERT_FALSE(matricula.isEmpty());
    ASSERT_TRUE(nota.endsWith(QStringLiteral("XZ"))) << nota.toStdString();

    w->EditEvento_GerarArqWord->setText(evento.value(matricula));
    w->EditMarca->setText(QStringLiteral("XZ"));
    w->MaskEditDataRec->setText(QStringLiteral("20/12/2006"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSREC.xlsx"))) << todas().toStdString();
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Recibos Foram Geradas... Iniciam-se no nº 1 e Teminam no nº 1"));
    const QString out = python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "print(ws.max_row)\n"
                                              "print(ws.cell(2, 35).value)\n"
                                              "print(ws.cell(2, 32).value)\n"),
                               {docs + QStringLiteral("DADOSREC.xlsx")});
    // Each print ends its line, so the split leaves an empty last element after the three values.
    const QStringList l = out.split(u'\n');
    ASSERT_GE(l.size(), 3) << out.toStdString();
    // The heading and one receipt.
    EXPECT_EQ(l[0], QStringLiteral("2"));
    EXPECT_EQ(l[1], nota.left(39)); // the mark's last letter is cut at 39
    // The year comes from the date typed in MaskEditDataRec.
    EXPECT_TRUE(l[2].endsWith(QStringLiteral(" de 2006"))) << l[2].toStdString();

    // The receipt names the servant's position, as the month's files hold it.
    const QString cargo = python(
        QStringLiteral("import sys, os, dbfread\n"
                       "p = sys.argv[1]\n"
                       "def t(n):\n"
                       "  f = [x for x in os.listdir(p) if x.upper() == n.upper()]\n"
                       "  return dbfread.DBF(os.path.join(p, f[0]), encoding='cp1252')\n"
                       "f = [r['FUNCAO'] for r in t('KRDD0101.JAN') if r['MATRICULA'] == sys.argv[2]][0]\n"
                       "print([r['CARGO'] for r in t('KRDD0105.JAN') if r['CODIGO'] == f][0].strip())\n"),
        {pasta(), matricula});
    // The script follows the servant's FUNCAO to the matching CODIGO and prints its CARGO. If
    // either lookup finds no row, the [0] raises an error and nothing is printed.
    ASSERT_FALSE(cargo.trimmed().isEmpty());
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                    "print(ws.cell(1, 20).value, '|', ws.cell(2, 20).value, sep='')\n"),
                     {docs + QStringLiteral("DADOSREC.xlsx")})
                  .trimmed(),
              QStringLiteral("FUNCAO_CONTRATADO|") + cargo.trimmed());
}
