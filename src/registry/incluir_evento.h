// TFrm_IncluirEvento: the modal dialog in which the operator enters or alters one event of the servant shown
// in the employee window, or picks an event's values for the report selection window.
//
// The opener fills CDS_Eventos (carregaEvento does it from a catalogue or list row and makes the tab of the
// event's kind active), sets Tag and shows it:
//
//   TFrm_IncluirEvento dlg(&servidor, this);   // servidor: the employee window's side (EventosDoServidor)
//   dlg.Tag = 1;                               // 1 include, 2 alter the list's current row, 3 pick,
//                                              // 4 the INSS already paid at another source (VALOR)
//   dlg.carregaEvento(DM->Qry_Proventos);
//   dlg.exec();
//
// On confirmation (Tag 1 or 2) the event goes into the servant's list, the servant is recomputed, and a
// negative net pay is refused: the employee window then discards the servant's unsaved event changes.
// Value fields are locked unless the operator chose to type the value (days 99, hours 999, form "9" ...).
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/memdataset.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace krd {
class DBEdit;
class DBRadioGroup;
class DBText;
class EventosDoServidor;
class KeyPreview;
} // namespace krd

class TFrm_IncluirEvento : public QDialog {
    Q_OBJECT
public:
    // `servidor` may be null for Tag 3 (nothing of the servant is touched then).
    explicit TFrm_IncluirEvento(krd::EventosDoServidor *servidor, QWidget *parent = nullptr);
    ~TFrm_IncluirEvento() override;

    int Tag = 0;
    // The report selection window that receives a Tag 3 pick in its EditProcEvento* edits.
    QWidget *Selecao = nullptr;

    ds::MemDataSet CDS_Eventos;
    ds::DataSource DS_Eventos;
    krd::DBText *DBText_Codigo;
    krd::DBText *DBText_Desc;

    QTabWidget *PageControl1;
    QWidget *TS_Base, *TS_Extras, *TS_HorasAulas, *TS_AdNoturno, *TS_PoGiz, *TS_Faltas, *TS_EventosValor,
        *TS_EventosPerc, *TS_TempVal, *TS_PermVal, *TS_PermPerc, *TS_TempPerc, *TS_Impostos, *TSContSindical,
        *TsAdiantamentoSal;

    krd::DBEdit *DBEdit_Dias, *DBEdit_ValSalario;
    QComboBox *DBComboBox_PercExtra;
    krd::DBEdit *DBEdit_NumExtra, *DBEdit_ValExtra;
    QComboBox *DBComboBox_TipoAulas; // the first character of the chosen text is FORMA_CALC
    krd::DBEdit *DBEdit_NumrAulas, *DBEdit_ValAulas;
    krd::DBEdit *DBEdit_NumAdNot, *DBEdit_PercAdNot, *DBEdit_ValAdNot;
    krd::DBEdit *DBEdit_PercGiz, *DBEdit_ValGiz;
    QComboBox *DBComboBox_TipoFalta; // the first character of the chosen text is FORMA_CALC
    krd::DBEdit *DBEdit_NumFalta, *DBEdit_ValFalta;
    QLineEdit *Edit_NumFaltasDias, *Edit_NumFaltasHoras;
    krd::DBEdit *DBEdit_Temp, *DBEdit_Quant, *DBEdit_Valor, *DBEdit_Perc;
    krd::DBEdit *DBEdit9, *DBEdit10, *DBEdit11; // time, multiplier, value
    krd::DBEdit *DBEdit13, *DBEdit14;           // multiplier, value
    krd::DBEdit *DBEdit17;                      // percentage
    krd::DBEdit *DBEdit12, *DBEdit18;           // time, percentage
    krd::DBEdit *DBEdit16;                      // value
    krd::DBRadioGroup *DBRadioGroup1;
    krd::DBEdit *DBEdit_PercAdianta, *DBEditAdiantamento;

    QPushButton *Bt_Incluir;
    QPushButton *Bt_Cancelar;
    QMenu *PopupMenu1;
    QAction *Sair1;

    // For the openers: copies the event's columns of `origem` (a catalogue or list row) into a new
    // CDS_Eventos record (for K6: NATUREZA "D", INCIDE "L", INCIDEIRRF "N") and activates its tab.
    void carregaEvento(const ds::DataSet &origem);
    // The tab of an event's kind.
    QWidget *abaDoEvento(const QString &codigo, const QString &tipo, const QString &permanen) const;

    // ---- Handlers ----
    void FormShow();
    void DBEdit_DiasExit();
    void DBEdit_NumExtraExit();
    void DBComboBox_TipoAulasExit();
    void DBEdit_NumAdNotExit();
    void DBEdit_PercGizExit();
    void DBComboBox_TipoFaltaExit();
    void DBEdit_PercAdiantaExit();
    // Leaving the absence days (Edit_NumFaltasDias): more than 30 and less than 99 becomes 30.
    void DBEdit_NumFaltaExit(QLineEdit *sender);
    void Bt_CancelarClick();
    void Sair1Click();
    // Throws as the list and the calculation do; the button runs it through runAction.
    void Bt_IncluirClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void monta();
    void aoSair(QWidget *controle, std::function<void()> handler);
    void escolheForma(QComboBox *combo);
    void mostraForma(QComboBox *combo);
    void travaValores();

    krd::EventosDoServidor *m_servidor;
    krd::KeyPreview *m_teclas = nullptr;
    QList<std::pair<QWidget *, std::function<void()>>> m_saidas;
    bool m_mostrado = false;
};
