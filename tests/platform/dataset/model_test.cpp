// The grid model: what it shows, how edits go through the dataset, how it follows row changes, and that a
// large source is read only where it is looked at.
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/memdataset.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ds;

namespace {

// Three rows in a fixed order, ANA, PEDRO and LIA, with sex codes "2", "1" and empty. MATRICULA is
// hidden, so the model's columns are 0 NOMEDEP, 1 SEXO and 2 VALOR. The tests address cells by
// these positions, so a new field, row or change of order here shifts their expectations.
std::unique_ptr<MemDataSet> makeDependants()
{
    auto d = std::make_unique<MemDataSet>(QStringLiteral("Tab_Dependentes"));
    d->addField("MATRICULA", FieldType::String, 6)->visible = false;
    d->addField("NOMEDEP", FieldType::String, 30)->setDisplayLabel("Nome");
    d->addField("SEXO", FieldType::String, 1)->setDisplayLabel("Sexo");
    d->addField("VALOR", FieldType::Float, 10, 2);
    Field *sexo = d->fieldByName("SEXO");
    // Anything other than "1" or "2" falls to the last branch, including the empty code in LIA's
    // row.
    sexo->onGetText = [](const Field &f, bool) {
        return f.asString() == "1"   ? QStringLiteral("MASCULINO")
               : f.asString() == "2" ? QStringLiteral("FEMININO")
                                     : QStringLiteral("NÃO ESPECIFICADO");
    };
    // The reverse mapping, from shown text to stored code. The match is exact and case sensitive,
    // and the thrown text is what a test expects to receive through editFailed.
    sexo->onSetText = [](Field &f, const QString &text) {
        if (text == "MASCULINO")
            f.setValue("1");
        else if (text == "FEMININO")
            f.setValue("2");
        else
            throw Error("Valor Inválido");
    };
    d->createDataSet();
    // Values follow the order in which the fields were added, hidden MATRICULA included.
    d->appendRecord({"000010", "ANA", "2", 10.0});
    d->appendRecord({"000010", "PEDRO", "1", 20.0});
    d->appendRecord({"000010", "LIA", "", 30.0});
    d->first();
    return d;
}

// Rows made on demand, counting the reads.
class CountingRows : public DataSet {
public:
    explicit CountingRows(int rows) : m_rows(rows) {}
    // Closing has to start here: once the base destructor runs, virtual calls no longer reach this
    // class's closeSource().
    ~CountingRows() override { closeOnDestroy(); }
    // Mutable because readRow() is const and still has to count.
    mutable int reads = 0;

protected:
    QList<FieldDef> openSource() override
    {
        return {{"RECNO", FieldType::Integer, 0, 0}, {"NOME", FieldType::String, 20, 0}};
    }
    // Hands out keys 1 to m_rows without building a record, so row index i has key i + 1 and the
    // read counter stays untouched.
    QList<RowKey> sourceRows() override
    {
        QList<RowKey> keys;
        keys.reserve(m_rows);
        for (int i = 1; i <= m_rows; ++i)
            keys.append(i);
        return keys;
    }
    // The values must stand in the order of the fields given by openSource().
    QVariantList readRow(RowKey key) const override
    {
        ++reads;
        return {int(key), QStringLiteral("NOME %1").arg(key)};
    }
    void closeSource() override {}

private:
    int m_rows;
};

} // namespace

TEST(DataSetModelTest, ShowsVisibleFieldsWithLabelsAndTranslatedTexts)
{
    auto d = makeDependants();
    // The model gets a bare pointer, so the dataset is declared first and is destroyed after it.
    DataSetModel model(d.get());
    // Stays attached for the whole test and aborts it as soon as the model breaks the Qt model
    // contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "VALOR");
    EXPECT_EQ(model.columnOf("SEXO"), 1);
    EXPECT_EQ(model.columnOf("MATRICULA"), -1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "FEMININO");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "NÃO ESPECIFICADO");
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole).toString(), "PEDRO");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(d->recNo(), 1) << "reading cells does not move the dataset";
}

