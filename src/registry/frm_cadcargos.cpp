/*
 * Runs the window that keeps the positions of a month, each made of two rows with the same CODIGO:
 * one in the month's table and one with the court data in KRDW9905.DBF. The constructor builds and
 * connects the controls, and FormShow fills the lists and names the month's table. Selecting or
 * adding a position opens both rows, then they are saved or cancelled together, and returning
 * closes them. The enabled state of the save button stands for edit mode, and m_novo marks a
 * position not yet posted. The datasets belong to the data modules, so closing the window must put
 * them back.
 */
#include "registry/frm_cadcargos.h"

#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "registry/controles_cadastro.h"
#include "registry/estrutura.h"
#include "registry/frm_manutleg.h"
#include "registry/localizadores.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/frm_pai.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace es = krd::estrutura;
using krd::AoSair;
using krd::focaSePuder;
using krd::nomeado;

namespace {

// Captions and messages hold accented letters as UTF-8 bytes; a Latin-1 conversion would show each
// of them as two wrong characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The table lives in the data module and outlasts the window, so whatever is opened or renamed
// here stays that way until FormClose closes it.
ds::Table &tabela()
{
    return DM_Cad->ApolloTabCargosDOS;
}

sql::Query &tribunal()
{
    return DM_Cad->Qry_Cargos;
}

// Insert counts as editing, so the tests before a post, a cancel or the unsaved-data question
// cover a new row as well as a changed one.
bool emEdicao(const ds::DataSet &d)
{
    return d.state() == ds::State::Edit || d.state() == ds::State::Insert;
}

} // namespace

// montaTela comes first because the later steps use its controls. The edits are bound to the data
// sources there, and the datasets are attached to those sources only afterwards. The main window's
// command panel stays disabled for the life of this object; the destructor enables it again.
TFrm_CadCargos::TFrm_CadCargos(QWidget *parent) : TFrm_CadPadrao(parent)
{
    setObjectName(QStringLiteral("Frm_CadCargos"));
    montaTela();
    Ds_Cargos.setDataSet(&tabela());
    Ds_LocalCad->setDataSet(&tribunal());
    Ds_Nivel.setDataSet(&DM_Apollo->Qry_Nivel);
    conectaControles();
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);
}

TFrm_CadCargos::~TFrm_CadCargos()
{
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
}

