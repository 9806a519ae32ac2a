// TFrm_ConfImpressao: the print and generation settings of the database and the grouping of its bonds into
// the categories of the payroll closing, eContas (SAGRES in PB), the actuarial calculation, GFIP, MANAD, RAIS
// and the SIAI export. One instance, Frm_ConfImpressao, is made the first time the menu opens it and lives to
// the end of the run. Its controls map to the run's settings object (Frm_Principal->printSettings,
// selection/config_impressao.h), which reports and generators read; they never read this window.
//
// The controls are filled from the main window's MemoConfiguracoes (LerParametros_ConfigImpressao) and
// written back to it and to KRDD9999.IMP only by the save button (SalvarParametros_ConfigImpressao); the file
// format is common/settings_imp.h. The page "Parâmetros do Tribunal" shows the main window's MemoVinculos, the
// court lines of the entity register's TEXTO (data/parametros_tribunal.h); the same button stores them there
// (SalvarParametrosTribunal). The SEFIP company codes of the GFIP/SEFIP page are the entity's complement
// KRDW9903 (data/codigos_empresa.h), where the selection window's SEFIP page starts from (SalvarCodigosSEFIP).
#pragma once

#include "data/codigos_empresa.h"
#include "selection/config_impressao.h"
#include "ui/base/frm_pai.h"

#include <QString>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFrm_ConfImpressao : public TFrm_Pai {
    Q_OBJECT
