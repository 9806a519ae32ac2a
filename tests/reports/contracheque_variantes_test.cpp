// Payslip formats 2 and 3, the 13th-salary payslip and the individual contributor's receipt: composed texts
// for the rows that tell them apart, and the kinds run on the demo month.
#include "reports/contracheque_variantes.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include "apoio_relatorios.h"
#include "reports/tipos_relatorios.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

// A smaller set of lookup data than the payslip test uses: no departments, positions, salary
// descriptions or IRRF brackets. Tests that need them add them to their own copy. Event 30 has
// nature "P" on purpose, for the receipt's service-tax total.
DadosContracheque dados()
{
    DadosContracheque d;
    d.rel.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    d.rel.nomeImpost = QStringLiteral("IPREV");
    d.nomeImpostNulo = false;
    d.percImpost = 11;
    d.ano = QStringLiteral("2010");
    d.faixasInss = {{0, 1000, 8}, {1000.01, 3000, 9}};
    d.eventos = {{"05", {QStringLiteral("EMPRESTIMO"), QStringLiteral("D"), QStringLiteral("N")}},
                 {"06", {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S")}},
                 {"30", {QStringLiteral("ISS AUTONOMO"), QStringLiteral("P"), QStringLiteral("N")}}};
    return d;
}

// The demo, whose year's 13th-salary table (`decimo`) the test fills, and the month's registrations in order.
struct DemoDoDecimo {
    // The order of the members matters. They are destroyed in reverse, so the connection is closed
    // before the temporary folder that holds its files is removed.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    sql::Connection conexao;
    QString decimo;
    sql::Result mats;

    // The steps depend on each other: the demo needs the folder, the connection needs the demo,
    // and the registrations are read through the open connection. The 13th-salary table gets no
    // rows here; each test inserts its own.
    DemoDoDecimo()
    {
        reportstest::ensureApp();
        demo = krd::createDemoInstallation(dir.path());
        conexao.open(demo.databaseFolder);
        // Kept without quotes, so the statements that use it must add them; the name contains a
        // dot.
        decimo = QStringLiteral("KRDD") + demo.entidade + QStringLiteral("14.D07");
        // The ordering gives the tests a fixed first, second and third servant to refer to by
        // index.
        mats = conexao.select(QStringLiteral("SELECT MATRICULA FROM \"KRDD") + demo.entidade +
                              QStringLiteral("02.JAN\" F ORDER BY MATRICULA"));
    }
};

} // namespace

// The net is far larger than the items add up to. This shows which texts follow LIQUIDO and which
// follow the sum of the lines.
TEST(ContrachequeFormatos, FormatTwoSplitsTheWordsAndPrintsSlotNine)
{
    const QVariantMap l{{"SALARIO", 1500.0},   {"DIAS", 30.0},   {"COD9", "06"},
                        {"VALOR9", 40.0},      {"LIQUIDO", 1234567.89},
                        {"CONTABANCO", "00112345000000012345"}};
    const ContrachequeFormato2 f = compoeFormato2(l, dados(), QStringLiteral("03"), QStringLiteral("TESTE"));
    EXPECT_EQ(f.mesAno, QStringLiteral("03/2010"));
    const QString palavras = krd::ValorPorExtenso(QStringLiteral("1.234.567,89"));
    // The split is tested only if there is something beyond the fiftieth character, so a shorter
    // text stops the test.
    ASSERT_GT(palavras.size(), 50);
    // The cut falls after exactly 50 characters, wherever that is in a word, and the two parts
    // together give the whole text again.
    EXPECT_EQ(f.extenso1, palavras.left(50));
    EXPECT_EQ(f.extenso2, palavras.mid(50));
    ASSERT_EQ(f.linhas.size(), 2);
    // This data has no salary description, so the 25 places of the description stay blank and the
    // amount keeps its column: 3 + 25 + 10 characters.
    EXPECT_EQ(f.linhas[0], QStringLiteral("PV ") + QString(25, ' ') + QStringLiteral("  1.500,00"));
    EXPECT_EQ(f.linhas[1], QStringLiteral("PV GRATIFICACAO             ") + QStringLiteral("     40,00"));
    // The first three digits of CONTABANCO are the bank and the next five the agency.
    EXPECT_EQ(f.bancoAgencia, QStringLiteral("001 Agência-12345"));
    // 1500 of salary and 40 from slot 9 make 1540; the stored net plays no part in this total.
    EXPECT_EQ(f.vant.trimmed(), QStringLiteral("1.540,00"));
}

// Checks how one field of 20 digits is taken apart into bank, agency and account, and that the net
// is copied from the row instead of being calculated.
TEST(ContrachequeFormatos, FormatThreeAccountsAndTheNetIsTheStoredNet)
{
    // The key joins three digits of the bank and five of the agency, the same eight digits that
    // begin CONTABANCO.
    const QHash<QString, Banco> bancos{{QStringLiteral("00112345"), {QStringLiteral("BANCO UM"), QStringLiteral("CENTRO")}}};
    // The last twelve digits are the account. All zeros mean there is none; otherwise the final
    // digit is set off by a hyphen, so 123456789012 prints as 12345678901-2.
    struct Caso {
        const char *conta, *banco, *agencia, *textoConta;
    } casos[] = {
        {"00112345000000000000", "001 - BANCO UM", "12345 - CENTRO", "SEM CONTA"},
        {"00112345123456789012", "001 - BANCO UM", "12345 - CENTRO", "12345678901-2"},
        {"99912345123456789012", "", "", "12345678901-2"}, // unknown bank: names empty, account still printed
    };
    for (const Caso &c : casos) {
        const ContrachequeFormato3 f =
            compoeFormato3({{"CONTABANCO", QString::fromLatin1(c.conta)}, {"SALARIO", 100.0}}, dados(), bancos);
        EXPECT_EQ(f.banco, QString::fromLatin1(c.banco)) << c.conta;
        EXPECT_EQ(f.agencia, QString::fromLatin1(c.agencia)) << c.conta;
        EXPECT_EQ(f.conta, QString::fromLatin1(c.textoConta)) << c.conta;
    }
    // Slot 9 counts; the printed net is LIQUIDO in figures and words even when the totals differ.
    const ContrachequeFormato3 f = compoeFormato3(
        {{"SALARIO", 1000.0}, {"COD9", "05"}, {"VALOR9", 100.0}, {"LIQUIDO", 950.0}}, dados(), bancos);
    ASSERT_EQ(f.descontos.size(), 1);
    EXPECT_TRUE(f.descontos[0].startsWith(QStringLiteral(" 05 EMPRESTIMO")));
    // The totals would give 1000 - 100 = 900, yet the row says 950, and 950 is what must be
    // printed in figures and in words.
    EXPECT_EQ(f.totProv.trimmed(), QStringLiteral("1.000,00"));
    EXPECT_EQ(f.totDesc.trimmed(), QStringLiteral("100,00"));
    EXPECT_EQ(f.liquido.trimmed(), QStringLiteral("950,00"));
    EXPECT_EQ(f.extenso, krd::ValorPorExtenso(QStringLiteral("950,00")));
}

// The third argument chooses the instalment: 0 reads SALARIO1, AVOS1 and ADIANTA13, while 1 reads
// SALARIO13 and AVOS2. With 2 no item is printed.
TEST(ContrachequeFormatos, ThirteenthSalaryInstalments)
{
    const DadosContracheque d = dados();
    {
        const ContrachequeDecimo r = compoeDecimoTerceiro(
            {{"SALARIO1", 2000.0}, {"AVOS1", 12.0}, {"ADIANTA13", 1000.0}}, d, 0, QStringLiteral("1a. PARCELA"));
        // Twelve twelfths of 2000 are 2000, and the advance of 1000 is half of that, hence the
        // "50" on the next line.
        EXPECT_DOUBLE_EQ(r.calValoe13, 2000);
        EXPECT_EQ(r.calcPerc, QStringLiteral("50"));
        ASSERT_EQ(r.linhas.size(), 1);
        EXPECT_EQ(r.linhas[0].left(5), QStringLiteral("50%  "));
        EXPECT_EQ(r.linhas[0].mid(47, 5), QStringLiteral("12/12"));
        // The advance stands at offset 58, two places to the left of the second instalment's
        // amount at offset 60.
        EXPECT_EQ(r.linhas[0].mid(58, 10), QStringLiteral("  1.000,00"));
        EXPECT_DOUBLE_EQ(r.calcLiquido13, 1000);
    }
    // With a salary of zero there is nothing to take a percentage of; the result is "00" instead
    // of a division by zero.
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 0.0}}, d, 0, {}).calcPerc, QStringLiteral("00"));
    // The advance line is printed even without an ADIANTA13 in the row. The deduction line is
    // added only for a DESCADIANT other than zero, as the pair of calls shows.
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 100.0}, {"DESCADIANT", 0.0}}, d, 0, {}).linhas.size(), 1);
    EXPECT_EQ(compoeDecimoTerceiro({{"SALARIO1", 100.0}, {"DESCADIANT", 30.0}}, d, 0, {}).linhas.size(), 2);
    {
        // No deduction field is in the row, so the 13th salary is the single line and the
        // deductions stay at 0.
        const ContrachequeDecimo r = compoeDecimoTerceiro({{"SALARIO13", 1200.0}, {"AVOS2", 12.0}}, d, 1, {});
        ASSERT_EQ(r.linhas.size(), 1);
        EXPECT_EQ(r.linhas[0].mid(60, 10), QStringLiteral("  1.200,00"));
        EXPECT_DOUBLE_EQ(r.descontos, 0);
    }
    {
        const ContrachequeDecimo r =
            compoeDecimoTerceiro({{"SALARIO13", 1000.0}, {"INSS13", 80.0}, {"AVOS2", 12.0}}, d, 1, {});
        ASSERT_EQ(r.linhas.size(), 2);
        // 1000 is the upper limit of the first INSS bracket and still belongs to it, so the rate
        // is 8 and not 9.
        EXPECT_EQ(r.linhas[1].mid(47, 8), QStringLiteral("  8,00% "));
        EXPECT_EQ(r.linhas[1].mid(74, 10), QStringLiteral("     80,00"));
    }
    EXPECT_TRUE(compoeDecimoTerceiro({{"SALARIO13", 1000.0}}, d, 2, {}).linhas.isEmpty());
}