// Builds all controls in code. Edits of the position bind to Ds_Cargos and those of the court data
// to Ds_LocalCad, by field name. The remark, its mark, the adjustment and the flag combos are
// plain controls, so the click handlers must load and store them by hand.
void TFrm_CadCargos::montaTela()
{
    setWindowTitle(u(".: KRD :. Cadastro de Cargos"));
    resize(900, 640);
    auto *raiz = new QVBoxLayout(this);
    // The top margin of 44 leaves a free strip for the menu button, which is placed by coordinates
    // outside the layout and ends at 8 + 26 = 34.
    raiz->setContentsMargins(4, 44, 4, 4);

    // The window's menu: a button beside the base's record bar; its items keep their keys on the window.
    auto *opcoes = new QMenu(this);
    opcoes->setObjectName(QStringLiteral("MenuOpcoes"));
    auto *botaoOpcoes = new QToolButton(this);
    botaoOpcoes->setText(u("Opções"));
    botaoOpcoes->setMenu(opcoes);
    botaoOpcoes->setPopupMode(QToolButton::InstantPopup);
    botaoOpcoes->setFocusPolicy(Qt::NoFocus);
    botaoOpcoes->setGeometry(650, 8, 90, 26);
    novo1 = nomeado(opcoes->addAction(u("Novo")), "novo1");
    Alterar1 = nomeado(opcoes->addAction(u("Alterar")), "Alterar1");
    Gravar1 = nomeado(opcoes->addAction(u("Gravar")), "Gravar1");
    Cancelar1 = nomeado(opcoes->addAction(u("Cancelar")), "Cancelar1");
    opcoes->addSeparator();
    ObservaoEContas1 = nomeado(opcoes->addAction(u("Observação e-Contas")), "ObservaoEContas1");
    opcoes->addSeparator();
    Esc1 = nomeado(opcoes->addAction(u("Sair")), "Esc1");
    // Escape belongs to this action so that the first press can leave an open position
    // (Esc1Click); a QDialog left to itself would close at once.
    Esc1->setShortcut(Qt::Key_Escape);
    addActions(opcoes->actions());
    novo1->setShortcut(Qt::Key_F2);
    Alterar1->setShortcut(Qt::Key_F3);
    Gravar1->setShortcut(Qt::Key_F5);
    Cancelar1->setShortcut(Qt::Key_F6);

    // Selection.
    auto *selecao = new QHBoxLayout;
    selecao->addWidget(new QLabel(u("Código"), this));
    ed_CODIGO = nomeado(new QLineEdit(this), "ed_CODIGO");
    ed_CODIGO->setMaxLength(3);
    ed_CODIGO->setFixedWidth(60);
    ed_CODIGO->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    selecao->addWidget(ed_CODIGO);
    selecao->addWidget(new QLabel(u("Cargo"), this));
    Combo_CARGO = nomeado(new QComboBox(this), "Combo_CARGO");
    Combo_CARGO->setMinimumWidth(380);
    // The list items are columns padded with blanks (carregaLista), which line up only in a
    // fixed-width font.
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    Combo_CARGO->setFont(fixa);
    selecao->addWidget(Combo_CARGO, 1);
    Bt_Selecionar = nomeado(new QPushButton(u("Selecionar"), this), "Bt_Selecionar");
    Bt_Localizar = nomeado(new QPushButton(u("Localizar"), this), "Bt_Localizar");
    selecao->addWidget(Bt_Selecionar);
    selecao->addWidget(Bt_Localizar);
    raiz->addLayout(selecao);

    // The position row.
    auto *dados = new QGroupBox(u("Cargo"), this);
    auto *grade = new QGridLayout(dados);
    // Places a label in `coluna` and its edit in the next column, so each field takes two cells:
    // the CBO at column 2 has its edit in 3 and leaves 4 for the search button. A width of 0 sets
    // no limit.
    auto edit = [&](const char *nome, const char *campo, int linha, int coluna, const char *rotulo,
                    int largura = 0) {
        auto *e = nomeado(new krd::DBEdit(dados), nome);
        e->setDataSource(&Ds_Cargos);
        e->setDataField(QLatin1String(campo));
        if (largura)
            e->setMaximumWidth(largura);
        grade->addWidget(new QLabel(u(rotulo), dados), linha, coluna);
        grade->addWidget(e, linha, coluna + 1);
        return e;
    };
    DBEdit1 = edit("DBEdit1", "CARGO", 0, 0, "Descrição");
    DBEdit2 = edit("DBEdit2", "CBO", 0, 2, "C.B.O.", 100);
    SBLotacao = nomeado(new QToolButton(dados), "SBLotacao");
    SBLotacao->setText(QStringLiteral("..."));
    SBLotacao->setToolTip(u("Pesquisar C.B.O."));
    grade->addWidget(SBLotacao, 0, 4);
    DBEdit4 = edit("DBEdit4", "SALARIO", 1, 0, "Salário", 140);
    DBEdit5 = edit("DBEdit5", "HORATRAB", 1, 2, "Horas Trab.", 80);
    DBEdit5->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ,.]*")), this));
    DBEdit6 = edit("DBEdit6", "HORABASE", 2, 2, "Horas Base", 80);
    DBEdit7 = edit("DBEdit7", "DIARIA", 2, 0, "Diária", 140);
    DBEdit8 = edit("DBEdit8", "VALAULA", 3, 0, "Valor Hora-Aula", 140);
    grade->addWidget(new QLabel(u("Reajuste (%)"), dados), 3, 2);
    EditAjuste = nomeado(new QLineEdit(dados), "EditAjuste");
    EditAjuste->setMaximumWidth(80);
    // A minus sign is admitted, so "-2,5" lowers the salary by two and a half percent. A
    // half-typed text such as "-" passes too; salarioAjustado then leaves the salary as it was.
    EditAjuste->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*[,.]?[0-9]*")), this));
    grade->addWidget(EditAjuste, 3, 3);
    grade->addWidget(new QLabel(u("Observação"), dados), 4, 0);
    EditOBS = nomeado(new QLineEdit(dados), "EditOBS");
    // The limit of 99 keeps typed text out of character 100 of OBS, which holds the mark.
    EditOBS->setMaxLength(es::kLarguraObsCargo);
    grade->addWidget(EditOBS, 4, 1);
    grade->addWidget(new QLabel(u("Marca"), dados), 4, 2);
    EditMarca = nomeado(new QLineEdit(dados), "EditMarca");
    EditMarca->setMaxLength(1);
    EditMarca->setMaximumWidth(30);
    grade->addWidget(EditMarca, 4, 3);
    SBMarca = nomeado(new QToolButton(dados), "SBMarca");
    SBMarca->setText(QStringLiteral("..."));
    SBMarca->setToolTip(u("Escolher a marca na legenda"));
    grade->addWidget(SBMarca, 4, 4);
    raiz->addWidget(dados);

    // Court data.
    auto *paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("PageControlDados"));
    auto *tribunalBox = nomeado(new QGroupBox(paginas), "GroupBox7");
    GroupBox7 = tribunalBox;
    auto *tg = new QGridLayout(tribunalBox);
    auto editT = [&](const char *nome, const char *campo) {
        auto *e = nomeado(new krd::DBEdit(tribunalBox), nome);
        e->setDataSource(Ds_LocalCad);
        e->setDataField(QLatin1String(campo));
        return e;
    };
    auto comboT = [&](const char *nome, const char *campo, QWidget *pai) {
        auto *c = nomeado(new krd::DBComboBox(pai), nome);
        c->setDataSource(Ds_LocalCad);
        c->setDataField(QLatin1String(campo));
        return c;
    };
    PageControlESTADO = nomeado(new QTabWidget(tribunalBox), "PageControlESTADO");
    TSCE = nomeado(new QWidget, "TSCE");
    TSPB = nomeado(new QWidget, "TSPB");
    TSPA = nomeado(new QWidget, "TSPA");
    TSRN = nomeado(new QWidget, "TSRN");
    PageControlESTADO->addTab(TSCE, QStringLiteral("CE"));
    PageControlESTADO->addTab(TSPB, QStringLiteral("PB"));
    PageControlESTADO->addTab(TSPA, QStringLiteral("PA"));
    PageControlESTADO->addTab(TSRN, QStringLiteral("RN"));
    // Each state page needs its form layout from the start, because preencheCombos casts layout()
    // and adds rows to it without testing for null.
    new QFormLayout(TSCE);
    new QFormLayout(TSPB);
    new QFormLayout(TSPA);
    new QFormLayout(TSRN);
    // This combo is in no layout yet; preencheCombos moves it to the page in use. RN has a second
    // combo on the same field, TIPOCARGO, on its own page.
    Combo_TIPOCARGO = comboT("Combo_TIPOCARGO", "TIPOCARGO", TSCE);
    Combo_TIPOCARGO_RN = comboT("Combo_TIPOCARGO_RN", "TIPOCARGO", TSRN);
    static_cast<QFormLayout *>(TSRN->layout())->addRow(u("Tipo do Cargo"), Combo_TIPOCARGO_RN);
    // A second view of the fourth flag for the CE page. Like the other flag combos it is not bound
    // to a field, since the four flags share the one text TCMDADOS.
    Combo_FLAG4_CE = nomeado(new QComboBox(TSCE), "Combo_FLAG4_CE");
    tg->addWidget(PageControlESTADO, 0, 0, 1, 4);

    // The grid row in use; it is advanced by the last widget of each row, so a new field must go
    // before the one that has linha++.
    int linha = 1;
    auto rotulo = [&](const char *nome, const char *texto) {
        return nomeado(new QLabel(u(texto), tribunalBox), nome);
    };
    Label13 = rotulo("Label13", "Escolaridade");
    Combo_FORMACAO = comboT("Combo_FORMACAO", "NIVELESC", tribunalBox);
    tg->addWidget(Label13, linha, 0);
    tg->addWidget(Combo_FORMACAO, linha, 1);
    Label3 = rotulo("Label3", "Vagas");
    DBEdit12 = editT("DBEdit12", "NUMVAGAS");
    tg->addWidget(Label3, linha, 2);
    tg->addWidget(DBEdit12, linha++, 3);
    tg->addWidget(new QLabel(u("Criação"), tribunalBox), linha, 0);
    Combo_CRIACAOCARGO = comboT("Combo_CRIACAOCARGO", "TIPCRIA", tribunalBox);
    tg->addWidget(Combo_CRIACAOCARGO, linha, 1);
    auto *atoCria = new QHBoxLayout;
    DBEdit17 = editT("DBEdit17", "LEICRIA");
    DBEdit18 = editT("DBEdit18", "DATCRIA");
    atoCria->addWidget(DBEdit17);
    atoCria->addWidget(DBEdit18);
    tg->addLayout(atoCria, linha++, 2, 1, 2);
    Label14 = rotulo("Label14", "Regime Jurídico");
    Combo_REGIMEJUR = comboT("Combo_REGIMEJUR", "TIPREGJUR", tribunalBox);
    // Shape1 and Shape2 hold a law and its date in one widget, so that hiding the container takes
    // the whole group off the screen.
    Shape1 = nomeado(new QWidget(tribunalBox), "Shape1");
    auto *atoJur = new QHBoxLayout(Shape1);
    atoJur->setContentsMargins(0, 0, 0, 0);
    Label19 = rotulo("Label19", "Lei");
    DBEdit20 = editT("DBEdit20", "LEIREGJUR");
    Label20 = rotulo("Label20", "Data");
    DBEdit21 = editT("DBEdit21", "DATREGJUR");
    // The element type is spelled out because labels and edits have different pointer types, from
    // which a plain braced list cannot deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{Label19, DBEdit20, Label20, DBEdit21})
        atoJur->addWidget(w);
    tg->addWidget(Label14, linha, 0);
    tg->addWidget(Combo_REGIMEJUR, linha, 1);
    tg->addWidget(Shape1, linha++, 2, 1, 2);
    Label21 = rotulo("Label21", "Regime Previdência");
    Combo_REGIMEPREV = comboT("Combo_REGIMEPREV", "TIPREGPREV", tribunalBox);
    Shape2 = nomeado(new QWidget(tribunalBox), "Shape2");
    auto *atoPrev = new QHBoxLayout(Shape2);
    atoPrev->setContentsMargins(0, 0, 0, 0);
    Label22 = rotulo("Label22", "Lei / Data");
    DBEdit22 = editT("DBEdit22", "LEIREGPREV");
    DBEdit23 = editT("DBEdit23", "DATREGPREV");
    atoPrev->addWidget(Label22);
    atoPrev->addWidget(DBEdit22);
    atoPrev->addWidget(DBEdit23);
    tg->addWidget(Label21, linha, 0);
    tg->addWidget(Combo_REGIMEPREV, linha, 1);
    tg->addWidget(Shape2, linha++, 2, 1, 2);
    LabelCodTCM = rotulo("LabelCodTCM", "Código no Tribunal");
    DBEditCodTCM = editT("DBEditCodTCM", "CODTCM");
    tg->addWidget(LabelCodTCM, linha, 0);
    tg->addWidget(DBEditCodTCM, linha, 1);
    Label9 = rotulo("Label9", "Referência");
    DBEdit24 = editT("DBEdit24", "REFERENCIA");
    tg->addWidget(Label9, linha, 2);
    tg->addWidget(DBEdit24, linha++, 3);
    // Pointers to the member pointers, so the loop can create the four combos and store them in
    // the class.
    QComboBox **flags[] = {&Combo_FLAG1, &Combo_FLAG2, &Combo_FLAG3, &Combo_FLAG4};
    const char *nomesFlags[] = {"Combo_FLAG1", "Combo_FLAG2", "Combo_FLAG3", "Combo_FLAG4"};
    const char *dicas[] = {"Forma de ingresso no cargo", "Natureza do cargo", "Situação funcional",
                           "Cargo de gestão"};
    for (int i = 0; i < 4; ++i) {
        *flags[i] = nomeado(new QComboBox(tribunalBox), nomesFlags[i]);
        (*flags[i])->setToolTip(u(dicas[i]));
        // Two flags to a row, each two columns wide: flag 0 goes to column 0 and flag 1 to column
        // 2 of the first row, flags 2 and 3 to the same columns of the next.
        tg->addWidget(*flags[i], linha + i / 2, (i % 2) * 2, 1, 2);
    }
    // The tooltip is more than a hint: eventFilter copies it to Label_TCM when the combo takes the
    // focus, so a flag combo without one would blank that label.
    Combo_FLAG4_CE->setToolTip(u(dicas[3]));
    linha += 2;
    Label_TCM = nomeado(new QLabel(tribunalBox), "Label_TCM");
    tg->addWidget(Label_TCM, linha, 0, 1, 4);
    paginas->addTab(tribunalBox, u("Dados do Tribunal"));

    // Classes and levels.
    auto *paginaClasses = new QWidget(paginas);
    auto *classes = new QHBoxLayout(paginaClasses);
    // Makes a titled box with a grid and its own insert, delete, post and cancel actions on the
    // same data source. The classes and the levels are therefore posted from their own bars, apart
    // from the save button of the position.
    auto grid = [&](const char *nome, ds::DataSource *fonte, const char *titulo) {
        auto *box = new QGroupBox(u(titulo), paginaClasses);
        auto *l = new QVBoxLayout(box);
        auto *g = nomeado(new krd::DBGrid(box), nome);
        g->setDataSource(fonte);
        auto *barra = new QHBoxLayout;
        const std::pair<krd::DataSetAction::Kind, const char *> acoes[] = {
            {krd::DataSetAction::Insert, "Incluir"},
            {krd::DataSetAction::Delete, "Excluir"},
            {krd::DataSetAction::Post, "Gravar"},
            {krd::DataSetAction::Cancel, "Cancelar"}};
        for (const auto &[tipo, texto] : acoes) {
            auto *a = new krd::DataSetAction(tipo, u(texto), box);
            a->setDataSource(fonte);
            auto *b = new QToolButton(box);
            b->setDefaultAction(a);
            // Without focus on the tool buttons, a click leaves the focus in the grid where the
            // operator is working.
            b->setFocusPolicy(Qt::NoFocus);
            barra->addWidget(b);
        }
        barra->addStretch();
        l->addLayout(barra);
        l->addWidget(g);
        classes->addWidget(box);
        return g;
    };
    DBGrid1 = grid("DBGrid1", &DM_Apollo->DS_Classe, "Classes Salariais");
    DBGrid2 = grid("DBGrid2", &Ds_Nivel, "Níveis");
    paginas->addTab(paginaClasses, u("Classes e Níveis"));
    raiz->addWidget(paginas, 1);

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

