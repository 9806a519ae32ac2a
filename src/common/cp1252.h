// Single-byte code pages at the file boundary: Windows-1252 for the program's own text files and fixed-width
// outputs, and the DOS pages 850 and 437 that some DBF headers declare.
//
// Decoding never fails. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to
// the control characters of the same value, so every byte string survives a decode/encode round trip.
// Encoding reports the characters the page cannot hold instead of hiding them behind the "?" it writes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace krd::codepage {

constexpr int Windows1252 = 1252;
constexpr int Dos850 = 850;
constexpr int Dos437 = 437;

// True for 1252, 850 and 437. Any other page is treated as 1252 by decode() and encode().
bool isSupported(int codePage);

QString decode(int codePage, QByteArrayView bytes);
// The character of one byte.
QChar decodeByte(int codePage, uchar byte);

struct Encoded {
    QByteArray bytes;    // one byte per character; "?" for each that the page cannot hold
    QString unencodable; // those characters, each once, in order of first appearance
    bool ok() const { return unencodable.isEmpty(); }
};
Encoded encode(int codePage, QStringView text);
// The byte of one character, or -1 when the page cannot hold it.
int encodeChar(int codePage, QChar ch);

} // namespace krd::codepage

namespace krd {

inline QString fromCp1252(QByteArrayView bytes)
{
    return codepage::decode(codepage::Windows1252, bytes);
}
// Windows-1252 bytes of the text; `unencodable`, when given, receives the characters written as "?".
QByteArray toCp1252(QStringView text, QString *unencodable = nullptr);
// The same bytes appended to `out` (writers of many lines into one buffer).
void appendCp1252(QByteArray &out, QStringView text, QString *unencodable = nullptr);

} // namespace krd
