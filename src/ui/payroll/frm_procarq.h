// TFrm_ProcArq: the incoming value files window. The operator picks the kind of file, the file, the name of
// the answer file and the event; Bt_Processar runs payroll/arquivo_valores.h on the working month and shows
// the critique file in the program's text window. BitBtn1 writes the month's consignment check VERPERC.TXT.
//
//   krd::MostraProcArq();   // from the main window's menu: one window, freed when closed
#pragma once

#include "ui/base/frm_pai.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TFrm_ProcArq : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_ProcArq(QWidget *parent = nullptr);
    ~TFrm_ProcArq() override;

    void FormShow();
    void Bt_arquivoClick();
    void SB_LocalizarEventoClick();
    void Bt_ProcessarClick();
    void BitBtn1Click();
    void Bt_SairClick();

    // Shows a text report of the run; by default the program's text window, over the main window.
    std::function<void(const QString &arquivo)> mostraTexto;

    QComboBox *ComboBoxTipo;
    QPushButton *Bt_arquivo;
    QLabel *Lbl_arquivo;
    QLineEdit *EditNome;
    QLineEdit *EditCodEvento;
    QLineEdit *EditDescEvento;
    QToolButton *SB_LocalizarEvento;
    QLineEdit *MECOD1;
    QLineEdit *MECOD2;
    QLineEdit *MECOD3;
    QLineEdit *MECOD4;
    QLineEdit *MECOD5;
    QLineEdit *MaskEditPercRemuntot;
    QLabel *PanelMensagem;
    QProgressBar *Gauge1;
    QPlainTextEdit *Memo1;
    QPushButton *Bt_Processar;
    QPushButton *BitBtn1;
    QPushButton *Bt_Sair;

    // The caption of Lbl_arquivo before a file is chosen.
    static const char kSemArquivo[];

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void criaControles();
    void mostraDescricaoEvento();
    QStringList codigosConsignacao() const;
    void mensagem(const QString &texto);

    bool m_ocupado = false; // a run is going on (the window's buttons are disabled meanwhile)
};

// The window while it exists.
extern TFrm_ProcArq *Frm_ProcArq;

namespace krd {
// Opens the window over the main window, or brings the open one forward.
void MostraProcArq();
} // namespace krd
