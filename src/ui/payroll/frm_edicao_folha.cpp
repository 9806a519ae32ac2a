/*
 * Shows the generated payrolls in a modal window and leaves the work on them to `edicao`, whose
 * query feeds both the grid and the totals report. Clicks pass through krd::runAction to a handler
 * here, which calls `edicao` and then refreshes the line with the month and the count. The first
 * show event loads the data, and done() runs the closing work before the modal loop ends. Two
 * flags pair these steps, so each opening gets one of each.
 */
#include "ui/payroll/frm_edicao_folha.h"

#include "data/dm.h"
#include "data/principal.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/connection.h"
#include "reports/rel_gera_folha.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"
#include "ui/report/qz_report_preview.h"
#include "ui/report/qz_tpl_rel_bas_lista.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrm_EdicaoFolha *Frm_EdicaoFolha = nullptr;

namespace {

// With a null pointer the global Frm_Principal is dereferenced, so the main window must exist
// before a caller leaves the session out.
TPrincipal &sessao(TPrincipal *principal)
{
    return principal ? *principal : *Frm_Principal;
}

// Returns the same pointer it was given, so a control can be created, named and stored in one
// expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

// Qry_Folha is a reference into `edicao`, so `edicao` has to stay declared before it in the class:
// members are initialised in declaration order.
TFrm_EdicaoFolha::TFrm_EdicaoFolha(QWidget *parent, sql::Connection &db, TPrincipal *principal)
    : TFrm_Pai(parent), edicao(sessao(principal), db), Qry_Folha(edicao.Qry_Folha),
      m_principal(sessao(principal))
{
    // The amounts show through the program's number masks.
    krd::instalaTextosNumericos();
    build();
}

TFrm_EdicaoFolha::~TFrm_EdicaoFolha()
{
    // Cleared only when it points at this window, so destroying another instance leaves the
    // registered one reachable.
    if (Frm_EdicaoFolha == this)
        Frm_EdicaoFolha = nullptr;
}

// Creates the controls and connects them without reading any payroll; the count and the column
// widths wait for FormShow().
void TFrm_EdicaoFolha::build()
{
    setObjectName(QStringLiteral("Frm_EdicaoFolha"));
    setWindowTitle(QStringLiteral("Folhas de Pagamento Geradas"));
    resize(1060, 480);
    auto *raiz = new QVBoxLayout(this);

    LabelTitulo =
        nomeado(new QLabel(QStringLiteral("FOLHAS DE PAGAMENTO GERADAS NO FECHAMENTO"), this), "LabelTitulo");
    QFont negrito = LabelTitulo->font();
    negrito.setBold(true);
    LabelTitulo->setFont(negrito);
    LabelContrato = nomeado(new QLabel(this), "LabelContrato");
    raiz->addWidget(LabelTitulo);
    raiz->addWidget(LabelContrato);

    // The data source stands between the query and the grid, so the grid follows Qry_Folha without
    // being filled row by row.
    DS_Folha = new ds::DataSource(&Qry_Folha, this);
    DS_Folha->setObjectName(QStringLiteral("DS_Folha"));
    DBGrid1 = nomeado(new krd::DBGrid(this), "DBGrid1");
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(DS_Folha);
    // Stretch 1 gives the grid the spare height when FormShow() makes the window taller.
    raiz->addWidget(DBGrid1, 1);

    auto *botoes = new QHBoxLayout;
    SBFOLHA = nomeado(new QPushButton(QStringLiteral("Excluir Folha"), this), "SBFOLHA");
    SBFOLHA->setToolTip(QStringLiteral("Exclui a folha selecionada"));
    SpeedButton3 = nomeado(new QPushButton(QStringLiteral("Excluir Todas"), this), "SpeedButton3");
    SpeedButton3->setToolTip(QStringLiteral("Exclui todas as folhas geradas no mês"));
    SpeedButton1 = nomeado(new QPushButton(QStringLiteral("Relatório de Totais"), this), "SpeedButton1");
    SpeedButton2 = nomeado(new QPushButton(QStringLiteral("Listagem"), this), "SpeedButton2");
    SpeedButtonFechar = nomeado(new QPushButton(QStringLiteral("Fechar"), this), "SpeedButtonFechar");
    for (QPushButton *b : {SBFOLHA, SpeedButton3, SpeedButton1, SpeedButton2})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(SpeedButtonFechar);
    raiz->addLayout(botoes);

    PopupMenu1 = nomeado(new QMenu(this), "PopupMenu1");
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    // Without this policy Qt would not emit customContextMenuRequested. The signal's point is
    // relative to the window, while popup() needs screen coordinates, hence mapToGlobal.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
    connect(Sair1, &QAction::triggered, this, [this] { close(); });

    // The inner lambda copies `this` and the method pointer, because it is called long after
    // build() has returned. Going through krd::runAction gives every button the same handling
    // around its method.
    const auto acao = [this](QPushButton *b, void (TFrm_EdicaoFolha::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { krd::runAction([&] { (this->*h)(); }); });
    };
    acao(SBFOLHA, &TFrm_EdicaoFolha::SBFOLHAClick);
    acao(SpeedButton3, &TFrm_EdicaoFolha::SpeedButton3Click);
    acao(SpeedButton1, &TFrm_EdicaoFolha::SpeedButton1Click);
    acao(SpeedButton2, &TFrm_EdicaoFolha::SpeedButton2Click);
    acao(SpeedButtonFechar, &TFrm_EdicaoFolha::SpeedButtonFecharClick);
    krd::noAutoDefault(this);
}

// A window can receive further show events while it is open, for instance after being minimised.
// m_shown limits FormShow() to the first one, and done() resets it for the next opening.
void TFrm_EdicaoFolha::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_closed = false;
        krd::runAction([this] { FormShow(); });
    }
}