// Connects each control to its handler. The handlers give up by throwing krd::SilentAbort, so
// `liga` runs them inside krd::runAction; a new button should be connected the same way.
void TFrm_CadCargos::conectaControles()
{
    const auto liga = [this](auto *emissor, auto sinal, void (TFrm_CadCargos::*h)()) {
        connect(emissor, sinal, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(Bt_Selecionar, &QPushButton::clicked, &TFrm_CadCargos::Bt_SelecionarClick);
    liga(Bt_Localizar, &QPushButton::clicked, &TFrm_CadCargos::Bt_LocalizarClick);
    liga(Bt_Novo, &QPushButton::clicked, &TFrm_CadCargos::Bt_NovoClick);
    liga(Bt_Alterar, &QPushButton::clicked, &TFrm_CadCargos::Bt_AlterarClick);
    liga(Bt_Gravar, &QPushButton::clicked, &TFrm_CadCargos::Bt_GravarClick);
    liga(Bt_Cancelar, &QPushButton::clicked, &TFrm_CadCargos::Bt_CancelarClick);
    liga(Bt_Retornar, &QPushButton::clicked, &TFrm_CadCargos::Bt_RetornarClick);
    liga(BitBtn1, &QPushButton::clicked, &TFrm_CadCargos::BitBtn1Click);
    liga(SBMarca, &QToolButton::clicked, &TFrm_CadCargos::SBMarcaClick);
    liga(SBLotacao, &QToolButton::clicked, &TFrm_CadCargos::SBLotacaoClick);
    liga(Esc1, &QAction::triggered, &TFrm_CadCargos::Esc1Click);
    liga(ObservaoEContas1, &QAction::triggered, &TFrm_CadCargos::ObservaoEContas1Click);
    // Each menu item clicks its button, New only while its button is enabled.
    connect(novo1, &QAction::triggered, this, [this] {
        if (Bt_Novo->isEnabled())
            Bt_Novo->click();
    });
    connect(Alterar1, &QAction::triggered, this, [this] {
        if (Bt_Alterar->isEnabled())
            Bt_Alterar->click();
    });
    // The keys go through click() and not straight to the handler, so modoEdicao rules button and
    // key together and the call passes through the same runAction.
    connect(Gravar1, &QAction::triggered, this, [this] {
        if (Bt_Gravar->isEnabled())
            Bt_Gravar->click();
    });
    connect(Cancelar1, &QAction::triggered, this, [this] {
        if (Bt_Cancelar->isEnabled())
            Bt_Cancelar->click();
    });
    for (QComboBox *c : {Combo_FLAG1, Combo_FLAG2, Combo_FLAG3, Combo_FLAG4, Combo_FLAG4_CE}) {
        // currentIndexChanged also fires when code changes the index. preencheCombos, mostraFlags
        // and Bt_RetornarClick raise m_preenchendoFlags around such changes; otherwise merely
        // showing a position would put its court row in edit.
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_preenchendoFlags)
                krd::runAction([this] { Combo_FLAGChange(); });
        });
        c->installEventFilter(this);
    }
    ed_CODIGO->installEventFilter(this);
    new AoSair(ed_CODIGO, [this] { ed_CODIGOExit(); });
    new AoSair(DBEdit2, [this] { DBEdit2Exit(); });
    // Enter in the code and CBO edits is theirs, before the form moves the focus on.
    new krd::KeyPreview(this, [this](QWidget *w, QChar &key) {
        if (key != QLatin1Char('\r'))
            return;
        // Enter in the code edit selects the typed position. In the CBO edit it checks the value,
        // but only in edit mode; while browsing the key is left to the form.
        if (w == ed_CODIGO) {
            key = QChar();
            ed_CODIGOKeyPressEnter();
        } else if (w == DBEdit2 && Bt_Gravar->isEnabled()) {
            key = QChar();
            DBEdit2Exit();
        }
    });
}