// One row is composed with different options. Its numbers agree with each other: 1000 less 180 of
// deductions is the stored net of 820.
TEST(ContrachequeFormatos, ContributorReceiptTotalsAndDeclaration)
{
    const QVariantMap l{{"REMUNTOT", 1000.0}, {"INSS", 110.0}, {"IRRF", 0.0},   {"ISS", 20.0},
                        {"LIQUIDO", 820.0},   {"COD1", "30"},  {"VALOR1", 25.0}, {"COD2", "05"},
                        {"VALOR2", 25.0},     {"COD3", "06"},  {"VALOR3", 99.0}};
    // The third argument is the code of the service-tax event, here 30, which sits in slot 1 of
    // the row. The fifth chooses the declaration: 0 for the total pay, 1 for the net, 2 for none.
    const ReciboAutonomo r = compoeRecibo(l, dados(), QStringLiteral("30"), QString(), 1, QStringLiteral("MAR"),
                                          QStringLiteral("2010"));
    EXPECT_EQ(r.percPat, QStringLiteral("0%"));
    EXPECT_EQ(r.inssPat, QStringLiteral("0,00"));
    // 20 from the ISS field and 25 from event 30 make 45.
    EXPECT_EQ(r.totIss, QStringLiteral("45,00"));      // ISS + the service-tax event, whatever its nature
    EXPECT_EQ(r.outDescontos, QStringLiteral("25,00")); // the "D" event only; the "P" event adds nothing
    // INSS 110, IRRF 0, service tax 45 and other deductions 25 add up to 180. Event 30 is counted
    // once, inside the service tax.
    EXPECT_EQ(r.totDesc, QStringLiteral("180,00"));
    EXPECT_EQ(r.competencia, QStringLiteral("COMPETÊNCIA MAR/2010"));
    EXPECT_EQ(r.declaracao, QStringLiteral("Recebí da empresa acima identificada, conforme descriminado, a importância de R$ 820,00(") +
                                krd::ValorPorExtenso(QStringLiteral("820,00")) + QStringLiteral(")"));
    // With an employer's rate of 20 the share is 20 % of REMUNTOT, 1000 x 0.20 = 200.
    EXPECT_EQ(compoeRecibo(l, dados(), {}, QStringLiteral("20"), 0, {}, {}).inssPat, QStringLiteral("200,00"));
    EXPECT_TRUE(compoeRecibo(l, dados(), {}, {}, 2, {}, {}).declaracao.isEmpty());
    // The declaration of the total pay, and the INSS ceiling of the month's highest bracket.
    DadosContracheque comTeto = dados();
    comTeto.tetoInss = 2894.28;
    const ReciboAutonomo total = compoeRecibo(l, comTeto, {}, {}, 0, {}, {});
    // Option 0 states REMUNTOT, 1.000,00, where the same row under option 1 stated 820,00.
    EXPECT_TRUE(total.declaracao.endsWith(QStringLiteral("R$ 1.000,00(") + krd::ValorPorExtenso(QStringLiteral("1.000,00")) +
                                          QStringLiteral(")")));
    EXPECT_EQ(total.tetoInss, QStringLiteral("2.894,28"));
}

