/*
 * Exercises the data-bound widgets, the dataset actions and the edit mask translation against
 * small datasets built in the tests. Most tests bind a control to a field through a shared data
 * source, drive it with key clicks, clicks or signals emitted by hand, and then compare three
 * things: the dataset's state, the stored column and what the control shows. Typed text stays in
 * the control until a post or a loss of focus hands it to the field, whose text hooks may refuse
 * it. Messages meant for the operator are read back from a scripted log, so a test can tell one
 * refusal from two.
 */
#include "ui/base/dbcontrols.h"

#include "common/messages.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"
#include "platform/xbase/table.h"
#include "ui/base/editmask.h"
#include "ui_test_support.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ds::FieldType;
using ds::State;

// CODIGO, NOME (10), SEXO stored "M"/"F" and shown "Masculino"/"Feminino" (an unknown caption is refused),
// ATIVO (Boolean), OBS (memo), CPF (11 digits, masked), LOTACAO (a key into a list of departments).
class BoundControlsTest : public ::testing::Test {
protected:
    // The application object must exist before a test builds a widget. The dataset is rebuilt for
    // each test with its cursor on ANA, and the field hooks and the mask are in place before a
    // control binds, so the first text shown is already the translated one.
    void SetUp() override
    {
        uitest::ensureApp();
        d = std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Teste"));
        d->addFieldDef("CODIGO", FieldType::String, 6);
        d->addFieldDef("NOME", FieldType::String, 10);
        d->addFieldDef("SEXO", FieldType::String, 1);
        d->addFieldDef("ATIVO", FieldType::Boolean);
        d->addFieldDef("OBS", FieldType::Memo);
        d->addFieldDef("CPF", FieldType::String, 11);
        d->addFieldDef("LOTACAO", FieldType::String, 6);
        d->createDataSet();
        d->appendRecord({"000001", "ANA", "F", true, "linha 1\r\nlinha 2", "12345678901", "001000"});
        // The null OBS, CPF and LOTACAO give the tests a record with nothing to show: moving to
        // BRUNO yields a blank mask and a lookup with no row chosen.
        d->appendRecord({"000002", "BRUNO", "M", false, QVariant(), QVariant(), QVariant()});
        ds::Field *sexo = d->fieldByName("SEXO");
        // Turns the stored code into its caption. A value other than M or F, a null included,
        // shows as an empty text.
        sexo->onGetText = [](const ds::Field &f, bool) {
            const QString v = f.asString();
            return v == "M" ? QStringLiteral("Masculino") : v == "F" ? QStringLiteral("Feminino") : QString();
        };
        // Reverse of the getter. An unknown caption throws before setValue is reached, so the
        // column keeps its former code and the exception's text becomes the operator's message.
        sexo->onSetText = [](ds::Field &f, const QString &text) {
            if (text == "Masculino")
                f.setValue("M");
            else if (text == "Feminino")
                f.setValue("F");
            else
                throw std::runtime_error("Valor do Campo [SEXO] Inválido!");
        };
        // The 0 in the mask's second part keeps the punctuation out of the stored value, which is
        // why 11 digits fit a column of width 11 although 14 characters are displayed.
        d->fieldByName("CPF")->editMask = QStringLiteral("000\\.000\\.000\\-00;0;_");
        d->first();
        source = std::make_unique<ds::DataSource>(d.get());
    }

    // Declared before the data source, which is given a raw pointer to it: members are destroyed
    // in reverse order, so the source goes first.
    std::unique_ptr<ds::MemDataSet> d;
    std::unique_ptr<ds::DataSource> source;
    krd::ScriptedMessages messages;
};

TEST_F(BoundControlsTest, EditShowsTheRecordAndTypingEditsAndPostsThroughTheAction)
{
    krd::DBEdit nome;
    nome.setDataSource(source.get());
    nome.setDataField("NOME");
    EXPECT_EQ(nome.text(), "ANA");
    // The limit comes from the width of the NOME column, not from a call made here.
    EXPECT_EQ(nome.maxLength(), 10);

    d->next();
    EXPECT_EQ(nome.text(), "BRUNO"); // follows the cursor

    // The key lands after the existing text, so BRUNO becomes BRUNOX. Entering edit state makes
    // the dataset notify its controls, and a control that reloaded its text at that moment would
    // lose the X.
    QTest::keyClicks(&nome, "X");
    EXPECT_EQ(d->state(), State::Edit);                     // the typed key put the dataset into edit
    EXPECT_EQ(nome.text(), "BRUNOX");                       // and was not lost to the dataset's notices
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "BRUNO"); // not written before the post

    krd::DataSetAction post(krd::DataSetAction::Post, "Gravar");
    post.setDataSource(source.get());
    EXPECT_TRUE(post.isEnabled());
    // Executing the action makes the control hand over its pending text before the record is
    // posted; until then the field still reads BRUNO.
    EXPECT_TRUE(post.execute());
    EXPECT_EQ(d->state(), State::Browse);
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "BRUNOX");
    EXPECT_TRUE(messages.log().isEmpty());
}