// A spontaneous show comes from the window system, for example when a minimized window is
// restored. Running FormShow then would refill the lists and reset the buttons in the middle of an
// edit.
void TFrm_CadCargos::showEvent(QShowEvent *event)
{
    TFrm_CadPadrao::showEvent(event);
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

bool TFrm_CadCargos::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the code edit clears it for a new search. While a position is being added the edit
    // holds the new code, which must survive a return of the focus, hence the test of m_novo.
    if (watched == ed_CODIGO && event->type() == QEvent::FocusIn && !m_novo)
        ed_CODIGOEnter();
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && event->type() == QEvent::FocusIn)
        Label_TCM->setText(combo->toolTip());
    if (combo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Delete empties the flag: index -1 reaches Combo_FLAGChange, which stores a blank in its
        // place. Returning true keeps the key from the combo itself.
        combo->setCurrentIndex(-1);
        return true;
    }
    return TFrm_CadPadrao::eventFilter(watched, event);
}

// ---- Showing ----

void TFrm_CadCargos::preencheCombos()
{
    // Two states take part: the main window's, which chooses the lists and comes first, and the
    // one in the entity register, which is looked at only for PA.
    const QString uf = Frm_Principal ? Frm_Principal->uf() : QString();
    const QString ufRegistro = krd::ufCadastroEntidade();
    Combo_FORMACAO->clear();
    Combo_FORMACAO->addItems(krd::listaNivelEscolar(uf));
    // The number of places is shown for PB alone, though ObservaoEContas1Click fills NUMVAGAS
    // whatever the state.
    if (uf != QStringLiteral("PB")) {
        Label3->hide();
        DBEdit12->hide();
    }
    Combo_CRIACAOCARGO->clear();
    Combo_CRIACAOCARGO->addItems(krd::ListaTipoAto.mid(0, 4));
    Combo_REGIMEJUR->clear();
    for (const krd::CodigoLegenda &c : krd::TabRegimeJuridico)
        Combo_REGIMEJUR->addItem(c.legenda);
    Combo_REGIMEPREV->clear();
    for (const krd::CodigoLegenda &c : krd::TabRegimePrevidencia)
        Combo_REGIMEPREV->addItem(c.legenda);
    QComboBox *flags[] = {Combo_FLAG1, Combo_FLAG2, Combo_FLAG3, Combo_FLAG4};
    // Filling a combo selects an item and so signals a change; the guard covers clearing, adding
    // and the return to -1.
    m_preenchendoFlags = true;
    for (int i = 0; i < 4; ++i) {
        flags[i]->clear();
        flags[i]->addItems(es::itensFlag(i));
        flags[i]->setCurrentIndex(-1);
    }
    Combo_FLAG4_CE->clear();
    Combo_FLAG4_CE->addItems(es::itensFlag(3));
    Combo_FLAG4_CE->setCurrentIndex(-1);
    m_preenchendoFlags = false;

    // The kind of position and the state page.
    QWidget *pagina = TSCE;
    if (uf == QStringLiteral("PB"))
        pagina = TSPB;
    else if (uf == QStringLiteral("RN"))
        pagina = TSRN;
    else if (ufRegistro == QStringLiteral("PA"))
        pagina = TSPB;
    if (pagina != TSRN) {
        // The combo goes to the page in use, so one bound control serves every page but RN's.
        Combo_TIPOCARGO->setParent(pagina);
        static_cast<QFormLayout *>(pagina->layout())->addRow(u("Tipo do Cargo"), Combo_TIPOCARGO);
    }
    if (pagina == TSCE)
        static_cast<QFormLayout *>(TSCE->layout())->addRow(u("Cargo de gestão"), Combo_FLAG4_CE);
    else
        Combo_FLAG4_CE->hide();
    Combo_TIPOCARGO->clear();
    Combo_TIPOCARGO_RN->clear();
    for (const krd::CodigoLegenda &c : krd::tabTipoCargo(uf))
        (pagina == TSRN ? static_cast<QComboBox *>(Combo_TIPOCARGO_RN) : Combo_TIPOCARGO)->addItem(c.legenda);
    for (int i = PageControlESTADO->count() - 1; i >= 0; --i)
        PageControlESTADO->setTabVisible(i, PageControlESTADO->widget(i) == pagina);
    // The current page is also data: Combo_FLAGChange compares it with TSCE to know which of the
    // two combos gives the fourth flag.
    PageControlESTADO->setCurrentWidget(pagina);

    // PB and RN as the working state take precedence over PA in the register, in the same order as
    // the choice of page above. The controls are hidden or disabled only; the values in their
    // fields stay untouched.
    if (ufRegistro == QStringLiteral("PA") && uf != QStringLiteral("PB") && uf != QStringLiteral("RN")) {
        Combo_FORMACAO->setEnabled(false);
        Label13->setEnabled(false);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 Combo_REGIMEJUR, Shape1,           DBEdit18,    Label19,     DBEdit17,
                 Label14,         Combo_REGIMEPREV, Shape2,      Label21,     DBEdit20,
                 Label22,         DBEdit21,         Combo_FLAG1, Combo_FLAG2, Combo_FLAG3,
                 Combo_FLAG4,     DBEditCodTCM,     LabelCodTCM, Label9,      Label20})
            w->hide();
    }
}

