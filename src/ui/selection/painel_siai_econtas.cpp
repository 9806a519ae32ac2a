// The selection window's SIAI page and eContas page: what the two court files take from the operator, read
// into SelectionState::siai and ::econtas; the generators check them before any file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "data/principal.h"
#include "files/court/econtas.h"
#include "files/court/siai.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Builds, shows and reads two pages for two court files. The SIAI page is made whole here, while
// the eContas page is completed on a panel that must already have a form layout and its third and
// fourth payment dates. mostraPaineisSIAIEContas shows the page that fits TipoRelatorio and fills
// empty fields with proposals; lePaineisSIAIEContas copies both pages into the SelectionState.
// Both build methods must have run before either of these, since the widgets are used unchecked.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Makes a named field with a maximum length and, if a pattern is given, a validator that the field
// owns. "[0-9]*" keeps out letters but lets through an empty or short entry.
QLineEdit *edit(QWidget *pai, const char *nome, int tamanho, const char *padrao = nullptr)
{
    auto *e = nomeado(new QLineEdit(pai), nome);
    e->setMaxLength(tamanho);
    if (padrao)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(padrao)), e));
    return e;
}

// Makes a check box that starts checked, so errors and warnings are listed unless the operator
// turns them off.
QCheckBox *listar(QWidget *pai, const char *nome, const QString &texto)
{
    auto *c = nomeado(new QCheckBox(texto, pai), nome);
    c->setChecked(true);
    return c;
}

} // namespace

// Creates the page, adds it to the caller's layout and leaves it hidden until
// mostraPaineisSIAIEContas finds its kind.
void TFrm_SelecaoRelatorios::montaPainelSIAI(QVBoxLayout *layout)
{
    PanelSIAI = nomeado(new QGroupBox(QStringLiteral("SIAI"), this), "PanelSIAI");
    auto *f = new QFormLayout(PanelSIAI);
    COMB_COMP_SIAI = nomeado(new QComboBox(PanelSIAI), "COMB_COMP_SIAI");
    // Each period starts in January and so contains the ones before it: index 2, the third, runs
    // from January to June. The index is what gets stored, so the order must stay.
    COMB_COMP_SIAI->addItems({QStringLiteral("1º bimestre (janeiro a fevereiro)"),
                              QStringLiteral("2º bimestre (janeiro a abril)"),
                              QStringLiteral("3º bimestre (janeiro a junho)"),
                              QStringLiteral("4º bimestre (janeiro a agosto)"),
                              QStringLiteral("5º bimestre (janeiro a outubro)"),
                              QStringLiteral("6º bimestre (janeiro a dezembro)")});
    CheckBox_REGERA = nomeado(new QCheckBox(QStringLiteral("Regeração"), PanelSIAI), "CheckBox_REGERA");
    Check_ERROS_SIAI = listar(PanelSIAI, "Check_ERROS_SIAI", QStringLiteral("Listar erros nas críticas"));
    Check_AVISOS_SIAI = listar(PanelSIAI, "Check_AVISOS_SIAI", QStringLiteral("Listar avisos nas críticas"));
    MemoCaminhoSIAI = edit(PanelSIAI, "MemoCaminhoSIAI", 32767);
    Edit_NomeSiai = edit(PanelSIAI, "Edit_NomeSiai", 255);
    // A starting name that the operator may change. It is set only at the build, so later showings
    // do not bring it back.
    Edit_NomeSiai->setText(QStringLiteral("SIAI.TXT"));
    f->addRow(QStringLiteral("Período"), COMB_COMP_SIAI);
    f->addRow(CheckBox_REGERA);
    f->addRow(Check_ERROS_SIAI);
    f->addRow(Check_AVISOS_SIAI);
    f->addRow(QStringLiteral("Pasta do arquivo"), MemoCaminhoSIAI);
    f->addRow(QStringLiteral("Nome do arquivo"), Edit_NomeSiai);
    layout->addWidget(PanelSIAI);
    PanelSIAI->hide(); // shown by its kind
}

