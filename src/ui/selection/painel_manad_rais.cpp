// The selection window's MANAD and RAIS pages: what the two federal files take from the operator, read into
// SelectionState::manad and ::rais, and the party responsible for the files, which the pages show from the
// installation's settings; the run keeps what the operator typed there.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/statutory/manad.h"
#include "files/statutory/rais.h"
#include "files/statutory/responsavel_arquivos.h"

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

template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Both tests compare with the constants of the file generators, so a kind is spelled in one place
// only.
bool ehManad(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::statutory::kManadKind);
}

bool ehRais(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::statutory::kRaisKind);
}

} // namespace

// Creates the three groups once and adds them hidden to the given layout; mostraPainelMANADRAIS
// decides later which appear. It must run before the other two methods, since they use these
// widgets without checking them.
void TFrm_SelecaoRelatorios::montaPainelMANADRAIS(QVBoxLayout *layout)
{
    // Makes a named edit with a maximum length, a hint and, if a pattern is given, a validator.
    // The validator is a child of the edit and is deleted with it. The length is an upper limit
    // only: "[0-9]*" also accepts an empty or shorter entry, so the hint is what tells the
    // operator how many digits are expected.
    auto edit = [this](QWidget *pai, const char *nome, int tamanho, const char *padrao = nullptr,
                       const QString &dica = QString()) {
        auto *e = nomeado(new QLineEdit(pai), nome);
        e->setMaxLength(tamanho);
        e->setPlaceholderText(dica);
        if (padrao)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(padrao)), e));
        return e;
    };
    // Each month combo gets the same list, krd::SiglaMes, and starts at its first entry, because
    // QComboBox selects index 0 when it is first filled.
    auto meses = [](QWidget *pai, const char *nome) {
        auto *c = nomeado(new QComboBox(pai), nome);
        c->addItems(krd::SiglaMes);
        return c;
    };

    PanelMANAD = nomeado(new QGroupBox(QStringLiteral("MANAD"), this), "PanelMANAD");
    auto *fm = new QFormLayout(PanelMANAD);
    ComboBox_MesInicioMANAD = meses(PanelMANAD, "ComboBox_MesInicioMANAD");
    ComboBox_MesFimMANAD = meses(PanelMANAD, "ComboBox_MesFimMANAD");
    CheckBox_Gerar13 = nomeado(new QCheckBox(QStringLiteral("Gerar o 13º salário (competência de dezembro)"),
                                             PanelMANAD),
                               "CheckBox_Gerar13");
    // 32767 is also QLineEdit's own default limit, so the folder is in effect not shortened,
    // unlike the file name below, which stops at 255 characters.
    MemoCaminhoMANAD = edit(PanelMANAD, "MemoCaminhoMANAD", 32767);
    EditMANAD = edit(PanelMANAD, "EditMANAD", 255);
    EditMANAD->setText(QStringLiteral("MANAD.TXT"));
    fm->addRow(QStringLiteral("Mês inicial"), ComboBox_MesInicioMANAD);
    fm->addRow(QStringLiteral("Mês final"), ComboBox_MesFimMANAD);
    fm->addRow(CheckBox_Gerar13);
    fm->addRow(QStringLiteral("Pasta do arquivo"), MemoCaminhoMANAD);
    fm->addRow(QStringLiteral("Nome do arquivo"), EditMANAD);
    layout->addWidget(PanelMANAD);
    PanelMANAD->hide();

    PanelRAIS = nomeado(new QGroupBox(QStringLiteral("RAIS"), this), "PanelRAIS");
    auto *fr = new QFormLayout(PanelRAIS);
    ComboBox_MesBaseRAIS = meses(PanelRAIS, "ComboBox_MesBaseRAIS");
    MaskEdit_CNPJGerarRais = edit(PanelRAIS, "MaskEdit_CNPJGerarRais", 14, "[0-9]*", QStringLiteral("14 dígitos"));
    MemoCaminhoRAIS = edit(PanelRAIS, "MemoCaminhoRAIS", 32767);
    EditRAIS = edit(PanelRAIS, "EditRAIS", 255);
    EditRAIS->setText(QStringLiteral("RAIS.TXT"));
    fr->addRow(QStringLiteral("Mês da data-base"), ComboBox_MesBaseRAIS);
    fr->addRow(QStringLiteral("CNPJ do sindicato"), MaskEdit_CNPJGerarRais);
    fr->addRow(QStringLiteral("Pasta do arquivo"), MemoCaminhoRAIS);
    fr->addRow(QStringLiteral("Nome do arquivo"), EditRAIS);
    layout->addWidget(PanelRAIS);
    PanelRAIS->hide();

    PanelResponsavelArquivos =
        nomeado(new QGroupBox(QStringLiteral("Responsável pelo arquivo"), this), "PanelResponsavelArquivos");
    // Two forms side by side keep the seventeen fields from making one tall column. They are
    // created without a parent and join the group when added to colunas, which then owns them.
    auto *colunas = new QHBoxLayout(PanelResponsavelArquivos);
    auto *esquerda = new QFormLayout, *direita = new QFormLayout;
    colunas->addLayout(esquerda);
    colunas->addLayout(direita);
    QWidget *p = PanelResponsavelArquivos;
    EditRespNome = edit(p, "EditRespNome", 52);
    EditRespCargo = edit(p, "EditRespCargo", 40);
    EditRespData = edit(p, "EditRespData", 8, "[0-9]*", QStringLiteral("DDMMAAAA"));
    EditRespCNPJ = edit(p, "EditRespCNPJ", 14, "[0-9]*", QStringLiteral("14 dígitos"));
    EditRespRazaoSocial = edit(p, "EditRespRazaoSocial", 40);
    EditRespLogradouro = edit(p, "EditRespLogradouro", 40);
    EditRespNumero = edit(p, "EditRespNumero", 6, "[0-9]*");
    EditRespComplemento = edit(p, "EditRespComplemento", 21);
    EditRespBairro = edit(p, "EditRespBairro", 19);
    EditRespCEP = edit(p, "EditRespCEP", 8, "[0-9]*", QStringLiteral("8 dígitos"));
    EditRespCodMunicipio = edit(p, "EditRespCodMunicipio", 7, "[0-9]*", QStringLiteral("IBGE, 7 dígitos"));
    EditRespMunicipio = edit(p, "EditRespMunicipio", 30);
    // Accepts both cases while typing; lePainelMANADRAIS turns the letters into capitals when it
    // reads them.
    EditRespUF = edit(p, "EditRespUF", 2, "[A-Za-z]*");
    EditRespDDD = edit(p, "EditRespDDD", 2, "[0-9]*");
    EditRespFone = edit(p, "EditRespFone", 9, "[0-9]*");
    EditRespFax = edit(p, "EditRespFax", 12, "[0-9]*");
    EditRespEmail = edit(p, "EditRespEmail", 45);
    esquerda->addRow(QStringLiteral("Nome do contato"), EditRespNome);
    esquerda->addRow(QStringLiteral("Cargo"), EditRespCargo);
    esquerda->addRow(QStringLiteral("Data"), EditRespData);
    esquerda->addRow(QStringLiteral("CNPJ"), EditRespCNPJ);
    esquerda->addRow(QStringLiteral("Razão social"), EditRespRazaoSocial);
    esquerda->addRow(QStringLiteral("Logradouro"), EditRespLogradouro);
    esquerda->addRow(QStringLiteral("Número"), EditRespNumero);
    esquerda->addRow(QStringLiteral("Complemento"), EditRespComplemento);
    esquerda->addRow(QStringLiteral("Bairro"), EditRespBairro);
    direita->addRow(QStringLiteral("CEP"), EditRespCEP);
    direita->addRow(QStringLiteral("Código do município"), EditRespCodMunicipio);
    direita->addRow(QStringLiteral("Município"), EditRespMunicipio);
    direita->addRow(QStringLiteral("UF"), EditRespUF);
    direita->addRow(QStringLiteral("DDD"), EditRespDDD);
    direita->addRow(QStringLiteral("Telefone"), EditRespFone);
    direita->addRow(QStringLiteral("Fax"), EditRespFax);
    direita->addRow(QStringLiteral("E-mail"), EditRespEmail);
    layout->addWidget(PanelResponsavelArquivos);
    PanelResponsavelArquivos->hide();
}

