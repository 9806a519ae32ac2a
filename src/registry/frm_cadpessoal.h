// TFrm_CadPessoal: the employee record window. The operator finds a servant of the working month by
// registration and keeps his record: the personnel row of the month's table 01 (ApolloTabPessoalDOS), the
// complementary and court data of KRDW9915.DBF (Qry_Pessoal, the base window's Ds_LocalCad), the court
// parameter code, the dependants, the payroll row of the month, the termination act, the 13th-salary row of
// the year and the photograph.
//
//   TFrm_CadPessoal cad(mainWindow);   // disables the main window's command panel while it exists
//   cad.exec();                        // showing upgrades an older KRDW9915.DBF / table 01 first
//
// A servant goes through three states: none selected, shown (Bt_SelecionarClick) and editing
// (Bt_AlterarClick), back to shown by Bt_GravarClick or Bt_CancelarClick, and to none by Bt_RetornarClick,
// which first offers to save what is unsaved. The rules that need no window are in cadpessoal_regras.h.
//
// Two workstations on one servant: the record is read again from the files when an edit starts, and the save
// is refused, with nothing written, when another workstation changed the personnel or complementary row in
// the meantime; the servant is then shown again as the files hold him.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/dstable.h"
#include "platform/sql/query.h"
#include "registry/cadpessoal_regras.h"
#include "ui/base/cad_padrao.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class CadPessoalConsultas;
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace xbase {
class IndexPreparation;
}

namespace krd {
class DBGrid;
class EventosDoServidor;
} // namespace krd

class TFrm_CadPessoal : public TFrm_CadPadrao {
    Q_OBJECT
public:
    explicit TFrm_CadPessoal(QWidget *parent = nullptr);
    ~TFrm_CadPessoal() override;

    // ---- State ----
    QString MatriculaLocalizada;
    QString CampoAlterado = QStringLiteral("&&&&&");
    int TopoPaineis = 0;
    bool EventoPorCodigo = false;
    // Ends the program after the upgrade that asks for a new start; by default the application's event loop
    // is told to quit.
    std::function<void()> encerraPrograma;
    // The lookups, code edits, pickers and search of servants (frm_cadpessoal_consultas.h).
    CadPessoalConsultas *Consultas = nullptr;

    // ---- Data sources of the window ----
    ds::DataSource Ds_PessoalMes;  // the personnel row (ApolloTabPessoalDOS)
    ds::DataSource Ds_Dependentes; // DM_Cad->Tab_Dependentes
    ds::DataSource Ds_Decimo;      // the 13th-salary row (DM_Cad->Qry_Decimo)

    // ---- Controls ----
    QLineEdit *ed_MATRICULA;
    QComboBox *Combo_FUNCIONARIO;
    QPushButton *Bt_Selecionar, *Bt_Localizar;
    QLabel *Label_FUNCIONARIO;
    QTabWidget *pc_CadPessoal;
    QWidget *ts_DadosFUNC, *ts_DadosPES, *ts_DadosCOMP, *ts_Dependentes, *TS_Folha, *ts_Rescisao,
        *TS_Parametros, *TS_Decimo;
    QFrame *Panel_Bt_Cadastro, *Panel_Dependentes, *Panel_Rodape_folha, *Panel_Bt_Rescisao, *Panel_Decimo;
    QPushButton *Bt_Admissao, *Bt_Alterar, *Bt_Gravar, *Bt_Cancelar, *Bt_Retornar, *BitBtn1;
    QPushButton *Bt_NovoDep, *Bt_AlterarDep, *Bt_GravarDep, *Bt_CancelarDep;
    QPushButton *Bt_IncluirEvento, *Bt_AlterarEvento, *Bt_ApagarEvento, *Bt_GravarEvento, *Bt_CancelarEvento;
    QPushButton *Bt_GravaRescisao, *Bt_CancelaRescisao;
    QFrame *PanelDEMITIDO, *Panel_Rescisao;
    QLabel *Foto, *Label_SEMFOTO;
    QLabel *Image1, *Image2, *Image3;
    QLabel *st_SECRETARIA, *ST_Setor, *ST_Cargo1, *ST_Cargo2, *ST_Classe, *ST_Nivel, *ST_Local1, *ST_Local2;
    QLineEdit *Edit_Conjuge, *Edit_OBSValores, *Edit_PercAdianta;
    krd::DBEdit *DBEditNOME, *DBEditFuncao1, *DBEditFuncao2, *DBEditLotacao, *DBEdit51, *DBEdit64, *DBEdit14,
        *DBEditNumConselho;
    QComboBox *DBComboBoxSISTEMA;
    krd::DBComboBox *DBComboBoxConselho;
    QComboBox *Combo_ParamTCM[5]; // Combo_ParamTCM1 .. Combo_ParamTCM5
    krd::DBComboBox *Combo_TIPODESLIG, *Combo_ANO, *Combo_MESES, *Combo_EXPDESLIG;
    QGroupBox *GroupBoxInfTCM, *GroupBox16;
    // The plain edits of the composite columns, by name ("EditBanco" ...), in the order of
    // ColunasCompostas().
    QLineEdit *editComposto(const QString &nome) const;
    QAction *Incluir1, *Alterar1, *Gravar1, *Cancelar1, *Retornar1;