void TFrm_SelecaoRelatorios::montaPainelEContas()
{
    // The page with the last two payment dates exists already: the rest joins it.
    auto *f = qobject_cast<QFormLayout *>(PanelEContas->layout());
    ComboBoxCompECONTAS = nomeado(new QComboBox(PanelEContas), "ComboBoxCompECONTAS");
    // Unlike the SIAI periods these do not overlap: index 1 covers May to August only.
    ComboBoxCompECONTAS->addItems({QStringLiteral("1º quadrimestre (janeiro a abril)"),
                                   QStringLiteral("2º quadrimestre (maio a agosto)"),
                                   QStringLiteral("3º quadrimestre (setembro a dezembro)")});
    EditVERSAOORCAMENTOECONTAS = edit(PanelEContas, "EditVERSAOORCAMENTOECONTAS", 9);
    EditCodMunicipioECONTAS = edit(PanelEContas, "EditCodMunicipioECONTAS", 3, "[0-9]*");
    EditCodOrgaoRespECONTAS = edit(PanelEContas, "EditCodOrgaoRespECONTAS", 7, "[0-9]*");
    RGRetificadoraEContas = nomeado(new QComboBox(PanelEContas), "RGRetificadoraEContas");
    RGRetificadoraEContas->addItems({QStringLiteral("Original"), QStringLiteral("Retificadora")});
    MaskEditDataPagtoEcontas = edit(PanelEContas, "MaskEditDataPagtoEcontas", 8, "[0-9]*");
    MaskEditDataPagtoEcontas2 = edit(PanelEContas, "MaskEditDataPagtoEcontas2", 8, "[0-9]*");
    // The third and fourth dates are not created here, only given the same hint; they must exist
    // before this method is called.
    for (QLineEdit *e : {MaskEditDataPagtoEcontas, MaskEditDataPagtoEcontas2, MaskEditDataPagtoEcontas3,
                         MaskEditDataPagtoEcontas4})
        e->setPlaceholderText(QStringLiteral("DDMMAAAA"));
    MaskEditGratific = edit(PanelEContas, "MaskEditGratific", 255);
    MaskEditGratific->setPlaceholderText(QStringLiteral("códigos dos eventos de gratificação de função"));
    Check_ERROS_ECONTAS = listar(PanelEContas, "Check_ERROS_ECONTAS", QStringLiteral("Listar erros nas críticas"));
    Check_AVISOS_ECONTAS =
        listar(PanelEContas, "Check_AVISOS_ECONTAS", QStringLiteral("Listar avisos nas críticas"));
    MemoCaminhoECONTAS = edit(PanelEContas, "MemoCaminhoECONTAS", 32767);
    EditEcontas = edit(PanelEContas, "EditEcontas", 255);
    EditEcontas->setText(QStringLiteral("ECONTAS.TXT"));
    int linha = 0;
    // Puts the row at the current position and moves on by one. The seven calls fill rows 0 to 6
    // in order and push the rows already on the page down by seven, which leaves payment dates 1
    // and 2 above the older rows.
    auto insere = [&](const QString &rotulo, QWidget *w) { f->insertRow(linha++, rotulo, w); };
    insere(QStringLiteral("Período"), ComboBoxCompECONTAS);
    insere(QStringLiteral("Versão do orçamento"), EditVERSAOORCAMENTOECONTAS);
    insere(QStringLiteral("Código do município"), EditCodMunicipioECONTAS);
    insere(QStringLiteral("Código do órgão responsável"), EditCodOrgaoRespECONTAS);
    insere(QStringLiteral("Remessa"), RGRetificadoraEContas);
    insere(QStringLiteral("Data de pagamento 1"), MaskEditDataPagtoEcontas);
    insere(QStringLiteral("Data de pagamento 2"), MaskEditDataPagtoEcontas2);
    // addRow appends, so from here on the rows come after those that were on the page before.
    f->addRow(QStringLiteral("Eventos de gratificação"), MaskEditGratific);
    f->addRow(Check_ERROS_ECONTAS);
    f->addRow(Check_AVISOS_ECONTAS);
    f->addRow(QStringLiteral("Pasta do arquivo"), MemoCaminhoECONTAS);
    f->addRow(QStringLiteral("Nome do arquivo"), EditEcontas);
}

