// Reaching a window's controls and their properties by name, as the maintenance windows do with names they
// compose ("Edit" + number) and values they hold as text.
//
// A property is looked up among the object's Qt properties without regard to case ("Enabled" finds
// "enabled"), then among these names of the original forms: "Caption" (a label's or button's text, a group's
// title, a window's title), "Hint" (the tool tip), "Tag" (an integer kept on the object) and "Color" (a VCL
// colour number, $00BBGGRR, painted as the background of the control; the system colour clWindow, -16777211,
// gives the control its usual background back).
//
// Text conversions by type: integers (also 64-bit) read as integers, a character is the first character,
// enumerations and Booleans by their names ("True"/"False"), floats with "," or "." for decimals, texts as
// they are, variants as text. A text that does not convert throws krd::ConversionError; nothing is set.
#pragma once

#include <QString>

class QObject;

namespace krd {

// VCL colour numbers used by the windows.
constexpr int clWindow = int(0xFF000005u);

// The first object among the owner's descendants whose name equals `name`, compared in capitals; nullptr when
// none.
QObject *AchaComponente(const QString &name, const QObject *owner);

// Sets a property from text. An unknown property shows the plain message "Propriedade não achada", a type
// without a text form "Este tipo não é suportado por este programa"; nothing is set in either case.
void AtribuiProp(QObject *object, const QString &property, const QString &value);

// The property as text; the same two messages and an empty result when it cannot be read.
QString LeProp(const QObject *object, const QString &property);

} // namespace krd
