// The selection window's SEFIP page: what the SEFIP file takes from the operator, read into
// SelectionState::sefip; the generator checks it before any file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "data/dm.h"
#include "data/principal.h"
#include "files/statutory/sefip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Builds, shows and reads the page with the collection data, the company codes and the output file
// of SEFIP. montaPainelSEFIP creates the widgets and ties each collection date to its on-time or
// late combo. mostraPainelSEFIP proposes a folder and the entity's codes where the fields are
// still empty, and lePainelSEFIP copies everything into SelectionState::sefip. The build comes
// first, because the others dereference the widgets unchecked. A date field's enabled state is
// part of the data: a disabled date is read as empty.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

bool ehSefip(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::statutory::kSefipKind);
}

} // namespace

// Two form columns stand side by side, collection on the left and company on the right, with the
// output folder and file name below them. The panel goes into the caller's layout.
void TFrm_SelecaoRelatorios::montaPainelSEFIP(QVBoxLayout *layout)
{
    PanelSEFIP = nomeado(new QGroupBox(QStringLiteral("SEFIP"), this), "PanelSEFIP");
    auto *v = new QVBoxLayout(PanelSEFIP);
    auto *colunas = new QHBoxLayout;
    auto *recolhimento = new QFormLayout;
    auto *empresa = new QFormLayout;
    colunas->addLayout(recolhimento);
    colunas->addLayout(empresa);
    v->addLayout(colunas);
    // Makes a named field with a hint and a maximum length. With a pattern it also gets a
    // validator, owned by the field and freed with it. "[0-9]*" accepts the empty text and fewer
    // digits than the maximum, so neither the pattern nor the length proves that a code is
    // complete.
    auto edit = [this](const char *nome, const QString &dica, int tamanho, const char *padrao = nullptr) {
        auto *e = nomeado(new QLineEdit(PanelSEFIP), nome);
        e->setPlaceholderText(dica);
        e->setMaxLength(tamanho);
        if (padrao)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(padrao)), e));
        return e;
    };
    auto combo = [this](const char *nome, const QStringList &itens) {
        auto *c = nomeado(new QComboBox(PanelSEFIP), nome);
        c->addItems(itens);
        return c;
    };

    CBCodRecSEFIP = combo("CBCodRecSEFIP", krd::files::statutory::codigosRecolhimentoSEFIP());
    // The codes' long captions do not widen the window: the list shows them whole.
    CBCodRecSEFIP->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the combo's width comes from 24 characters and not from its longest
    // item.
    CBCodRecSEFIP->setMinimumContentsLength(24);
    // Shared by the FGTS and Previdência combos; index 1 must remain the late choice, since
    // habilita below tests for it.
    const QStringList prazo = {QStringLiteral("1 - No prazo"), QStringLiteral("2 - Em atraso")};
    RGIndRecSEFIP = combo("RGIndRecSEFIP", prazo);
    MaskEditDTRecSEFIP = edit("MaskEditDTRecSEFIP", QStringLiteral("DDMMAAAA"), 8, "[0-9]*");
    RGIndRecINSSSEFIP = combo("RGIndRecINSSSEFIP", prazo);
    MaskEditDTRecINSSSEFIP = edit("MaskEditDTRecINSSSEFIP", QStringLiteral("DDMMAAAA"), 8, "[0-9]*");
    // Index 0 declares nothing and index 1 declares; lePainelSEFIP passes on the bare index.
    RGIndRec13oSEFIP = combo("RGIndRec13oSEFIP", {QStringLiteral("Não declarar"), QStringLiteral("Declarar")});
    CBTIPO13SEFIP = combo("CBTIPO13SEFIP",
                          {QStringLiteral("1ª parcela do 13º salário"), QStringLiteral("Adiantamento do 13º salário"),
                           QStringLiteral("Parcela final do 13º salário"), QStringLiteral("13º salário integral"),
                           QStringLiteral("Competência 13 (declaração do 13º salário)")});
    // Created among the collection fields but placed in the company column. It takes no pattern,
    // as a name is free text of up to 20 characters.
    MaskEditNomeRespSEFIP = edit("MaskEditNomeRespSEFIP", QStringLiteral("nome do responsável"), 20);
    recolhimento->addRow(QStringLiteral("Código de recolhimento"), CBCodRecSEFIP);
    recolhimento->addRow(QStringLiteral("Recolhimento do FGTS"), RGIndRecSEFIP);
    recolhimento->addRow(QStringLiteral("Data de recolhimento do FGTS"), MaskEditDTRecSEFIP);
    recolhimento->addRow(QStringLiteral("Recolhimento da Previdência"), RGIndRecINSSSEFIP);
    recolhimento->addRow(QStringLiteral("Data de recolhimento da Previdência"), MaskEditDTRecINSSSEFIP);
    recolhimento->addRow(QStringLiteral("13º salário"), RGIndRec13oSEFIP);
    recolhimento->addRow(QStringLiteral("Parcela do 13º salário"), CBTIPO13SEFIP);

    MaskEditCOD_CNAE_SEFIP = edit("MaskEditCOD_CNAE_SEFIP", QStringLiteral("7 dígitos"), 7, "[0-9]*");
    MaskEditAliqRAT = edit("MaskEditAliqRAT", QStringLiteral("2 dígitos"), 2, "[0-9]*");
    MaskEditCOD_FPASGPS_SEFIP = edit("MaskEditCOD_FPASGPS_SEFIP", QStringLiteral("3 dígitos"), 3, "[0-9]*");
    MaskEditCOD_GPS_SEFIP = edit("MaskEditCOD_GPS_SEFIP", QStringLiteral("4 dígitos"), 4, "[0-9]*");
    empresa->addRow(QStringLiteral("Contato"), MaskEditNomeRespSEFIP);
    empresa->addRow(QStringLiteral("CNAE"), MaskEditCOD_CNAE_SEFIP);
    empresa->addRow(QStringLiteral("Alíquota RAT"), MaskEditAliqRAT);
    empresa->addRow(QStringLiteral("FPAS"), MaskEditCOD_FPASGPS_SEFIP);
    empresa->addRow(QStringLiteral("Código de pagamento GPS"), MaskEditCOD_GPS_SEFIP);
    Check_ERROS_SEFIP = nomeado(new QCheckBox(QStringLiteral("Listar erros nas críticas"), PanelSEFIP),
                                "Check_ERROS_SEFIP");
    Check_AVISOS_SEFIP = nomeado(new QCheckBox(QStringLiteral("Listar avisos nas críticas"), PanelSEFIP),
                                 "Check_AVISOS_SEFIP");
    Check_ERROS_SEFIP->setChecked(true);
    Check_AVISOS_SEFIP->setChecked(true);
    empresa->addRow(Check_ERROS_SEFIP);
    empresa->addRow(Check_AVISOS_SEFIP);

    auto *saida = new QFormLayout;
    // 32767 is QLineEdit's own default maximum, so the path is not cut shorter than usual.
    MemoCaminhoSEFIP = edit("MemoCaminhoSEFIP", QString(), 32767);
    EditSEFIP = edit("EditSEFIP", QString(), 255);
    EditSEFIP->setText(QStringLiteral("SEFIP.RE"));
    saida->addRow(QStringLiteral("Pasta do arquivo"), MemoCaminhoSEFIP);
    saida->addRow(QStringLiteral("Nome do arquivo"), EditSEFIP);
    v->addLayout(saida);
    layout->addWidget(PanelSEFIP);
    PanelSEFIP->hide(); // shown by its kind

    // A date is asked for only where the federal program takes it: a late collection.
    auto habilita = [this] {
        MaskEditDTRecSEFIP->setEnabled(RGIndRecSEFIP->currentIndex() == 1);
        MaskEditDTRecINSSSEFIP->setEnabled(RGIndRecINSSSEFIP->currentIndex() == 1);
    };
    // One handler serves both combos: it sets both dates anew from the current indexes, whichever
    // combo changed.
    for (QComboBox *c : {RGIndRecSEFIP, RGIndRecINSSSEFIP})
        connect(c, &QComboBox::currentIndexChanged, this, habilita);
    // The signal comes only with a change, so the first state has to be set by hand: both combos
    // start at index 0 and both dates start disabled.
    habilita();
}

