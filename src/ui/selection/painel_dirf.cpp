// The selection window's DIRF page: the declarant, the calendar year, a first or rectifying declaration, the
// income threshold and the file written, read into SelectionState::banco; the generator checks it before any
// file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "data/dm.h"
#include "data/principal.h"
#include "files/bank/dirf.h"
#include "reports/folha_decimo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Names the control and returns it with its own type, which lets the assignments below keep
// creation and naming together.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Decides in mostraPainelDirf whether the page is visible; the whole kind string has to match.
bool ehDirf(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::bank::kDirfKind);
}

} // namespace

// Builds the page once and leaves it hidden until mostraPainelDirf finds the matching kind. The
// other two DIRF methods use the pointers set here without testing them, so this has to run first.
void TFrm_SelecaoRelatorios::montaPainelDirf(QVBoxLayout *layout)
{
    PanelDirf = nomeado(new QGroupBox(QStringLiteral("DIRF"), this), "PanelDirf");
    auto *f = m_formDirf = new QFormLayout(PanelDirf);
    auto edit = [this](const char *nome, const QString &dica) {
        auto *e = nomeado(new QLineEdit(PanelDirf), nome);
        e->setPlaceholderText(dica);
        return e;
    };
    // The year edit is taken over, not created here, so it must exist before this method runs.
    // addRow moves it into PanelDirf, and the explicit show clears a hidden state it may have had;
    // it then appears together with the page.
    f->addRow(QStringLiteral("Ano-calendário"), MaskEditAno_Calendario);
    MaskEditAno_Calendario->show();
    RadioGroupTipoDirf = nomeado(new QComboBox(PanelDirf), "RadioGroupTipoDirf");
    // Stored by index: 0 is an original declaration and 1 a rectifying one, so the order of the
    // items must not change.
    RadioGroupTipoDirf->addItems({QStringLiteral("Original"), QStringLiteral("Retificadora")});
    f->addRow(QStringLiteral("Declaração"), RadioGroupTipoDirf);
    MaskEditNumrecibo = edit("MaskEditNumrecibo", QStringLiteral("retificadora"));
    MaskEditNumrecibo->setMaxLength(12);
    f->addRow(QStringLiteral("Nº do recibo"), MaskEditNumrecibo);
    ComboBoxNatureza_Dirf = nomeado(new QComboBox(PanelDirf), "ComboBoxNatureza_Dirf");
    // The codes jump from 4 to 8, so the index cannot stand for the code: the last item has index
    // 5 and code 8. lePainelDirf stores the caption for this reason, and the leading digit must
    // stay at its start.
    ComboBoxNatureza_Dirf->addItems(
        {QStringLiteral("0 - Pessoa jurídica de direito privado"),
         QStringLiteral("1 - Órgão público federal"),
         QStringLiteral("2 - Órgão público estadual, municipal ou do Distrito Federal"),
         QStringLiteral("3 - Empresa pública ou sociedade de economia mista federal"),
         QStringLiteral("4 - Empresa pública ou sociedade de economia mista estadual, municipal ou do "
                        "Distrito Federal"),
         QStringLiteral("8 - Entidade com alteração de natureza jurídica")});
    // Preselects the item with code 2, the state, municipal or Federal District body. Index and
    // code coincide for the first five items.
    ComboBoxNatureza_Dirf->setCurrentIndex(2);
    f->addRow(QStringLiteral("Natureza do declarante"), ComboBoxNatureza_Dirf);
    MaskEditCPFRESP = edit("MaskEditCPFRESP", QStringLiteral("11 dígitos"));
    f->addRow(QStringLiteral("CPF do responsável"), MaskEditCPFRESP);
    MaskEditCPFDeclarante = edit("MaskEditCPFDeclarante", QStringLiteral("11 dígitos"));
    f->addRow(QStringLiteral("CPF do declarante"), MaskEditCPFDeclarante);
    MaskEditNomeDeclarante = edit("MaskEditNomeDeclarante", QString());
    MaskEditNomeDeclarante->setMaxLength(60);
    f->addRow(QStringLiteral("Nome do declarante"), MaskEditNomeDeclarante);
    MaskEditFoneDeclarante = edit("MaskEditFoneDeclarante", QStringLiteral("DDD e número"));
    f->addRow(QStringLiteral("Telefone"), MaskEditFoneDeclarante);
    MaskEditRamalDeclarante = edit("MaskEditRamalDeclarante", QString());
    f->addRow(QStringLiteral("Ramal"), MaskEditRamalDeclarante);
    MaskEditFaxDeclarante = edit("MaskEditFaxDeclarante", QString());
    f->addRow(QStringLiteral("Fax"), MaskEditFaxDeclarante);
    MaskEditEmailDeclarante = edit("MaskEditEmailDeclarante", QString());
    MaskEditEmailDeclarante->setMaxLength(50);
    f->addRow(QStringLiteral("E-mail"), MaskEditEmailDeclarante);
    RBACIMA_DIRF = nomeado(
        new QCheckBox(QStringLiteral("Incluir quem não teve imposto retido, com rendimentos a partir de:"),
                      PanelDirf),
        "RBACIMA_DIRF");
    Memo_ValRendAcima_DIRF = edit("Memo_ValRendAcima_DIRF", QStringLiteral("0,00"));
    // The checkbox takes the caption's place in the row, so its text reads straight into the
    // amount. Ticking it does not enable or clear the amount; both are stored separately.
    f->addRow(RBACIMA_DIRF, Memo_ValRendAcima_DIRF);
    EditPastaArquivoDirf = edit("EditPastaArquivoDirf", QString());
    EditNomeArquivoDirf = edit("EditNomeArquivoDirf", QString());
    EditNomeArquivoDirf->setText(QStringLiteral("DIRF.TXT"));
    f->addRow(QStringLiteral("Pasta do arquivo"), EditPastaArquivoDirf);
    f->addRow(QStringLiteral("Nome do arquivo"), EditNomeArquivoDirf);
    layout->addWidget(PanelDirf);
    PanelDirf->hide(); // shown by its kind
}

