// Text routines for fixed-width lines and OBS markers. Positions are 1-based; widths count characters.
#pragma once

#include <QString>

namespace krd {

// That many blanks; none when count <= 0.
QString Espacos(int count);
// The text cut to its first `width` characters, or filled with blanks on the right up to `width`.
QString CompletaDireita(const QString &text, int width);
// The text cut to its first `width` characters, or filled with blanks on the left up to `width`.
QString CompletaEsquerda(const QString &text, int width);
// The text without any `ch`, then filled with "0" on the left up to `width`; a longer text comes back whole
// ("1  23" with a blank and 5 gives "00123").
QString CompletaZerosEsquerda(const QString &text, QChar ch, int width);
// A shorter text gets (width - length) / 2 blanks on the left and the rest on the right; a text of `width`
// characters or more comes back unchanged.
QString CentralizaTexto(const QString &text, int width);
// The text repeated and cut to exactly `width` characters (rulers of "-" and "="); "" for an empty text.
QString RepeteTexto(const QString &text, int width);

// Every `oldChar` replaced by `newChar`; a `newChar` of '|' drops them instead.
QString TrocaCaractere(const QString &text, QChar oldChar, QChar newChar);
// How many times the character occurs.
int ContaCaractere(const QString &text, QChar ch);
// Accented letters of Portuguese replaced by plain ones; "º" becomes "m".
QString TiraAcentos(const QString &text);
// The digits of the text, in order, as a number; 0 when there is none. Throws ConversionError when they do
// not fit in 64 bits.
qint64 SoNumeros(const QString &text);

// The value written right after the first `marker` in an OBS text, up to a blank, "#" or the end, with every
// "_" turned into a blank ("/GEST=JOAO_SILVA" with "/GEST=" gives "JOAO SILVA"); "" when the marker is
// absent.
QString LeMarcaObs(const QString &obs, const QString &marker);
// From the first `key`, the text after the last "=" met before a blank, a control character or the end;
// "" when the key is absent or no "=" follows it.
QString ValorDaChave(const QString &text, const QString &key);

} // namespace krd
