/*
 * Shows, creates and changes the departments of the working month, each kept as two rows with the
 * same CODIGO: one in the month's table 06 and one in KRDW9906.DBF. FormShow names the month's
 * table and fills the combos; a typed or searched code then reaches Bt_SelecionarClick, which
 * positions the table and opens the second row. Novo and Alterar put both rows in edit, Gravar
 * posts them, Cancelar drops the changes and Retornar closes both. The datasets belong to DM_Cad,
 * so FormClose has to close them and give back the query text it borrowed. modoSetor() decides
 * whether the three-digit number edit means a setor inside a chosen secretaria or a secretaria
 * itself.
 */
#include "registry/frm_cadlotacoes.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "registry/controles_cadastro.h"
#include "registry/estrutura.h"
#include "registry/frm_integracont.h"
#include "registry/frm_manutleg.h"
#include "registry/localizadores.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/frm_pai.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace es = krd::estrutura;
using krd::AoSair;
using krd::focaSePuder;
using krd::nomeado;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The month's table of departments. It is DM_Cad's own object, not a copy, so opening, closing or
// moving the cursor here is seen by whatever else uses the module.
ds::Table &tabela()
{
    return DM_Cad->ApolloTabLotacaoDOS;
}

// The companion row in KRDW9906.DBF. abreOrgao replaces its SQL for each code, so at any moment it
// stands for one department only.
sql::Query &orgao()
{
    return DM_Cad->Qry_Lotacoes;
}

// Insert counts as editing too, so a post or cancel guarded by this test also covers a row that
// was just appended.
bool emEdicao(const ds::DataSet &d)
{
    return d.state() == ds::State::Edit || d.state() == ds::State::Insert;
}

// The pattern also accepts an empty text, so an edit can be cleared; the length is limited by each
// edit's own setMaxLength. The validator is freed with its owner.
QValidator *soDigitos(QObject *dono)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dono);
}

} // namespace

// The order matters: montaTela creates the controls that conectaControles then hooks up. The main
// window's command panel stays disabled for the whole life of this object, and the destructor is
// what enables it again.
TFrm_CadLotacoes::TFrm_CadLotacoes(QWidget *parent) : TFrm_CadPadrao(parent)
{
    setObjectName(QStringLiteral("Frm_CadLotacoes"));
    montaTela();
    Ds_ConsultaLotacoes.setDataSet(&tabela());
    Ds_LocalCad->setDataSet(&orgao());
    conectaControles();
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);
}

TFrm_CadLotacoes::~TFrm_CadLotacoes()
{
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
}

