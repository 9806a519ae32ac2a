/*
 * Creates, opens, fills, searches and deletes one DBF table at a time through the xbase engine.
 * CriarOuAbrirTabela fixes the path that later calls share, and the table itself is opened on
 * first need if it is not open yet. An index is just a name and a field list held in the object,
 * so DefinirIndice has to come before a search. Values collect in column order until
 * GravarRegistro appends them as one record; they stay in the list afterwards, so LimparValores
 * starts the next record.
 */
#include "torvandbf.h"

#include "messages.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace krd {

namespace {

// One definition line: name, type, size; each part bare or in double quotes, separated by commas.
QStringList splitDefinition(const QString &line)
{
    QStringList parts;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // A position of n + 1 marks the end, while n itself still yields an empty part after a
    // trailing comma. Bare parts keep their blanks, and whatever follows the third part is
    // ignored.
    while (i <= n && parts.size() < 3) {
        QString part;
        if (i < n && line.at(i) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            // Commas between the quotes belong to the part. Without a closing quote the part runs
            // to the end of the line; text between a closing quote and the next comma is dropped.
            part = line.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            i = comma < 0 ? n + 1 : comma + 1;
        } else {
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            part = line.mid(i, end - i);
            i = comma < 0 ? n + 1 : comma + 1;
        }
        parts.append(part);
    }
    // Callers index three parts without checking, and an empty one tells them which piece is
    // missing.
    while (parts.size() < 3)
        parts.append(QString());
    return parts;
}

QString tableFile(const QString &tableName)
{
    return tableName.contains(QLatin1Char('.')) ? tableName : tableName + QStringLiteral(".DBF");
}

[[noreturn]] void definitionError(const QString &message)
{
    ShowMessage(message);
    // Thrown outside the try blocks of CriarOuAbrirTabela, so a bad definition leaves that method
    // before any table is created.
    throw SilentAbort();
}

// The text of a value as the column's type holds it.
QVariant typedValue(const xbase::FieldDef &field, const QString &text)
{
    const QString t = text.trimmed();
    switch (field.type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float: {
        if (t.isEmpty())
            return {};
        QString number = t;
        // "12,5" becomes 12.5, but "1.234,5" already has a point, keeps its comma, fails to
        // convert and goes on as text.
        if (!number.contains(QLatin1Char('.')))
            number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = number.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text); // the engine refuses what is not a number
    }
    case xbase::FieldType::Date: {
        if (t.isEmpty())
            return {};
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        // An impossible date such as 31/02/2024 is passed on as the original text instead of
        // becoming an empty date.
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case xbase::FieldType::Character:
        // The working tables keep what fits: a longer text is cut at the column's width.
        return text.left(field.length);
    default:
        return text;
    }
}

} // namespace

TTorvanDBF::TTorvanDBF() = default;
TTorvanDBF::~TTorvanDBF() = default;

void TTorvanDBF::DefinirIndice(const QString &indexName, const QString &indexFields)
{
    m_indexName = indexName;
    m_indexFields = indexFields;
}

void TTorvanDBF::CriarOuAbrirTabela(const QString &databaseName, const QString &tableName, const QStringList &definitions)
{
    // Drops the previous table first; otherwise openTable would go on using it under the new path.
    m_table.reset();
    m_path = xbase::resolvePath(databaseName, tableFile(tableName));
    // An existing table is taken as it is: the definitions are not read or compared with its
    // columns.
    if (xbase::Table::exists(m_path)) {
        try {
            m_table = xbase::Table::open(m_path, xbase::OpenMode::Shared);
        } catch (const xbase::Error &) {
            ShowMessage(QStringLiteral("Erro ao Abrir Tabela!"));
        }
        return;
    }
    QList<xbase::FieldDef> fields;
    for (const QString &line : definitions) {
        const QStringList parts = splitDefinition(line);
        if (parts[0].isEmpty())
            definitionError(QStringLiteral("Informe todos os Campos da Tabela!"));
        if (parts[1].isEmpty())
            definitionError(QStringLiteral("Defina os tipos dos Campos!"));
        if (parts[2].isEmpty())
            definitionError(QStringLiteral("Defina os tamanhos dos Campos!"));
        const QString type = parts[1].toUpper();
        xbase::FieldDef field;
        field.name = parts[0];
        bool ok = false;
        field.length = parts[2].toInt(&ok);
        if (!ok)
            field.length = -1; // the engine refuses it: "Erro ao Criar Tabela"
        if (type == QLatin1String("CHAR"))
            field.type = xbase::FieldType::Character;
        else if (type == QLatin1String("NUMERIC")) {
            // A floating column: two decimals where the width leaves room for them and a leading digit.
            field.type = xbase::FieldType::Float;
            // Width 2 gives 0 decimals, 3 gives 1, and 4 or more gives 2. The lower bound also
            // covers the -1 of an unreadable size.
            field.decimals = std::clamp(field.length - 2, 0, 2);
        }
        else if (type == QLatin1String("DATE"))
            field.type = xbase::FieldType::Date;
        else
            definitionError(QStringLiteral("Tipo Inválido de Campo!"));
        fields.append(field);
    }
    // A missing index field throws before the create call, so it ends in the same message and no
    // table is made.
    try {
        // The index lives in memory: only its fields must exist.
        if (!m_indexName.isEmpty())
            for (const QString &f : m_indexFields.split(QRegularExpression(QStringLiteral("[;+]")), Qt::SkipEmptyParts))
                if (std::none_of(fields.begin(), fields.end(),
                                 [&](const xbase::FieldDef &d) { return d.name.compare(f.trimmed(), Qt::CaseInsensitive) == 0; }))
                    throw xbase::Error(m_path, QStringLiteral("index field %1 missing").arg(f));
        // The new table is not kept open here; openTable opens it at the first record or search.
        xbase::Table::create(m_path, fields, xbase::Format::FoxPro);
    } catch (const xbase::Error &) {
        ShowMessage(QStringLiteral("Erro ao Criar Tabela"));
    }
}

