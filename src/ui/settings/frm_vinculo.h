// TFrm_Vinculo: the bond picker. It lists the entity's nine bonds (CodigoVinculo "1".."9") with check boxes,
// refuses a bond that its opener says already belongs to another category of the same family, and writes the
// ticked bonds, in list order, into the opener's edit of the category (CategoriaVinculo) being edited.
//
//   TFrm_Vinculo *p = TFrm_Vinculo::instancia(this);   // reused while it is open
//   p->Tag = 21;                                          // the check family
//   p->ListasOutrasCategorias[QStringLiteral("PENSIONISTA")] = "2#########";
//   p->ChaveCategoria = QStringLiteral("GA");
//   p->mostra();                                          // not modal; frees itself on closing
//
// The opener is recognised by its objectName: "Frm_ConfImpressao", "Frm_Folha" or "Frm_SelecaoRelatorios".
#pragma once

#include "ui/base/frm_pai.h"

#include <QMap>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The objectName of the edit that receives the list of `chave` when the settings window is the opener; ""
// for an unknown key.
QString ControleDaCategoria(const QString &chave);

class TFrm_Vinculo : public TFrm_Pai {
    Q_OBJECT
public:
    // `dono` owns the picker; it is a window of its own beside it.
    explicit TFrm_Vinculo(QWidget *dono);
    ~TFrm_Vinculo() override;

    // Frm_Vinculo, created for `dono` when there is none.
    static TFrm_Vinculo *instancia(QWidget *dono);
    // Shows without waiting, restoring the window when it is minimised.
    void mostra();

    QListWidget *CheckListBox1;
    QPushButton *BitBtn1; // choose
    QPushButton *BitBtn2; // close

    int Tag = 0; // check family: 21-37 settings window, 0 none, 35 one bond at most, 99 custom condition
    QString ChaveCategoria;
    QString VinculosEscolhidos;
    // One list per category name ("ATIVO", "CELETISTA", ...): nine bond characters, each followed by "#".
    QMap<QString, QString> ListasOutrasCategorias;

    QWidget *dono() const { return m_dono; }

    void FormShow();
    // The operator's click on the box of `item` (0-8), after the box changed.
    void CheckListBox1ClickCheck(int item);
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Esc closes (and so frees) the picker, as the close button does.
    void reject() override;

private:
    void montaTela();
    void marca(int item, bool marcado);
    void entrega(const QString &lista);

    QWidget *m_dono;
    bool m_porCodigo = false; // ticks set by code run no check
};

// The open picker; nullptr when none is open.
extern TFrm_Vinculo *Frm_Vinculo;