TEST_F(BoundControlsTest, APostStartedByCodeStillTakesTheTypedText)
{
    krd::DBEdit nome;
    nome.setDataSource(source.get());
    nome.setDataField("NOME");
    QTest::keyClicks(&nome, "Z");
    // No action is involved here: posting on the dataset itself must also collect the pending text
    // from the bound control.
    d->post();
    EXPECT_EQ(d->fieldByName("NOME")->asString(), "ANAZ");
}

TEST_F(BoundControlsTest, RefusedEntryStopsThePostAndKeepsTheColumn)
{
    krd::DBComboBox sexo;
    sexo.setEditable(true);
    sexo.addItems({"Masculino", "Feminino"});
    sexo.setDataSource(source.get());
    sexo.setDataField("SEXO");
    EXPECT_EQ(sexo.currentText(), "Feminino");

    // Selecting the text first makes the typing replace Feminino; otherwise the keys would be
    // added to it.
    sexo.lineEdit()->selectAll();
    QTest::keyClicks(sexo.lineEdit(), "Outro");
    EXPECT_EQ(d->state(), State::Edit);

    krd::DataSetAction post(krd::DataSetAction::Post, "Gravar");
    post.setDataSource(source.get());
    // The exception thrown by the field's setter does not leave execute(): it comes back as false,
    // with its text logged once under number 6.
    EXPECT_FALSE(post.execute());
    ASSERT_EQ(messages.log().size(), 1);
    EXPECT_EQ(messages.log().first(), (krd::ScriptedMessages::Entry{6, "Valor do Campo [SEXO] Inválido!"}));
    EXPECT_EQ(d->state(), State::Edit);                 // still editing: the operator corrects or cancels
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "F"); // the column kept its value
    EXPECT_EQ(sexo.currentText(), "Outro");             // and the operator's text is still there

    // Choosing a caption from the list stores its code at once.
    sexo.setEditable(false);
    sexo.setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, so setCurrentIndex alone would
    // write nothing; the signal is emitted by hand to stand for that choice.
    Q_EMIT sexo.activated(0);
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "M");
    // The refused post left the record in edit, so the corrected value can be posted without
    // calling edit again.
    EXPECT_TRUE(post.execute());
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "M");
}

TEST_F(BoundControlsTest, LeavingAnEditWritesItAndARefusalBringsTheFocusBack)
{
    QWidget form;
    auto *sexo = new krd::DBEdit(&form);
    auto *nome = new krd::DBEdit(&form);
    sexo->setDataSource(source.get());
    sexo->setDataField("SEXO");
    nome->setDataSource(source.get());
    nome->setDataField("NOME");
    form.show();
    form.activateWindow();
    // Focus events reach the widgets only while their window is active, and the writes checked
    // below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    sexo->setFocus();
    EXPECT_EQ(sexo->text(), "Feminino");
    sexo->selectAll();
    QTest::keyClicks(sexo, "Masculino");
    // Moving the focus makes the first edit lose it, and that alone writes the field: Masculino
    // passes through the setter and is stored as M, with no post.
    nome->setFocus(); // leaving writes the caption's code
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "M");
    EXPECT_EQ(sexo->text(), "Masculino");

    sexo->setFocus();
    sexo->selectAll();
    QTest::keyClicks(sexo, "Outro");
    nome->setFocus();
    // The focus is checked only after pending events have run, so a return of the focus that was
    // queued during the focus change is seen too.
    QCoreApplication::processEvents();
    // Exactly one entry: bringing the focus back must not report the same refusal again.
    EXPECT_EQ(messages.log(), (QList<krd::ScriptedMessages::Entry>{{6, "Valor do Campo [SEXO] Inválido!"}}));
    EXPECT_EQ(QApplication::focusWidget(), sexo);
    EXPECT_EQ(sexo->text(), "Outro");
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "M");
}

