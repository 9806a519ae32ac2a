// TFrm_LocalImpress: text-mode printing to a dot-matrix printer. Tag 0 prints pages of the month's payroll
// summary file, Tag 1 the selected servants' payslips on pre-printed forms; "Salto de Página" sends a form feed.
//
// The destination is a print queue of the system, a printer device file of the settings, or a file path the
// operator types. A typed path is only ever a file: never a device, never inside the database folder, and an
// existing file is replaced only after the operator confirms it.
//
//   auto *w = new TFrm_LocalImpress(parent);
//   w->Tag = 1; w->contexto = context; w->config = ConfigModoTexto::le(...);
//   w->show();                                           // Frm_LocalImpress while it lives
#pragma once

#include "kinds/registro.h"
#include "platform/shell/impressao_texto.h"
#include "reports/modo_texto.h"
#include "ui/base/frm_pai.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrm_LocalImpress : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_LocalImpress(QWidget *parent = nullptr);
    ~TFrm_LocalImpress() override;

    int Tag = 0;                          // 0 payroll summary, 1 payslips
    krd::kinds::Context contexto;         // the selection, settings and session the prints read
    krd::reports::ConfigModoTexto config; // contact line, queue command, devices

    void FormShow();
    void BitBtn2Click(); // print
    void Button1Click(); // form feed
    void BitBtn1Click(); // close

    // The destination of the combo's text; none (after telling the operator) when it may not be written.
    std::optional<shell::DestinoTexto> destino();

    QComboBox *Comb_LocalImpres;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *MaskEdit_INI, *MaskEdit_FIM;
    QPushButton *BitBtn2, *BitBtn1, *Button1;

    // Seam: the system's print queues (lpstat unless replaced).
    std::function<QStringList()> filasDoSistema;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void envia(const QByteArray &dados, const shell::DestinoTexto &d);
    bool m_mostrado = false;
};

// The window while it exists.
extern TFrm_LocalImpress *Frm_LocalImpress;
