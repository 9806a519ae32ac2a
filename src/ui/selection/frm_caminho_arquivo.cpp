/*
 * Lets the operator change the folder that receives the SIM copies, kept in one static string for
 * the length of the run. The constructor shows that string in the memo, browsing changes only the
 * memo, and done() writes the memo back when the dialog ends as accepted. Until then the stored
 * folder stays as it was.
 */
#include "ui/selection/frm_caminho_arquivo.h"

#include "data/principal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace krd {

QString &PastaDestinoSIM()
{
    // Created empty on the first call and returned by reference, so reading and assigning through
    // the function reach the same string.
    static QString pasta;
    return pasta;
}

} // namespace krd

namespace {

// Returns the widget it names, so creation, naming and assignment to the member fit in one
// expression.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrm_CaminhoArquivo::TFrm_CaminhoArquivo(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_CaminhoArquivo"));
    setWindowTitle(QStringLiteral("Pasta de Cópia dos Arquivos do SIM"));
    resize(520, 200);
    auto *v = new QVBoxLayout(this);
    Label86 = nomeado(
        new QLabel(QStringLiteral("Pasta para onde os arquivos do SIM são copiados ao final da geração:"),
                   this),
        "Label86");
    v->addWidget(Label86);
    GroupBox1 = nomeado(new QGroupBox(QStringLiteral("Pasta"), this), "GroupBox1");
    auto *g = new QHBoxLayout(GroupBox1);
    MemoCaminhoSIM = nomeado(new QPlainTextEdit(GroupBox1), "MemoCaminhoSIM");
    MemoCaminhoSIM->setFixedHeight(48);
    SpeedButton1 = nomeado(new QPushButton(QStringLiteral("..."), GroupBox1), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Procurar a pasta"));
    g->addWidget(MemoCaminhoSIM, 1);
    g->addWidget(SpeedButton1);
    v->addWidget(GroupBox1);
    Panel1 = nomeado(new QWidget(this), "Panel1");
    auto *b = new QHBoxLayout(Panel1);
    b->addStretch();
    BtOk1 = nomeado(new QPushButton(QStringLiteral("&OK"), Panel1), "BtOk1");
    BtCancelar = nomeado(new QPushButton(QStringLiteral("&Cancelar"), Panel1), "BtCancelar");
    b->addWidget(BtOk1);
    b->addWidget(BtCancelar);
    v->addWidget(Panel1);
    krd::noAutoDefault(this);
    MemoCaminhoSIM->setPlainText(krd::PastaDestinoSIM());
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_CaminhoArquivo::SpeedButton1Click);
    connect(BtOk1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_CaminhoArquivo::SpeedButton1Click()
{
    if (!Frm_Principal)
        return;
    // The proposed name is also the marker tested afterwards: a FileName still equal to it counts
    // as a browse given up, so the same text must be passed and compared.
    const QString proposto = QStringLiteral("ARQUIVOS_SIM");
    Frm_Principal->SelecionaArquivo(Frm_Principal->PastaDados(), proposto);
    // A browse given up leaves the folder shown as it was (not the database folder it started in).
    if (Frm_Principal->OpenDialogArquivo.FileName != proposto)
        MemoCaminhoSIM->setPlainText(Frm_Principal->OpenDialogArquivo.InitialDir);
}

void TFrm_CaminhoArquivo::done(int result)
{
    // OK takes the memo's first line as typed or chosen; Cancel, Esc or the window's close keep the folder.
    if (result == QDialog::Accepted)
        krd::PastaDestinoSIM() =
            MemoCaminhoSIM->toPlainText().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    // The base ends the dialog only after the folder is stored, so code that acts on the result
    // already finds the new value.
    TFrm_Pai::done(result);
}