TEST_F(BoundControlsTest, ACheckThatRefusesAPostPutsTheFocusOnTheColumnInFault)
{
    QWidget form;
    auto *codigo = new krd::DBEdit(&form);
    auto *nome = new krd::DBEdit(&form);
    codigo->setDataSource(source.get());
    codigo->setDataField("CODIGO");
    nome->setDataSource(source.get());
    nome->setDataField("NOME");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The hook shows its own message, asks the field to focus the control bound to it, and only
    // then aborts. SilentAbort stops the post without a message of its own, so the log ends with
    // the single entry numbered 4.
    d->beforePost = [](ds::DataSet &ds) {
        if (ds.fieldByName("NOME")->asString().size() > 3) {
            krd::Mensagem(4, "Nome longo");
            ds.fieldByName("NOME")->focusControl();
            throw krd::SilentAbort();
        }
    };

    codigo->setFocus();
    d->edit();
    // Set by code while the focus is on CODIGO, so the later move to NOME can only come from the
    // hook. ANABELA has 7 characters, over the hook's limit of 3.
    d->fieldByName("NOME")->setValue("ANABELA");
    krd::DataSetAction post(krd::DataSetAction::Post, "Gravar");
    post.setDataSource(source.get());
    EXPECT_FALSE(post.execute());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nome);
    EXPECT_EQ(d->state(), State::Edit);
    EXPECT_EQ(messages.log(), (QList<krd::ScriptedMessages::Entry>{{4, "Nome longo"}}));
}

TEST_F(BoundControlsTest, MaskedEditStoresOnlyTheTypedDigits)
{
    krd::DBEdit cpf;
    cpf.setDataSource(source.get());
    cpf.setDataField("CPF");
    EXPECT_EQ(cpf.displayText(), "123.456.789-01");

    d->next(); // empty CPF
    EXPECT_EQ(cpf.displayText(), "___.___.___-__");
    // Typing starts at the cursor, so it goes to the first blank. The eleven digits then fill the
    // mask and step over its points and dash.
    cpf.setCursorPosition(0);
    QTest::keyClicks(&cpf, "98765432100");
    EXPECT_EQ(cpf.displayText(), "987.654.321-00");
    d->post();
    EXPECT_EQ(d->fieldByName("CPF")->asString(), "98765432100");
}

TEST_F(BoundControlsTest, MemoKeepsTheStoredLineBreaks)
{
    krd::DBMemo obs;
    obs.setDataSource(source.get());
    obs.setDataField("OBS");
    // The text widget separates lines with a bare \n, while the column holds \r\n. The control
    // converts in both directions, so the check after the post finds \r\n at the old break and at
    // the new one.
    EXPECT_EQ(obs.toPlainText(), "linha 1\nlinha 2");
    obs.moveCursor(QTextCursor::End);
    QTest::keyClick(&obs, Qt::Key_Return);
    QTest::keyClicks(&obs, "linha 3");
    EXPECT_EQ(d->state(), State::Edit);
    d->post();
    EXPECT_EQ(d->fieldByName("OBS")->asString(), "linha 1\r\nlinha 2\r\nlinha 3");
}

TEST_F(BoundControlsTest, CheckBoxAndRadioGroupWriteOnClick)
{
    krd::DBCheckBox ativo;
    ativo.setDataSource(source.get());
    ativo.setDataField("ATIVO");
    EXPECT_TRUE(ativo.isChecked());
    // A click writes to the field at once, unlike typed text, which waits for a post or for the
    // focus to leave.
    ativo.click();
    EXPECT_EQ(d->state(), State::Edit);
    EXPECT_FALSE(d->fieldByName("ATIVO")->asBoolean());

    krd::DBRadioGroup sexo;
    sexo.setDataSource(source.get());
    sexo.setDataField("SEXO");
    sexo.setItems({"Masculino", "Feminino"});
    // The stored F is matched through its caption: Feminino is item 1. Clicking button 0 takes the
    // opposite way, from Masculino to M.
    EXPECT_EQ(sexo.itemIndex(), 1);
    sexo.button(0)->click();
    EXPECT_EQ(d->fieldByName("SEXO")->asString(), "M");
    // One cancel undoes both changes, since they belong to the same edited record, and both
    // controls must reload from it.
    d->cancel();
    EXPECT_EQ(sexo.itemIndex(), 1);
    EXPECT_TRUE(ativo.isChecked());
}

