// DataSet behaviour over in-memory rows: states and events, fields, calculated and lookup fields, searches,
// filters, order, master-detail, cursors and the notices to bound controls.
#include "platform/dataset/datasource.h"
#include "platform/dataset/memdataset.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ds;

namespace {

// Employees: MATRICULA, NOME, SALARIO, DTADMISSAO, ATIVO; rows in this order.
std::unique_ptr<MemDataSet> makePeople()
{
    // The rows are chosen for what they tell apart: rows 1 and 3 share LOTACAO and have a NOME
    // starting with the same word in different case, SALARIO 1500.5 sits on a rounding half, and
    // the last row has no DTADMISSAO. Tests count on these values and on this order, so a new or
    // changed row alters many expected results.
    auto d = std::make_unique<MemDataSet>(QStringLiteral("Qry_Pessoas"));
    d->addFieldDef(QStringLiteral("MATRICULA"), FieldType::String, 6);
    d->addFieldDef(QStringLiteral("NOME"), FieldType::String, 30);
    d->addFieldDef(QStringLiteral("SALARIO"), FieldType::Float, 12, 2);
    d->addFieldDef(QStringLiteral("DTADMISSAO"), FieldType::Date);
    d->addFieldDef(QStringLiteral("LOTACAO"), FieldType::String, 6);
    d->createDataSet();
    d->appendRecord({"000010", "MARIA DA SILVA", 1500.5, QDate(2001, 3, 1), "001001"});
    d->appendRecord({"000020", "JOÃO SOUZA", 2300.0, QDate(1999, 7, 15), "001002"});
    d->appendRecord({"000030", "maria aparecida", 980.0, QDate(2010, 1, 4), "001001"});
    d->appendRecord({"000040", "ANTÔNIO LIMA", 4100.0, QVariant(), "002001"});
    // appendRecord leaves the cursor on the row it added, so without this the callers would start
    // on row 4. Tests that call next() once count on being on row 2 afterwards.
    d->first();
    return d;
}

// Gives NOME of the rows as the dataset shows them now, in its present order and with its filter
// applied. It walks the dataset itself, so the cursor moves and scroll handlers run, and then goes
// back to the row it started from.
QStringList names(DataSet &d)
{
    QStringList out;
    // Taken before the walk, since the loop ends on the last row. A bookmark is kept rather than a
    // row number because it names the row itself, and the check below skips the return when there
    // was no row to mark.
    const auto mark = d.bookmark();
    for (d.first(); !d.eof(); d.next())
        out << d[QStringLiteral("NOME")]->asString();
    if (mark.isValid())
        d.gotoBookmark(mark);
    return out;
}

// Records every event of a dataset by name.
struct EventLog {
    QStringList log;
    // Takes over each handler slot it names, so a handler set on the dataset before is replaced.
    // The new handlers write to this very object: a copy of the log would not receive later
    // events.
    void attach(DataSet &d)
    {
        // A function that makes handlers: each call gives one that appends its own event name.
        // Only the pointer to the name is kept, which works because the names passed are string
        // literals and live as long as the program.
        auto rec = [this](const char *name) {
            return [this, name](DataSet &) { log << QLatin1String(name); };
        };
        d.beforeOpen = rec("beforeOpen");
        d.afterOpen = rec("afterOpen");
        d.beforeClose = rec("beforeClose");
        d.afterClose = rec("afterClose");
        d.beforeInsert = rec("beforeInsert");
        d.onNewRecord = rec("onNewRecord");
        d.afterInsert = rec("afterInsert");
        d.beforeEdit = rec("beforeEdit");
        d.afterEdit = rec("afterEdit");
        d.beforePost = rec("beforePost");
        d.afterPost = rec("afterPost");
        d.beforeCancel = rec("beforeCancel");
        d.afterCancel = rec("afterCancel");
        d.beforeDelete = rec("beforeDelete");
        d.afterDelete = rec("afterDelete");
        d.beforeScroll = rec("beforeScroll");
        d.afterScroll = rec("afterScroll");
    }
};

} // namespace

// Each case runs on a dataset of its own and its whole log is compared, so an extra event or a
// changed order fails just as a missing event does.
TEST(DataSetEvents, FireInTheOrderTheHandlersRelyOn)
{
    struct Case {
        const char *name;
        std::function<void(DataSet &)> run;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"append and post",
         [](DataSet &d) {
             // onNewRecord comes before afterInsert, so defaults set in the first are there when
             // the second runs. The scroll pair surrounds the insert, and the post adds no scroll
             // of its own.
             d.append();
             d["NOME"]->setValue("X");
             d.post();
         },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforePost",
          "afterPost"}},
        {"edit and cancel",
         [](DataSet &d) {
             d.edit();
             d.cancel();
         },
         {"beforeEdit", "afterEdit", "beforeCancel", "afterCancel"}},
        {"delete",
         [](DataSet &d) { d.remove(); },
         {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}},
        {"next", [](DataSet &d) { d.next(); }, {"beforeScroll", "afterScroll"}},
        {"close and open",
         [](DataSet &d) {
             // No afterScroll ends this list, unlike an open that lands on a row, which the next
             // test shows with a clone.
             d.close();
             d.open();
         },
         {"beforeClose", "afterClose", "beforeOpen", "afterOpen"}},
        {"a move posts a modified record first",
         [](DataSet &d) {
             // What a move does with a pending edit depends on whether a value was set. Here NOME
             // was written, so the record is posted, and the post is complete before beforeScroll
             // fires.
             d.edit();
             d["NOME"]->setValue("Y");
             d.next();
         },
         {"beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeScroll", "afterScroll"}},
        {"a move cancels an untouched record",
         [](DataSet &d) {
             // Nothing was written after edit(), so the move cancels instead of posting. Code that
             // needs an untouched edit to be stored must call post itself.
             d.edit();
             d.next();
         },
         {"beforeEdit", "afterEdit", "beforeCancel", "afterCancel", "beforeScroll", "afterScroll"}},
        {"a failed locate fires nothing", [](DataSet &d) { d.locate("MATRICULA", "999999"); }, {}},
    };
    for (const Case &c : cases) {
        auto d = makePeople();
        EventLog events;
        // Attached only after the rows are in place, so the opening and the appends of makePeople
        // do not show up in the log.
        events.attach(*d);
        c.run(*d);
        EXPECT_EQ(events.log, c.expected) << c.name;
    }
}

TEST(DataSetEvents, OpenOfARowFiresAfterScrollSoDetailsFollow)
{
    MemDataSet d;
    d.addFieldDef("A", FieldType::String, 5);
    EventLog events;
    // Attached before createDataSet because that call opens the dataset, and the open events are
    // what is being checked.
    events.attach(d);
    d.createDataSet();
    EXPECT_EQ(events.log, QStringList({"beforeOpen", "afterOpen"})) << "an empty open has no current row";

    MemDataSet keeper;
    keeper.addFieldDef("A", FieldType::String, 5);
    keeper.createDataSet();
    keeper.appendRecord({"x"});
    EventLog more;
    MemDataSet clone;
    more.attach(clone);
    // The clone has no columns declared: it takes them, and the row, from the keeper. Opening on a
    // row ends with afterScroll, which is where code that follows the current row gets its first
    // call.
    clone.cloneCursor(keeper);
    EXPECT_EQ(more.log, QStringList({"beforeOpen", "afterOpen", "afterScroll"}));
}

