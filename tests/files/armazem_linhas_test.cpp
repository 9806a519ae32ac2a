#include "files/armazem_linhas.h"

#include "linhas_dbfread.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "data/catalog.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

using namespace krd::files;
using linhastest::lidoPeloDbfread;

namespace {

QString repete(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

class LineStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        krd::createTable(pasta, ArmazemLinhas::kTabela);
        db.open(pasta);
    }
    QString arquivo() const { return xbase::resolvePath(pasta, ArmazemLinhas::kTabela); }

    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    QDateTime agora{QDate(2024, 3, 31), QTime(10, 5)};
    Relogio relogio = [this] { return agora; };
};

} // namespace

TEST_F(LineStore, ALineIsStoredInPiecesOf250WithItsNumberAndTheClocksMoment)
{
    ArmazemLinhas linhas(db, QStringLiteral("202403"), relogio);
    const QString l260 = repete('A', 250) + repete('B', 10);
    const QString l1100 = repete('C', 250) + repete('D', 250) + repete('E', 250) + repete('F', 250) + repete('G', 100);
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), l260);
    agora = agora.addSecs(3600 * 13 + 60 * 54); // 23:59
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), l1100);
    linhas.GravarLinhaSIM(QStringLiteral("CR956"), QStringLiteral("000001"), QStringLiteral("\"AÇÃO\",1"),
                          ArmazemLinhas::kDataImportada);
    linhas.descarrega();
    db.releaseTables();
    EXPECT_EQ(lidoPeloDbfread(arquivo()),
              (QStringList{"3 0",
                           "AP951|202403|310320241005|000001|" + repete('A', 250) + "|" + repete('B', 10) + "||",
                           "AP951|202403|310320242359|000002|" + repete('C', 250) + "|" + repete('D', 250) + "|" +
                               repete('E', 250) + "|" + repete('F', 250),
                           "CR956|202403|999999999999|000001|\"AÇÃO\",1|||"}));
}

// A line handed over as its Windows-1252 bytes (as the text file got them) is stored as the line's text is:
// the same records whatever the line's length and blanks, when the kind or the clock's minute or day change
// between lines, and in a table of another code page, which gets the line's own characters.
TEST_F(LineStore, ALineGivenByItsBytesIsStoredAsItsText)
{
    const QString acentos = QStringLiteral("AÇÃO São João Ñ");
    const struct {
        const char *id;
        QString linha;
        int minutos; // the clock's move before the line
    } casos[] = {
        {"AP951", QString(), 0},
        {"AP951", acentos, 0},
        {"AP951", repete('A', 245) + acentos + repete('B', 300), 0},
        {"AP951", repete('C', 240) + repete(' ', 20) + repete('D', 10), 0}, // blanks across a piece's end
        {"AP951", repete('E', 250), 0},
        {"CR956", repete('F', 250) + QStringLiteral("   "), 0},
        {"CR956", repete('G', 1100) + acentos, 0},
        {"CR956", QStringLiteral("x"), 1},
        {"CR956", QStringLiteral("y"), 24 * 60}, // the same hour and minute of the next day
        {"AP951", acentos + QStringLiteral("  "), 0},
        // Pieces ending in blanks of about a word's length, and a piece all blanks.
        {"CR956", repete('H', 233) + repete(' ', 17) + repete('I', 9) + repete(' ', 8), 0},
        {"CR956", repete('J', 243) + repete(' ', 7) + repete('K', 241) + repete(' ', 9) + QStringLiteral("L"),
         0},
        {"CR956", repete('M', 5) + repete(' ', 495) + QStringLiteral("N"), 0},
    };
    for (const char pagina : {char(0x03), char(0x02)}) {
        SCOPED_TRACE(int(pagina));
        QStringList lidos;
        std::vector<std::string> registros[2];
        for (int comBytes = 0; comBytes < 2; ++comBytes) {
            QTemporaryDir outra;
            const QString p = outra.path() + u'/';
            krd::createTable(p, ArmazemLinhas::kTabela);
            const QString arquivo = xbase::resolvePath(p, ArmazemLinhas::kTabela);
            {
                QFile f(arquivo);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(29) && f.putChar(pagina));
            }
            QDateTime momento = agora;
            sql::Connection c(p);
            {
                ArmazemLinhas linhas(c, QStringLiteral("202403"), [&] { return momento; });
                int li = 0;
                for (const auto &caso : casos) {
                    momento = momento.addSecs(60 * caso.minutos);
                    const QString id = QLatin1String(caso.id),
                                  numero = QStringLiteral("%1").arg(++li, 6, 10, QLatin1Char('0'));
                    if (comBytes) {
                        const QByteArray bytes = krd::toCp1252(caso.linha);
                        linhas.GravarLinhaSIM(id, numero,
                                              std::string_view(bytes.data(), size_t(bytes.size())));
                    } else {
                        linhas.GravarLinhaSIM(id, numero, caso.linha);
                    }
                }
            }
            c.releaseTables();
            auto t = xbase::Table::open(arquivo, xbase::OpenMode::Shared);
            ASSERT_EQ(t->recordCount(), int(std::size(casos)));
            for (int r = 1; r <= t->recordCount(); ++r)
                t->recordBytes(r, registros[comBytes].emplace_back());
            const QStringList dbfread = lidoPeloDbfread(arquivo);
            if (comBytes) {
                EXPECT_EQ(dbfread, lidos);
            }
            lidos = dbfread;
        }
        EXPECT_EQ(registros[1], registros[0]);
        if (pagina == 0x03) { // what the independent reader sees of the records themselves
            EXPECT_EQ(
                lidos.mid(8),
                (QStringList{
                    "CR956|202403|310320241006|000008|x|||", "CR956|202403|010420241006|000009|y|||",
                    "AP951|202403|010420241006|000010|" + acentos + "|||",
                    "CR956|202403|010420241006|000011|" + repete('H', 233) + "|" + repete('I', 9) + "||",
                    "CR956|202403|010420241006|000012|" + repete('J', 243) + "|" + repete('K', 241) + "|L|",
                    "CR956|202403|010420241006|000013|" + repete('M', 5) + "||N|"}));
        }
    }
}

