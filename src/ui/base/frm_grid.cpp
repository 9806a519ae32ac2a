#include "ui/base/frm_grid.h"

#include "ui/base/run_action.h"

#include "common/numberformat.h"
#include "platform/dataset/datasource.h"
#include "ui/base/dbcontrols.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kLargura = 486;
constexpr int kAltura = 302;

} // namespace

TFrm_Grid::TFrm_Grid(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_Grid"));
    criaControles();
    new krd::KeyPreview(this, [this](QWidget *focused, QChar &key) {
        FormKeyPress(key);
        if (!key.isNull() && focused == DBGrid1)
            DBGrid1KeyPress(key);
    });
}

void TFrm_Grid::criaControles()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    resize(kLargura, kAltura);
    LabelContrato = named(new QLabel(this), "LabelContrato");
    LabelContrato->setGeometry(8, 4, 470, 16);
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setGeometry(0, 232, kLargura, 70);

    Ds_pesquisa = new ds::DataSource(nullptr, this);
    Ds_pesquisa->setObjectName(QStringLiteral("Ds_pesquisa"));
    DBGrid1 = named(new krd::DBGrid(this), "DBGrid1");
    DBGrid1->setGeometry(4, 22, 478, 206);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(Ds_pesquisa);

    Label1 = named(new QLabel(QStringLiteral("Pesquisar por"), Panel1), "Label1");
    Label1->setGeometry(8, 6, 90, 16);
    CBForma = named(new QComboBox(Panel1), "CBForma");
    CBForma->addItems({QStringLiteral("Digitação"), QStringLiteral("Botão Pesquisar")});
    CBForma->setGeometry(8, 24, 120, 22);
    Label2 = named(new QLabel(QStringLiteral("Texto"), Panel1), "Label2");
    Label2->setGeometry(136, 6, 90, 16);
    Edit1 = named(new QLineEdit(Panel1), "Edit1");
    Edit1->setGeometry(136, 24, 150, 22);
    BitBtnPesq = named(new QPushButton(QStringLiteral("Pesquisar"), Panel1), "BitBtnPesq");
    BitBtnPesq->setGeometry(290, 22, 80, 26);
    BitBtnPesq->hide();
    EditAspas = named(new QLineEdit(Panel1), "EditAspas");
    EditAspas->setGeometry(136, 48, 20, 18);
    EditAspas->hide();
    BitBtn1 = named(new QPushButton(QStringLiteral("Selecionar"), Panel1), "BitBtn1");
    BitBtn1->setGeometry(376, 6, 100, 26);
    BitBtn2 = named(new QPushButton(QStringLiteral("Fechar"), Panel1), "BitBtn2");
    BitBtn2->setGeometry(376, 36, 100, 26);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Sar1 = named(PopupMenu1->addAction(QStringLiteral("Sair")), "Sar1");
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    setTabOrder(DBGrid1, CBForma);
    setTabOrder(CBForma, Edit1);
    setTabOrder(Edit1, BitBtnPesq);
    setTabOrder(BitBtnPesq, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // Nothing a handler throws may cross the event loop.
    connect(CBForma, &QComboBox::activated, this, [this] { krd::runAction([this] { CBFormaChange(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn2Click(); }); });
    connect(Sar1, &QAction::triggered, this, [this] { krd::runAction([this] { Sar1Click(); }); });
    krd::noAutoDefault(this);
}

void TFrm_Grid::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_Grid::FormShow()
{
    // Whatever size a descendant was designed with.
    resize(kLargura, kAltura);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    m_esquerda = krd::formatFloat(u"0", desktop.width() / 2.0 - width() / 2.0);
    m_topo = krd::formatFloat(u"0", desktop.height() / 2.0 - height() / 2.0 - 50);
    move(m_esquerda.toInt() + 140, m_topo.toInt() - 30);
    CBForma->setCurrentIndex(0);
    Edit1->setFocus();
}

void TFrm_Grid::CBFormaChange()
{
    if (CBForma->currentIndex() == 0) {
        BitBtnPesq->hide();
        Edit1->clear();
    } else if (CBForma->currentIndex() == 1) {
        BitBtnPesq->show();
    }
}

void TFrm_Grid::FormKeyPress(QChar &Key)
{
    if (Key != QLatin1Char('\r') || focusWidget() != Edit1)
        return;
    Key = QChar();
    // Typing already moved to the row: Enter chooses it. A search by the button runs first and leaves the
    // choice to the list.
    if (!BitBtnPesq->isVisibleTo(this)) {
        BitBtn1->click();
        return;
    }
    BitBtnPesq->click();
    DBGrid1->setFocus();
}

void TFrm_Grid::DBGrid1KeyPress(QChar &Key)
{
    if (Key == QLatin1Char('\r')) {
        Key = QChar();
        BitBtn1->click();
    }
}

void TFrm_Grid::BitBtn2Click()
{
    close();
}

void TFrm_Grid::Sar1Click()
{
    close();
}
