// TFrm_SelecaoRelatorios: the window in which the operator prepares one report, document or file: the month,
// the filters on the servants and the command that produces the report kind the main window chose
// (Frm_Principal->TipoRelatorio, fixed while the window lives).
//
// The window keeps its controls; before it runs a kind it fills one krd::selection::SelectionState from them
// (fillSelectionState) and hands that, the print settings and the session to the kind's entry in the registry
// (kinds/registro.h). No report reads the window.
//
//   auto *w = new TFrm_SelecaoRelatorios(mainWindow);   // Frm_SelecaoRelatorios while it lives
//   w->show();                                         // FormShow; closing frees the window
#pragma once

#include "reports/documentos_office.h"
#include "selection/estado_selecao.h"
#include "selection/interface_filtro.h"
#include "ui/base/frm_pai.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TFrm_GridDiversos;
class PainelListagens;
class PainelTribunal;
namespace krd::kinds {
struct Kind;
struct SelecaoFeita;
} // namespace krd::kinds

class TFrm_SelecaoRelatorios : public TFrm_Pai, public TSelecaoRelatoriosBase {
    Q_OBJECT
public:
    explicit TFrm_SelecaoRelatorios(QWidget *parent = nullptr);
    ~TFrm_SelecaoRelatorios() override;

    // ---- lifecycle ----
    void FormShow();
    void FormClose();
    void ComboBoxMesChange();
    // Refuses a month whose personnel table is missing ("Mês não inicializado !!!", silent abort).
    void ComboBoxMesExit();
    void MaskEditDataPagtoEcontas3Exit();
    void MaskEditDataPagtoEcontas4Exit();

    // The month's tables: checks them and re-points the shared queries (warnings, then the program ends).
    bool RECARREGATABELAS(); // false when a table was missing (told; the run ends)
    void MONTA_SAGRES();
    void CarregaPadroesSIM();
    void InteracaoVisual(const QString &Texto, int Modo, int Valor);
    void Mensagem_Acompanha_Relat(const QString &texto);
    void calclula_qtdcarc();
    // Opens a document with the desktop's opener; programs are never run.
    void ExecFile(const QString &arquivo);

    // ---- filters ----
    void CheckBoxEscolaClick();
    void CKVinculoClick();
    void CKLotacaoClick();
    void CKCargoClick();
    void CkContaCorrenteClick();
    void SBFuncMarcClick();
    void SBLotMarcClick();
    void SBCarMarcClick();
    void MaskEditDiaINIExit();
    void MaskEditDiaFIMExit();
    void Panel_ContratosMouseMove();
    // Also run by the code pickers once they wrote their choice (by name: they sit below this window).
    Q_INVOKABLE void VerificarPes();
    // The employee picker beside the window: each servant added becomes a typed registration.
    void SBFuncionarioClick();
    // The critique log viewer beside the window (one at a time; it closes with the window).
    void Bt_VisualizarCriticasClick();

    // ---- the selection ----
    // Builds and runs the selection (its rows by their record numbers, for the kind; DM->Qry_Pessoal for a
    // selection in another order than by name and for the Excel export), and the companion queries; after a
    // warning it stops the calling command silently. On return the selection holds at least one row.
    void GerarFiltro();
    // The documents query DM_FILTRO->Qry_GeraArqWord (and DM->Qry_Comp_Dep), by the current selection.
    void Selecao();
    // The termination list's query text (mm_Aux) and its period, after GerarFiltro.
    void AbreRescisao_ComDadosPessoais();
    // The year's payroll queries DM->Qry_Jan .. Qry_Dez and Qry_13; 1 restricts them to typed registrations.
    void totalizarano(int Restringir);

    // ---- Office documents ----
    // Appends a member's rows to its data workbook in the documents folder (numbering continues below the
    // rows already there), then hands the template `modelo` (a name inside that folder) to the desktop for the
    // mail merge and shows the first and last document numbers. A missing template, or a workbook open
    // elsewhere or unreadable, is told and nothing is written.
    void GeraDocumentosOffice(krd::kinds::MembroOffice membro, const QStringList &campos,
                              const std::vector<krd::kinds::LinhaDocumento> &linhas, const QString &modelo);
    int LinhaPlanilha = 0, LinhaInicial = 0, LinhaFinal = 0;