// Fills the combo with the name cut or padded to 38 characters, then the code. "MOTORISTA" gets 29
// blanks and its code starts at index 38, where Bt_SelecionarClick reads it, so both places must
// change together. `ordem` is appended to the SQL as it stands and must be a column name. The
// query is left open for the caller to close.
void TFrm_CadCargos::carregaLista(const QString &ordem)
{
    sql::Query &q = DM_Cad->Qry_ConsultaCargos;
    q.closeIfActive();
    q.setSql(
        Frm_Principal->AjustaNomeTabelas(QStringLiteral("SELECT * FROM \"KRDDXX05.MMM\" CARGOS ORDER BY ")) +
        ordem);
    q.open();
    Combo_CARGO->clear();
    for (q.first(); !q.eof(); q.next())
        Combo_CARGO->addItem(
            q.fieldByName(QStringLiteral("CARGO"))->asString().left(38).leftJustified(38, QLatin1Char(' ')) +
            q.fieldByName(QStringLiteral("CODIGO"))->asString());
    // A filled combo selects its first item by itself. Bt_SelecionarClick prefers the combo to the
    // typed code, so a selection left here would override what the operator types.
    Combo_CARGO->setCurrentIndex(-1);
}

void TFrm_CadCargos::FormShow()
{
    if (Frm_Principal) {
        // A work panel of 100 pixels or less in either direction is ignored, and the window keeps
        // the size it has.
        const QRect painel = Frm_Principal->painelTrabalho();
        if (painel.height() > 100 && painel.width() > 100)
            setGeometry(x(), painel.top() + 50, painel.width() - 5, painel.height());
    }
    setFocusProxy(nullptr);
    ed_CODIGO->setFocus();
    preencheCombos();
    // carregaLista and the remark import replace the SQL of this shared query; FormClose puts the
    // saved text back.
    m_sqlConsultaSalvo = DM_Cad->Qry_ConsultaCargos.sql();
    // Set before the list is read: a month without positions still takes new ones.
    tabela().closeIfActive();
    // The name serves beyond opening the table: primeiroCodigoLivre, ed_CODIGOExit and the
    // duplicate check in Bt_GravarClick build their queries from tableName().
    tabela().setTableName(Frm_Principal->AjustaNomeTabelas(QStringLiteral("KRDDXX05.MMM")));
    carregaLista(QStringLiteral("CARGO"));
    const bool vazio = Combo_CARGO->count() == 0;
    DM_Cad->Qry_ConsultaCargos.close();
    if (vazio) {
        // With no position in the month there is nothing to search for, so the selection controls
        // are turned off and only a new position can be started.
        for (QWidget *w :
             std::initializer_list<QWidget *>{ed_CODIGO, Combo_CARGO, Bt_Selecionar, Bt_Localizar})
            w->setEnabled(false);
    }
    // The searches are functions registered elsewhere; a button whose function is not set is
    // hidden, and its handler tests again before calling.
    Bt_Localizar->setVisible(bool(krd::localizadores().cargo));
    SBLotacao->setVisible(bool(krd::localizadores().cbo));
    // modoEdicao(false) enables the change button, which needs an open position. None is open yet,
    // so the lines after it must turn that button off and cannot come before it.
    modoEdicao(false);
    Bt_Alterar->setEnabled(false);
    Bt_Retornar->setEnabled(false);
    Bt_Novo->setEnabled(true);
}

// Closes what the window opened in the shared data modules and restores the list's SQL. The saved
// text is empty when the window was never shown, and then the query is left alone.
void TFrm_CadCargos::FormClose()
{
    TFrm_CadPadrao::FormClose();
    fechaClasses();
    tribunal().closeIfActive();
    tabela().closeIfActive();
    if (!m_sqlConsultaSalvo.isEmpty()) {
        DM_Cad->Qry_ConsultaCargos.closeIfActive();
        DM_Cad->Qry_ConsultaCargos.setSql(m_sqlConsultaSalvo);
    }
}

// Accepting, rejecting and closing a visible dialog all end here, which makes it the one place for
// the clean-up. If FormClose throws, `permitido` stays false and the window remains open.
void TFrm_CadCargos::done(int result)
{
    bool permitido = false;
    krd::runAction([&] {
        FormClose();
        permitido = true;
    });
    if (permitido)
        QDialog::done(result);
}

// ---- A position ----

void TFrm_CadCargos::abreDadosTribunal(const QString &codigo)
{
    // Leaves the court query on the row of one code, or open and empty when there is none; the
    // callers decide whether to append. Bt_NovoClick passes an empty code because it needs the
    // query open before it can append.
    sql::Query &q = tribunal();
    q.closeIfActive();
    q.setSql(QStringLiteral("SELECT * FROM \"KRDW9905.DBF\" KRDW9905 WHERE CODIGO = :CODIGO"));
    q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.open();
}

// Shows TCMDADOS in the combos. With the query closed the text is empty, every index becomes -1
// and the combos go blank. The fourth flag is set in both of its combos, whichever page is in use.
void TFrm_CadCargos::mostraFlags()
{
    const ds::Field *f = tribunal().active() ? tribunal().findField(QStringLiteral("TCMDADOS")) : nullptr;
    const QString tcm = f ? f->asString() : QString();
    m_preenchendoFlags = true;
    QComboBox *flags[] = {Combo_FLAG1, Combo_FLAG2, Combo_FLAG3, Combo_FLAG4};
    for (int i = 0; i < 4; ++i)
        flags[i]->setCurrentIndex(es::indiceFlag(tcm, i));
    Combo_FLAG4_CE->setCurrentIndex(es::indiceFlag(tcm, 3));
    m_preenchendoFlags = false;
}

void TFrm_CadCargos::abreClasses(const QString &codigo)
{
    DM_Apollo->CargoMantido = &tabela();
    ds::Table &c = DM_Apollo->Tab_Classe;
    c.closeIfActive();
    // The filter runs long after this method has returned, so it holds its own copy of the code.
    // Only the stored value is trimmed; the caller must pass a code without blanks.
    c.onFilterRecord = [codigo](ds::DataSet &d) {
        return d.fieldByName(QStringLiteral("CODCARGO"))->asString().trimmed() == codigo;
    };
    c.setFiltered(true);
    c.open();
    DM_Apollo->Tab_ClasseAfterScroll(c);
}

// Undoes abreClasses. The classes table is shared, and a filter left on it would go on limiting it
// to the classes of the last position shown.
void TFrm_CadCargos::fechaClasses()
{
    if (!DM_Apollo)
        return;
    DM_Apollo->Qry_Nivel.closeIfActive();
    DM_Apollo->Tab_Classe.closeIfActive();
    DM_Apollo->Tab_Classe.setFiltered(false);
    DM_Apollo->Tab_Classe.onFilterRecord = nullptr;
}

// Switches the plain controls and the buttons between viewing and editing. It does not know
// whether a position is open: with false it enables the change button in any case, and it never
// touches the return button, so callers set those two afterwards where needed.
void TFrm_CadCargos::modoEdicao(bool editando)
{
    SBMarca->setEnabled(editando);
    SBLotacao->setEnabled(editando);
    EditOBS->setReadOnly(!editando);
    EditMarca->setReadOnly(true); // the mark comes from the legend
    EditAjuste->setReadOnly(!editando);
    Bt_Gravar->setEnabled(editando);
    Bt_Cancelar->setEnabled(editando);
    Bt_Alterar->setEnabled(!editando);
    Bt_Novo->setEnabled(!editando);
}

