#include "ui/report/frm_visualizar_criticas.h"

#include "data/principal.h"
#include "data/sessao.h"
#include "reports/rel_criticas.h"
#include "ui/base/run_action.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TFrm_VisualizarCriticas *Frm_VisualizarCriticas = nullptr;

namespace krd {

EstiloCritica estiloLinhaCritica(const QString &linha)
{
    const QColor preto(0, 0, 0), azul(0, 0, 255), vermelho(255, 0, 0);
    if (linha.startsWith(QLatin1String("==========")))
        return {preto, 10};
    if (linha.contains(QLatin1String("----------")))
        return {preto, 16};
    if (linha.contains(QLatin1String("ARQUIVO:")) || linha.contains(QLatin1String("Erros:")))
        return {preto, 14};
    // Warnings and errors keep their colours when their text carries a date.
    if (linha.contains(QLatin1String("= Aviso =")))
        return {azul, 8};
    if (linha.contains(QLatin1String("* ERRO! *")))
        return {vermelho, 8};
    if (linha.contains(QLatin1Char('/')))
        return {preto, 8};
    return {azul, 8};
}

} // namespace krd

namespace {

// Lines shown at the opening and at each later turn: a few thousand keep every turn to a few milliseconds.
constexpr qsizetype kLinhasPorVez = 3000;

template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrm_VisualizarCriticas::TFrm_VisualizarCriticas(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_VisualizarCriticas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Visualizar Críticas"));
    resize(820, 600);
    if (Frm_Principal)
        InitialDir = Frm_Principal->PastaDados();

    auto *layout = new QVBoxLayout(this);
    Panel1 = nomeado(new QWidget(this), "Panel1");
    auto *topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(0, 0, 0, 0);
    Label1 = nomeado(new QLabel(QStringLiteral("Arquivo de críticas:"), Panel1), "Label1");
    Label_NomeArquivo = nomeado(new QLabel(QStringLiteral("(nenhum arquivo aberto)"), Panel1), "Label_NomeArquivo");
    Label_NomeArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    topo->addWidget(Label1);
    topo->addWidget(Label_NomeArquivo, 1);
    layout->addWidget(Panel1);

    mm_Criticas = nomeado(new QTextEdit(this), "mm_Criticas");
    mm_Criticas->setReadOnly(true);
    mm_Criticas->setUndoRedoEnabled(false);
    mm_Criticas->setLineWrapMode(QTextEdit::NoWrap);
    mm_Criticas->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // the log centres in columns
    layout->addWidget(mm_Criticas, 1);

    Panel2 = nomeado(new QWidget(this), "Panel2");
    auto *botoes = new QHBoxLayout(Panel2);
    botoes->setContentsMargins(0, 0, 0, 0);
    Bt_Abrir = nomeado(new QPushButton(QStringLiteral("&Abrir"), Panel2), "Bt_Abrir");
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("&Imprimir"), Panel2), "BitBtn1");
    BitBtn2 = nomeado(new QPushButton(QStringLiteral("&Fechar"), Panel2), "BitBtn2");
    BitBtn1->setEnabled(false); // nothing to print before a log is shown
    botoes->addWidget(Bt_Abrir);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    layout->addWidget(Panel2);

    PopupMenu1 = nomeado(new QMenu(this), "PopupMenu1");
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    for (QWidget *w : {static_cast<QWidget *>(this), Panel1, Panel2}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    connect(Bt_Abrir, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_AbrirClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(Sair1, &QAction::triggered, this, [this] { BitBtn2Click(); });
    m_carga = new QTimer(this);
    m_carga->setInterval(0);
    connect(m_carga, &QTimer::timeout, this, [this] { acrescentaLinhas(kLinhasPorVez); });
    krd::noAutoDefault(this);
    Frm_VisualizarCriticas = this;
}

TFrm_VisualizarCriticas::~TFrm_VisualizarCriticas()
{
    if (Frm_VisualizarCriticas == this)
        Frm_VisualizarCriticas = nullptr;
}

void TFrm_VisualizarCriticas::Bt_AbrirClick()
{
    const QString escolhido =
        m_chooser ? m_chooser->openFileName(InitialDir, QString())
                  : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir Arquivo de Críticas"), InitialDir,
                                                 QStringLiteral("Arquivos de críticas (*.txt *.TXT);;"
                                                                "Todos os arquivos (*)"));
    if (escolhido.isEmpty())
        return;
    InitialDir = QFileInfo(escolhido).absolutePath();
    AbreArquivo(escolhido);
}

