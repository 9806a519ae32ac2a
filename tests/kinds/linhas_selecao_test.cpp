/*
 * Exercises a row store that takes rows by position or by column name and must give back each cell
 * with its exact type. The tests build a store from column names, append rows, in two cases call
 * fecha, then read through a resolved Coluna, a column name, a whole row or a map. The last test
 * fills a table on disk, runs one query both through sql::Connection and through deConsulta, and
 * holds the store to the connection's own result. Each test builds its own data, so none depends
 * on another.
 */
#include "kinds/linhas_selecao.h"

#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using krd::kinds::LinhasSelecionadas;

namespace {

// The value and its type, as a report would see them.
std::string descreve(const QVariant &v)
{
    // An invalid QVariant has no type name, hence the fallback word. The "(null)" suffix is needed
    // because a null QString and an empty one have the same type and text.
    return std::string(v.metaType().name() ? v.metaType().name() : "invalid") + ":" + v.toString().toStdString() +
           (v.typeId() == QMetaType::QString && v.toString().isNull() ? "(null)" : "");
}

} // namespace

TEST(LinhasSelecionadas, EveryValueReadsBackWithItsOwnType)
{
    // Order matters: the asserts below use positions in this list, such as 5 for 0.0 and 6 for
    // -0.0.
    const QVariantList valores{QVariant(),
                               QVariant(QString()),
                               QVariant(QStringLiteral("")),
                               QVariant(QStringLiteral("JOSÉ DA SILVA  ")),
                               QVariant(QStringLiteral("R$ 10 € – AÇÃO")), // past Latin-1
                               QVariant(0.0),
                               QVariant(-0.0),
                               QVariant(1234.5),
                               QVariant(7),
                               QVariant(qlonglong(7)),
                               QVariant(true),
                               QVariant(false),
                               QVariant(QDate(2007, 1, 31)),
                               QVariant(QDate()),
                               QVariant(QDateTime(QDate(2007, 1, 31), QTime(10, 30)))};
    // Each value in a column of its own and all of them down one column, twice (the second time they are
    // found among the values already kept).
    QStringList nomes;
    for (int i = 0; i < valores.size(); ++i)
        nomes << QStringLiteral("C%1").arg(i);
    nomes << QStringLiteral("MISTA");
    LinhasSelecionadas l(nomes);
    for (int vez = 0; vez < 2; ++vez)
        for (int i = 0; i < valores.size(); ++i) {
            // The first 15 cells are the same in every row, so C0 to C14 each repeat a single
            // value, while the last cell changes type from row to row.
            QVariantList linha = valores;
            linha << valores[i];
            l.acrescenta(linha);
        }
    l.fecha();
    ASSERT_EQ(l.size(), 2 * valores.size());
    const LinhasSelecionadas::Coluna mista = l.coluna(QStringLiteral("mista")); // case ignored
    for (qsizetype r = 0; r < l.size(); ++r) {
        // With 15 values and 30 rows, row 17 maps back to value 2, the empty string from the
        // second pass.
        const QVariant &esperado = valores[r % valores.size()];
        // Equality of QVariants alone is too weak here: int 7 equals qlonglong 7, and a null
        // string equals an empty one. The description tells them apart.
        EXPECT_EQ(descreve(l.valor(r, mista)), descreve(esperado)) << "row " << r;
        EXPECT_EQ(l.valor(r, mista), esperado) << "row " << r;
        for (int c = 0; c < valores.size(); ++c)
            EXPECT_EQ(descreve(l.valor(r, QStringLiteral("C%1").arg(c))), descreve(valores[c]));
    }
    // -0.0 stays itself (a text of it would differ).
    EXPECT_TRUE(std::signbit(l.valor(6, mista).toDouble()));
    EXPECT_FALSE(std::signbit(l.valor(5, mista).toDouble()));
    // A whole row comes back in column order, with MISTA last.
    EXPECT_EQ(l.linha(3), QVariantList(valores) << valores[3]);
}

TEST(LinhasSelecionadas, ManyDistinctValuesWidenTheRowNumbersWithoutLosingAny)
{
    LinhasSelecionadas l(QStringList{QStringLiteral("MATRICULA"), QStringLiteral("SALARIO"), QStringLiteral("SISTEMA")});
    const int n = 70000; // past one byte, two bytes and the index of distinct values
    // Row 42 holds "0000042", 921.0 and "1": two columns with a new value per row beside one with
    // only three. Steps of 0.5 are exact in a double, so the salaries can be compared with plain
    // equality.
    for (int i = 0; i < n; ++i)
        l.acrescenta(QVariantList{QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), 900.0 + i * 0.5,
                                  QString::number(1 + i % 3)});
    l.fecha();
    // Values added after the index was let go are still kept.
    l.acrescenta(QVariantList{QStringLiteral("0000001"), 900.5, QStringLiteral("2")});
    const auto mat = l.coluna(QStringLiteral("MATRICULA")), sal = l.coluna(QStringLiteral("SALARIO")),
               sis = l.coluna(QStringLiteral("SISTEMA"));
    // The rows sit on both sides of 256 and 65536, where a one-byte or two-byte number runs out,
    // plus the first and last of the loop.
    for (int i : {0, 1, 254, 255, 256, 65534, 65535, 65536, n - 1}) {
        EXPECT_EQ(l.texto(i, mat), QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))) << i;
        EXPECT_EQ(l.numero(i, sal), 900.0 + i * 0.5) << i;
        EXPECT_EQ(l.texto(i, sis), QString::number(1 + i % 3)) << i;
    }
    // Row n repeats the cells of row 1, so these values were already stored when it was added.
    EXPECT_EQ(l.texto(n, mat), QStringLiteral("0000001"));
    EXPECT_EQ(l.numero(n, sal), 900.5);
}

