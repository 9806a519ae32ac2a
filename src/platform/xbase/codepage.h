// Single-byte code pages of DBF files (private to xbase): the language byte of the header names one; text is
// converted through a 128-entry table for bytes 0x80-0xFF (bytes below 0x80 are ASCII in all of them).
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace xbase::detail {

class CodePage {
public:
    // The code page of a header language byte; nullptr when the byte names one we cannot convert.
    static const CodePage *forLanguageByte(std::uint8_t languageByte);
    static const CodePage &cp1252();

    int number() const { return m_number; }
    std::uint8_t languageByte() const { return m_languageByte; }

    QString decode(const char *bytes, qsizetype length) const;
    // Appends the encoding of `text` to `out`; returns false when a character has no byte in this code page.
    bool encode(const QString &text, std::string &out) const;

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

} // namespace xbase::detail
