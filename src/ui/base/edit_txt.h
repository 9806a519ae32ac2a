// TFormEditTxt: a small plain-text editor. The operator opens a text file, edits it and saves it back under
// the same name (Windows-1252, lines ended by CR LF, as the installation's text files are). Closing asks
// whether to save whenever the text changed since it was opened or last saved.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;

namespace krd {
class FileChooser;
}

class TFormEditTxt : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditTxt(QWidget *parent = nullptr);
    ~TFormEditTxt() override;

    // The open dialog: the folder it starts in and the file last chosen.
    struct OpenDialog {
        QString InitialDir;
        QString FileName;
    } odTxt;
    // Where the open dialog asks (tests answer from a script); without one, the platform's file dialog.
    void setFileChooser(krd::FileChooser *chooser) { m_chooser = chooser; }

    // The file the window opens each time it is shown (the program's text reports), instead of starting
    // empty.
    void abreAoMostrar(const QString &path);

    void FormShow();
    void BtnOpenClick();
    void BtnSaveClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void Memo1Change();
    void FormCloseQuery(bool &CanClose);

    // The text differs from the file as last opened or saved.
    bool textoAlterado() const;
    // A save happened during this showing.
    bool salvou() const { return m_salvo; }

    QPlainTextEdit *Memo1;
    QToolBar *ToolBar1;
    QToolButton *BtnOpen;
    QToolButton *BtnSave;
    QToolButton *BitBtn1;
    QToolButton *BitBtn2;
    QFrame *Panel1;
    QLabel *Label1;
    QMenu *PopupMenu1;
    QAction *Sair1;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criaControles();
    // Loads the chosen file; false (after the message) when it cannot be read.
    bool carrega(const QString &path);
    // Writes the memo to the open file; false (after the message) when it cannot be written.
    bool grava();
    void semArquivo();

    krd::FileChooser *m_chooser = nullptr;
    QString m_arquivo;    // the file the memo holds; empty before one is opened
    QString m_inicial;    // opened when shown
    bool m_salvo = false; // a save happened during this showing
};