// A handler refuses an operation by throwing Abort. The table gives, for each refusal, the state,
// position, row count and NOME expected afterwards, so a half-done operation shows in at least one
// of them.
TEST(DataSetEvents, RefusalLeavesThePreviousStateAndReachesTheCaller)
{
    struct Case {
        const char *name;
        // Kept apart from run so that the dataset can be moved into position before the refusal is
        // in force.
        std::function<void(DataSet &)> refuseIn; // sets the handler that throws
        std::function<void(DataSet &)> run;
        State state;
        int recNo;
        int count;
        QString nome; // NOME of the current record afterwards
    };
    auto refuse = [](DataSet &) { throw Abort(); };
    const QList<Case> cases = {
        {"beforeInsert", [&](DataSet &d) { d.beforeInsert = refuse; }, [](DataSet &d) { d.append(); },
         State::Browse, 2, 4, "JOÃO SOUZA"},
        {"onNewRecord", [&](DataSet &d) { d.onNewRecord = refuse; }, [](DataSet &d) { d.append(); },
         State::Browse, 2, 4, "JOÃO SOUZA"},
        {"beforeEdit", [&](DataSet &d) { d.beforeEdit = refuse; }, [](DataSet &d) { d.edit(); },
         State::Browse, 2, 4, "JOÃO SOUZA"},
        {"beforePost keeps the edit and the typed value", [&](DataSet &d) { d.beforePost = refuse; },
         [](DataSet &d) {
             // The refused post leaves the dataset in Edit with NOVO still in the field, so what
             // was typed is not lost and the caller can post again or cancel.
             d.edit();
             d["NOME"]->setValue("NOVO");
             d.post();
         },
         State::Edit, 2, 4, "NOVO"},
        {"beforeDelete", [&](DataSet &d) { d.beforeDelete = refuse; }, [](DataSet &d) { d.remove(); },
         State::Browse, 2, 4, "JOÃO SOUZA"},
        {"beforeScroll", [&](DataSet &d) { d.beforeScroll = refuse; }, [](DataSet &d) { d.next(); },
         State::Browse, 2, 4, "JOÃO SOUZA"},
        {"beforeCancel", [&](DataSet &d) { d.beforeCancel = refuse; },
         [](DataSet &d) {
             // A refused cancel must not restore anything: the edit goes on with the typed value,
             // as if cancel had not been called.
             d.edit();
             d["NOME"]->setValue("NOVO");
             d.cancel();
         },
         State::Edit, 2, 4, "NOVO"},
    };
    for (const Case &c : cases) {
        auto d = makePeople();
        // Row 2 is used because a cursor wrongly sent to the first row would otherwise go
        // unnoticed. The move has to come before refuseIn, or the beforeScroll case would throw
        // here, outside EXPECT_THROW.
        d->next();
        c.refuseIn(*d);
        EXPECT_THROW(c.run(*d), Abort) << c.name;
        EXPECT_EQ(d->state(), c.state) << c.name;
        EXPECT_EQ(d->recNo(), c.recNo) << c.name;
        // The count stays 4 in each case: a refused append must leave no new row behind, and a
        // refused delete must take none away.
        EXPECT_EQ(d->recordCount(), c.count) << c.name;
        EXPECT_EQ(d->fieldByName("NOME")->asString(), c.nome) << c.name;
    }
}

TEST(DataSetEvents, RefusedOpenLeavesTheDataSetClosed)
{
    MemDataSet d;
    d.addFieldDef("A", FieldType::String, 5);
    // The refusal comes before the fields are made from the definitions, which is why the field
    // count below is 0 although column A is defined.
    d.beforeOpen = [](DataSet &) { throw Abort(); };
    EXPECT_THROW(d.open(), Abort);
    EXPECT_FALSE(d.active());
    EXPECT_EQ(d.fieldCount(), 0);
}

TEST(DataSetEditing, PostWritesAndCancelRestores)
{
    auto d = makePeople();
    d->edit();
    d->fieldByName("SALARIO")->setAsFloat(1600);
    EXPECT_TRUE(d->modified());
    d->cancel();
    EXPECT_DOUBLE_EQ(d->fieldByName("SALARIO")->asFloat(), 1500.5);

    d->edit();
    // Typed text may use a decimal comma: "1600,25" is stored as 1600.25.
    d->fieldByName("SALARIO")->setAsString("1600,25");
    d->post();
    // Leaving the row and coming back makes the value below come from the stored row, not from
    // what the edit left in the field.
    d->last();
    d->first();
    EXPECT_DOUBLE_EQ(d->fieldByName("SALARIO")->asFloat(), 1600.25);
    EXPECT_FALSE(d->modified());
}

TEST(DataSetEditing, InsertPlacesTheRowAtTheCursorAndAppendAtTheEnd)
{
    auto d = makePeople();
    // With the cursor on row 2, the inserted row becomes row 2 and JOÃO SOUZA moves down to 3.
    // That makes five rows, so the append that follows lands on row 6.
    d->next();
    d->insert();
    d->fieldByName("NOME")->setValue("INSERIDO");
    d->post();
    EXPECT_EQ(d->recNo(), 2);
    d->append();
    d->fieldByName("NOME")->setValue("NO FIM");
    d->post();
    EXPECT_EQ(d->recNo(), 6);
    EXPECT_EQ(names(*d), QStringList({"MARIA DA SILVA", "INSERIDO", "JOÃO SOUZA", "maria aparecida",
                                      "ANTÔNIO LIMA", "NO FIM"}));
}

TEST(DataSetEditing, NewRecordDefaultsArePostedButAnUntouchedNewRecordIsDroppedOnMove)
{
    auto d = makePeople();
    // Values set inside onNewRecord are defaults and do not mark the record as modified. That is
    // what lets a move tell a new record somebody typed in from one nobody touched.
    d->onNewRecord = [](DataSet &ds) { ds["LOTACAO"]->setValue("009009"); };
    d->append();
    EXPECT_EQ(d->fieldByName("LOTACAO")->asString(), "009009");
    EXPECT_FALSE(d->modified());
    d->first(); // nothing typed: the new record goes away, as the original's grids did
    EXPECT_EQ(d->recordCount(), 4);

    // The same defaults as before, but now post is called outright. The record is stored although
    // modified() was false, so only a move, not a post, drops an untouched new record.
    d->append();
    d->post(); // an explicit post keeps the defaults
    EXPECT_EQ(d->recordCount(), 5);
    EXPECT_EQ(d->fieldByName("LOTACAO")->asString(), "009009");
}

// Each misuse throws Error, and the row count at the end of the first part is still 4. Refusals
// that leave the dataset editing are followed by cancel, so that the next check starts from browse
// state.
TEST(DataSetEditing, MisuseIsReportedAndChangesNothing)
{
    auto d = makePeople();
    EXPECT_THROW(d->fieldByName("NOME")->setValue("X"), Error) << "browse state";
    EXPECT_THROW(d->post(), Error);
    EXPECT_THROW(d->fieldByName("NAOEXISTE"), Error);
    // A required field is checked on post, not while typing. The refused post keeps the dataset in
    // Insert, so the missing value can still be supplied.
    d->fieldByName("MATRICULA")->setRequired(true);
    d->append();
    d->fieldByName("NOME")->setValue("SEM MATRICULA");
    EXPECT_THROW(d->post(), Error);
    EXPECT_EQ(d->state(), State::Insert);
    d->cancel();
    // A read-only field still lets the row be edited and refuses only its own write. A read-only
    // dataset, further down, already refuses edit, append and remove.
    d->fieldByName("NOME")->readOnly = true;
    d->edit();
    EXPECT_THROW(d->fieldByName("NOME")->setValue("X"), Error);
    d->cancel();
    d->setReadOnly(true);
    EXPECT_THROW(d->edit(), Error);
    EXPECT_THROW(d->append(), Error);
    EXPECT_THROW(d->remove(), Error);
    EXPECT_EQ(d->recordCount(), 4);

    MemDataSet empty;
    empty.addFieldDef("A", FieldType::String, 1);
    empty.createDataSet();
    // With no row to act on, remove reports an error, whereas edit turns into an insert.
    EXPECT_THROW(empty.remove(), Error);
    empty.edit(); // editing an empty dataset starts a new record
    EXPECT_EQ(empty.state(), State::Insert);
}

// From rows 10, 20, 30, 40 with the cursor on 20: removing it lands on 30, the next row. Removing
// 40 from the end has no next row, so the cursor falls back to 30, the new last. After the other
// two go, bof and eof are both true and fields read as null instead of throwing.
TEST(DataSetEditing, DeleteMovesToTheNextRowOrTheNewLast)
{
    auto d = makePeople();
    d->next();
    d->remove();
    EXPECT_EQ(d->fieldByName("MATRICULA")->asString(), "000030");
    d->last();
    d->remove();
    EXPECT_EQ(d->fieldByName("MATRICULA")->asString(), "000030");
    EXPECT_EQ(d->recordCount(), 2);
    d->remove();
    d->remove();
    EXPECT_TRUE(d->isEmpty());
    EXPECT_TRUE(d->bof());
    EXPECT_TRUE(d->eof());
    EXPECT_TRUE(d->fieldByName("NOME")->isNull());
}