    // ---- running the kind ----
    // The selection state from the controls: the one place where the window is read for a report.
    krd::selection::SelectionState fillSelectionState() const;
    // Runs the registered report kind of TipoRelatorio.
    void BitBtnVisualizarClick();

    // TSelecaoRelatoriosBase
    void setLabelqtdlcartgrid(const QString &caption) override;
    void setPanelMensagem(const QString &caption) override;
    void setGauge1(int maximo, int progresso) override;

    // ---- state ----
    QString TipoRelatorio;
    int Tag = 0; // the report sub-kind, set by the command that creates a report
    int QtdRegistrosSelecao = 0;
    // The last selection's rows by their record numbers, handed to the kind that runs next (and then let go
    // of); none when its order is not the selection's by name.
    std::shared_ptr<const krd::kinds::SelecaoFeita> SelecaoFeita;
    std::array<QString, 9> NomesVinculos;
    QStringList MemoLEG; // the legend file's lines
    QString NomeMesSelecionado, NumeroMesSelecionado, NomeMesImpSelecionado, NumeroMesImpSelecionado;
    QDate DataDiaINI, DataDiaFIM;
    QString DescricaoEscolaFiltro, DescricaoLotacaoFiltro, DescricaoCargoFiltro;
    QString CodigoSecretariaFiltro, CodigoSetorFiltro, VinculosAnteriores;
    krd::selection::CondicoesFiltro condicoes; // the pieces and texts of the last selection
    QString NomeMesFolhaFreq, NumeroMesFolhaFreq, CodigoMesSelecionado;
    QStringList mm_Aux; // the termination query text
    QDate DataInicialRescisao, DataFinalRescisao;

    // Seams: the modal list of the mark pickers (returns when the operator chose or closed it), the
    // program's end after a missing table, and the desktop opener (true when the document was handed over).
    std::function<void(TFrm_GridDiversos &)> showList;
    std::function<void()> endProgram;
    std::function<bool(const QString &caminho)> openDocument;