void TFrm_CadLotacoes::montaTela()
{
    resize(900, 600);
    auto *raiz = new QVBoxLayout(this);
    // The top margin of 44 keeps the layout below the record bar and the menu button, which is
    // placed by hand at y 8 with a height of 26 and so ends at 34.
    raiz->setContentsMargins(4, 44, 4, 4);

    // The window's menu: a button beside the base's record bar; its items keep their keys on the window.
    auto *opcoes = new QMenu(this);
    opcoes->setObjectName(QStringLiteral("MenuOpcoes"));
    auto *botaoOpcoes = new QToolButton(this);
    botaoOpcoes->setText(u("Opções"));
    botaoOpcoes->setMenu(opcoes);
    botaoOpcoes->setPopupMode(QToolButton::InstantPopup);
    // Without focus of its own, the button does not take the focus from the edit being filled when
    // it is clicked.
    botaoOpcoes->setFocusPolicy(Qt::NoFocus);
    botaoOpcoes->setGeometry(650, 8, 90, 26);
    Localizar1 = nomeado(opcoes->addAction(u("Localizar")), "Localizar1");
    Novo1 = nomeado(opcoes->addAction(u("Novo")), "Novo1");
    Alterar1 = nomeado(opcoes->addAction(u("Alterar")), "Alterar1");
    Gravar1 = nomeado(opcoes->addAction(u("Gravar")), "Gravar1");
    Cancelar1 = nomeado(opcoes->addAction(u("Cancelar")), "Cancelar1");
    opcoes->addSeparator();
    Esc1 = nomeado(opcoes->addAction(u("Sair")), "Esc1");
    Esc1->setShortcut(Qt::Key_Escape);
    addActions(opcoes->actions());
    Localizar1->setShortcut(Qt::Key_F4);
    Novo1->setShortcut(Qt::Key_F2);
    Alterar1->setShortcut(Qt::Key_F3);
    Gravar1->setShortcut(Qt::Key_F5);
    Cancelar1->setShortcut(Qt::Key_F6);

    auto *selecao = new QGridLayout;
    LabelSecretaria = nomeado(new QLabel(u("Secretaria"), this), "LabelSecretaria");
    ComboBoxSecretaria = nomeado(new QComboBox(this), "ComboBoxSecretaria");
    ComboBoxSecretaria->setMinimumWidth(320);
    selecao->addWidget(LabelSecretaria, 0, 0);
    selecao->addWidget(ComboBoxSecretaria, 0, 1, 1, 3);
    LabelSetor = nomeado(new QLabel(u("Setor"), this), "LabelSetor");
    EditSetor = nomeado(new QLineEdit(this), "EditSetor");
    EditSetor->setMaxLength(3);
    EditSetor->setFixedWidth(50);
    EditSetor->setValidator(soDigitos(this));
    selecao->addWidget(LabelSetor, 1, 0);
    selecao->addWidget(EditSetor, 1, 1);
    DBEdit75 = nomeado(new krd::DBEdit(this), "DBEdit75");
    // The description, the court classification and the signatures come from the month's table;
    // the other bound edits read the KRDW9906 row. A save therefore has to flush and post both
    // sources.
    DBEdit75->setDataSource(&Ds_ConsultaLotacoes);
    DBEdit75->setDataField(QStringLiteral("DESCRICAO"));
    selecao->addWidget(DBEdit75, 1, 2, 1, 2);
    selecao->addWidget(new QLabel(u("Lotação"), this), 2, 0);
    ed_CODIGO = nomeado(new QLineEdit(this), "ed_CODIGO");
    ed_CODIGO->setMaxLength(6);
    ed_CODIGO->setFixedWidth(70);
    ed_CODIGO->setValidator(soDigitos(this));
    selecao->addWidget(ed_CODIGO, 2, 1);
    Combo_LOTACAO = nomeado(new QComboBox(this), "Combo_LOTACAO");
    selecao->addWidget(Combo_LOTACAO, 2, 2);
    auto *bs = new QHBoxLayout;
    Bt_Selecionar = nomeado(new QPushButton(u("Selecionar"), this), "Bt_Selecionar");
    Bt_Localizar = nomeado(new QPushButton(u("Localizar"), this), "Bt_Localizar");
    bs->addWidget(Bt_Selecionar);
    bs->addWidget(Bt_Localizar);
    selecao->addLayout(bs, 2, 3);
    selecao->addWidget(new QLabel(u("Secretaria da lotação"), this), 3, 0);
    st_SECRETARIA = nomeado(new QLabel(this), "st_SECRETARIA");
    st_SECRETARIA->setFrameShape(QFrame::StyledPanel);
    selecao->addWidget(st_SECRETARIA, 3, 1, 1, 3);
    raiz->addLayout(selecao);

    auto *dados = new QGroupBox(u("Dados da Lotação"), this);
    auto *g = new QGridLayout(dados);
    int linha = 0;
    // Places a label and its edit in the current grid row. Column 0 leaves linha alone and column
    // 2 moves it on, so calls come in left and right pairs: Gestor takes row 0 columns 0 and 1,
    // Fone row 0 columns 2 and 3, and Endereço starts row 1. The CNPJ edit is a left half whose
    // right half is laid out by hand below, which is why that code advances linha itself.
    auto edit = [&](krd::DBEdit *&membro, const char *nome, ds::DataSource *fonte, const char *campo,
                    const char *rotulo, int coluna) {
        membro = nomeado(new krd::DBEdit(dados), nome);
        membro->setDataSource(fonte);
        membro->setDataField(QLatin1String(campo));
        g->addWidget(new QLabel(u(rotulo), dados), linha, coluna);
        g->addWidget(membro, linha, coluna + 1);
        if (coluna)
            ++linha;
    };
    edit(DBEditGestor, "DBEditGestor", Ds_LocalCad, "GESTOR", "Gestor", 0);
    edit(DBEditFone, "DBEditFone", Ds_LocalCad, "FONE", "Telefone", 2);
    edit(DBEditEndereco, "DBEditEndereco", Ds_LocalCad, "ENDERECO", "Endereço", 0);
    edit(DBEditBairro, "DBEditBairro", Ds_LocalCad, "BAIRRO", "Bairro", 2);
    edit(DBEditCidade, "DBEditCidade", Ds_LocalCad, "CIDADE", "Cidade", 0);
    edit(DBEditUF, "DBEditUF", Ds_LocalCad, "UF", "UF", 2);
    edit(DBEditCep, "DBEditCep", Ds_LocalCad, "CEP", "CEP", 0);
    edit(DBEditCGF, "DBEditCGF", Ds_LocalCad, "CGF", "CGF", 2);
    edit(ed_CNPJ, "ed_CNPJ", Ds_LocalCad, "CGC", "CNPJ", 0);
    // Fourteen characters is the CNPJ without punctuation; ed_CNPJExit takes anything shorter as
    // incomplete.
    ed_CNPJ->setMaxLength(14);
    Label20 = nomeado(new QLabel(u("Código do Orgão / Unidade"), dados), "Label20");
    DBEditCodOrc = nomeado(new krd::DBEdit(dados), "DBEditCodOrc");
    DBEditCodOrc->setDataSource(Ds_LocalCad);
    DBEditCodOrc->setDataField(QStringLiteral("CODORGAO"));
    auto *codOrc = new QHBoxLayout;
    codOrc->addWidget(DBEditCodOrc);
    SBUndOrc = nomeado(new QToolButton(dados), "SBUndOrc");
    SBUndOrc->setText(QStringLiteral("..."));
    SBUndOrc->setToolTip(u("Escolher na contabilidade"));
    SBNAOINFORMA = nomeado(new QToolButton(dados), "SBNAOINFORMA");
    SBNAOINFORMA->setText(QStringLiteral("XX"));
    SBNAOINFORMA->setToolTip(u("Código não informado"));
    codOrc->addWidget(SBUndOrc);
    codOrc->addWidget(SBNAOINFORMA);
    g->addWidget(Label20, linha, 2);
    g->addLayout(codOrc, linha++, 3);
    Label19 = nomeado(new QLabel(u("Tipo do Orgão"), dados), "Label19");
    DBComboBox3 = nomeado(new krd::DBComboBox(dados), "DBComboBox3");
    DBComboBox3->setDataSource(Ds_LocalCad);
    DBComboBox3->setDataField(QStringLiteral("TIPOORGAO"));
    for (const krd::CodigoLegenda &c : krd::TabTipoOrgao)
        DBComboBox3->addItem(c.legenda);
    g->addWidget(Label19, linha, 0);
    g->addWidget(DBComboBox3, linha, 1);
    Label21 = nomeado(new QLabel(u("Classificação no Tribunal"), dados), "Label21");
    ed_CLASSIFICACAO = nomeado(new krd::DBEdit(dados), "ed_CLASSIFICACAO");
    ed_CLASSIFICACAO->setDataSource(&Ds_ConsultaLotacoes);
    ed_CLASSIFICACAO->setDataField(QStringLiteral("TCM"));
    g->addWidget(Label21, linha, 2);
    g->addWidget(ed_CLASSIFICACAO, linha++, 3);
    edit(DBEditAssina1A, "DBEditAssina1A", &Ds_ConsultaLotacoes, "ASSINA1A", "Assinatura 1", 0);
    edit(DBEditAssina1B, "DBEditAssina1B", &Ds_ConsultaLotacoes, "ASSINA1B", "Cargo", 2);
    edit(DBEditAssina2A, "DBEditAssina2A", &Ds_ConsultaLotacoes, "ASSINA2A", "Assinatura 2", 0);
    edit(DBEditAssina2B, "DBEditAssina2B", &Ds_ConsultaLotacoes, "ASSINA2B", "Cargo", 2);
    g->addWidget(new QLabel(u("Observação"), dados), linha, 0);
    EditOBS = nomeado(new QLineEdit(dados), "EditOBS");
    // The limit is the same width that later splits OBS into remark and mark, so a typed remark
    // cannot run past its share of the field.
    EditOBS->setMaxLength(es::kLarguraObsLotacao);
    g->addWidget(EditOBS, linha, 1);
    LabelMarca = nomeado(new QLabel(u("Marca"), dados), "LabelMarca");
    auto *marca = new QHBoxLayout;
    EditMarca = nomeado(new QLineEdit(dados), "EditMarca");
    EditMarca->setMaxLength(1);
    EditMarca->setMaximumWidth(30);
    // The mark is never typed: nothing in this form makes the edit writable, and the button beside
    // it opens the legend window instead.
    EditMarca->setReadOnly(true);
    SBMarca = nomeado(new QToolButton(dados), "SBMarca");
    SBMarca->setText(QStringLiteral("..."));
    SBMarca->setToolTip(u("Escolher a marca na legenda"));
    marca->addWidget(EditMarca);
    marca->addWidget(SBMarca);
    marca->addStretch();
    g->addWidget(LabelMarca, linha, 2);
    g->addLayout(marca, linha++, 3);
    PanelUG_UO = nomeado(new QFrame(dados), "PanelUG_UO");
    auto *ug = new QHBoxLayout(PanelUG_UO);
    ug->setContentsMargins(0, 0, 0, 0);
    EditUG = nomeado(new QLineEdit(PanelUG_UO), "EditUG");
    EditUO = nomeado(new QLineEdit(PanelUG_UO), "EditUO");
    for (QLineEdit *e : {EditUG, EditUO}) {
        e->setMaxLength(7);
        e->setFixedWidth(80);
        e->setValidator(soDigitos(this));
    }
    ug->addWidget(new QLabel(u("Unidade Gestora"), PanelUG_UO));
    ug->addWidget(EditUG);
    ug->addWidget(new QLabel(u("Unidade Orçamentária"), PanelUG_UO));
    ug->addWidget(EditUO);
    ug->addStretch();
    g->addWidget(PanelUG_UO, linha++, 0, 1, 4);
    raiz->addWidget(dados, 1);

    auto *botoes = new QHBoxLayout;
    Bt_Novo = nomeado(new QPushButton(u("Novo"), this), "Bt_Novo");
    Bt_Alterar = nomeado(new QPushButton(u("Alterar"), this), "Bt_Alterar");
    Bt_Gravar = nomeado(new QPushButton(u("Gravar"), this), "Bt_Gravar");
    Bt_Cancelar = nomeado(new QPushButton(u("Cancelar"), this), "Bt_Cancelar");
    Bt_Retornar = nomeado(new QPushButton(u("Retornar"), this), "Bt_Retornar");
    BitBtn1 = nomeado(new QPushButton(u("Sair"), this), "BitBtn1");
    for (QPushButton *b : {Bt_Novo, Bt_Alterar, Bt_Gravar, Bt_Cancelar, Bt_Retornar, BitBtn1})
        botoes->addWidget(b);
    raiz->addLayout(botoes);
}

