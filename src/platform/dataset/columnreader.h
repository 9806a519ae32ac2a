// ColumnReader: one column of a dataset's current row, read as its field reads it (Field::asFloat(),
// Field::asString()), straight from the record with the table engine's typed readers where it can: the dataset
// is a ds::Table browsing a row it still decodes from its record (ds::Table::currentRecord()), and the field is a
// text field of a character column or a number field of a numeric column. Everywhere else it reads the field.
//
// For loops that read the same columns of row after row (a run over a month): made once for a set of fields, a
// number costs a few instructions instead of a decode into the row's values. Valid while the dataset's
// fieldsVersion() stays what it was when it was made (the engine table is the same then).
#pragma once

#include "platform/dataset/dstable.h"
#include "platform/xbase/readers.h"

#include <QString>

#include <optional>

namespace ds {

class ColumnReader {
public:
    ColumnReader() = default; // no column: 0 and a null text
    explicit ColumnReader(const Field *field);

    const Field *field() const { return m_field; }

    // Field::asFloat(); 0 without a field.
    double asFloat() const
    {
        if (m_number)
            if (const char *record = m_table->currentRecord()) {
                double v = 0;
                return m_number->read(record, int(m_table->rowKey()), v) ? v : 0;
            }
        return m_field ? m_field->asFloat() : 0;
    }

    // Whether asFloat() gives +0 because the column is blank or holds 0 as the engine writes it, told from
    // the record without the number decoded, where the typed reader reads it; false where only decoding
    // tells. (Inline: a loop over columns that mostly hold 0 asks it before each asFloat().)
    [[gnu::always_inline]] bool zeroInRecord() const
    {
        if (m_number)
            if (const char *record = m_table->currentRecord())
                return m_number->zero(record);
        return false;
    }

    // Field::asString(); a null text without a field (and for a blank column, as the field gives it).
    QString asString() const
    {
        if (m_text)
            if (const char *record = m_table->currentRecord()) {
                // Made in the reader's own buffer, which is no longer shared once the caller let go of the last
                // text: no allocation per read.
                return m_text->read(record, m_buffer) ? m_buffer : QString();
            }
        return m_field ? m_field->asString() : QString();
    }

    // Whether asString() gives an empty text, told from the record without the text made, where the typed
    // reader reads it; false where only the field can tell (the text is read then).
    bool blankInRecord() const
    {
        if (m_text)
            if (const char *record = m_table->currentRecord())
                return m_text->blank(record);
        return false;
    }

private:
    const Field *m_field = nullptr;
    const Table *m_table = nullptr; // set when a typed reader is
    std::optional<xbase::NumberReader> m_number;
    std::optional<xbase::TextReader> m_text;
    mutable QString m_buffer;
};

} // namespace ds