TEST(Fields, ValuesConvertToTheFieldType)
{
    struct Case {
        FieldType type;
        int size;
        QVariant in;
        QVariant stored; // invalid = null
        QString asString;
    };
    // What the table fixes: empty or blank input becomes null, not an empty text or 0. A String is
    // cut to its size, but size 0 means no limit, and a Memo is not cut whatever its size. Both
    // decimal signs are read, while asString writes a point. 2.5 goes to 3 in an Integer column.
    const QList<Case> cases = {
        {FieldType::String, 5, "ABCDEFG", "ABCDE", "ABCDE"}, // cut to the size, as text fields did
        {FieldType::String, 5, "", QVariant(), ""},
        {FieldType::String, 10, QDate(2024, 2, 29), "29/02/2024", "29/02/2024"},
        {FieldType::Float, 0, "1234,56", 1234.56, "1234.56"},
        {FieldType::Float, 0, "1234.56", 1234.56, "1234.56"},
        {FieldType::Float, 0, "  ", QVariant(), ""},
        {FieldType::Float, 0, 7, 7.0, "7"},
        {FieldType::Integer, 0, 2.5, 3, "3"},
        {FieldType::Date, 0, "05/11/2023", QDate(2023, 11, 5), "05/11/2023"},
        {FieldType::Date, 0, "05112023", QDate(2023, 11, 5), "05/11/2023"}, // typed without separators
        {FieldType::Date, 0, "  /  /    ", QVariant(), ""},
        {FieldType::Date, 0, QDate(), QVariant(), ""},
        {FieldType::Boolean, 0, "S", true, "True"},
        {FieldType::Boolean, 0, "F", false, "False"},
        {FieldType::Boolean, 0, 0, false, "False"},
        // Values of the column's own type are taken as they are, still cut to the size.
        {FieldType::String, 5, "ABCDE", "ABCDE", "ABCDE"},
        {FieldType::String, 0, "ABCDEFG", "ABCDEFG", "ABCDEFG"},
        {FieldType::Memo, 3, "ABCDEFG", "ABCDEFG", "ABCDEFG"},
        {FieldType::Memo, 0, "", QVariant(), ""},
        {FieldType::Float, 0, -0.125, -0.125, "-0.125"},
        {FieldType::Integer, 0, -7, -7, "-7"},
        {FieldType::Boolean, 0, true, true, "True"},
    };
    for (const Case &c : cases) {
        MemDataSet d;
        d.addFieldDef("F", c.type, c.size);
        d.createDataSet();
        // A value can only be set while the dataset is editing or inserting, so each case starts a
        // new record. The post then makes the checks read what was stored.
        d.append();
        d["F"]->setValue(c.in);
        d.post();
        const QString label = QStringLiteral("%1 -> %2").arg(c.in.toString()).arg(int(c.type));
        EXPECT_EQ(d["F"]->value(), c.stored) << qPrintable(label);
        EXPECT_EQ(d["F"]->asString(), c.asString) << qPrintable(label);
        // Null is told by an invalid QVariant in the table, so this line checks that isNull and
        // value() agree on it.
        EXPECT_EQ(d["F"]->isNull(), !c.stored.isValid()) << qPrintable(label);
    }
}