void TFrm_CadLotacoes::conectaControles()
{
    // Each handler runs inside krd::runAction, so an exception thrown by a handler, such as
    // SilentAbort after a refused save, does not go straight into Qt's signal code. New buttons
    // should be connected through this helper as well.
    const auto liga = [this](auto *emissor, auto sinal, void (TFrm_CadLotacoes::*h)()) {
        connect(emissor, sinal, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(Bt_Selecionar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_SelecionarClick);
    liga(Bt_Localizar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_LocalizarClick);
    liga(Bt_Novo, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_NovoClick);
    liga(Bt_Alterar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_AlterarClick);
    liga(Bt_Gravar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_GravarClick);
    liga(Bt_Cancelar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_CancelarClick);
    liga(Bt_Retornar, &QPushButton::clicked, &TFrm_CadLotacoes::Bt_RetornarClick);
    liga(BitBtn1, &QPushButton::clicked, &TFrm_CadLotacoes::BitBtn1Click);
    liga(SBMarca, &QToolButton::clicked, &TFrm_CadLotacoes::SBMarcaClick);
    liga(SBUndOrc, &QToolButton::clicked, &TFrm_CadLotacoes::SBUndOrcClick);
    liga(SBNAOINFORMA, &QToolButton::clicked, &TFrm_CadLotacoes::SBNAOINFORMAClick);
    liga(Esc1, &QAction::triggered, &TFrm_CadLotacoes::Esc1Click);
    liga(Localizar1, &QAction::triggered, &TFrm_CadLotacoes::Bt_LocalizarClick);
    // Menu items and their keys press the matching button rather than call the handler. The
    // enabled state of the button is thus the one gate for both ways in, and F5 does nothing while
    // Gravar is disabled.
    const std::pair<QAction *, QPushButton *> itens[] = {
        {Novo1, Bt_Novo}, {Alterar1, Bt_Alterar}, {Gravar1, Bt_Gravar}, {Cancelar1, Bt_Cancelar}};
    // The button is copied into b because a structured binding cannot be captured by name in a
    // C++17 lambda.
    for (const auto &[item, botao] : itens)
        connect(item, &QAction::triggered, this, [b = botao] {
            if (b->isEnabled())
                b->click();
        });
    // textEdited fires for typing only, not for setText. With textChanged, mostraUnidades filling
    // these edits would put the KRDW9906 row in edit each time a department is shown.
    connect(EditUG, &QLineEdit::textEdited, this, [this] { krd::runAction([this] { EditUGUOChange(); }); });
    connect(EditUO, &QLineEdit::textEdited, this, [this] { krd::runAction([this] { EditUGUOChange(); }); });
    new AoSair(EditSetor, [this] { EditSetorExit(); });
    new AoSair(ComboBoxSecretaria, [this] { ComboBoxSecretariaExit(); });
    new AoSair(ed_CNPJ, [this] { ed_CNPJExit(); });
    new AoSair(EditUG, [this] { EditUGExit(); });
    new AoSair(EditUO, [this] { EditUOExit(); });
    ed_CODIGO->installEventFilter(this);
    Combo_LOTACAO->installEventFilter(this);
    ComboBoxSecretaria->installEventFilter(this);
    // Enter in the number edit is its lookup, before the form moves the focus on.
    new krd::KeyPreview(this, [this](QWidget *w, QChar &key) {
        // The key is emptied before the lookup runs, so the same Enter is not used a second time
        // to move the focus.
        if (key == QLatin1Char('\r') && w == ed_CODIGO) {
            key = QChar();
            Bt_SelecionarClick();
            return;
        }
        if (w != EditSetor)
            return;
        if (key == QLatin1Char('\r')) {
            key = QChar();
            EditSetorKeyPressEnter();
        }
        // Alterar is enabled while a department is shown and not being edited. A key in the number
        // edit then sends the focus to Retornar, so the number of a shown record is not typed
        // over. A successful Enter lookup also falls through to here and ends on Retornar.
        if (Bt_Alterar->isEnabled())
            Bt_Retornar->setFocus();
    });
}

void TFrm_CadLotacoes::showEvent(QShowEvent *event)
{
    TFrm_CadPadrao::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would reload the lists and reset the buttons in the
    // middle of an edit.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

bool TFrm_CadLotacoes::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the code edit starts a fresh code. The event still goes on to the base class, so
    // the edit gets its focus in the normal way.
    if (watched == ed_CODIGO && event->type() == QEvent::FocusIn)
        ed_CODIGO->clear();
    // A code already typed wins over the list: the combo is emptied and the focus goes back to the
    // code. Bt_LocalizarClick clears the code when it ends, which keeps this rule from applying
    // after a search.
    if (watched == Combo_LOTACAO && event->type() == QEvent::FocusIn && !ed_CODIGO->text().isEmpty()) {
        Combo_LOTACAO->setCurrentIndex(-1);
        ed_CODIGO->setFocus();
    }
    // Delete is the way to choose no secretaria in the combo. Returning true ends the event here,
    // so the combo does not handle the key as well.
    if (watched == ComboBoxSecretaria && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        ComboBoxSecretaria->setCurrentIndex(-1);
        return true;
    }
    return TFrm_CadPadrao::eventFilter(watched, event);
}

// ---- Showing ----

void TFrm_CadLotacoes::carregaListas(bool comSecretarias)
{
    // One pass in code order fills both lists. The query is borrowed from DM_Cad and gets new SQL
    // here, so FormShow must have saved the old text before the first call.
    sql::Query &q = DM_Cad->Qry_ConsultaLotacoes;
    q.closeIfActive();
    q.setSql(Frm_Principal->AjustaNomeTabelas(
        QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" LOTACOES ORDER BY CODIGO")));
    q.open();
    Combo_LOTACAO->clear();
    QStringList secretarias;
    for (q.first(); !q.eof(); q.next()) {
        const QString codigo = q.fieldByName(QStringLiteral("CODIGO"))->asString();
        const QString descricao = q.fieldByName(QStringLiteral("DESCRICAO"))->asString();
        Combo_LOTACAO->addItem(es::itemLotacao(codigo, descricao));
        // The first three digits are the secretaria and the last three the setor, with 000 for the
        // secretaria itself. So 012000 goes into both lists, while 012005 goes only into
        // Combo_LOTACAO.
        if (codigo.mid(3, 3) == QStringLiteral("000"))
            secretarias << es::itemSecretaria(codigo, descricao);
    }
    Combo_LOTACAO->setCurrentIndex(-1);
    // Refilling drops the chosen secretaria. The save of a new department passes false, so the
    // choice stays in place for the next setor of the same secretaria.
    if (comSecretarias) {
        ComboBoxSecretaria->clear();
        ComboBoxSecretaria->addItems(secretarias);
        ComboBoxSecretaria->setCurrentIndex(-1);
    }
    q.close();
}

void TFrm_CadLotacoes::FormShow()
{
    // The window is fitted to the main window's work panel. If the panel is 100 pixels or less in
    // either direction, the window keeps the 900 by 600 given in montaTela.
    if (Frm_Principal) {
        const QRect painel = Frm_Principal->painelTrabalho();
        if (painel.height() > 100 && painel.width() > 100)
            setGeometry(x(), painel.top() + 50, painel.width() - 5, painel.height());
    }
    // The entity's state decides which court fields apply: PB hides the type and the
    // classification and renames the organ code, PA alone shows the UG and UO panel, and CE limits
    // the organ code to two characters.
    const QString uf = krd::ufCadastroEntidade();
    if (uf == QStringLiteral("PB")) {
        for (QWidget *w : std::initializer_list<QWidget *>{Label21, ed_CLASSIFICACAO, Label19, DBComboBox3})
            w->hide();
        Label20->setText(modoSetor() ? u("Código da unidade de trabalho") : u("Código Orçamentário"));
    }
    PanelUG_UO->setVisible(uf == QStringLiteral("PA"));
    if (uf == QStringLiteral("CE"))
        DBEditCodOrc->setMaxLength(2);

    // Must come before carregaListas, which overwrites this SQL; FormClose puts the saved text
    // back.
    m_sqlConsultaSalvo = DM_Cad->Qry_ConsultaLotacoes.sql();
    // Set before the list is read: a month without departments still takes new ones.
    tabela().closeIfActive();
    // Only the name is set here. The table stays closed until Bt_SelecionarClick or Bt_NovoClick
    // opens it.
    tabela().setTableName(Frm_Principal->AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM")));
    carregaListas(true);
    if (Combo_LOTACAO->count() == 0)
        for (QWidget *w :
             std::initializer_list<QWidget *>{ed_CODIGO, Combo_LOTACAO, Bt_Selecionar, Bt_Localizar})
            w->setEnabled(false);
    // With the accounting integration active the organ code cannot be typed: it is picked with
    // SBUndOrc or set to XX with SBNAOINFORMA. Without it both buttons are hidden and the edit is
    // free.
    const bool integracao = Frm_Principal && Frm_Principal->IntegracaoAtiva;
    DBEditCodOrc->setReadOnly(integracao);
    SBUndOrc->setVisible(integracao);
    SBNAOINFORMA->setVisible(integracao);
    // The search window is a registered callback. When none is registered, the button and the menu
    // item are hidden, since Bt_LocalizarClick would have nothing to call.
    Bt_Localizar->setVisible(bool(krd::localizadores().lotacao));
    Localizar1->setVisible(bool(krd::localizadores().lotacao));
    // In setor mode the secretaria is chosen first and the number edit takes the setor. Otherwise
    // the combo disappears and the same edit, relabelled, takes the secretaria's own number.
    if (modoSetor()) {
        ComboBoxSecretaria->setVisible(true);
        LabelSecretaria->setVisible(true);
        ComboBoxSecretaria->setFocus();
        setWindowTitle(u(".: KRD :. Cadastro de Lotações da Folha de Pagamento (Setor)"));
        Bt_Novo->setToolTip(u("Criar novo setor"));
    } else {
        ComboBoxSecretaria->setVisible(false);
        LabelSecretaria->setVisible(false);
        LabelSetor->setText(u("Secretaria"));
        setWindowTitle(u(".: KRD :. Cadastro de Lotações da Folha de Pagamento (Secretaria)"));
        for (QWidget *w : std::initializer_list<QWidget *>{LabelMarca, EditMarca, SBMarca})
            w->hide();
        EditSetor->setFocus();
    }
    EditOBS->setReadOnly(true);
    // The starting state has no record selected, so only Novo is offered; Bt_SelecionarClick
    // enables Alterar and Retornar.
    for (QWidget *w :
         std::initializer_list<QWidget *>{Bt_Alterar, Bt_Gravar, Bt_Cancelar, Bt_Retornar, SBMarca})
        w->setEnabled(false);
    Bt_Novo->setEnabled(true);
}

// Closes both datasets and restores the SQL saved by FormShow. An empty saved text means there is
// nothing to put back, and the query is then left alone.
void TFrm_CadLotacoes::FormClose()
{
    TFrm_CadPadrao::FormClose();
    orgao().closeIfActive();
    tabela().closeIfActive();
    if (!m_sqlConsultaSalvo.isEmpty()) {
        DM_Cad->Qry_ConsultaLotacoes.closeIfActive();
        DM_Cad->Qry_ConsultaLotacoes.setSql(m_sqlConsultaSalvo);
    }
}

// QDialog leads accept, reject and the closing of the window through done, so this is the one
// place for the cleanup. permitido is set only after FormClose has returned; if it throws, the
// flag stays false and the window remains open.
void TFrm_CadLotacoes::done(int result)
{
    bool permitido = false;
    krd::runAction([&] {
        FormClose();
        permitido = true;
    });
    if (permitido)
        QDialog::done(result);
}

// ---- A department ----

QString TFrm_CadLotacoes::codigoDigitado() const
{
    // In setor mode the code needs the combo as well as the number, so callers have to deal with
    // an empty combo themselves, as EditSetorKeyPressEnter, EditSetorExit and Bt_GravarClick do.
    return es::codigoLotacao(modoSetor(), ComboBoxSecretaria->currentText(), EditSetor->text());
}

bool TFrm_CadLotacoes::editando() const
{
    // Both rows are tested because they do not always change state together: EditUGUOChange and
    // the organ code button can put the KRDW9906 row in edit alone.
    return emEdicao(orgao()) || emEdicao(tabela());
}

// Replaces whatever row was open. A code with no match still leaves the query open but empty;
// Bt_SelecionarClick tests for that and appends the missing row.
void TFrm_CadLotacoes::abreOrgao(const QString &codigo)
{
    sql::Query &q = orgao();
    q.closeIfActive();
    q.setSql(QStringLiteral("SELECT * FROM \"KRDW9906.DBF\" KRDW9906 WHERE CODIGO = :CODIGO"));
    q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.open();
}

void TFrm_CadLotacoes::mostraUnidades()
{
    sql::Query &q = orgao();
    // While the row is being edited the two edits hold the user's input, and refilling them from
    // the stored value would lose it.
    if (emEdicao(q))
        return;
    // One field, NUMCONTAB, carries both values behind the tags UG= and UO=. A closed query or a
    // missing field gives empty edits instead of a null access. The form does not write NUMCONTAB
    // itself; it leaves the values in DM_Cad's ValorUG and ValorUO.
    const ds::Field *f = q.active() ? q.findField(QStringLiteral("NUMCONTAB")) : nullptr;
    const QString numcontab = f ? f->asString() : QString();
    EditUG->setText(es::valorNumContab(numcontab, QStringLiteral("UG=")));
    EditUO->setText(es::valorNumContab(numcontab, QStringLiteral("UO=")));
    DM_Cad->ValorUG = EditUG->text();
    DM_Cad->ValorUO = EditUO->text();
}

void TFrm_CadLotacoes::EditSetorKeyPressEnter()
{
    if (modoSetor() && ComboBoxSecretaria->currentText().isEmpty()) {
        krd::Mensagem(4, u("A Secretaria não foi informada"));
        ComboBoxSecretaria->setFocus();
        return;
    }
    // Novo is disabled from the start of an insert or change until it is saved or cancelled. Enter
    // is a lookup only outside that time.
    if (!Bt_Novo->isEnabled())
        return;
    const QString numero = EditSetor->text();
    const QString codigo = codigoDigitado();
    if (!DM_Cad->ContarRegistros(tabela().tableName(), {{QStringLiteral("CODIGO"), codigo}})) {
        if (modoSetor())
            krd::Mensagem(4, QStringLiteral("Setor ") + numero + QStringLiteral(" da Secretaria ") +
                                 ComboBoxSecretaria->currentText() + u(" não localizado"));
        else
            krd::Mensagem(4, QStringLiteral("Secretaria ") + numero + u(".000 não localizada"));
        Bt_RetornarClick();
        EditSetor->clear();
        EditSetor->setFocus();
        return;
    }
    // Bt_SelecionarClick reads the code from this edit, so the composed code has to be put there
    // first.
    ed_CODIGO->setText(codigo);
    Bt_SelecionarClick();
}

void TFrm_CadLotacoes::Bt_SelecionarClick()
{
    ds::Table &t = tabela();
    if (!t.active())
        t.open();
    const QString codigo = ed_CODIGO->text();
    // locate both tests and positions: on success the table's cursor stays on the row that the
    // rest of the method reads. The test on Novo limits the search to times when no record is
    // being entered or changed.
    if (Bt_Novo->isEnabled() && (codigo.isEmpty() || !t.locate(QStringLiteral("CODIGO"), codigo))) {
        if (modoSetor()) {
            krd::Mensagem(3, QStringLiteral("Setor ") + codigo + u(" não Encontrada!"));
            EditSetor->clear();
            EditSetor->setFocus();
        } else {
            krd::Mensagem(3, QStringLiteral("555 Secretaria ") + codigo + u(" não Encontrada!"));
            Bt_RetornarClick();
            EditSetor->setFocus();
        }
        return;
    }
    const QString atual = t.fieldByName(QStringLiteral("CODIGO"))->asString();
    abreOrgao(atual);
    // A department that has no row in KRDW9906 gets one as soon as it is selected, so
    // Bt_AlterarClick later finds a second row to put in edit.
    if (orgao().isEmpty()) {
        orgao().append(); // the module takes CODIGO from the department row
        orgao().post();
    }
    // The secretaria's name is read with a separate select, because a locate on the table would
    // move its cursor off the chosen department. With no such row the label is left empty.
    const sql::Result r =
        krd::SessaoAtual()->conexao().select(QStringLiteral("SELECT DESCRICAO FROM \"") + t.tableName() +
                                                 QStringLiteral("\" LOTACOES WHERE CODIGO = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), es::codigoSecretaria(atual)}});
    st_SECRETARIA->setText(r.rows.isEmpty() ? QString() : r.rows.first().first().toString().trimmed());
    Bt_Retornar->setEnabled(true);
    Bt_Alterar->setEnabled(true);
    Bt_Novo->setEnabled(true);
    EditMarca->setReadOnly(true);
    EditOBS->setReadOnly(true);
    // For 012005 this shows 005 in setor mode and 012 in secretaria mode.
    EditSetor->setText(modoSetor() ? atual.mid(3, 3) : atual.left(3));
    // OBS holds the remark and the one-character mark together; the two calls split it at the same
    // width that Bt_GravarClick uses to join it.
    const QString obs = t.fieldByName(QStringLiteral("OBS"))->asString();
    EditOBS->setText(es::textoDaObs(obs, es::kLarguraObsLotacao));
    EditMarca->setText(es::marcaDaObs(obs, es::kLarguraObsLotacao));
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_LOTACAO, ed_CODIGO, false);
    mostraUnidades();
}

void TFrm_CadLotacoes::EditSetorExit()
{
    const QString numero = EditSetor->text();
    if (numero.trimmed().isEmpty()) {
        focaSePuder(Bt_Localizar);
        return;
    }
    // The checks below concern only a number being given to a new department; for an existing one,
    // leaving the edit changes nothing.
    if (!m_novo)
        return;
    if (!es::numeroLotacaoValido(numero)) {
        krd::Mensagem(6, QStringLiteral("Código do setor invalido!!"));
        EditSetor->clear();
        EditSetor->setFocus();
        return;
    }
    if (modoSetor() && ComboBoxSecretaria->currentText().isEmpty()) {
        krd::Mensagem(6, QStringLiteral("Cadastro de setor sem secretaria associada!!"));
        throw krd::SilentAbort();
    }
    const QString codigo = codigoDigitado();
    // A number already taken is refused here, before the rest is typed. Bt_GravarClick counts
    // again just before it posts.
    if (DM_Cad->ContarRegistros(tabela().tableName(), {{QStringLiteral("CODIGO"), codigo}})) {
        krd::Mensagem(4, modoSetor() ? u("SETOR \"") + codigo + u("\" já cadastrado!!")
                                     : u("SECRETARIA \"") + codigo + u("\" já cadastrada!!"));
        Bt_RetornarClick();
        EditSetor->clear();
        EditSetor->setFocus();
        throw krd::SilentAbort();
    }
}

void TFrm_CadLotacoes::ComboBoxSecretariaExit()
{
    // During a change the combo is put back to the secretaria of the record, since a department
    // does not move to another one. A new record has no CODIGO yet, so its prefix is empty and the
    // user's choice stands.
    if (!editando() || !tabela().active())
        return;
    const QString prefixo = tabela().fieldByName(QStringLiteral("CODIGO"))->asString().left(3);
    if (prefixo.isEmpty())
        return;
    for (int i = 0; i < ComboBoxSecretaria->count(); ++i)
        if (ComboBoxSecretaria->itemText(i).left(3) == prefixo)
            ComboBoxSecretaria->setCurrentIndex(i);
}

void TFrm_CadLotacoes::Bt_NovoClick()
{
    if (Frm_Principal) {
        Frm_Principal->VerificaEdicao();
        // Departments are created only in the last open month. With five months open the indices
        // run from 0 to 4: index 3 is below 4 and is refused, index 4 goes on.
        if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
            krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
            return;
        }
    }
    // Closes the department on show and settles unsaved changes before a new row is appended.
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    EditSetor->setEnabled(true);
    EditSetor->setFocus();
    ds::Table &t = tabela();
    if (!t.active())
        t.open();
    t.append();
    // Opens the query only so that there is an open dataset to append to. Both new rows get their
    // CODIGO in Bt_GravarClick.
    abreOrgao(QString());
    orgao().append();
    m_novo = true;
    EditOBS->setReadOnly(false);
    EditOBS->clear();
    EditMarca->clear();
    SBMarca->setEnabled(true);
    Bt_Gravar->setEnabled(true);
    Bt_Cancelar->setEnabled(true);
    Bt_Alterar->setEnabled(false);
    // Other methods read this button as the sign that nothing is being edited, so its state has to
    // follow the datasets exactly.
    Bt_Novo->setEnabled(false);
    Bt_Retornar->setEnabled(true);
}

void TFrm_CadLotacoes::Bt_AlterarClick()
{
    if (Frm_Principal) {
        Frm_Principal->VerificaEdicao();
        if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
            krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
            return;
        }
    }
    if (!tabela().active() || !orgao().active())
        return;
    // The records are taken first: one held by another workstation leaves the window as it was.
    tabela().edit();
    // If the second row cannot be taken, the first is released before the error goes on; otherwise
    // the department would stay held with the window still showing it as unchanged.
    try {
        orgao().edit();
    } catch (...) {
        tabela().cancel();
        throw;
    }
    EditOBS->setReadOnly(false);
    Bt_Gravar->setEnabled(true);
    Bt_Cancelar->setEnabled(true);
    SBMarca->setEnabled(true);
    Bt_Alterar->setEnabled(false);
    Bt_Novo->setEnabled(false);
    // The number is the key that joins the two rows, so it is locked during a change; the save of
    // an existing department does not write CODIGO either.
    EditSetor->setEnabled(false);
    DBEdit75->setFocus();
}

void TFrm_CadLotacoes::Bt_GravarClick()
{
    // Brings the text still sitting in the bound edits into the fields. A save by F5 does not move
    // the focus, so the last edit may not have handed over its text yet.
    krd::updateRecord(&Ds_ConsultaLotacoes);
    krd::updateRecord(Ds_LocalCad);
    if (EditSetor->text().trimmed().isEmpty()) {
        krd::Mensagem(4, u("CÓDIGO não informado"));
        Frm_Principal->AposErroValidacao();
    }
    if (DBEdit75->text().trimmed().isEmpty()) {
        krd::Mensagem(4, u("DESCRIÇÃO não informada"));
        Frm_Principal->AposErroValidacao();
    }
    const QString codigo = codigoDigitado();
    // Bt_AlterarClick disabled this edit, and a disabled widget cannot take the focus, hence the
    // order of the two lines.
    EditSetor->setEnabled(true);
    EditSetor->setFocus();
    ds::Table &t = tabela();
    // Joins remark and mark into OBS, the reverse of the split made when the department was
    // selected.
    const auto obs = [&] {
        t.fieldByName(QStringLiteral("OBS"))
            ->setValue(es::obsComMarca(EditOBS->text(), EditMarca->text(), es::kLarguraObsLotacao));
    };
    const auto botoes = [&] {
        SBMarca->setEnabled(false);
        Bt_Gravar->setEnabled(false);
        Bt_Cancelar->setEnabled(false);
        Bt_Alterar->setEnabled(true);
        Bt_Novo->setEnabled(true);
        Bt_Retornar->setEnabled(true);
        EditMarca->setReadOnly(true);
        EditOBS->setReadOnly(true);
    };
    if (m_novo) {
        // Every refusal comes before the buttons and the fields are touched. The abort therefore
        // leaves the new record in insert, with Gravar and Cancelar still enabled for a second
        // try.
        const auto recusa = [](const QString &texto) {
            krd::Mensagem(6, texto);
            throw krd::SilentAbort();
        };
        if (codigo.trimmed().isEmpty())
            recusa(QStringLiteral("Código do setor não informado!!"));
        // The same rule as on leaving the number: a save never stores a short or "000" number.
        if (!es::numeroLotacaoValido(EditSetor->text()))
            recusa(QStringLiteral("Código do setor invalido!!"));
        if (t.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed().isEmpty())
            recusa(u("Descrição da lotação não informada!!!"));
        if (modoSetor() && ComboBoxSecretaria->currentText().isEmpty())
            recusa(QStringLiteral("Cadastro de setor sem secretaria associada!!"));
        if (DM_Cad->ContarRegistros(t.tableName(), {{QStringLiteral("CODIGO"), codigo}}))
            recusa(u("Lotação já cadastrada!!"));
        botoes();
        obs();
        // The same code goes into both rows; abreOrgao finds the second row by it when the
        // department is selected again.
        t.fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
        orgao().fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
        t.post();
        orgao().post();
        m_novo = false;
        carregaListas(false); // the secretaria combo follows when the window opens again
    } else {
        // The table can still be in browse here: typing only a UG or UO puts just the KRDW9906 row
        // in edit, and Bt_RetornarClick may then call this save. OBS can be written only after
        // edit.
        if (!emEdicao(t))
            t.edit();
        obs();
        botoes();
        t.post();
        if (emEdicao(orgao()))
            orgao().post();
    }
    // Both rows have left edit by now, so the UG and UO edits are filled again from what was
    // stored.
    mostraUnidades();
}

void TFrm_CadLotacoes::Bt_CancelarClick()
{
    SBMarca->setEnabled(false);
    // Kept aside because m_novo is cleared before the last steps, which still depend on it.
    const bool eraNovo = m_novo;
    if (emEdicao(tabela()))
        tabela().cancel();
    if (emEdicao(orgao()))
        orgao().cancel();
    m_novo = false;
    EditMarca->setReadOnly(true);
    EditOBS->setReadOnly(true);
    const ds::Field *obs =
        tabela().active() && !tabela().isEmpty() ? tabela().findField(QStringLiteral("OBS")) : nullptr;
    // After a cancelled insert the cursor rests on some other department, whose remark and mark
    // must not appear; they are shown again only after a cancelled change.
    EditOBS->setText(obs && !eraNovo ? es::textoDaObs(obs->asString(), es::kLarguraObsLotacao) : QString());
    EditMarca->setText(obs && !eraNovo ? es::marcaDaObs(obs->asString(), es::kLarguraObsLotacao) : QString());
    Bt_Gravar->setEnabled(false);
    Bt_Cancelar->setEnabled(false);
    Bt_Alterar->setEnabled(true);
    Bt_Novo->setEnabled(true);
    Bt_Retornar->setEnabled(true);
    EditSetor->setEnabled(true);
    focaSePuder(Bt_Alterar);
    mostraUnidades();
    // A cancelled new department leaves no record to go back to, so the window returns to the
    // selection. Both rows are out of edit by then, so Bt_RetornarClick asks nothing and does not
    // call this method again.
    if (eraNovo)
        Bt_RetornarClick();
}

void TFrm_CadLotacoes::Bt_RetornarClick()
{
    // Only the answer No discards; any other answer saves. A save refused with SilentAbort leaves
    // this method at once, so the record stays open and its input is kept.
    if (editando()) {
        if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) == krd::mrNo)
            Bt_CancelarClick();
        else
            Bt_GravarClick();
    }
    st_SECRETARIA->clear();
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_LOTACAO, ed_CODIGO, true);
    m_novo = false;
    orgao().closeIfActive();
    tabela().closeIfActive();
    Bt_Retornar->setEnabled(false);
    Bt_Alterar->setEnabled(false);
    Bt_Gravar->setEnabled(false);
    Bt_Cancelar->setEnabled(false);
    SBMarca->setEnabled(false);
    Bt_Novo->setEnabled(true);
    Combo_LOTACAO->setCurrentIndex(-1);
    for (QLineEdit *e : {EditUG, EditUO, EditSetor, EditOBS, EditMarca})
        e->clear();
    EditSetor->setEnabled(true);
    EditSetor->setFocus();
}