TEST_F(LineStore, WithoutAClockOfItsOwnALineIsStampedWithTheLocalMinute)
{
    const auto minuto = [] { return QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmm")); };
    ArmazemLinhas linhas(db, QStringLiteral("202403"));
    const QString antes = minuto();
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("a"));
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), QStringLiteral("b"));
    const QString depois = minuto();
    linhas.descarrega();
    db.releaseTables();
    const QStringList lidas = lidoPeloDbfread(arquivo());
    ASSERT_EQ(lidas.size(), 3);
    for (const QString &dt : {lidas[1].section(u'|', 2, 2), lidas[2].section(u'|', 2, 2)})
        EXPECT_TRUE(dt == antes || dt == depois) << dt.toStdString() << " " << antes.toStdString();
}

TEST_F(LineStore, ALineTheTableCannotHoldIsRefusedAloneAndTheOthersAreKept)
{
    ArmazemLinhas linhas(db, QStringLiteral("202403"), relogio);
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("antes"));
    EXPECT_THROW(linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), QStringLiteral("日本")),
                 xbase::Error);
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000003"), QStringLiteral("depois"));
    linhas.descarrega();
    db.releaseTables();
    EXPECT_EQ(lidoPeloDbfread(arquivo()), (QStringList{"2 0", "AP951|202403|310320241005|000001|antes|||",
                                                       "AP951|202403|310320241005|000003|depois|||"}));
}