public:
    // Becomes Frm_ConfImpressao when there is none.
    explicit TFrm_ConfImpressao(QWidget *parent = nullptr);
    ~TFrm_ConfImpressao() override;

    void LerParametros_ConfigImpressao();
    // Writes the lines of the controls the operator changed since the load; the others keep their stored
    // text. Throws krd::FileError when the file cannot be written; the lines are then already in
    // MemoConfiguracoes.
    void SalvarParametros_ConfigImpressao();
    // Stores the court lines when the operator changed them: a line the page refuses, or lines another
    // workstation saved meanwhile (then shown here), stop the save with a message and a silent abort.
    void SalvarParametrosTribunal();
    // The SEFIP company codes typed on the GFIP/SEFIP page, into the entity's complement (when changed).
    void SalvarCodigosSEFIP();
    // Hands the bond lists of group "1".."6" to the open picker Frm_Vinculo.
    void Envia_Vinculos(const QString &grupo);
    void atualizatitulo();

    void FormShow();
    void PageControlConfigChange();
    void SpeedButton1Click(); // save, then reload
    void SpeedButton2Click(); // close without saving
    // The bond-picker button of that objectName ("Sb_fp_geral", "SpeedButton8", ...).
    void BotaoVinculoClick(const QString &botao);
    // Refuses an empty day or one above 30 with "Dia inválido " and a silent abort.
    void MaskEditDiaEmissaoFolhaExit();
    void CheckBox_RPCI_DescServ_OBSFuncClick();

    // Frame
    QTabWidget *PageControlConfig;
    QWidget *TSFolha, *TSFolha13, *TSEContas, *TSCalcAtuarial, *TSFechaFolha, *TSCompPagamento,
        *TSBoletimFreq, *TSListPagtoBanco, *TSGPS, *TSListPagtoBancoOFICIO, *TSGfip, *TS_MANAD, *TS_SIAI,
        *TS_RAIS, *TS_Tribunal;
    QLabel *PanelTitulo;
    QPushButton *SpeedButton1, *SpeedButton2;
    QFrame *Shape3;
    QGroupBox *GroupBox16;
    QPushButton *SpeedButton12;

    // Payroll sheet
    QCheckBox *CheckBoxAssFunc_Folha, *CheckBoxAssGest_Folha, *CheckBoxAsGestor_Folha,
        *CheckBoxContaCor_Folha, *CheckBoxDTAdmis_Folha, *CheckBoxCargoII_Folha, *CheckBoxInLiquido_Folha,
        *CheckBoxTrocaMatricula_folha, *CheckBox_Separacao_Folha;
    QLineEdit *MEditPercVPat_Folha, *MEditPercVPatPM_Folha, *EditNomeAssinatura_Folha,
        *EditCargoAssinatura_Folha, *Edit1a_IMPRESSAO, *Edit2a_IMPRESSAO, *Edit3a_IMPRESSAO,
        *Edit4a_IMPRESSAO, *Edit5a_IMPRESSAO;
    // Guides
    QCheckBox *CheckBoxGPS_PASEP_Folha, *CheckBoxVias;
    QLineEdit *MaskEditCOD_GPS_Folha, *MEditPercVPat_Folha_GPS, *MEditPercVPatPM_Folha_GPM, *Edit_GPM_LINHA1,
        *Edit_GPM_LINHA2, *Edit_GPM_LINHA3;
    // 13th salary
    QCheckBox *CheckBoxContaCor_13o, *CheckBoxAssFunc_13o, *CheckBoxAssGest_13o, *CheckBoxMes_13o;
    QLineEdit *MEditPercVPat_2_13o, *MEditPercVPatPM_13o, *MaskEditCOD_GPS_13o, *EditNomeAssinatura_13o,
        *EditCargoAssinatura_13o, *MaskEditDescOutDesc_13o;
    // Payslip and contributor's receipt
    QLineEdit *MEditPercVPat_CompPagto, *MEditPercVPat_2_CompPagto, *MEditPercVPatPM_CompPagto,
        *MEditCodEventoISS_CompPagto, *MaskEditCOD_GPS_CompPagto;
    QCheckBox *CheckBoxContaCor_CompPagto, *CheckBoxAssFunc_Con_Ch_CompPagto, *CheckBoxAssGest_CompPagto,
        *CheckBoxMes_CompPagto, *CheckBox_RPCI_DescServ_OBSFunc;
    QPlainTextEdit *MemoContCheque, *MemoDescServPrest;
    // Bank payment lists, bank letter and attendance sheets
    QLineEdit *EditNomeAssinatura_ListBanco, *EditCargoAssinatura_ListBanco;
    QCheckBox *CheckBoxTrocaMatricula, *CheckBoxProtocolo_Folha, *CheckBoxBanco_Folha, *CheckBoxPorCPF_Folha,
        *CheckBoxSepLotacao_Folha;
    // Payroll closing
    QLineEdit *ed_ATIVO, *ed_PENSIONISTA, *ed_INATIVO, *MaskEditDiaEmissaoFolha;
    // eContas (SAGRES in PB)
    QLineEdit *EditEfetivo_Econtas, *EditComis_Econtas, *EditInativo_Econtas, *EditTemporarioCV_Econtas,
        *EditTemporarioSV_Econtas, *EditPensionista_Econtas, *MaskEditGratific;
    // Actuarial calculation
    QLineEdit *MaskEditVinculoCALC_ATU_E, *MaskEditVinculoCALC_ATU_C, *MaskEditVinculoCALC_ATU_ME,
        *MaskEditVinculoCALC_ATU_COM;
    // GFIP and SEFIP
    QLineEdit *Ed_Celetista, *Ed_Prestador, *Ed_Agente, *Ed_Comissionado, *Ed_Efetivo, *Ed_DemaisAg,
        *Ed_TranspAutonomo, *MaskEditCOD_CNAE_SEFIP, *MaskEditCOD_GPS_SEFIP, *MaskEditCOD_FPASGPS_SEFIP,
        *MaskEditAliqRAT;
    // MANAD
    QLineEdit *Ed_EfetivoManad, *Ed_CelatistaManad, *Ed_ComissionadoManad, *Ed_AgPoliticoManad,
        *Ed_OutrosVinculos;
    // RAIS
    QLineEdit *Ed_CeletistaRAIS, *Ed_EfetivoINSSRAIS, *Ed_EfetivoPREVRAIS, *Ed_ComissionadoRAIS,
        *Ed_ContratadoRAIS;
    // SIAI export
    QLineEdit *EditATIVO_SIAI, *EditINATIVO_SIAI, *EditPensionista_SIAI, *Edit_CODORGAO_SIAI,
        *Edit_NOMEORGAO_SIAI;
    // Court parameters: one line each, "[VINCn]=" and "[41]=".."[46]="
    QPlainTextEdit *MemoParametrosTribunal;

    // Bond-picker buttons
    QPushButton *Sb_fp_geral, *Sb_fp_Pensionista, *Sb_fp_Inativo, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11,
        *SpeedButton13, *SpeedButton14, *SpeedButton15, *SpeedButton16, *SpeedButton17, *SpeedButton18,
        *SpeedButton19, *SpeedButton20, *SpeedButton21, *SpeedButton22, *SpeedButton23, *SpeedButton26,
        *SpeedButton27, *SpeedButton56, *SpeedButton57, *SpeedButton60, *SpeedButton61, *SpeedButton62;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaTela();
    // The settings the controls give (a line several controls show: the one the operator changed).
    krd::PrintSettings configDosControles() const;
    // The settings lines the controls give, starting from the stored lines.
    QStringList linhasDosControles() const;

    // The lines whose stored value the last load found invalid (and showed as its default), and what the
    // controls gave right after that load: such a line the operator did not touch keeps its stored text.
    QList<int> m_invalidasDaCarga;
    QStringList m_linhasDaCarga;
    // The lines as the file held them when the controls were filled (or last saved from here).
    QStringList m_arquivoDaCarga;
    QString m_diaDaCarga;
    // The court lines as they were when the page was filled (or last saved from here).
    QStringList m_tribunalDaCarga;
    // The SEFIP company codes as the complement held them when the page was filled (or last saved from here).
    krd::CodigosEmpresa m_sefipDaCarga;
};

// The settings window of the run (nullptr before the login creates it).
extern TFrm_ConfImpressao *Frm_ConfImpressao;