// Visibility is set before the early return, so changing to another kind also hides the page. The
// steps after it may be repeated: the secretaria row is moved once, and the folder is proposed
// only while its edit is empty.
void TFrm_SelecaoRelatorios::mostraPainelDirf()
{
    const bool dirf = ehDirf(TipoRelatorio);
    PanelDirf->setVisible(dirf);
    if (!dirf)
        return;
    poeDadosOrgao(PanelDirf, m_formDirf);
    if (EditPastaArquivoDirf->text().isEmpty())
        EditPastaArquivoDirf->setText(krd::pastaPropostaArquivos());
}

// Fills the same banco structure as lePainelBanco but a separate group of fields, so neither
// overwrites the other whatever the order of the calls. Texts are copied as typed; the threshold
// amount is passed on even with the checkbox clear, so RBACIMA_DIRF has to be consulted before
// using it.
void TFrm_SelecaoRelatorios::lePainelDirf(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesArquivosBanco &b = e.banco;
    b.MaskEditAno_Calendario = MaskEditAno_Calendario->text();
    b.RadioGroupTipoDirf = RadioGroupTipoDirf->currentIndex();
    b.ComboBoxNatureza_Dirf = ComboBoxNatureza_Dirf->currentText();
    b.MaskEditCPFRESP = MaskEditCPFRESP->text();
    b.MaskEditNumrecibo = MaskEditNumrecibo->text();
    b.MaskEditCPFDeclarante = MaskEditCPFDeclarante->text();
    b.MaskEditNomeDeclarante = MaskEditNomeDeclarante->text();
    b.MaskEditFoneDeclarante = MaskEditFoneDeclarante->text();
    b.MaskEditRamalDeclarante = MaskEditRamalDeclarante->text();
    b.MaskEditFaxDeclarante = MaskEditFaxDeclarante->text();
    b.MaskEditEmailDeclarante = MaskEditEmailDeclarante->text();
    b.RBACIMA_DIRF = RBACIMA_DIRF->isChecked();
    b.Memo_ValRendAcima_DIRF = Memo_ValRendAcima_DIRF->text();
    b.EditPastaArquivoDirf = EditPastaArquivoDirf->text();
    b.EditNomeArquivoDirf = EditNomeArquivoDirf->text();
}

// Shared by the bank-file and DIRF pages: moves the secretaria checkbox and combo box out of the
// summaries panel into the form of the calling page. The same two widgets are reused, so their
// state and the pointers to them stay valid.
void TFrm_SelecaoRelatorios::poeDadosOrgao(QWidget *pagina, QFormLayout *form)
{
    // The secretaria's organ data belong to the file's page for the file kinds.
    auto *resumos = static_cast<QFormLayout *>(PanelResumos->layout());
    // Once the row has been moved, the checkbox is no longer in the summaries form, and later
    // calls end here. Without this test each refresh of a page would try to move it again.
    if (resumos->indexOf(CheckBoxDadosSercretarias) < 0)
        return;
    // takeRow detaches the row and leaves the widgets alive; removeRow would delete them while the
    // member pointers are still in use.
    resumos->takeRow(CheckBoxDadosSercretarias);
    CheckBoxDadosSercretarias->setParent(pagina);
    ComboBoxSecretarias->setParent(pagina);
    form->addRow(CheckBoxDadosSercretarias, ComboBoxSecretarias);
    // setParent hides a widget, so both have to be shown again after the move.
    CheckBoxDadosSercretarias->show();
    ComboBoxSecretarias->show();
    // Filled only when still empty, and only when the data module and the main window exist, since
    // the query needs the connection and the entity code. The list is requested for the month
    // selected in ComboBoxMes.
    if (ComboBoxSecretarias->count() == 0 && DM && Frm_Principal)
        ComboBoxSecretarias->addItems(krd::reports::secretariasComOrgao(
            DM->DB_KRD, Frm_Principal->CodigoEntidade, ComboBoxMes->currentText()));
}
