// TFrm_Pai, the common ancestor of most of the program's windows, and what the base windows share: the
// form's view of the keys typed in its controls, and the main window's logo.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;

class TFrm_Pai : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Pai(QWidget *parent = nullptr);
};

namespace krd {

// Gives `form` each character typed in any of its controls before the control sees it, as the original
// forms' key preview did: Enter arrives as '\r', Esc as '\x1b'. The handler may set the key to 0 to swallow
// it. Enter on a focused button is left to the button.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget *focused, QChar &key)>;
    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Handler m_handler;
};

// Copies the picture of the main window's logo, when there is one.
void copyMainLogo(QLabel *target);

// Plain buttons of the base windows: Enter never presses a dialog's default button behind the operator's
// back.
void noAutoDefault(QWidget *form);

} // namespace krd