    // ---- controls ----
    QComboBox *ComboBoxMes, *ComboBoxMesImp, *ComboResc_Folha, *ComboBox_Field;
    QLabel *Label6, *lb_valor_busca, *PanelMensagem, *Labelqtdcarac, *Labelqtdlcartgrid;
    QProgressBar *Gauge1;
    QPlainTextEdit *MemoLEG_VINCULOS, *MemoCondicoes, *MemoMat;
    QGroupBox *Panel_Contratos;
    QCheckBox *CheckBoxEscola, *CKVinculo, *CKLotacao, *CKCargo, *CKBoxFunc, *CKLotMarc, *CKCarMarc,
        *CkContaCorrente, *CheckBoxDemissao, *CheckBoxFunc_Indiv;
    QLineEdit *EditEscola, *EditVinculo, *EdLot, *EdCargo, *CBFunM1, *CBLotM1, *CBCarM1, *CBContaCor,
        *MaskEditDiaINI, *MaskEditDiaFIM, *CBQTDInd, *ED_VALOR;
    QLabel *LabelEsc, *LabelFuncMarcados, *LabelLotacoesMarcados, *LabelCargosMarcados, *LabelContaCor;
    QPushButton *SBFuncMarc, *SBLotMarc, *SBCarMarc;
    QPushButton *SBFuncionario;
    QRadioButton *RadioMatFiltros, *RadioMatDigitadas;
    QButtonGroup *RadioGroupMatUnica;
    // Options of kinds that run files (shown by those kinds).
    QGroupBox *PanelSagres, *PanelSIM, *PanelEContas, *PanelPersonalizado;
    QGroupBox *PanelBoletimFreq; // attendance list: its order
    QComboBox *RadioGroupordem_boletimfreq;
    QGroupBox *PanelFolha;          // payroll sheet: its kind (0 by department, 1 general)
    QComboBox *RG_TipoResumo_Folha;
    QComboBox *RG_OrdemImp_ListPagtoQuit; // payroll sheet: by department or by school
    QComboBox *ComboBoxEdicaoFolha;       // payroll sheet: regular or salary advance
    QCheckBox *Ck_ArqExcel_Folha, *Ck_ArqExcelSec_Folha; // payroll sheet: summary workbook rows
    QGroupBox *FichaFinanc; // financial record: its first and last month
    QComboBox *ComboBoxMesInicial, *ComboBoxMesFinal;
    QGroupBox *PanelTribMaran; // the court's personnel annex: the law that approved it
    QLineEdit *MaskEdit_TRIBMARANH_LEI, *MaskEdit_TRIBMARANH_LEI_1, *MaskEdit_TRIBMARANH_LEI_2,
        *MaskEdit_TRIBMARANH_LEI_3;
    QGroupBox *PanelDecRendimentos; // income statement: its text file and options
    QCheckBox *CheckBoxArquivo, *CK_DescMatAgrg;
    QLineEdit *EditPastaArquivoDec, *EditNomeArquivoDec, *EditValorDiarias;
    QGroupBox *PanelDependentes; // dependants declarations and the record card: their options
    QComboBox *ComboBoxCampos;
    QCheckBox *CK_Imp_Laser, *CheckBoxTrocaMatricula_FichaPessoal;
    std::array<QLineEdit *, 14> EditsSagres; // EditLegislacaRJ .. EditDescontos
    QLineEdit *EditCodMunicipio, *EditVERSAOORCAMENTO, *MaskEditDataPagtoEcontas3, *MaskEditDataPagtoEcontas4;
    QComboBox *Radio_TIPOFOLHA, *RadioGroupTipo_Personalizado, *ComboBoxFonte_Personalizado;
    QLineEdit *MaskEditAno, *MaskEditAno_Calendario, *MaskEditNomeArquivo, *EditFraseVerso;
    QPlainTextEdit *MemoDirf;
    QPushButton *BitBtnVisualizar, *BitBtnFechar;
    QCheckBox *Check_ERROS, *Check_AVISOS, *Check_ULTDIA, *Check_FOLHANORMAL; // the SIM page's options
    QPushButton *Bt_VisualizarCriticas, *SBVisualizarCriticas; // the SIM page's and the commands' viewer buttons
    QPushButton *Bt_ImportarSIM, *Bt_CaminhoArquivoSIM; // the SIM page's import and copy-folder windows
    // Options of the Office document kinds: the template and how a contract's period is obtained.
    QGroupBox *PanelDocumentos;
    QLineEdit *EditNomeArq, *MaskEditDias, *EditEvento_GerarArqWord, *EditMarca, *MaskEditDataRec;
    QComboBox *RadioGroupOpcao;
    QLineEdit *EditAno;            // vacation documents: the vacation year
    QComboBox *ComboBoxMes_Ferias; // ... and month
    // Acts, daily-allowance acts and declarations: the trip.
    QLineEdit *EditNo_Port, *MaskEditIniSaidaPort, *MaskEditIniSaidaDiarias, *MaskEditRetornoDiarias,
        *MemoQtd, *Memo_ValDiaria;
    QPlainTextEdit *MemoMot_Diaria;
    QLabel *LabelTotal;

    // Options of the payslip kinds: the 13th-salary instalment, what the contributor's receipt declares, the
    // text-mode payslips (stub on the right) and the text-mode printing of the payslips or of the payroll
    // summary (frm_selecao_contracheque.cpp).
    QGroupBox *PanelContracheque;
    QComboBox *ComboBoxParc13_CompPagtos, *RadioGroupTipoPagto_CompPagtos;
    QCheckBox *ck_contch_matcanhotodireito_comppagto;
    QPushButton *BitBtnModoTexto, *BitBtnResumoTexto;
    // Opens the text-mode printing window: mode 1 the selected servants' payslips, mode 0 the payroll summary.
    void ImpressaoModoTexto(int modo);
    PainelListagens *PanelListagens; // the employee listings, attendance sheets and vacation reports
    PainelTribunal *PanelTribunal;   // the user-defined listing's columns and the annual events

