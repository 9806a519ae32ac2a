#include "ui/base/editmask.h"

namespace krd {

namespace {

// Characters QLineEdit reads as mask characters; a literal of these needs a backslash.
bool qtSpecial(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(c);
}

// The sections of a mask: body, save flag, blank; ";" after a backslash belongs to the body.
QStringList sections(const QString &mask)
{
    QStringList out{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            out.last() += c;
            out.last() += mask.at(++i);
        } else if (c == QLatin1Char(';') && out.size() < 3) {
            out.append(QString());
        } else {
            out.last() += c;
        }
    }
    return out;
}

} // namespace

EditMask::EditMask(const QString &mask)
{
    const QStringList parts = sections(mask);
    if (parts.size() > 1)
        m_saveLiterals = parts.at(1).trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        m_blank = parts.at(2).at(0);

    const QString &body = parts.at(0);
    QString pendingCase;
    auto add = [&](QChar qt, bool literal) {
        m_slots.append(Slot{qt, literal, pendingCase});
        pendingCase.clear();
    };
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '!':
            break;
        case '>':
            pendingCase = QStringLiteral(">");
            break;
        case '<':
            if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('>')) {
                pendingCase = QStringLiteral("!");
                ++i;
            } else {
                pendingCase = QStringLiteral("<");
            }
            break;
        case '\\':
            if (i + 1 < body.size())
                add(body.at(++i), true);
            break;
        case 'L':
            add(QLatin1Char('A'), false);
            break;
        case 'l':
            add(QLatin1Char('a'), false);
            break;
        case 'A':
            add(QLatin1Char('N'), false);
            break;
        case 'a':
            add(QLatin1Char('n'), false);
            break;
        case 'C':
            add(QLatin1Char('X'), false);
            break;
        case 'c':
            add(QLatin1Char('x'), false);
            break;
        case '0':
            add(QLatin1Char('9'), false);
            break;
        case '9':
            add(QLatin1Char('0'), false);
            break;
        case '#':
            add(QLatin1Char('#'), false);
            break;
        case '_':
            add(QLatin1Char(' '), true);
            break;
        default:
            add(c, true);
            break;
        }
    }
    m_trailingCase = pendingCase;
}

QString EditMask::inputMask() const
{
    if (m_slots.isEmpty())
        return {};
    QString out;
    for (const Slot &s : m_slots) {
        out += s.caseMark;
        if (s.literal && qtSpecial(s.qt))
            out += QLatin1Char('\\');
        out += s.qt;
    }
    out += m_trailingCase;
    // QLineEdit reads a blank of ";" itself as the section mark; the original never uses one.
    out += QLatin1Char(';');
    out += m_blank;
    return out;
}

QString EditMask::value(const QString &displayed) const
{
    QString out;
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot &s = m_slots.at(i);
        const QChar c = i < displayed.size() ? displayed.at(i) : m_blank;
        if (s.literal) {
            if (m_saveLiterals)
                out += s.qt;
        } else if (c == m_blank) {
            if (m_saveLiterals)
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace krd