TEST_F(LineStore, ARunOfAKindForAMonthReplacesOnlyItsOwnRows)
{
    ArmazemLinhas marco(db, QStringLiteral("202403"), relogio);
    {
        ArmazemLinhas janeiro(db, QStringLiteral("202401"), relogio);
        janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("jan"));
    } // written as it goes
    marco.GravarLinhaSIM(QStringLiteral("IR954"), QStringLiteral("000001"), QStringLiteral("item"));
    for (const char *corrida : {"primeira", "segunda"}) {
        marco.limpaTipo(QStringLiteral("AP951"));
        marco.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QString::fromLatin1(corrida));
        marco.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), QString::fromLatin1(corrida) + "2");
    }
    marco.descarrega();
    db.releaseTables();
    QStringList l = lidoPeloDbfread(arquivo());
    l.removeFirst();
    EXPECT_EQ(l, (QStringList{"AP951|202401|310320241005|000001|jan|||", "IR954|202403|310320241005|000001|item|||",
                              "AP951|202403|310320241005|000001|segunda|||",
                              "AP951|202403|310320241005|000002|segunda2|||"}));

    // The month's rollback: every kind of the month goes, other months stay; the pack removes them from the file.
    EXPECT_EQ(marco.limpaMes({QStringLiteral("AP951"), QStringLiteral("IR954"), QStringLiteral("AF959")}), 3);
    krd::ScriptedMessages msgs;
    QStringList progresso;
    EXPECT_TRUE(marco.compacta([&](const QString &t, int, int) { progresso << t; }));
    EXPECT_EQ(progresso, QStringList{"Aguarde 1"});
    EXPECT_EQ(lidoPeloDbfread(arquivo()), (QStringList{"1 0", "AP951|202401|310320241005|000001|jan|||"}));
    EXPECT_TRUE(msgs.log().isEmpty());
    // The store goes on after the pack.
    marco.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("depois"));
    marco.descarrega();
    EXPECT_EQ(db.select(QStringLiteral("SELECT C1 FROM \"KRDW9935.DBF\" K WHERE AM = \"202403\"")).rows.size(), 1);
}

TEST_F(LineStore, APackRefusedWhileTheTableIsHeldIsTriedABoundedNumberOfTimes)
{
    ArmazemLinhas linhas(db, QStringLiteral("202403"), relogio);
    linhas.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("x"));
    linhas.limpaTipo(QStringLiteral("AP951"));
    auto outraEstacao = xbase::Table::open(arquivo(), xbase::OpenMode::Shared);
    linhas.tentativas = 3;
    linhas.esperaMs = 0;
    krd::ScriptedMessages msgs;
    QStringList progresso;
    EXPECT_FALSE(linhas.compacta([&](const QString &t, int, int) { progresso << t; }));
    EXPECT_EQ(progresso, (QStringList{"Aguarde 1", "Aguarde 2", "Aguarde 3"}));
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 4);
    EXPECT_TRUE(msgs.log()[0].text.startsWith(QStringLiteral("A tabela KRDW9935.DBF está em uso")));
    // The deleted row does not count, packed or not.
    EXPECT_TRUE(db.select(QStringLiteral("SELECT ID FROM \"KRDW9935.DBF\" K")).rows.isEmpty());
}

TEST_F(LineStore, KeysOfEveryStoredMonthAreFoundWholeInMemory)
{
    ArmazemLinhas janeiro(db, QStringLiteral("202401"), relogio);
    const QString agente = repete('1', 40) + QStringLiteral("JOSE") + repete(' ', 19); // 63 characters
    janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), agente + QStringLiteral(",\"resto A\""));
    janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), agente + QStringLiteral(",\"resto B\""));
    janeiro.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000003"), QStringLiteral("CURTA")); // trimmed on disk
    janeiro.GravarLinhaSIM(QStringLiteral("IR954"), QStringLiteral("000001"), QStringLiteral("XXXXXX1234567890YYYY"));
    janeiro.descarrega();

    ArmazemLinhas marco(db, QStringLiteral("202403"), relogio);
    marco.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("MARCO")); // not yet written
    ChavesLinhas ap = marco.chaves(QStringLiteral("AP951"), 1, 63);
    EXPECT_EQ(ap.size(), 3); // two lines sharing the key count once; the line held in memory counts
    EXPECT_TRUE(ap.contem(ap.chave(QStringLiteral("MARCO"))));
    EXPECT_TRUE(ap.contem(ap.chave(agente + QStringLiteral(",\"outro\""))));
    EXPECT_TRUE(ap.contem(ap.chave(QStringLiteral("CURTA"))));
    EXPECT_FALSE(ap.contem(ap.chave(QStringLiteral("CURT"))));      // a shorter key is another key
    EXPECT_FALSE(ap.contem(ap.chave(QStringLiteral("CURTAS"))));    // and so is a longer one
    EXPECT_FALSE(ap.contem(ap.chave(repete('1', 40) + "JOS")));

    ChavesLinhas cry = marco.chaves(QStringLiteral("IR954"), 7, 10); // a slice of the line
    EXPECT_TRUE(cry.contem(QStringLiteral("1234567890")));
    EXPECT_EQ(cry.size(), 1);

    ChavesLinhas desteRun(1, 68); // this run's lines
    EXPECT_TRUE(desteRun.adiciona(desteRun.chave(QStringLiteral("L1"))));
    EXPECT_FALSE(desteRun.adiciona(desteRun.chave(QStringLiteral("L1"))));
}

