// The selection window's options of the employee listings, the event listing, the attendance sheets and the
// vacation reports: one panel whose groups show for their kinds, read into the selection state with the rest
// of the window. The bank-account listing asks its print options (TFrm_OpImpressao) before it runs.
#pragma once

#include "selection/estado_selecao.h"
#include "ui/base/frm_pai.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

// The print-option dialog: prints the functional code in place of the registration.
class TFrm_OpImpressao : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_OpImpressao(QWidget *parent = nullptr);
    ~TFrm_OpImpressao() override;
    QTabWidget *PageControl1;
    QWidget *TSGeral, *TabSheet1;
    QCheckBox *CheckBoxTrocaMatricula;

protected:
    void showEvent(QShowEvent *event) override;
};
extern TFrm_OpImpressao *Frm_OpImpressao;

class PainelListagens : public QWidget {
    Q_OBJECT
public:
    explicit PainelListagens(QWidget *parent = nullptr);

    // Shows the groups of the kind (the whole panel hides for other kinds).
    void mostraPara(const QString &tipo, const QString &mes, const QString &ano);
    // Before the kind runs: the bank-account listing asks its print options; false when the operator gave up.
    bool antesDeVisualizar(const QString &tipo);
    // Writes the options of the kind into the state.
    void preenche(krd::selection::SelectionState &e) const;

    QGroupBox *PanelPeriodoLista; // the first month of the terminations listed
    QComboBox *ComboBoxMesInicialLista;
    QGroupBox *PanelOrdem, *PanelEventos, *PanelAniversario, *PanelFolhaFreq, *PanelFerias, *PanelCalcFerias;
    QComboBox *RG_OrdemImp, *RadioGroupTipoEvento_ListEventos, *ComboBoxItemFixo, *ComboBoxMesFolhaFreq,
        *ComboBoxModeloFolhaFreq, *RadioGroupOpFerias;
    QLineEdit *EditEvento_ListEventos, *EditSubtitulo, *ComboBoxAno, *EditPercCalc;
    QPushButton *SBEventosCalc, *SBLimpaEventosCalc; // the event picker adds to the calculation's events
    QLabel *LabelEventosCalc;
    QCheckBox *CheckBoxTrocaMatricula, *CheckBoxIdade, *CheckBoxREMUNERACAO, *CheckBoxFerias;
    QPlainTextEdit *MemoFeriado;
    QSpinBox *SpinMesesMedia;
    QListWidget *ListaColunasCalc;

    // Shows the events the picker added to the vacation calculation (DM_FILTRO->CDS_Campos_CalFerias).
    void atualizaEventosCalc();
    // Fills MemoFeriado with the days of the attendance month: "dd " + the weekend day's name.
    void preencheDias();

private:
    QString m_tipo, m_ano;
    bool m_trocaOpImpressao = false;
    bool m_nosso = false; // the kind is one of the panel's
};