void TFrm_EdicaoFolha::FormShow()
{
    // Comes first because the column widths and the count below are both taken from what `edicao`
    // has loaded.
    edicao.FormShow();
    fitColumns();
    showCompetence();
    const QRect trabalho = m_principal.painelTrabalho();
    // A work area of 200 pixels or less is taken as unusable and the height set in build() stays.
    if (trabalho.height() > 200)
        resize(width(), trabalho.height());
    // screen() can be null, and then a 1024 x 768 area stands in. On a screen 1920 wide a window
    // of 1060 gets x = 960 - 530 = 430, with its top at 50.
    const QRect tela = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    move(tela.width() / 2 - width() / 2, 50);
}

void TFrm_EdicaoFolha::showCompetence()
{
    // A query that is not open counts as 0 payrolls, so its record count is not asked for.
    LabelContrato->setText(QStringLiteral("Competência: ") + edicao.monthNumber + QLatin1Char('/') +
                           m_principal.ano() + QStringLiteral("   -   Folhas: ") +
                           QString::number(Qry_Folha.active() ? Qry_Folha.recordCount() : 0));
}

// Does nothing while the grid has no model. The widths come from the fields' display widths and
// titles, not from the rows, so an empty month gets the same columns as a full one.
void TFrm_EdicaoFolha::fitColumns()
{
    const ds::DataSetModel *modelo = DBGrid1->dataSetModel();
    if (!modelo)
        return;
    // Wide enough for the column's characters (digits are the widest of them) and for its title.
    const int digito = DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics titulo(DBGrid1->horizontalHeader()->font());
    // The wider of content and title wins, plus 12 pixels. With digits 7 pixels wide, a field of
    // width 10 needs 70; a title of 90 needs 90 + 8 = 98, so the column gets 110. Fields narrower
    // than 4 characters count as 4.
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (const ds::Field *f = modelo->fieldAt(c))
            DBGrid1->setColumnWidth(c, std::max(std::max(f->displayWidth, 4) * digito,
                                                titulo.horizontalAdvance(f->displayLabel()) + 8) +
                                           12);
}

// The header line is rewritten after the removal because it carries the number of payrolls; the
// grid alone would leave the old count standing.
void TFrm_EdicaoFolha::SBFOLHAClick()
{
    edicao.SBFOLHAClick();
    showCompetence();
}

void TFrm_EdicaoFolha::SpeedButton3Click()
{
    edicao.SpeedButton3Click();
    showCompetence();
}

// The report reads the grid's own query, so it covers the payrolls listed. The captions must be
// set before Preview(), and `rel` is a local that has to live until Preview() returns.
void TFrm_EdicaoFolha::SpeedButton1Click()
{
    TRelGeraFolha rel(&Qry_Folha);
    rel.QRLabelEmpresa->caption = edicao.entityName();
    rel.QRLabelCompetencia->caption = edicao.competenceTitle();
    rel.Preview();
}

// The list is built from DBGrid1 as it stands, so changes to the grid's columns carry over to the
// print.
void TFrm_EdicaoFolha::SpeedButton2Click()
{
    TfQZTPLRELBASLista lista;
    lista.TituloRelatorio = edicao.competenceTitle();
    krd::GerarListaDaGrade(lista, DBGrid1);
    krd::previewReport(lista.QzQRMain);
}

void TFrm_EdicaoFolha::SpeedButtonFecharClick()
{
    close();
}

void TFrm_EdicaoFolha::FormClose()
{
    edicao.FormClose();
}

// Both flags change before FormClose() runs, so a second call to done() cannot pack the tables
// again. The base call comes last because it ends the modal loop, after which the window may be
// destroyed.
void TFrm_EdicaoFolha::done(int resultado)
{
    if (!m_closed) {
        m_closed = true;
        m_shown = false;
        krd::runAction([this] { FormClose(); });
    }
    TFrm_Pai::done(resultado);
}

namespace krd {

// Blocks until the window closes. The connection is chosen in order: the caller's, the data
// module's if connected, then a new one on the session's folder.
void showGeneratedPayrolls(QWidget *parent, sql::Connection *db, TPrincipal *principal)
{
    // The session's connection when the data module holds one; otherwise one of the window's own.
    std::unique_ptr<sql::Connection> propria;
    if (!db)
        db = DM && DM->conectado() ? &DM->DB_KRD : nullptr;
    if (!db) {
        // `propria` is declared before `janela` and so destroyed after it; the window keeps using
        // the connection right through its own destruction.
        propria = std::make_unique<sql::Connection>(sessao(principal).PastaDados());
        db = propria.get();
    }
    TFrm_EdicaoFolha janela(parent, *db, principal);
    // Points at a local object, which is why the destructor has to clear it when this function
    // returns.
    Frm_EdicaoFolha = &janela;
    janela.exec();
}

} // namespace krd
