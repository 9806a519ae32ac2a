#include "ui/base/localizar_cadastro.h"

#include "common/messages.h"
#include "data/dm_cad.h"
#include "platform/dataset/datasource.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/frm_pai.h"
#include "ui/base/run_action.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

TFrm_LocalizarCadastro::TFrm_LocalizarCadastro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_LocalizarCadastro"));
    criaControles();
}

void TFrm_LocalizarCadastro::criaControles()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    resize(560, 420);
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setGeometry(0, 0, 560, 130);
    Image4 = named(new QLabel(Panel1), "Image4");
    Image4->setGeometry(6, 6, 110, 118);
    Image4->setScaledContents(true);

    PageControl_Pesq = named(new QTabWidget(Panel1), "PageControl_Pesq");
    PageControl_Pesq->setGeometry(122, 4, 432, 122);
    TabSheet_Aprox = named(new QWidget, "TabSheet_Aprox");
    TabSheet_Cont = named(new QWidget, "TabSheet_Cont");
    PageControl_Pesq->addTab(TabSheet_Aprox, QStringLiteral("Pesquisa Aproximada"));
    PageControl_Pesq->addTab(TabSheet_Cont, QStringLiteral("Pesquisa por Conteúdo"));

    RG_FormaPesq = named(new krd::RadioGroup(TabSheet_Aprox), "RG_FormaPesq");
    RG_FormaPesq->setTitle(QStringLiteral("Pesquisar por"));
    RG_FormaPesq->setItems({QStringLiteral("Nome"), QStringLiteral("Código")});
    RG_FormaPesq->setGeometry(4, 4, 120, 84);
    LabelTituloPesq = named(new QLabel(QStringLiteral("Nome"), TabSheet_Aprox), "LabelTituloPesq");
    LabelTituloPesq->setGeometry(132, 8, 200, 16);
    EditPesquisa = named(new QLineEdit(TabSheet_Aprox), "EditPesquisa");
    EditPesquisa->setGeometry(132, 26, 280, 22);

    Label1 = named(new QLabel(QStringLiteral("Texto contido no nome"), TabSheet_Cont), "Label1");
    Label1->setGeometry(8, 8, 200, 16);
    edNOME = named(new QLineEdit(TabSheet_Cont), "edNOME");
    edNOME->setGeometry(8, 26, 404, 22);

    Btn_Pesquisar = named(new QPushButton(QStringLiteral("Pesquisar"), Panel1), "Btn_Pesquisar");
    Btn_Pesquisar->setGeometry(460, 98, 90, 26);

    Panel3 = named(new QFrame(this), "Panel3");
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setGeometry(0, 130, 560, 24);
    Label9 = named(new QLabel(QStringLiteral("Registros encontrados:"), Panel3), "Label9");
    Label9->setGeometry(6, 4, 140, 16);
    lbNUM_REG = named(new QLabel(QStringLiteral("0"), Panel3), "lbNUM_REG");
    lbNUM_REG->setGeometry(150, 4, 80, 16);

    Ds_Pesquisa = new ds::DataSource(nullptr, this);
    Ds_Pesquisa->setObjectName(QStringLiteral("Ds_Pesquisa"));
    DBGrid1 = named(new krd::DBGrid(this), "DBGrid1");
    DBGrid1->setGeometry(4, 158, 552, 220);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(Ds_Pesquisa);

    Btn_Selecionar = named(new QPushButton(QStringLiteral("Selecionar"), this), "Btn_Selecionar");
    Btn_Selecionar->setGeometry(354, 386, 96, 28);
    BitBtn1 = named(new QPushButton(QStringLiteral("Fechar"), this), "BitBtn1");
    BitBtn1->setGeometry(458, 386, 96, 28);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Sair1 = named(PopupMenu1->addAction(QStringLiteral("Sair")), "Sair1");
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    // Nothing a handler throws may cross the event loop.
    auto acao = [this](void (TFrm_LocalizarCadastro::*handler)()) {
        return [this, handler] { krd::runAction([this, handler] { (this->*handler)(); }); };
    };
    connect(PageControl_Pesq, &QTabWidget::currentChanged, this,
            acao(&TFrm_LocalizarCadastro::PageControl_PesqChange));
    connect(RG_FormaPesq, &krd::RadioGroup::itemClicked, this,
            acao(&TFrm_LocalizarCadastro::RG_FormaPesqClick));
    connect(Btn_Pesquisar, &QPushButton::clicked, this, acao(&TFrm_LocalizarCadastro::Btn_PesquisarClick));
    connect(Btn_Selecionar, &QPushButton::clicked, this, acao(&TFrm_LocalizarCadastro::Btn_SelecionarClick));
    connect(DBGrid1, &krd::DBGrid::dblClick, this, acao(&TFrm_LocalizarCadastro::DBGrid1DblClick));
    connect(BitBtn1, &QPushButton::clicked, this, acao(&TFrm_LocalizarCadastro::BitBtn1Click));
    connect(Sair1, &QAction::triggered, this, acao(&TFrm_LocalizarCadastro::Sair1Click));
    krd::noAutoDefault(this);
}

void TFrm_LocalizarCadastro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_LocalizarCadastro::FormShow()
{
    krd::copyMainLogo(Image4);
    // The maintenance data module's shared work query is closed whenever a search is shown.
    if (DM_Cad)
        DM_Cad->Qry_Auxiliar.closeIfActive();
    PageControl_PesqChange();
}

void TFrm_LocalizarCadastro::PageControl_PesqChange()
{
    if (PageControl_Pesq->currentWidget() == TabSheet_Aprox)
        EditPesquisa->setFocus();
    else if (PageControl_Pesq->currentWidget() == TabSheet_Cont)
        edNOME->setFocus();
}

void TFrm_LocalizarCadastro::RG_FormaPesqClick()
{
    const int item = RG_FormaPesq->itemIndex();
    if (item == 0 || item == 1)
        LabelTituloPesq->setText(RG_FormaPesq->items().at(item));
    EditPesquisa->setFocus();
}

void TFrm_LocalizarCadastro::Btn_PesquisarClick() {}

void TFrm_LocalizarCadastro::seleciona()
{
    ds::DataSet *result = Ds_Pesquisa->dataSet();
    if (!result || !result->active() || result->isEmpty()) {
        krd::Mensagem(3, QStringLiteral("Resultado da Pesquisa Vazia!!"));
        return;
    }
    entregaSelecao();
    accept();
}

void TFrm_LocalizarCadastro::Btn_SelecionarClick()
{
    seleciona();
}

void TFrm_LocalizarCadastro::DBGrid1DblClick()
{
    seleciona();
}

void TFrm_LocalizarCadastro::BitBtn1Click()
{
    close();
}

void TFrm_LocalizarCadastro::Sair1Click()
{
    close();
}
