// The program's one message box. The caller picks a kind (1-11); the kind decides the buttons, the picture,
// the colours and the caption's suffix, and the button pressed decides the modal result the caller tests:
//
//   kind 1, 11 Sim/Não -> 6/7 (11 focuses Não)    kind 2 Ok/Cancelar -> 1/2    kind 5 the same, as a warning
//   kind 3, 7, 8, 10 one Ok -> 1                   kind 4, 6 Retorna -> 1        kind 9 wait notice, no
//   button
//
// Esc and the close box give the kind's negative answer (Não, Cancelar, or the single button's result); a
// window without buttons (kind 9, or a kind outside 1-11) closes with 0 there, so nothing can hold the
// operator forever.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrm_MensAtencao : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_MensAtencao(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    void setTag(int kind) { m_tag = kind; }
    // The caption's first part; the kind appends its suffix (" - Aviso ..." ...).
    void setPrefixoTitulo(const QString &prefix) { m_prefixoTitulo = prefix; }
    // The message lines.
    void setMensagem(const QString &text);
    // The database folder of the footer: a long one is shortened in its middle (the whole in the tool tip), so
    // that both the drive and the entity stay readable.
    void setInstalacao(const QString &pasta);

    // Applies the kind in Tag(); called when the window is shown.
    void FormShow();
    // Gives the memo the button bar's colour again; called when the window is activated.
    void FormActivate();

    // The result Esc and the close box give for the current kind.
    int escapeResult() const;

    QFrame *Panel3;
    QLabel *ImgInformation;
    QLabel *ImgError;
    QLabel *ImgWarning;
    QLabel *ImgYesNo;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label_NomeUsu;
    QLabel *LabelInstalacao;
    QFrame *PanelCor;
    QFrame *PanelBotoes;
    QPushButton *BtCancelar;
    QPushButton *BtOk;
    QPushButton *BtSim;
    QPushButton *BtNao;
    QPushButton *BtOk1;
    QPushButton *BtRetorna;
    QFrame *Panel_memo;
    QPlainTextEdit *Memomensagem;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void criaControles();
    void pinta(quint32 cor, bool fonteBranca);
    void ajustaAltura();

    int m_tag = 0;
    QString m_prefixoTitulo;
};

// The last window MostraMensagem created, while it is shown; nullptr otherwise.
extern TFrm_MensAtencao *Frm_MensAtencao;

// Creates a message window without owner, shows it modally with the kind and text, and returns the modal
// result. The window is released when it returns.
int MostraMensagem(int kind, const QString &text);