TEST_F(BoundControlsTest, LookupComboWritesTheKeyOfTheChosenRow)
{
    // The list dataset and its source are declared before the combo, so they outlive it.
    ds::MemDataSet lotacoes("Qry_Lotacoes");
    lotacoes.addFieldDef("CODIGO", FieldType::String, 6);
    lotacoes.addFieldDef("DESCRICAO", FieldType::String, 30);
    lotacoes.createDataSet();
    lotacoes.appendRecord({"001000", "SECRETARIA DE ADMINISTRAÇÃO"});
    lotacoes.appendRecord({"002000", "SECRETARIA DE SAÚDE"});
    ds::DataSource lista(&lotacoes);

    krd::DBLookupComboBox combo;
    combo.setDataSource(source.get());
    combo.setDataField("LOTACAO");
    combo.setListSource(&lista);
    combo.setKeyField("CODIGO");
    combo.setListField("DESCRICAO");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "SECRETARIA DE ADMINISTRAÇÃO");

    // Emitted by hand as if the operator had picked row 1. The combo's own index is not set here,
    // so the index checked below shows that it follows the key written to the field.
    Q_EMIT combo.activated(1);
    EXPECT_EQ(d->state(), State::Edit);
    EXPECT_EQ(d->fieldByName("LOTACAO")->asString(), "002000");
    EXPECT_EQ(combo.currentIndex(), 1);

    d->post();
    // BRUNO's LOTACAO is null and matches no key, so no row is selected rather than the former one
    // staying.
    d->next(); // no department
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(BoundControlsTest, ReadOnlyDataSetPutsTheOldTextBack)
{
    d->setReadOnly(true);
    krd::DBEdit nome;
    nome.setDataSource(source.get());
    nome.setDataField("NOME");
    EXPECT_TRUE(nome.isReadOnly());
    // A read-only line edit accepts no typed keys, so the signal is emitted directly to reach the
    // control's handling of an edit the dataset does not allow.
    Q_EMIT nome.textEdited("QUALQUER");
    EXPECT_EQ(nome.text(), "ANA");
    EXPECT_EQ(d->state(), State::Browse);

    d->close(); // a closed dataset shows nothing
    EXPECT_EQ(nome.text(), "");
}

TEST_F(BoundControlsTest, GridAndCursorFollowEachOther)
{
    krd::DBGrid grid;
    grid.setDataSource(source.get());
    ASSERT_NE(grid.dataSetModel(), nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    d->last();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // Model rows count from 0 and record numbers from 1, so choosing row 0 moves the dataset to
    // record 1.
    grid.setCurrentIndex(grid.model()->index(0, 1));
    EXPECT_EQ(d->recNo(), 1);

    // Re-pointed at another dataset, the grid shows it.
    ds::MemDataSet outro("Qry_Outro");
    outro.addFieldDef("X", FieldType::String, 3);
    outro.createDataSet();
    outro.appendRecord({"a"});
    source->setDataSet(&outro);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.model()->columnCount(), 1);
    // The source outlives this test's local dataset, and so does the grid, so the source is
    // pointed back before that dataset is destroyed.
    source->setDataSet(d.get());
}

TEST_F(BoundControlsTest, ActionsAreEnabledAsTheStateAllows)
{
    using K = krd::DataSetAction;
    std::vector<std::unique_ptr<K>> actions;
    for (K::Kind k :
         {K::Insert, K::Delete, K::Edit, K::Post, K::Cancel, K::First, K::Prior, K::Next, K::Last})
        actions.push_back(std::make_unique<K>(k, "a"));
    for (auto &a : actions)
        a->setDataSource(source.get());
    // Gives one digit per action in the order of the list above, 1 for enabled. For example,
    // 111000011 means that Insert, Delete, Edit, Next and Last are available while Post, Cancel,
    // First and Prior are not.
    auto enabled = [&] {
        QString out;
        for (auto &a : actions)
            out += a->isEnabled() ? '1' : '0';
        return out;
    };
    //              I D E P C F P N L
    d->first();
    EXPECT_EQ(enabled(), "111000011") << "browsing the first row";
    d->last();
    // Steps beyond the last record, so that the end of the data is reached and Next and Last go
    // off while First and Prior stay on.
    d->next();
    EXPECT_EQ(enabled(), "111001100") << "past the last row";
    // Editing turns Insert and Edit off and Post and Cancel on; Delete stays available, and so do
    // First and Prior at this position.
    d->edit();
    EXPECT_EQ(enabled(), "010111100") << "editing";
    d->cancel();
    d->close();
    EXPECT_EQ(enabled(), "000000000") << "closed";
}