// May run each time the kind is shown: the proposals go into empty fields, so what the operator
// typed survives leaving the page and returning.
void TFrm_SelecaoRelatorios::mostraPainelSEFIP()
{
    const bool sefip = ehSefip(TipoRelatorio);
    PanelSEFIP->setVisible(sefip);
    if (!sefip)
        return;
    // Clearing the folder brings the proposal back the next time the page is shown.
    if (MemoCaminhoSEFIP->text().isEmpty())
        MemoCaminhoSEFIP->setText(krd::pastaPropostaArquivos());
    // The codes come from the database as one set, and only while CNAE, FPAS and GPS are all
    // empty. If only CNAE is cleared, the FPAS still present prevents the reload. Both pointers
    // are tested because the query needs the connection and the entity's code.
    if (DM && Frm_Principal && MaskEditCOD_CNAE_SEFIP->text().isEmpty() &&
        MaskEditCOD_FPASGPS_SEFIP->text().isEmpty() && MaskEditCOD_GPS_SEFIP->text().isEmpty()) {
        const krd::files::statutory::CodigosEmpresaSEFIP k =
            krd::files::statutory::codigosEmpresaSEFIP(DM->DB_KRD, Frm_Principal->CodigoEntidade);
        MaskEditCOD_CNAE_SEFIP->setText(k.CNAE);
        MaskEditAliqRAT->setText(k.RAT);
        MaskEditCOD_FPASGPS_SEFIP->setText(k.FPAS);
        MaskEditCOD_GPS_SEFIP->setText(k.GPS);
    }
}