// Settles the open record and closes the window in one step, unlike Esc.
void TFrm_CadLotacoes::BitBtn1Click()
{
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    close();
}

// With a department open the first Esc only returns to the selection, and a second one closes the
// window.
void TFrm_CadLotacoes::Esc1Click()
{
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    else
        close();
}

void TFrm_CadLotacoes::ed_CNPJExit()
{
    sql::Query &q = orgao();
    if (!q.active())
        return;
    // The typed text goes into the field first, so that clearing an incomplete number below is
    // what remains there.
    krd::updateRecord(Ds_LocalCad);
    const QString texto = ed_CNPJ->text().trimmed();
    if (!texto.isEmpty() && texto.size() < 14) {
        krd::Mensagem(3, QStringLiteral("CNPJ Incompleto!"));
        if (emEdicao(q))
            q.fieldByName(QStringLiteral("CGC"))->setValue(QString());
        ed_CNPJ->clear();
    }
    // Read again because the step above may have emptied the edit. Thirteen digits give only the
    // incomplete message and a cleared edit; fourteen digits that fail the check keep their text
    // and get the focus back.
    const QString agora = ed_CNPJ->text().trimmed();
    if (!agora.isEmpty() && !krd::ValidaCNPJ(agora)) {
        krd::Mensagem(3, u("CNPJ Inválido!"));
        ed_CNPJ->setFocus();
    }
}