TEST(Fields, TextThatIsNoValueIsRefusedAndTheOldValueStays)
{
    // The refusal reaches the operator who typed the text: it names the text in Portuguese.
    const struct {
        FieldType type;
        QString text;
        QString message;
    } cases[] = {
        {FieldType::Float, "12a", "'12a' não é um valor numérico válido."},
        {FieldType::Integer, "x", "'x' não é um número inteiro válido."},
        {FieldType::Date, "31/02/2020", "'31/02/2020' não é uma data válida. Informe a data como dd/mm/aaaa ou ddmmaaaa."},
        {FieldType::Date, "31022007", "'31022007' não é uma data válida. Informe a data como dd/mm/aaaa ou ddmmaaaa."},
        {FieldType::Date, "hoje", "'hoje' não é uma data válida. Informe a data como dd/mm/aaaa ou ddmmaaaa."},
    };
    for (const auto &c : cases) {
        MemDataSet d;
        d.addFieldDef("F", c.type);
        d.createDataSet();
        d.append();
        // A valid value goes in first. The check after the refusal then shows that the failed
        // conversion did not clear the field.
        d["F"]->setValue(c.type == FieldType::Date ? QVariant(QDate(2020, 1, 1)) : QVariant(1));
        try {
            d["F"]->setAsString(c.text);
            // Reached only when setAsString did not throw. Without it, text wrongly accepted would
            // pass, since the message is compared only in the catch block.
            ADD_FAILURE() << "accepted " << qPrintable(c.text);
        } catch (const Error &e) {
            // The message travels as UTF-8 in what(), so it is decoded as such before being
            // compared; the accented letters would not match otherwise.
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
        EXPECT_FALSE(d["F"]->isNull()) << qPrintable(c.text);
    }
}

TEST(Fields, ReadersConvertBetweenTypes)
{
    auto d = makePeople();
    // 1500.5 reads as 1501 and not 1500: a half is not rounded to the even neighbour.
    EXPECT_EQ(d->fieldByName("SALARIO")->asInteger(), 1501);
    EXPECT_EQ(d->fieldByName("DTADMISSAO")->asString(), "01/03/2001");
    EXPECT_EQ(d->fieldByName("DTADMISSAO")->asDate(), QDate(2001, 3, 1));
    // Reading a text column as a number drops its leading zeros, 000010 giving 10. The number is
    // therefore no substitute for the code when keys are compared as text.
    EXPECT_EQ(d->fieldByName("MATRICULA")->asInteger(), 10);
    EXPECT_DOUBLE_EQ(d->fieldByName("MATRICULA")->asFloat(), 10.0);
    // The last row has no date. Readers do not throw on null: asDate gives an invalid date and
    // asFloat gives 0, so only isNull tells a null from a real zero.
    d->last();
    EXPECT_TRUE(d->fieldByName("DTADMISSAO")->isNull());
    EXPECT_FALSE(d->fieldByName("DTADMISSAO")->asDate().isValid());
    EXPECT_DOUBLE_EQ(d->fieldByName("DTADMISSAO")->asFloat(), 0.0);
}

TEST(Fields, CodedColumnShowsCaptionsAndRefusesUnknownEntries)
{
    auto d = makePeople();
    Field *f = d->fieldByName("LOTACAO");
    const QList<std::pair<QString, QString>> codes = {{"001001", "GABINETE"}, {"001002", "FINANÇAS"}};
    // Translates the stored code to its caption for both displayText and text. It reads asString,
    // which keeps giving the bare code; reading displayText here would call this same handler
    // again. The table is captured by value, so the handler does not depend on the local list.
    f->onGetText = [codes](const Field &field, bool) {
        for (const auto &[code, caption] : codes)
            if (field.asString() == code)
                return caption;
        return QString();
    };
    // The way back: setText hands over the caption, and the handler stores the matching code with
    // setValue. Throwing for an unknown caption leaves the old code in place, because setValue has
    // not been called.
    f->onSetText = [codes](Field &field, const QString &text) {
        for (const auto &[code, caption] : codes)
            if (caption == text) {
                field.setValue(code);
                return;
            }
        throw Error("Valor Inválido");
    };
    EXPECT_EQ(f->displayText(), "GABINETE");
    EXPECT_EQ(f->text(), "GABINETE");
    d->edit();
    f->setText("FINANÇAS");
    EXPECT_EQ(f->asString(), "001002");
    EXPECT_THROW(f->setText("finanças"), Error) << "captions compare exactly";
    EXPECT_EQ(f->asString(), "001002");
    d->post();
    EXPECT_EQ(f->displayText(), "FINANÇAS");
    // This row has LOTACAO 002001, which is not in the table, so the handler returns its null
    // text.
    d->last();
    EXPECT_EQ(f->displayText(), "") << "an unknown code shows nothing";
}

TEST(Fields, ValidateRefusalRestoresAndChangeFiresAfterTheValueIsSet)
{
    auto d = makePeople();
    Field *f = d->fieldByName("SALARIO");
    QList<double> changes;
    // The handler runs with the new value already in the field, which is why it can test
    // field.asFloat(). When it throws, the field goes back to what it held before, here 1500.5.
    f->onValidate = [](Field &field) {
        if (field.asFloat() < 0)
            throw Error("negativo");
    };
    f->onChange = [&](Field &field) { changes << field.asFloat(); };
    d->edit();
    EXPECT_THROW(f->setValue(-1), Error);
    EXPECT_DOUBLE_EQ(f->asFloat(), 1500.5);
    f->setValue(10);
    // One entry only: the refused -1 never reached onChange, which fires once a value has passed
    // validation.
    EXPECT_EQ(changes, QList<double>({10.0}));
}

TEST(Fields, FormatterHookGivesDisplayAndEditTexts)
{
    auto d = makePeople();
    // The formatter is static, so one function serves the fields of all datasets and must
    // recognise the fields it means, here by displayFormat. The display argument is true for
    // displayText and false for text, so the text offered for editing stays plain.
    Field::setTextFormatter([](const Field &f, bool display) {
        if (display && f.displayFormat == "#,##0.00")
            return QStringLiteral("fmt:") + f.asString();
        return f.asString();
    });
    d->fieldByName("SALARIO")->displayFormat = "#,##0.00";
    EXPECT_EQ(d->fieldByName("SALARIO")->displayText(), "fmt:1500.5");
    EXPECT_EQ(d->fieldByName("SALARIO")->text(), "1500.5");
    EXPECT_EQ(d->fieldByName("NOME")->displayText(), "MARIA DA SILVA");
    // Must be undone here because it is shared: tests that run later in the same process would
    // otherwise get their texts through this lambda.
    Field::setTextFormatter(nullptr);
}

TEST(Fields, NamesAreFoundInAnyCaseAndFollowTheFieldsAsTheyChange)
{
    auto d = makePeople();
    Field *matricula = d->findField("MATRICULA");
    ASSERT_NE(matricula, nullptr);
    for (const char *name : {"matricula", "Matricula", "mAtRiCuLa"})
        EXPECT_EQ(d->findField(QLatin1String(name)), matricula) << name;
    // Only a whole name matches: one letter short, one too many, a trailing blank or an empty name
    // all give nullptr. findField reports a missing name that way, while fieldByName throws.
    for (const char *name : {"MATRICUL", "MATRICULAS", "MATRICULA ", ""})
        EXPECT_EQ(d->findField(QLatin1String(name)), nullptr) << name;

    // Names beyond ASCII compare with their case folded.
    MemDataSet acento;
    // The two names differ only in their accents and must stay two fields: case is folded, accents
    // are not removed.
    acento.addFieldDef(QStringLiteral("AÇÃO"), FieldType::String, 5);
    acento.addFieldDef(QStringLiteral("ACAO"), FieldType::String, 5);
    acento.createDataSet();
    EXPECT_EQ(acento.findField(QStringLiteral("ação")), acento.field(0));
    EXPECT_EQ(acento.findField(QStringLiteral("acao")), acento.field(1));

    // The fields made on open go with the close; a field added while closed is found at once, and after the
    // next open every name leads to the field at its new place.
    d->close();
    EXPECT_EQ(d->findField("MATRICULA"), nullptr);
    Field *dobro = d->addCalcField("DOBRO", FieldType::Float);
    EXPECT_EQ(d->findField("dobro"), dobro);
    // The handler asks for "salario" in lower case, so name matching is also used inside the
    // calculation. For SALARIO 10 it gives the 20 checked below.
    d->onCalcFields = [](DataSet &ds) { ds["DOBRO"]->setValue(ds["salario"]->asFloat() * 2); };
    d->createDataSet();
    d->appendRecord({"000050", "ANA", 10.0, QVariant(), "001001"});
    EXPECT_EQ(d->findField("Dobro"), dobro);
    // Calculated fields come after the data columns, even one that was added while the dataset was
    // closed. SALARIO therefore keeps index 2.
    EXPECT_EQ(dobro->index(), d->fieldCount() - 1);
    EXPECT_EQ(d->findField("salario")->index(), 2);
    EXPECT_EQ(d->findField("Nome")->asString(), QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(dobro->asFloat(), 20.0);

    // A text changed where it lies is looked up for what it says now, not for what it said there before.
    QString nome = QString::fromLatin1("NOME"); // on the heap, changed in place below
    // The address is noted so that the assertion further down can prove the text was changed in
    // place. A text made with QStringLiteral would be copied on the first write and move
    // elsewhere, and the test would no longer exercise the same address.
    const QChar *onde = nome.constData();
    EXPECT_EQ(d->findField(nome), d->findField("NOME"));
    nome[0] = QLatin1Char('D'); // "DOME": no such field
    ASSERT_EQ(nome.constData(), onde);
    EXPECT_EQ(d->findField(nome), nullptr);
    nome = QStringLiteral("nome");
    EXPECT_EQ(d->findField(nome), d->findField("NOME"));
    for (const char *texto : {"NOME", "nome", "DOME"}) {
        const QByteArray bytes(texto);
        // The same names through the Latin-1 overload, each in a buffer of its own, since callers
        // may pass either kind of text.
        EXPECT_EQ(d->findField(QLatin1String(bytes.constData(), bytes.size())),
                  bytes == "DOME" ? nullptr : d->findField("NOME"))
            << texto;
    }
}

// Names of every length up to beyond what the look-up remembers, found through texts that lie in one place and
// are then changed there, one character at a time: each look-up answers for what the text says now.
TEST(Fields, ANameChangedWhereItLiesIsLookedUpAfresh)
{
    MemDataSet d;
    QStringList nomes;
    // Makes 24 names of 1 to 24 letters. Each letter is (i * 7 + n) % 26 counted from A, so for n
    // = 3 the values 3, 10, 17 give "DKR". Lengths differ, so no two names are equal, and fields
    // are defined in the same order as the list, so name f belongs to field f.
    for (int n = 1; n <= 24; ++n) {
        QString nome;
        for (int i = 0; i < n; ++i)
            nome += QLatin1Char(char('A' + (i * 7 + n) % 26));
        nomes << nome;
        d.addFieldDef(nome, FieldType::Integer);
    }
    d.createDataSet();
    for (int f = 0; f < nomes.size(); ++f) {
        const QString &nome = nomes.at(f);
        for (int p = 0; p < nome.size(); ++p) {
            QString largo = nome; // UTF-16, on the heap
            // Copying a QString shares its buffer, and the first write would then move the text to
            // a new one. Detaching now gives the copy its own buffer, so the later write stays at
            // the same address.
            largo.detach();
            QByteArray estreito = nome.toLatin1();
            // Both forms are looked up once before the change. Whatever the look-up remembers
            // about these addresses is then the answer for the old text, which is what must not be
            // given again.
            ASSERT_EQ(d.findField(largo), d.field(f)) << qPrintable(nome);
            ASSERT_EQ(d.findField(QLatin1String(estreito.constData(), estreito.size())), d.field(f))
                << qPrintable(nome);
            const QChar *ondeLargo = largo.constData();
            const char *ondeEstreito = estreito.constData();
            // Changes one character, at each position in turn, so a look-up that compared only
            // part of the name, or only its address and length, would be caught.
            largo[p] = QLatin1Char('9'); // no field has a digit in its name
            estreito[p] = '9';
            ASSERT_EQ(largo.constData(), ondeLargo);
            ASSERT_EQ(estreito.constData(), ondeEstreito);
            EXPECT_EQ(d.findField(largo), nullptr) << qPrintable(largo);
            EXPECT_EQ(d.findField(QLatin1String(estreito.constData(), estreito.size())), nullptr)
                << estreito.constData();
            // Back to the name, in lower case: the same field again.
            largo = nome.toLower();
            EXPECT_EQ(d.findField(largo), d.field(f)) << qPrintable(largo);
        }
    }
}

TEST(CalculatedFields, FollowScrollEditAndPost)
{
    auto d = std::make_unique<MemDataSet>();
    d->addFieldDef("NUMDIARIAS", FieldType::Float);
    d->addFieldDef("VALDIARIAS", FieldType::Float);
    d->addCalcField("CALC_DIARIAS", FieldType::Float);
    int calls = 0;
    // Gives the product only when both factors are above zero, else 0: 2 and 50 give 100, while 3
    // and -1 give 0. The handler may write the calculated field in browse state, where a write to
    // a data field is refused.
    d->onCalcFields = [&](DataSet &ds) {
        ++calls;
        const double n = ds["NUMDIARIAS"]->asFloat(), v = ds["VALDIARIAS"]->asFloat();
        ds["CALC_DIARIAS"]->setValue(n > 0 && v > 0 ? n * v : 0.0);
    };
    d->createDataSet();
    d->appendRecord({2, 50.0});
    d->appendRecord({3, -1.0});
    d->first();
    EXPECT_DOUBLE_EQ(d->fieldByName("CALC_DIARIAS")->asFloat(), 100.0);
    d->next();
    EXPECT_DOUBLE_EQ(d->fieldByName("CALC_DIARIAS")->asFloat(), 0.0);
    d->edit();
    // Not posted yet: the calculated value must already follow the edit, 3 times 10.
    d->fieldByName("VALDIARIAS")->setValue(10.0);
    EXPECT_DOUBLE_EQ(d->fieldByName("CALC_DIARIAS")->asFloat(), 30.0) << "recomputed while editing";
    d->post();
    EXPECT_DOUBLE_EQ(d->fieldByName("CALC_DIARIAS")->asFloat(), 30.0);
    EXPECT_THROW(d->fieldByName("NUMDIARIAS")->setValue(1), Error) << "browse state";
    EXPECT_GT(calls, 0);
    // The calculated value of any row, without moving.
    EXPECT_DOUBLE_EQ(d->valueAt(0, d->fieldByName("CALC_DIARIAS")->index()).toDouble(), 100.0);
    // valueAt counts rows from 0 and recNo from 1, so the value just read came from the first row
    // while the cursor stayed on the second.
    EXPECT_EQ(d->recNo(), 2);
}

TEST(CalculatedFields, AreWorkedOutWhenReadNotOnEveryWrite)
{
    MemDataSet d;
    d.addFieldDef("A", FieldType::Float);
    d.addFieldDef("B", FieldType::Float);
    d.addCalcField("SOMA", FieldType::Float);
    int calls = 0;
    d.onCalcFields = [&](DataSet &ds) {
        ++calls;
        ds["SOMA"]->setValue(ds["A"]->asFloat() + ds["B"]->asFloat());
    };
    d.createDataSet();
    d.appendRecord({1.0, 2.0});
    d.edit();
    // The append and the start of the edit may have called the handler already, so the count
    // starts again here and covers only the writes and reads that follow.
    calls = 0;
    for (int i = 1; i <= 20; ++i)
        d.fieldByName("A")->setValue(double(i));
    d.fieldByName("B")->setValue(5.0);
    EXPECT_EQ(calls, 0) << "writes only mark the row";
    EXPECT_DOUBLE_EQ(d.fieldByName("SOMA")->asFloat(), 25.0);
    EXPECT_DOUBLE_EQ(d.valueAt(0, d.fieldByName("SOMA")->index()).toDouble(), 25.0);
    // The last writes left A at 20 and B at 5, hence 25. The two reads above cost a single
    // calculation: the first works the row out, and valueAt on the same row takes the result.
    EXPECT_EQ(calls, 1);
    // A value set by hand stays until a data value changes again.
    d.fieldByName("SOMA")->setValue(99.0);
    EXPECT_DOUBLE_EQ(d.fieldByName("SOMA")->asFloat(), 99.0);
    d.fieldByName("B")->setValue(6.0);
    EXPECT_DOUBLE_EQ(d.fieldByName("SOMA")->asFloat(), 26.0);
    d.post();
    EXPECT_DOUBLE_EQ(d.fieldByName("SOMA")->asFloat(), 26.0);
}

TEST(CalculatedFields, CalcHandlerMayNotWriteDataFields)
{
    MemDataSet d;
    d.addFieldDef("A", FieldType::String, 3);
    d.addCalcField("C", FieldType::String, 3);
    // While the handler runs, only calculated fields may be written. The error is not swallowed:
    // it passes through the append to whoever caused the calculation.
    d.onCalcFields = [](DataSet &ds) { ds["A"]->setValue("no"); };
    d.createDataSet();
    EXPECT_THROW(d.appendRecord({"x"}), Error);
}

TEST(LookupFields, ResolveThroughAnotherDataSet)
{
    MemDataSet eventos;
    eventos.addFieldDef("CODIGO", FieldType::String, 3);
    eventos.addFieldDef("DESCRICAO", FieldType::String, 30);
    eventos.createDataSet();
    eventos.appendRecord({"001", "SALARIO BASE"});
    eventos.appendRecord({"002", "GRATIFICACAO"});
    // Puts the looked-up dataset on a known row, so the check of its recNo below can show that the
    // lookup left it alone.
    eventos.first();

    MemDataSet itens;
    itens.addField("MATRICULA", FieldType::String, 6);
    itens.addField("CODITEM", FieldType::String, 3);
    // For each row, the value of CODITEM is searched in CODIGO of the other dataset and DESCRICAO
    // of the row found is the result. Only a pointer to that dataset is given, so it has to
    // outlive this one; it is declared first and so destroyed last.
    itens.addLookupField("LOOK_EVENTO", FieldType::String, 30, &eventos, "CODITEM", "CODIGO", "DESCRICAO");
    itens.createDataSet();
    itens.appendRecord({"000010", "002"});
    itens.appendRecord({"000010", "999"});
    itens.first();
    EXPECT_EQ(itens["LOOK_EVENTO"]->asString(), "GRATIFICACAO");
    EXPECT_EQ(eventos.recNo(), 1) << "the lookup does not move the looked-up dataset";
    itens.next();
    // Code 999 matches no row. The field is then null, with no error and nothing left over from
    // the row before.
    EXPECT_TRUE(itens["LOOK_EVENTO"]->isNull());
    itens.edit();
    // The lookup follows the key as soon as it is written, before the post.
    itens["CODITEM"]->setValue("001");
    EXPECT_EQ(itens["LOOK_EVENTO"]->asString(), "SALARIO BASE");
}

TEST(Searching, LocateMatchesAndAFailureStaysPut)
{
    struct Case {
        const char *fields;
        QVariant values;
        LocateOptions options;
        int recNo; // 0 = not found (cursor stays on row 2)
    };
    // The cursor starts on row 2, so "MARIA" with PartialKey finding row 1 shows that a search
    // begins at the first row, not at the cursor. Values are converted to the column's type:
    // "980,00" finds 980.0, and "abc" in a numeric column finds nothing instead of throwing. An
    // invalid QVariant finds the row whose value is null.
    const QList<Case> cases = {
        {"MATRICULA", "000030", 0, 3},
        {"MATRICULA", "000031", 0, 0},
        {"NOME", "MARIA", 0, 0},
        {"NOME", "MARIA", PartialKey, 1},
        {"NOME", "maria a", PartialKey, 3},
        {"NOME", "MARIA APARECIDA", 0, 0},
        {"NOME", "MARIA APARECIDA", CaseInsensitive, 3},
        {"NOME", "antônio", CaseInsensitive | PartialKey, 4},
        {"NOME", "MARIA DA SILVA   ", 0, 1}, // trailing blanks do not count
        {"LOTACAO;NOME", QVariantList({"001001", "maria aparecida"}), 0, 3},
        {"LOTACAO;NOME", QVariantList({"001002", "maria aparecida"}), 0, 0},
        {"SALARIO", 980, 0, 3},
        {"SALARIO", "980,00", 0, 3},
        {"SALARIO", "abc", 0, 0},
        {"DTADMISSAO", QDate(1999, 7, 15), 0, 2},
        {"DTADMISSAO", QVariant(), 0, 4},
        {" MATRICULA ", "000030", 0, 3}, // blanks around a name do not count
        {"NOME", QVariantList({"JOÃO SOUZA"}), 0, 2},
    };
    for (const Case &c : cases) {
        auto d = makePeople();
        d->next();
        const bool found = d->locate(c.fields, c.values, c.options);
        const QString label = QStringLiteral("%1 = %2").arg(c.fields, c.values.toString());
        EXPECT_EQ(found, c.recNo != 0) << qPrintable(label);
        // A found row becomes the current one; a failed search must leave the cursor on row 2,
        // where it was put above.
        EXPECT_EQ(d->recNo(), c.recNo != 0 ? c.recNo : 2) << qPrintable(label);
    }
}

TEST(Searching, LookupAnswersWithoutMoving)
{
    auto d = makePeople();
    d->next();
    // One result field gives the bare value; several, separated by semicolons, give a list in the
    // order asked for. A search without a match gives an invalid QVariant.
    EXPECT_EQ(d->lookup("MATRICULA", "000040", "NOME").toString(), "ANTÔNIO LIMA");
    EXPECT_EQ(d->lookup("MATRICULA", "000040", "NOME;LOTACAO").toList(),
              QVariantList({"ANTÔNIO LIMA", "002001"}));
    EXPECT_FALSE(d->lookup("MATRICULA", "999999", "NOME").isValid());
    EXPECT_EQ(d->recNo(), 2);
    // Not finding a row is a normal answer, but naming a column that does not exist, or none at
    // all, is an error in the call and throws.
    EXPECT_THROW(d->lookup("NADA", "1", "NOME"), Error);
    EXPECT_THROW(d->lookup("NOME", "1", "NADA"), Error) << "even when nothing matches";
    EXPECT_THROW(d->locate("NADA", "1"), Error);
    EXPECT_THROW(d->locate("  ", "1"), Error);
}

// Repeated exact searches of one column keep an index of the rows: whatever changed in between, each search
// finds the row a scan from the first row finds.
TEST(Searching, RepeatedSearchesFindWhatAScanFinds)
{
    auto d = makePeople();
    // The keys run from 100000 to 100039. The last one is among the probes, so one search has to
    // reach the end of the 44 rows.
    for (int i = 0; i < 40; ++i) // enough rows for an index to be worth keeping
        d->appendRecord({QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), "OUTRO", 1.0, QVariant(), "009001"});
    MemDataSet clone;
    clone.cloneCursor(*d);
    // The reference answer: a plain walk that gives the recNo of the first row whose trimmed key
    // equals the trimmed wanted text, or 0. It uses no search of the dataset, so a stale index
    // cannot influence it. It ends on the first row.
    const auto scan = [&d](const QString &key) {
        const QString wanted = QStringView(key).trimmed().toString();
        int at = 0;
        for (d->first(); !d->eof(); d->next())
            if (QString(d->fieldByName("MATRICULA")->asString()).trimmed() == wanted) {
                at = d->recNo();
                break;
            }
        d->first();
        return at;
    };
    // Besides present keys, the list holds one with trailing blanks, an empty one, near misses
    // such as 000010X, and keys like 000060 that only exist after a later step.
    const QStringList probes = {"000010", "000020", "000030", "000040", "000050", "000060",
                                "000020  ", "", "99", "000010X", "100039"};
    // Compares locate and lookup with the scan for each probe. It is called after each kind of
    // change, so an index not brought up to date shows as a wrong row, a row that is gone or a
    // missing one.
    const auto check = [&](const char *step) {
        for (int round = 0; round < 3; ++round) // the first search scans, later ones use the index
            for (const QString &p : probes) {
                const int expected = scan(p);
                d->first();
                const bool found = d->locate("MATRICULA", p);
                EXPECT_EQ(found, expected != 0) << step << " '" << qPrintable(p) << "'";
                EXPECT_EQ(found ? d->recNo() : 0, expected) << step << " '" << qPrintable(p) << "'";
                EXPECT_EQ(d->lookup("MATRICULA", p, "MATRICULA").isValid(), expected != 0) << step;
            }
    };
    check("as made");
    d->appendRecord({"000050", "NOVO", 1.0, QVariant(), "003001"});
    // A second row with key 000020. Searches must still give the earlier one, row 2, so an index
    // has to keep the first of equal keys and not the last.
    d->appendRecord({"000020", "REPETIDA", 1.0, QVariant(), "003001"});
    check("after inserts");
    d->locate("MATRICULA", "000020");
    d->edit();
    // Row 2 leaves 000020 and becomes 000060. A search for 000020 must now find the repeated row
    // at the end, and 000060, absent so far, must be found at row 2.
    d->fieldByName("MATRICULA")->setValue("000060");
    d->post();
    check("after a key edited");
    d->locate("MATRICULA", "000030");
    // Removing row 3 moves the rows after it up by one, so positions kept from before would be
    // wrong: 000040 goes from row 4 to row 3.
    d->remove();
    check("after a delete");
    // No value changes here, only the order, yet the recNo of the rows does, and with equal keys
    // the first match may be another row.
    d->setIndexFieldNames("NOME");
    check("in another order");
    d->setIndexFieldNames(QString());
    check("in natural order again");
    // A row changed through another cursor over the same rows.
    clone.locate("MATRICULA", "000040");
    clone.edit();
    clone.fieldByName("MATRICULA")->setValue("000010");
    clone.post();
    check("after a write through the clone");
    d->emptyDataSet();
    check("emptied");
    for (int i = 0; i < 40; ++i)
        d->appendRecord({QStringLiteral("2%1").arg(i, 5, 10, QLatin1Char('0')), "OUTRO", 1.0, QVariant(), "009001"});
    // A key searched for and not found in the steps before now exists again, as row 41. An answer
    // of "absent" kept from then would fail here.
    d->appendRecord({"000040", "DE NOVO", 1.0, QVariant(), "003001"});
    check("filled again");
}

TEST(Order, IndexFieldsSortAndFindKey)
{
    auto d = makePeople();
    d->setIndexFieldNames("LOTACAO;NOME");
    EXPECT_EQ(names(*d), QStringList({"MARIA DA SILVA", "maria aparecida", "JOÃO SOUZA", "ANTÔNIO LIMA"}));
    // The order has two fields and only one value is given: findKey accepts the leading part of
    // the key. When it fails, the cursor stays on the row it had.
    EXPECT_TRUE(d->findKey({"001002"}));
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "JOÃO SOUZA");
    EXPECT_FALSE(d->findKey({"003"}));
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "JOÃO SOUZA");

    // A new row takes its place in the order.
    d->appendRecord({"000050", "ZÉ", 1.0, QVariant(), "001001"});
    EXPECT_EQ(d->recNo(), 2) << "texts order by code: upper case first";
    EXPECT_EQ(names(*d).at(1), "ZÉ");

    // The last argument asks for descending order, so the highest SALARIO, 4100, comes first. An
    // empty index name goes back to the order in which rows were added, where findKey has no key
    // to search and throws.
    d->addIndex("SALDESC", "SALARIO", true);
    d->setIndexName("SALDESC");
    d->first();
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "ANTÔNIO LIMA");
    EXPECT_THROW(d->setIndexName("NENHUM"), Error);
    d->setIndexName("");
    EXPECT_EQ(names(*d).first(), "MARIA DA SILVA");
    EXPECT_THROW(d->findKey({"x"}), Error) << "no index";
}