// Runs the two formats and the receipt over the whole demo month and counts the documents by the
// texts captured from their detail bands.
TEST(ContrachequeFormatosNaDemo, TheKindsPrintEveryServantsNet)
{
    reportstest::ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    for (const char *tipo : {kPayslip2Kind, kPayslip3Kind, kReceiptKind}) {
        const Kind *k = findKind(QString::fromLatin1(tipo));
        ASSERT_NE(k, nullptr) << tipo;
        EXPECT_TRUE(k->usaSelecao);
        Context c = reportstest::contextoDeJaneiro(conexao, demo, tipo);
        // Format 2 prints the month as a number, so "01/2007" depends on this field being set.
        c.selection.periodo.NumeroMesSelecionado = QStringLiteral("01");
        QList<QStringList> detalhes;
        // captureTexts goes before prepare, since the texts are gathered during the layout. The
        // returned document is not needed here.
        setPreviewHandler([&](report::Report &r) {
            r.captureTexts = true;
            r.prepare();
            detalhes = r.capturedTextsOf(QStringLiteral("DetailBand1"));
        });
        k->run(c);
        setPreviewHandler({});
        // One document per servant (a long memo may continue its band on the next page).
        int documentos = 0;
        // An entry may be the continuation of a band from the page before. Only an entry with the
        // registration counts as a document, so the number of entries itself is not compared.
        for (const QStringList &t : detalhes) {
            bool temMatricula = false, temLiquido = false;
            for (const QString &s : t) {
                temMatricula = temMatricula || s.startsWith(QStringLiteral("Matrícula: "));
                temLiquido = temLiquido || s.startsWith(QStringLiteral("LÍQUIDO A RECEBER: "));
            }
            documentos += temMatricula;
            // Registration and net must come in the same entry or both be missing. A band broken
            // between them would separate the net from its servant.
            EXPECT_EQ(temMatricula, temLiquido) << tipo << t.join('|').toStdString();
            // Format 2 repeats its heading in three places of the page.
            if (temMatricula && QLatin1String(tipo) == QLatin1String(kPayslip2Kind)) {
                EXPECT_EQ(t.count(QStringLiteral("01/2007")), 3) << t.join('|').toStdString();
            }
        }
        EXPECT_EQ(documentos, 40) << tipo;
    }
}

