// The 13th-salary page of the employee record window (change and save the servant's row of the year) and the
// court parameter combos' hint label, Delete key included. One object per window, found with
// window.findChild<DecimoCadastro *>().
#pragma once

#include <QObject>

class QLabel;
class QPushButton;
class TFrm_CadPessoal;

class DecimoCadastro : public QObject {
    Q_OBJECT
public:
    explicit DecimoCadastro(TFrm_CadPessoal &janela);

    QPushButton *Bt_AlterarDecimo, *Bt_GravarDecimo;
    QLabel *Label_TCM;

    void Bt_AlterarDecimoClick();
    void Bt_GravarDecimoClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void estado();
    TFrm_CadPessoal &m_janela;
};

namespace krd {
void LigaDecimo(TFrm_CadPessoal &janela);
} // namespace krd