TEST(DataSetModelTest, EditsGoThroughTheDataSetAndARefusalKeepsTheValue)
{
    auto d = makeDependants();
    DataSetModel model(d.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy failed(&model, &DataSetModel::editFailed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    int posts = 0;
    bool refuse = false;
    // Counts each attempt, refused ones too. The captures are by reference, so setting refuse
    // later changes what the next post does.
    d->beforePost = [&](DataSet &) {
        ++posts;
        if (refuse)
            throw Abort();
    };

    // One setData() call covers the whole edit: the text becomes code "2", the record is posted,
    // and the dataset ends on the edited row. Model row 1 is recNo 2, since recNo counts from 1.
    EXPECT_TRUE(model.setData(model.index(1, 1), "FEMININO"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(d->state(), State::Browse);
    EXPECT_EQ(d->recNo(), 2);
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "2");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "FEMININO");
    EXPECT_GE(changed.count(), 1);

    refuse = true;
    EXPECT_FALSE(model.setData(model.index(2, 0), "OUTRO NOME"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "LIA");
    EXPECT_EQ(d->state(), State::Browse);
    EXPECT_EQ(failed.count(), 0) << "a silent abort shows nothing";

    refuse = false;
    // Lower case matches neither text, so onSetText throws and its message arrives as the first
    // argument of editFailed.
    EXPECT_FALSE(model.setData(model.index(0, 1), "feminino"));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Valor Inválido");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "FEMININO");

    // Text that is no number is refused for a Float field. The spy was not cleared, so this is the
    // second failure.
    EXPECT_FALSE(model.setData(model.index(0, 2), "abc"));
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10");

    d->fieldByName("VALOR")->readOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 2), "5"));
}

TEST(DataSetModelTest, FollowsRowsInsertedRemovedAndRebuilt)
{
    auto d = makeDependants();
    DataSetModel model(d.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // A record being inserted shows as a last row until it is posted (it then becomes a stored row) or
    // cancelled.
    d->append();
    EXPECT_EQ(model.rowCount(), 4);
    d->fieldByName("NOMEDEP")->setAsString("ANA");
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "ANA");
    // Writing to the pending row changes the record still being inserted, which is why cancel()
    // can then discard "EVA" and bring the count back to 3.
    EXPECT_TRUE(model.setData(model.index(3, 0), "EVA"));
    EXPECT_EQ(d->fieldByName("NOMEDEP")->asString(), "EVA");
    d->cancel();
    EXPECT_EQ(model.rowCount(), 3);
    // Drops the signals of the cancelled insert, so that the counts below belong to appendRecord()
    // alone.
    inserted.clear();
    removed.clear();

    d->appendRecord({"000010", "RUI", "1", 1.0});
    EXPECT_EQ(inserted.count(), 2); // the new record's row, then the stored row
    EXPECT_EQ(removed.count(), 1);  // in place of the new record's row
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "RUI");

    removed.clear();
    d->first();
    d->remove();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "PEDRO");

    d->onFilterRecord = [](DataSet &ds) { return ds["SEXO"]->asString() == "1"; };
    d->setFiltered(true);
    // The reset spy is never cleared, so this also proves that the inserts and the removal above
    // caused no reset.
    EXPECT_EQ(reset.count(), 1);
    // PEDRO, LIA and RUI are left after the removal, and only PEDRO and RUI have code "1".
    EXPECT_EQ(model.rowCount(), 2);

    // Many changes with controls disabled: one rebuild at the end.
    d->disableControls();
    d->setFiltered(false);
    d->appendRecord({"000010", "BIA", "2", 1.0});
    // The model still shows the filtered rows. After enableControls() it has PEDRO, LIA, RUI and
    // BIA.
    EXPECT_EQ(model.rowCount(), 2);
    d->enableControls();
    EXPECT_EQ(model.rowCount(), 4);

    d->close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    d->createDataSet();
    // Three columns rather than four: MATRICULA's hidden setting survives closing and creating
    // again.
    EXPECT_EQ(model.columnCount(), 3);
}

TEST(DataSetModelTest, LargeSourceIsReadOnlyWhereLookedAt)
{
    CountingRows rows(50000);
    rows.open();
    DataSetModel model(&rows);
    EXPECT_EQ(model.rowCount(), 50000);
    // Taken after rowCount(), so the limit below covers opening, attaching the model and counting
    // the rows.
    const int afterOpen = rows.reads;
    EXPECT_LT(afterOpen, 10);
    EXPECT_EQ(model.data(model.index(49999, 1)).toString(), "NOME 50000");
    EXPECT_EQ(model.data(model.index(49999, 0)).toString(), "50000");
    // Row index 49999 has key 50000. Its second cell must come from the record fetched for the
    // first, or the difference would be 2.
    EXPECT_LE(rows.reads - afterOpen, 1) << "cells of one row share one read";
    EXPECT_TRUE(rows.locate("RECNO", 25000));
    // Keys start at 1 and have no gaps, so the record with RECNO 25000 is also at position 25000.
    EXPECT_EQ(rows.recNo(), 25000);
}
