#include "platform/sql/translate.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace sql {

namespace {

enum class Kind { Space, Word, QuotedId, String, Number, Param, Punct };

struct Token {
    Kind kind;
    QString text;         // as written
    QString out;          // what goes into the SQLite text
    bool isTable = false; // part of a table reference (name or alias)
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](Kind k, qsizetype from) {
        out.append({k, s.mid(from, i - from), s.mid(from, i - from)});
    };
    while (i < n) {
        const qsizetype from = i;
        const QChar c = s[i];
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Kind::Space, from);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            push(Kind::Space, from);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(Kind::Space, from);
        } else if (c == u'"' || c == u'\'') {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'"' ? Kind::QuotedId : Kind::String, from);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Kind::Word, from);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(Kind::Number, from);
        } else if (c == u':' && i + 1 < n && isWordStart(s[i + 1])) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Kind::Param, from);
        } else {
            static const QStringList twoChar = {"<>", "<=", ">=", "!=", "==", "||"};
            i += (i + 1 < n && twoChar.contains(s.mid(i, 2))) ? 2 : 1;
            push(Kind::Punct, from);
        }
    }
    return out;
}

// Words that are never a column or an alias in this dialect.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        "ALL",
        "AND",
        "AS",
        "ASC",
        "BETWEEN",
        "BY",
        "CASE",
        "CAST",
        "COLLATE",
        "CROSS",
        "CURRENT_DATE",
        "CURRENT_TIME",
        "CURRENT_TIMESTAMP",
        "DELETE",
        "DESC",
        "DISTINCT",
        "ELSE",
        "END",
        "ESCAPE",
        "EXCEPT",
        "EXISTS",
        "FROM",
        "FULL",
        "GLOB",
        "GROUP",
        "HAVING",
        "IN",
        "INNER",
        "INSERT",
        "INTERSECT",
        "INTO",
        "IS",
        "ISNULL",
        "JOIN",
        "LEFT",
        "LIKE",
        "LIMIT",
        "NATURAL",
        "NOT",
        "NOTNULL",
        "NULL",
        "OFFSET",
        "ON",
        "OR",
        "ORDER",
        "OUTER",
        "REGEXP",
        "RETURNING",
        "RIGHT",
        "SELECT",
        "SET",
        "THEN",
        "TRUE",
        "FALSE",
        "UNION",
        "UPDATE",
        "USING",
        "VALUES",
        "WHEN",
        "WHERE",
        "WINDOW",
    };
    return k;
}

bool isKeyword(const Token &t)
{
    return t.kind == Kind::Word && keywords().contains(t.text.toUpper());
}
bool isWord(const Token &t, const char *upper)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token &t, const char *p)
{
    return t.kind == Kind::Punct && t.text == QLatin1String(p);
}

QString unquote(const QString &quoted)
{
    const QChar q = quoted.at(0);
    QString body = quoted.mid(1);
    if (body.endsWith(q))
        body.chop(1);
    return body.replace(QString(2, q), QString(q));
}

QString quoteIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
QString quoteString(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool isPlainIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch() && !keywords().contains(s.toUpper());
}

enum class Clause { None, SelectList, From, On, Where, GroupBy, Having, OrderBy, Set, Insert, Other };

struct TableRef {
    QString file;          // upper case, as the statement names it
    QString name;          // upper case, the registered table
    QString alias;         // as written
    QSet<QString> columns; // upper case
};

struct SelectItem {
    QString qualifier; // as written
    QString column;    // upper case
};

struct Core {
    QList<TableRef> refs;
    QList<SelectItem> qualifiedItems; // "Q.NAME" items without an alias
    QSet<QString> itemAliases;        // upper case
};

struct Candidate {
    int token;
    int core;
    Clause clause;
};

struct Frame {
    Clause clause = Clause::None;
    int core = -1;
    bool compound = false; // a UNION/INTERSECT/EXCEPT was seen at this level
    bool expectTable = false;
};

class Translator {
public:
    Translator(const QString &text, const TableLookup &lookup) : m_tokens(tokenize(text)), m_lookup(lookup)
    {
        for (int i = 0; i < m_tokens.size(); ++i)
            if (m_tokens[i].kind != Kind::Space)
                m_sig.append(i);
    }

    Translation run();

private:
    Token &sig(int k) { return m_tokens[m_sig[k]]; }
    bool hasSig(int k) const { return k >= 0 && k < m_sig.size(); }
    int parseTableRef(int k, Frame &frame);
    bool collectSelectItem(int k, const Frame &frame);
    void qualify(const Candidate &c);
    void groupLongOrChains();
    void groupOrRegion(int from, int to);

