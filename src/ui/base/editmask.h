// Edit masks written the way the program's fields and forms hold them ("!99/99/0000;1;_",
// "000\.000\.000\-00;0;_"), turned into a QLineEdit input mask, and the value an editor hands to its field.
//
// Mask characters: 0 digit, 9 optional digit, L letter, l optional letter, A letter or digit, a optional,
// C any character, c optional, # optional digit or sign, > upper case, < lower case, <> case as typed,
// \ the next character as it is, _ a blank; "!" (leading blanks trimmed) has no effect here. Any other
// character is shown as it is. The second section says whether those literals are part of the value ("0":
// only the typed characters are kept), the third is the character shown for a position not yet typed.
#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace krd {

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_slots.isEmpty(); }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    // The same mask in QLineEdit's notation, with the blank character; empty for an empty mask.
    QString inputMask() const;
    // The value of the text a masked QLineEdit displays (displayText()): with saveLiterals the literals stay
    // and untyped positions are blanks; without, only the typed characters, in order.
    QString value(const QString &displayed) const;

private:
    struct Slot {
        QChar qt; // the QLineEdit mask character (or the literal)
        bool literal = false;
        QString caseMark; // ">", "<" or "!" placed before this position
    };
    QList<Slot> m_slots;
    QString m_trailingCase;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
};

} // namespace krd
