#include "ui/base/edit_txt.h"

#include "common/messages.h"
#include "data/principal.h"
#include "ui_test_support.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Entry = krd::ScriptedMessages::Entry;
const Entry kPergunta{1, QStringLiteral("Texto Alterado.Deseja Salvá-lo?")};

class Escolha : public krd::FileChooser {
public:
    QString openFileName(const QString &, const QString &) override { return resposta; }
    QString resposta;
};

QByteArray ler(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void gravar(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class EditTxtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        arquivo = tmp.filePath("KRD.MAP");
        gravar(arquivo, "Munic\xedpio\r\nLinha 2\r\n");
        escolha.resposta = arquivo;
        w.setFileChooser(&escolha);
        w.show();
    }

    void digita(const QString &text)
    {
        // As typed: through the cursor, which marks the document modified.
        w.Memo1->moveCursor(QTextCursor::End);
        w.Memo1->insertPlainText(text);
    }

    struct App {
        App() { uitest::ensureApp(); }
    } app; // before the window
    QTemporaryDir tmp;
    QString arquivo;
    Escolha escolha;
    krd::ScriptedMessages messages;
    TFormEditTxt w;
};

TEST_F(EditTxtTest, NothingCanBeSavedBeforeAFileIsOpened)
{
    EXPECT_TRUE(w.Memo1->isReadOnly());
    EXPECT_FALSE(w.BtnSave->isEnabled());
    w.BtnSaveClick();
    EXPECT_TRUE(messages.log().isEmpty());

    w.BtnOpenClick();
    EXPECT_EQ(w.Memo1->toPlainText(), QString::fromUtf8("Município\nLinha 2"));
    EXPECT_FALSE(w.Memo1->isReadOnly());
    EXPECT_TRUE(w.BtnSave->isEnabled()); // loading counts as a change
    EXPECT_EQ(w.odTxt.FileName, arquivo);
}

TEST_F(EditTxtTest, ClosingRightAfterOpeningDoesNotAsk)
{
    w.BtnOpenClick();
    w.BitBtn2Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages.log().isEmpty());
    EXPECT_EQ(ler(arquivo), QByteArray("Munic\xedpio\r\nLinha 2\r\n"));
}

TEST_F(EditTxtTest, SavesAsWindows1252WithCrLf)
{
    w.BtnOpenClick();
    digita("\nAção €");
    w.BtnSaveClick();
    EXPECT_FALSE(w.BtnSave->isEnabled());
    EXPECT_TRUE(w.salvou());
    EXPECT_EQ(ler(arquivo), QByteArray("Munic\xedpio\r\nLinha 2\r\nA\xe7\xe3o \x80\r\n"));

    w.BitBtn2Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages.log().isEmpty());
}

// Edits made after a save are not lost without a question.
TEST_F(EditTxtTest, EditsAfterASaveAskBeforeClosing)
{
    struct Case {
        const char *what;
        int answer;
        QByteArray expected;
    };
    const Case cases[] = {
        {"yes saves the last edits", krd::mrYes, "Munic\xedpio\r\nLinha 2\r\nA\r\nB\r\n"},
        {"no keeps the last save", krd::mrNo, "Munic\xedpio\r\nLinha 2\r\nA\r\n"},
    };
    for (const Case &c : cases) {
        gravar(arquivo, "Munic\xedpio\r\nLinha 2\r\n");
        messages.clear();
        w.show();
        w.BtnOpenClick();
        digita("\nA");
        w.BtnSaveClick();
        digita("\nB");
        messages.answer(c.answer);
        w.BitBtn2Click();
        EXPECT_FALSE(w.isVisible()) << c.what;
        EXPECT_EQ(messages.log(), QList<Entry>{kPergunta}) << c.what;
        EXPECT_EQ(ler(arquivo), c.expected) << c.what;
    }
}

TEST_F(EditTxtTest, TextThatTheFileCannotHoldIsNotSaved)
{
    w.BtnOpenClick();
    digita(QString::fromUtf8("\n✓"));
    w.BtnSaveClick();
    ASSERT_EQ(messages.log().size(), 1);
    EXPECT_EQ(messages.log().first().kind, 6);
    EXPECT_TRUE(messages.log().first().text.contains(QString::fromUtf8("✓")));
    EXPECT_EQ(ler(arquivo), QByteArray("Munic\xedpio\r\nLinha 2\r\n"));

    // Closing asks; a yes that cannot save keeps the window open with its text.
    messages.clear();
    messages.answer(krd::mrYes);
    w.BitBtn2Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Memo1->toPlainText().endsWith(QString::fromUtf8("✓")));
}

TEST_F(EditTxtTest, AFileThatCannotBeReadLeavesTheWindowAsItWas)
{
    w.BtnOpenClick();
    escolha.resposta = tmp.filePath("NAOEXISTE.TXT");
    w.BtnOpenClick();
    ASSERT_EQ(messages.log().size(), 1);
    EXPECT_EQ(messages.log().first().kind, 0);
    EXPECT_EQ(w.Memo1->toPlainText(), QString::fromUtf8("Município\nLinha 2"));

    // The text still goes to the file it came from.
    digita("!");
    w.BtnSaveClick();
    EXPECT_EQ(ler(arquivo), QByteArray("Munic\xedpio\r\nLinha 2!\r\n"));
    EXPECT_FALSE(QFile::exists(tmp.filePath("NAOEXISTE.TXT")));
}

TEST_F(EditTxtTest, OpenAgainThatIsCancelledLeavesNothingToSave)
{
    w.BtnOpenClick();
    escolha.resposta.clear();
    w.BitBtn1Click();
    EXPECT_EQ(w.Memo1->toPlainText(), "");
    EXPECT_TRUE(w.Memo1->isReadOnly());
    EXPECT_FALSE(w.BtnSave->isEnabled());
    w.BtnSaveClick();
    w.BitBtn2Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ler(arquivo), QByteArray("Munic\xedpio\r\nLinha 2\r\n"));
}

} // namespace