    QList<Token> m_tokens;
    QList<int> m_sig; // indexes of the tokens that are not blanks or comments
    const TableLookup &m_lookup;
    QHash<QString, TableInfo> m_infoByFile; // key: file name upper case
    QList<Core> m_cores;
    QList<Candidate> m_candidates;
    QList<Candidate> m_fileQualifiers; // "KRDD0101.MAR".NOME: the file stands for its table's alias
    bool m_insert = false;
    Translation m_result;
};

// Reads one table reference starting at significant token k; returns the next significant token to look at.
int Translator::parseTableRef(int k, Frame &frame)
{
    const int first = m_sig[k];
    QString file;
    int last = first;
    if (m_tokens[first].kind == Kind::QuotedId) {
        file = unquote(m_tokens[first].text);
    } else {
        // An unquoted name runs over adjacent words, dots and digits: KRDW9919.DBF, PREFIX.240.
        while (last < m_tokens.size() &&
               (m_tokens[last].kind == Kind::Word || m_tokens[last].kind == Kind::Number ||
                isPunct(m_tokens[last], ".")))
            file += m_tokens[last++].text;
        --last;
    }
    const QString key = file.toUpper();
    auto it = m_infoByFile.find(key);
    if (it == m_infoByFile.end())
        it = m_infoByFile.insert(key, m_lookup(file));
    const TableInfo &info = it.value();
    if (!m_result.tables.contains(info.name, Qt::CaseInsensitive))
        m_result.tables.append(info.name);

    for (int t = first; t <= last; ++t) {
        m_tokens[t].out.clear();
        m_tokens[t].isTable = true;
    }
    m_tokens[first].out = quoteIdentifier(info.name);
    while (k < m_sig.size() && m_sig[k] <= last)
        ++k;

    Core &core = m_cores[frame.core];
    QString alias;
    if (hasSig(k) && isWord(sig(k), "AS") && hasSig(k + 1)) {
        sig(k).isTable = true;
        sig(k + 1).isTable = true;
        alias = sig(k + 1).kind == Kind::QuotedId ? unquote(sig(k + 1).text) : sig(k + 1).text;
        k += 2;
    } else if (hasSig(k) && sig(k).kind == Kind::Word && !isKeyword(sig(k))) {
        sig(k).isTable = true;
        alias = sig(k).text;
        sig(k).out = QStringLiteral("AS ") + alias;
        ++k;
    } else if (!m_insert) {
        QString stem = file.section(u'.', 0, 0);
        bool taken = false;
        for (const TableRef &r : core.refs)
            taken = taken || r.alias.compare(stem, Qt::CaseInsensitive) == 0;
        if (isPlainIdentifier(stem) && !taken) {
            alias = stem;
            m_tokens[last].out += QStringLiteral(" AS ") + stem;
        } else {
            alias = info.name;
        }
    }
    TableRef ref;
    ref.file = key;
    ref.name = info.name.toUpper();
    ref.alias = alias;
    for (const QString &c : info.columns)
        ref.columns.insert(c.toUpper());
    core.refs.append(ref);
    frame.expectTable = false;
    return k;
}

// Notes select-list items of the form Q.NAME without an alias and the aliases of the others; returns whether
// the token at k is such an alias (MAX(SEQUENCIAL) CODIGO), which is no column reference.
bool Translator::collectSelectItem(int k, const Frame &frame)
{
    Core &core = m_cores[frame.core];
    const Token &t = sig(k);
    if (t.kind != Kind::Word && t.kind != Kind::QuotedId)
        return false;
    const bool endsItem = !hasSig(k + 1) || isPunct(sig(k + 1), ",") || isWord(sig(k + 1), "FROM");
    if (!endsItem || !hasSig(k - 1))
        return false;
    const QString name = (t.kind == Kind::QuotedId ? unquote(t.text) : t.text).toUpper();
    if (hasSig(k - 2) && isPunct(sig(k - 1), ".") && sig(k - 2).kind == Kind::Word) {
        core.qualifiedItems.append({sig(k - 2).text, name});
        return false;
    }
    const Token &p = sig(k - 1);
    const bool afterExpression = isWord(p, "AS") || (p.kind == Kind::Word && !isKeyword(p)) ||
                                 p.kind == Kind::QuotedId || p.kind == Kind::String ||
                                 p.kind == Kind::Number || p.kind == Kind::Param || isPunct(p, ")");
    if (afterExpression)
        core.itemAliases.insert(name);
    return afterExpression;
}

