// The selection window's bank-file page: what the bank files take from the operator, read into
// SelectionState::banco; the generators check it before any file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "data/dm.h"
#include "data/principal.h"
#include "files/bank/arquivos_bancarios.h"
#include "reports/folha_decimo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the object name and hands the same pointer back with its concrete type, so a control can be
// created, named and assigned to its member in one expression. The name must be a literal that
// fits Latin-1, which the control names used here do.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The file name each format proposes, in the page's order of formats.
const QStringList &nomesArquivo()
{
    // The position in this list is the format's index in ComboBoxFormatoBanco, so the order has to
    // follow kFormatosBanco: index 1 gives BB.REM, index 5 gives FPG.TXT. The list serves two
    // purposes: proposing a name for a format, and recognising whether the name in the edit is
    // still one of the proposals. It is built on the first call and then shared by reference.
    static const QStringList nomes = {QStringLiteral("CNAB240.REM"),    QStringLiteral("BB.REM"),
                                      QStringLiteral("BRADESCO.REM"),   QStringLiteral("CREDITO500.REM"),
                                      QStringLiteral("CREDITO120.REM"), QStringLiteral("FPG.TXT"),
                                      QStringLiteral("MCIF460.TXT"),    QStringLiteral("CADASTRO.TXT"),
                                      QStringLiteral("CONJUGE.TXT"),    QStringLiteral("EDO001.TXT"),
                                      QStringLiteral("CONTRACHEQUE.TXT"), QStringLiteral("CADFPG.TXT")};
    return nomes;
}

bool ehBanco(const QString &tipo)
{
    // An exact, case-sensitive comparison with the kind constant. mostraPainelBanco uses it to
    // decide whether the page appears at all.
    return tipo == QLatin1String(krd::files::bank::kArquivosBancariosKind);
}

} // namespace

