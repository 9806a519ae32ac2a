#include "ui/report/frm_local_impress.h"

#include "common/arquivo_operador.h"
#include "common/cp1252.h"
#include "common/messages.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_LocalImpress *Frm_LocalImpress = nullptr;

namespace {

template <typename T>
T *nomeado(T *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrm_LocalImpress::TFrm_LocalImpress(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_LocalImpress"));
    setWindowTitle(QStringLiteral("Impressão em Modo Texto"));
    Frm_LocalImpress = this;
    filasDoSistema = [] { return shell::filasDoSistema(); };
    auto *layout = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    Label1 = nomeado(new QLabel(QStringLiteral("Local de impressão:"), this), "Label1");
    Comb_LocalImpres = nomeado(new QComboBox(this), "Comb_LocalImpres");
    Comb_LocalImpres->setEditable(true);
    Comb_LocalImpres->setMinimumWidth(320);
    f->addRow(Label1, Comb_LocalImpres);
    Label2 = nomeado(new QLabel(QStringLiteral("Página inicial:"), this), "Label2");
    MaskEdit_INI = nomeado(new QLineEdit(QStringLiteral("1"), this), "MaskEdit_INI");
    MaskEdit_INI->setMaxLength(10);
    f->addRow(Label2, MaskEdit_INI);
    Label3 = nomeado(new QLabel(QStringLiteral("Página final:"), this), "Label3");
    MaskEdit_FIM = nomeado(new QLineEdit(QStringLiteral("1"), this), "MaskEdit_FIM");
    MaskEdit_FIM->setMaxLength(10);
    f->addRow(Label3, MaskEdit_FIM);
    layout->addLayout(f);
    auto *b = new QHBoxLayout;
    BitBtn2 = nomeado(new QPushButton(QStringLiteral("Imprimir"), this), "BitBtn2");
    Button1 = nomeado(new QPushButton(QStringLiteral("Salto de Página"), this), "Button1");
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("Fechar"), this), "BitBtn1");
    b->addWidget(BitBtn2);
    b->addWidget(Button1);
    b->addStretch();
    b->addWidget(BitBtn1);
    layout->addLayout(b);
    krd::noAutoDefault(this);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { krd::runAction([this] { Button1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TFrm_LocalImpress::~TFrm_LocalImpress()
{
    if (Frm_LocalImpress == this)
        Frm_LocalImpress = nullptr;
}

void TFrm_LocalImpress::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        krd::runAction([this] { FormShow(); });
    }
}

void TFrm_LocalImpress::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        BitBtn1Click();
        return;
    }
    TFrm_Pai::keyPressEvent(event);
}

void TFrm_LocalImpress::FormShow()
{
    Comb_LocalImpres->clear();
    if (filasDoSistema)
        for (const QString &fila : filasDoSistema())
            Comb_LocalImpres->addItem(fila, QVariant::fromValue(int(shell::DestinoTexto::Fila)));
    for (const QString &d : std::as_const(config.Dispositivos))
        Comb_LocalImpres->addItem(d, QVariant::fromValue(int(shell::DestinoTexto::Dispositivo)));
    if (Comb_LocalImpres->count() > 0)
        Comb_LocalImpres->setCurrentIndex(0);
    if (Tag == 1) {
        Label2->setText(QStringLiteral("Mat. Inicial"));
        MaskEdit_INI->clear();
        MaskEdit_FIM->hide();
        Label3->hide();
    }
}

std::optional<shell::DestinoTexto> TFrm_LocalImpress::destino()
{
    const QString texto = Comb_LocalImpres->currentText().trimmed();
    // A queue or device of the list, exactly as listed.
    const int i = Comb_LocalImpres->findText(texto, Qt::MatchExactly);
    if (i >= 0 && !texto.isEmpty())
        return shell::DestinoTexto{shell::DestinoTexto::Tipo(Comb_LocalImpres->itemData(i).toInt()), texto};
    if (texto.isEmpty()) {
        krd::Mensagem(4, QStringLiteral("Informe o local de impressão."));
        return std::nullopt;
    }
    // Anything typed is a file.
    const QString caminho = krd::arquivoDoOperador(texto, contexto.folder, QDir::homePath());
    if (caminho.isEmpty())
        return std::nullopt;
    return shell::DestinoTexto{shell::DestinoTexto::Arquivo, caminho};
}

void TFrm_LocalImpress::envia(const QByteArray &dados, const shell::DestinoTexto &d)
{
    QString erro;
    if (!shell::enviaTexto(d, dados, shell::ComandoFila::deTexto(config.ComandoFila), &erro))
        krd::Mensagem(6, QStringLiteral("Não foi possível imprimir em ") + d.alvo + QStringLiteral(":\n") + erro);
    else if (d.tipo == shell::DestinoTexto::Arquivo) // a printer shows its job; a file is told where it went
        krd::Mensagem(3, QStringLiteral("Impressão gravada no arquivo ") + d.alvo + QLatin1Char('.'));
}

void TFrm_LocalImpress::BitBtn2Click()
{
    if (Tag == 0) {
        const krd::selection::SelecaoPeriodo &p = contexto.selection.periodo;
        const QString arquivo =
            krd::reports::arquivoResumo(contexto.folder, p.ComboBoxMes, p.Ano.isEmpty() ? contexto.year : p.Ano);
        if (!QFileInfo(arquivo).isFile()) {
            krd::Mensagem(3, QStringLiteral("Arquivo para impressão não encontrado"));
            return;
        }
        if (config.LinhaContato.trimmed().isEmpty()) {
            // Without it no page of the file can be told from the next.
            krd::Mensagem(4, QStringLiteral("A linha de contato que encerra as páginas do resumo não está configurada (") +
                                 QString::fromLatin1(krd::reports::kArquivoConfigModoTexto) + QStringLiteral(")."));
            return;
        }
        bool ok1 = false, ok2 = false;
        const qint64 primeira = MaskEdit_INI->text().trimmed().toLongLong(&ok1);
        const qint64 ultima = MaskEdit_FIM->text().trimmed().toLongLong(&ok2);
        if (!ok1 || !ok2 || primeira < 1 || ultima < 1) {
            krd::Mensagem(4, QStringLiteral("Informe a página inicial e a página final com números inteiros a partir de 1."));
            return;
        }
        const std::optional<shell::DestinoTexto> d = destino();
        if (!d)
            return;
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            krd::Mensagem(6, QStringLiteral("Não foi possível ler ") + arquivo + QStringLiteral(":\n") + f.errorString());
            return;
        }
        QStringList linhas;
        for (QByteArray l : f.readAll().split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            linhas << krd::fromCp1252(l);
        }
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast(); // the end of the last line
        envia(krd::reports::imprimeResumo(linhas, primeira, ultima, config.LinhaContato), *d);
    } else if (Tag == 1) {
        const std::optional<shell::DestinoTexto> d = destino();
        if (!d)
            return;
        krd::reports::OpcoesContrachequeTexto o;
        o.canhotoDireita = contexto.selection.opcoes.ck_contch_matcanhotodireito_comppagto;
        o.matriculaInicial = MaskEdit_INI->text();
        const krd::reports::ContrachequesTexto t = krd::reports::contrachequesTexto(contexto, o);
        if (!t.erro.isEmpty()) {
            krd::Mensagem(6, t.erro);
            return;
        }
        envia(t.dados, *d);
    }
}

void TFrm_LocalImpress::Button1Click()
{
    if (const std::optional<shell::DestinoTexto> d = destino())
        envia(krd::reports::saltoDePagina(), *d);
}

void TFrm_LocalImpress::BitBtn1Click()
{
    close();
}