// Uses one row with nearly every kind of item, so the order of the lines, the columns of
// quantities and amounts, and both totals are checked together.
TEST(ContrachequeFormatos, FormatThreeHasItsOwnQuantitiesAndSignatures)
{
    DadosContracheque d = dados();
    // REMUNTOT is 1500, which lies in the second bracket, so the INSS rate must be 9.
    d.faixasInss = {{0, 1000, 8}, {1000.01, 2000, 9}, {2000.01, 3000, 11}, {3000.01, 4000, 12}, {4000.01, 9999, 14}};
    d.faixasIrrf = {{0, 1000, 0}, {1000.01, 99999, 15}};
    // The signer is stored under 002000 while the servant works in 002001: he is found through the
    // secretaria, the first three digits. The second signer is left out so that the entity's has
    // to fill that place.
    d.assinantesLotacao = {{QStringLiteral("002000"), {QStringLiteral("JOSE"), QStringLiteral("SECRETARIO"), {}, {}}}};
    const Assinantes entidade{{QStringLiteral("MARIA"), QStringLiteral("PREFEITA")},
                              {QStringLiteral("PEDRO"), QStringLiteral("TESOUREIRO")}};
    const QVariantMap l{{"SALARIO", 1500.0},   {"DIAS", 99.0},     {"VALADNOT", 50.0},  {"NUMADNOT", 8.0},
                        {"INSS", 135.0},       {"REMUNTOT", 1500.0}, {"OBS_1", "/1"},   {"VALVT", 10.0},
                        {"COD2", "05"},        {"PERC2", 5.0},     {"VALOR2", 75.0},    {"IRRF", 20.0},
                        {"NUMDEPIR_1", 2.0},   {"LOTACAO", "002001"}, {"LIQUIDO", 1310.0}};
    const ContrachequeFormato3 f = compoeFormato3(l, d, {}, &entidade);
    ASSERT_EQ(f.proventos.size(), 2);
    // code 4, description 23, quantity 6 and marker 2, the earning in columns 36-45.
    EXPECT_EQ(f.proventos[0], QStringLiteral("    SALÁRIO BASE               30    1.500,00"));
    // The hours are filled with zeros to six places and marked with "h"; the salary line above
    // shows its days with blanks instead.
    EXPECT_EQ(f.proventos[1].mid(27, 8), QStringLiteral("000008h "));
    // The order is fixed by kind of item: INSS, transport voucher, the event of slot 2, and the
    // income tax last.
    ASSERT_EQ(f.descontos.size(), 4);
    // The OBS markers play no part: the INSS rate of the bracket holding REMUNTOT, deductions in 38-47.
    EXPECT_EQ(f.descontos[0].mid(4, 31), QStringLiteral("I N S S                  9,00% "));
    // Offset 37 is column 38. Earnings end two columns earlier, so the two kinds of line cannot
    // share one set of offsets.
    EXPECT_EQ(f.descontos[0].mid(37, 10), QStringLiteral("    135,00"));
    EXPECT_EQ(f.descontos[1].mid(27, 6), QStringLiteral("000000"));                    // VALE TRANSPORTE
    EXPECT_EQ(f.descontos[2].left(4), QStringLiteral(" 05 "));                         // slot 2
    EXPECT_EQ(f.descontos[2].mid(27, 10), QStringLiteral("  5,00%   "));
    // 1500 falls in the IRRF bracket of 15, and the 2 after the sign is the number of dependants.
    EXPECT_EQ(f.descontos[3].mid(27, 8), QStringLiteral(" 15,00%2"));                  // I R R F
    // 1500 of salary and 50 of night work.
    EXPECT_EQ(f.totProv.trimmed(), QStringLiteral("1.550,00"));
    // 135 + 10 + 75 + 20 = 240, which leaves 1310, the LIQUIDO of the row.
    EXPECT_EQ(f.totDesc.trimmed(), QStringLiteral("240,00"));
    // NUMADNOT 999: the night-work line without hours.
    QVariantMap semHoras = l;
    semHoras.insert(QStringLiteral("NUMADNOT"), 999.0);
    // The line stays, since there is still an amount to pay; only its eight quantity places turn
    // blank.
    EXPECT_EQ(compoeFormato3(semHoras, d, {}).proventos[1].mid(27, 8), QString(8, QLatin1Char(' ')));
    // Signatures: the secretaria's left signer replaces the entity's; the right one stays the entity's.
    ASSERT_EQ(f.assinaturaE.size(), 3);
    // Thirty underscores padded with 15 blanks: each signature text is 45 characters wide. The
    // rule comes first, then the name, then the office.
    EXPECT_EQ(f.assinaturaE[0], QString(30, QLatin1Char('_')) + QString(15, QLatin1Char(' ')));
    EXPECT_EQ(f.assinaturaE[1].trimmed(), QStringLiteral("JOSE"));
    EXPECT_EQ(f.assinaturaD[2].trimmed(), QStringLiteral("TESOUREIRO"));
    // Without the entity's signers no signatures are printed at all, even though this department
    // has a signer of its own.
    EXPECT_TRUE(compoeFormato3(l, d, {}).assinaturaE.isEmpty());
    const Assinantes vazias;
    // Here signers are passed but hold no names, and department 009 has none either. The result is
    // an empty list, not a rule with nothing under it.
    EXPECT_TRUE(compoeFormato3(QVariantMap{{"LOTACAO", "009001"}}, d, {}, &vazias).assinaturaD.isEmpty());
}

