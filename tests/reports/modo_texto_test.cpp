// Text-mode printing: the payroll summary's pages with the printer's control bytes, and the payslips for
// pre-printed forms, composed byte for byte on a small summary file and on the demo month.
#include "reports/modo_texto.h"

#include "common/cp1252.h"
#include "common/text.h"
#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include "apoio_relatorios.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "krd_test_source_dir.h"

using namespace krd::kinds;
using namespace krd::reports;

namespace {

// ESC_G and ESC_H bracket every emphasised line in the expected bytes. SO and DC4 go around them
// only on a page's first line.
const QByteArray ESC_M("\x1B\x4D"), ESC_G("\x1B\x47"), ESC_H("\x1B\x48"), SO("\x0E"), DC4("\x14");
// The summary tests use this one string both as the last line of each sample page and as the
// contact passed to imprimeResumo, which finds the end of a page by it. If the two differed, no
// page would end where expected.
const QString kContato = QStringLiteral("KRDWIN - SUPORTE (85) 3000-0000");

// A page of the summary file: `n` lines with three characters of margin, the last one the footer.
QStringList pagina(int p, int n)
{
    // The heading and the footer are always added, so n = 2 gives just those two lines and n = 6
    // gives the heading, "linha 2" to "linha 5" and the footer. An n below 2 still yields two
    // lines.
    QStringList l;
    l << QStringLiteral("   PREFEITURA MUNICIPAL - PAGINA %1").arg(p);
    for (int i = 2; i < n; ++i)
        l << QStringLiteral("   linha %1 da pagina %2").arg(i).arg(p);
    l << QStringLiteral("   ") + kContato;
    return l;
}

QList<QByteArray> linhasDe(const QByteArray &job)
{
    // Splitting a job that ends in LF leaves one empty element after it. That element is checked
    // and dropped, so the indices used by the tests count real printed lines. A job without the
    // final LF fails the check and also loses its last line.
    QList<QByteArray> l = job.split('\n');
    EXPECT_TRUE(l.last().isEmpty()); // every line ends in CR LF
    l.removeLast();
    for (QByteArray &x : l) {
        EXPECT_TRUE(x.endsWith('\r'));
        x.chop(1);
    }
    return l;
}

} // namespace

TEST(ResumoModoTexto, PagesTwoAndThreeOfFiveAreWrittenExactly)
{
    QStringList arquivo;
    for (int p = 1; p <= 5; ++p)
        arquivo += pagina(p, 6);
    // Pages 1, 4 and 5 are in the file but must leave no trace in the job, not even blank lines.
    const QByteArray job = imprimeResumo(arquivo, 2, 3, kContato);

    // ESC M opens the job once, on a line of its own. This is why a page's line k sits at index k
    // when a job starting with its first printed page is split by linhasDe.
    QByteArray esperado = ESC_M + "\r\n";
    for (int p = 2; p <= 3; ++p) {
        // The first line is centred in 52 columns, not the 102 of the lines after it, because it
        // is printed between SO and DC4. The three-character margin of the file is gone before
        // centring.
        esperado += SO + ESC_G + krd::CentralizaTexto(QStringLiteral("PREFEITURA MUNICIPAL - PAGINA %1").arg(p), 52).toLatin1() +
                    ESC_H + DC4 + "\r\n";
        for (int i = 2; i <= 4; ++i)
            esperado += ESC_G + krd::CentralizaTexto(QStringLiteral("linha %1 da pagina %2").arg(i).arg(p), 102).toLatin1() +
                        ESC_H + "\r\n";
        // The ruler follows the page's fourth line and takes a place in the count: heading 1,
        // linhas 2 to 4, ruler 5, "linha 5" 6, footer 7. Lines below the ruler lose the margin but
        // are neither centred nor emphasised.
        esperado += QByteArray(101, '-') + "\r\n";
        esperado += QStringLiteral("linha 5 da pagina %1").arg(p).toLatin1() + "\r\n";
        // The footer was the page's 7th line (the ruler counts): 57 empty lines put it on line 64.
        for (int i = 7; i <= 63; ++i)
            esperado += "\r\n";
        esperado += ESC_G + kContato.toLatin1() + ESC_H + "\r\n" + "\x0C\r\n";
    }
    // The closing control byte comes once per job, after the last page's form feed, and not once
    // per page.
    esperado += "\x12\r\n";
    EXPECT_EQ(job, esperado);
}