// Creates the controls of the page and leaves it hidden. It has to run before mostraPainelBanco
// and lePainelBanco, which use the member pointers without testing them. Control then passes
// through the combo boxes: a change of format or payroll calls mostraPainelBanco, which decides
// the visible rows, and lePainelBanco later copies the contents into the state.
void TFrm_SelecaoRelatorios::montaPainelBanco(QVBoxLayout *layout)
{
    PanelArquivosBanco =
        nomeado(new QGroupBox(QStringLiteral("Arquivos Bancários"), this), "PanelArquivosBanco");
    auto *v = new QVBoxLayout(PanelArquivosBanco);
    // The form is also kept in a member because mostraPainelBanco hides its payroll row for some
    // formats and poeDadosOrgao appends the secretaria row to it.
    auto *topo = m_formBanco = new QFormLayout;
    ComboBoxFormatoBanco = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxFormatoBanco");
    // The item index becomes a bit in mostraPainelBanco (index 5 is 1 << 5 = 32, FPG), and the
    // item text is what lePainelBanco stores. Adding the first item already moves the current
    // index from -1 to 0; the handlers are connected at the end of this method, so that change
    // does not reach a half-built page.
    for (const char *formato : krd::files::bank::kFormatosBanco)
        ComboBoxFormatoBanco->addItem(QString::fromUtf8(formato));
    topo->addRow(QStringLiteral("Formato"), ComboBoxFormatoBanco);
    ComboBoxFolhaBanco = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxFolhaBanco");
    // The order is the value: 0 is the monthly payroll, 1 the 13th salary and 2 its advance.
    // mostraPainelBanco compares against these indexes and lePainelBanco stores the index as
    // TipoFolhaBanco.
    ComboBoxFolhaBanco->addItems({QStringLiteral("Folha mensal (líquido)"), QStringLiteral("13º salário"),
                                  QStringLiteral("Adiantamento do 13º salário")});
    topo->addRow(QStringLiteral("Pagamento"), ComboBoxFolhaBanco);
    v->addLayout(topo);

    auto *colunas = new QHBoxLayout;
    auto *conta = m_formContaBanco = new QFormLayout;
    auto *remessa = m_formRemessaBanco = new QFormLayout;
    colunas->addLayout(conta);
    colunas->addLayout(remessa);
    v->addLayout(colunas);
    // Makes each edit a child of the outer group box. Those placed later in the FPG or
    // registration form are moved to that form's group box by addRow, so hiding the inner box
    // hides them too.
    auto edit = [this](const char *nome, const QString &dica) {
        auto *e = nomeado(new QLineEdit(PanelArquivosBanco), nome);
        e->setPlaceholderText(dica);
        return e;
    };
    MaskEditCodBancoPAGTOonline = edit("MaskEditCodBancoPAGTOonline", QStringLiteral("999"));
    // Three characters is also the length at which the name lookup below starts, so the two limits
    // belong together.
    MaskEditCodBancoPAGTOonline->setMaxLength(3);
    LabelNomeBanco = nomeado(new QLabel(PanelArquivosBanco), "LabelNomeBanco");
    MaskEditCodAgenciaPAGTOonline = edit("MaskEditCodAgenciaPAGTOonline", QStringLiteral("99999-D"));
    MaskEditContacorrentePAGTOonline =
        edit("MaskEditContacorrentePAGTOonline", QStringLiteral("conta e dígito"));
    // The "13" controls are separate widgets, not a second use of the first set. Switching between
    // the monthly payroll and the 13th salary therefore keeps what was typed in both.
    MaskEditCodBancoPAGTOonline13 = edit("MaskEditCodBancoPAGTOonline13", QStringLiteral("999"));
    MaskEditCodBancoPAGTOonline13->setMaxLength(3);
    LabelNomeBanco13 = nomeado(new QLabel(PanelArquivosBanco), "LabelNomeBanco13");
    MaskEditCodAgenciaPAGTOonline13 = edit("MaskEditCodAgenciaPAGTOonline13", QStringLiteral("99999-D"));
    MaskEditContacorrentePAGTOonline13 =
        edit("MaskEditContacorrentePAGTOonline13", QStringLiteral("conta e dígito"));
    MaskEditDigitoContaPAGTOonline = edit("MaskEditDigitoContaPAGTOonline", QStringLiteral("banco 104"));
    MaskEditDigitoContaPAGTOonline->setMaxLength(1);
    // The rows of the two account sets carry the same captions on purpose: mostraPainelBanco shows
    // a row of the first set or its "13" twin, under opposite conditions, so the operator sees one
    // of them at a time. The twins must keep opposite conditions there, or two identical captions
    // would appear.
    conta->addRow(QStringLiteral("Banco"), MaskEditCodBancoPAGTOonline);
    conta->addRow(QString(), LabelNomeBanco);
    conta->addRow(QStringLiteral("Agência"), MaskEditCodAgenciaPAGTOonline);
    conta->addRow(QStringLiteral("Conta corrente"), MaskEditContacorrentePAGTOonline);
    conta->addRow(QStringLiteral("Banco"), MaskEditCodBancoPAGTOonline13);
    conta->addRow(QString(), LabelNomeBanco13);
    conta->addRow(QStringLiteral("Agência"), MaskEditCodAgenciaPAGTOonline13);
    conta->addRow(QStringLiteral("Conta corrente"), MaskEditContacorrentePAGTOonline13);
    conta->addRow(QStringLiteral("Dígito da conta"), MaskEditDigitoContaPAGTOonline);

    MaskEditConvenioPAGTOonline = edit("MaskEditConvenioPAGTOonline", QString());
    MaskEditRemessaPAGTOonline = edit("MaskEditRemessaPAGTOonline", QString());
    MaskEditDataArquivoPAGTOonline = edit("MaskEditDataArquivoPAGTOonline", QStringLiteral("DDMMAAAA"));
    MaskEditDataPagtoPAGTOonline = edit("MaskEditDataPagtoPAGTOonline", QStringLiteral("DDMMAAAA"));
    MaskEditCompromissoPAGTOonline = edit("MaskEditCompromissoPAGTOonline", QStringLiteral("banco 104"));
    MaskEditTransmissaoPAGTOonline = edit("MaskEditTransmissaoPAGTOonline", QStringLiteral("banco 104"));
    ComboBoxTipo = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxTipo");
    // This choice is stored by its text, so rewording an item changes the value the state
    // receives.
    ComboBoxTipo->addItems({QStringLiteral("Teste"), QStringLiteral("Produção")});
    remessa->addRow(QStringLiteral("Convênio"), MaskEditConvenioPAGTOonline);
    remessa->addRow(QStringLiteral("Nº da remessa"), MaskEditRemessaPAGTOonline);
    remessa->addRow(QStringLiteral("Data do arquivo"), MaskEditDataArquivoPAGTOonline);
    remessa->addRow(QStringLiteral("Data do pagamento"), MaskEditDataPagtoPAGTOonline);
    remessa->addRow(QStringLiteral("Compromisso"), MaskEditCompromissoPAGTOonline);
    remessa->addRow(QStringLiteral("Parâmetro de transmissão"), MaskEditTransmissaoPAGTOonline);
    remessa->addRow(QStringLiteral("Tipo do arquivo"), ComboBoxTipo);
    ComboBoxTipoCreditoBB = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxTipoCreditoBB");
    // Unlike ComboBoxTipo, this choice is stored as its index turned into text, \"0\" or \"1\".
    // The order of the items must agree with the digits that open their captions.
    ComboBoxTipoCreditoBB->addItems(
        {QStringLiteral("0 - Códigos 001 e 800 (poupança)"), QStringLiteral("1 - Código 036")});
    remessa->addRow(QStringLiteral("Tipo de crédito"), ComboBoxTipoCreditoBB);
    MaskEditTipoPag = edit("MaskEditTipoPag", QStringLiteral("00"));
    MaskEditTipoPag->setMaxLength(2);
    remessa->addRow(QStringLiteral("Tipo de pagamento"), MaskEditTipoPag);

    // The FPG payment file: the advance takes the "13" agreement and remittance, the 13th-salary and advance
    // files the "13" identification.
    PanelFPG = nomeado(new QGroupBox(QStringLiteral("FPG"), PanelArquivosBanco), "PanelFPG");
    // Having its own group box lets the FPG rows disappear together, title and frame included,
    // when another format is selected.
    auto *fpg = m_formFPG = new QFormLayout(PanelFPG);
    // Counterpart of the edit helper for combo boxes, with PanelFPG as parent. PanelFPG must
    // already exist when it is called.
    auto escolha = [this](const char *nome, const QStringList &itens) {
        auto *c = nomeado(new QComboBox(PanelFPG), nome);
        c->addItems(itens);
        return c;
    };
    const QStringList digito = {QStringLiteral("Dígito separado"),
                                QStringLiteral("Dígito junto (\"0\" à parte)")};
    const QStringList tipo = {QStringLiteral("Matrícula"), QStringLiteral("Conta corrente")};
    MaskEditConvenioPAGTOBEC = edit("MaskEditConvenioPAGTOBEC", QString());
    MaskEditRemessaPAGTOBEC = edit("MaskEditRemessaPAGTOBEC", QString());
    MaskEditRemessaPAGTOBEC->setMaxLength(2);
    MaskEditConvenioPAGTOBEC13 = edit("MaskEditConvenioPAGTOBEC13", QString());
    MaskEditRemessaPAGTOBEC13 = edit("MaskEditRemessaPAGTOBEC13", QString());
    MaskEditRemessaPAGTOBEC13->setMaxLength(2);
    MaskEditCodServPPAGTOBEC = edit("MaskEditCodServPPAGTOBEC", QString());
    MaskEditCodServPPAGTOBEC->setMaxLength(3);
    MaskEditDataPagtoPAGTOBEC = edit("MaskEditDataPagtoPAGTOBEC", QStringLiteral("DDMMAAAA"));
    MaskEditFimPAGTOBEC = edit("MaskEditFimPAGTOBEC", QStringLiteral("DDMMAAAA"));
    // The RadioGroup members are combo boxes here, and lePainelBanco stores their index.
    // Reordering the two lists above would change the meaning of the stored number without any
    // compile error.
    RadioGroupDigito = escolha("RadioGroupDigito", digito);
    RadioGroupTipo_PagtoonLine = escolha("RadioGroupTipo_PagtoonLine", tipo);
    RadioGroupDigito13 = escolha("RadioGroupDigito13", digito);
    RadioGroupTipo_PagtoonLine13 = escolha("RadioGroupTipo_PagtoonLine13", tipo);
    // Agreement and remittance appear twice under equal captions, as the account rows do, but the
    // split differs: the \"13\" pair belongs to the advance (index 2) alone, while the \"13\"
    // digit and identification rows also serve the 13th salary (index 1).
    fpg->addRow(QStringLiteral("Convênio"), MaskEditConvenioPAGTOBEC);
    fpg->addRow(QStringLiteral("Remessa"), MaskEditRemessaPAGTOBEC);
    fpg->addRow(QStringLiteral("Convênio"), MaskEditConvenioPAGTOBEC13);
    fpg->addRow(QStringLiteral("Remessa"), MaskEditRemessaPAGTOBEC13);
    fpg->addRow(QStringLiteral("Código do serviço"), MaskEditCodServPPAGTOBEC);
    fpg->addRow(QStringLiteral("Data do pagamento"), MaskEditDataPagtoPAGTOBEC);
    fpg->addRow(QStringLiteral("Data final"), MaskEditFimPAGTOBEC);
    fpg->addRow(QStringLiteral("Dígito"), RadioGroupDigito);
    fpg->addRow(QStringLiteral("Identificação"), RadioGroupTipo_PagtoonLine);
    fpg->addRow(QStringLiteral("Dígito"), RadioGroupDigito13);
    fpg->addRow(QStringLiteral("Identificação"), RadioGroupTipo_PagtoonLine13);
    v->addWidget(PanelFPG);

    // The registration files (process, bond lists, MCIF460 sector) and the payslip files (reference
    // complement, the advance's instalment, the printed payslip's messages).
    PanelCadastroBanco = nomeado(new QGroupBox(QStringLiteral("Cadastro e contracheque"), PanelArquivosBanco),
                                 "PanelCadastroBanco");
    // The form covers several formats with different needs, so its rows are switched one by one in
    // mostraPainelBanco and the box as a whole is switched there too.
    auto *cad = m_formCadastroBanco = new QFormLayout(PanelCadastroBanco);
    MaskEditProcesso = edit("MaskEditProcesso", QString());
    EditVinculosGrupo1 = edit("EditVinculosGrupo1", QStringLiteral("códigos, ex.: 12"));
    EditVinculosGrupo2 = edit("EditVinculosGrupo2", QStringLiteral("códigos, ex.: 3"));
    EditVinculosGrupo3 = edit("EditVinculosGrupo3", QString());
    MaskSETEXCADBB = edit("MaskSETEXCADBB", QString());
    MaskSETEXCADBB->setMaxLength(2);
    MaskDIGSETEXCADBB = edit("MaskDIGSETEXCADBB", QString());
    MaskDIGSETEXCADBB->setMaxLength(1);
    MaskEditComplementoReferencia = edit("MaskEditComplementoReferencia", QStringLiteral("00"));
    MaskEditComplementoReferencia->setMaxLength(2);
    ComboBoxParc13 = nomeado(new QComboBox(PanelCadastroBanco), "ComboBoxParc13");
    ComboBoxParc13->addItems({QStringLiteral("1a. PARCELA"), QStringLiteral("2a. PARCELA")});
    // The braced list copies the pointer values, so this loop has to come after the three edits
    // have been created.
    for (QLineEdit *lista : {EditVinculosGrupo1, EditVinculosGrupo2, EditVinculosGrupo3})
        lista->setMaxLength(9);
    cad->addRow(QStringLiteral("Nº do processo"), MaskEditProcesso);
    cad->addRow(QStringLiteral("Vínculos do grupo 1"), EditVinculosGrupo1);
    cad->addRow(QStringLiteral("Vínculos do grupo 2"), EditVinculosGrupo2);
    cad->addRow(QStringLiteral("Vínculos do grupo 3"), EditVinculosGrupo3);
    cad->addRow(QStringLiteral("Setor"), MaskSETEXCADBB);
    cad->addRow(QStringLiteral("Dígito do setor"), MaskDIGSETEXCADBB);
    cad->addRow(QStringLiteral("Complemento da referência"), MaskEditComplementoReferencia);
    cad->addRow(QStringLiteral("Parcela do 13º salário"), ComboBoxParc13);
    // The array holds the addresses of the members, not their values, because the loop creates the
    // edits and stores them through these addresses. Both arrays must keep the same order: i = 0
    // fills MaskEditMen1STL, names it accordingly and captions it \"Mensagem 1\".
    QLineEdit **mensagens[] = {&MaskEditMen1STL, &MaskEditMen2STL, &MaskEditMen3STL, &MaskEditMen4STL};
    const char *nomesMensagem[] = {"MaskEditMen1STL", "MaskEditMen2STL", "MaskEditMen3STL", "MaskEditMen4STL"};
    for (int i = 0; i < 4; ++i) {
        *mensagens[i] = edit(nomesMensagem[i], QString());
        (*mensagens[i])->setMaxLength(50);
        cad->addRow(QStringLiteral("Mensagem %1").arg(i + 1), *mensagens[i]);
    }
    v->addWidget(PanelCadastroBanco);

    auto *saida = new QFormLayout;
    EditPastaArquivoBanco = edit("EditPastaArquivoBanco", QString());
    EditNomeArquivoBanco = edit("EditNomeArquivoBanco", QString());
    // This is the proposal for format index 0, the one selected at the start. Being in
    // nomesArquivo, it is replaced when the operator first picks another format.
    EditNomeArquivoBanco->setText(QStringLiteral("CNAB240.REM"));
    saida->addRow(QStringLiteral("Pasta do arquivo"), EditPastaArquivoBanco);
    saida->addRow(QStringLiteral("Nome do arquivo"), EditNomeArquivoBanco);
    v->addLayout(saida);
    layout->addWidget(PanelArquivosBanco);
    PanelArquivosBanco->hide(); // shown by its kind

    // The bank's name as the banks register has it.
    auto nomeBanco = [](QLineEdit *codigo, QLabel *rotulo) {
        // The label is the context object, so the connection ends when the label is destroyed. The
        // lookup waits for three characters and an open query; in any other state the name stays
        // empty and the label is cleared. Typing \"00\" blanks it, and \"001\" triggers the
        // search. The label matters beyond the display, since lePainelBanco stores its text.
        connect(codigo, &QLineEdit::textChanged, rotulo, [rotulo](const QString &texto) {
            QString nome;
            if (DM && DM->Qry_Bancos.active() && texto.trimmed().size() == 3)
                nome = DM->Qry_Bancos
                           .lookup(QStringLiteral("NUMBANCO"), texto.trimmed(), QStringLiteral("NOMEBANCO"))
                           .toString()
                           .trimmed();
            rotulo->setText(nome);
        });
    };
    nomeBanco(MaskEditCodBancoPAGTOonline, LabelNomeBanco);
    nomeBanco(MaskEditCodBancoPAGTOonline13, LabelNomeBanco13);
    // Going from the monthly payroll to the 13th salary or the advance swaps account and FPG rows,
    // so the visibility is worked out again.
    connect(ComboBoxFolhaBanco, &QComboBox::currentIndexChanged, this, [this] { mostraPainelBanco(); });
    // A file name still the former format's own follows the format.
    connect(ComboBoxFormatoBanco, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // A name found in the list counts as a proposal and is replaced; anything else counts as
        // the operator's own and stays. With CNAB240.REM in the edit, choosing index 1 writes
        // BB.REM, while a typed MARCO.REM survives. The comparison is case-sensitive, so bb.rem is
        // kept as well. An index outside the list yields an empty name.
        if (nomesArquivo().contains(EditNomeArquivoBanco->text()))
            EditNomeArquivoBanco->setText(nomesArquivo().value(indice));
        mostraPainelBanco();
    });
}