// The 13th-salary slip shares its structure with the month's payslip but fills the head
// differently; the same row is composed both ways at the end.
TEST(ContrachequeFormatos, ThirteenthSalaryPayslipHead)
{
    DadosContracheque d = dados();
    d.rel.lotacoes = {{QStringLiteral("002000"), QStringLiteral("EDUCACAO")}, {QStringLiteral("002001"), QStringLiteral("ENSINO")}};
    d.rel.cargos = {{QStringLiteral("010"), QStringLiteral("PROFESSOR")}};
    d.cbos = {{QStringLiteral("010"), QStringLiteral("231105")}};
    d.rel.nomesVinculo[0] = QStringLiteral("EFETIVO");
    // SISTEMA and HORTRAB are given, and the bond has a name, so the empty bond and working hours
    // expected below come from this slip leaving them out and not from missing data.
    const QVariantMap l{{"LOTACAO", "002001"}, {"FUNCAO", "010"},      {"SISTEMA", "1"},       {"HORTRAB", "40"},
                        {"CONTABANCO", "00112345000123456789"}, {"SALARIO1", 2000.0}, {"AVOS1", 12.0},
                        {"ADIANTA13", 1000.0}, {"DESCADIANT", 100.0}};
    const Contracheque c = compoeContrachequeDecimo(l, d, 0, QStringLiteral("1a. PARCELA"));
    // After bank and agency come 000123456789: the leading zeros are dropped and the last digit is
    // set off by a hyphen.
    EXPECT_EQ(c.contaCorrente, QStringLiteral("12345678-9"));
    // The first half names the secretaria, 002000, and the second the sector under the full code
    // 002001.
    EXPECT_EQ(c.secretaria, QStringLiteral("002 - EDUCACAO / 001 - ENSINO"));
    EXPECT_EQ(c.funcao, QStringLiteral("PROFESSOR"));
    EXPECT_EQ(c.cbo, QStringLiteral("231105"));
    EXPECT_TRUE(c.vinculo.isEmpty());
    EXPECT_TRUE(c.cargaHoraria.isEmpty());
    ASSERT_EQ(c.linhas.size(), 2);
    // The first five characters are the percentage label, so the description is compared from
    // offset 5.
    EXPECT_TRUE(c.linhas[0].mid(5).startsWith(QStringLiteral("1a. PARCELA 13o. SALARIO")));
    EXPECT_EQ(c.vantagens.trimmed(), QStringLiteral("1.000,00"));
    EXPECT_EQ(c.descontosTexto.trimmed(), QStringLiteral("100,00"));
    EXPECT_EQ(c.liquido, QStringLiteral("900,00")); // CALC_LIQUIDO13 of the advance
    // The month's payslip shows the position's CBO too.
    EXPECT_EQ(compoeContracheque(l, d).cbo, QStringLiteral("231105"));
}

