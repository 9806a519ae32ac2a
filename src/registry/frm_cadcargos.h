// TFrm_CadCargos: maintenance of the positions of the working month (table 05 of the entity and month) with
// their court data (KRDW9905.DBF), salary classes and levels, remark and user mark, and the one-shot import
// of the court tags written in the positions' remarks. It works on DM_Cad (ApolloTabCargosDOS, Qry_Cargos,
// Qry_ConsultaCargos), DM (testarCBO) and DM_Apollo (classes and levels).
//
//   TFrm_CadCargos w(mainWindow);  w.exec();
//
// The rules that need no window are in estrutura.h.
#pragma once

#include "platform/dataset/datasource.h"
#include "ui/base/cad_padrao.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace krd {
class DBEdit;
class DBComboBox;
class DBGrid;
} // namespace krd

class TFrm_CadCargos : public TFrm_CadPadrao {
    Q_OBJECT
public:
    explicit TFrm_CadCargos(QWidget *parent = nullptr);
    ~TFrm_CadCargos() override;

    // ---- Controls ----
    QLineEdit *ed_CODIGO;
    QComboBox *Combo_CARGO; // description cut or filled to 38 characters, then the code
    QPushButton *Bt_Selecionar, *Bt_Localizar, *Bt_Novo, *Bt_Alterar, *Bt_Gravar, *Bt_Cancelar, *Bt_Retornar,
        *BitBtn1;
    QAction *novo1, *Alterar1, *Gravar1, *Cancelar1, *Esc1, *ObservaoEContas1;
    krd::DBEdit *DBEdit1; // CARGO
    krd::DBEdit *DBEdit2; // CBO
    krd::DBEdit *DBEdit4; // SALARIO
    krd::DBEdit *DBEdit5; // HORATRAB
    krd::DBEdit *DBEdit6; // HORABASE
    krd::DBEdit *DBEdit7; // DIARIA
    krd::DBEdit *DBEdit8; // VALAULA
    QLineEdit *EditOBS, *EditMarca, *EditAjuste;
    QToolButton *SBMarca, *SBLotacao;
    // Court data (Ds_LocalCad -> Qry_Cargos).
    QTabWidget *PageControlESTADO;
    QWidget *TSCE, *TSPB, *TSPA, *TSRN;
    krd::DBComboBox *Combo_TIPOCARGO, *Combo_TIPOCARGO_RN, *Combo_FORMACAO, *Combo_CRIACAOCARGO,
        *Combo_REGIMEJUR, *Combo_REGIMEPREV;
    krd::DBEdit *DBEdit12;     // NUMVAGAS
    krd::DBEdit *DBEdit17;     // LEICRIA
    krd::DBEdit *DBEdit18;     // DATCRIA
    krd::DBEdit *DBEdit20;     // LEIREGJUR
    krd::DBEdit *DBEdit21;     // DATREGJUR
    krd::DBEdit *DBEdit22;     // LEIREGPREV
    krd::DBEdit *DBEdit23;     // DATREGPREV
    krd::DBEdit *DBEdit24;     // REFERENCIA
    krd::DBEdit *DBEditCodTCM; // CODTCM
    QComboBox *Combo_FLAG1, *Combo_FLAG2, *Combo_FLAG3, *Combo_FLAG4, *Combo_FLAG4_CE;
    QLabel *Label_TCM, *LabelCodTCM, *Label3, *Label9, *Label13, *Label14, *Label19, *Label20, *Label21,
        *Label22;
    QWidget *Shape1, *Shape2, *GroupBox7;
    krd::DBGrid *DBGrid1, *DBGrid2; // classes, levels

    // The department row's source (table 05); Ds_LocalCad is the court-data row.
    ds::DataSource Ds_Cargos;
    ds::DataSource Ds_Nivel;

    QString CargoLocalizado; // written by the position search

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    void Bt_SelecionarClick();
    void Bt_LocalizarClick();
    void Bt_NovoClick();
    void Bt_AlterarClick();
    void Bt_GravarClick();
    void Bt_CancelarClick();
    void Bt_RetornarClick();
    void BitBtn1Click();
    void Esc1Click();
    void SBMarcaClick();
    void SBLotacaoClick();
    void ObservaoEContas1Click();
    // Enter in the code edit; leaving it while a position is entered or changed.
    void ed_CODIGOEnter();
    void ed_CODIGOKeyPressEnter();
    void ed_CODIGOExit();
    // Leaving the CBO edit or Enter in it.
    void DBEdit2Exit();
    // A flag combo changed (or was emptied with Delete).
    void Combo_FLAGChange();

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaTela();
    void preencheCombos();
    void carregaLista(const QString &ordem);
    void mostraFlags();
    void abreDadosTribunal(const QString &codigo);
    void abreClasses(const QString &codigo);
    void fechaClasses();
    void modoEdicao(bool editando);
    bool estaEditando() const;
    QString primeiroCodigoLivre();
    void conectaControles();

    QString m_sqlConsultaSalvo;
    bool m_novo = false;
    bool m_preenchendoFlags = false;
};