Translation Translator::run()
{
    QList<Frame> frames{Frame{}};
    for (int k = 0; k < m_sig.size();) {
        Frame &frame = frames.last();
        Token &t = m_tokens[m_sig[k]];

        if (frame.expectTable) {
            if (t.kind == Kind::QuotedId || (t.kind == Kind::Word && !isKeyword(t))) {
                k = parseTableRef(k, frame);
                continue;
            }
            frame.expectTable = false;
        }

        if (t.kind == Kind::Punct) {
            if (t.text == u'(') {
                Frame inner;
                inner.core = frame.core;
                inner.clause = frame.clause == Clause::SelectList || frame.clause == Clause::OrderBy
                                   ? Clause::Other
                                   : frame.clause;
                frames.append(inner);
            } else if (t.text == u')') {
                if (frames.size() > 1)
                    frames.removeLast();
            } else if (t.text == u',' && frame.clause == Clause::From) {
                frame.expectTable = true;
            }
            ++k;
            continue;
        }

        if (t.kind == Kind::Param) {
            const QString name = t.text.mid(1).toUpper();
            t.out = u':' + name;
            if (!m_result.params.contains(name))
                m_result.params.append(name);
            ++k;
            continue;
        }

        if (t.kind == Kind::QuotedId) {
            const bool identifier =
                (hasSig(k - 1) && isPunct(sig(k - 1), ".")) || (hasSig(k + 1) && isPunct(sig(k + 1), "."));
            if (!identifier) {
                const QString value = unquote(t.text);
                const QString iso = isoFromDialectDate(value);
                t.out = quoteString(iso.isEmpty() ? value : iso);
            } else if (hasSig(k + 1) && isPunct(sig(k + 1), ".") && frame.core >= 0) {
                m_fileQualifiers.append({m_sig[k], frame.core, frame.clause});
            }
            if (frame.clause == Clause::SelectList && frame.core >= 0)
                collectSelectItem(k, frame);
            ++k;
            continue;
        }

        if (t.kind != Kind::Word) {
            ++k;
            continue;
        }

        const QString word = t.text.toUpper();
        if (word == u"SELECT") {
            m_cores.append(Core{});
            frame.core = m_cores.size() - 1;
            frame.clause = Clause::SelectList;
        } else if (word == u"UPDATE" || word == u"DELETE" || word == u"INSERT") {
            m_cores.append(Core{});
            frame.core = m_cores.size() - 1;
            frame.clause = Clause::Other;
            frame.expectTable = word == u"UPDATE";
            m_insert = word == u"INSERT";
        } else if (word == u"FROM" || word == u"INTO") {
            frame.clause = word == u"FROM" ? Clause::From : Clause::Insert;
            frame.expectTable = frame.core >= 0;
        } else if (word == u"JOIN") {
            frame.clause = Clause::From;
            frame.expectTable = frame.core >= 0;
        } else if (word == u"ON") {
            frame.clause = Clause::On;
        } else if (word == u"WHERE") {
            frame.clause = Clause::Where;
        } else if (word == u"GROUP") {
            frame.clause = Clause::GroupBy;
        } else if (word == u"HAVING") {
            frame.clause = Clause::Having;
        } else if (word == u"ORDER") {
            frame.clause = Clause::OrderBy;
        } else if (word == u"SET") {
            frame.clause = Clause::Set;
        } else if (word == u"VALUES") {
            frame.clause = Clause::Other;
        } else if (word == u"UNION" || word == u"INTERSECT" || word == u"EXCEPT") {
            frame.clause = Clause::None;
            frame.compound = true;
        } else if (!keywords().contains(word) && !t.isTable && frame.core >= 0) {
            const bool alias = frame.clause == Clause::SelectList && collectSelectItem(k, frame);
            const bool qualified =
                (hasSig(k - 1) && isPunct(sig(k - 1), ".")) || (hasSig(k + 1) && isPunct(sig(k + 1), "."));
            const bool function = hasSig(k + 1) && isPunct(sig(k + 1), "(");
            const bool compoundOrder = frame.clause == Clause::OrderBy && frame.compound;
            if (!alias && !qualified && !function && !compoundOrder)
                m_candidates.append({m_sig[k], frame.core, frame.clause});
        }
        ++k;
    }

    for (const Candidate &c : m_candidates)
        qualify(c);
    for (const Candidate &c : m_fileQualifiers) {
        Token &t = m_tokens[c.token];
        const QString file = unquote(t.text).toUpper();
        for (const TableRef &r : m_cores[c.core].refs) {
            if (r.file == file || r.name == file) {
                t.out = isPlainIdentifier(r.alias) ? r.alias : quoteIdentifier(r.alias);
                break;
            }
        }
    }
    groupLongOrChains();

    for (const Token &t : m_tokens)
        m_result.text += t.out;
    return m_result;
}

