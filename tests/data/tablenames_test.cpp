#include "data/tablenames.h"

#include <gtest/gtest.h>

using namespace krd;

TEST(TableNames, NamingRuleOfEntityTables)
{
    struct Case {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {NomeTabelaEntidade("01", 1, "MAR"), "KRDD0101.MAR"},
        {NomeTabelaEntidade("01", 2, "MAR"), "KRDD0102.MAR"},
        {NomeTabelaEntidade("01", 2, ExtensaoComplementar(3)), "KRDD0102.C03"},
        {NomeTabelaEntidade("01", 14, ExtensaoDecimo(2006)), "KRDD0114.D06"},
        {NomeTabelaEntidade("01", 28, "DBF"), "KRDD0128.DBF"},
        {NomeTabelaEntidade("01", 2, ExtensaoComplementar(12)), "KRDD0102.C12"},
        {NomeTabelaEntidade("01", 14, ExtensaoDecimo(2010)), "KRDD0114.D10"},
        {NomeTabelaEntidade("01", 14, ExtensaoDecimo(2000)), "KRDD0114.D00"},
        // The same names from the catalogue's templates.
        {ExpandeModelo("KRDDXX01.MMM", "01", "MAR", 2006), "KRDD0101.MAR"},
        {ExpandeModelo("KRDDXX02.MMM", "01", "MAR", 2006), "KRDD0102.MAR"},
        {ExpandeModelo("KRDDXX02.Cmm", "01", "MAR", 2006), "KRDD0102.C03"},
        {ExpandeModelo("KRDDXX14.DYY", "01", "MAR", 2006), "KRDD0114.D06"},
        {ExpandeModelo("KRDDXX28.DBF", "01", "MAR", 2006), "KRDD0128.DBF"},
        {ExpandeModelo("KRDD9907.MMM", "01", "MAR", 2006), "KRDD9907.MAR"},
        {ExpandeModelo("KRDW9934.DBF", "01", "MAR", 2006), "KRDW9934.DBF"},
        {ExpandeModelo("krddxx05.mmm", "02", "dez", 2006), "krdd0205.DEZ"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, QString::fromLatin1(c.expected));
}

TEST(TableNames, MonthConversionsFollowOneTable)
{
    const char *const codes[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                 "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    const char *const names[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                 "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    ASSERT_EQ(SiglaMes.size(), 12);
    for (int n = 1; n <= 12; ++n) {
        const QString code = QString::fromLatin1(codes[n - 1]);
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(codes[n - 1]);
        EXPECT_EQ(SiglaMes.at(n - 1), code);
        EXPECT_EQ(MesNumero(code), number);
        EXPECT_EQ(MesCompetencia(code), number);
        EXPECT_EQ(NomeMes(n), code);
        EXPECT_EQ(ExtensaoMes(n), code);
        EXPECT_EQ(MesExtenso(code), QString::fromUtf8(names[n - 1]));
        EXPECT_EQ(NumeroDoMes(code.toLower()), n);
    }
    EXPECT_EQ(MesNumero("DEZ"), "12");
    EXPECT_EQ(NomeMes(3), "MAR");
}

TEST(TableNames, MonthConversionsOfBadInputGiveNothing)
{
    for (const char *bad : {"", "XYZ", "MARC", "13", "MA"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(MesNumero(bad), QString());
        EXPECT_EQ(MesExtenso(bad), QString());
        EXPECT_EQ(NumeroDoMes(bad), 0);
    }
    for (int bad : {0, 13, -1}) {
        EXPECT_EQ(NomeMes(bad), QString());
        EXPECT_EQ(ExtensaoMes(bad), QString());
        EXPECT_EQ(ExtensaoComplementar(bad), QString());
    }
    EXPECT_EQ(MesNumero(" dez "), "12");
}

TEST(TableNames, AjustaNomeTabelasExpandsTemplatesAndAliases)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        // Table and alias written with the template change together.
        {"SELECT KRDDXX05.CODIGO, KRDDXX05.CARGO FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE KRDDXX05.CODIGO = "
         "\"001\"",
         "SELECT KRDD0105.CODIGO, KRDD0105.CARGO FROM \"KRDD0105.MAR\" KRDD0105 WHERE KRDD0105.CODIGO = "
         "\"001\""},
        {"SELECT FOLHA.MATRICULA, PESSOAL.OBS FROM \"KRDDXX02.MMM\" FOLHA JOIN \"krddXX01.mmm\" PESSOAL ON "
         "FOLHA.MATRICULA = PESSOAL.MATRICULA",
         "SELECT FOLHA.MATRICULA, PESSOAL.OBS FROM \"KRDD0102.MAR\" FOLHA JOIN \"krdd0101.MAR\" PESSOAL ON "
         "FOLHA.MATRICULA = PESSOAL.MATRICULA"},
        // Single names as callers build them.
        {"KRDDXX28.DBF", "KRDD0128.DBF"},
        {"KRDDXX02.ABR", "KRDD0102.ABR"},
        {"KRDDXX02.MMM", "KRDD0102.MAR"},
        {"krddxx05", "krdd0105"},
        {"KrDdXx06.MmM", "KrDd0106.MAR"},
        // The common tables and "XX" elsewhere are not templates.
        {"SELECT * FROM \"KRDW9919.DBF\" KRDW9919", "SELECT * FROM \"KRDW9919.DBF\" KRDW9919"},
        {"WHERE CODORGAO <> \"XX\" AND NOME LIKE \"%XX%\"",
         "WHERE CODORGAO <> \"XX\" AND NOME LIKE \"%XX%\""},
        {"SELECT * FROM \"KRDD9907.MMM\"", "SELECT * FROM \"KRDD9907.MAR\""},
        // ".MMM" only as a whole extension.
        {"SELECT A.MMMX FROM \"KRDDXX01.MMM\" A", "SELECT A.MMMX FROM \"KRDD0101.MAR\" A"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AjustaNomeTabelas(QString::fromLatin1(c.text), "01", "MAR"),
                  QString::fromLatin1(c.expected));
    }
}

TEST(TableNames, AjustaNomeTabelasUsesTheGivenEntityAndMonth)
{
    EXPECT_EQ(AjustaNomeTabelas("\"KRDDXX05.MMM\" KRDDXX05", "07", "DEZ"), "\"KRDD0705.DEZ\" KRDD0705");
    EXPECT_EQ(AjustaNomeTabelas("KRDDXX05.MMM KRDDXX05.MMM", "01", "JAN"), "KRDD0105.JAN KRDD0105.JAN");
}
