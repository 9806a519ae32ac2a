#include "common/cp1252.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace krd;

namespace {

QByteArray allBytes()
{
    QByteArray bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

class CodePageTest : public testing::TestWithParam<int> {};

TEST_P(CodePageTest, EveryByteSurvivesARoundTrip)
{
    const QString text = codepage::decode(GetParam(), allBytes());
    ASSERT_EQ(text.size(), 256);
    const codepage::Encoded back = codepage::encode(GetParam(), text);
    EXPECT_TRUE(back.ok()) << back.unencodable.toStdString();
    EXPECT_EQ(back.bytes, allBytes());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(codepage::decodeByte(GetParam(), uchar(i)), text[i]) << i;
}

// Python's codecs are an independent reader of the same pages (it leaves the five undefined 1252 bytes out).
TEST_P(CodePageTest, AgreesWithPythonsCodecs)
{
    const QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                                          "for b in range(256):\n"
                                                          "    try: c = ord(bytes([b]).decode('cp%1'))\n"
                                                          "    except UnicodeDecodeError: c = b\n"
                                                          "    sys.stdout.write('%04X ' % c)\n")
                                               .arg(GetParam())});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList expected =
        QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 256);
    const QString ours = codepage::decode(GetParam(), allBytes());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(QStringLiteral("%1").arg(ours[i].unicode(), 4, 16, QLatin1Char('0')).toUpper(), expected[i])
            << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageTest, testing::Values(1252, 850, 437));

TEST(Cp1252, KnownCharacters)
{
    EXPECT_EQ(toCp1252(QStringLiteral("€ çãõ É ª º")), QByteArray("\x80 \xe7\xe3\xf5 \xc9 \xaa \xba"));
    EXPECT_EQ(fromCp1252("\x80\x93\x94\x9f"), QStringLiteral("€“”Ÿ"));
    EXPECT_EQ(fromCp1252("\x81\x8d\x8f\x90\x9d"), QStringLiteral("\u0081\u008d\u008f\u0090\u009d"));
    EXPECT_EQ(codepage::encode(850, QStringLiteral("ç ã Ç")).bytes, QByteArray("\x87 \xc6 \x80"));
    EXPECT_EQ(codepage::encode(437, QStringLiteral("ç ß")).bytes, QByteArray("\x87 \xe1"));
    EXPECT_EQ(codepage::encodeChar(437, QChar(u'ã')), -1); // 437 has no ã
}

TEST(Cp1252, ReportsWhatItCannotEncode)
{
    QString bad;
    EXPECT_EQ(toCp1252(QStringLiteral("a→b→c€ω"), &bad), QByteArray("a?b?c\x80?"));
    EXPECT_EQ(bad, QStringLiteral("→ω"));

    const codepage::Encoded emoji = codepage::encode(1252, QStringLiteral("x\U0001F600y"));
    EXPECT_EQ(emoji.bytes, QByteArray("x?y")); // one "?" for the whole character
    EXPECT_EQ(emoji.unencodable, QStringLiteral("\U0001F600"));
    EXPECT_FALSE(emoji.ok());

    // U+0080 is a control character, not the euro sign: 1252 cannot hold it.
    EXPECT_EQ(codepage::encodeChar(1252, QChar(0x80)), -1);
    EXPECT_EQ(codepage::encodeChar(1252, QChar(0x8d)), 0x8d);
}

// Appended to a buffer as encode() writes it (a line of plain ASCII is copied whole), wherever in the line an
// accented character or one the page lacks falls.
TEST(Cp1252, AppendedAsEncodedWhereverTheOtherCharactersFall)
{
    for (const int lugar : {0, 1, 30, 31, 32, 33, 63, 64, 65, 99})
        for (const QChar outro : {QChar(u'ç'), QChar(u'→')}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(outro).arg(lugar).toStdString());
            QString linha;
            for (int i = 0; i < 100; ++i)
                linha += QChar(u'a' + i % 26);
            linha[lugar] = outro;
            linha[99 - lugar / 2] = u'É';
            QString naoCabem, naoCabemAntes = QStringLiteral("x");
            QByteArray buffer("INICIO");
            appendCp1252(buffer, linha, &naoCabemAntes);
            EXPECT_EQ(buffer, "INICIO" + toCp1252(linha, &naoCabem));
            EXPECT_EQ(naoCabemAntes, naoCabem);
        }
    // Every character of the basic plane (surrogates aside), between plain ASCII, as encode() writes it.
    for (char16_t c = 0x80; c < 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString linha = QStringLiteral("abcdefgh") + QChar(c) + QStringLiteral("ijk");
        QString naoCabem, naoCabemAntes;
        QByteArray buffer;
        appendCp1252(buffer, linha, &naoCabemAntes);
        ASSERT_EQ(buffer, toCp1252(linha, &naoCabem)) << int(c);
        ASSERT_EQ(naoCabemAntes, naoCabem) << int(c);
    }
}

} // namespace