// A record another workstation (here: another table object) is editing: typing into the bound control and
// the edit action are refused with the operator's message naming the record, the control shows the stored
// text again, and once the other edit ends the operator's retry goes through.
TEST(RecordInUse, TheRefusalIsShownAndTheOperatorCanRetry)
{
    uitest::ensureApp();
    krd::ScriptedMessages messages;
    QTemporaryDir dir;
    xbase::Table::create(dir.filePath("BANCOS.DBF"), {{"NOME", xbase::FieldType::Character, 10, 0}})
        ->append({QStringLiteral("ANA")});
    auto open = [&] {
        auto t = std::make_unique<ds::Table>(QStringLiteral("Tbl_Bancos"));
        t->setDatabaseName(dir.path());
        t->setTableName(QStringLiteral("BANCOS"));
        t->open();
        return t;
    };
    // Two separate table objects over the same DBF file stand for two workstations, so the edit
    // begun on one must block the other although both live in this process.
    auto mine = open(), other = open();
    other->edit();
    ds::DataSource source(mine.get());
    krd::DBEdit nome;
    nome.setDataSource(&source);
    nome.setDataField("NOME");
    krd::DataSetAction edit(krd::DataSetAction::Edit, "Alterar");
    edit.setDataSource(&source);
    const QString refusal =
        QStringLiteral("O registro 1 do arquivo BANCOS.DBF está sendo alterado em outra estação ou janela.\n"
                       "Tente novamente quando a alteração terminar.");

    QTest::keyClicks(&nome, "X");
    EXPECT_EQ(mine->state(), State::Browse);
    EXPECT_EQ(nome.text(), "ANA");
    EXPECT_FALSE(edit.execute());
    // Two equal entries, one from the typed key and one from the action: each attempt reports its
    // own refusal.
    EXPECT_EQ(messages.log(), (QList<krd::ScriptedMessages::Entry>{{6, refusal}, {6, refusal}}));

    other->cancel();
    // Cleared so that the empty log checked at the end speaks only for the retry.
    messages.clear();
    QTest::keyClicks(&nome, "X");
    EXPECT_EQ(mine->state(), State::Edit);
    mine->post();
    EXPECT_TRUE(messages.log().isEmpty());
    // Read through a newly opened table, so the check covers what was written to the file and not
    // what the first object holds in memory.
    EXPECT_EQ(xbase::Table::open(dir.filePath("BANCOS.DBF"))->value(1, 0), QVariant("ANAX"));
}

TEST(EditMaskTest, TranslatesMasksAndValues)
{
    // A mask in the dataset's notation, the Qt input mask expected from it, a text as the control
    // displays it, and the value to be stored for that text.
    struct Case {
        const char *mask;
        const char *inputMask;
        const char *displayed;
        const char *value;
    };
    // The digit symbols swap meaning: 0 demands a digit in the source mask but is optional in Qt,
    // where 9 demands one, so 99/99/0000 becomes 00/00/9999. A second part of 0 drops literals and
    // unfilled places, turning 123.45_.___-__ into 12345; with 1 the literals stay and blanks
    // become spaces, so an empty date is stored as two slashes among spaces.
    const Case cases[] = {
        {"000\\.000\\.000\\-00;0;_", "999.999.999-99;_", "123.456.789-01", "12345678901"},
        {"000\\.000\\.000\\-00;0;_", "999.999.999-99;_", "123.45_.___-__", "12345"},
        {"!99/99/0000;1;_", "00/00/9999;_", "12/03/2007", "12/03/2007"},
        {"!99/99/0000;1;_", "00/00/9999;_", "__/__/____", "  /  /    "},
        {"9999/9999;0;_", "0000/0000;_", "0001/2004", "00012004"},
        {">LL-aa;1; ", ">AA-nn; ", "AB-1 ", "AB-1 "},
        {"000.0000-0*00000000000\\-0;0;_", "999.9999-9*99999999999-9;_", "001.1234-5*00000012345-6",
         "00112345000000123456"},
    };
    for (const Case &c : cases) {
        const krd::EditMask m{QString::fromUtf8(c.mask)};
        EXPECT_EQ(m.inputMask(), QString::fromUtf8(c.inputMask)) << c.mask;
        QString expected = QString::fromUtf8(c.value);
        EXPECT_EQ(m.value(QString::fromUtf8(c.displayed)), expected) << c.mask << " " << c.displayed;
    }
    // A field without a mask must yield an empty Qt mask, which leaves a line edit unmasked.
    EXPECT_TRUE(krd::EditMask(QString()).isEmpty());
    EXPECT_EQ(krd::EditMask(QString()).inputMask(), QString());
}

} // namespace