    // Options of the summaries, quittance lists and 13th-salary sheets (painel_resumos.cpp), shown by those
    // kinds: the order of the lists, the 13th list's amount (Tag 8 or 9), the sheet by budget allocation's
    // final summary, the 13th-salary sheet (Tag 1) or its first instalment (Tag 2) and their options.
    QGroupBox *PanelResumos;
    QComboBox *RG_OrdemImp_Quitacao, *ComboBoxValorQuit13, *ComboBoxFolha13, *RG_TipoResumo_13o,
        *RadioGroupAdianta_13o, *ComboBoxParc_13o;
    QCheckBox *RBFolha_ResumoFinal, *CheckBoxMes_13o, *CheckBox_PorSetor_Folha_13o, *CheckBoxDadosSercretarias;
    QComboBox *ComboBoxSecretarias; // the guide: the organ data of this secretaria

    // The bank-file page (painel_banco.cpp), shown by the "Arquivos Bancários" kind: the format, the payroll
    // (monthly, 13th salary, its advance), the paying account of the monthly file and its "13" twins, the
    // remittance's data and the file written. The secretaria's organ data move onto it.
    QGroupBox *PanelArquivosBanco;
    QComboBox *ComboBoxFormatoBanco, *ComboBoxFolhaBanco, *ComboBoxTipo;
    QLineEdit *MaskEditCodBancoPAGTOonline, *MaskEditCodAgenciaPAGTOonline, *MaskEditContacorrentePAGTOonline,
        *MaskEditDigitoContaPAGTOonline, *MaskEditCodBancoPAGTOonline13, *MaskEditCodAgenciaPAGTOonline13,
        *MaskEditContacorrentePAGTOonline13, *MaskEditConvenioPAGTOonline, *MaskEditRemessaPAGTOonline,
        *MaskEditDataArquivoPAGTOonline, *MaskEditDataPagtoPAGTOonline, *MaskEditCompromissoPAGTOonline,
        *MaskEditTransmissaoPAGTOonline, *EditPastaArquivoBanco, *EditNomeArquivoBanco, *MaskEditTipoPag;
    QComboBox *ComboBoxTipoCreditoBB;
    QGroupBox *PanelFPG; // the FPG payment file's own controls
    QLineEdit *MaskEditConvenioPAGTOBEC, *MaskEditRemessaPAGTOBEC, *MaskEditConvenioPAGTOBEC13,
        *MaskEditRemessaPAGTOBEC13, *MaskEditCodServPPAGTOBEC, *MaskEditDataPagtoPAGTOBEC,
        *MaskEditFimPAGTOBEC;
    // The registration and payslip files' own controls.
    QGroupBox *PanelCadastroBanco;
    QLineEdit *MaskEditProcesso, *EditVinculosGrupo1, *EditVinculosGrupo2, *EditVinculosGrupo3, *MaskSETEXCADBB,
        *MaskDIGSETEXCADBB, *MaskEditComplementoReferencia, *MaskEditMen1STL, *MaskEditMen2STL, *MaskEditMen3STL,
        *MaskEditMen4STL;
    QComboBox *ComboBoxParc13;
    // The payment lists by bank: the month's list's controls and the 13th-salary list's.
    QGroupBox *PanelListagPagBanco;
    QLineEdit *MaskEditCodBanco_Folha, *MaskEditCodAgencia_Folha, *MaskEditContacorrente_Folha,
        *MaskEditDataArquivo_Folha, *MaskEditDataPagto_Folha, *MaskEditCodBanco_ListBanco,
        *MaskEditCodAgencia_ListBanco, *MaskEditContacorrente_ListBanco, *MaskEditDataArquivo_ListBanco,
        *MaskEditDataPagto_ListBanco;
    QCheckBox *CheckBoxSepLotacao_Folha, *CheckBoxAsGestor_Folha, *CheckBoxProtocolo_Folha,
        *CheckBoxSepLotacao_ListBanco13, *CheckBoxAsGestor_ListBanco, *CheckBoxProtocolo_ListBanco,
        *CheckBoxPorCPF_ListBanco;
    QComboBox *ComboBoxPagamento_ListBanco; // 13th salary (Tag 7) or its advance (Tag 6)
    QComboBox *RadioGroupDigito, *RadioGroupTipo_PagtoonLine, *RadioGroupDigito13,
        *RadioGroupTipo_PagtoonLine13;
    QLabel *LabelNomeBanco, *LabelNomeBanco13;
    // The DIRF page (painel_dirf.cpp), shown by the "DIRF" kind: the declarant, the calendar year
    // (MaskEditAno_Calendario), the kind of declaration, the income threshold and the file written.
    QGroupBox *PanelDirf;
    QComboBox *RadioGroupTipoDirf, *ComboBoxNatureza_Dirf;
    QLineEdit *MaskEditNumrecibo, *MaskEditCPFRESP, *MaskEditCPFDeclarante, *MaskEditNomeDeclarante,
        *MaskEditFoneDeclarante, *MaskEditRamalDeclarante, *MaskEditFaxDeclarante, *MaskEditEmailDeclarante,
        *Memo_ValRendAcima_DIRF, *EditPastaArquivoDirf, *EditNomeArquivoDirf;
    QCheckBox *RBACIMA_DIRF;