// Sets the visibility of both pages at every call, so a change of kind also hides the page left
// behind.
void TFrm_SelecaoRelatorios::mostraPaineisSIAIEContas()
{
    const bool siai = TipoRelatorio == QLatin1String(krd::files::court::kSiaiKind);
    const bool econtas = TipoRelatorio == QLatin1String(krd::files::court::kEContasKind);
    PanelSIAI->setVisible(siai);
    PanelEContas->setVisible(econtas);
    // The page that is not shown contributes a null pointer, which the loop skips. A folder is
    // thus proposed only for the current kind, and only while its field is empty.
    for (QLineEdit *pasta : {siai ? MemoCaminhoSIAI : nullptr, econtas ? MemoCaminhoECONTAS : nullptr})
        if (pasta && pasta->text().isEmpty())
            pasta->setText(krd::pastaPropostaArquivos());
    // Proposes the year followed by "00": for a year of 2024 the field gets 202400, which fits its
    // nine characters. A version already typed is kept.
    if (econtas && EditVERSAOORCAMENTOECONTAS->text().isEmpty() && Frm_Principal)
        EditVERSAOORCAMENTOECONTAS->setText(Frm_Principal->ano() + QStringLiteral("00"));
}

// Fills both parts of the state whatever the kind, so the hidden page's values travel along. Texts
// are taken as typed; combos give a zero-based index, so the first period is 0.
void TFrm_SelecaoRelatorios::lePaineisSIAIEContas(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesSIAI &s = e.siai;
    s.COMB_COMP_SIAI = COMB_COMP_SIAI->currentIndex();
    s.CheckBox_REGERA = CheckBox_REGERA->isChecked();
    s.Check_ERROS_SIAI = Check_ERROS_SIAI->isChecked();
    s.Check_AVISOS_SIAI = Check_AVISOS_SIAI->isChecked();
    s.MemoCaminhoSIAI = MemoCaminhoSIAI->text();
    s.Edit_NomeSiai = Edit_NomeSiai->text();
    krd::selection::OpcoesEContas &c = e.econtas;
    c.ComboBoxCompECONTAS = ComboBoxCompECONTAS->currentIndex();
    c.EditVERSAOORCAMENTOECONTAS = EditVERSAOORCAMENTOECONTAS->text();
    c.EditCodMunicipioECONTAS = EditCodMunicipioECONTAS->text();
    c.EditCodOrgaoRespECONTAS = EditCodOrgaoRespECONTAS->text();
    c.RGRetificadoraEContas = RGRetificadoraEContas->currentIndex();
    // All four dates are read as plain text, and one left blank arrives as an empty string.
    c.MaskEditDataPagtoEcontas = MaskEditDataPagtoEcontas->text();
    c.MaskEditDataPagtoEcontas2 = MaskEditDataPagtoEcontas2->text();
    c.MaskEditDataPagtoEcontas3 = MaskEditDataPagtoEcontas3->text();
    c.MaskEditDataPagtoEcontas4 = MaskEditDataPagtoEcontas4->text();
    c.MaskEditGratific = MaskEditGratific->text();
    c.Check_ERROS_ECONTAS = Check_ERROS_ECONTAS->isChecked();
    c.Check_AVISOS_ECONTAS = Check_AVISOS_ECONTAS->isChecked();
    c.MemoCaminhoECONTAS = MemoCaminhoECONTAS->text();
    c.EditEcontas = EditEcontas->text();
}