TEST(ResumoModoTexto, FooterFallsOnLineSixtyFourAndTitlesKeepTheirTags)
{
    // Page 1: the footer is its 40th counted line (39 file lines and the ruler); page 2: footer after line 63.
    QStringList arquivo = pagina(1, 39);
    // Index 1 is the page's second line, above the ruler, so it is treated as a title. Indices 10
    // and 11 are below the ruler, where only the accounting heading is expected to be centred and
    // emphasised.
    arquivo[1] = QStringLiteral("   RELACAO GERAL            Pg: 000002");
    arquivo[10] = QString::fromUtf8("   D A D O S   C O N T Á B E I S");
    arquivo[11] = QString::fromUtf8("   SALÁRIO DE JOÃO");
    arquivo += pagina(2, 70);
    const QList<QByteArray> l = linhasDe(imprimeResumo(arquivo, 1, 2, kContato));
    // indexOf compares the whole line, tags included, and gives -1 when there is no such line. The
    // ASSERT that follows keeps the backward loop from indexing with it.
    const qsizetype rodape1 = l.indexOf(ESC_G + kContato.toLatin1() + ESC_H);
    ASSERT_GT(rodape1, 0);
    EXPECT_EQ(rodape1, 64); // line 0 is ESC M; the footer is the page's 64th line
    int vazias = 0;
    for (qsizetype i = rodape1 - 1; l[i].isEmpty(); --i)
        ++vazias;
    EXPECT_EQ(vazias, 24);
    EXPECT_EQ(l[rodape1 + 1], QByteArray("\x0C"));
    // "Pg:" keeps its ten characters at the end of a 102-column title.
    const QByteArray pg = l[2];
    ASSERT_TRUE(pg.startsWith(ESC_G) && pg.endsWith(ESC_H));
    // Each tag is two bytes, so four come off the 106-byte line to leave the 102 columns of text.
    const QByteArray titulo = pg.mid(2, pg.size() - 4);
    EXPECT_EQ(titulo.size(), 102);
    EXPECT_TRUE(titulo.endsWith("Pg: 000002"));
    // The 92 columns left of the page number are compared trimmed, so this check does not fix
    // where in them the title stands.
    EXPECT_EQ(titulo.left(92).trimmed(), QByteArray("RELACAO GERAL"));
    // Accents stripped; the accounting heading is still emphasised.
    EXPECT_TRUE(l.contains(ESC_G + krd::CentralizaTexto(QStringLiteral("D A D O S   C O N T A B E I S"), 102).toLatin1() + ESC_H));
    EXPECT_TRUE(l.contains(QByteArray("SALARIO DE JOAO")));
    // Page 2: no empty line before a footer that comes after the 63rd line.
    const qsizetype rodape2 = l.indexOf(ESC_G + kContato.toLatin1() + ESC_H, rodape1 + 1);
    // The search starts after the first footer, since both pages end in the same bytes.
    ASSERT_GT(rodape2, rodape1);
    EXPECT_FALSE(l[rodape2 - 1].isEmpty());
    EXPECT_EQ(l.last(), QByteArray("\x12"));
}