// Gives three servants a row in the year's table and prints each instalment from the same rows.
// The servants of the month without such a row must get no slip.
TEST(ContrachequeFormatosNaDemo, TheThirteenthSalaryPayslipsOfTheYearsRows)
{
    DemoDoDecimo d;
    ASSERT_GE(d.mats.rows.size(), 3);
    // The advances are 1000, 1001 and 1002, so the slips of the first instalment can be told apart
    // by their amounts.
    for (int i = 0; i < 3; ++i)
        d.conexao.exec(
            QStringLiteral("INSERT INTO \"") + d.decimo +
                QStringLiteral("\" (MATRICULA, SALARIO1, AVOS1, ADIANTA13, SALARIO13, AVOS2, LIQUIDO13) "
                               "VALUES (:M, 2000, 12, :A, 2000, 12, 1000)"),
            {{QStringLiteral("M"), d.mats.rows[i].value(0)}, {QStringLiteral("A"), 1000.0 + i}});
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kPayslip13Kind));
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->usaSelecao);
    for (const int parcela : {0, 1}) {
        Context c = reportstest::contextoDeJaneiro(d.conexao, d.demo, kPayslip13Kind);
        // Chooses the set of columns to read; the text set next is the label printed before the
        // first instalment's description.
        c.selection.opcoes.Parcela13 = parcela;
        c.selection.opcoes.ComboBoxParc13_CompPagtos = QStringLiteral("1a. PARCELA");
        QList<QStringList> primeira, segunda;
        setPreviewHandler([&](report::Report &r) {
            r.captureTexts = true;
            r.prepare();
            primeira = r.capturedTextsOf(QStringLiteral("DetailBand1"));
            segunda = r.capturedTextsOf(QStringLiteral("ChildBand1"));
        });
        k->run(c);
        setPreviewHandler({});
        ASSERT_EQ(primeira.size(), 3) << parcela; // the servants with a row of the year's 13th salary
        // The band of the second copy must hold the same texts, slip by slip and in the same
        // order.
        EXPECT_EQ(primeira, segunda);
        QStringList tudo;
        for (const QStringList &t : primeira)
            tudo += t;
        const QString todos = tudo.join(u'|');
        EXPECT_TRUE(todos.contains(parcela == 0 ? QStringLiteral("1a. PARCELA 13o. SALARIO") : QStringLiteral("13o. SALARIO")));
        // The earnings total: the advance of the first instalment (1.000,00 .. 1.002,00), the 13th of the second.
        const QStringList esperados = parcela == 0 ? QStringList{QStringLiteral("1.000,00"), QStringLiteral("1.001,00"),
                                                                 QStringLiteral("1.002,00")}
                                                   : QStringList{QStringLiteral("2.000,00")};
        // contains on a list of texts asks for a whole element, so an amount inside a longer text
        // would not satisfy it.
        for (const QStringList &t : primeira)
            EXPECT_TRUE(std::any_of(esperados.begin(), esperados.end(), [&](const QString &e) { return t.contains(e); }))
                << t.join(u'|').toStdString();
    }
}

