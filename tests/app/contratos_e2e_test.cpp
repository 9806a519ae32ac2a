// Contracts and addenda as the operator reaches them: the kind chosen in the main window's menu, the
// selection window's document options, the workbook of the documents folder read back by python3-openpyxl.
#include "selecao_na_demo.h"

#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using apptest::python;

// Adds to the documents fixture a record of what each run hands over for opening. A test calls
// abre first, because it fetches the window into w and installs the recording hook; umServidor and
// the direct field changes then act on that window.
class ContratosNaDemo : public apptest::DocumentosNaDemo {
protected:
    void abre(const char *titulo)
    {
        // A fatal assertion inside a helper returns only from that helper, so the macro is needed
        // to stop here before w is used. The title is passed as UTF-8 bytes and decoded, which
        // keeps accented menu names intact.
        ASSERT_NO_FATAL_FAILURE(abreDocumentos(QString::fromUtf8(titulo), QStringLiteral("MODELO.docx")));
        EXPECT_FALSE(w->PanelDocumentos->isHidden());
        // The hook notes its argument and reports success, so a test can count the openings. It
        // captures the fixture, whose list outlives each click of the test.
        w->openDocument = [this](const QString &c) {
            abertos << c;
            return true;
        };
    }
    // One registration typed in the selection.
    void umServidor(const QString &matricula)
    {
        w->RadioMatDigitadas->setChecked(true);
        w->MemoMat->setPlainText(matricula);
    }
    // One entry per call of the hook, in order; it is not cleared between runs of the same test.
    QStringList abertos;
};

// The rows of a workbook, one line each, cells joined by "|" (None for an empty cell).
const char *const kLeLinhas = "import sys, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "for r in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in r))\n";

} // namespace

// Three runs share one documents folder and their order matters: the refused run must find no
// workbook yet, the second writes one for everybody, and the third relies on the numbering the
// second left behind.
TEST_F(ContratosNaDemo, ContractsCountTheDaysFromTheAdmissionOfEachServant)
{
    ASSERT_NO_FATAL_FAILURE(abre("Contratos"));
    EXPECT_FALSE(w->MaskEditDias->isHidden());
    EXPECT_TRUE(w->EditEvento_GerarArqWord->isHidden()); // the receipts' options are not shown here
    const QString pessoal = pasta() + QStringLiteral("KRDD0101.JAN");
    // Keyed by name and not by registration, because the workbook rows are matched below through
    // their name column.
    const auto admissoes = apptest::colunaLida(pessoal, QStringLiteral("DTADMISSAO"), QStringLiteral("NOME"));
    const auto instrucao = apptest::colunaLida(pessoal, QStringLiteral("GRINSTR"), QStringLiteral("NOME"));
    const auto nomes = apptest::colunaLida(pessoal, QStringLiteral("NOME")); // per registration
    // Counts how many registrations carry each name. A map keyed by name holds one value per name,
    // so a count of 2 means that value cannot be attributed to a row.
    QHash<QString, int> vezes;
    for (const QString &n : nomes)
        ++vezes[n];
    ASSERT_FALSE(admissoes.isEmpty());

    // The days must be a whole number: nothing is written.
    w->RadioGroupOpcao->setCurrentIndex(1);
    w->MaskEditDias->setText(QStringLiteral("trinta"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    // Comparing the whole list, cleared just before the click, also proves that the refusal gives
    // this one message and no other.
    EXPECT_EQ(mensagens->texts(),
              QStringList{QStringLiteral("Informe a quantidade de dias do contrato (um número inteiro).")});
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("DADOSCONT.xlsx")));
    EXPECT_TRUE(abertos.isEmpty());

    w->MaskEditDias->setText(QStringLiteral("30"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSCONT.xlsx"))) << todas().toStdString();
    // Only the last message is compared. With no filter there is one contract per registration,
    // numbered from 1, so the last number equals the count of registrations.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº 1 e Teminam no nº %1")
                  .arg(nomes.size()));
    // The list still covers the refused run, so 1 means that run opened nothing and this one
    // opened a single document.
    EXPECT_EQ(abertos.size(), 1);

    // The script ends each row with a line break; skipping empty parts drops the empty piece after
    // the last one, so the size is the number of rows.
    QStringList linhas =
        python(QString::fromLatin1(kLeLinhas), {docs + QStringLiteral("DADOSCONT.xlsx")}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), nomes.size() + 1);
    // Taking the heading row out leaves only servants for the loop below.
    const QStringList titulos = linhas.takeFirst().split(u'|');
    ASSERT_EQ(titulos.size(), 41);
    EXPECT_EQ(titulos[27], QStringLiteral("INICIO_CONTRATO"));
    EXPECT_EQ(titulos[40], QStringLiteral("GRAU DE INSTRUÇÃO"));
    // The position in the list is the digit stored in GRINSTR; ten entries cover the digits 0 to
    // 9, so the lookup below stays in range.
    const QStringList graus{QStringLiteral("Não Informado"),       QStringLiteral("Analfabeto"),
                            QStringLiteral("Primário Incompleto"), QStringLiteral("Primário Completo"),
                            QStringLiteral("Ginasial Incompleto"), QStringLiteral("Ginasial Completo"),
                            QStringLiteral("Colegial Incompleto"), QStringLiteral("Colegial Completo"),
                            QStringLiteral("Superior Incompleto"), QStringLiteral("Superior Completo")};
    for (const QString &l : linhas) {
        const QStringList c = l.split(u'|');
        // Guards the indexes up to 40, and also notices a cell that itself contains the separator,
        // since that would change the count.
        ASSERT_EQ(c.size(), 41) << l.toStdString();
        const QString nome = c[9];
        ASSERT_TRUE(admissoes.contains(nome)) << nome.toStdString();
        if (vezes.value(nome) != 1) // namesakes: their values cannot be told apart by the name
            continue;
        const QDate admissao = QDate::fromString(admissoes.value(nome), QStringLiteral("yyyy-MM-dd"));
        // A blank or unreadable admission gives an invalid date, and the contract is then expected
        // to start today.
        const QDate inicio = admissao.isValid() ? admissao : QDate::currentDate();
        EXPECT_EQ(c[27].toStdString(), inicio.toString(QStringLiteral("dd/MM/yyyy")).toStdString()) << nome.toStdString();
        // The end is the start plus the days typed: an admission on 01/01/2007 with 30 days ends
        // on 31/01/2007.
        EXPECT_EQ(c[28].toStdString(), inicio.addDays(30).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
        const QString g = instrucao.value(nome);
        // Anything but a single digit falls back to entry 0: "7" gives "Colegial Completo", while
        // an empty value or "12" gives "Não Informado".
        const int gi = g.size() == 1 && g[0].isDigit() ? g.toInt() : 0;
        EXPECT_EQ(c[40].toStdString(), graus[gi].toStdString()) << nome.toStdString();
        // The script prints None for an empty cell. One of the two columns may be empty, but not
        // both.
        EXPECT_FALSE(c[29] == QLatin1String("None") && c[30] == QLatin1String("None")); // someone signs
    }

    // A second run continues the numbering.
    umServidor(nomes.constBegin().key());
    mensagens->clear();
    w->BitBtnVisualizar->click();
    // Both places of %1 take the same value, as a run of one document starts and ends on one
    // number: after 200 contracts it is 201 and 201.
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº %1 e Teminam no nº %1")
                  .arg(nomes.size() + 1));
}

