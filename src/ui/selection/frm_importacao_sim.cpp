/*
 * Asks for a source folder and an organ and imports the SIM files found there for the municipality
 * and working year, showing the resulting summary. Choosing a folder refills the organ list. The
 * import button first checks that the folder exists, then asks for confirmation, and only then
 * calls importa(), which asks again when records are already stored. Refusals raised as Recusa end
 * as messages in Bt_ImportarClick(), while other exceptions pass on to krd::runAction().
 */
#include "ui/selection/frm_importacao_sim.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "files/sim/importacao_sim.h"
#include "platform/shell/pathmap.h"
#include "ui/base/frm_pai.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sim = krd::files::sim;

namespace {

// Names the widget and returns it, so the constructor can create, name and store it in one
// expression.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrm_ImportacaoSIM::TFrm_ImportacaoSIM(QWidget *parent, const QString &municipio,
                                       krd::files::Progresso progresso)
    : QDialog(parent), m_municipio(municipio.trimmed()), m_progresso(std::move(progresso))
{
    setObjectName(QStringLiteral("Frm_ImportacaoSIM"));
    setWindowTitle(QStringLiteral("Importação dos Arquivos do SIM"));
    resize(720, 520);
    auto *v = new QVBoxLayout(this);
    Panel1 = nomeado(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *f = new QFormLayout(Panel1);
    Label1 = nomeado(new QLabel(QStringLiteral("Unidade:"), Panel1), "Label1");
    Label2 = nomeado(new QLabel(QStringLiteral("Órgão:"), Panel1), "Label2");
    Label3 = nomeado(new QLabel(Panel1), "Label3");
    Combo_Drive = nomeado(new QComboBox(Panel1), "Combo_Drive");
    Combo_ORGAO = nomeado(new QComboBox(Panel1), "Combo_ORGAO");
    // Editable, so an organ missing from the folder's list can still be typed.
    Combo_ORGAO->setEditable(true);
    CheckBoxApagaTodos = nomeado(
        new QCheckBox(QStringLiteral("Apagar todos os anos já gravados (não só o ano de trabalho)"), Panel1),
        "CheckBoxApagaTodos");
    f->addRow(Label1, Combo_Drive);
    f->addRow(Label2, Combo_ORGAO);
    f->addRow(CheckBoxApagaTodos);
    f->addRow(Label3);
    v->addWidget(Panel1);
    mm_Resumo = nomeado(new QPlainTextEdit(this), "mm_Resumo");
    mm_Resumo->setReadOnly(true);
    // Without wrapping and in a fixed-width font, each summary line stays on one row and its
    // characters line up with the rows around it.
    mm_Resumo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mm_Resumo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    v->addWidget(mm_Resumo, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    Bt_Importar = nomeado(new QPushButton(QStringLiteral("&Importar"), this), "Bt_Importar");
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BitBtn1");
    botoes->addWidget(Bt_Importar);
    botoes->addWidget(BitBtn1);
    v->addLayout(botoes);
    krd::noAutoDefault(this);

    // The drives the program maps to folders ("--unidade C=/folder"); the demo maps C.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (shell::pathMap().isMapped(QChar(c)))
            Combo_Drive->addItem(
                QStringLiteral("%1: (%2)").arg(QChar(c), shell::pathMap().driveFolder(QChar(c))),
                shell::pathMap().driveFolder(QChar(c)));
    // Items begin with the drive letter, as in "C: (folder)", so the prefix is enough to find it.
    // When C is not mapped the choice stays as it was.
    if (const int c = Combo_Drive->findText(QStringLiteral("C:"), Qt::MatchStartsWith); c >= 0)
        Combo_Drive->setCurrentIndex(c);
    // The installation's own folder, where the tables route writes the court's tree: chosen when it has the
    // municipality's year there.
    if (Frm_Principal && !Frm_Principal->PastaRaiz.isEmpty()) {
        const QString raiz = Frm_Principal->PastaRaiz;
        // Inserting above the current item does not change which item is chosen, so a drive picked
        // before stays selected unless the test below finds organs in the installation folder.
        Combo_Drive->insertItem(0, QStringLiteral("Instalação (%1)").arg(QDir::toNativeSeparators(raiz)), raiz);
        if (!sim::ImportacaoSIM::orgaos(raiz, m_municipio, Frm_Principal->ano()).isEmpty())
            Combo_Drive->setCurrentIndex(0);
    }
    Label3->setText(QStringLiteral("Município (TCM): %1    Ano: %2")
                        .arg(m_municipio, Frm_Principal ? Frm_Principal->ano() : QString()));
    // Called once by hand and connected only afterwards, so the index changes made while the drive
    // box was being filled do not each read the folder.
    listaOrgaos();
    connect(Combo_Drive, &QComboBox::currentIndexChanged, this, [this] { listaOrgaos(); });
    connect(Bt_Importar, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_ImportarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

QString TFrm_ImportacaoSIM::raizEscolhida() const
{
    // The item's text is only for display; the folder itself travels as the item's data, and with
    // no item chosen the result is empty.
    return Combo_Drive->currentData().toString();
}

void TFrm_ImportacaoSIM::listaOrgaos()
{
    // clear() also wipes the typed text, so it is saved first and put back even when the new
    // folder does not list that organ. With nothing typed before, the combo's own choice stands.
    const QString atual = Combo_ORGAO->currentText();
    Combo_ORGAO->clear();
    Combo_ORGAO->addItems(sim::ImportacaoSIM::orgaos(raizEscolhida(), m_municipio,
                                                     Frm_Principal ? Frm_Principal->ano() : QString()));
    if (!atual.isEmpty())
        Combo_ORGAO->setCurrentText(atual);
}

void TFrm_ImportacaoSIM::BitBtn1Click()
{
    close();
}

void TFrm_ImportacaoSIM::Bt_ImportarClick()
{
    if (!DM || !Frm_Principal)
        return;
    // The folder first: nothing is asked about a tree that is not there.
    try {
        // This object serves only to work out the base folder and is not used to import, so the
        // last value is a plain false; importa() builds its own with the check box's state.
        const sim::ImportacaoSIM pedido(DM->DB_KRD, {raizEscolhida(), m_municipio, Frm_Principal->ano(),
                                                    Combo_ORGAO->currentText().trimmed(), false});
        if (!QFileInfo(pedido.pastaBase()).isDir()) {
            krd::Mensagem(4, QStringLiteral("Pasta dos arquivos do SIM não encontrada: %1")
                                 .arg(QDir::toNativeSeparators(pedido.pastaBase())));
            return;
        }
    } catch (const krd::files::Recusa &r) {
        krd::Mensagem(4, r.mensagem());
        return;
    }
    if (krd::Mensagem(5, QStringLiteral("Deseja Importar os Arquivos do Sim?")) != krd::mrOk)
        return;
    // Nothing else of the window runs while it imports.
    Bt_Importar->setEnabled(false);
    BitBtn1->setEnabled(false);
    // The destructor turns the buttons back on however the function ends, including by an
    // exception not caught here. It runs when the function returns, so they stay off while a
    // refusal message is showing.
    struct Reabilita {
        TFrm_ImportacaoSIM *w;
        ~Reabilita()
        {
            w->Bt_Importar->setEnabled(true);
            w->BitBtn1->setEnabled(true);
        }
    } reabilita{this};
    try {
        importa();
    } catch (const krd::files::Recusa &r) {
        krd::Mensagem(4, r.mensagem());
    }
}

void TFrm_ImportacaoSIM::importa()
{
    const QString ano = Frm_Principal->ano();
    sim::ImportacaoSIM importacao(DM->DB_KRD,
                                  {raizEscolhida(), m_municipio, ano, Combo_ORGAO->currentText().trimmed(),
                                   CheckBoxApagaTodos->isChecked()});
    // With nothing stored there is no second question and the import is told not to replace
    // anything; otherwise the operator must agree first.
    const bool substitui = importacao.contaGravados() > 0;
    if (substitui &&
        krd::Mensagem(5, QStringLiteral("Existem Registros Gravados no Arquivo. Deseja\nApagar ") + ano +
                             QStringLiteral(" e Gerar Novamente?")) != krd::mrOk)
        return;
    // Cleared only after the questions, so declining leaves the previous summary readable.
    mm_Resumo->clear();
    try {
        mm_Resumo->setPlainText(importacao.importa(substitui, m_progresso).join(QLatin1Char('\n')));
        // The refused files are asked for after the import has run, and are reported apart from
        // the summary.
        if (!importacao.recusados().isEmpty())
            krd::Mensagem(4, QStringLiteral("Arquivos não importados:\n") + importacao.recusados().join(QLatin1Char('\n')));
    } catch (...) {
        // The progress callback is optional, hence the test; on failure it gets this last call
        // before the exception goes on.
        if (m_progresso)
            m_progresso(QString(), 3, 0);
        mm_Resumo->setPlainText(
            QStringLiteral("Nada foi importado: o arquivo KRDW9935.DBF ficou como estava."));
        // Passed on after the summary text is set: a Recusa becomes a message in
        // Bt_ImportarClick(), anything else leaves through it.
        throw;
    }
}
