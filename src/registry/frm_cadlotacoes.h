// TFrm_CadLotacoes: maintenance of the departments of the working month (table 06 of the entity and month)
// with their organ data (KRDW9906.DBF): remark and user mark, CNPJ, the organ code of a secretaria or the
// budget-unit code of a sector (picked from the accounting system's files when the integration is active),
// and for entities of "PA" the management and budget units. Tag 1 works on sectors, any other value on
// secretarias.
//
//   TFrm_CadLotacoes w(mainWindow);  w.Tag = 1;  w.exec();
#pragma once

#include "platform/dataset/datasource.h"
#include "ui/base/cad_padrao.h"

#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace krd {
class DBEdit;
class DBComboBox;
} // namespace krd

class TFrm_CadLotacoes : public TFrm_CadPadrao {
    Q_OBJECT
public:
    explicit TFrm_CadLotacoes(QWidget *parent = nullptr);
    ~TFrm_CadLotacoes() override;

    int Tag = 1; // 1 sectors, otherwise secretarias

    // ---- Controls ----
    QComboBox *ComboBoxSecretaria; // "nnn - description"
    QLabel *LabelSecretaria, *LabelSetor, *LabelMarca, *Label19, *Label20, *Label21;
    QLineEdit *EditSetor;
    QLineEdit *ed_CODIGO;
    QComboBox *Combo_LOTACAO; // "nnn.sss description"
    QLabel *st_SECRETARIA;
    krd::DBEdit *DBEdit75;         // DESCRICAO (department row)
    krd::DBEdit *ed_CLASSIFICACAO; // TCM (department row)
    krd::DBEdit *ed_CNPJ;          // CGC
    krd::DBEdit *DBEditCodOrc;     // CODORGAO
    krd::DBComboBox *DBComboBox3;  // TIPOORGAO
    krd::DBEdit *DBEditGestor, *DBEditEndereco, *DBEditBairro, *DBEditCep, *DBEditCidade, *DBEditUF,
        *DBEditFone, *DBEditCGF, *DBEditAssina1A, *DBEditAssina1B, *DBEditAssina2A, *DBEditAssina2B;
    QLineEdit *EditOBS, *EditMarca;
    QFrame *PanelUG_UO;
    QLineEdit *EditUG, *EditUO;
    QToolButton *SBMarca, *SBUndOrc, *SBNAOINFORMA;
    QPushButton *Bt_Selecionar, *Bt_Localizar, *Bt_Novo, *Bt_Alterar, *Bt_Gravar, *Bt_Cancelar, *Bt_Retornar,
        *BitBtn1;
    QAction *Localizar1, *Novo1, *Alterar1, *Gravar1, *Cancelar1, *Esc1;

    // The department row's source (table 06); Ds_LocalCad is the organ-data row.
    ds::DataSource Ds_ConsultaLotacoes;

    QString LotacaoLocalizada; // written by the department search

    // ---- Handlers ----
    void FormShow();
    void FormClose();
    void EditSetorKeyPressEnter();
    void EditSetorExit();
    void Bt_SelecionarClick();
    void Bt_LocalizarClick();
    void Bt_NovoClick();
    void Bt_AlterarClick();
    void Bt_GravarClick();
    void Bt_CancelarClick();
    void Bt_RetornarClick();
    void BitBtn1Click();
    void Esc1Click();
    void ComboBoxSecretariaExit();
    void ed_CNPJExit();
    void SBUndOrcClick();
    void SBNAOINFORMAClick();
    void SBMarcaClick();
    // Typing in EditUG or EditUO; leaving them.
    void EditUGUOChange();
    void EditUGExit();
    void EditUOExit();

    bool modoSetor() const { return Tag == 1; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaTela();
    void conectaControles();
    void carregaListas(bool secretarias);
    QString codigoDigitado() const;
    void abreOrgao(const QString &codigo);
    void mostraUnidades();
    void somenteLeitura(bool on);
    bool editando() const;

    QString m_sqlConsultaSalvo;
    bool m_novo = false;
    bool m_mostrandoUnidades = false;
};
