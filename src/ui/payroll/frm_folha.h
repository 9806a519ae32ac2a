// TFrm_Folha: the payroll closing window. Its general page closes the working month, with the accounting
// export when the integration is on; its budget-unit page generates the payroll of one budget unit
// (payroll/fechamento_folha.h holds the logic of both).
//
//   krd::MostraFolha(mainWindow);   // the main window's menu entry: modal, on DM->DB_KRD
//
// While a closing runs, SBFOLHA_GERAL reads "Parar" and a press of it or of SB_FECHAMENTO asks the run to
// stop; the window cannot be closed then (closing asks the run to stop).
#pragma once

#include "payroll/fechamento_folha.h"
#include "payroll/lotacoes_fechamento.h"
#include "ui/base/frm_pai.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class TPrincipal;

namespace sql {
class Connection;
}

class TFrm_Folha : public TFrm_Pai, public krd::DonoLotacoesFechamento {
    Q_OBJECT
public:
    // The session is Frm_Principal unless another is given.
    TFrm_Folha(QWidget *parent, sql::Connection &db, TPrincipal *principal = nullptr);
    ~TFrm_Folha() override;

    krd::FechamentoFolha fechamento;
    bool ModoAutomatico = false;

    QStackedWidget *Notebook1;
    QWidget *NoteBook_geral, *NoteBook_individual;
    QGroupBox *radio_GERAFOLHA;
    QButtonGroup *radio_GERAFOLHAItens;
    QLineEdit *ed_ATIVO, *ed_PENSIONISTA, *ed_INATIVO;
    QLabel *Sb_fp_geral, *Sb_fp_Pensionista, *Sb_fp_Inativo;
    QLineEdit *MaskEditDiaEmis_GERAL;
    QGroupBox *RadioGroupTipoFolha;
    QButtonGroup *RadioGroupTipoFolhaItens;
    QPushButton *SBFOLHA_GERAL, *SB_FECHAMENTO, *SBLimpaCampos, *SpeedButton10, *SpeedButtonFechar;
    QPushButton *SpeedButton3; // the browser of the month's generated payrolls
    QProgressBar *Gauge1, *Gauge2;
    QLabel *PanelMensagem;
    QLabel *LabelTitulo;
    QPlainTextEdit *MemoFinaliza;
    QPlainTextEdit *MemoSETORES;
    QPlainTextEdit *MemoVerificaArquivo_Fechamento; // the accounting export's payroll-file check text
    QFrame *PanelEventosSemClasse;
    QPlainTextEdit *MemoSemClasse;
    QPushButton *Button1;
    QTimer *TimerAcompGer;
    // Budget-unit page.
    QLineEdit *EdOrgao, *EdUnidade, *MaskEditDiaEmis, *EditVinculo;
    QComboBox *ComboBoxTipoFolha, *ComboBoxMes;
    QPushButton *SpeedButton1, *SpeedButtonLimparSelecao, *SBFOLHA;
    QPushButton *SBLotacao; // the department picker, beside the window
    QPlainTextEdit *MemoCondicoes, *MemoLotacoes;
    QLineEdit *CBFunM1, *CBLotM1; // the chosen servant / lotação mark
    QLabel *LabelFuncMarcados, *LabelLotacoesMarcados;
    QPushButton *SBFuncMarc, *SBLotMarc;
    QPlainTextEdit *MemoLEG; // the mark legend file's text (KRDD9999.LEG)

    int radioGeraFolha() const;
    int tipoFolha() const;

    void FormShow();
    void FormActivate();
    void TimerAcompGerTimer();
    void SB_FECHAMENTOClick();
    void SBFOLHA_GERALClick();
    void radio_GERAFOLHAClick(int item);
    // False (the focus stays) when the text is no date.
    bool MaskEditDiaEmis_GERALExit();
    bool MaskEditDiaEmisExit();
    void SBLimpaCamposClick();
    void SpeedButton10Click();
    void Button1Click();
    void SpeedButtonFecharClick();
    void SpeedButton3Click();
    void EdOrgaoExit();
    void EdUnidadeExit();
    void SpeedButton1Click();
    void SpeedButtonLimparSelecaoClick();
    // The department picker beside the window, unless the organ or the unit is "99999".
    void SBLotacaoClick();

    // ---- The department picker's side (krd::DonoLotacoesFechamento) ----
    QString mesFechamento() const override;
    QString orgaoFechamento() const override;
    QString unidadeFechamento() const override;
    krd::LotacoesFechamento &lotacoesEscolhidas() override { return m_lotacoes; }
    // The picks not shown yet go into MemoCondicoes, MemoLotacoes and MemoFinaliza.
    void lotacoesAlteradas() override;
    // The payroll of the chosen organ and budget unit.
    void SBFOLHAClick();
    // The mark pickers: a mark of the legend's lotação / servant section, with or without it.
    void SBLotMarcClick();
    void SBFuncMarcClick();
    // Hands the closing's three bond groups to the open bond picker (the lists it checks a choice against).
    void Envia_Vinculos();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Esc while a closing runs asks it to stop; the window stays.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void monta();
    void InteracaoVisual(const QString &texto, int modo, int valor);
    void mostraEstado(bool rodando);
    void passaEntradas();
    void mostraResultado();
    bool dataExit(QLineEdit *edit);
    void escolheMarca(bool lotacoes);

    TPrincipal &m_principal;
    sql::Connection &m_db;
    bool m_mostrado = false;
    krd::LotacoesFechamento m_lotacoes;
    int m_lotacoesMostradas = 0;
    void esqueceLotacoes();
};

namespace krd {
// The main window's menu entry of the payroll closing: TFrm_Folha modally on DM->DB_KRD (on a connection
// of its own to the session's folder when the data module is not connected).
void MostraFolha(QWidget *parent);
} // namespace krd
