#include "common/cp1252.h"

#include "platform/xbase/codepage.h"

namespace krd::codepage {
namespace {

// The tables live with the table engine, which reads the same pages from DBF headers.
const xbase::CodePage &page(int codePage)
{
    const xbase::CodePage *p = isSupported(codePage) ? xbase::CodePage::forNumber(codePage) : nullptr;
    return p ? *p : xbase::CodePage::cp1252();
}

} // namespace

bool isSupported(int codePage)
{
    return codePage == Windows1252 || codePage == Dos850 || codePage == Dos437;
}

QString decode(int codePage, QByteArrayView bytes)
{
    return page(codePage).decode(bytes.data(), bytes.size());
}

QChar decodeByte(int codePage, uchar byte)
{
    return QChar(page(codePage).charOf(byte));
}

int encodeChar(int codePage, QChar ch)
{
    return page(codePage).byteOf(ch.unicode());
}

Encoded encode(int codePage, QStringView text)
{
    const xbase::CodePage &table = page(codePage);
    Encoded result;
    // One byte per character at most: written in place, cut to what was written.
    result.bytes.resize(text.size());
    char *out = result.bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            out[n++] = char(c.unicode());
            continue;
        }
        const int b = table.byteOf(c.unicode());
        if (b >= 0) {
            out[n++] = char(b);
            continue;
        }
        // A character outside the basic plane is one "?", reported whole.
        QStringView bad = text.mid(i, 1);
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bad = text.mid(i, 2);
            ++i;
        }
        out[n++] = '?';
        if (!result.unencodable.contains(bad))
            result.unencodable += bad;
    }
    result.bytes.truncate(n);
    return result;
}

} // namespace krd::codepage

namespace krd {

QByteArray toCp1252(QStringView text, QString *unencodable)
{
    codepage::Encoded e = codepage::encode(codepage::Windows1252, text);
    if (unencodable)
        *unencodable = e.unencodable;
    return std::move(e.bytes);
}

void appendCp1252(QByteArray &out, QStringView text, QString *unencodable)
{
    // Written in place, one byte per character; from a character the page lacks on, as encode() writes it.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *o = out.data() + at;
    // Plain ASCII, most of every line, is its own bytes: checked and copied without a way out of the loops, so
    // that the compiler takes many characters at a time.
    const char16_t *u16 = text.utf16();
    char16_t todos = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        todos |= u16[i];
    if (todos < 0x80) {
        for (qsizetype i = 0; i < text.size(); ++i)
            o[i] = char(u16[i]);
        if (unencodable)
            unencodable->clear();
        return;
    }
    const xbase::CodePage &pagina = codepage::page(codepage::Windows1252);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const int b = u < 0x80 ? int(u) : pagina.byteOf(u);
        if (b < 0) {
            out.truncate(at + i);
            out += toCp1252(text.sliced(i), unencodable);
            return;
        }
        o[i] = char(b);
    }
    if (unencodable)
        unencodable->clear();
}

} // namespace krd
