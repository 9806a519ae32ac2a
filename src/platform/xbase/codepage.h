// Single-byte code pages: the language byte of a DBF header names one, and the program's own text files are
// Windows-1252 (common/cp1252.h builds on these tables). Text is converted through a 128-entry table for bytes
// 0x80-0xFF (bytes below 0x80 are ASCII in all of them). The five bytes Windows-1252 leaves undefined map to the
// control characters of the same value, so every byte string survives a round trip.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace xbase {

class CodePage {
public:
    // The code page of a header language byte; nullptr when the byte names one we cannot convert.
    static const CodePage *forLanguageByte(std::uint8_t languageByte);
    static const CodePage &cp1252();
    // The code page of a number (1252, 850, 437, 860); nullptr for any other.
    static const CodePage *forNumber(int number);

    int number() const { return m_number; }
    std::uint8_t languageByte() const { return m_languageByte; }

    QString decode(const char *bytes, qsizetype length) const;
    // Appends the encoding of `text` to `out`; returns false when a character has no byte in this code page.
    bool encode(const QString &text, std::string &out) const;
    char16_t charOf(unsigned char byte) const { return byte < 0x80 ? char16_t(byte) : m_high[byte - 0x80]; }
    // The byte of one character; -1 when this code page has none.
    int byteOf(char16_t c) const;

    CodePage(int number, std::uint8_t languageByte, const char16_t *high);

private:
    int m_number;
    std::uint8_t m_languageByte;
    const char16_t *m_high; // bytes 0x80..0xFF
    std::uint8_t m_reverseFirst[256];  // bytes of U+0080..U+017F (0 = none)
    struct Extra {
        char16_t unicode;
        std::uint8_t byte;
    };
    Extra m_reverseRest[128]; // the characters above U+017F, sorted
    int m_reverseRestCount = 0;
};

} // namespace xbase