TEST(Filter, HidesRowsAndFollowsTheCondition)
{
    auto d = makePeople();
    QString lotacao = "001001";
    // The condition reads lotacao by reference, but changing the variable does not by itself
    // change which rows are shown: refilter has to be called to apply the condition again.
    d->onFilterRecord = [&](DataSet &ds) { return ds["LOTACAO"]->asString() == lotacao; };
    d->setFiltered(true);
    EXPECT_EQ(names(*d), QStringList({"MARIA DA SILVA", "maria aparecida"}));
    EXPECT_FALSE(d->locate("MATRICULA", "000020")) << "a hidden row is not found";
    lotacao = "002001";
    d->refilter();
    EXPECT_EQ(d->recordCount(), 1);
    d->setFiltered(false);
    EXPECT_EQ(d->recordCount(), 4);
    const QStringList todos = names(*d);

    // Whichever rows the condition hides (none, the first, the last, all), the others keep their order; a row
    // appended and deleted afterwards leaves the source's rows as they were.
    for (const QList<int> &escondidos : QList<QList<int>>{{}, {0}, {3}, {1, 2}, {0, 3}, {0, 1, 2, 3}}) {
        // The names that should remain are worked out from the unfiltered list. Hiding 0 and 3,
        // for instance, leaves JOÃO SOUZA and maria aparecida.
        QStringList esperados;
        for (int i = 0; i < todos.size(); ++i)
            if (!escondidos.contains(i))
                esperados << todos.at(i);
        d->onFilterRecord = [&](DataSet &ds) { return esperados.contains(ds["NOME"]->asString()); };
        d->setFiltered(true);
        EXPECT_EQ(names(*d), esperados) << escondidos.size();
        // The handler refers to esperados, which lives for one turn of the loop, so the filter is
        // switched off before the turn ends. The next turn then applies its own condition from the
        // start.
        d->setFiltered(false);
    }
    d->appendRecord({"000099", "NOVO", 1.0, QVariant(), "001001"});
    ASSERT_TRUE(d->locate("MATRICULA", "000099"));
    d->remove();
    EXPECT_EQ(names(*d), todos);
}