    // The SEFIP page (painel_sefip.cpp), shown by the "SEFIP" kind: the critique listing, the contact, the
    // collection code and indicators with their dates, whether and which 13th salary is declared, the
    // company's codes (from the entity's complement at first) and the file written.
    QGroupBox *PanelSEFIP;
    QCheckBox *Check_ERROS_SEFIP, *Check_AVISOS_SEFIP;
    QComboBox *CBCodRecSEFIP, *RGIndRecSEFIP, *RGIndRecINSSSEFIP, *RGIndRec13oSEFIP, *CBTIPO13SEFIP;
    QLineEdit *MaskEditNomeRespSEFIP, *MaskEditDTRecSEFIP, *MaskEditDTRecINSSSEFIP, *MaskEditCOD_CNAE_SEFIP,
        *MaskEditAliqRAT, *MaskEditCOD_FPASGPS_SEFIP, *MaskEditCOD_GPS_SEFIP, *MemoCaminhoSEFIP, *EditSEFIP;

    // The MANAD and RAIS pages (painel_manad_rais.cpp), shown by their kinds: the period (MANAD) or the base
    // month and the union's CNPJ (RAIS), the file written, and the party responsible for the files (the
    // installation's, changed here).
    QGroupBox *PanelMANAD, *PanelRAIS, *PanelResponsavelArquivos;
    QComboBox *ComboBox_MesInicioMANAD, *ComboBox_MesFimMANAD, *ComboBox_MesBaseRAIS;
    QCheckBox *CheckBox_Gerar13;
    QLineEdit *MemoCaminhoMANAD, *EditMANAD, *MaskEdit_CNPJGerarRais, *MemoCaminhoRAIS, *EditRAIS;
    QLineEdit *EditRespNome, *EditRespCargo, *EditRespData, *EditRespCNPJ, *EditRespRazaoSocial,
        *EditRespLogradouro, *EditRespNumero, *EditRespComplemento, *EditRespBairro, *EditRespCEP,
        *EditRespCodMunicipio, *EditRespMunicipio, *EditRespUF, *EditRespDDD, *EditRespFone, *EditRespFax,
        *EditRespEmail;
    // The SIAI page and the eContas page's controls (painel_siai_econtas.cpp), shown by the "SIAI" and
    // "ECONTAS" kinds: the period, the header's values, the critique listing and the file written.
    QGroupBox *PanelSIAI;
    QComboBox *COMB_COMP_SIAI, *ComboBoxCompECONTAS, *RGRetificadoraEContas;
    QCheckBox *CheckBox_REGERA, *Check_ERROS_SIAI, *Check_AVISOS_SIAI, *Check_ERROS_ECONTAS, *Check_AVISOS_ECONTAS;
    QLineEdit *MemoCaminhoSIAI, *Edit_NomeSiai, *EditVERSAOORCAMENTOECONTAS, *EditCodMunicipioECONTAS,
        *EditCodOrgaoRespECONTAS, *MaskEditDataPagtoEcontas, *MaskEditDataPagtoEcontas2, *MaskEditGratific,
        *MemoCaminhoECONTAS, *EditEcontas;

