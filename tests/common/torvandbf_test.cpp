// The working-table writer: definition lines, its messages, records written as text, key look-ups.
#include "common/messages.h"
#include "common/torvandbf.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using krd::ScriptedMessages;
using krd::TTorvanDBF;

namespace {

class TorvanDbf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The tables are never handed this object, yet what they show ends up in its log, so it has to
    // exist before the first call on a table. Messages pile up until clear().
    ScriptedMessages messages;
};

// Quotes and the case of type and field names make no difference: valor becomes VALOR. NUMERIC
// gives a Float column with two decimals that the definition does not mention, and a name without
// extension, such as tab_b, gets .DBF.
TEST_F(TorvanDbf, QuotedAndBareDefinitionsGiveTheSameFoxProTable)
{
    const struct {
        const char *table;
        QStringList lines;
    } cases[] = {
        {"TAB_AP.DBF", {QStringLiteral("\"C1\",\"CHAR\",\"64\""), QStringLiteral("\"VALOR\",\"NUMERIC\",\"12\""), QStringLiteral("\"DT\",\"DATE\",\"8\"")}},
        {"tab_b", {QStringLiteral("C1,char,64"), QStringLiteral("valor,Numeric,12"), QStringLiteral("DT,date,8")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        TTorvanDBF dbf;
        dbf.DefinirIndice(QStringLiteral("inda"), QStringLiteral("C1"));
        dbf.CriarOuAbrirTabela(dir.path(), QLatin1String(c.table), c.lines);
        EXPECT_FALSE(dbf.isOpen()); // a new table is left closed
        // Read back through the table engine, not the writer, so that the file itself is checked.
        auto t = xbase::Table::open(dbf.tablePath(), xbase::OpenMode::ReadOnly);
        EXPECT_EQ(t->fields(), (QList<xbase::FieldDef>{{QStringLiteral("C1"), xbase::FieldType::Character, 64, 0},
                                                        {QStringLiteral("VALOR"), xbase::FieldType::Float, 12, 2},
                                                        {QStringLiteral("DT"), xbase::FieldType::Date, 8, 0}}));
        QFile f(dbf.tablePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(quint8(f.read(1)[0]), 0x30); // FoxPro
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("tab_b.DBF"))));
    EXPECT_TRUE(messages.log().isEmpty());
}

// A missing name is reported first, then a missing type, then a missing size: "C1" alone lacks
// both type and size but gives the message on types. A quoted empty name counts as missing.
TEST_F(TorvanDbf, DefinitionErrorsShowTheirMessageAndAbort)
{
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {",CHAR,10", "Informe todos os Campos da Tabela!"},
        {"\"\",\"CHAR\",\"10\"", "Informe todos os Campos da Tabela!"},
        {"", "Informe todos os Campos da Tabela!"},
        {"C1,,10", "Defina os tipos dos Campos!"},
        {"C1", "Defina os tipos dos Campos!"},
        {"C1,CHAR,", "Defina os tamanhos dos Campos!"},
        {"\"C1\",\"CHAR\"", "Defina os tamanhos dos Campos!"},
        {"C1,MEMO,10", "Tipo Inválido de Campo!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        TTorvanDBF dbf;
        // The faulty line comes second, after a good one, so a fault further down must also leave
        // no file behind.
        EXPECT_THROW(dbf.CriarOuAbrirTabela(dir.path(), QStringLiteral("BAD.DBF"), {QStringLiteral("OK,CHAR,1"), QString::fromUtf8(c.line)}),
                     krd::SilentAbort);
        EXPECT_EQ(messages.log(), (QList<ScriptedMessages::Entry>{{0, QString::fromUtf8(c.message)}}));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("BAD.DBF"))));
    }
}