void TFrm_CadLotacoes::SBUndOrcClick()
{
    if (!Frm_Principal || !Frm_Principal->ExisteIntegracao() || !tabela().active())
        return;
    TFrm_IntegraCont picker(
        krd::SessaoAtual()->conexao()); // owned by the application, as a window of its own
    picker.move(x() + 50, y() + 100);
    const QString codigo = tabela().fieldByName(QStringLiteral("CODIGO"))->asString();
    // A code ending in 000 is a secretaria and picks an organ. A setor picks one of the units
    // instead, which requires its secretaria to have an organ code first; blank and XX both count
    // as none.
    if (codigo.mid(3, 3) == QStringLiteral("000")) {
        picker.Tag = 0;
        picker.Panel_Titulo->setText(u("Orgão"));
    } else {
        const QString orgaoSecretaria = Frm_Principal->CodigoOrgaoUnidade(es::codigoSecretaria(codigo), 0);
        if (orgaoSecretaria.trimmed().isEmpty() || orgaoSecretaria.trimmed() == QStringLiteral("XX")) {
            krd::Mensagem(6,
                          u("O código do Orgão não foi informado na SECRETARIA.     Informe antes o CÓDIGO "
                            "DO ORGÃO na SECRETARIA e depois informe o CÓDIGO DA UNIDADE nos SETORES  !!!"
                            "           "));
            return;
        }
        picker.Tag = 1;
        picker.Panel_Titulo->setText(QStringLiteral("Unidade"));
        picker.OrgaoDasUnidades = Frm_Principal->CodigoOrgaoUnidade(codigo, 0).trimmed();
    }
    picker.exec();
    if (!picker.Escolhido)
        return;
    // The row goes into edit only after a choice was made, so closing the picker without one
    // leaves no pending change.
    if (!emEdicao(orgao()))
        orgao().edit();
    orgao().fieldByName(QStringLiteral("CODORGAO"))->setValue(picker.CodigoEscolhido());
}