bool TFrm_CadCargos::estaEditando() const
{
    return Bt_Gravar->isEnabled();
}

void TFrm_CadCargos::Bt_SelecionarClick()
{
    // A chosen list item wins over the typed code. Its code is the three characters from index 38,
    // after the padded name.
    if (Combo_CARGO->currentIndex() >= 0 && !Combo_CARGO->currentText().isEmpty())
        ed_CODIGO->setText(Combo_CARGO->currentText().mid(38, 3));
    const QString codigo = ed_CODIGO->text();
    ds::Table &t = tabela();
    if (!t.active())
        t.open();
    if (codigo.isEmpty() || !t.locate(QStringLiteral("CODIGO"), codigo)) {
        // The table is closed again on a failed search, so Bt_AlterarClick, which requires it
        // open, has no row to change.
        t.close();
        krd::Mensagem(3, u("Cargo não Encontrado! Tente Novamente!"));
        focaSePuder(ed_CODIGO);
        return;
    }
    abreDadosTribunal(codigo);
    // Every position shown must have a court row, since the change button edits both. A missing
    // one is created and posted here, which means that just selecting a position can write to
    // KRDW9905.DBF.
    if (tribunal().isEmpty()) {
        tribunal().append();
        tribunal().fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
        tribunal().post();
    }
    mostraFlags();
    // OBS holds two things, the remark in characters 1 to 99 and the mark in character 100. They
    // are shown in two unbound edits and joined again by Bt_GravarClick.
    const QString obs = t.fieldByName(QStringLiteral("OBS"))->asString();
    EditOBS->setText(es::textoDaObs(obs, es::kLarguraObsCargo));
    EditMarca->setText(es::marcaDaObs(obs, es::kLarguraObsCargo));
    modoEdicao(false);
    Bt_Alterar->setEnabled(true);
    Bt_Retornar->setEnabled(true);
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_CARGO, ed_CODIGO, false);
    abreClasses(codigo);
}

void TFrm_CadCargos::ed_CODIGOEnter()
{
    ed_CODIGO->clear();
}

void TFrm_CadCargos::ed_CODIGOKeyPressEnter()
{
    // Enter on an empty code moves on to the new button. During an insert Enter does nothing more
    // here, as the code is checked by ed_CODIGOExit.
    if (ed_CODIGO->text().isEmpty()) {
        Bt_Novo->setFocus();
        return;
    }
    if (m_novo)
        return;
    // The search compares whole codes, so "7" must become "007" first.
    ed_CODIGO->setText(es::codigoTresDigitos(ed_CODIGO->text()));
    Bt_SelecionarClick();
    // The change button is enabled only if the selection found its row; otherwise the focus stays
    // where Bt_SelecionarClick put it, ready for another code.
    if (Bt_Alterar->isEnabled())
        Bt_Novo->setFocus();
}

// Checks the code of a position being added, when the edit is left. It does nothing while
// browsing, where the same edit serves as the search field.
void TFrm_CadCargos::ed_CODIGOExit()
{
    if (!m_novo || !emEdicao(tabela()))
        return;
    const QString texto = ed_CODIGO->text();
    if (texto.isEmpty())
        return;
    if (texto == QStringLiteral("000")) {
        krd::Mensagem(6, u("Código inválido!!! não é permitido código \"000\""));
        ed_CODIGO->setFocus();
        return;
    }
    const QString codigo = es::codigoTresDigitos(texto);
    if (codigo.isEmpty()) {
        krd::Mensagem(4, u("Código do Cargo inválido"));
        ed_CODIGO->setFocus();
        throw krd::SilentAbort();
    }
    ed_CODIGO->setText(codigo);
    // The second test catches what padding produces: "0" and "00" pass the first one and become
    // "000" here.
    if (codigo == QStringLiteral("000")) {
        krd::Mensagem(6, u("Código inválido!!! não é permitido código \"000\""));
        ed_CODIGO->setFocus();
        return;
    }
    // A separate query looks for the code, so the table stays on the row being inserted.
    const sql::Result r =
        krd::SessaoAtual()->conexao().select(QStringLiteral("SELECT CARGO FROM \"") + tabela().tableName() +
                                                 QStringLiteral("\" CARGOS WHERE CODIGO = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), codigo}});
    for (const QVariantList &linha : r.rows) {
        const QString descricao = linha.first().toString().trimmed();
        // A row with a blank CARGO does not block the code at this point; the count in
        // Bt_GravarClick looks at the code alone.
        if (descricao.isEmpty())
            continue;
        krd::Mensagem(6,
                      u("Existe Cargo com o código especificado ") + codigo + QLatin1Char('-') + descricao);
        ed_CODIGO->setFocus();
        throw krd::SilentAbort();
    }
    tabela().fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
}

// Reads the codes straight from the database, so the table need not be open. Despite the name,
// gaps are not filled: 001, 002 and 005 give 006, not 003.
QString TFrm_CadCargos::primeiroCodigoLivre()
{
    const sql::Result r = krd::SessaoAtual()->conexao().select(
        QStringLiteral("SELECT CODIGO FROM \"") + tabela().tableName() + QStringLiteral("\" CARGOS"));
    QStringList codigos;
    for (const QVariantList &linha : r.rows)
        codigos << linha.first().toString();
    return es::proximoCodigoCargo(codigos);
}

void TFrm_CadCargos::Bt_NovoClick()
{
    if (Frm_Principal) {
        Frm_Principal->VerificaEdicao();
        // Only the last open month may be changed. With three open months the indices run from 0
        // to 2, so 0 and 1 are refused and 2 goes on.
        if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
            krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
            return;
        }
    }
    // An open position is left first, with the question about unsaved data; if saving it throws,
    // no new position is started.
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    modoEdicao(true);
    EditOBS->clear();
    EditMarca->clear();
    EditAjuste->clear();
    ed_CODIGO->setEnabled(true);
    // m_novo is still false here, so taking the focus can clear the edit through eventFilter. The
    // proposed code must therefore be written after this line, as the end of the method does.
    ed_CODIGO->setFocus();
    const QString codigo = primeiroCodigoLivre();
    ds::Table &t = tabela();
    if (!t.active())
        t.open();
    t.append();
    abreDadosTribunal(QString());
    // The court row is appended without its code, because the operator may still change the
    // proposal; Bt_GravarClick writes the final code to both rows.
    tribunal().append();
    m_novo = true;
    t.fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
    ed_CODIGO->setText(codigo);
    Bt_Retornar->setEnabled(true);
}

// Puts both rows of the open position in edit, under the same month rule as a new position, and
// switches the controls only after both have succeeded.
void TFrm_CadCargos::Bt_AlterarClick()
{
    if (Frm_Principal) {
        Frm_Principal->VerificaEdicao();
        if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
            krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
            return;
        }
    }
    if (!tabela().active())
        return;
    // The records are taken first: one held by another workstation leaves the window as it was.
    tabela().edit();
    // Both rows or neither: if the court row cannot be edited, the edit already begun on the
    // position is cancelled and the error goes on to the caller.
    try {
        tribunal().edit();
    } catch (...) {
        tabela().cancel();
        throw;
    }
    modoEdicao(true);
    DBEdit1->setFocus();
}

