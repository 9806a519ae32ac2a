// The selection window's options of the summaries by department, the sheet by budget allocation, the
// quittance lists and the 13th-salary sheets: one panel whose rows each kind shows for itself.
#include "ui/selection/frm_selecao_relatorios.h"

#include "data/dm.h"
#include "data/principal.h"
#include "reports/folha_decimo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Builds, shows and reads one group box shared by four report kinds. montaPainelResumos creates
// every row once, mostraPainelResumos picks the visible rows from TipoRelatorio and the combos'
// current choices, and lePainelResumos copies the answers into a SelectionState. The build must
// run first, since the other two dereference its widgets unchecked. Three combos call
// mostraPainelResumos again when changed, and for two of the kinds that call also sets the
// window's Tag.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Decodes the literal as UTF-8 because kinds such as "LIST_QUITAÇÃO" hold accented letters; read
// as Latin-1, each of those would become two characters and never match.
bool eh(const QString &tipo, const char *texto)
{
    return tipo == QString::fromUtf8(texto);
}

} // namespace

// Item order matters in these combos: the other two methods work with indexes, not captions, so
// inserting or moving an item changes what a choice means.
void TFrm_SelecaoRelatorios::montaPainelResumos(QVBoxLayout *layout)
{
    PanelResumos = nomeado(new QGroupBox(QStringLiteral("Opções do relatório"), this), "PanelResumos");
    auto *f = new QFormLayout(PanelResumos);
    RG_OrdemImp_Quitacao = nomeado(new QComboBox(PanelResumos), "RG_OrdemImp_Quitacao");
    RG_OrdemImp_Quitacao->addItems(
        {QStringLiteral("Por lotação"), QStringLiteral("Por escola"), QStringLiteral("Geral")});
    f->addRow(QStringLiteral("Ordem"), RG_OrdemImp_Quitacao);
    ComboBoxValorQuit13 = nomeado(new QComboBox(PanelResumos), "ComboBoxValorQuit13");
    ComboBoxValorQuit13->addItems(
        {QStringLiteral("Adiantamento do 13º salário"), QStringLiteral("Líquido do 13º salário")});
    f->addRow(QStringLiteral("Valor"), ComboBoxValorQuit13);
    RBFolha_ResumoFinal =
        nomeado(new QCheckBox(QStringLiteral("Resumo final"), PanelResumos), "RBFolha_ResumoFinal");
    f->addRow(RBFolha_ResumoFinal);
    ComboBoxFolha13 = nomeado(new QComboBox(PanelResumos), "ComboBoxFolha13");
    ComboBoxFolha13->addItems(
        {QStringLiteral("Folha do 13º salário"), QStringLiteral("Folha da parcela (adiantamento)")});
    f->addRow(QStringLiteral("Folha"), ComboBoxFolha13);
    RG_TipoResumo_13o = nomeado(new QComboBox(PanelResumos), "RG_TipoResumo_13o");
    RG_TipoResumo_13o->addItems({QStringLiteral("Folha por lotação"), QStringLiteral("Folha geral"),
                                 QStringLiteral("Resumo geral"), QStringLiteral("Resumo por lotação"),
                                 QStringLiteral("Guia de recolhimento")});
    f->addRow(QStringLiteral("Tipo"), RG_TipoResumo_13o);
    CheckBox_PorSetor_Folha_13o = nomeado(new QCheckBox(QStringLiteral("Uma guia por lotação"), PanelResumos),
                                          "CheckBox_PorSetor_Folha_13o");
    f->addRow(CheckBox_PorSetor_Folha_13o);
    CheckBoxDadosSercretarias =
        nomeado(new QCheckBox(QStringLiteral("Dados do órgão"), PanelResumos), "CheckBoxDadosSercretarias");
    ComboBoxSecretarias = nomeado(new QComboBox(PanelResumos), "ComboBoxSecretarias");
    // The check box takes the label's place in the row, so hiding the row by the check box hides
    // the combo too.
    f->addRow(CheckBoxDadosSercretarias, ComboBoxSecretarias);
    RadioGroupAdianta_13o = nomeado(new QComboBox(PanelResumos), "RadioGroupAdianta_13o");
    RadioGroupAdianta_13o->addItems({QStringLiteral("Por lotação"), QStringLiteral("Geral")});
    f->addRow(QStringLiteral("Agrupamento"), RadioGroupAdianta_13o);
    ComboBoxParc_13o = nomeado(new QComboBox(PanelResumos), "ComboBoxParc_13o");
    ComboBoxParc_13o->addItems({QStringLiteral("1ª PARCELA"), QStringLiteral("2ª PARCELA")});
    // The two captions are only suggestions: the operator may type another text, which is why
    // lePainelResumos takes the text and not the index.
    ComboBoxParc_13o->setEditable(true);
    f->addRow(QStringLiteral("Parcela"), ComboBoxParc_13o);
    CheckBoxMes_13o =
        nomeado(new QCheckBox(QStringLiteral("Nomear o mês no título"), PanelResumos), "CheckBoxMes_13o");
    f->addRow(CheckBoxMes_13o);
    layout->addWidget(PanelResumos);
    PanelResumos->hide(); // shown by its kinds
    // The sub-kind follows the choice, so the report held for it is the one freed.
    connect(ComboBoxValorQuit13, &QComboBox::currentIndexChanged, this, [this] { mostraPainelResumos(); });
    // Connected only after the filling: the first addItems moves an empty combo's index from -1 to
    // 0, and that signal would run mostraPainelResumos before the later widgets exist.
    connect(ComboBoxFolha13, &QComboBox::currentIndexChanged, this, [this] { mostraPainelResumos(); });
    connect(RG_TipoResumo_13o, &QComboBox::currentIndexChanged, this, [this] { mostraPainelResumos(); });
}