void Translator::qualify(const Candidate &c)
{
    Token &t = m_tokens[c.token];
    const Core &core = m_cores[c.core];
    const QString name = t.text.toUpper();
    QList<const TableRef *> holders;
    for (const TableRef &r : core.refs)
        if (r.columns.contains(name))
            holders.append(&r);
    if (holders.size() < 2)
        return;
    QString qualifier = holders.first()->alias;
    if (c.clause == Clause::OrderBy) {
        for (const SelectItem &item : core.qualifiedItems) {
            if (item.column == name) {
                qualifier = item.qualifier;
                break;
            }
        }
        if (qualifier == holders.first()->alias && core.itemAliases.contains(name))
            return; // ORDER BY a result alias: SQLite resolves it
    }
    if (!isPlainIdentifier(qualifier))
        qualifier = quoteIdentifier(qualifier);
    t.out = qualifier + u'.' + t.text;
}

// Conditions built from lists ("(MATRICULA = x) or (MATRICULA = y) or ...", one term per servant found) may
// hold thousands of ORs; SQLite nests each OR one level deeper and refuses more than 1000 levels. Such a
// chain is regrouped into parenthesised runs of OrGroup terms (OR is associative: the result is the same).
constexpr int OrGroup = 100;
constexpr int LongOrChain = 2 * OrGroup;

void Translator::groupLongOrChains()
{
    // Paren groups, and the conditions after WHERE/ON/HAVING up to the end of their clause.
    QList<int> open;
    for (int k = 0; k < m_sig.size(); ++k) {
        if (isPunct(sig(k), "(")) {
            open.append(k);
        } else if (isPunct(sig(k), ")") && !open.isEmpty()) {
            groupOrRegion(open.takeLast() + 1, k);
        } else if (isWord(sig(k), "WHERE") || isWord(sig(k), "ON") || isWord(sig(k), "HAVING")) {
            int depth = 0;
            int end = k + 1;
            static const QSet<QString> ends = {"ORDER",  "GROUP", "HAVING", "UNION", "INTERSECT",
                                               "EXCEPT", "LIMIT", "WHERE",  "JOIN",  "INNER",
                                               "LEFT",   "RIGHT", "FULL",   "CROSS"};
            for (; end < m_sig.size(); ++end) {
                if (isPunct(sig(end), "("))
                    ++depth;
                else if (isPunct(sig(end), ")") && --depth < 0)
                    break;
                else if (depth == 0 && sig(end).kind == Kind::Word && ends.contains(sig(end).text.toUpper()))
                    break;
            }
            groupOrRegion(k + 1, end);
        }
    }
}

// Significant tokens [from, to) of one level: when they are a plain chain of many ORs, group its terms.
void Translator::groupOrRegion(int from, int to)
{
    static const QSet<QString> notPlain = {"CASE", "WHEN", "THEN", "ELSE", "END", "SELECT"};
    QList<int> ors;
    int depth = 0;
    for (int k = from; k < to; ++k) {
        const Token &t = sig(k);
        if (isPunct(t, "("))
            ++depth;
        else if (isPunct(t, ")"))
            --depth;
        else if (depth == 0 &&
                 (isPunct(t, ",") || (t.kind == Kind::Word && notPlain.contains(t.text.toUpper()))))
            return;
        else if (depth == 0 && isWord(t, "OR"))
            ors.append(k);
    }
    if (ors.size() + 1 < LongOrChain)
        return;
    // Terms as [first, last] significant tokens; grouped again and again until few enough remain.
    QList<QPair<int, int>> terms;
    int start = from;
    for (int o : ors) {
        terms.append({start, o - 1});
        start = o + 1;
    }
    terms.append({start, to - 1});
    while (terms.size() > OrGroup) {
        QList<QPair<int, int>> groups;
        for (qsizetype i = 0; i < terms.size(); i += OrGroup) {
            const QPair<int, int> g{terms[i].first, terms[qMin(i + OrGroup, terms.size()) - 1].second};
            sig(g.first).out.prepend(u'(');
            sig(g.second).out.append(u')');
            groups.append(g);
        }
        terms = groups;
    }
}

} // namespace

QString isoFromDialectDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QStringList parameterNames(const QString &text)
{
    QStringList names;
    for (const Token &t : tokenize(text)) {
        if (t.kind == Kind::Param) {
            const QString name = t.text.mid(1).toUpper();
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

Translation translate(const QString &text, const TableLookup &lookup)
{
    return Translator(text, lookup).run();
}

} // namespace sql