    // ---- Handlers ----
    void FormShow();
    void FormCloseCad();
    void Bt_SelecionarClick();
    void ed_MATRICULAKeyDown(int key);
    void Bt_AlterarClick();
    void Alterar1Click();
    void Bt_CancelarClick();
    void Cancelar1Click();
    void Bt_GravarClick();
    void Gravar1Click();
    void Bt_RetornarClick();
    void Retornar1Click();
    void BitBtn1Click();
    void Bt_AdmissaoClick();
    void Incluir1Click();
    void pc_CadPessoalChange();
    void ActionListCadExecute();
    // Outside the events page, arrow down and up move to the next and previous control; true when the key
    // was used.
    bool FormKeyDown(int key);

    // ---- Month events page (cadpessoal_eventos.cpp) ----
    // The servant's events of the working month (DM_Apollo->CDS_FolhaProvDesc) and the month's totals
    // (CDS_BASES_CALCULOS_FOLHA). Adding, changing and deleting work on the list and recompute the servant;
    // Bt_GravarEvento writes the list into the payroll row in one post, Bt_CancelarEvento rebuilds it from the
    // row.
    ds::DataSource DS_FolhaProvDesc, DS_BASES_CALCULOS_FOLHA;
    krd::DBGrid *DBGrid1 = nullptr;
    QPushButton *SpeedButton2 = nullptr; // recalculate
    QAction *Apagar1 = nullptr;          // delete the current event (Delete on the page)
    // The previous and the new value of the current event, for AlteraCalculos.
    double ValorAnterior = 0;
    double ValorNovo = 0;
    void SpeedButton2Click();
    void Bt_IncluirEventoClick();
    void Bt_AlterarEventoClick();
    void DBGrid1DblClick();
    void Bt_ApagarEventoClick();
    void Apagar1Click();
    void Bt_GravarEventoClick();
    void Bt_CancelarEventoClick();
    // Moves the totals by ValorNovo - ValorAnterior of the current event, by its nature.
    void AlteraCalculos();
    // The INSS already paid at another source (a click on its total, DBEdit28): entered in the event entry
    // dialog, then the month is recomputed.
    void DBEdit28Click();
    // What the event entry dialog and the event picker act on: the list, the totals and these buttons.
    krd::EventosDoServidor *eventosDoServidor() const { return m_eventos; }
    // The servant's payroll row held for a change of the list made outside the page's buttons (the
    // termination's discount), as the page's own changes take it; false, told naming the holder, when another
    // holds it. Let go by the save or the cancel, or by soltaFolhaDosEventos when nothing was changed.
    bool reservaFolhaDosEventos();
    void soltaFolhaDosEventos();

    // ---- Field exits and entries, new servant (frm_cadpessoal_gravacao.cpp) ----
    // Run when the edit loses or takes the focus; an exit that refuses the text gives the focus back.
    void DBEdit51Exit();
    void DBEdit64Exit();
    void EditTituloExit();
    void EditZonaExit();
    void EditSecaoExit();
    void EditNumCTPSExit();
    void EditSerieCTPSExit();
    void EditBancoExit();
    void EditAgenciaExit();
    void EditContaExit();
    void EditBancoEnter();
    void EditAgenciaEnter();
    void EditContaEnter();
    void ed_DTDECRETOExit();
    void DBEdit14Exit();
    // Starts a new servant: both rows in insert state; Bt_GravarClick then admits him.
    void Bt_NovoClick();
    QPushButton *Bt_Novo = nullptr;

    // The court parameter combos set from a code (blank or unreadable: no choice in each).
    void MostraParamTCM(const QString &codigo);
    // The five combos' items as a code.
    QString ParamTCMDosCombos() const;
    // The photograph file looked up for a registration (empty when none may be looked up).
    QString arquivoFoto(const QString &matricula) const;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void montaTela();
    void montaEventos(QWidget *rodapeFolha);
    // Loads the shown servant's month events from his payroll row and recomputes them.
    void carregaEventos();
    bool servidorDemitido() const;
    void carregaListas();
    QString uf() const;
    QString tabelaMes(const QString &numero) const;
    void preencheVinculos();
    void preparaIndices(const QString &pasta);
    void pegarVinculo();
    void descricoes();
    void mostraFoto(const QString &matricula);
    void abreComplemento(const QString &matricula);
    void abreRescisao(const QString &matricula);
    void abreDependentes(const QString &matricula);
    void abreFolha(const QString &matricula);
    void abreDecimo(const QString &matricula);
    void divideCompostos();
    void juntaCompostos();
    void limpaCompostos();
    void estadoBotoes();
    bool emEdicao() const;
    bool gravaDados();
    void fechaDados();
    QWidget *painelDaPagina(QWidget *pagina) const;
    // What the files hold now of the servant's personnel and complementary rows, to notice another
    // workstation's save.
    QList<QVariant> leituraAtual() const;
    // New servant (frm_cadpessoal_gravacao.cpp).
    void ligaSaidas();
    bool novoFuncionario() const;
    void admiteNovo();
    bool gravaExistente(const QString &matricula); // true with the servant's payroll row located
    void devolveFoco(QWidget *w);

    QList<QLineEdit *> m_compostos;
    QList<std::pair<sql::Query *, QString>>
        m_textosSalvos;     // the module's texts of the queries re-pointed here
    QString m_paramTcmLido; // PARAMTCM as last read or posted
    QList<QVariant> m_lidoNaEdicao;
    QWidget *m_paginaAnterior = nullptr;
    krd::EventosDoServidor *m_eventos = nullptr; // owned by the window (cadpessoal_eventos.cpp)
    bool m_mostrando = false;
    // The key indexes of the servant's tables, read on other threads while the window is made.
    std::unique_ptr<xbase::IndexPreparation> m_indices;
};

// The window while it exists (nullptr otherwise); the pickers recognise it as their opener.
extern TFrm_CadPessoal *Frm_CadPessoal;
