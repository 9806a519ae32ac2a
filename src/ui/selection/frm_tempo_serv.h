// TFrm_Tempo_Serv: the length-of-service window. The operator picks the servant (typing, or through the
// employee picker TFrm_Funcionario), gives the entry and exit dates, splits the interval into one period per
// calendar year, types each year's days not counted in the grid and prints the certificate (TRelPeriodo).
//
//   if (!Frm_Tempo_Serv) new TFrm_Tempo_Serv(mainWindow);   // one at a time; closing frees it
//   Frm_Tempo_Serv->show();
#pragma once

#include "reports/certidao_tempo.h"
#include "ui/base/frm_pai.h"

#include <QDate>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class TFrm_Tempo_Serv : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_Tempo_Serv(QWidget *parent = nullptr);
    ~TFrm_Tempo_Serv() override;

    void FormShow();
    void FormKeyPress(QWidget *focado, QChar &Key);
    // Refuses a month whose personnel table is missing ("Mês não inicializado !!!") and steps back one month.
    void ComboBoxMesExit();
    // The date checks of the three date edits (kind 3 and a silent stop for a text that is not a date).
    void edENTRADAExit();
    void edSAIDAExit();
    void edDATAExit();
    void BtnGenaratorClick();
    void BtnCertClick();
    // Opens the employee picker for this window.
    void BtnFuncionarioClick();

    // The periods as the grid shows them (the absences typed in the grid included).
    QList<krd::reports::PeriodoCertidao> FCDS;
    QDate DataEntrada, DataSaida, DataEmissao;
    bool EntradaTomada = false, SaidaTomada = false, EmissaoTomada = false;

    QLineEdit *edFUNCIONARIO, *edMATRICULA, *edCARGO, *EditIdentidade, *edENTRADA, *edSAIDA, *edPREFEITURA,
        *edFONTEINF, *edLOCAL, *edDATA, *edORGAO, *edCLASSE, *edNIVEL, *edGRUPO, *edQUADRO;
    QComboBox *ComboBoxMes, *ComboBox1;
    QCheckBox *CK_Imp_Laser;
    QTabWidget *pcGerador;
    QWidget *tsDados, *tsGera;
    QTableWidget *DBGrid1;
    QPushButton *BtnFuncionario, *BtnGenarator, *BtnCert, *BtnFechar;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void saiData(QLineEdit *edit, QDate &data, bool &tomada, const QString &nome);
    void mostraPeriodos();
    void gradeAlterada(int linha, int coluna);
    bool m_mostrando = false;
};

// The window while it exists.
extern TFrm_Tempo_Serv *Frm_Tempo_Serv;
