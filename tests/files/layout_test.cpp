/*
 * Checks that a Registro places named values in the columns of its Layout, whatever the order of
 * the calls, and rejects misuse.
 */
#include "files/layout.h"

#include "common/torvantxt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace krd::files;

TEST(RegistroDeLeiaute, FieldsFilledInAnyOrderGoToTheirColumns)
{
    const Layout l = {{"A", 1, 3, Numero}, {nullptr, 4, 2, Fixo, "XY"}, {"B", 6, 4, Texto}, {"C", 10, 2, Numero},
                      {"A", 12, 2, Numero}}; // a name given twice fills its first field
    QTemporaryDir dir;
    krd::TTorvanTXT txt;
    txt.AbrirArquivo(dir.filePath(QStringLiteral("R.TXT")));
    txt.DefinirTamanho(13);
    Registro r(l, QStringLiteral("teste"));
    auto linha = [&] {
        r.monta(txt);
        return txt.linha();
    };
    r.numero("A", 7).texto("B", QStringLiteral("ab")).numero("C", 5);
    EXPECT_EQ(linha(), QStringLiteral("007XYab  05  "));
    // Column 6 has room for four characters, so "cdefg" loses its last.
    r.numero("C", 1).numero("A", 12).texto("B", QStringLiteral("cdefg"));
    EXPECT_EQ(linha(), QStringLiteral("012XYcdef01  "));
    // C is not given this time and keeps the 1 of the previous line: monta does not clear the
    // values.
    r.texto("B", QStringLiteral("z")).numero("A", 3);
    EXPECT_EQ(linha(), QStringLiteral("003XYz   01  "));
    EXPECT_THROW(r.texto("A", QStringLiteral("x")), std::logic_error);
    EXPECT_THROW(r.numero("D", 1), std::logic_error);
}