void TFrm_VisualizarCriticas::AbreArquivo(const QString &caminho)
{
    // Read whole first: a file that fails leaves the log shown before as it was.
    QStringList linhas = krd::reports::LinhasArquivoCriticas(caminho);
    m_carga->stop();
    mm_Criticas->clear();
    m_paragrafos = 0;
    m_pendentes = std::move(linhas);
    m_proxima = 0;
    acrescentaLinhas(kLinhasPorVez);
    mm_Criticas->moveCursor(QTextCursor::Start);
    if (carregando())
        m_carga->start();
    m_caminho = caminho;
    Label_NomeArquivo->setText(caminho);
    BitBtn1->setEnabled(true);
}

bool TFrm_VisualizarCriticas::carregando() const
{
    return m_proxima < m_pendentes.size();
}

void TFrm_VisualizarCriticas::acrescentaLinhas(qsizetype quantas)
{
    const qsizetype fim = std::min(m_pendentes.size(), m_proxima + quantas);
    QTextCursor c(mm_Criticas->document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    // Lines of one style one after the other go in together: one insertion makes their paragraphs.
    for (qsizetype i = m_proxima; i < fim;) {
        const krd::EstiloCritica estilo = krd::estiloLinhaCritica(m_pendentes.at(i));
        qsizetype j = i + 1;
        while (j < fim && krd::estiloLinhaCritica(m_pendentes.at(j)) == estilo)
            ++j;
        QTextCharFormat formato;
        formato.setForeground(estilo.cor);
        formato.setFontPointSize(estilo.tamanho);
        if (m_paragrafos == 0)
            c.setBlockCharFormat(formato);
        else
            c.insertBlock(QTextBlockFormat(), formato);
        QString texto = m_pendentes.at(i);
        for (qsizetype k = i + 1; k < j; ++k)
            texto += QChar::ParagraphSeparator + m_pendentes.at(k);
        c.insertText(texto, formato);
        m_paragrafos += int(j - i);
        i = j;
    }
    c.endEditBlock();
    m_proxima = fim;
    if (!carregando()) {
        m_carga->stop();
        m_pendentes.clear();
        m_proxima = 0;
    }
}

void TFrm_VisualizarCriticas::AdcionarLinhaRichText(const QString &linha)
{
    const krd::EstiloCritica estilo = krd::estiloLinhaCritica(linha);
    QTextCharFormat formato;
    formato.setForeground(estilo.cor);
    formato.setFontPointSize(estilo.tamanho);
    QTextCursor c(mm_Criticas->document());
    c.movePosition(QTextCursor::End);
    if (m_paragrafos++ == 0)
        c.setBlockCharFormat(formato);
    else
        c.insertBlock(QTextBlockFormat(), formato);
    c.insertText(linha, formato);
}

void TFrm_VisualizarCriticas::BitBtn1Click()
{
    if (m_caminho.isEmpty() || !Frm_Principal)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const krd::Sessao &sessao = Frm_Principal->sessao();
    TRel_Criticas rel(sessao.conexao(), Frm_Principal->CodigoEntidade, sessao.mes(), sessao.ano(), m_caminho);
    QGuiApplication::restoreOverrideCursor();
    rel.Preview();
}

void TFrm_VisualizarCriticas::BitBtn2Click()
{
    close();
}
