#include "data/parametros_tribunal.h"

#include "data/catalog.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList l(std::initializer_list<const char *> linhas)
{
    QStringList r;
    for (const char *s : linhas)
        r << QString::fromUtf8(s);
    return r;
}

TEST(ParametrosTribunal, TheCourtLinesOfTheEntityText)
{
    const QStringList texto = l({"CABEÇALHO", "[VINC1]=AAAAA", "[DES_IR_AP]=10,00", "categoria [VINC3]=ABCDA",
                                 "[41]=00000123", " [42]=não é linha de lei", "[47]=outra", "[VINC0]=AAAAA", ""});
    EXPECT_EQ(ParametrosTribunal(texto), l({"[VINC1]=AAAAA", "categoria [VINC3]=ABCDA", "[41]=00000123"}));

    // The new lines take the place of the first court line; the others keep theirs.
    EXPECT_EQ(SubstituiParametrosTribunal(texto, l({"[VINC2]=BBBBB", "[45]=1"})),
              l({"CABEÇALHO", "[VINC2]=BBBBB", "[45]=1", "[DES_IR_AP]=10,00", " [42]=não é linha de lei",
                 "[47]=outra", "[VINC0]=AAAAA", ""}));
    EXPECT_EQ(SubstituiParametrosTribunal(texto, {}),
              l({"CABEÇALHO", "[DES_IR_AP]=10,00", " [42]=não é linha de lei", "[47]=outra", "[VINC0]=AAAAA", ""}));
    // Without court lines they go to the end, before a last empty line.
    EXPECT_EQ(SubstituiParametrosTribunal(l({"A", ""}), l({"[41]=1"})), l({"A", "[41]=1", ""}));
    EXPECT_EQ(SubstituiParametrosTribunal({}, l({"[41]=1"})), l({"[41]=1"}));

    EXPECT_EQ(LinhasDoTexto(QStringLiteral("A\r\nB\nC")), l({"A", "B", "C"}));
    EXPECT_EQ(TextoDasLinhas(l({"A", "B"})), QStringLiteral("A\r\nB"));
    EXPECT_TRUE(LinhasDoTexto(QString()).isEmpty());
}

TEST(ParametrosTribunal, TypedLinesAreCheckedAndMadeReady)
{
    QString erro;
    EXPECT_EQ(PreparaParametrosTribunal(l({"[VINC1]=AB", "", "   ", "[VINC3]=ABCDA  ", "[41]=00000123 1"}), &erro),
              l({"[VINC1]=AB   ", "[VINC3]=ABCDA", "[41]=00000123 1"}));
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(PreparaParametrosTribunal(l({"[VINC2]= B C"}), &erro), l({"[VINC2]= B C "}));

    const struct {
        const char *linha, *mensagem;
    } recusas[] = {
        {"[VINC1]=XAAAA", "Vínculo 1: a letra \"X\" não vale para forma de ingresso (aceitas: A a J)."},
        {"[VINC4]=AJ", "Vínculo 4: a letra \"J\" não vale para relação com o serviço público (aceitas: A a I)."},
        {"[VINC4]=AAAAC", "Vínculo 4: a letra \"C\" não vale para regime previdenciário (aceitas: A a B)."},
        {"[VINC5]=AAAAAA", "O vínculo 5 tem mais de cinco letras."},
        {"VINC1=AAAAA", "Linha inválida: \"VINC1=AAAAA\". Use [VINC1]= a [VINC9]= seguido das cinco letras do "
                        "vínculo, ou [41]= a [46]= seguido dos dados da lei."},
        {"[47]=x", "Linha inválida: \"[47]=x\". Use [VINC1]= a [VINC9]= seguido das cinco letras do vínculo, ou "
                   "[41]= a [46]= seguido dos dados da lei."},
    };
    for (const auto &r : recusas) {
        EXPECT_TRUE(PreparaParametrosTribunal(l({"[41]=1", r.linha}), &erro).isEmpty()) << r.linha;
        EXPECT_EQ(erro, QString::fromUtf8(r.mensagem));
    }
    const QString longa = QStringLiteral("[43]=") + QString(91, QLatin1Char('9'));
    EXPECT_TRUE(PreparaParametrosTribunal({longa}, &erro).isEmpty());
    EXPECT_EQ(erro, QStringLiteral("A linha [43]= passa de 90 caracteres depois da marca."));
    EXPECT_EQ(PreparaParametrosTribunal({longa.left(95)}, &erro), QStringList{longa.left(95)});
}

// The entity register of a folder with a TEXTO.
class RegistroDaEntidade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        auto t = createTable(pasta, QStringLiteral("KRDD9903.DBF"));
        QList<QVariant> v(t->fields().size());
        v[t->fieldIndex(QStringLiteral("CODIGO"))] = QStringLiteral("01");
        v[t->fieldIndex(QStringLiteral("TEXTO"))] =
            QStringLiteral("LINHA A\r\n[VINC1]=AAAAA\r\n[DES_IR_AP]=10,00\r\n[41]=ANTIGA");
        t->append(v);
    }
    // TEXTO as python3-dbfread reads it.
    QString textoLido() const
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread,sys\n"
                                 "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                 "  sys.stdout.buffer.write(r['TEXTO'].encode('utf-8'))\n"),
                  pasta + QStringLiteral("KRDD9903.DBF")});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput());
    }

    QTemporaryDir dir;
    QString pasta;
};

TEST_F(RegistroDaEntidade, TheLoginReadsTheCourtLinesAndTheSaveKeepsTheOtherLines)
{
    TPrincipal principal;
    ASSERT_TRUE(principal.abrePasta(pasta));
    EXPECT_EQ(principal.MemoVinculos, l({"[VINC1]=AAAAA", "[41]=ANTIGA"}));

    QStringList texto;
    ASSERT_TRUE(GravaParametrosTribunal(pasta, principal.MemoVinculos, l({"[VINC2]=BBBBB", "[42]=NOVA"}), &texto));
    EXPECT_EQ(texto, l({"LINHA A", "[VINC2]=BBBBB", "[42]=NOVA", "[DES_IR_AP]=10,00"}));
    EXPECT_EQ(textoLido(), QStringLiteral("LINHA A\r\n[VINC2]=BBBBB\r\n[42]=NOVA\r\n[DES_IR_AP]=10,00"));

    // Saved from lines that are no longer the stored ones: nothing is written over.
    EXPECT_FALSE(GravaParametrosTribunal(pasta, principal.MemoVinculos, l({"[VINC3]=CCCCC"}), &texto));
    EXPECT_EQ(ParametrosTribunal(texto), l({"[VINC2]=BBBBB", "[42]=NOVA"}));
    EXPECT_EQ(textoLido(), QStringLiteral("LINHA A\r\n[VINC2]=BBBBB\r\n[42]=NOVA\r\n[DES_IR_AP]=10,00"));

    principal.limpaSessao();
    EXPECT_TRUE(principal.MemoVinculos.isEmpty());
}

} // namespace