// Matches the groups to TipoRelatorio. The party responsible is common to both files, so its group
// appears for either one. For other kinds it hides all three and returns before changing a field.
void TFrm_SelecaoRelatorios::mostraPainelMANADRAIS()
{
    const bool manad = ehManad(TipoRelatorio), rais = ehRais(TipoRelatorio);
    PanelMANAD->setVisible(manad);
    PanelRAIS->setVisible(rais);
    PanelResponsavelArquivos->setVisible(manad || rais);
    if (!manad && !rais)
        return;
    // Proposes a folder only where none is filled in, so one the operator typed earlier survives a
    // later call. Both fields are prepared, whichever kind is selected.
    for (QLineEdit *pasta : {MemoCaminhoMANAD, MemoCaminhoRAIS})
        if (pasta->text().isEmpty())
            pasta->setText(krd::pastaPropostaArquivos());
    // Index 0 is where the combo stands after being filled, so it is taken as not chosen yet and
    // moved to index 11, the twelfth entry. With the first month left at 0, the proposed period
    // covers the whole year. Other final months are kept.
    if (ComboBox_MesFimMANAD->currentIndex() == 0)
        ComboBox_MesFimMANAD->setCurrentIndex(11);
    // The settings belong to the main window; without it the responsible party's fields keep what
    // they have.
    if (!Frm_Principal)
        return;
    // A local copy that has to outlive the table below, which points into its members.
    const krd::selection::ResponsavelArquivos r =
        krd::files::statutory::leResponsavel(Frm_Principal->MemoInstalacao);
    // Pairs each edit with the member that fills it. A new field needs an entry here and its
    // counterpart in lePainelMANADRAIS, or it would be shown and not read, or read and not shown.
    const std::pair<QLineEdit *, const QString *> campos[] = {
        {EditRespNome, &r.nome},
        {EditRespCargo, &r.cargo},
        {EditRespData, &r.data},
        {EditRespCNPJ, &r.cnpj},
        {EditRespRazaoSocial, &r.razaoSocial},
        {EditRespLogradouro, &r.logradouro},
        {EditRespNumero, &r.numero},
        {EditRespComplemento, &r.complemento},
        {EditRespBairro, &r.bairro},
        {EditRespCEP, &r.cep},
        {EditRespCodMunicipio, &r.codigoMunicipio},
        {EditRespMunicipio, &r.municipio},
        {EditRespUF, &r.uf},
        {EditRespDDD, &r.ddd},
        {EditRespFone, &r.fone},
        {EditRespFax, &r.fax},
        {EditRespEmail, &r.email},
    };
    // Overwrites all the fields on each call for these two kinds, so text typed before and not yet
    // in the settings is replaced. setText cuts a value longer than the edit's maximum length: a
    // name of 60 characters is shown with its first 52.
    for (const auto &[e, v] : campos)
        e->setText(*v);
}