void TFrm_CadLotacoes::SBNAOINFORMAClick()
{
    // An enabled Gravar means that a change is under way, so XX cannot be set on a department that
    // is merely on show.
    if (!Frm_Principal || !Frm_Principal->ExisteIntegracao() || !Bt_Gravar->isEnabled() || !orgao().active())
        return;
    if (!emEdicao(orgao()))
        orgao().edit();
    orgao().fieldByName(QStringLiteral("CODORGAO"))->setValue(QStringLiteral("XX"));
}

void TFrm_CadLotacoes::SBMarcaClick()
{
    if (Frm_Principal)
        krd::legenda::garanteArquivo(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade,
                                     Frm_Principal->mes());
    TFrm_ManutLeg legenda(this);
    legenda.Tag = 2;
    legenda.move(x(), y() + 60);
    legenda.exec();
}

void TFrm_CadLotacoes::EditUGUOChange()
{
    // Typing a UG or UO on a shown department starts editing its KRDW9906 row without Alterar.
    // Gravar stays disabled in that case, and the change is saved or dropped through the question
    // in Bt_RetornarClick.
    if (Bt_Alterar->isEnabled() || Bt_Gravar->isEnabled()) {
        if (orgao().active() && !emEdicao(orgao()))
            orgao().edit();
    }
}