    // The SAGRES page (painel_sagres.cpp), shown by the "GERASAGRES" kind: the fourteen files with their
    // names (EditsSagres) and whether each is made, their folder, the rows sent and the critique listing;
    // ComboBoxMesImp is the month of the earnings and deductions.
    std::array<QCheckBox *, 14> CBoxSagres; // CBoxLegislacaRJ .. CBoxDesconto
    QLineEdit *MemoCaminhoSAGRES;
    QComboBox *rgSelecao;
    QCheckBox *Check_ERROS_Sagres, *Check_AVISOS_Sagres;
    // The SIM tables' folder (painel_tabelas_sim.cpp), shown with the SIM page by the tables' kind.
    QGroupBox *PanelTabelasSIM = nullptr;
    QLineEdit *EditPastaTabelasSIM = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaTela();
    // The window's size from its page (within the screen's available area), then put inside the screen.
    void ajustaAoConteudo();
    // The selection the kind needs, then the kind itself.
    void visualiza(const krd::kinds::Kind &tipo);
    void montaPainelContracheque(QBoxLayout *layout);
    void mostraPainelContracheque();
    void opcoesContracheque(krd::selection::SelectionState &e) const;
    void pintaCaixa(QCheckBox *caixa, bool marcado);
    void alternaFiltro(QCheckBox *caixa, QWidget *valor);
    // The school, department or position picker of a ticked box, beside the window.
    void mostraPicker(QCheckBox *caixa);
    void escolheMarca(QPushButton *botao, const QString &secao, QLineEdit *marca, QLabel *rotulo);
    void saiDataDia(QLineEdit *edit, QDate &data);
    void saiDataEcontas(QLineEdit *edit);
    krd::selection::FiltroSelecao filtroDosControles() const;
    void recarregaMes();
    void montaPainelResumos(QVBoxLayout *layout);
    void mostraPainelResumos();
    void lePainelResumos(krd::selection::SelectionState &e) const;
    void montaPainelBanco(QVBoxLayout *layout);
    void mostraPainelBanco();
    void lePainelBanco(krd::selection::SelectionState &e) const;
    void montaPainelSagres();
    void mostraPainelSagres();
    void lePainelSagres(krd::selection::SelectionState &e) const;
    void montaPainelSEFIP(QVBoxLayout *layout);
    void mostraPainelSEFIP();
    void lePainelSEFIP(krd::selection::SelectionState &e) const;
    void montaPainelMANADRAIS(QVBoxLayout *layout);
    void mostraPainelMANADRAIS();
    void lePainelMANADRAIS(krd::selection::SelectionState &e) const;
    void montaPainelSIAI(QVBoxLayout *layout);
    void montaPainelEContas();
    void mostraPaineisSIAIEContas();
    void lePaineisSIAIEContas(krd::selection::SelectionState &e) const;
    void montaPainelDirf(QVBoxLayout *layout);
    void mostraPainelDirf();
    void lePainelDirf(krd::selection::SelectionState &e) const;
    // Moves the secretaria's organ-data choice onto a file kind's page.
    void poeDadosOrgao(QWidget *pagina, QFormLayout *form);
    // The SIM page's import and copy-folder commands.
    void montaBotoesSIM(QFormLayout *form);
    void montaPainelListaBanco(QVBoxLayout *layout);
    void mostraPainelListaBanco();
    void lePainelListaBanco(krd::selection::SelectionState &e) const;
    void montaPainelTabelasSIM(QVBoxLayout *layout);
    void mostraPainelTabelasSIM();
    void lePainelTabelasSIM(krd::selection::SelectionState &e) const;

    QString m_mesValido; // the last month whose tables were found
    // The bank page's rows.
    QFormLayout *m_formBanco = nullptr, *m_formContaBanco = nullptr, *m_formRemessaBanco = nullptr,
                *m_formFPG = nullptr, *m_formDirf = nullptr, *m_formCadastroBanco = nullptr;
    QWidget *m_listaBancoFolha = nullptr, *m_listaBanco13 = nullptr;
    bool m_mostrado = false;
    bool m_fechado = false;
};

// The window while it exists.
extern TFrm_SelecaoRelatorios *Frm_SelecaoRelatorios;