// The second run removes a row between the counting of the slips and their printing. The remaining
// slips must still come out and the user must be told.
TEST(ContrachequeFormatosNaDemo, TheThirteenthSalaryPayslipsTakeARegistrationsFirstRowAndTellWhenOneWentAway)
{
    DemoDoDecimo d;
    ASSERT_GE(d.mats.rows.size(), 3);
    // The first registration has a second row (5.000,00): the payslip takes the first.
    const double adiantamentos[] = {1000, 5000, 1001, 1002};
    // Index of the servant each inserted row belongs to. The first servant comes twice, with 1000
    // before 5000, so the order of insertion decides which row is the first.
    const int servidor[] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        d.conexao.exec(
            QStringLiteral("INSERT INTO \"") + d.decimo +
                QStringLiteral("\" (MATRICULA, SALARIO1, AVOS1, ADIANTA13) VALUES (:M, 2000, 12, :A)"),
            {{QStringLiteral("M"), d.mats.rows[servidor[i]].value(0)},
             {QStringLiteral("A"), adiantamentos[i]}});
    registerStandardKinds();
    const Kind *k = findKind(QString::fromLatin1(kPayslip13Kind));
    ASSERT_NE(k, nullptr);
    // Collects the messages shown during the runs so that their texts can be examined afterwards.
    krd::ScriptedMessages mensagens;
    bool apaga = false;
    QList<QStringList> impressos;
    // The handler is called when the kind has built its report but not yet laid it out. A deletion
    // placed here, before prepare, therefore falls between the two readings of the table.
    setPreviewHandler([&](report::Report &r) {
        if (apaga) // after the payslips were counted, another workstation takes the second servant's row away
            d.conexao.exec(QStringLiteral("DELETE FROM \"") + d.decimo +
                               QStringLiteral("\" WHERE MATRICULA = :M"),
                           {{QStringLiteral("M"), d.mats.rows[1].value(0)}});
        r.captureTexts = true;
        r.prepare();
        impressos = r.capturedTextsOf(QStringLiteral("DetailBand1"));
    });
    // One run of the first instalment, returning one joined text per slip. impressos is assigned
    // anew by the handler each time, so nothing is left over from the run before.
    auto roda = [&] {
        Context c = reportstest::contextoDeJaneiro(d.conexao, d.demo, kPayslip13Kind);
        c.selection.opcoes.Parcela13 = 0;
        k->run(c);
        QStringList textos;
        for (const QStringList &t : impressos)
            textos << t.join(u'|');
        return textos;
    };
    const QStringList todos = roda();
    ASSERT_EQ(todos.size(), 3);
    EXPECT_TRUE(todos.join(u'\n').contains(QStringLiteral("1.000,00")));
    EXPECT_FALSE(todos.join(u'\n').contains(QStringLiteral("5.000,00")));
    // The messages add up over both runs, so their absence has to be checked before the second
    // one.
    EXPECT_FALSE(mensagens.texts().contains(QString::fromUtf8(kLinhasMudaram)));

    apaga = true;
    const QStringList restantes = roda();
    setPreviewHandler({});
    // Three slips were counted and two are printed: the missing servant leaves no blank slip
    // behind.
    ASSERT_EQ(restantes.size(), 2);
    // 1.001,00 was the advance of the servant whose row was removed.
    EXPECT_FALSE(restantes.join(u'\n').contains(QStringLiteral("1.001,00")));
    EXPECT_TRUE(mensagens.texts().contains(QString::fromUtf8(kLinhasMudaram)));
}