TEST(MasterDetail, DetailFollowsTheMaster)
{
    auto master = makePeople();
    MemDataSet ferias("Qry_Ferias");
    ferias.addFieldDef("MATRICULA", FieldType::String, 6);
    ferias.addFieldDef("ANOFERIAS", FieldType::String, 4);
    ferias.createDataSet();
    ferias.appendRecord({"000010", "2022"});
    ferias.appendRecord({"000020", "2022"});
    ferias.appendRecord({"000010", "2023"});
    int detailScrolls = 0;
    ferias.afterScroll = [&](DataSet &) { ++detailScrolls; };
    // Linking takes effect at once: the master is on 000010, so two of the three rows remain. Each
    // move of the master then narrows the detail again, giving one row for 000020 and none for
    // 000030.
    ferias.setMaster(master.get(), "MATRICULA", "MATRICULA");
    EXPECT_EQ(ferias.recordCount(), 2);
    master->next();
    EXPECT_EQ(ferias.recordCount(), 1);
    EXPECT_EQ(ferias["ANOFERIAS"]->asString(), "2022");
    master->next();
    EXPECT_TRUE(ferias.isEmpty());
    EXPECT_GT(detailScrolls, 0);

    // A new detail row takes the master's key.
    ferias.append();
    EXPECT_EQ(ferias["MATRICULA"]->asString(), "000030");
    ferias["ANOFERIAS"]->setValue("2024");
    ferias.post();
    // Leaves the master's row and comes back, so that the count below shows the row was stored
    // under its key and is found again by the link.
    master->first();
    master->locate("MATRICULA", "000030");
    EXPECT_EQ(ferias.recordCount(), 1);

    // Controls disabled: the detail waits for enableControls.
    master->disableControls();
    master->first();
    EXPECT_EQ(ferias["MATRICULA"]->asString(), "000030");
    master->enableControls();
    EXPECT_EQ(ferias["MATRICULA"]->asString(), "000010");

    // Without a current master row the detail shows nothing, rather than all its rows. These are
    // still there: once the link is cleared, the three first rows and the one added are counted.
    master->close();
    EXPECT_TRUE(ferias.isEmpty());
    ferias.clearMaster();
    EXPECT_EQ(ferias.recordCount(), 4);
    ferias.setMaster(master.get(), "MATRICULA", "MATRICULA");
    EXPECT_THROW(master->setMaster(&ferias, "MATRICULA", "MATRICULA"), Error) << "a loop";
}