// These failures end in a message and a normal return, where the definition faults above throw
// SilentAbort. The size abc shows the border between the two: it is present, so the definition
// check lets it through, and creating the table is what fails.
TEST_F(TorvanDbf, CreateAndOpenFailuresShowTheirMessageAndReturn)
{
    const struct {
        const char *line;
    } badSizes[] = {{"C1,CHAR,abc"}, {"C1,CHAR,0"}, {"C1,CHAR,300"}, {"N1,NUMERIC,40"}};
    for (const auto &c : badSizes) {
        SCOPED_TRACE(c.line);
        messages.clear();
        TTorvanDBF dbf;
        dbf.CriarOuAbrirTabela(dir.path(), QStringLiteral("SIZE.DBF"), {QString::fromUtf8(c.line)});
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Erro ao Criar Tabela")});
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("SIZE.DBF"))));
    }
    // Drops the message of the last bad size, which texts() would otherwise return too.
    messages.clear();
    QFile junk(dir.filePath(QStringLiteral("JUNK.DBF")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table");
    junk.close();
    TTorvanDBF dbf;
    // The file on disk is JUNK.DBF. The message about opening, not creating, shows that it was
    // found despite the different case.
    dbf.CriarOuAbrirTabela(dir.path(), QStringLiteral("junk.dbf"), {QStringLiteral("C1,CHAR,1")});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Erro ao Abrir Tabela!")});
    EXPECT_FALSE(dbf.isOpen());
}

TEST_F(TorvanDbf, RecordsAreWrittenAndFoundByKey)
{
    TTorvanDBF dbf;
    // The key joins both columns at full width: six characters of C1 and four of C2, so 000123 and
    // AÇÃO make one key of ten. 000999 alone is found because C2 is blank in that record; 000123
    // alone is not, as its C2 holds text.
    dbf.DefinirIndice(QStringLiteral("indb"), QStringLiteral("C1;C2"));
    dbf.CriarOuAbrirTabela(dir.path(), QStringLiteral("TAB_K.DBF"),
                           {QStringLiteral("C1,CHAR,6"), QStringLiteral("C2,CHAR,4"), QStringLiteral("V,NUMERIC,10"), QStringLiteral("D,DATE,8")});
    dbf.LimparValores();
    // Values are texts in column order, converted by the type of their column: 12,4 has a decimal
    // comma and becomes 12.4, and the date is day/month/year.
    for (const char *v : {"000123", "AÇÃO", "12,4", "31/12/2024"})
        dbf.IncluirValor(QString::fromUtf8(v));
    dbf.GravarRegistro();
    dbf.GravarRegistro(); // the values stay: a second equal record
    // Without this the next value would be added as a fifth to the four still held, and a table of
    // four columns refuses that.
    dbf.LimparValores();
    dbf.IncluirValor(QStringLiteral("000999"));
    dbf.GravarRegistro(); // fewer values: the rest empty
    EXPECT_TRUE(dbf.LocalizarChave(QStringLiteral("indb"), QStringLiteral("000123AÇÃO")));
    EXPECT_TRUE(dbf.LocalizarChave(QStringLiteral("INDB"), QStringLiteral("000999")));
    EXPECT_FALSE(dbf.LocalizarChave(QStringLiteral("indb"), QStringLiteral("000123")));
    EXPECT_THROW(dbf.LocalizarChave(QStringLiteral("other"), QStringLiteral("x")), xbase::Error);
    auto t = xbase::Table::open(dbf.tablePath(), xbase::OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 3);
    EXPECT_EQ(t->record(1), (QList<QVariant>{QStringLiteral("000123"), QStringLiteral("AÇÃO"), 12.4, QDate(2024, 12, 31)}));
    EXPECT_EQ(t->fields().at(2).decimals, 2);
    EXPECT_EQ(t->record(2), t->record(1));
    EXPECT_EQ(t->record(3), (QList<QVariant>{QStringLiteral("000999"), QVariant(), QVariant(), QVariant()}));
    // Values the columns cannot take, or too many of them, are the engine's errors.
    const QList<QStringList> refused = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x1")},
                                        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("2024-12-31")},
                                        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1"), QString(), QStringLiteral("extra")}};
    // The last value of each list is the one refused: x1 is no number, the date is in ISO order,
    // and extra has no column.
    for (const QStringList &values : refused) {
        dbf.LimparValores();
        for (const QString &v : values)
            dbf.IncluirValor(v);
        EXPECT_THROW(dbf.GravarRegistro(), xbase::Error) << values.join(QLatin1Char('|')).toStdString();
    }
    // A text longer than its column keeps its first characters; the next columns are unaffected.
    dbf.LimparValores();
    for (const char *v : {"1234567", "ABCDEFG", "12,50"})
        dbf.IncluirValor(QString::fromUtf8(v));
    dbf.GravarRegistro();
    t = xbase::Table::open(dbf.tablePath(), xbase::OpenMode::ReadOnly);
    EXPECT_EQ(t->record(t->recordCount()),
              (QList<QVariant>{QStringLiteral("123456"), QStringLiteral("ABCD"), 12.5, QVariant()}));
}

TEST_F(TorvanDbf, AnExistingTableIsOpenedUnchanged)
{
    {
        // The inner block ends this writer before the second one opens the same table.
        TTorvanDBF first;
        first.DefinirIndice(QStringLiteral("inda"), QStringLiteral("C1"));
        first.CriarOuAbrirTabela(dir.path(), QStringLiteral("TAB_AP.DBF"), {QStringLiteral("C1,CHAR,16")});
        first.IncluirValor(QStringLiteral("linha"));
        first.GravarRegistro();
    }
    TTorvanDBF again;
    again.DefinirIndice(QStringLiteral("inda"), QStringLiteral("C1"));
    // This definition matches nothing in the table. As the table exists it is not applied, and the
    // first field is still C1 below.
    again.CriarOuAbrirTabela(dir.path(), QStringLiteral("tab_ap.dbf"), {QStringLiteral("OTHER,DATE,8")});
    EXPECT_TRUE(again.isOpen());
    EXPECT_TRUE(again.LocalizarChave(QStringLiteral("inda"), QStringLiteral("linha")));
    EXPECT_EQ(xbase::Table::open(again.tablePath(), xbase::OpenMode::ReadOnly)->fields().first().name, QStringLiteral("C1"));
    // Once removed, the index is treated like an unknown one: a look-up or a second removal
    // throws.
    again.ApagarIndice(QStringLiteral("inda"));
    EXPECT_THROW(again.LocalizarChave(QStringLiteral("inda"), QStringLiteral("linha")), xbase::Error);
    EXPECT_THROW(again.ApagarIndice(QStringLiteral("inda")), xbase::Error);
    // Removed without a closing call first. A table already gone is an error, not a quiet success.
    again.ApagarTabela(dir.path(), QStringLiteral("TAB_AP.DBF"));
    EXPECT_FALSE(xbase::Table::exists(dir.filePath(QStringLiteral("TAB_AP.DBF"))));
    EXPECT_THROW(again.ApagarTabela(dir.path(), QStringLiteral("TAB_AP.DBF")), xbase::Error);
    EXPECT_TRUE(messages.log().isEmpty());
}

} // namespace
