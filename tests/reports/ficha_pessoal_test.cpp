// The personnel record card: the photo looked up only by a registration's six digits, a photo that cannot be
// read leaving the card without it, the house number, the registration swap and the dependants' standing.
#include "reports/ficha_pessoal.h"

#include "platform/report/document.h"
#include "platform/report/report.h"

#include "apoio_relatorios.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

using reportstest::ensureApp;

// Builds one row of the card. The address goes through untouched, so a caller that wants a house
// number found must pad the street itself. CODIGOFUN is what the card shows once the registration
// swap is on.
QVariantMap servidor(const char *matricula, const char *nome, const QString &endereco)
{
    return {{"MATRICULA", matricula}, {"NOME", nome},         {"CODIGOFUN", "F-77"}, {"LOTACAO", "001002"},
            {"SISTEMA", "2"},         {"ENDERECO", endereco}, {"ESTCIVIL", "2"},     {"GRINSTR", "8"}};
}

} // namespace

TEST(FichaPessoal, PhotoPathTakesOnlySixDigits)
{
    // The first six characters name the file and the rest is dropped, whether it is "-7" here or
    // the seventh digit in the next case.
    EXPECT_EQ(arquivoFotoFicha(QStringLiteral("/raiz/IMG"), QStringLiteral("123456-7")),
              QStringLiteral("/raiz/IMG/123456.jpg"));
    EXPECT_EQ(arquivoFotoFicha(QStringLiteral("/dados"), QStringLiteral("1234567")),
              QStringLiteral("/dados/123456.jpg"));
    // A character other than a digit among the first six gives an empty path, so a registration
    // like this one cannot lead out of the photo folder.
    EXPECT_EQ(arquivoFotoFicha(QStringLiteral("/dados"), QStringLiteral("../../x")), QString());
    EXPECT_EQ(arquivoFotoFicha(QStringLiteral("/dados"), QStringLiteral("12a456-7")), QString());
    // Without a folder the path is empty even for a good registration, instead of pointing at the
    // root.
    EXPECT_EQ(arquivoFotoFicha(QString(), QStringLiteral("123456-7")), QString());
}

TEST(FichaPessoal, CardsWithGoodAndBadPhotosAndDependants)
{
    ensureApp();
    QTemporaryDir fotos;
    QImage img(20, 24, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(fotos.filePath(QStringLiteral("111111.jpg")), "JPG"));
    // The file exists under the expected name but holds plain text, so a check for existence
    // passes and only the decoding can fail.
    QFile ruim(fotos.filePath(QStringLiteral("222222.jpg")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("not a picture");
    ruim.close();

    DadosRelatorio d;
    d.lotacoes = {{"001000", "ADMINISTRACAO"}, {"001002", "PESSOAL"}};
    TRel_FichaPes rel(d);
    rel.PastaFotos = fotos.path();
    rel.EspessuraLinhas = 2;
    rel.TrocaMatricula = true;
    // The street fills 30 columns and the number follows from the 31st, which is how "00042" can
    // be printed apart from it.
    const QString comNumero =
        QStringLiteral("RUA A").leftJustified(30, QLatin1Char(' ')) + QStringLiteral("00042");
    QVariantMap a1 = servidor("111111-1", "ANA", comNumero);
    // The name takes 39 columns and the 40th holds the kinship code: F prints as "Filho(a)", C as
    // "Conjuge".
    a1.insert("NOMEDEP", QStringLiteral("JOAO").leftJustified(39, QLatin1Char(' ')) + QLatin1Char('F'));
    a1.insert("DEPSF", false);
    a1.insert("DEPIR", false);
    // Same registration as a1, so both rows belong to one card with two dependant lines; three
    // rows in all make two pages.
    QVariantMap a2 = a1;
    a2.insert("NOMEDEP", QStringLiteral("MARIA").leftJustified(39, QLatin1Char(' ')) + QLatin1Char('C'));
    a2.insert("DEPSF", QVariant());
    a2.insert("DEPIR", true);
    rel.adiciona(a1);
    rel.adiciona(a2);
    rel.adiciona(servidor("222222-2", "BETO", QStringLiteral("RUA CURTA")));
    rel.captureTexts = true;
    const report::Document doc = rel.prepare();
    EXPECT_EQ(doc.pageCount(), 2); // one card per servant
    const QStringList t = reportstest::textosDasPaginas(doc);
    for (const char *x :
         {"JOAO", "Filho(a)", "FORA DE FAIXA ", "MARIA", "Conjuge", "IRRF", "00042", "ANA", "BETO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join('|').toStdString();
    // The swap prints the servant's code; the bad photo is told, the good one printed.
    EXPECT_TRUE(t.join('|').contains(QStringLiteral("F-77")));
    EXPECT_TRUE(t.join('|').contains(QStringLiteral("Escolaridade: SUPERIOR IMCOMPLETO")));
    // The list keeps the full registration, not the six digits used for the file name.
    EXPECT_EQ(rel.FotosIlegiveis, QStringList{QStringLiteral("222222-2")});
    EXPECT_FALSE(rel.QRImagem->enabled); // the last card's photo could not be read
    EXPECT_EQ(rel.capturedTextsOf(QStringLiteral("DetailBand1")).size(), 2); // BETO has no dependant row
    for (report::Shape *s : rel.molduras)
        EXPECT_EQ(s->penWidth, 2);
}

// Address and personal lines a little wider than their boxes fit the card, set smaller, instead of being cut.
TEST(FichaPessoal, LongDataLinesFitTheCard)
{
    ensureApp();
    DadosRelatorio d;
    TRel_FichaPes rel(d);
    // This street is exactly 30 characters long, so the padding adds nothing and the number
    // follows it directly.
    QVariantMap a = servidor("333333-3", "CARLA",
                             QStringLiteral("RUA CORONEL JOAQUIM BEZERRA DE").leftJustified(30, QLatin1Char(' ')) +
                                 QStringLiteral("01907"));
    a.insert("BAIRRO", QStringLiteral("CENTRO"));
    a.insert("CIDADE", QStringLiteral("VILA DEMONSTRACAO"));
    a.insert("UF", QStringLiteral("CE"));
    a.insert("CEP", QStringLiteral("63999000"));
    a.insert("FONE", QStringLiteral("8835210000"));
    a.insert("CIDNASC", QStringLiteral("VILA DEMONSTRACAO DO NORTE"));
    a.insert("UFNASC", QStringLiteral("CE"));
    a.insert("GRINSTR", QStringLiteral("6"));
    rel.adiciona(a);
    const report::Document doc = rel.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // Counts the lines really measured; without it the test would pass if neither the address nor
    // the birth line were found.
    int conferidas = 0;
    for (const report::PageItem &i : doc.pages[0].items) {
        const QString t = doc.pages[0].text(i).toString();
        if (i.kind != report::PageItem::Text ||
            !(t.startsWith(QString::fromUtf8("Endereço: ")) || t.startsWith(QStringLiteral("Nascimento: "))))
            continue;
        ++conferidas;
        // The width is taken in the item's own font, so a line that was set smaller is measured at
        // its reduced size.
        EXPECT_LE(report::textWidth(doc.fonts[i.font], t), i.rect.width()) << t.toStdString();
    }
    EXPECT_EQ(conferidas, 2);
}