TEST(Navigation, BofEofAndMoveBy)
{
    auto d = makePeople();
    EXPECT_TRUE(d->bof());
    EXPECT_FALSE(d->eof());
    // moveBy returns how many rows it really moved, with a sign. From row 1, +2 reaches row 3; +5
    // then finds only one row left and returns 1 with eof set; -10 from row 4 returns -3 with bof
    // set.
    EXPECT_EQ(d->moveBy(2), 2);
    EXPECT_FALSE(d->bof());
    EXPECT_EQ(d->moveBy(5), 1);
    EXPECT_TRUE(d->eof());
    EXPECT_EQ(d->recNo(), 4);
    // Moving on at the end is no error and keeps the last row current.
    d->next();
    EXPECT_EQ(d->recNo(), 4);
    EXPECT_EQ(d->moveBy(-10), -3);
    EXPECT_TRUE(d->bof());
    d->setRecNo(3);
    EXPECT_EQ(d->fieldByName("MATRICULA")->asString(), "000030");

    QStringList backwards;
    // The mirror of the usual forward loop. Reaching the first row with prior does not yet set
    // bof; the step beyond it does. That is why 000010 is still in the list.
    for (d->last(); !d->bof(); d->prior())
        backwards << d->fieldByName("MATRICULA")->asString();
    EXPECT_EQ(backwards, QStringList({"000040", "000030", "000020", "000010"}));
}

TEST(Navigation, BookmarksSurviveOrderChangesButNotDeletion)
{
    auto d = makePeople();
    d->setRecNo(3);
    // A bookmark stands for the row, not its position: row 3 here becomes row 4 when ordered by
    // NOME, and the bookmark still leads to it.
    const Bookmark b = d->bookmark();
    d->first();
    d->setIndexFieldNames("NOME");
    d->gotoBookmark(b);
    EXPECT_EQ(d->fieldByName("MATRICULA")->asString(), "000030");
    d->remove();
    // Once its row is deleted the bookmark does not slip to a neighbour. It turns invalid, and
    // going to it throws, so code that may have deleted rows should ask bookmarkValid first.
    EXPECT_FALSE(d->bookmarkValid(b));
    EXPECT_THROW(d->gotoBookmark(b), Error);
}

TEST(Cursors, SecondCursorReadsAheadWithoutMovingTheDataSet)
{
    auto d = makePeople();
    d->next();
    // The cursor has a position of its own over the dataset's rows. It goes from row 3 to row 4
    // and then past the end, where value gives an invalid QVariant instead of the last row's
    // value, and the dataset is still on row 2.
    Cursor ahead(*d);
    ahead.setRecNo(d->recNo() + 1);
    EXPECT_EQ(ahead.value("MATRICULA").toString(), "000030");
    ahead.next();
    ahead.next();
    EXPECT_TRUE(ahead.eof());
    EXPECT_FALSE(ahead.value("MATRICULA").isValid());
    EXPECT_EQ(d->recNo(), 2);
}

TEST(Cursors, ClonedMemDataSetSharesRows)
{
    auto d = makePeople();
    MemDataSet clone;
    clone.cloneCursor(*d);
    // Order and position belong to each cursor, so only the clone is sorted. The rows are shared,
    // which the salary written through the clone and read from the original shows.
    clone.setIndexFieldNames("NOME");
    clone.first();
    EXPECT_EQ(clone["NOME"]->asString(), "ANTÔNIO LIMA");
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "MARIA DA SILVA");
    clone.edit();
    clone["SALARIO"]->setValue(1.0);
    clone.post();
    d->refresh();
    d->locate("MATRICULA", "000040");
    EXPECT_DOUBLE_EQ(d->fieldByName("SALARIO")->asFloat(), 1.0);
    // Closing the dataset that made the rows must not take them from the clone, which still uses
    // them.
    d->close();
    EXPECT_EQ(clone.recordCount(), 4) << "the clone keeps the rows";
}

// Rows in memory through many removals, inserts and edits, read by a clone, searched and emptied: every row
// there is keeps its values and its place in the natural order.
TEST(MemDataSetTest, RowsStayWhatWasWrittenThroughManyRemovals)
{
    MemDataSet d("d");
    d.addFieldDef("N", FieldType::Integer);
    d.addFieldDef("T", FieldType::String, 8);
    d.createDataSet();
    MemDataSet clone("clone");
    clone.cloneCursor(d);
    // The model the datasets are compared with: the numbers that should be present, in natural
    // order. Each change below is made here too, and T always follows from N as "T" plus the
    // number.
    QList<int> esperado;
    for (int n = 0; n < 600; ++n) {
        d.appendRecord({n, QStringLiteral("T%1").arg(n)});
        esperado << n;
    }
    // Checks both datasets row by row against the model, through the fields and through valueAt. A
    // failed ASSERT inside a lambda leaves only the lambda, so the test goes on to its next step.
    const auto confere = [&](const char *quando) {
        for (MemDataSet *c : {&d, &clone}) {
            // Brings the clone up to date with changes made through the other dataset before its
            // rows are counted.
            c->refresh();
            ASSERT_EQ(c->recordCount(), esperado.size()) << quando;
            int r = 0;
            for (c->first(); !c->eof(); c->next(), ++r) {
                const int n = esperado.at(r);
                ASSERT_EQ(c->fieldByName("N")->asInteger(), n) << quando;
                ASSERT_EQ(c->fieldByName("T")->asString(), QStringLiteral("T%1").arg(n)) << quando;
                ASSERT_EQ(c->valueAt(r, 0).toInt(), n) << quando;
            }
        }
    };
    // Two of every three rows go, one by one, from the middle of the order as well.
    for (int n = 0; n < 600; ++n) {
        // Multiples of 3 stay, so 200 of the 600 rows are left, with gaps spread over the whole
        // range.
        if (n % 3 == 0)
            continue;
        ASSERT_TRUE(d.locate("N", n));
        d.remove();
        esperado.removeOne(n);
    }
    confere("after the removals");
    for (int n = 600; n < 620; ++n) {
        d.appendRecord({n, QStringLiteral("T%1").arg(n)});
        esperado << n;
    }
    // Row 300 survived because it is a multiple of 3. The clone writes back the same values it
    // had, so the model needs no change, but the row goes through a real edit and post.
    ASSERT_TRUE(clone.locate("T", "T300"));
    clone.edit();
    clone.fieldByName("T")->setValue("T300");
    clone.fieldByName("N")->setValue(300);
    clone.post();
    // Removes a row added after the big removal. Searching afterwards for it, and for 1, removed
    // much earlier, must find neither.
    ASSERT_TRUE(d.locate("N", 603));
    d.remove();
    esperado.removeOne(603);
    EXPECT_FALSE(d.locate("N", 603));
    EXPECT_FALSE(d.locate("N", 1));
    confere("after inserts and edits");
    d.emptyDataSet();
    esperado.clear();
    confere("emptied");
    // Uses numbers that existed before the emptying, so rows left over from then would show as a
    // wrong count or a wrong value.
    for (int n = 0; n < 3; ++n) {
        d.appendRecord({n, QStringLiteral("T%1").arg(n)});
        esperado << n;
    }
    confere("filled again");
}

TEST(MemDataSetTest, EmptyAndPersistentFieldsAndDefsErrors)
{
    auto d = makePeople();
    d->emptyDataSet();
    EXPECT_TRUE(d->isEmpty());
    // Emptying removes rows only: the dataset stays open with its five fields.
    EXPECT_EQ(d->fieldCount(), 5);
    EXPECT_THROW(d->addFieldDef("NOME", FieldType::String, 1), Error);

    MemDataSet byFields; // no field defs: the persistent fields define the columns
    byFields.addField("A", FieldType::Integer);
    byFields.addCalcField("B", FieldType::Integer);
    byFields.onCalcFields = [](DataSet &ds) { ds["B"]->setValue(ds["A"]->asInteger() * 2); };
    byFields.createDataSet();
    // Only the data columns are given, and the calculated one is filled by the handler: 21 gives
    // 42.
    byFields.appendRecord({21});
    EXPECT_EQ(byFields["B"]->asInteger(), 42);
    EXPECT_THROW(byFields.addField("C", FieldType::String), Error) << "open";

    MemDataSet none;
    // With neither definitions nor fields there is nothing to make columns from; the failed call
    // must leave the dataset closed.
    EXPECT_THROW(none.createDataSet(), Error);
    EXPECT_FALSE(none.active());
}