TEST(ResumoModoTexto, PageNumbersUseTheirWholeRange)
{
    // Page 300 is page 300 (never page 44), and an empty contact setting ends no page.
    QStringList arquivo;
    // Three hundred pages go past what eight bits can hold: 300 - 256 = 44, so a page number kept
    // in one byte would print the wrong page.
    for (int p = 1; p <= 300; ++p)
        arquivo += pagina(p, 2);
    const QList<QByteArray> l = linhasDe(imprimeResumo(arquivo, 300, 300, kContato));
    ASSERT_GE(l.size(), 3);
    EXPECT_TRUE(l[1].contains("PAGINA 300"));
    // ESC M, the heading, 62 empty lines (2 to 63), the footer, the form feed and the closing byte
    // make 67. There is no ruler, as the page has only one line before its footer.
    EXPECT_EQ(l.size(), 1 + 1 + 62 + 1 + 1 + 1);
    const QList<QByteArray> semContato = linhasDe(imprimeResumo(pagina(1, 3) + pagina(2, 3), 2, 2, QString()));
    EXPECT_EQ(semContato.size(), 2); // one page only, and it is page 1
    EXPECT_EQ(saltoDePagina(), QByteArray("\x0C\r\n"));
}

TEST(ResumoModoTexto, TheSummaryFileOfAMonthAndTheSettings)
{
    QTemporaryDir dir;
    // This check must run before the file is created: with no match in the folder, the answer is
    // the upper-case name, with the year cut to its last two digits.
    EXPECT_EQ(arquivoResumo(dir.path(), QStringLiteral("MAR"), QStringLiteral("2024")),
              dir.filePath(QStringLiteral("FOLMAR24.TXT")));
    // An empty file is enough, because only its name matters. Once it exists, the lookup has to
    // return the name as spelled on disk, so that it also opens where file names are
    // case-sensitive.
    QFile f(dir.filePath(QStringLiteral("folmar24.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(arquivoResumo(dir.path(), QStringLiteral("MAR"), QStringLiteral("2024")),
              dir.filePath(QStringLiteral("folmar24.txt")));

    // A missing settings file is no error: the defaults apply.
    const ConfigModoTexto padrao = ConfigModoTexto::le(dir.filePath(QStringLiteral("nenhum.ini")));
    EXPECT_EQ(padrao.ComandoFila, QStringLiteral("lp -d %FILA% -o raw"));
    QFile ini(dir.filePath(QString::fromLatin1(kArquivoConfigModoTexto)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The list has a space after its comma, which must not end up in the second device's name.
    // %FILA% has to come through reading unreplaced.
    ini.write("[ModoTexto]\nLinhaContato=SUPORTE 3000\nComandoFila=lpr -P %FILA%\nDispositivos=/dev/usb/lp0, /dev/lp1\n");
    ini.close();
    const ConfigModoTexto c = ConfigModoTexto::le(ini.fileName());
    EXPECT_EQ(c.LinhaContato, QStringLiteral("SUPORTE 3000"));
    EXPECT_EQ(c.ComandoFila, QStringLiteral("lpr -P %FILA%"));
    EXPECT_EQ(c.Dispositivos, (QStringList{QStringLiteral("/dev/usb/lp0"), QStringLiteral("/dev/lp1")}));
}

// ---- The payslips on the demo month ----

namespace {

using reportstest::ensureApp;

// Gives each test its own demo installation in a temporary folder, so rows changed by one test
// never reach another. SetUp fills the Context for January, folhaDe rewrites one servant's payroll
// row, and de prints him and returns the bare payslip lines. Members are destroyed in reverse
// order, so the connection goes before the folder that holds its database, and the Context before
// the connection it points to.
class ContrachequeTextoNaDemo : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;
    Context c;
    QStringList matriculas; // in name order

    void SetUp() override
    {
        ensureApp();
        demo = krd::createDemoInstallation(dir.path());
        conexao.open(demo.databaseFolder);
        c.connection = &conexao;
        c.folder = demo.databaseFolder;
        c.entityCode = demo.entidade;
        c.year = QString::number(demo.ano);
        // The month is given in three forms that must agree with each other and with the JAN
        // written into folha() and the query below. Changing only one would make the tests edit
        // one month and print another.
        c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
        c.selection.periodo.NumeroMesSelecionado = QStringLiteral("01");
        c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
        c.selection.periodo.Ano = c.year;
        // The join keeps only servants found in both January tables. The name order matters to the
        // starting-registration test, which takes matriculas[2] as the third one printed.
        const sql::Result r = conexao.select(QStringLiteral("SELECT MATRICULA FROM \"") + folha() +
                                             QStringLiteral("\" F JOIN \"KRDD") + demo.entidade +
                                             QStringLiteral("01.JAN\" P ON P.MATRICULA = F.MATRICULA ORDER BY NOME"));
        for (const QVariantList &l : r.rows)
            matriculas << l.value(0).toString();
    }
    // The name contains a dot, so callers must put it in double quotes in their SQL.
    QString folha() const { return QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.JAN"); }

    // The servant's payroll row emptied, then `valores` set.
    void folhaDe(const QString &mat, const QVariantMap &valores)
    {
        // The zeros come first and the wanted values are appended, so a column in `valores` is
        // assigned twice in the same UPDATE and the tests count on the last assignment winning.
        // The CODn columns are not reset: a slot is emptied through its VALOR, PERC, TEMPO and
        // QUANT.
        QStringList sets;
        for (const char *col : {"SALARIO", "DIAS", "VALAULAS", "HORAULAS", "VALEXTRAS", "PERCEXTRAS", "NUMEXTRAS",
                                "VALEXTRA1", "VALADNOT", "PERCADNOT", "POGIZ", "PERCGIZ", "ADIANTA", "PERCADIANT",
                                "VALFALTAS", "NUMFALTAS", "SALFAM", "INSS", "IRRF", "IMPOSTO", "ISS", "VALVT", "VALCS",
                                "LIQUIDO", "REMUNTOT"})
            sets << QLatin1String(col) + QStringLiteral(" = 0");
        for (int i = 1; i <= 9; ++i)
            for (const char *col : {"VALOR", "PERC", "TEMPO", "QUANT"})
                sets << QLatin1String(col) + QString::number(i) + QStringLiteral(" = 0");
        sets << QStringLiteral("OBS = ''");
        QVariantMap p{{QStringLiteral("MAT"), mat}};
        for (auto it = valores.begin(); it != valores.end(); ++it) {
            // The key serves as both column name and placeholder, so it must be a real column of
            // the table. A key named MAT would replace the registration that the WHERE clause
            // uses.
            sets << it.key() + QStringLiteral(" = :") + it.key();
            p.insert(it.key(), it.value());
        }
        conexao.exec(QStringLiteral("UPDATE \"") + folha() + QStringLiteral("\" SET ") + sets.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE MATRICULA = :MAT"),
                     p);
    }
    // The lines of one servant's payslips (the condition selects only him).
    QStringList de(const QString &mat, bool canhoto = false)
    {
        // The condition stays in the fixture's Context after the call, so a test that wants every
        // servant has to clear it.
        c.selection.condicoes.CondicaoSelecao = QStringLiteral("(PESSOAL.MATRICULA = '") + mat + QStringLiteral("')");
        const ContrachequesTexto t = contrachequesTexto(c, {canhoto, QString()});
        EXPECT_TRUE(t.erro.isEmpty()) << t.erro.toStdString();
        // The text ends in CR LF, so the last element is empty and the form feed is the one before
        // it. Dropping the opening line and these two makes index 0 the first line of the payslip.
        // value() gives an empty string on short output, so a failure is reported and does not
        // crash.
        QStringList l = krd::fromCp1252(t.dados).split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.value(0), QStringLiteral("  "));
        EXPECT_EQ(l.value(l.size() - 2), QStringLiteral("\x0C"));
        return l.mid(1, l.size() - 3);
    }
};

} // namespace

TEST_F(ContrachequeTextoNaDemo, StandardPayslipLinesAndColumns)
{
    const QString mat = matriculas.first();
    folhaDe(mat, {{"SALARIO", 1500.0}, {"DIAS", 99.0}, {"INSS", 120.0}, {"REMUNTOT", 1500.0}, {"COD4", "50"},
                  {"PERC4", 5.0}, {"VALOR4", 50.0}, {"LIQUIDO", 1330.0}});
    const QStringList l = de(mat);
    // The fifteen item lines take indices 8 to 22, filled or blank, so the closing block always
    // starts at 23 in this arrangement.
    ASSERT_EQ(l.size(), 33); // 8 + 3 items + 12 blank + 10
    EXPECT_EQ(l[4].mid(1, 10).trimmed(), mat);
    // The salary: DIAS 99 → "30" in columns 41-42, the amount in 46-55.
    EXPECT_EQ(l[8].left(4), QStringLiteral(" K1 "));
    EXPECT_EQ(l[8].mid(40, 2), QStringLiteral("30"));
    EXPECT_EQ(l[8].mid(45, 10), QStringLiteral("  1.500,00"));
    // Slot 4: a deduction with PERC 5 → "5% " right-aligned in 28-42, the amount in 58-67.
    EXPECT_EQ(l[9].left(4), QStringLiteral(" 50 "));
    EXPECT_EQ(l[9].mid(27, 15), QStringLiteral("            5% "));
    // The amount column for earnings must stay empty on a deduction, or the item would read as
    // both.
    EXPECT_EQ(l[9].mid(42, 15), QString(15, QLatin1Char(' ')));
    EXPECT_EQ(l[9].mid(57, 10), QStringLiteral("     50,00"));
    EXPECT_EQ(l[10].left(4), QStringLiteral(" K8 "));
    for (int i = 11; i < 23; ++i)
        EXPECT_EQ(l[i], QStringLiteral("    "));
    EXPECT_TRUE(l[23].startsWith(QStringLiteral("  Admissão ")));
    EXPECT_EQ(l[25].mid(44, 10), QStringLiteral("  1.500,00"));
    // The deductions are 50 from slot 4 plus 120 of INSS, 170 in all, and 1500 - 170 is the 1330
    // expected two lines below.
    EXPECT_EQ(l[25].mid(56, 10), QStringLiteral("    170,00"));
    EXPECT_EQ(l[27], QString(56, QLatin1Char(' ')) + QStringLiteral("  1.330,00"));

    // "/1" leaves the INSS reference blank; DIAS 22 prints 22, DIAS 0 nothing.
    for (const auto &[dias, ref] : {std::pair{22.0, "22"}, std::pair{0.0, "  "}}) {
        folhaDe(mat, {{"SALARIO", 1500.0}, {"DIAS", dias}, {"INSS", 120.0}, {"REMUNTOT", 1500.0}, {"OBS", "/1"}});
        const QStringList m = de(mat);
        EXPECT_EQ(m[8].mid(40, 2), QLatin1String(ref));
        EXPECT_EQ(m[9].mid(27, 15), QString(15, QLatin1Char(' ')));
    }
}

TEST_F(ContrachequeTextoNaDemo, ContinuationOnlyWhenASixteenthItemHasAValue)
{
    const QString mat = matriculas.first();
    // Eight fixed columns and six slots make fourteen items, and VALCS brings them to fifteen, the
    // most that one payslip holds.
    QVariantMap v{{"SALARIO", 1000.0}, {"VALAULAS", 10.0}, {"VALEXTRAS", 10.0}, {"VALADNOT", 10.0}, {"POGIZ", 10.0},
                  {"ADIANTA", 10.0},   {"VALFALTAS", 10.0}, {"SALFAM", 10.0}};
    for (int i = 1; i <= 6; ++i) {
        // i % 5 + 1 gives the codes 02, 03, 04, 05, 01, 02, so slots 1 and 6 share a code and must
        // still count as two items.
        v.insert(QStringLiteral("COD%1").arg(i), QStringLiteral("0%1").arg(i % 5 + 1));
        v.insert(QStringLiteral("VALOR%1").arg(i), 5.0);
    }
    v.insert(QStringLiteral("VALCS"), 3.0);
    folhaDe(mat, v);
    EXPECT_EQ(de(mat).size(), 33); // VALCS is the 15th item: one payslip

    v.insert(QStringLiteral("COD7"), QStringLiteral("52"));
    v.insert(QStringLiteral("VALOR7"), 5.0);
    folhaDe(mat, v);
    const QStringList l = de(mat);
    // Two full payslips of 33 lines, so line k of the second is at 33 + k: its header registration
    // at 37, first item at 41 and totals at 58.
    ASSERT_EQ(l.size(), 66);
    EXPECT_EQ(l[23], QStringLiteral("    Continua no proximo contra-cheque"));
    // Asterisks stand where the totals would be, so the first payslip cannot be taken for the
    // complete one.
    EXPECT_EQ(l[25], QStringLiteral("    *********************") + QString(17 + 6, QLatin1Char(' ')) +
                         QStringLiteral("*******    ********"));
    EXPECT_EQ(l[37].mid(1, 10).trimmed(), mat); // a new header
    EXPECT_EQ(l[41].left(4), QStringLiteral(" W4 "));
    // The totals of all sixteen items, on the last payslip only.
    EXPECT_EQ(l[58].mid(44, 10), QStringLiteral("  1.080,00"));
    // Earnings are 1000 + 5 × 10 + 6 × 5 = 1080. Deductions are ADIANTA 10, VALFALTAS 10, VALCS 3
    // and slot 7 with 5, which make 28.
    EXPECT_EQ(l[58].mid(56, 10), QStringLiteral("     28,00"));
}

TEST_F(ContrachequeTextoNaDemo, RightStubHasNoLimitAndNoGreeting)
{
    const QString mat = matriculas.first();
    QVariantMap v{{"SALARIO", 1000.0}, {"VALAULAS", 10.0}, {"VALEXTRAS", 10.0}, {"VALADNOT", 10.0}, {"POGIZ", 10.0},
                  {"ADIANTA", 10.0},   {"VALFALTAS", 10.0}, {"SALFAM", 10.0}, {"INSS", 1.0}, {"IRRF", 1.0}, {"VALCS", 1.0}};
    // The first five codes count as earnings and the next three as deductions. XX is deliberately
    // absent from the catalogue.
    const char *codigos[] = {"01", "02", "03", "04", "05", "50", "51", "52", "XX"};
    for (int i = 1; i <= 9; ++i) {
        v.insert(QStringLiteral("COD%1").arg(i), QLatin1String(codigos[i - 1]));
        v.insert(QStringLiteral("VALOR%1").arg(i), 2.0);
    }
    folhaDe(mat, v);
    const QStringList l = de(mat, true);
    // Eleven fixed columns and nine slots give twenty items. They all stay on one payslip, between
    // 14 lines above and 5 below, with no padding and no continuation.
    ASSERT_EQ(l.size(), 14 + 20 + 5);
    EXPECT_EQ(l[3].mid(1, 10).trimmed(), mat);
    // The event the catalogue lacks: its code and the note, counted, never totalled.
    EXPECT_TRUE(l.contains(QStringLiteral("XX     Evento não localizado na tabel")));
    // Index 34 is the first line after the 14 + 20 above it. Earnings are 1000 + 5 × 10 + 5 × 2 =
    // 1060. Deductions are 10 + 10 + 1 + 1 + 1 + 3 × 2 = 29. The 2,00 of XX is in neither.
    EXPECT_EQ(l[34], QStringLiteral("  ") + QStringLiteral("  1.060,00") + QStringLiteral("     ") + QStringLiteral("     29,00"));
}

TEST_F(ContrachequeTextoNaDemo, TerminationItemsOnlyInTheTerminationMonth)
{
    const QString mat = matriculas.first();
    // The termination row is there for both halves of the test, so only the OBS text of the
    // payroll row decides whether its items print.
    conexao.exec(QStringLiteral("INSERT INTO \"KRDD") + demo.entidade +
                     QStringLiteral("28.DBF\" (MATRICULA, SAL13PROP, AVOS13, IRRF13) VALUES (:M, 500, 5, 20)"),
                 {{QStringLiteral("M"), mat}});
    folhaDe(mat, {{"SALARIO", 1000.0}});
    EXPECT_EQ(de(mat).size(), 33);
    for (const QString &l : de(mat))
        EXPECT_FALSE(l.startsWith(QStringLiteral(" Y1 ")));
    folhaDe(mat, {{"SALARIO", 1000.0}, {"OBS", "RESCISAO"}});
    const QStringList l = de(mat);
    ASSERT_EQ(l.size(), 33);
    EXPECT_EQ(l[9].left(4), QStringLiteral(" Y1 "));
    // The reference is built from AVOS13 = 5, out of twelve.
    EXPECT_EQ(l[9].mid(27, 15).trimmed(), QStringLiteral("5/12"));
    // The 13th salary's income tax shows the 13th's twelfths.
    EXPECT_EQ(l[10].left(4), QStringLiteral(" Y5 "));
    EXPECT_EQ(l[10].mid(27, 15).trimmed(), QStringLiteral("5/12"));
}

TEST_F(ContrachequeTextoNaDemo, StartingRegistrationAndABlankCondition)
{
    const QString sql = sqlContrachequeTexto(demo.entidade, QStringLiteral("JAN"), QString(), false);
    // A blank condition must drop the whole WHERE clause, since the keyword alone would be invalid
    // SQL.
    EXPECT_FALSE(sql.contains(QLatin1String("WHERE")));
    EXPECT_FALSE(sql.contains(QLatin1String("COD11")));
    EXPECT_TRUE(sqlContrachequeTexto(demo.entidade, QStringLiteral("JAN"), QStringLiteral("X"), true)
                    .contains(QLatin1String("FOLHA.VALOR17 \nFROM")));
    c.selection.condicoes.CondicaoSelecao.clear();
    const ContrachequesTexto todos = contrachequesTexto(c, {});
    ASSERT_TRUE(todos.erro.isEmpty()) << todos.erro.toStdString();
    EXPECT_EQ(todos.impressos, matriculas.size());
    const ContrachequesTexto doTerceiro = contrachequesTexto(c, {false, matriculas[2]});
    // Printing starts at the given servant and includes him, so only the two before him are left
    // out.
    EXPECT_EQ(doTerceiro.impressos, matriculas.size() - 2);
    // mid(4) skips the opening line, two spaces and CR LF, which both jobs have. The rest must be
    // exactly the tail of the full job.
    EXPECT_TRUE(todos.dados.endsWith(doTerceiro.dados.mid(4)));
    const ContrachequesTexto nenhum = contrachequesTexto(c, {false, QStringLiteral("999999-9")});
    // An unknown starting registration prints nobody, yet the job keeps its opening line and form
    // feed.
    EXPECT_EQ(nenhum.dados, QByteArray("  \r\n\x0C\r\n"));
}

// The demo month's payslips, both arrangements, byte for byte against the files kept with the tests.
TEST_F(ContrachequeTextoNaDemo, TheDemoMonthMatchesTheGoldenFiles)
{
    for (const bool canhoto : {false, true}) {
        const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/contracheques_texto_%1.txt")
                                 .arg(canhoto ? QStringLiteral("canhoto") : QStringLiteral("padrao"));
        const ContrachequesTexto t = contrachequesTexto(c, {canhoto, QString()});
        ASSERT_TRUE(t.erro.isEmpty());
        // With this variable set, the file is overwritten before the comparison, so that run
        // checks the output against itself. The new files need to be compared with the old ones
        // before they are kept.
        if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
            // This QFile lives only inside the block, so it is flushed and closed before the same
            // file is opened again for reading.
            QFile g(nome);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(t.dados);
        }
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << nome.toStdString();
        EXPECT_EQ(t.dados, g.readAll()) << nome.toStdString();
    }
}
