// Colours stored the way the original program's forms and settings hold them: $00BBGGRR, blue in the high
// byte.
#pragma once

#include <QColor>

namespace krd {

// The colour of a VCL colour value. Only plain RGB values are meant; the system-colour range ($FF......) of
// the original toolkit is not used by this program.
constexpr QRgb vclRgb(quint32 value)
{
    return qRgb(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

inline QColor vclColor(quint32 value)
{
    return QColor(vclRgb(value));
}

} // namespace krd