TEST(DataSourceTest, SignalsAndDisabledControls)
{
    auto d = makePeople();
    DataSource source(d.get());
    QSignalSpy state(&source, &DataSource::stateChanged);
    QSignalSpy data(&source, &DataSource::dataChanged);
    QSignalSpy reset(&source, &DataSource::dataSetChanged);
    QSignalSpy update(&source, &DataSource::updateData);
    d->edit();
    d->fieldByName("NOME")->setValue("X");
    d->post();
    // One change into Edit and one back to Browse. For dataChanged only a lower limit is checked,
    // so further notices would not fail the test.
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(update.count(), 1);
    EXPECT_GE(data.count(), 2);

    data.clear();
    state.clear();
    d->disableControls();
    for (d->first(); !d->eof(); d->next())
        ;
    // disableControls calls are counted. After the second call, one enableControls is not enough
    // and the source stays silent; the last one gives a single dataSetChanged in place of a notice
    // for each row walked.
    d->disableControls();
    d->enableControls();
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    d->enableControls();
    EXPECT_EQ(reset.count(), 1);

    // The dataset going away leaves the source empty, not dangling.
    d.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(source.state(), State::Inactive);
}

// Rows in memory written by a dataset with calculated fields hold its calculated values after the columns:
// every clone reads the columns as they were posted and its own calculated values, never the writer's, and the
// writer works its values out again whenever it reads a row.
TEST(Cursors, RowsWrittenWithCalculatedValuesReadAsTheirColumnsByEveryClone)
{
    MemDataSet a("a");
    a.addField("A", FieldType::Integer);
    a.addField("B", FieldType::String, 10);
    a.addCalcField("C", FieldType::Integer);
    int k = 0;
    // The result depends on k as well as on A, and k is changed later without touching a row. A
    // value worked out afresh can thus be told from one stored with the row: with k = 0, row 3
    // gives 30.
    a.onCalcFields = [&](DataSet &ds) { ds["C"]->setValue(ds["A"]->asInteger() * 10 + k); };
    a.createDataSet();
    a.appendRecord({1, "x"});
    a.appendRecord({2, "y"});
    a.appendRecord({3, "z"});
    EXPECT_EQ(a["C"]->asInteger(), 30);

    MemDataSet b("b"); // the columns only
    // The clone gets the data columns but not the calculated field, so it has two fields where the
    // writer has three.
    b.cloneCursor(a);
    ASSERT_EQ(b.fieldCount(), 2);
    MemDataSet c("c"); // a calculated field of its own where `a` keeps C
    // Added before cloneCursor, because fields cannot be added to an open dataset. D takes index
    // 2, the same place C has in the writer, so reading the writer's stored value there by mistake
    // would give a number instead of "x!".
    c.addCalcField("D", FieldType::String, 10);
    c.onCalcFields = [](DataSet &ds) { ds["D"]->setValue(ds["B"]->asString() + QLatin1Char('!')); };
    c.cloneCursor(a);
    ASSERT_EQ(c.fieldCount(), 3);
    const QStringList esperado = {"x", "y", "z"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(b.valueAt(r, 0).toInt(), r + 1);
        EXPECT_EQ(b.valueAt(r, 1).toString(), esperado.at(r));
        EXPECT_EQ(c.valueAt(r, 2).toString(), esperado.at(r) + QLatin1Char('!'));
    }
    EXPECT_TRUE(c.locate("B", "y"));
    EXPECT_EQ(c["D"]->asString(), "y!");
    EXPECT_EQ(c.lookup("A", 3, "D").toString(), "z!");
    // Ordering by a calculated field uses this clone's own values, x! to z!, so the last row is
    // the one with A = 3.
    c.setIndexFieldNames("D");
    c.last();
    EXPECT_EQ(c["A"]->asInteger(), 3);
    c.setIndexFieldNames("");

    // A row written by a clone without calculated fields, then read by the writer.
    b.first();
    b.edit();
    b["A"]->setValue(5);
    b.post();
    // From here a value still calculated with k = 0 would be wrong: A = 5 must give 51, and the
    // third row, which nobody wrote to, 31.
    k = 1;
    a.first();
    EXPECT_EQ(a["C"]->asInteger(), 51);
    EXPECT_EQ(a.valueAt(2, 2).toInt(), 31);
    EXPECT_TRUE(a.locate("C", 21)) << "a search by a calculated value works it out for each row";
    // 21 is 2 * 10 + 1, so the search has to stop on the second row.
    EXPECT_EQ(a["B"]->asString(), "y");
    EXPECT_EQ(c.lookup("B", "x", "D").toString(), "x!");
    c.first();
    EXPECT_EQ(c["A"]->asInteger(), 5);
}

// An edit of a row kept in memory changes nothing any reader sees until it is posted; a cancel puts back the
// row as stored, and the next edit starts from it.
TEST(DataSetEditing, AnEditOfARowInMemoryIsSeenOnlyOnceItIsPosted)
{
    auto d = makePeople();
    MemDataSet outro;
    outro.cloneCursor(*d);
    // The second pass repeats the edit after a cancel. It would fail if the values given up in the
    // first pass were still there when the next edit began.
    for (int vez = 0; vez < 2; ++vez) {
        d->first();
        d->edit();
        d->fieldByName("NOME")->setValue("ALTERADO");
        d->fieldByName("SALARIO")->setValue(1.0);
        EXPECT_EQ(d->fieldByName("NOME")->asString(), "ALTERADO");
        outro.first();
        EXPECT_EQ(outro.fieldByName("NOME")->asString(), "MARIA DA SILVA");
        EXPECT_EQ(outro.valueAt(0, 1).toString(), "MARIA DA SILVA");
        // Even the dataset that is editing searches the stored rows: lookup gives the old name
        // while the field itself already shows ALTERADO.
        EXPECT_EQ(d->lookup("MATRICULA", "000010", "NOME").toString(), "MARIA DA SILVA");
        d->cancel();
        EXPECT_EQ(d->fieldByName("NOME")->asString(), "MARIA DA SILVA");
        EXPECT_DOUBLE_EQ(d->fieldByName("SALARIO")->asFloat(), 1500.5);
    }
    d->edit();
    d->fieldByName("NOME")->setValue("POSTADO");
    d->post();
    outro.first();
    EXPECT_EQ(outro.fieldByName("NOME")->asString(), "POSTADO");
    // The new edit starts from the posted row. SALARIO is still 1500.5, so the 1.0 written in the
    // cancelled edits did not get in with the post of NOME.
    d->edit();
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "POSTADO");
    EXPECT_DOUBLE_EQ(d->fieldByName("SALARIO")->asFloat(), 1500.5);
    d->cancel();
}

// In-memory rows shared by clones: an edit starts from what any clone last wrote, and a row a clone removed is
// gone; calculated fields follow every edit and post.
TEST(Cursors, EditsStartFromTheLatestWriteOfAnyClone)
{
    MemDataSet d("d");
    d.addFieldDef("A", FieldType::Integer);
    d.addFieldDef("B", FieldType::String, 10);
    d.createDataSet();
    d.appendRecord({1, "x"});
    d.appendRecord({2, "y"});
    MemDataSet c("c");
    c.cloneCursor(d);
    d.first();
    c.first();
    c.edit();
    c.fieldByName("B")->setValue("z");
    c.post();
    // No refresh is called: edit itself takes the row as it is stored now. Starting from the older
    // copy would bring back "x" in B when A is posted, undoing the clone's write.
    d.edit();
    EXPECT_EQ(d.fieldByName("B")->asString(), "z");
    d.fieldByName("A")->setValue(7);
    d.post();
    // Each round has to start from the value posted in the one before: 7 becomes 8, 9 and then 10.
    // B must come through all of them unchanged.
    for (int i = 0; i < 3; ++i) {
        d.edit();
        d.fieldByName("A")->setValue(d.fieldByName("A")->asInteger() + 1);
        d.post();
    }
    EXPECT_EQ(d.fieldByName("A")->asInteger(), 10);
    EXPECT_EQ(d.fieldByName("B")->asString(), "z");
    c.first();
    EXPECT_EQ(c.fieldByName("A")->asInteger(), 10);
    c.remove();
    // The row was removed through the clone while this dataset still stood on it. The edit does
    // not bring the old values back: the field reads as null.
    d.edit();
    EXPECT_TRUE(d.fieldByName("A")->isNull());
    d.cancel();

    MemDataSet m("m");
    m.addField("X", FieldType::Integer);
    m.addCalcField("Y", FieldType::Integer);
    int k = 0;
    m.onCalcFields = [&](DataSet &ds) {
        ds.fieldByName("Y")->setValue(ds.fieldByName("X")->asInteger() * 10 + k);
    };
    m.createDataSet();
    m.appendRecord({1});
    EXPECT_EQ(m.fieldByName("Y")->asInteger(), 10);
    // Changed between the steps to show when the calculation runs again: edit gives 1 * 10 + 1 =
    // 11, and after the post, with X at 2 and k at 2, the value is 22 and not one kept from the
    // edit.
    k = 1;
    m.edit();
    EXPECT_EQ(m.fieldByName("Y")->asInteger(), 11);
    m.fieldByName("X")->setValue(2);
    k = 2;
    m.post();
    EXPECT_EQ(m.fieldByName("Y")->asInteger(), 22);
}