// Copies the widgets into the state without looking at the kind, so both sets of options are
// filled even when their groups are hidden. Nothing is trimmed or checked here; the texts go in as
// typed, apart from the UF.
void TFrm_SelecaoRelatorios::lePainelMANADRAIS(krd::selection::SelectionState &e) const
{
    krd::selection::ResponsavelArquivos r;
    r.nome = EditRespNome->text();
    r.cargo = EditRespCargo->text();
    r.data = EditRespData->text();
    r.cnpj = EditRespCNPJ->text();
    r.razaoSocial = EditRespRazaoSocial->text();
    r.logradouro = EditRespLogradouro->text();
    r.numero = EditRespNumero->text();
    r.complemento = EditRespComplemento->text();
    r.bairro = EditRespBairro->text();
    r.cep = EditRespCEP->text();
    r.codigoMunicipio = EditRespCodMunicipio->text();
    r.municipio = EditRespMunicipio->text();
    // Makes "sp" and "SP" the same value in the state, since the validator lets both through.
    r.uf = EditRespUF->text().toUpper();
    r.ddd = EditRespDDD->text();
    r.fone = EditRespFone->text();
    r.fax = EditRespFax->text();
    r.email = EditRespEmail->text();

    // A reference into the caller's state, so these assignments write directly to it. Months are
    // passed as the combo's text and not as an index.
    krd::selection::OpcoesMANAD &m = e.manad;
    m.ComboBox_MesInicioMANAD = ComboBox_MesInicioMANAD->currentText();
    m.ComboBox_MesFimMANAD = ComboBox_MesFimMANAD->currentText();
    m.CheckBox_Gerar13 = CheckBox_Gerar13->isChecked();
    m.MemoCaminhoMANAD = MemoCaminhoMANAD->text();
    m.EditMANAD = EditMANAD->text();
    // The same responsible party is copied into both sets of options, here and in the RAIS ones
    // below, so each file can be produced from its own options alone.
    m.responsavel = r;

    krd::selection::OpcoesRAIS &s = e.rais;
    s.ComboBox_MesBaseRAIS = ComboBox_MesBaseRAIS->currentText();
    s.MaskEdit_CNPJGerarRais = MaskEdit_CNPJGerarRais->text();
    s.MemoCaminhoRAIS = MemoCaminhoRAIS->text();
    s.EditRAIS = EditRAIS->text();
    s.responsavel = r;
}