void TTorvanDBF::LimparValores()
{
    m_values.clear();
}

void TTorvanDBF::IncluirValor(const QString &value)
{
    m_values.append(value);
}

void TTorvanDBF::openTable()
{
    if (m_table)
        return;
    // The path is empty until CriarOuAbrirTabela or ApagarTabela has set it.
    if (m_path.isEmpty())
        throw xbase::Error(QString(), QStringLiteral("no table"));
    m_table = xbase::Table::open(m_path, xbase::OpenMode::Shared);
}

void TTorvanDBF::GravarRegistro()
{
    openTable();
    const auto &fields = m_table->fields();
    QList<QVariant> values;
    // Values pair with columns by position, so they must be added in column order. Those beyond
    // the last column go to the engine untyped, which leaves the decision to it.
    for (qsizetype i = 0; i < m_values.size(); ++i)
        values.append(i < fields.size() ? typedValue(fields[i], m_values[i]) : QVariant(m_values[i]));
    m_table->append(values);
}

bool TTorvanDBF::LocalizarChave(const QString &indexName, const QString &key)
{
    openTable();
    if (m_indexName.isEmpty() || indexName.compare(m_indexName, Qt::CaseInsensitive) != 0)
        throw xbase::Error(m_path, QStringLiteral("index %1 does not exist").arg(indexName));
    QList<int> fieldNumbers;
    for (const QString &f : m_indexFields.split(QRegularExpression(QStringLiteral("[;+]")), Qt::SkipEmptyParts)) {
        const int n = m_table->fieldIndex(f.trimmed());
        if (n < 0)
            throw xbase::Error(m_path, QStringLiteral("index field %1 missing").arg(f));
        fieldNumbers.append(n);
    }
    if (fieldNumbers.isEmpty())
        throw xbase::Error(m_path, QStringLiteral("index %1 has no fields").arg(indexName));
    // A key of several fields holds each value at its field's full width.
    QList<QVariant> values;
    qsizetype at = 0;
    for (qsizetype i = 0; i < fieldNumbers.size(); ++i) {
        const xbase::FieldDef &field = m_table->fields()[fieldNumbers[i]];
        // With fields 4 and 6 wide, the key "12  ABC" splits into "12  " and "ABC". Earlier parts
        // must therefore be padded by the caller, while the last one takes all that remains.
        const QString part = i + 1 < fieldNumbers.size() ? key.mid(at, field.length) : key.mid(at);
        at += field.length;
        values.append(typedValue(field, part));
    }
    // Only whether a record matches is reported; its position is not kept.
    return !m_table->find(fieldNumbers, values).isEmpty();
}

void TTorvanDBF::ApagarTabela(const QString &databaseName, const QString &tableName)
{
    // The object's own hold on the table is released before the removal.
    m_table.reset();
    m_path = xbase::resolvePath(databaseName, tableFile(tableName));
    xbase::Table::remove(m_path);
}

void TTorvanDBF::ApagarIndice(const QString &indexName)
{
    m_table.reset();
    if (m_indexName.isEmpty() || indexName.compare(m_indexName, Qt::CaseInsensitive) != 0)
        throw xbase::Error(m_path, QStringLiteral("index %1 does not exist").arg(indexName));
    // Nothing is deleted on disk. Searches throw from here on until DefinirIndice names an index
    // again.
    m_indexName.clear();
    m_indexFields.clear();
}

} // namespace krd