// Recomputes the whole page from TipoRelatorio and the two combo boxes, keeping no memory of the
// previous layout, so it can be called again after any change. It alters visibility and fills in
// proposals; what was typed in a row that becomes hidden is kept.
void TFrm_SelecaoRelatorios::mostraPainelBanco()
{
    const bool banco = ehBanco(TipoRelatorio);
    PanelArquivosBanco->setVisible(banco);
    if (!banco)
        return;
    // This must precede the row table: the entry for CheckBoxDadosSercretarias addresses a row of
    // m_formBanco, and the checkbox enters that form through this call.
    poeDadosOrgao(PanelArquivosBanco, m_formBanco);
    // Proposed just for an empty edit, so a folder the operator chose survives the repeated calls.
    // Clearing the edit brings the proposal back at the next refresh.
    if (EditPastaArquivoBanco->text().isEmpty())
        EditPastaArquivoBanco->setText(krd::pastaPropostaArquivos());
    // Each format shows what it takes; the monthly file pays through the page's account, the 13th-salary
    // files through its "13" twins.
    const bool mensal = ComboBoxFolhaBanco->currentIndex() == 0;
    // One bit per format, in the order of the combo box items, so that a table entry can name
    // several formats in one mask. A new format needs the next bit here, the same position in
    // nomesArquivo and in kFormatosBanco.
    enum {
        Febraban = 1, BB = 2, Bradesco = 4, C500 = 8, C120 = 16, FPG = 32,
        MCIF = 64, Cadastro = 128, Conjuge = 256, EDO = 512, Impressao = 1024, CadFPG = 2048
    };
    // An empty selection has index -1, and shifting by a negative count is undefined, so it is
    // raised to 0 and treated as the first format. Index 8 gives 1 << 8 = 256, Conjuge.
    const int formato = 1 << std::max(0, ComboBoxFormatoBanco->currentIndex());
    // The registration files with the paying account take the month's.
    const bool soMensal = formato & (MCIF | Conjuge | CadFPG);
    // For these formats the payroll row is hidden, yet its combo box may still hold 1 or 2 from an
    // earlier format. Going by mensal alone would then show the \"13\" account. With Conjuge and a
    // leftover index 1, mensal is false, soMensal is true, and the month's account is shown.
    const bool contaMensal = mensal || soMensal;
    // The formats that ask for branch and account. The bank code and its name are narrower: their
    // table entries name Febraban alone.
    const int comConta = Febraban | BB | Bradesco | C500 | MCIF | Conjuge | EDO;
    const bool adiantamento = ComboBoxFolhaBanco->currentIndex() == 2;
    // One entry per switchable row: the form that holds it, the field that identifies it, the
    // formats that use it, and a further condition usually drawn from the payroll. The field must
    // sit in the form named beside it, because the row is found through that pair.
    const struct {
        QFormLayout *form;
        QWidget *campo;
        int formatos;
        bool visivel;
    } linhas[] = {
        {m_formContaBanco, MaskEditCodBancoPAGTOonline, Febraban, mensal},
        {m_formContaBanco, LabelNomeBanco, Febraban, mensal},
        {m_formContaBanco, MaskEditCodAgenciaPAGTOonline, comConta, contaMensal},
        {m_formContaBanco, MaskEditContacorrentePAGTOonline, comConta, contaMensal},
        {m_formContaBanco, MaskEditCodBancoPAGTOonline13, Febraban, !mensal},
        {m_formContaBanco, LabelNomeBanco13, Febraban, !mensal},
        {m_formContaBanco, MaskEditCodAgenciaPAGTOonline13, comConta, !contaMensal},
        {m_formContaBanco, MaskEditContacorrentePAGTOonline13, comConta, !contaMensal},
        {m_formContaBanco, MaskEditDigitoContaPAGTOonline, Febraban, true},
        {m_formRemessaBanco, MaskEditConvenioPAGTOonline,
         Febraban | BB | Bradesco | C500 | C120 | MCIF | Cadastro | EDO | CadFPG, true},
        {m_formRemessaBanco, MaskEditRemessaPAGTOonline, Febraban | C500 | MCIF | EDO, true},
        {m_formRemessaBanco, MaskEditDataArquivoPAGTOonline, Febraban | Bradesco | C500 | C120 | MCIF | Cadastro, true},
        {m_formRemessaBanco, MaskEditDataPagtoPAGTOonline, Febraban | BB | Bradesco | C500 | C120 | EDO, true},
        {m_formRemessaBanco, MaskEditCompromissoPAGTOonline, Febraban | C120, true},
        {m_formRemessaBanco, MaskEditTransmissaoPAGTOonline, Febraban | C500, true},
        {m_formRemessaBanco, ComboBoxTipo, Febraban, true},
        {m_formRemessaBanco, ComboBoxTipoCreditoBB, BB, true},
        {m_formRemessaBanco, MaskEditTipoPag, C120, !mensal},
        {m_formBanco, CheckBoxDadosSercretarias, Febraban | BB | Bradesco | C500 | EDO | Impressao, true},
        {m_formBanco, ComboBoxFolhaBanco, ~(MCIF | Conjuge | CadFPG), true},
        {m_formCadastroBanco, MaskEditProcesso, MCIF | Cadastro, true},
        {m_formCadastroBanco, EditVinculosGrupo1, MCIF | Cadastro | CadFPG, true},
        {m_formCadastroBanco, EditVinculosGrupo2, MCIF | Cadastro | CadFPG, true},
        {m_formCadastroBanco, EditVinculosGrupo3, MCIF | Cadastro | CadFPG, true},
        {m_formCadastroBanco, MaskSETEXCADBB, MCIF, true},
        {m_formCadastroBanco, MaskDIGSETEXCADBB, MCIF, true},
        {m_formCadastroBanco, MaskEditComplementoReferencia, EDO, true},
        {m_formCadastroBanco, ComboBoxParc13, EDO | Impressao, adiantamento},
        {m_formCadastroBanco, MaskEditMen1STL, Impressao, true},
        {m_formCadastroBanco, MaskEditMen2STL, Impressao, true},
        {m_formCadastroBanco, MaskEditMen3STL, Impressao, true},
        {m_formCadastroBanco, MaskEditMen4STL, Impressao, true},
        {m_formFPG, MaskEditConvenioPAGTOBEC, FPG, ComboBoxFolhaBanco->currentIndex() != 2},
        {m_formFPG, MaskEditRemessaPAGTOBEC, FPG, ComboBoxFolhaBanco->currentIndex() != 2},
        {m_formFPG, MaskEditConvenioPAGTOBEC13, FPG, ComboBoxFolhaBanco->currentIndex() == 2},
        {m_formFPG, MaskEditRemessaPAGTOBEC13, FPG, ComboBoxFolhaBanco->currentIndex() == 2},
        {m_formFPG, RadioGroupDigito, FPG, mensal},
        {m_formFPG, RadioGroupTipo_PagtoonLine, FPG, mensal},
        {m_formFPG, RadioGroupDigito13, FPG, !mensal},
        {m_formFPG, RadioGroupTipo_PagtoonLine13, FPG, !mensal},
    };
    // Both conditions must hold, and the caption follows its field. Bradesco (4) with the 13th
    // salary: comConta contains 4 and contaMensal is false, so the \"13\" branch and account
    // appear, their monthly twins vanish, and the bank code stays hidden because its mask is 1.
    for (const auto &l : linhas)
        l.form->setRowVisible(l.campo, (l.formatos & formato) && l.visivel);
    PanelFPG->setVisible(formato == FPG);
    // This mask is the union of the masks used by the m_formCadastroBanco entries above. A format
    // given a row there must be added here too, or the row stays invisible inside a hidden box.
    PanelCadastroBanco->setVisible(formato & (MCIF | Cadastro | EDO | Impressao | CadFPG));
}

