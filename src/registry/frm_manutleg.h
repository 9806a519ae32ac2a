// TFrm_ManutLeg: the mark legend window. It loads KRDD9999.LEG of the database folder into three in-memory
// tables (positions, departments, servants), lets the operator edit them and writes the file back; opened
// with Tag 1, 2 or 3 by the employee, department or position window it is the mark picker of that section and
// writes the chosen mark into the opener's EditMarca.
//
//   TFrm_ManutLeg leg(this);  leg.Tag = 3;  leg.exec();     // positions picker; then read EditMarca
//
//   TFrm_ManutLeg leg;  leg.MontarTabela();                 // the login's check, never shown
//   if (leg.temSemDescricao(leg.CDS_Cargos)) ...
//
// The file logic is in legenda.h.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/memdataset.h"
#include "registry/legenda.h"
#include "ui/base/frm_pai.h"

#include <QByteArray>
#include <QStringList>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace krd {
class DBGrid;
}

class TFrm_ManutLeg : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_ManutLeg(QWidget *parent = nullptr);
    ~TFrm_ManutLeg() override;

    // 1 servants picker, 2 departments picker, 3 positions picker, anything else maintenance of all three.
    int Tag = 0;

    // ---- In-memory tables (fields Marca and Descricao) ----
    ds::MemDataSet CDS_Cargos{QStringLiteral("CDS_Cargos")};
    ds::MemDataSet CDS_LOTACAO{QStringLiteral("CDS_LOTACAO")};
    ds::MemDataSet CDS_FUNCIONARIOS{QStringLiteral("CDS_FUNCIONARIOS")};
    ds::DataSource DS_CARGOS{&CDS_Cargos};
    ds::DataSource DS_LOTACAO{&CDS_LOTACAO};
    ds::DataSource DS_FUNCIONARIOS{&CDS_FUNCIONARIOS};

    // ---- Controls ----
    QLabel *PanelTitulo;
    QTabWidget *PageControl1;
    QWidget *TS_Cargos, *TS_Lotacoes, *TS_Funcionarios;
    krd::DBGrid *DBGrid1, *DBGrid2, *DBGrid3;
    // insert, post, cancel, delete of positions / departments / servants
    QPushButton *BitBtn1, *BitBtn11, *BitBtn3, *BitBtn2;
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8;
    QPushButton *BitBtn9, *BitBtn10, *BitBtn12, *BitBtn13;
    QPushButton *Bt_Selecionar, *BitBtn4;
    QAction *Sair1;
    QStringList MemoLEG; // the file's lines

    // ---- Handlers and routines ----
    void FormShow();
    // Loads the file into MemoLEG and the three tables; a missing file: kind 3 message, the window closes.
    void MontarTabela();
    // Fills the table of the section whose header line is `cabecalho` from MemoLEG.
    void GERARTABELA(const QString &cabecalho);
    // Rebuilds MemoLEG from the tables and saves it; true when the file was written.
    bool AtualizaLegenda();
    void PageControl1Change();
    void BitBtn4Click();
    void Bt_SelecionarClick();
    void Sair1Click();

    bool LegendaAlterada() const { return m_legendaAlterada; }
    // Whether a row of the table has a description meaning "no meaning yet".
    static bool temSemDescricao(ds::DataSet &tabela);
    // The rows of a table as entries, in dataset order.
    static QList<krd::legenda::Entrada> entradas(ds::DataSet &tabela);

protected:
    void showEvent(QShowEvent *event) override;
    // Unsaved changes: asks whether to save them (a refused save keeps the window open).
    void closeEvent(QCloseEvent *event) override;

private:
    void montaTela();
    void preparaTabela(ds::MemDataSet &tabela, const QString &erro);
    ds::MemDataSet *tabelaDaSecao(const QString &cabecalho);
    ds::MemDataSet *tabelaDoModo();
    void aplicaModo(int modo);
    QString pastaDados() const;

    // Whether something was changed and not saved (a row being edited included).
    bool pendente() const;

    bool m_legendaAlterada = false;
    bool m_fechaSemPerguntar = false;
    QByteArray m_lido; // the file's bytes as loaded, to notice a change by another workstation
    bool m_lidoValido = false;
};
