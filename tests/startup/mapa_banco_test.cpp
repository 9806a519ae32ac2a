#include "startup/mapa_banco.h"

#include "common/errors.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "\n  " << l.join("\n  ").toStdString();
}

namespace {

// Writes lines as the installation's files are: Windows-1252, CRLF.
QString gravaFixture(const QString &pasta, const QString &nome, const QStringList &linhas)
{
    const QString path = pasta + "/" + nome;
    GravaArquivoMapa(path, linhas);
    return path;
}

const TabelaMunicipios kMunicipios = {
    {"0123", {QString::fromUtf8("VILA DEMONSTRAÇÃO"), "CE"}},
    {"0456", {"OUTRA CIDADE", "CE"}},
};

// An FP0000.BNC: two CE municipalities (one entry names both a PM and a CM folder), years up to 2015, a PB
// municipality missing from the municipality table, and two lines that cannot be read.
const QStringList kFonte = {
    "",
    "*VILA DEMONSTRACAO CE =",
    "#2007 =",
    "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
    "CAMARA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01 CE0456 CM02",
    "#2015 =",
    "FUNDO MUNICIPAL=L:\\TORVAN\\EXE\\2015\\KRD.BAT 2015 L: CE0123 PM03",
    "",
    QString::fromUtf8("*SÃO JOSÉ PB ="),
    "#2006 =",
    "CAMARA DE BATURITE=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB9999 PM01",
    "SEM PROGRAMA=C:\\TORVAN\\EXE\\2006\\KRD.EXE 2006 C:\\TORVAN PB9999 PM01",
    "*",
};

TEST(MapaTemporario, BuiltFromTheSourceMapByMunicipalityAndYearWithoutYearCap)
{
    QTemporaryDir tmp;
    QStringList lidas;
    ASSERT_TRUE(LeArquivoMapa(gravaFixture(tmp.path(), "FP0000.BNC", kFonte), lidas));
    ASSERT_EQ(lidas, kFonte);
    const FonteMapa fonte = LeFonteMapa(lidas, kMunicipios);

    const QStringList todos = {
        "",        QString::fromUtf8("*VILA DEMONSTRAÇÃO CE ="),
        "#2007 =", "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
        "#2015 =", "FUNDO MUNICIPAL=L:\\TORVAN\\EXE\\2015\\KRD.BAT 2015 L: CE0123 PM03",
        "",        "*OUTRA CIDADE CE =",
        "#2007 =", "CAMARA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0456 CM02",
        "",        QString::fromUtf8("*SÃO JOSÉ PB ="),
        "#2006 =", "CAMARA DE BATURITE=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB9999 PM01",
    };
    EXPECT_EQ(MontaMapaTemporario(fonte.registros, "TODOS"), todos);
    EXPECT_EQ(MontaMapaTemporario(fonte.registros, "PB"), todos.mid(10));
    EXPECT_EQ(MontaMapaTemporario(fonte.registros, "PI"), QStringList());

    ASSERT_EQ(fonte.recusadas.size(), 2);
    EXPECT_EQ(fonte.recusadas[0].linha, 12);
    EXPECT_EQ(fonte.recusadas[1].linha, 13);
}

TEST(MapaTemporario, WrittenInWindows1252WithCrlf)
{
    QTemporaryDir tmp;
    const QString path = gravaFixture(tmp.path(), "KRDMAP.TMP", {"", QString::fromUtf8("*SÃO JOSÉ PB =")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\r\n*S\xC3O JOS\xC9 PB =\r\n"));
    EXPECT_THROW(GravaArquivoMapa(tmp.path() + "/falta/KRDMAP.TMP", {"x"}), FileError);
}

TEST(MapaTemporario, MalformedSourceLinesAreRefusedNeverMisread)
{
    const struct {
        const char *linha;
        bool recusada;
    } casos[] = {
        {"*=", true},
        {"*AB =", true},
        {"=", true},
        {"X=KRD.BAT 2007", true},                                 // no entity folder
        {"X=C:\\A\\KRD.BAT 2007 C:\\R PM01", true},               // fewer than six characters before " PM"
        {"X PM01 CE0001=C:\\A\\KRD.EXE 2007 C:\\R CE0001", true}, // " PM" and "BAT" only in the title
        {"#", false},
        {"qualquer texto", false},
        {"X=C:\\A\\KRD.bat 2007 C:\\R CE0001 PM01", false},
    };
    for (const auto &c : casos) {
        const FonteMapa f = LeFonteMapa({QString::fromLatin1(c.linha)}, kMunicipios);
        EXPECT_EQ(f.recusadas.size(), c.recusada ? 1 : 0) << c.linha;
        EXPECT_NO_THROW(MontaMapaTemporario(f.registros, "TODOS"));
    }
}

TEST(OrdenacaoMapa, DropsDuplicatesAndDatabasesWithoutTheirFolder)
{
    QStringList fonte = kFonte.mid(0, 11);
    fonte.insert(4, "PREFEITURA REPETIDA=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01");
    FonteMapa f = LeFonteMapa(fonte, kMunicipios);
    const QSet<QString> existem = {
        "C:\\TORVAN\\KRD\\CE0123\\PM01\\2007\\KRDD9904.DBF",
        "L:\\KRD\\CE0123\\PM03\\2015\\KRDD9904.DBF",
        "C:\\TORVAN\\KRD\\CE0456\\CM02\\2007\\KRDD9904.DBF",
    };
    QStringList perguntados;
    MarcaRegistrosOrdenacao(f.registros, [&](const QString &p) {
        perguntados << p;
        return existem.contains(p);
    });
    EXPECT_TRUE(perguntados.contains("C:\\TORVAN\\KRD\\PB9999\\PM01\\2006\\KRDD9904.DBF"));
    EXPECT_EQ(MontaMapaOrdenado(f.registros),
              (QStringList{
                  "",
                  QString::fromUtf8("*VILA DEMONSTRAÇÃO CE ="),
                  "#2007 =",
                  "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
                  "#2015 =",
                  "FUNDO MUNICIPAL=L:\\TORVAN\\EXE\\2015\\KRD.BAT 2015 L: CE0123 PM03",
                  "",
                  "*OUTRA CIDADE CE =",
                  "#2007 =",
                  "CAMARA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0456 CM02",
              }));
}

// Map lines: a CE block, a PB municipality whose name holds " CE", and a PB block.
const QStringList kMapa = {
    "",        "*VILA DEMONSTRACAO CE =",
    "#2007 =", "PREFEITURA MUNICIPAL=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01",
    "",        "*JOAO CEARA PB =",
    "#2006 =", "PREFEITURA=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0001 PM01",
    "",        "*SOUSA PB =",
    "#2006 =", "CAMARA=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01",
};

TEST(LeituraMapa, TreeOfAllStates)
{
    const LeituraMapa m = LeMapa(kMapa, "TODOS");
    EXPECT_EQ(m.ListItems.size(), 9);
    EXPECT_EQ(m.ListPath.at(2), kMapa.at(3).mid(kMapa.at(3).indexOf('=') + 1));
    ASSERT_EQ(m.raizes.size(), 3);
    EXPECT_EQ(m.raizes[0].texto, "*VILA DEMONSTRACAO CE");
    ASSERT_EQ(m.raizes[0].filhos.size(), 1);
    EXPECT_EQ(m.raizes[0].filhos[0].texto, "#2007");
    ASSERT_EQ(m.raizes[0].filhos[0].filhos.size(), 1);
    EXPECT_EQ(m.raizes[0].filhos[0].filhos[0].texto, "2   - PREFEITURA MUNICIPAL            CE0123 PM01  ");
    EXPECT_EQ(m.entradasMostradas, 3);
    EXPECT_EQ(m.linhasMostradas, 9);
    EXPECT_EQ(m.registrosOrdena, 3);
    EXPECT_EQ(m.adaptacao, QStringList{kMapa.at(11)});
}

TEST(LeituraMapa, StateFilterKeepsNumberingOfAllLinesWithEquals)
{
    const LeituraMapa m = LeMapa(kMapa, "PB");
    // The CE title hides its year; "JOAO CEARA PB" counts as CE; its entry shows by its own PB folder.
    ASSERT_EQ(m.raizes.size(), 2);
    EXPECT_EQ(m.raizes[0].texto, "5   - PREFEITURA                      PB0001 PM01  ");
    EXPECT_EQ(m.raizes[1].texto, "*SOUSA PB");
    ASSERT_EQ(m.raizes[1].filhos.size(), 1);
    ASSERT_EQ(m.raizes[1].filhos[0].filhos.size(), 1);
    const QString entrada = m.raizes[1].filhos[0].filhos[0].texto;
    EXPECT_EQ(NumeroDoItem(entrada), "8");
    EXPECT_EQ(m.ListPath.at(NumeroDoItem(entrada).toInt()),
              "C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN PB0002 CM01");
    EXPECT_EQ(m.entradasMostradas, 2);
    EXPECT_EQ(m.ListItems.size(), 9); // the lists hold every line with "=" whatever the filter

    EXPECT_EQ(LeMapa(kMapa, "CE").entradasMostradas, 1);
}

TEST(LeituraMapa, GarbageLinesNeverBreakTheReading)
{
    const QStringList lixo = {"=", "#", "*", "#=", "*=", "X=", "=Y", " CM0", "#2007 =", "E=1", "*A CE ="};
    LeituraMapa m;
    EXPECT_NO_THROW(m = LeMapa(lixo, "TODOS"));
    EXPECT_EQ(m.ListItems.size(), 8);
    EXPECT_NO_THROW(LeMapa(lixo, "CE"));
}

TEST(MapaPalavras, NumeroDoItemAndParametroDaLinha)
{
    const struct {
        const char *texto;
        const char *numero;
    } numeros[] = {
        {"12  - PREFEITURA", "12"},
        {"0 - X", "0"},
        {"*VILA CE", "-1"},
        {" *VILA", "-1"},
        {"#2007", "-1"},
        {"7 sem", "-1"},
        {"", "-1"},
        {"1 2 - X", "12"},
    };
    for (const auto &c : numeros)
        EXPECT_EQ(NumeroDoItem(c.texto), c.numero) << c.texto;

    const QString linha = "PREFEITURA=C:\\X\\KRD.BAT 2006 C:\\R CE0001 PM01";
    const char *palavras[] = {"", "C:\\X\\KRD.BAT", "2006", "C:\\R", "CE0001", "PM01", ""};
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(ParametroDaLinha(n, linha), palavras[n]) << n;
    EXPECT_EQ(ParametroDaLinha(1, "sem igual"), "");
}

TEST(AdaptacaoCamara, OnlyExistingOldChamberFoldersArePending)
{
    const QStringList linhas = {
        "CAMARA=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN CE0001 CM01",
        "CAMARA 2007=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0001 CM01",
        "CAMARA=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN CE0002 CM02",
        "PREFEITURA CM01=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN CE0003 PM01",
    };
    const QSet<QString> existem = {
        "C:\\TORVAN\\KRD\\CE0001\\CM01\\2006\\KRDD9903.DBF",
        "C:\\TORVAN\\KRD\\CE0001\\CM01\\2007\\KRDD9903.DBF",
        "C:\\TORVAN\\KRD\\CE0003\\PM01\\2006\\KRDD9903.DBF",
    };
    const auto pendentes = AdaptacoesPendentes(linhas, [&](const QString &p) { return existem.contains(p); });
    ASSERT_EQ(pendentes.size(), 1);
    EXPECT_EQ(pendentes[0].pastaMunicipio, "C:\\TORVAN\\KRD\\CE0001");
    EXPECT_EQ(pendentes[0].de, "CM01");
    EXPECT_EQ(pendentes[0].para, "CM41");

    EXPECT_EQ(AdaptaLinhasMapa({"Camara=c:\\t\\krd.bat 2006 c:\\t ce0001 cm01", "PREF=X PM01", ""}),
              (QStringList{"CAMARA=C:\\T\\KRD.BAT 2006 C:\\T CE0001 CM41", "PREF=X PM01", ""}));
}

} // namespace