// The key of a line given by its Windows-1252 bytes is the key of its text: the slice, blanks past the line's
// end, characters of the upper half (accents, the euro sign, the bytes Windows-1252 leaves undefined), and
// the kind's form applied to it.
TEST(LineKeys, TheKeyOfALinesBytesIsTheKeyOfItsText)
{
    const QString linhas[] = {QString(),
                              QStringLiteral("AB"),
                              QStringLiteral("XXXXXX1234567890YYYY"),
                              QStringLiteral("ÇÃO€ João ") + QChar(0x81) + QStringLiteral("ÿ fim"),
                              repete('Z', 5) + QStringLiteral("Ñ12345678") + repete('W', 100),
                              repete('V', 17) + QStringLiteral("É") + repete('U', 30) + QStringLiteral("ü")};
    const FormaChave maiusculas = [](QString &f) { f = f.toUpper() + u'|'; };
    const struct {
        int inicio, largura;
        FormaChave forma;
    } chaves[] = {{1, 63, {}}, {7, 10, {}}, {1, 3, maiusculas}, {6, 0, {}}, {3, 20, maiusculas}};
    QString espaco = QStringLiteral("a room used before"); // whatever it held
    for (const auto &c : chaves) {
        const ChavesLinhas k(c.inicio, c.largura, c.forma);
        for (const QString &linha : linhas) {
            SCOPED_TRACE(linha.toStdString() + " " + std::to_string(c.inicio) + " " +
                         std::to_string(c.largura));
            QString naoCodificaveis;
            const QByteArray bytes = krd::toCp1252(linha, &naoCodificaveis);
            ASSERT_TRUE(naoCodificaveis.isEmpty());
            EXPECT_EQ(k.chaveDosBytes(bytes, espaco), k.chave(linha));
            EXPECT_EQ(espaco, k.chave(linha));
        }
    }
}

TEST_F(LineStore, RowsAnotherWorkstationAppendsAfterTheStoreWasReadAreSeenInTheirPlace)
{
    ArmazemLinhas marco(db, QStringLiteral("202403"), relogio);
    EXPECT_EQ(marco.limpaTipo(QStringLiteral("AP951")), 0); // the store read, empty
    sql::Connection outraEstacao(pasta);
    ArmazemLinhas outra(outraEstacao, QStringLiteral("202403"), relogio);
    ArmazemLinhas abril(outraEstacao, QStringLiteral("202404"), relogio);
    outra.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("OUTRA1"));
    outra.descarrega();
    // Its row lies between the store's last read and this one's rows.
    marco.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("MINHA1"));
    marco.GravarLinhaSIM(QStringLiteral("CR956"), QStringLiteral("000001"), QStringLiteral("CONCESSAO"));
    marco.descarrega();
    outra.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000002"), QStringLiteral("OUTRA2"));
    outra.descarrega();
    abril.GravarLinhaSIM(QStringLiteral("AP951"), QStringLiteral("000001"), QStringLiteral("ABRIL"));
    abril.descarrega();

    EXPECT_EQ(marco.linhas(QStringLiteral("AP951")),
              (QStringList{"OUTRA1", "MINHA1", "OUTRA2", "ABRIL"}));
    const ChavesLinhas ap = marco.chaves(QStringLiteral("AP951"), 1, 6);
    EXPECT_EQ(ap.size(), 4);
    EXPECT_TRUE(ap.contem(QStringLiteral("OUTRA2")));
    EXPECT_EQ(marco.linhas(QStringLiteral("CR956")), QStringList{"CONCESSAO"});
    // The month's rows of the kind go, whoever wrote them; April's and the other kind's stay.
    EXPECT_EQ(marco.limpaTipo(QStringLiteral("AP951")), 3);
    EXPECT_EQ(marco.linhas(QStringLiteral("AP951")), QStringList{"ABRIL"});
    outraEstacao.releaseTables();
    db.releaseTables();
    EXPECT_EQ(lidoPeloDbfread(arquivo()), (QStringList{"2 3", "CR956|202403|310320241005|000001|CONCESSAO|||",
                                                       "AP951|202404|310320241005|000001|ABRIL|||"}));
}