TEST(LinhasSelecionadas, MapsByNameAsTheReportsReadThem)
{
    // A query's repeated name: the personnel OBS, then the payroll's (OBS_1 is how the query names it, but a
    // table may repeat a name in another case).
    LinhasSelecionadas l(QStringList{QStringLiteral("MATRICULA"), QStringLiteral("obs"), QStringLiteral("OBS")});
    l.acrescenta(QVariantList{QStringLiteral("0000001"), QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA")});
    l.acrescenta(QVariantList{QStringLiteral("0000002")}); // the rest null
    // Three columns give two entries: names differing only in case share one upper-case key, and
    // the first column's value wins.
    EXPECT_EQ(l.mapa(0), (QVariantMap{{QStringLiteral("MATRICULA"), QStringLiteral("0000001")},
                                      {QStringLiteral("OBS"), QStringLiteral("PRIMEIRA")}}));
    EXPECT_EQ(l.texto(0, QStringLiteral("OBS")), QStringLiteral("PRIMEIRA"));
    EXPECT_EQ(l.mapa(1), (QVariantMap{{QStringLiteral("MATRICULA"), QStringLiteral("0000002")},
                                      {QStringLiteral("OBS"), QVariant()}}));
    // Reading a missing key from a QVariantMap also yields an invalid value, so presence is
    // checked separately.
    EXPECT_TRUE(l.mapa(1).contains(QStringLiteral("OBS")));

    // Rows by name: a name one row lacks is absent from its map, not null; unknown names read as null.
    l.acrescenta(QVariantMap{{QStringLiteral("MATRICULA"), QStringLiteral("0000003")},
                             {QStringLiteral("VALOR11"), 12.5}});
    // OBS is absent here but present and null in row 1, because that row was given by position and
    // this one by name.
    EXPECT_EQ(l.mapa(2), (QVariantMap{{QStringLiteral("MATRICULA"), QStringLiteral("0000003")},
                                      {QStringLiteral("VALOR11"), 12.5}}));
    EXPECT_FALSE(l.mapa(0).contains(QStringLiteral("VALOR11")));
    EXPECT_FALSE(l.coluna(QStringLiteral("NADA")));
    EXPECT_FALSE(l.valor(0, QStringLiteral("NADA")).isValid());
    EXPECT_EQ(l.mapas().size(), 3);

    // A copy changes alone.
    LinhasSelecionadas copia = l;
    copia.defineValor(0, copia.coluna(QStringLiteral("VALOR11")), 1.0);
    EXPECT_EQ(copia.numero(0, copia.coluna(QStringLiteral("VALOR11"))), 1.0);
    EXPECT_FALSE(l.mapa(0).contains(QStringLiteral("VALOR11")));
}

TEST(LinhasSelecionadas, AQueryKeepsTheRowsTheConnectionGives)
{
    QTemporaryDir dir;
    {
        auto t = xbase::Table::create(dir.filePath(QStringLiteral("PESSOAL.DBF")),
                                      {{QStringLiteral("MATRICULA"), xbase::FieldType::Character, 7, 0},
                                       {QStringLiteral("NOME"), xbase::FieldType::Character, 30, 0},
                                       {QStringLiteral("SALARIO"), xbase::FieldType::Numeric, 12, 2},
                                       {QStringLiteral("DTADMISSAO"), xbase::FieldType::Date, 8, 0},
                                       {QStringLiteral("ATIVO"), xbase::FieldType::Logical, 1, 0}});
        // Salary is null when i is a multiple of 5 and the date when it is a multiple of 7. Row 42
        // has salary 1010.5 and no date, so it passes the filter below and brings an empty date
        // into the comparison.
        for (int i = 0; i < 300; ++i)
            t->append({QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("SERVIDOR %1").arg(i % 17),
                       i % 5 == 0 ? QVariant() : QVariant(1000 + i * 0.25),
                       i % 7 == 0 ? QVariant() : QVariant(QDate(2000, 1, 1).addDays(i)), i % 2 == 0});
    }
    sql::Connection db(dir.path() + QLatin1Char('/'));
    // NOME is selected twice, so the result has a repeated column to name.
    const QString texto = QStringLiteral("SELECT P.*, P.NOME FROM \"PESSOAL.DBF\" P WHERE SALARIO > :MINIMO ORDER BY NOME");
    const QVariantMap parametros{{QStringLiteral("MINIMO"), 1010}};
    const sql::Result r = db.select(texto, parametros);
    const LinhasSelecionadas l = LinhasSelecionadas::deConsulta(db, texto, parametros);
    // Without rows the loops below would pass having compared nothing.
    ASSERT_FALSE(r.rows.isEmpty());
    ASSERT_EQ(l.size(), r.rows.size());
    QStringList nomes;
    for (const sql::Column &c : r.columns)
        nomes << c.name;
    EXPECT_EQ(l.colunas(), nomes);
    // Cells are matched by position, since a name could not tell the two NOME columns apart. Only
    // 17 names exist, so the match also relies on both runs ordering ties alike.
    for (qsizetype i = 0; i < l.size(); ++i)
        for (int c = 0; c < nomes.size(); ++c)
            ASSERT_EQ(descreve(l.valor(i, LinhasSelecionadas::Coluna{c})), descreve(r.rows[i][c])) << i << " " << c;
    EXPECT_EQ(LinhasSelecionadas::deResultado(r).mapas(), l.mapas());
}
