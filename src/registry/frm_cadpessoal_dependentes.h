// The dependants page of the employee record window: the current dependant's fields and his age limits of
// the family allowance (EditIdadeSF) and of the income-tax deduction (EditIdadeIR), and the page's new, change,
// save and cancel buttons. One object per window, found with window.findChild<DependentesCadastro *>().
#pragma once

#include <QObject>

class QLineEdit;
class TFrm_CadPessoal;

namespace krd {
class DBComboBox;
class DBEdit;
class DBRadioGroup;
} // namespace krd

class DependentesCadastro : public QObject {
    Q_OBJECT
public:
    explicit DependentesCadastro(TFrm_CadPessoal &janela);

    krd::DBEdit *DBEdit92, *DBEditNascDep;
    krd::DBComboBox *DBComboBoxSexo, *DBComboBox5;
    krd::DBRadioGroup *DBRadioGroup1, *DBRadioGroup2; // family allowance, income tax
    QLineEdit *EditIdadeSF, *EditIdadeIR;

    // A new dependant: ages 14 and 21, both deductions on.
    void Bt_NovoDepClick();
    void Bt_AlterarDepClick();
    void Bt_GravarDepClick();
    void Bt_CancelarDepClick();
    // Leaving the kinship: a spouse gets no family allowance, the income-tax deduction and age 99.
    void DBComboBox5Exit();
    void EditIdadeEnter(QLineEdit *edit);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool emEdicao() const;
    void estado();
    TFrm_CadPessoal &m_janela;
};

namespace krd {
void LigaDependentes(TFrm_CadPessoal &janela);
} // namespace krd
