// ds::ColumnReader reads the current row's columns from the record's bytes: what each field gives, bit for bit,
// for the forms other programs write (blanks, signs, decimals short of the column's, odd widths, overflow stars,
// NUL padding, accented letters, garbage), and what the field holds wherever the bytes are not the row.
#include "platform/dataset/columnreader.h"
#include "platform/dataset/memdataset.h"
#include "platform/xbase/table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>

using namespace ds;

namespace {

const QList<xbase::FieldDef> kCampos = {
    {QStringLiteral("T1"), xbase::FieldType::Character, 1, 0},   {QStringLiteral("T10"), xbase::FieldType::Character, 10, 0},
    {QStringLiteral("T60"), xbase::FieldType::Character, 60, 0}, {QStringLiteral("N1"), xbase::FieldType::Numeric, 1, 0},
    {QStringLiteral("N2"), xbase::FieldType::Numeric, 2, 0},     {QStringLiteral("N52"), xbase::FieldType::Numeric, 5, 2},
    {QStringLiteral("N82"), xbase::FieldType::Numeric, 8, 2},    {QStringLiteral("N122"), xbase::FieldType::Numeric, 12, 2},
    {QStringLiteral("N153"), xbase::FieldType::Numeric, 15, 3},  {QStringLiteral("N204"), xbase::FieldType::Numeric, 20, 4},
    {QStringLiteral("F102"), xbase::FieldType::Float, 10, 2},    {QStringLiteral("D"), xbase::FieldType::Date, 8, 0},
};

// Each record: the bytes of some of its columns (the others blank).
using Linha = std::map<QString, std::string>;
const std::vector<Linha> kLinhas = {
    {}, // every column blank
    {{"T1", "1"}, {"T10", "  ABC     "}, {"T60", "OBS S/D #MAT2#00012345 R/INSS"}, {"N1", "7"}, {"N2", "99"},
     {"N52", " 1.50"}, {"N82", "   12.50"}, {"N122", "   123456.78"}, {"N153", "     123456.789"},
     {"N204", "   123456789012.3456"}, {"F102", "     -3.25"}, {"D", "20070131"}},
    {{"T10", std::string("ABC\0\0\0\0\0\0\0", 10)}, {"T60", "\xC9\xC7\xC3O da Fun\xE7\xE3o  \x80 \x9F"}, {"N1", "-"},
     {"N2", "-9"}, {"N52", "-1.50"}, {"N82", "  -12.50"}, {"N122", "  -123456.78"}, {"N153", "   -0.000"},
     {"N204", "             -0.0000"}, {"F102", "      -.50"}},
    {{"N2", " 5"}, {"N52", "  .5 "}, {"N82", "   -0.00"}, {"N122", "          12"}, {"N153", "           12.5"},
     {"N204", "  +12.5000"}, {"F102", "**********"}, {"D", "00000000"}},
    {{"N2", "5 "}, {"N52", "12.34"}, {"N82", "12345.67"}, {"N122", "    12.5    "}, {"N153", "99999999999.999"},
     {"N204", "99999999999999999999"}, {"F102", "  1.25E+02"}},
    {{"N82", "********"}, {"N52", "+1.00"}, {"N122", "   0.0000001"}, {"N153", "  -9999999.999"}},
    {{"N82", "   12a.5"}}, // garbage: both refuse it
};

// What a read gives: a number's bits, a text (null marked), or the refusal.
std::string resultado(const std::function<double()> &numero)
{
    try {
        const double v = numero();
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "n" + std::string&&.
        std::string s = "n";
        s += std::to_string(std::bit_cast<quint64>(v));
        s += " (";
        s += std::to_string(v);
        s += ')';
        return s;
    } catch (const xbase::Error &) {
        return "refused";
    }
}

std::string resultado(const std::function<QString()> &texto)
{
    try {
        const QString t = texto();
        return t.isNull() ? "null" : "t[" + t.toStdString() + "]";
    } catch (const xbase::Error &) {
        return "refused";
    }
}

} // namespace

TEST(ColumnReader, ReadsEachColumnOfTheRecordAsItsFieldDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CASOS.DBF"));
    {
        auto t = xbase::Table::create(path, kCampos);
        for (const Linha &linha : kLinhas) {
            const int r = t->append({});
            std::string bytes;
            t->recordBytes(r, bytes);
            for (const auto &[campo, valor] : linha) {
                const int f = t->fieldIndex(campo);
                const xbase::Table::FieldPlace place = t->fieldPlace(f, kCampos[f].type, kCampos[f].type);
                // Short texts are padded with blanks at the right, short numbers at the left.
                ASSERT_LE(int(valor.size()), place.length) << campo.toStdString();
                const std::string blanks(size_t(place.length) - valor.size(), ' ');
                const bool text = kCampos[f].type == xbase::FieldType::Character;
                bytes.replace(size_t(place.offset), size_t(place.length), text ? valor + blanks : blanks + valor);
            }
            t->restoreRecord(r, bytes);
        }
    }
    ds::Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("CASOS"));
    t.open();
    std::vector<ColumnReader> leitores;
    for (const auto &f : t.fields())
        leitores.emplace_back(f.get());
    int typed = 0;
    for (int r = 1; r <= t.recordCount(); ++r) {
        t.setRecNo(r);
        for (size_t i = 0; i < leitores.size(); ++i) {
            const Field *f = t.field(int(i));
            SCOPED_TRACE("record " + std::to_string(r) + " column " + f->name().toStdString());
            // Read from the bytes before the field decodes the column, and again afterwards.
            typed += t.currentRecord() != nullptr;
            const std::string numero = resultado([&] { return leitores[i].asFloat(); });
            const std::string texto = resultado([&] { return leitores[i].asString(); });
            EXPECT_EQ(numero, resultado([&] { return f->asFloat(); }));
            EXPECT_EQ(texto, resultado([&] { return f->asString(); }));
            EXPECT_EQ(numero, resultado([&] { return leitores[i].asFloat(); }));
        }
    }
    EXPECT_GT(typed, 0);

    // While the row is edited its values are the edit's, not the record's.
    t.setRecNo(2);
    t.edit();
    t.fieldByName(QStringLiteral("N82"))->setValue(1.25);
    t.fieldByName(QStringLiteral("T10"))->setValue(QStringLiteral("NOVO"));
    EXPECT_EQ(t.currentRecord(), nullptr);
    EXPECT_EQ(leitores[size_t(t.fieldByName(QStringLiteral("N82"))->index())].asFloat(), 1.25);
    EXPECT_EQ(leitores[size_t(t.fieldByName(QStringLiteral("T10"))->index())].asString(), QStringLiteral("NOVO"));
    t.cancel();
    EXPECT_EQ(leitores[size_t(t.fieldByName(QStringLiteral("N82"))->index())].asFloat(), 12.5);

    // Without a field, and over a dataset that is no table, it reads as the field (or as a missing column).
    EXPECT_EQ(ColumnReader().asFloat(), 0);
    EXPECT_TRUE(ColumnReader().asString().isNull());
    MemDataSet m;
    m.addFieldDef(QStringLiteral("V"), FieldType::Float, 8, 2);
    m.createDataSet();
    m.appendRecord({2.5});
    EXPECT_EQ(ColumnReader(m.fieldByName(QStringLiteral("V"))).asFloat(), 2.5);
}