void TFrm_CadCargos::Bt_GravarClick()
{
    // Saving with F5 does not move the focus, so the text of the edit in use is first brought into
    // both rows; the checks and posts below then work on current values.
    krd::updateRecord(&Ds_Cargos);
    krd::updateRecord(Ds_LocalCad);
    ds::Table &t = tabela();
    if (ed_CODIGO->text().trimmed().isEmpty()) {
        krd::Mensagem(4, u("CÓDIGO não informado"));
        Frm_Principal->AposErroValidacao();
    }
    if (DBEdit1->text().trimmed().isEmpty()) {
        krd::Mensagem(4, u("DESCRIÇÃO não informada"));
        Frm_Principal->AposErroValidacao();
    }
    if (DBEdit2->text().trimmed().isEmpty()) {
        krd::Mensagem(4, u("CBO não informado"));
        Frm_Principal->AposErroValidacao();
    }
    SBMarca->setEnabled(false);
    EditAjuste->setReadOnly(true);
    EditOBS->setReadOnly(true);
    // The remark is padded before the mark is added: "ABC" with mark "X" is stored as ABC, 96
    // blanks and X in character 100.
    t.fieldByName(QStringLiteral("OBS"))
        ->setValue(es::obsComMarca(EditOBS->text(), EditMarca->text(), es::kLarguraObsCargo));
    if (m_novo) {
        const QString codigo = es::codigoTresDigitos(ed_CODIGO->text());
        // Both rows get the same padded code, which is their only link.
        t.fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
        tribunal().fieldByName(QStringLiteral("CODIGO"))->setValue(codigo);
        // Ends the save by throwing, so no line after a refusal runs and neither row is posted.
        const auto recusa = [this](const char *texto) {
            krd::Mensagem(4, u(texto));
            // The edits stay open for a correction.
            EditOBS->setReadOnly(false);
            EditAjuste->setReadOnly(false);
            SBMarca->setEnabled(true);
            throw krd::SilentAbort();
        };
        if (codigo.isEmpty())
            recusa("Código do Cargo não informado!!");
        if (t.fieldByName(QStringLiteral("CARGO"))->asString().trimmed().isEmpty())
            recusa("Descrição do Cargo não informado!!");
        if (t.fieldByName(QStringLiteral("CBO"))->asString().trimmed().isEmpty())
            recusa("C.B.O. não informado para o cargo!!");
        // ed_CODIGOExit checked the code when the edit was left; counting again just before the
        // post catches one stored since then.
        if (DM_Cad->ContarRegistros(t.tableName(), {{QStringLiteral("CODIGO"), codigo}}))
            recusa("Cargo já cadastrado!!");
        modoEdicao(false);
        Bt_Retornar->setEnabled(true);
        t.post();
        tribunal().post();
        m_novo = false;
        // The list is read again to include the new position, this time in order of code. The
        // table is then placed on the new row, and its classes are opened for it.
        carregaLista(QStringLiteral("CODIGO"));
        DM_Cad->Qry_ConsultaCargos.close();
        t.locate(QStringLiteral("CODIGO"), codigo);
        abreClasses(codigo);
    } else {
        modoEdicao(false);
        Bt_Retornar->setEnabled(true);
        ds::Field *salario = t.fieldByName(QStringLiteral("SALARIO"));
        // The adjustment applies only when an existing position is saved: 1000 with "10" becomes
        // 1100. The edit is cleared right after, or the next save would raise the salary again.
        salario->setValue(es::salarioAjustado(salario->asFloat(), EditAjuste->text()));
        EditAjuste->clear();
        t.post();
        // The court row may already be out of edit mode by now, and only a row in edit or insert
        // is posted.
        if (emEdicao(tribunal()))
            tribunal().post();
    }
    focaSePuder(Bt_Alterar);
}

// Drops the changes of both rows and shows the stored values again. An existing position stays
// open for viewing; a new one has nothing to show, so the window returns to the selection.
void TFrm_CadCargos::Bt_CancelarClick()
{
    SBMarca->setEnabled(false);
    EditOBS->setReadOnly(true);
    EditAjuste->setReadOnly(true);
    EditAjuste->clear();
    // Kept in a local because m_novo is lowered before the choice at the end depends on it.
    const bool eraNovo = m_novo;
    if (emEdicao(tabela()))
        tabela().cancel();
    if (emEdicao(tribunal()))
        tribunal().cancel();
    m_novo = false;
    // The remark and the mark are not bound to the row, so cancelling it does not restore them;
    // they are read again here, or emptied when no row is open.
    const ds::Field *obs =
        tabela().active() && !tabela().isEmpty() ? tabela().findField(QStringLiteral("OBS")) : nullptr;
    EditOBS->setText(obs ? es::textoDaObs(obs->asString(), es::kLarguraObsCargo) : QString());
    EditMarca->setText(obs ? es::marcaDaObs(obs->asString(), es::kLarguraObsCargo) : QString());
    Bt_Gravar->setEnabled(false);
    Bt_Cancelar->setEnabled(false);
    SBLotacao->setEnabled(false);
    Bt_Alterar->setEnabled(true);
    Bt_Novo->setEnabled(true);
    Bt_Retornar->setEnabled(true);
    mostraFlags();
    // Both rows are cancelled by now, so this call finds nothing in edit and does not ask about
    // unsaved data.
    if (eraNovo)
        Bt_RetornarClick();
    focaSePuder(Bt_Alterar);
}

// Leaves the open position and returns to the selection. Pending edits are settled first: the
// answer no cancels, any other saves. If the save throws, the rest is skipped and the position
// stays open. Cancelling a new position calls this method again from within; the inner call does
// the whole reset and the outer one repeats it without effect.
void TFrm_CadCargos::Bt_RetornarClick()
{
    if (emEdicao(tribunal()) || emEdicao(tabela())) {
        if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) == krd::mrNo)
            Bt_CancelarClick();
        else
            Bt_GravarClick();
    }
    // The court row is still open here, so without the guard clearing the combos would put it in
    // edit and blank its flags.
    m_preenchendoFlags = true;
    for (QComboBox *c : {Combo_FLAG1, Combo_FLAG2, Combo_FLAG3, Combo_FLAG4, Combo_FLAG4_CE})
        c->setCurrentIndex(-1);
    m_preenchendoFlags = false;
    for (QWidget *w : std::initializer_list<QWidget *>{Bt_Gravar, Bt_Cancelar, Bt_Alterar, SBLotacao, SBMarca,
                                                       Bt_Retornar})
        w->setEnabled(false);
    Bt_Novo->setEnabled(true);
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_CARGO, ed_CODIGO, true);
    m_novo = false;
    tribunal().closeIfActive();
    tabela().closeIfActive();
    fechaClasses();
    // A selection left in the combo would win over the next code typed.
    Combo_CARGO->setCurrentIndex(-1);
    EditOBS->clear();
    EditMarca->clear();
    EditAjuste->clear();
    // m_novo is already false, so taking the focus also empties the code edit for the next search.
    ed_CODIGO->setFocus();
}

