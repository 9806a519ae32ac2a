// The windows that keep the rows an employee has in a table of its own (leaves of absence, daily allowances,
// vacation periods):
// one shared way of choosing the employee (registration, name list or the servants' search), then the rows of
// that employee in a grid, edited through the base window's record actions; "Retornar" chooses another one.
//
//   TFrm_CadAfastamento afastamentos(Frm_Principal);   // over the session's DM_Cad
//   afastamentos.exec();
#pragma once

#include "ui/base/cad_padrao.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;

namespace sql {
class Query;
}
namespace krd {
class DBEdit;
class DBComboBox;
class DBMemo;
class DBGrid;
} // namespace krd
class QAction;

class TFrm_CadSubRegistro : public TFrm_CadPadrao {
    Q_OBJECT
public:
    // `membro`: the member's query of DM_Cad; `tagPesquisa`: the servants' search tag of the member.
    TFrm_CadSubRegistro(QWidget *parent, sql::Query &membro, int tagPesquisa, const QString &titulo);
    ~TFrm_CadSubRegistro() override;

    QLineEdit *ed_MATRICULA;
    QComboBox *Combo_FUNCIONARIO; // name filled to 45 characters, then the registration (46 to 53)
    QLineEdit *Edit_Nome;
    QLabel *st_SECRETARIA, *st_VINCULO;
    QPushButton *Bt_Selecionar, *Bt_Localizar, *Bt_Retornar, *BitBtn1;
    QAction *Gravar1, *Cancelar1, *Localizar1, *Retornar1; // the window's menu
    krd::DBGrid *DBGrid1;
    QString MatriculaLocalizada;

    void FormShow();
    void FormClose();
    void Bt_SelecionarClick();
    void Bt_LocalizarClick();
    void Bt_RetornarClick();
    void ed_MATRICULAKeyDown(int key);
    // Menu "Retornar" (Esc): back to choosing while an employee's rows are open, else the window closes.
    virtual void Retornar1Click();
    sql::Query &membro() { return m_membro; }
    bool selecionado() const { return m_selecionado; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The member's rule for "Retornar" while its row is edited; false stops the return.
    virtual bool confirmaRetornoComEdicao() = 0;
    virtual QWidget *primeiroCampo() { return nullptr; }
    QGridLayout *campos() const { return m_campos; }
    // A caption and its field in the fields grid: the caption at (linha, coluna), the field beside it.
    void campo(int linha, int coluna, const char *rotulo, QWidget *w, int colunas = 1);

private:
    void montaSelecao(const QString &titulo);
    sql::Query &m_membro;
    int m_tagPesquisa;
    QString m_sqlConsultaSalva;
    QString m_sqlMembroSalvo;
    QGridLayout *m_campos = nullptr;
    bool m_mostrado = false;
    bool m_selecionado = false;
};

// Leaves of absence; posting one writes its situation word into the OBS of the working month's payroll row.
class TFrm_CadAfastamento : public TFrm_CadSubRegistro {
    Q_OBJECT
public:
    explicit TFrm_CadAfastamento(QWidget *parent = nullptr);

    krd::DBComboBox *DBComboBox1; // CODAFAST
    krd::DBComboBox *Combo_ANO;   // ANOREF
    krd::DBComboBox *Combo_MESES; // MESREF
    krd::DBEdit *DBEdit7, *DBEdit8, *DBEdit9; // DTINICIO, DTFIM, DTRETORNO
    krd::DBEdit *DBEdit2;                      // NUMDECRETO
    krd::DBComboBox *DBComboBox2;              // CODTPOATO
    krd::DBComboBox *DBComboBox3;              // AFASTGFIP
    krd::DBMemo *DBMemo1, *DBMemo2;            // MOTIVO, OBS

    void DataSetPostCadExecute();
    // False (with the message shown, the focus kept) when a PB act number is shorter than 8 characters.
    bool DBEdit2Exit();

protected:
    bool confirmaRetornoComEdicao() override;
    QWidget *primeiroCampo() override;
};

// Daily allowances; their checks are those of DM_Cad's before-post.
class TFrm_CadDiarias : public TFrm_CadSubRegistro {
    Q_OBJECT
public:
    explicit TFrm_CadDiarias(QWidget *parent = nullptr);

    krd::DBComboBox *Combo_ANO, *Combo_MESES; // ANODIARIAS, MESDIARIAS
    krd::DBEdit *EditNUMATO, *EditDTATO, *EditDESTINO, *EditDTINICIO, *EditDTFIM, *EditVALOR, *EditNUMDIARIAS,
        *EditVALDIARIAS, *EditDATEMPENHO, *EditNUMEMPENHO;
    krd::DBMemo *MemoMOTIVO;

    // Closed rows: the window closes; a row being edited: its edit is cancelled; else back to choosing.
    void Retornar1Click() override;

protected:
    bool confirmaRetornoComEdicao() override;
    QWidget *primeiroCampo() override;
};

// Vacation periods (acquisition and enjoyment); their checks are those of DM_Cad's before-post and delete.
class TFrm_CadFerias : public TFrm_CadSubRegistro {
    Q_OBJECT
public:
    explicit TFrm_CadFerias(QWidget *parent = nullptr);

    krd::DBComboBox *Combo_ANO, *Combo_MESES; // ANOFERIAS, MESFERIAS
    krd::DBEdit *EditAQUIS1, *EditAQUIS2, *EditGOZO1, *EditGOZO2;
    krd::DBMemo *MemoOBS;

protected:
    bool confirmaRetornoComEdicao() override;
    QWidget *primeiroCampo() override;
};

namespace krd {

// What a new leave does to the OBS of the employee's payroll row of the month.
struct ObsAfastamento {
    enum class Acao { Grava, Mantem, Recusa };
    Acao acao = Acao::Mantem;
    QString obs; // Grava: the new OBS
};
// `palavra`: the leave type's situation word (ConverteSituacao of its text); `rescisao`: the leave type is
// "Rescisão". The tax tags "/1" "/2" "/3" "/4" "/5" present in the OBS are kept, in that order.
ObsAfastamento ObsComAfastamento(const QString &obs, const QString &palavra, bool rescisao);
// The movement codes of a termination, which need no dates.
bool MovimentoDeRescisao(const QString &codigo);
// A date edit's text holds a date (neither empty nor the blank mask).
bool TextoDataPreenchido(const QString &texto);

} // namespace krd
