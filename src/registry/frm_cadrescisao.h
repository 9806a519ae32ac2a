// TFrm_CadRescissao: the termination values of the servant shown in the employee record window, in the
// working month. Opened by AbreRescisao from that window (its page "Rescisão", button "Valores"); the
// calculation fills the computed values, leaving asks to save, and the save writes the termination table, the
// act row and the situation word (rescisao.h), keeps the advance-of-13th discount event of the month in step
// and recomputes the servant. The save is all or nothing: when writing the month's events is refused, the
// termination files are put back as they were.
//
//   krd::AbreRescisao(Frm_CadPessoal);   // messages and stops when the advance event is not configured
#pragma once

#include "registry/rescisao.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFrm_CadPessoal;

class TFrm_CadRescissao : public QDialog {
    Q_OBJECT
public:
    TFrm_CadRescissao(TFrm_CadPessoal *cadastro, const krd::LocalRescisao &local);

    // ---- State ----
    bool NovaRescisao = false;
    bool ValoresCalculados = false;
    static QString CodigoAdiantamento13Rescisao;
    krd::ValoresRescisao valores; // the row (CDS_Rescisao)
    QString Obs;

    // ---- Controls ----
    QLabel *Edit_Referencia;
    QLineEdit *DtAfast, *DtAviso, *AvisoPrev, *RemunBase, *Avos13, *Salario13Proporc, *FeriasVencida, *AvosFerias,
        *FeriasProporc, *AdicFerias, *PrevMun13, *INSS13, *IRRF13, *IRRFFerias, *Adianta13, *EdObs;
    QPushButton *Bt_Calcular, *Bt_Gravar, *Bt_Alterar, *Bt_Cancelar, *Bt_Sair;

    // ---- Handlers ----
    void Bt_CalcularClick();
    void Bt_GravarClick();   // posts the row
    void Bt_AlterarClick();  // puts it in edit mode
    void Bt_CancelarClick(); // cancels the edit
    void Bt_SairClick();
    // The save of the termination into the files and the month's events; false when it was refused (the
    // files are then as before).
    bool GravarDadosRescisao();

    bool emEdicao() const { return m_editando; }
    // Puts the row into edit mode without the button (a new termination starts so).
    void entraEdicao();

    // The row's values into the edits.
    void mostra();

private:
    bool le(); // the edits into `valores`; false after a message
    krd::TabelasRescisao tabelas() const;
    void estado();

    TFrm_CadPessoal *m_cad;
    krd::LocalRescisao m_local;
    krd::ValoresRescisao m_lidos;
    bool m_editando = false;
};

namespace krd {
// The opening steps: the advance event of the catalogue, the servant's termination row or a new one with its
// defaults, the payroll page of the employee window, then the window, modal. `depois` (tests) runs with the
// window shown instead of the modal loop.
void AbreRescisao(TFrm_CadPessoal *cad, const std::function<void(TFrm_CadRescissao &)> &depois = {});
// The cancellation of the shown servant's termination (the popup of the act page): asks, deletes, rebuilds
// the month and reports.
void CancelarRescisao(TFrm_CadPessoal *cad);
} // namespace krd

namespace krd {
// Puts the termination commands into the employee window: "Valores da Rescisão" on the act page's footer
// and the act panel's popup "Cancelar Rescisão" (offered while the servant has a termination act).
void LigaRescisao(TFrm_CadPessoal &cad);
} // namespace krd