// Reads the page for any kind, shown or not, and checks nothing itself.
void TFrm_SelecaoRelatorios::lePainelSEFIP(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesSEFIP &s = e.sefip;
    s.Check_ERROS_SEFIP = Check_ERROS_SEFIP->isChecked();
    s.Check_AVISOS_SEFIP = Check_AVISOS_SEFIP->isChecked();
    s.MaskEditNomeRespSEFIP = MaskEditNomeRespSEFIP->text();
    // Here the whole caption is stored and not the index, unlike the other combos of this page.
    s.CBCodRecSEFIP = CBCodRecSEFIP->currentText();
    s.RGIndRecSEFIP = RGIndRecSEFIP->currentIndex();
    s.RGIndRecINSSSEFIP = RGIndRecINSSSEFIP->currentIndex();
    s.RGIndRec13oSEFIP = RGIndRec13oSEFIP->currentIndex();
    s.CBTIPO13SEFIP = CBTIPO13SEFIP->currentIndex();
    // The digits stay in the disabled field, so reading the text alone would send a date for an
    // on-time collection. Eight digits typed under "Em atraso" are read as empty after a switch to
    // "No prazo", and count again after switching back.
    s.MaskEditDTRecSEFIP = MaskEditDTRecSEFIP->isEnabled() ? MaskEditDTRecSEFIP->text() : QString();
    s.MaskEditDTRecINSSSEFIP = MaskEditDTRecINSSSEFIP->isEnabled() ? MaskEditDTRecINSSSEFIP->text() : QString();
    s.MaskEditCOD_CNAE_SEFIP = MaskEditCOD_CNAE_SEFIP->text();
    s.MaskEditAliqRAT = MaskEditAliqRAT->text();
    s.MaskEditCOD_FPASGPS_SEFIP = MaskEditCOD_FPASGPS_SEFIP->text();
    s.MaskEditCOD_GPS_SEFIP = MaskEditCOD_GPS_SEFIP->text();
    s.MemoCaminhoSEFIP = MemoCaminhoSEFIP->text();
    s.EditSEFIP = EditSEFIP->text();
}