void TFrm_CadLotacoes::EditUGExit()
{
    // Outside an edit the texts come from the stored row and are left as they are. Otherwise both
    // values are brought to their stored form and handed to DM_Cad together.
    if (!emEdicao(orgao()))
        return;
    EditUG->setText(es::seteDigitos(EditUG->text()));
    EditUO->setText(es::seteDigitos(EditUO->text()));
    DM_Cad->ValorUG = EditUG->text();
    DM_Cad->ValorUO = EditUO->text();
}

void TFrm_CadLotacoes::EditUOExit()
{
    if (!emEdicao(orgao()))
        return;
    EditUO->setText(es::seteDigitos(EditUO->text()));
    DM_Cad->ValorUO = EditUO->text();
}

void TFrm_CadLotacoes::Bt_LocalizarClick()
{
    // Cleared first, so that a search closed without a choice does not bring back the department
    // found the time before.
    LotacaoLocalizada.clear();
    Combo_LOTACAO->setCurrentIndex(-1);
    const auto &busca = krd::localizadores().lotacao;
    if (!busca)
        return;
    // The search gets the first three characters of the chosen secretaria, or an empty text when
    // none is chosen.
    LotacaoLocalizada = busca(this, modoSetor(), ComboBoxSecretaria->currentText().left(3));
    if (!LotacaoLocalizada.isEmpty()) {
        ed_CODIGO->setText(LotacaoLocalizada);
        Bt_SelecionarClick();
        // Bt_SelecionarClick does not touch the secretaria combo, so it is set here to the one the
        // found department belongs to; codigoDigitado reads it in setor mode.
        for (int i = 0; i < ComboBoxSecretaria->count(); ++i)
            if (ComboBoxSecretaria->itemText(i).left(3) == LotacaoLocalizada.left(3))
                ComboBoxSecretaria->setCurrentIndex(i);
        ed_CODIGO->clear();
    }
    focaSePuder(Bt_Alterar);
}
