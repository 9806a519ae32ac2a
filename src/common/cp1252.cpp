#include "common/cp1252.h"

#include "platform/xbase/codepage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    const char16_t *u16 = text.utf16();
    const qsizetype n = text.size();
    const xbase::CodePage *pagina = nullptr;
    // One character; false when the page lacks it (what is left then written as encode() writes it).
    const auto umPorUm = [&](qsizetype i) {
        const char16_t u = u16[i];
        int b = u;
        // Windows-1252 holds ASCII and the upper half of Latin-1 at their own numbers.
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
            if (!pagina)
                pagina = &codepage::page(codepage::Windows1252);
            b = pagina->byteOf(u);
        }
        if (b < 0) {
            out.truncate(at + i);
            out += toCp1252(text.sliced(i), unencodable);
            return false;
        }
        o[i] = char(b);
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Plain ASCII, most of every line, is its own bytes: eight characters at a time, one by one in a group
    // that holds another.
    const __m128i alto = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u16 + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, alto), _mm_setzero_si128())) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o + i), _mm_packus_epi16(v, v));
            continue;
        }
        for (qsizetype k = i; k < i + 8; ++k)
            if (!umPorUm(k))
                return;
    }
#endif
    for (; i < n; ++i)
        if (!umPorUm(i))
            return;
    if (unencodable)
        unencodable->clear();
}

} // namespace krd
