#include "ui/base/frm_grid_diversos.h"

#include "ui/base/run_action.h"

#include "common/messages.h"

#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

constexpr int kAlturaInicial = 12;
constexpr int kLargura = 185;
constexpr int kAlturaMaxima = 268; // the window stops growing once it reaches this height
constexpr int kAlturaLinha = 24;

} // namespace

TFrm_GridDiversos::TFrm_GridDiversos(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_GridDiversos"));
    setWindowFlag(Qt::FramelessWindowHint);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString &text, const char *name) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PrimeiroRegistro1 = item(QStringLiteral("Primeiro Registro"), "PrimeiroRegistro1");
    RegistroAnterior1 = item(QStringLiteral("Registro Anterior"), "RegistroAnterior1");
    PrximoRegistro1 = item(QStringLiteral("Próximo Registro"), "PrximoRegistro1");
    ltimoRegistro1 = item(QStringLiteral("Último Registro"), "ltimoRegistro1");
    Sa1 = item(QStringLiteral("Sair"), "Sa1");

    StringGridTabela = new QTableWidget(0, 2, this);
    StringGridTabela->setObjectName(QStringLiteral("StringGridTabela"));
    StringGridTabela->horizontalHeader()->hide();
    StringGridTabela->verticalHeader()->hide();
    StringGridTabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridTabela->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridTabela->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGridTabela, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(StringGridTabela->viewport()->mapToGlobal(p)); });
    connect(StringGridTabela, &QTableWidget::cellDoubleClicked, this,
            [this] { krd::runAction([this] { StringGridTabelaDblClick(); }); });

    MemoTABELAS = new QPlainTextEdit(this);
    MemoTABELAS->setObjectName(QStringLiteral("MemoTABELAS"));
    MemoTABELAS->hide();

    connect(Sa1, &QAction::triggered, this, [this] { krd::runAction([this] { Sa1Click(); }); });
    new krd::KeyPreview(this, [this](QWidget *, QChar &key) { FormKeyPress(key); });
}

void TFrm_GridDiversos::resizeEvent(QResizeEvent *event)
{
    TFrm_Pai::resizeEvent(event);
    StringGridTabela->setGeometry(rect());
}

void TFrm_GridDiversos::GERARTABELA(int top, int left, const QString &section)
{
    const QString text = MemoTABELAS->toPlainText();
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (lines.isEmpty() || lines.first().trimmed().isEmpty()) {
        krd::ShowMessage(QStringLiteral("ERRO NO ARQUIVO"));
        return;
    }
    const qsizetype at = lines.indexOf(section);
    if (at < 0) {
        krd::ShowMessage(QStringLiteral("Erro no Arquivo"));
        return;
    }

    resize(kLargura, kAlturaInicial);
    StringGridTabela->setColumnWidth(0, 20);
    StringGridTabela->setColumnWidth(1, 160);
    StringGridTabela->setRowCount(0);
    int height = kAlturaInicial;
    for (qsizetype i = at + 1; i < lines.size() && lines.at(i).trimmed() != QLatin1String("FIM"); ++i) {
        const QString &line = lines.at(i);
        const int row = StringGridTabela->rowCount();
        StringGridTabela->setRowCount(row + 1);
        if (height < kAlturaMaxima)
            height += kAlturaLinha;
        StringGridTabela->setItem(row, 0, new QTableWidgetItem(line.mid(0, 2).trimmed()));
        StringGridTabela->setItem(row, 1, new QTableWidgetItem(line.mid(5, 100).trimmed()));
    }
    resize(kLargura, height);
    move(left, top);
}

void TFrm_GridDiversos::StringGridTabelaDblClick()
{
    const int row = StringGridTabela->currentRow();
    const int column = StringGridTabela->currentColumn();
    auto cell = [this](int r, int c) {
        const QTableWidgetItem *item = r >= 0 && c >= 0 ? StringGridTabela->item(r, c) : nullptr;
        return item ? item->text().trimmed() : QString();
    };
    m_codigoEscolhido = cell(row, column);
    m_descricaoEscolhida = cell(row, 1);
    close();
}

void TFrm_GridDiversos::FormKeyPress(QChar &Key)
{
    if (Key == QLatin1Char('\r')) {
        Key = QChar();
        StringGridTabelaDblClick();
    }
}

void TFrm_GridDiversos::Sa1Click()
{
    close();
}