TEST_F(ContratosNaDemo, AddendaCarryThePeriodTypedAndRefuseAMissingOne)
{
    ASSERT_NO_FATAL_FAILURE(abre("Aditivos de Contrato"));
    const auto admissoes = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("DTADMISSAO"));
    ASSERT_FALSE(admissoes.isEmpty());
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->texts(),
              QStringList{QStringLiteral("Informe o período do contrato em \"Admissão de / até\" (ddmmaaaa).")});
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("DADOSADIT.xlsx")));

    // The documents query takes the period as the admission bounds: a period holding every admission.
    w->MaskEditDiaINI->setText(QStringLiteral("01011950"));
    // Setting the text does not move the focus, so the exit handler is called by hand, as leaving
    // the field would.
    w->MaskEditDiaINIExit();
    w->MaskEditDiaFIM->setText(QStringLiteral("31122099"));
    w->MaskEditDiaFIMExit();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSADIT.xlsx"))) << todas().toStdString();
    // The last number is left open, since this test does not work out how many servants the period
    // selects.
    EXPECT_TRUE(mensagens->texts().constLast().startsWith(
        QStringLiteral("Os Aditivos Foram Gerados... Iniciam-se no nº 1 e Teminam no nº ")))
        << todas().toStdString();
    QStringList linhas =
        python(QString::fromLatin1(kLeLinhas), {docs + QStringLiteral("DADOSADIT.xlsx")}).split(u'\n', Qt::SkipEmptyParts);
    // The heading and at least one servant; with fewer rows the loop below would check nothing.
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas.takeFirst().split(u'|').size(), 36);
    for (const QString &l : linhas) {
        const QStringList c = l.split(u'|');
        ASSERT_EQ(c.size(), 36);
        // The digits typed as 01011950 come back with slashes, and each row carries the same
        // period, whatever the servant's own admission.
        EXPECT_EQ(c[27], QStringLiteral("01/01/1950"));
        EXPECT_EQ(c[28], QStringLiteral("31/12/2099"));
    }
}

// A filtered selection gives the documents of exactly its servants, as the month's files hold them.
TEST_F(ContratosNaDemo, ContractsOfAFilteredSelectionAreExactlyItsServants)
{
    ASSERT_NO_FATAL_FAILURE(abre("Contratos"));
    // The expected names come straight from the tables: bond 3 in the personnel file and a row in
    // the month's payroll file. File names are matched without regard to case, and the names are
    // sorted because the order of the rows is not under test.
    const QString esperados = python(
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
    // Splitting an empty text still gives one part, so without this check an empty result would
    // count as one servant.
    ASSERT_FALSE(esperados.trimmed().isEmpty());
    const int quantos = int(esperados.trimmed().split(u'|').size());
    // The filter must leave somebody out; otherwise a selection that ignored it would pass as
    // well.
    ASSERT_LT(quantos, apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME")).size());

    w->RadioGroupOpcao->setCurrentIndex(1);
    w->MaskEditDias->setText(QStringLiteral("30"));
    w->CheckBoxDemissao->setChecked(true);
    w->CKVinculo->setChecked(true);
    // Checking the box from code does not emit its click signal, so the handler is called
    // directly.
    w->CKVinculoClick();
    w->EditVinculo->setText(QStringLiteral("3"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSCONT.xlsx"))) << todas().toStdString();
    EXPECT_EQ(mensagens->texts().constLast(),
              QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº 1 e Teminam no nº %1").arg(quantos));
    // Column 10 counts from 1 here and is the same name column as index 9 in the first test. Row 1
    // is the heading. Sorted lists, unlike sets, keep namesakes, so a missing or repeated document
    // shows up.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                    "print('|'.join(sorted(str(ws.cell(r, 10).value).strip()\n"
                                    "                      for r in range(2, ws.max_row + 1))))\n"),
                     {docs + QStringLiteral("DADOSCONT.xlsx")})
                  .trimmed(),
              esperados.trimmed());
}
