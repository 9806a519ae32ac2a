// The marks page of the employee record window (TS_Parametros): the calculation marks kept in the personnel
// OBS (CheckListBox1), the servant's mark letter from the legend of servants (EditMarca) and his second and
// third registrations (EditMAT2, EditMAT3, "#MAT2#"/"#MAT3#" markers in the OBS). One object per window,
// found with window.findChild<MarcasCadastro *>().
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TFrm_CadPessoal;

class MarcasCadastro : public QObject {
    Q_OBJECT
public:
    explicit MarcasCadastro(TFrm_CadPessoal &janela);

    // The marks offered, "code - description".
    static QStringList itensMarcas();

    QListWidget *CheckListBox1;
    QLineEdit *EditMarca, *EditMAT2, *EditMAT3, *EditOBS;
    QPushButton *SBMarca, *SBCancelarMarca, *SBMat2, *SBMat3, *SBCancelarMat2, *SBCancelarMat3;

    // Ticks the items whose code is in the OBS marks text (EditOBS), and shows the registrations it holds.
    void Check_Parametros();
    // The ticked codes into EditOBS (the markers of the other registrations and any other text stay).
    void Gravar_Check_Parametros();
    // An item ticked or unticked by the operator: the record enters editing first.
    void CheckListBox1ClickCheck(int linha);
    void SBMarcaClick();
    void SBCancelarMarcaClick();
    void SBMat2Click();
    void SBMat3Click();
    void SBCancelarMat2Click();
    void SBCancelarMat3Click();

    // Opens the servants' search with `tag` (6: EditMAT2, 7: EditMAT3); tests replace it.
    std::function<void(int tag)> escolheMatricula;
    // Opens the legend of servants to choose the mark; tests replace it.
    std::function<void()> escolheMarca;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void poeMatricula(int numero);
    void entraEdicao();
    TFrm_CadPessoal &m_janela;
    bool m_marcando = false;
};

namespace krd {
void LigaMarcas(TFrm_CadPessoal &janela);
} // namespace krd