// Copies every control as it stands, including those in hidden rows, with no trimming and no
// check. A reader of the state must therefore go by OpcaoArquivoBanco and TipoFolhaBanco to know
// which values apply, instead of testing whether a field is filled.
void TFrm_SelecaoRelatorios::lePainelBanco(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesArquivosBanco &b = e.banco;
    b.OpcaoArquivoBanco = ComboBoxFormatoBanco->currentText();
    b.TipoFolhaBanco = ComboBoxFolhaBanco->currentIndex();
    b.MaskEditCodBancoPAGTOonline = MaskEditCodBancoPAGTOonline->text();
    b.MaskEditCodAgenciaPAGTOonline = MaskEditCodAgenciaPAGTOonline->text();
    b.MaskEditContacorrentePAGTOonline = MaskEditContacorrentePAGTOonline->text();
    // Derived text, not operator input: it is empty unless the bank code beside it had three
    // characters and the lookup ran.
    b.LabelNomeBanco = LabelNomeBanco->text();
    b.MaskEditCodBancoPAGTOonline13 = MaskEditCodBancoPAGTOonline13->text();
    b.MaskEditCodAgenciaPAGTOonline13 = MaskEditCodAgenciaPAGTOonline13->text();
    b.MaskEditContacorrentePAGTOonline13 = MaskEditContacorrentePAGTOonline13->text();
    b.LabelNomeBanco13 = LabelNomeBanco13->text();
    b.MaskEditDigitoContaPAGTOonline = MaskEditDigitoContaPAGTOonline->text();
    b.MaskEditConvenioPAGTOonline = MaskEditConvenioPAGTOonline->text();
    b.MaskEditRemessaPAGTOonline = MaskEditRemessaPAGTOonline->text();
    b.MaskEditDataArquivoPAGTOonline = MaskEditDataArquivoPAGTOonline->text();
    b.MaskEditDataPagtoPAGTOonline = MaskEditDataPagtoPAGTOonline->text();
    b.MaskEditCompromissoPAGTOonline = MaskEditCompromissoPAGTOonline->text();
    b.MaskEditTransmissaoPAGTOonline = MaskEditTransmissaoPAGTOonline->text();
    b.ComboBoxTipo = ComboBoxTipo->currentText();
    // The index is turned into text, giving \"0\" or \"1\", whereas ComboBoxTipo just above hands
    // over its caption.
    b.TipoCreditoBB = QString::number(ComboBoxTipoCreditoBB->currentIndex());
    b.MaskEditTipoPag = MaskEditTipoPag->text();
    b.MaskEditConvenioPAGTOBEC = MaskEditConvenioPAGTOBEC->text();
    b.MaskEditRemessaPAGTOBEC = MaskEditRemessaPAGTOBEC->text();
    b.MaskEditConvenioPAGTOBEC13 = MaskEditConvenioPAGTOBEC13->text();
    b.MaskEditRemessaPAGTOBEC13 = MaskEditRemessaPAGTOBEC13->text();
    b.MaskEditCodServPPAGTOBEC = MaskEditCodServPPAGTOBEC->text();
    b.MaskEditDataPagtoPAGTOBEC = MaskEditDataPagtoPAGTOBEC->text();
    b.MaskEditFimPAGTOBEC = MaskEditFimPAGTOBEC->text();
    b.RadioGroupDigito = RadioGroupDigito->currentIndex();
    b.RadioGroupTipo_PagtoonLine = RadioGroupTipo_PagtoonLine->currentIndex();
    b.RadioGroupDigito13 = RadioGroupDigito13->currentIndex();
    b.RadioGroupTipo_PagtoonLine13 = RadioGroupTipo_PagtoonLine13->currentIndex();
    b.MaskEditProcesso = MaskEditProcesso->text();
    b.EditVinculosGrupo1 = EditVinculosGrupo1->text();
    b.EditVinculosGrupo2 = EditVinculosGrupo2->text();
    b.EditVinculosGrupo3 = EditVinculosGrupo3->text();
    b.MaskSETEXCADBB = MaskSETEXCADBB->text();
    b.MaskDIGSETEXCADBB = MaskDIGSETEXCADBB->text();
    b.MaskEditComplementoReferencia = MaskEditComplementoReferencia->text();
    // The caption is stored, and a combo box starts on its first item, so this holds \"1a.
    // PARCELA\" even when the instalment row was never shown.
    b.ComboBoxParc13 = ComboBoxParc13->currentText();
    b.MaskEditMen1STL = MaskEditMen1STL->text();
    b.MaskEditMen2STL = MaskEditMen2STL->text();
    b.MaskEditMen3STL = MaskEditMen3STL->text();
    b.MaskEditMen4STL = MaskEditMen4STL->text();
    b.EditPastaArquivoBanco = EditPastaArquivoBanco->text();
    b.EditNomeArquivoBanco = EditNomeArquivoBanco->text();
}
