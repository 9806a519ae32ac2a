#include "ui/base/edit_txt.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"
#include "ui/base/run_action.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormEditTxt::TFormEditTxt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEditTxt"));
    setWindowTitle(QStringLiteral("Editor de Texto"));
    criaControles();
}

TFormEditTxt::~TFormEditTxt() = default;

void TFormEditTxt::criaControles()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    resize(760, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = named(new QToolBar(this), "ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto botao = [&](const char *name, const QString &text) {
        auto *b = named(new QToolButton(ToolBar1), name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        ToolBar1->addWidget(b);
        return b;
    };
    BtnOpen = botao("BtnOpen", QStringLiteral("Abrir"));
    BtnSave = botao("BtnSave", QStringLiteral("Salvar"));
    BitBtn1 = botao("BitBtn1", QStringLiteral("Abrir Outro"));
    BitBtn2 = botao("BitBtn2", QStringLiteral("Fechar"));
    layout->addWidget(ToolBar1);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(6, 2, 6, 2);
    Label1 = named(new QLabel(Panel1), "Label1");
    panelLayout->addWidget(Label1);
    layout->addWidget(Panel1);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(fixa);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Sair1 = named(PopupMenu1->addAction(QStringLiteral("Sair")), "Sair1");
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    BtnSave->setEnabled(false);
    connect(BtnOpen, &QToolButton::clicked, this, [this] { krd::runAction([this] { BtnOpenClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { krd::runAction([this] { BtnSaveClick(); }); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { BitBtn2Click(); });
    connect(Sair1, &QAction::triggered, this, [this] { BitBtn2Click(); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
}

void TFormEditTxt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormEditTxt::FormShow()
{
    semArquivo();
    m_salvo = false;
    if (!m_inicial.isEmpty())
        carrega(m_inicial);
}

void TFormEditTxt::abreAoMostrar(const QString &path)
{
    m_inicial = path;
}

void TFormEditTxt::semArquivo()
{
    m_arquivo.clear();
    Memo1->clear();
    Memo1->document()->setModified(false);
    Memo1->setReadOnly(true);
    Label1->clear();
    BtnSave->setEnabled(false);
}

bool TFormEditTxt::textoAlterado() const
{
    return !m_arquivo.isEmpty() && Memo1->document()->isModified();
}

void TFormEditTxt::Memo1Change()
{
    // Saving needs a file: before one is opened the memo is read-only and there is nothing to save.
    if (!m_arquivo.isEmpty())
        BtnSave->setEnabled(true);
}

void TFormEditTxt::BtnOpenClick()
{
    QString chosen;
    if (m_chooser) {
        chosen = m_chooser->openFileName(odTxt.InitialDir, QString());
    } else {
        chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), odTxt.InitialDir,
                                         QStringLiteral("Arquivos Texto (*.txt *.ini *.map *.imp *.leg);;"
                                                        "Todos os Arquivos (*)"));
    }
    if (chosen.isEmpty())
        return;
    odTxt.FileName = chosen;
    odTxt.InitialDir = QFileInfo(chosen).absolutePath();
    carrega(chosen);
}

bool TFormEditTxt::carrega(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        krd::ShowMessage(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
        return false;
    }
    QString text = krd::fromCp1252(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the last line's break; saving writes it again
    m_arquivo = path;
    Memo1->setPlainText(text);
    Memo1->document()->setModified(false);
    Memo1->setReadOnly(false);
    Label1->setText(path);
    BtnSave->setEnabled(true);
    return true;
}

void TFormEditTxt::BtnSaveClick()
{
    if (m_arquivo.isEmpty())
        return;
    if (!grava())
        return;
    BtnSave->setEnabled(false);
    m_salvo = true;
}

bool TFormEditTxt::grava()
{
    QString text = Memo1->toPlainText();
    QString unencodable;
    QByteArray bytes;
    if (!text.isEmpty()) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        text += QLatin1String("\r\n");
        bytes = krd::toCp1252(text, &unencodable);
    }
    if (!unencodable.isEmpty()) {
        krd::Mensagem(
            6, QStringLiteral("O arquivo não pode guardar estes caracteres: %1\nO texto não foi salvo.")
                   .arg(unencodable));
        return false;
    }
    // A new file replaces the old one only once it is complete.
    try {
        xbase::io::writeFile(m_arquivo, bytes);
    } catch (const xbase::Error &e) {
        krd::ShowMessage(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_arquivo, e.message()));
        return false;
    }
    Memo1->document()->setModified(false);
    return true;
}

void TFormEditTxt::BitBtn1Click()
{
    semArquivo();
    BtnOpenClick();
}

void TFormEditTxt::BitBtn2Click()
{
    close();
}

void TFormEditTxt::FormCloseQuery(bool &CanClose)
{
    CanClose = true;
    if (!textoAlterado())
        return;
    if (krd::Mensagem(1, QStringLiteral("Texto Alterado.Deseja Salvá-lo?")) == krd::mrYes)
        CanClose = grava();
}

void TFormEditTxt::done(int result)
{
    bool canClose = false;
    krd::runAction([&] { FormCloseQuery(canClose); });
    if (canClose)
        QDialog::done(result);
}