TEST_F(LineStore, KeysAreFoundWholeHoweverManyAndWhateverTheirLength)
{
    // Keys that share their beginnings, differ in one character or in their length only, the empty key, and
    // enough of them for the set to grow many times; with and without room asked for first.
    QStringList chaves{QString(), QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("AB ")};
    for (int i = 0; i < 20000; ++i)
        chaves << QStringLiteral("\"956\",\"123\",%1,\"AÇÃO\"").arg(i, 8, 10, QLatin1Char('0'));
    for (const qsizetype reserva : {qsizetype(0), qsizetype(5), chaves.size()}) {
        SCOPED_TRACE(reserva);
        ChavesLinhas c(1, 30);
        c.reserve(reserva);
        for (qsizetype i = 0; i < chaves.size(); i += 2)
            EXPECT_TRUE(c.adiciona(chaves[i]));
        for (qsizetype i = 0; i < chaves.size(); ++i)
            ASSERT_EQ(c.contem(chaves[i]), i % 2 == 0) << chaves[i].toStdString();
        for (qsizetype i = 1; i < chaves.size(); i += 2)
            EXPECT_TRUE(c.adiciona(chaves[i]));
        for (const QString &k : std::as_const(chaves))
            ASSERT_FALSE(c.adiciona(k)) << k.toStdString();
        EXPECT_EQ(c.size(), chaves.size());
        EXPECT_FALSE(c.contem(QStringLiteral("AB  ")));
        EXPECT_FALSE(c.contem(QStringLiteral("\"956\",\"123\",00020000,\"AÇÃO\"")));
        // Far longer than any line: refused, and never found.
        const QString longa(70000, u'x');
        EXPECT_THROW(c.adiciona(longa), std::length_error);
        EXPECT_FALSE(c.contem(longa));
    }
}

TEST_F(LineStore, KeyMarksStayWithTheirKeysAsTheSetGrows)
{
    // The stored keys carry no mark, this run's carry theirs (all four combinations), over many growths.
    QStringList chaves;
    for (int i = 0; i < 5000; ++i)
        chaves << QStringLiteral("\"951\",\"123\",%1").arg(i, 6, 10, QLatin1Char('0'));
    ChavesLinhas c(1, 20);
    auto marcasDe = [](qsizetype i) { return i % 2 == 0 ? 0 : int(i / 2 % 4); };
    for (qsizetype i = 0; i < chaves.size(); ++i)
        ASSERT_EQ(c.adicionaMarcada(chaves[i], marcasDe(i)), -1);
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        // A key already there keeps its marks, whatever the second add asks.
        ASSERT_EQ(c.adicionaMarcada(chaves[i], 3), marcasDe(i)) << i;
        ASSERT_EQ(c.marcas(chaves[i]), marcasDe(i)) << i;
    }
    EXPECT_EQ(c.size(), chaves.size());
    const QString ausente = QStringLiteral("\"951\",\"123\",999999");
    EXPECT_EQ(c.marcas(ausente), -1);
    EXPECT_FALSE(c.marca(ausente, 2));
    EXPECT_FALSE(c.contem(ausente));
    // A mark added to a key, and one mark taken off every key, the other left.
    EXPECT_TRUE(c.marca(chaves[0], 2));
    EXPECT_EQ(c.marcas(chaves[0]), 2);
    // The same through the key's place, found once.
    EXPECT_EQ(c.lugar(ausente), -1);
    const qsizetype lugar = c.lugar(chaves[3]);
    ASSERT_GE(lugar, 0);
    EXPECT_EQ(c.marcasEm(lugar), 1);
    c.marcaEm(lugar, 2);
    EXPECT_EQ(c.marcas(chaves[3]), 3);
    EXPECT_EQ(c.marcas(chaves[2]), 0);
    c.desmarca(1);
    c.reserve(4 * chaves.size()); // moved into a larger table
    for (qsizetype i = 0; i < chaves.size(); ++i)
        ASSERT_EQ(c.marcas(chaves[i]), i == 0 || i == 3 ? 2 : marcasDe(i) & 2) << i;
    EXPECT_EQ(c.size(), chaves.size());
}