// Can be called repeatedly: it changes none of the three combos connected to it, so it does not
// trigger itself.
void TFrm_SelecaoRelatorios::mostraPainelResumos()
{
    const bool quitacao = eh(TipoRelatorio, "LIST_QUITAÇÃO"), quitacao13 = eh(TipoRelatorio, "LIST_QUIT13o"),
               sintetica = eh(TipoRelatorio, "SINTÉTICO"), decimo = eh(TipoRelatorio, "13SALARIO");
    // The cast holds because montaPainelResumos created the QFormLayout directly on PanelResumos.
    auto *f = static_cast<QFormLayout *>(PanelResumos->layout());
    f->setRowVisible(RG_OrdemImp_Quitacao, quitacao || quitacao13);
    f->setRowVisible(ComboBoxValorQuit13, quitacao13);
    f->setRowVisible(RBFolha_ResumoFinal, sintetica);
    // Index 1 is the instalment sheet. It swaps the type row for grouping, instalment and month
    // title, so the two sets are never shown together.
    const bool parcela = decimo && ComboBoxFolha13->currentIndex() == 1;
    f->setRowVisible(ComboBoxFolha13, decimo);
    f->setRowVisible(RG_TipoResumo_13o, decimo && !parcela);
    // Index 4 is "Guia de recolhimento", the fifth item of RG_TipoResumo_13o. A hidden type combo
    // keeps its index, hence the test of parcela as well.
    const bool guia = decimo && !parcela && RG_TipoResumo_13o->currentIndex() == 4;
    f->setRowVisible(CheckBox_PorSetor_Folha_13o, guia);
    f->setRowVisible(CheckBoxDadosSercretarias, guia);
    // The secretarias with organ data of the month.
    if (guia && ComboBoxSecretarias->count() == 0 && DM && Frm_Principal)
        ComboBoxSecretarias->addItems(krd::reports::secretariasComOrgao(
            DM->DB_KRD, Frm_Principal->CodigoEntidade, ComboBoxMes->currentText()));
    f->setRowVisible(RadioGroupAdianta_13o, parcela);
    f->setRowVisible(ComboBoxParc_13o, parcela);
    f->setRowVisible(CheckBoxMes_13o, parcela);
    PanelResumos->setVisible(quitacao || quitacao13 || sintetica || decimo);
    // For example, LIST_QUIT13o with the second value chosen gives 9, and 13SALARIO with the first
    // sheet gives 1. The remaining kinds leave Tag as it was.
    if (quitacao13)
        Tag = ComboBoxValorQuit13->currentIndex() == 1 ? 9 : 8;
    else if (decimo)
        Tag = parcela ? 2 : 1;
}

void TFrm_SelecaoRelatorios::lePainelResumos(krd::selection::SelectionState &e) const
{
    // Written for the two quittance kinds only; for any other kind the order already in e stays
    // untouched.
    if (eh(TipoRelatorio, "LIST_QUITAÇÃO") || eh(TipoRelatorio, "LIST_QUIT13o"))
        e.opcoes.RG_OrdemImp = RG_OrdemImp_Quitacao->currentIndex();
    // From here on the values are read whatever the kind, so hidden rows deliver their last choice
    // or their default.
    e.opcoes.RBFolha_ResumoFinal = RBFolha_ResumoFinal->isChecked();
    e.opcoes.RG_TipoResumo_13o = RG_TipoResumo_13o->currentIndex();
    e.opcoes.RadioGroupAdianta_13o = RadioGroupAdianta_13o->currentIndex();
    e.opcoes.ComboBoxParc_13o = ComboBoxParc_13o->currentText().trimmed();
    e.opcoes.CheckBoxMes_13o = CheckBoxMes_13o->isChecked();
    e.opcoes.CheckBox_PorSetor_Folha_13o = CheckBox_PorSetor_Folha_13o->isChecked();
    e.filtro.CheckBoxDadosSercretarias = CheckBoxDadosSercretarias->isChecked();
    e.filtro.ComboBoxSecretarias = ComboBoxSecretarias->currentText();
}