// Leaves the position and closes the window in one step; a save that throws on the way keeps the
// window open.
void TFrm_CadCargos::BitBtn1Click()
{
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    close();
}

// Escape goes back one level at a time: the first press leaves the position, the next closes the
// window.
void TFrm_CadCargos::Esc1Click()
{
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    else
        close();
}

// Rebuilds the whole TCMDADOS text from the four combos, whichever of them changed. A combo at -1
// writes a blank, and this includes a stored letter that indiceFlag did not recognize.
void TFrm_CadCargos::Combo_FLAGChange()
{
    sql::Query &q = tribunal();
    if (!q.active() || q.isEmpty())
        return;
    // A flag changed while only viewing puts the court row in edit by itself; Bt_RetornarClick
    // then finds it and asks whether to save.
    if (!emEdicao(q))
        q.edit();
    const bool ce = PageControlESTADO->currentWidget() == TSCE;
    const std::array<int, 4> indices = {Combo_FLAG1->currentIndex(), Combo_FLAG2->currentIndex(),
                                        Combo_FLAG3->currentIndex(),
                                        ce ? Combo_FLAG4_CE->currentIndex() : Combo_FLAG4->currentIndex()};
    q.fieldByName(QStringLiteral("TCMDADOS"))->setValue(es::montaTcmDados(indices));
}

// Checks the CBO when its edit is left, in edit mode only. An unknown code is selected for
// retyping and the action is aborted; an empty one opens the search instead.
void TFrm_CadCargos::DBEdit2Exit()
{
    if (!Bt_Gravar->isEnabled())
        return;
    const QString cbo = DBEdit2->text().trimmed();
    if (!cbo.isEmpty()) {
        if (!DM->testarCBO(cbo)) {
            krd::Mensagem(4, QStringLiteral("CBO <") + cbo + u(">  não encontrado"));
            DBEdit2->selectAll();
            throw krd::SilentAbort();
        }
        return;
    }
    SBLotacaoClick();
}

void TFrm_CadCargos::SBLotacaoClick()
{
    const auto &busca = krd::localizadores().cbo;
    if (!busca || !tabela().active())
        return;
    const QString cbo = busca(this);
    // An empty answer means that nothing was chosen, and the field keeps its value.
    if (cbo.isEmpty())
        return;
    if (!emEdicao(tabela()))
        tabela().edit();
    tabela().fieldByName(QStringLiteral("CBO"))->setValue(cbo);
}

void TFrm_CadCargos::Bt_LocalizarClick()
{
    CargoLocalizado.clear();
    // The found code travels through ed_CODIGO, and Bt_SelecionarClick would ignore it if the
    // combo still had an item selected.
    Combo_CARGO->setCurrentIndex(-1);
    const auto &busca = krd::localizadores().cargo;
    if (!busca)
        return;
    CargoLocalizado = busca(this);
    if (!CargoLocalizado.isEmpty()) {
        ed_CODIGO->setText(CargoLocalizado);
        Bt_SelecionarClick();
    }
    focaSePuder(Bt_Alterar);
}

// Has the legend's file for this entity and month made ready before the legend window opens, and
// waits until that window is closed.
void TFrm_CadCargos::SBMarcaClick()
{
    if (Frm_Principal)
        krd::legenda::garanteArquivo(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade,
                                     Frm_Principal->mes());
    TFrm_ManutLeg legenda(this);
    legenda.Tag = 3;
    legenda.move(x(), y() + 60);
    legenda.exec();
}

// ---- Court tags of the remarks ----

void TFrm_CadCargos::ObservaoEContas1Click()
{
    if (krd::Mensagem(1, u("Deseja Processar Dados/Observação?")) == krd::mrNo)
        return;
    // The import reopens the court query for every position, so one on the screen must be saved or
    // dropped first.
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    sql::Query &lista = DM_Cad->Qry_ConsultaCargos;
    lista.closeIfActive();
    lista.setSql(Frm_Principal->AjustaNomeTabelas(
        QStringLiteral("SELECT CODIGO, CARGO, CBO, SALARIO, HORATRAB, HORABASE, DIARIA, OBS FROM "
                       "\"KRDDXX05.MMM\" CARGOS ORDER BY CODIGO")));
    lista.open();
    if (lista.isEmpty()) {
        krd::Mensagem(3, u("Cargo não Encontrado! Tente Novamente!"));
        lista.close();
        return;
    }
    sql::Query &q = tribunal();
    // The common end of a failed run: shows the reason and closes both queries.
    const auto encerra = [&](const QString &mensagem) {
        krd::Mensagem(6, mensagem);
        q.closeIfActive();
        lista.close();
    };
    // Each position is posted before the next is read. A remark with bad tags stops the run, and
    // the positions before it keep what they received; blank remarks are passed over.
    for (lista.first(); !lista.eof(); lista.next()) {
        const QString obs = lista.fieldByName(QStringLiteral("OBS"))->asString();
        if (obs.trimmed().isEmpty())
            continue;
        const es::LeituraObs leitura = es::lerObsCargo(obs);
        if (!leitura.dados) {
            encerra(leitura.erro);
            return;
        }
        const es::DadosCargoObs &d = *leitura.dados;
        const QString codigo = lista.fieldByName(QStringLiteral("CODIGO"))->asString();
        abreDadosTribunal(codigo);
        const auto campo = [&q](const char *nome) { return q.fieldByName(QLatin1String(nome)); };
        if (q.isEmpty()) {
            q.append(); // the module takes CODIGO from the list's row
            campo("TIPOCARGO")->setValue(d.tipoCargo);
            campo("NUMVAGAS")->setValue(d.vagas);
            campo("LEICRIA")->setValue(d.leiCriacao);
            campo("DATCRIA")->setValue(d.dataCriacao);
            campo("TIPCRIA")->setValue(QStringLiteral("1"));
        } else {
            // An existing row, perhaps a bare one made by Bt_SelecionarClick, is only completed:
            // fields with a value are kept, so running the import twice does not overwrite what
            // was typed in between.
            q.edit();
            if (campo("TIPOCARGO")->asString().trimmed().isEmpty())
                campo("TIPOCARGO")->setValue(d.tipoCargo);
            // Only a null is filled here, so a stored 0 counts as a value and stays.
            if (campo("NUMVAGAS")->isNull())
                campo("NUMVAGAS")->setValue(d.vagas);
            if (campo("LEICRIA")->asString().trimmed().isEmpty())
                campo("LEICRIA")->setValue(d.leiCriacao);
            if (campo("DATCRIA")->isNull())
                campo("DATCRIA")->setValue(d.dataCriacao);
            if (campo("TIPCRIA")->isNull() || campo("TIPCRIA")->asString().trimmed().isEmpty())
                campo("TIPCRIA")->setValue(QStringLiteral("1"));
        }
        q.post();
    }
    q.closeIfActive();
    lista.close();
    krd::Mensagem(3, u("Processamento de Dados/Observação Concluído!!!"));
}
