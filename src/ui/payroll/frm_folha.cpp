/*
 * Runs the payroll closing from a window with two pages: the general closing and that of a single
 * budget unit. The calculation belongs to `fechamento`; a click copies the fields into it, calls
 * it and copies its results back. While it runs, it reports through callbacks set in the
 * constructor, which move the gauges, lock the controls and place the focus. During a general
 * closing a second click or an attempt to close the window becomes a request to stop. Opened under
 * the window named Frm_Acomp_SIM, it starts the general closing by itself and closes when that has
 * ended.
 */
#include "ui/payroll/frm_folha.h"

#include "common/cp1252.h"
#include "common/dates.h"
#include "common/errors.h"
#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "registry/grade_cadastros.h"
#include "ui/base/frm_grid_diversos.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"
#include "ui/payroll/frm_edicao_folha.h"
#include "ui/settings/frm_confimpressao.h"
#include "ui/settings/frm_vinculo.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// With no session given, Frm_Principal is dereferenced, so it must already exist.
TPrincipal &sessao(TPrincipal *principal)
{
    return principal ? *principal : *Frm_Principal;
}

// The object names given here are more than labels: the Foco callback looks controls up by them,
// so renaming one breaks that lookup.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The caption also serves as state: TimerAcompGerTimer() compares the button's text with kGerar to
// learn whether a run has ended. Both places must use these constants.
const QString kGerar = QStringLiteral("Gerar Folha");
const QString kParar = QStringLiteral("Parar");

} // namespace

// monta() goes first because the callbacks set after it use the controls it creates. They capture
// `this`, which holds since `fechamento` is a member and does not outlive the window's own data.
TFrm_Folha::TFrm_Folha(QWidget *parent, sql::Connection &db, TPrincipal *principal)
    : TFrm_Pai(parent), fechamento(sessao(principal), db), m_principal(sessao(principal)), m_db(db)
{
    monta();
    fechamento.Progresso = [this](const QString &texto, int modo, int valor) {
        InteracaoVisual(texto, modo, valor);
    };
    // A maximum of 0 or less hides the group gauge. Otherwise the maximum is set before the value,
    // since QProgressBar ignores a value outside its range.
    fechamento.ProgressoGrupos = [this](int posicao, int maximo) {
        Gauge2->setVisible(maximo > 0);
        if (maximo > 0) {
            Gauge2->setMaximum(maximo);
            Gauge2->setValue(posicao);
        }
    };
    fechamento.EstadoRodando = [this](bool rodando) { mostraEstado(rodando); };
    // `fechamento` knows controls only by name. A name with no matching child is ignored, so
    // nothing tells the maintainer that it was misspelt.
    fechamento.Foco = [this](const QString &controle) {
        if (QWidget *w = findChild<QWidget *>(controle))
            w->setFocus();
    };
    fechamento.SBFOLHAHabilitado = [this](bool habilitado) { SBFOLHA->setEnabled(habilitado); };
    // The list is copied when the callback fires, and the panel then stays on the general page
    // until its Ok button hides it.
    fechamento.MostraSemClasse = [this] {
        MemoSemClasse->setPlainText(fechamento.MemoSemClasse.join(QLatin1Char('\n')));
        PanelEventosSemClasse->setVisible(true);
    };
}

TFrm_Folha::~TFrm_Folha() = default;

// Creates both pages and the parts they share, and connects the buttons. The fields stay without
// values until FormShow(), which needs the session's settings and months.
void TFrm_Folha::monta()
{
    setObjectName(QStringLiteral("Frm_Folha"));
    setWindowTitle(QStringLiteral("Fechamento da Folha de Pagamento"));
    auto *raiz = new QVBoxLayout(this);

    radio_GERAFOLHA = nomeado(new QGroupBox(QStringLiteral("Gerar folha"), this), "radio_GERAFOLHA");
    radio_GERAFOLHAItens = new QButtonGroup(this);
    {
        auto *l = new QHBoxLayout(radio_GERAFOLHA);
        // The ids follow the order of the captions, 0 for general and 1 for individual;
        // radio_GERAFOLHAClick() relies on these numbers.
        int i = 0;
        for (const char *t : {"Geral (todas as unidades)", "Individual (uma unidade orçamentária)"}) {
            auto *b = new QRadioButton(QString::fromUtf8(t), radio_GERAFOLHA);
            radio_GERAFOLHAItens->addButton(b, i++);
            l->addWidget(b);
        }
        radio_GERAFOLHAItens->button(0)->setChecked(true);
        // idClicked answers to clicks and not to setChecked(), so the handler can put the choice
        // back to item 0 without calling itself.
        connect(radio_GERAFOLHAItens, &QButtonGroup::idClicked, this,
                [this](int id) { krd::runAction([&] { radio_GERAFOLHAClick(id); }); });
    }
    raiz->addWidget(radio_GERAFOLHA);

    Notebook1 = nomeado(new QStackedWidget(this), "Notebook1");
    NoteBook_geral = nomeado(new QWidget(Notebook1), "NoteBook_geral");
    NoteBook_individual = nomeado(new QWidget(Notebook1), "NoteBook_individual");
    Notebook1->addWidget(NoteBook_geral);
    Notebook1->addWidget(NoteBook_individual);
    // The closing summary below takes the room the page shown leaves; the page not shown asks for none (the
    // budget-unit page's lists made the window taller than the work area and the summary a slit).
    raiz->addWidget(Notebook1);
    // A page with the Ignored policy adds nothing to the stack's size hint, so only the current
    // page decides how much height Notebook1 asks for.
    const auto ajustaPaginas = [this] {
        for (int i = 0; i < Notebook1->count(); ++i) {
            const auto politica = Notebook1->widget(i) == Notebook1->currentWidget() ? QSizePolicy::Preferred
                                                                                     : QSizePolicy::Ignored;
            Notebook1->widget(i)->setSizePolicy(politica, politica);
        }
    };
    connect(Notebook1, &QStackedWidget::currentChanged, this, ajustaPaginas);
    // Adding the first page already made it current, before the signal was connected, so the first
    // adjustment has to be called by hand.
    ajustaPaginas();

    // ---- General page ----
    auto *g = new QVBoxLayout(NoteBook_geral);
    auto *vinculos = new QGroupBox(QStringLiteral("Vínculos"), NoteBook_geral);
    auto *gv = new QGridLayout(vinculos);
    // Builds one row of the bonds grid: label, field and a "?" label. The field is returned, while
    // the "?" label goes out through the reference `ajuda`; `dica` is that label's object name,
    // and its tooltip is set in FormShow().
    const auto edit = [&](const char *nome, const char *rotulo, const char *dica, QLabel *&ajuda, int linha) {
        auto *e = nomeado(new QLineEdit(vinculos), nome);
        e->setMaxLength(20);
        gv->addWidget(new QLabel(QString::fromUtf8(rotulo), vinculos), linha, 0);
        gv->addWidget(e, linha, 1);
        ajuda = new QLabel(QStringLiteral("?"), vinculos);
        ajuda->setObjectName(QLatin1String(dica));
        gv->addWidget(ajuda, linha, 2);
        return e;
    };
    ed_ATIVO = edit("ed_ATIVO", "Ativos", "Sb_fp_geral", Sb_fp_geral, 0);
    ed_PENSIONISTA = edit("ed_PENSIONISTA", "Pensionistas", "Sb_fp_Pensionista", Sb_fp_Pensionista, 1);
    ed_INATIVO = edit("ed_INATIVO", "Inativos", "Sb_fp_Inativo", Sb_fp_Inativo, 2);
    SpeedButton10 =
        nomeado(new QPushButton(QStringLiteral("Configurar Vínculos..."), vinculos), "SpeedButton10");
    SBLimpaCampos = nomeado(new QPushButton(QStringLiteral("Limpar"), vinculos), "SBLimpaCampos");
    gv->addWidget(SpeedButton10, 0, 3);
    gv->addWidget(SBLimpaCampos, 1, 3);
    g->addWidget(vinculos);

    auto *linhaTipo = new QHBoxLayout;
    RadioGroupTipoFolha =
        nomeado(new QGroupBox(QStringLiteral("Tipo da folha"), NoteBook_geral), "RadioGroupTipoFolha");
    // A group box takes no focus of its own by default. The policy lets this one hold it when
    // radio_GERAFOLHAClick() sends the operator back here.
    RadioGroupTipoFolha->setFocusPolicy(Qt::StrongFocus);
    RadioGroupTipoFolhaItens = new QButtonGroup(this);
    {
        auto *l = new QVBoxLayout(RadioGroupTipoFolha);
        // The position in this list becomes the id that tipoFolha() returns and passaEntradas()
        // hands on: 0 for "Normal" up to 3 for "13º Salário". Reordering the captions would change
        // which payroll is generated.
        int i = 0;
        for (const char *t : {"Normal", "Complementar", "Adiantamento do 13º Salário", "13º Salário"}) {
            auto *b = new QRadioButton(QString::fromUtf8(t), RadioGroupTipoFolha);
            RadioGroupTipoFolhaItens->addButton(b, i++);
            l->addWidget(b);
        }
        RadioGroupTipoFolhaItens->button(0)->setChecked(true);
    }
    linhaTipo->addWidget(RadioGroupTipoFolha);
    auto *datas = new QGridLayout;
    datas->addWidget(new QLabel(QStringLiteral("Emissão (ddmmaaaa)"), NoteBook_geral), 0, 0);
    MaskEditDiaEmis_GERAL = nomeado(new QLineEdit(NoteBook_geral), "MaskEditDiaEmis_GERAL");
    MaskEditDiaEmis_GERAL->setMaxLength(10);
    // The date is checked when the field loses the focus, which eventFilter() sees only for
    // controls registered like this.
    MaskEditDiaEmis_GERAL->installEventFilter(this);
    datas->addWidget(MaskEditDiaEmis_GERAL, 0, 1);
    SBFOLHA_GERAL = nomeado(new QPushButton(kGerar, NoteBook_geral), "SBFOLHA_GERAL");
    SB_FECHAMENTO =
        nomeado(new QPushButton(QStringLiteral("Fechar o Tipo Escolhido"), NoteBook_geral), "SB_FECHAMENTO");
    datas->addWidget(SBFOLHA_GERAL, 1, 0, 1, 2);
    datas->addWidget(SB_FECHAMENTO, 2, 0, 1, 2);
    linhaTipo->addLayout(datas);
    g->addLayout(linhaTipo);

    PanelMensagem = nomeado(new QLabel(this), "PanelMensagem");
    PanelMensagem->setFrameShape(QFrame::Panel);
    PanelMensagem->setFrameShadow(QFrame::Sunken);
    // Gauge1 and the message belong to the window and show under either page; Gauge2 sits on the
    // general page and disappears with it.
    Gauge1 = nomeado(new QProgressBar(this), "Gauge1");
    Gauge2 = nomeado(new QProgressBar(NoteBook_geral), "Gauge2");
    Gauge1->setVisible(false);
    Gauge2->setVisible(false);
    raiz->addWidget(PanelMensagem);
    raiz->addWidget(Gauge1);
    g->addWidget(Gauge2);
    LabelTitulo = nomeado(new QLabel(QStringLiteral("Resumo do Fechamento"), this), "LabelTitulo");
    MemoFinaliza = nomeado(new QPlainTextEdit(this), "MemoFinaliza");
    MemoFinaliza->setReadOnly(true);
    // No wrapping and a fixed-width font keep text that is lined up with spaces in line.
    MemoFinaliza->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    MemoFinaliza->setFont(fixa);
    // Title and summary stay hidden until there is text to show; mostraResultado() and
    // SBFOLHAClick() bring them up.
    LabelTitulo->setVisible(false);
    MemoFinaliza->setVisible(false);
    raiz->addWidget(LabelTitulo);
    raiz->addWidget(MemoFinaliza, 1);
    // These two boxes stay hidden and are in no layout; mostraResultado() fills them with the
    // lists `fechamento` produced.
    MemoSETORES = nomeado(new QPlainTextEdit(NoteBook_geral), "MemoSETORES");
    MemoSETORES->setVisible(false);
    MemoVerificaArquivo_Fechamento =
        nomeado(new QPlainTextEdit(NoteBook_geral), "MemoVerificaArquivo_Fechamento");
    MemoVerificaArquivo_Fechamento->setVisible(false);

    PanelEventosSemClasse = nomeado(new QFrame(NoteBook_geral), "PanelEventosSemClasse");
    PanelEventosSemClasse->setFrameShape(QFrame::Box);
    {
        auto *l = new QVBoxLayout(PanelEventosSemClasse);
        l->addWidget(new QLabel(QStringLiteral("Eventos sem classe contábil"), PanelEventosSemClasse));
        MemoSemClasse = nomeado(new QPlainTextEdit(PanelEventosSemClasse), "MemoSemClasse");
        MemoSemClasse->setReadOnly(true);
        l->addWidget(MemoSemClasse);
        Button1 = nomeado(new QPushButton(QStringLiteral("Ok"), PanelEventosSemClasse), "Button1");
        l->addWidget(Button1);
    }
    PanelEventosSemClasse->setVisible(false);
    g->addWidget(PanelEventosSemClasse);

    // ---- Budget-unit page ----
    auto *u = new QGridLayout(NoteBook_individual);
    EdOrgao = nomeado(new QLineEdit(NoteBook_individual), "EdOrgao");
    EdUnidade = nomeado(new QLineEdit(NoteBook_individual), "EdUnidade");
    for (QLineEdit *e : {EdOrgao, EdUnidade}) {
        e->setMaxLength(5);
        e->installEventFilter(this);
    }
    ComboBoxTipoFolha = nomeado(new QComboBox(NoteBook_individual), "ComboBoxTipoFolha");
    // The index is three times the type plus the category, so "Adiantamento do 13º Salário -
    // Inativos" is 2 * 3 + 1 = 7. SBFOLHAClick() passes on the index and not the text, so the
    // order of both loops must stay.
    for (const char *tipo : {"Normal", "Complementar", "Adiantamento do 13º Salário", "13º Salário"})
        for (const char *categoria : {"Ativos", "Inativos", "Pensionistas"})
            ComboBoxTipoFolha->addItem(QString::fromUtf8(tipo) + QStringLiteral(" - ") +
                                       QString::fromUtf8(categoria));
    MaskEditDiaEmis = nomeado(new QLineEdit(NoteBook_individual), "MaskEditDiaEmis");
    MaskEditDiaEmis->setMaxLength(10);
    MaskEditDiaEmis->installEventFilter(this);
    ComboBoxMes = nomeado(new QComboBox(NoteBook_individual), "ComboBoxMes");
    EditVinculo = nomeado(new QLineEdit(NoteBook_individual), "EditVinculo");
    EditVinculo->setReadOnly(true);
    SpeedButton1 =
        nomeado(new QPushButton(QStringLiteral("Vínculos..."), NoteBook_individual), "SpeedButton1");
    MemoCondicoes = nomeado(new QPlainTextEdit(NoteBook_individual), "MemoCondicoes");
    MemoLotacoes = nomeado(new QPlainTextEdit(NoteBook_individual), "MemoLotacoes");
    MemoLotacoes->setToolTip(QStringLiteral("Um código de lotação (seis dígitos) por linha"));
    MemoCondicoes->setReadOnly(true);
    SpeedButtonLimparSelecao = nomeado(new QPushButton(QStringLiteral("Limpar Seleção"), NoteBook_individual),
                                       "SpeedButtonLimparSelecao");
    // The next free row of the page's grid. The lambda `linha` takes it by reference and advances
    // it; rows placed by hand have to advance it themselves.
    int l = 0;
    CBFunM1 = nomeado(new QLineEdit(NoteBook_individual), "CBFunM1");
    CBLotM1 = nomeado(new QLineEdit(NoteBook_individual), "CBLotM1");
    // Read-only because a mark comes from the legend through escolheMarca(), which also writes the
    // matching condition line; a typed mark would have none.
    for (QLineEdit *e : {CBFunM1, CBLotM1}) {
        e->setReadOnly(true);
        e->setMaximumWidth(40);
    }
    LabelFuncMarcados = nomeado(new QLabel(NoteBook_individual), "LabelFuncMarcados");
    LabelLotacoesMarcados = nomeado(new QLabel(NoteBook_individual), "LabelLotacoesMarcados");
    SBFuncMarc = nomeado(new QPushButton(QStringLiteral("Marcas..."), NoteBook_individual), "SBFuncMarc");
    SBLotMarc = nomeado(new QPushButton(QStringLiteral("Marcas..."), NoteBook_individual), "SBLotMarc");
    // Keeps the legend text that FormShow() reads from disk, so escolheMarca() can fill its table
    // without opening the file again.
    MemoLEG = nomeado(new QPlainTextEdit(NoteBook_individual), "MemoLEG");
    MemoLEG->setVisible(false);
    const auto linha = [&](const char *rotulo, QWidget *w, QWidget *extra = nullptr) {
        u->addWidget(new QLabel(QString::fromUtf8(rotulo), NoteBook_individual), l, 0);
        u->addWidget(w, l, 1);
        if (extra)
            u->addWidget(extra, l, 2);
        ++l;
    };
    linha("Órgão", EdOrgao);
    linha("Unidade", EdUnidade);
    linha("Tipo da folha", ComboBoxTipoFolha);
    linha("Emissão (ddmmaaaa)", MaskEditDiaEmis);
    linha("Mês", ComboBoxMes);
    linha("Vínculos", EditVinculo, SpeedButton1);
    // Each mark takes two rows, the field with its button and the description below. Six rows are
    // used by now, so the servants' mark is on row 6 with its description on 7, and the one for
    // `CBLotM1` on 8 and 9.
    u->addWidget(new QLabel(QStringLiteral("Marca dos servidores"), NoteBook_individual), l, 0);
    u->addWidget(CBFunM1, l, 1);
    u->addWidget(SBFuncMarc, l, 2);
    u->addWidget(LabelFuncMarcados, ++l, 1);
    ++l;
    u->addWidget(new QLabel(QStringLiteral("Marca das lotações"), NoteBook_individual), l, 0);
    u->addWidget(CBLotM1, l, 1);
    u->addWidget(SBLotMarc, l, 2);
    u->addWidget(LabelLotacoesMarcados, ++l, 1);
    ++l;
    linha("Condições", MemoCondicoes);
    SBLotacao = nomeado(new QPushButton(QStringLiteral("..."), NoteBook_individual), "SBLotacao");
    SBLotacao->setToolTip(QString::fromUtf8("Escolher lotações na tabela"));
    linha("Lotações", MemoLotacoes, SBLotacao);
    u->addWidget(SpeedButtonLimparSelecao, l, 1);
    SBFOLHA =
        nomeado(new QPushButton(QStringLiteral("Gerar Folha da Unidade"), NoteBook_individual), "SBFOLHA");
    u->addWidget(SBFOLHA, l, 2);

    SpeedButtonFechar = nomeado(new QPushButton(QStringLiteral("Fechar"), this), "SpeedButtonFechar");
    SpeedButton3 = nomeado(new QPushButton(QStringLiteral("Folhas Geradas..."), this), "SpeedButton3");
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(SpeedButton3);
    rodape->addStretch();
    rodape->addWidget(SpeedButtonFechar);
    raiz->addLayout(rodape);

    // Created stopped; only FormActivate() starts it, after an automatic closing.
    TimerAcompGer = nomeado(new QTimer(this), "TimerAcompGer");
    TimerAcompGer->setInterval(1000);

    // Ties a button to a method and runs it inside krd::runAction. The method pointer is copied
    // into the connection, which is used after monta() has returned.
    const auto acao = [this](QPushButton *b, void (TFrm_Folha::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { krd::runAction([&] { (this->*h)(); }); });
    };
    acao(SBFOLHA_GERAL, &TFrm_Folha::SBFOLHA_GERALClick);
    acao(SB_FECHAMENTO, &TFrm_Folha::SB_FECHAMENTOClick);
    acao(SBLimpaCampos, &TFrm_Folha::SBLimpaCamposClick);
    acao(SpeedButton10, &TFrm_Folha::SpeedButton10Click);
    acao(Button1, &TFrm_Folha::Button1Click);
    acao(SpeedButtonFechar, &TFrm_Folha::SpeedButtonFecharClick);
    acao(SpeedButton3, &TFrm_Folha::SpeedButton3Click);
    acao(SpeedButton1, &TFrm_Folha::SpeedButton1Click);
    acao(SpeedButtonLimparSelecao, &TFrm_Folha::SpeedButtonLimparSelecaoClick);
    acao(SBLotacao, &TFrm_Folha::SBLotacaoClick);
    acao(SBFOLHA, &TFrm_Folha::SBFOLHAClick);
    acao(SBFuncMarc, &TFrm_Folha::SBFuncMarcClick);
    acao(SBLotMarc, &TFrm_Folha::SBLotMarcClick);
    connect(TimerAcompGer, &QTimer::timeout, this, [this] { krd::runAction([&] { TimerAcompGerTimer(); }); });
    krd::noAutoDefault(this);
    // Enter moves to the next control.
    new krd::KeyPreview(this, [this](QWidget *, QChar &key) {
        if (key == QLatin1Char('\r')) {
            key = QChar();
            focusNextChild();
        }
    });
}

// Item 0 is checked from the start and the group is exclusive, so the result is 0 or 1 and not the
// -1 that stands for no choice.
int TFrm_Folha::radioGeraFolha() const
{
    return radio_GERAFOLHAItens->checkedId();
}

int TFrm_Folha::tipoFolha() const
{
    return RadioGroupTipoFolhaItens->checkedId();
}

// m_mostrado keeps later show events from resetting what the operator has typed. FormActivate() is
// put off to the event loop because it may start a whole closing, which would otherwise run inside
// the show event before the window is up.
void TFrm_Folha::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        krd::runAction([this] { FormShow(); });
        QTimer::singleShot(0, this, [this] { krd::runAction([this] { FormActivate(); }); });
    }
}

// Puts both pages into their starting state from the saved settings and the session. The order
// matters around fechamento.FormShow(): the configured day goes in before it and the issue date is
// read after it.
void TFrm_Folha::FormShow()
{
    Sb_fp_geral->setToolTip(
        QStringLiteral("Informe o(s) código(s) do(s) vínculo(s)\ncriado(s) para seleção dos efetivos"));
    Sb_fp_Pensionista->setToolTip(
        QStringLiteral("Informe o(s) código(s) do(s) vínculo(s)\ncriado(s) para seleção dos pensionistas"));
    Sb_fp_Inativo->setToolTip(
        QStringLiteral("Informe o(s) código(s) do(s) vínculo(s) \ncriado(s) para seleção dos inativos "));
    // The bonds and the issue day of the saved settings (not the settings window's unsaved controls).
    const krd::PrintSettings &config = m_principal.printSettings;
    ed_ATIVO->setText(config.ed_ATIVO);
    ed_PENSIONISTA->setText(config.ed_PENSIONISTA);
    ed_INATIVO->setText(config.ed_INATIVO);
    fechamento.DiaEmissaoConfigurado = config.MaskEditDiaEmissaoFolha;
    fechamento.FormShow();
    const QRect trabalho = m_principal.painelTrabalho();
    if (trabalho.height() > 200)
        resize(width(), trabalho.height());
    EditVinculo->clear();
    MemoCondicoes->clear();
    MemoFinaliza->clear();
    ComboBoxMes->clear();
    ComboBoxMes->addItems(m_principal.mesesAbertos());
    // Selects the session's month if it is among the open ones; if it is not, the list keeps its
    // first entry.
    ComboBoxMes->setCurrentText(m_principal.mes());
    MaskEditDiaEmis_GERAL->setText(fechamento.DataEmissaoTexto);
    MaskEditDiaEmis->setText(fechamento.DataEmissaoTexto);
    CBFunM1->clear();
    CBLotM1->clear();
    LabelFuncMarcados->clear();
    LabelLotacoesMarcados->clear();
    // The legend is stored in code page 1252 and converted here. If the file cannot be opened the
    // memo is left empty, and the window still opens.
    QFile legenda(xbase::resolvePath(m_principal.PastaDados(), QStringLiteral("KRDD9999.LEG")));
    MemoLEG->setPlainText(legenda.open(QIODevice::ReadOnly) ? krd::fromCp1252(legenda.readAll()) : QString());
    // Only sets the flag; the closing is started by FormActivate(), once the window is shown.
    if (parentWidget() && parentWidget()->objectName() == QLatin1String("Frm_Acomp_SIM"))
        ModoAutomatico = true;
}

// The flag is dropped before the run so that another activation cannot start a second closing. The
// timer starts only after the closing returns; if that call throws, the timer stays off and the
// window remains open.
void TFrm_Folha::FormActivate()
{
    if (parentWidget() && parentWidget()->objectName() == QLatin1String("Frm_Acomp_SIM") && ModoAutomatico) {
        ModoAutomatico = false;
        SBFOLHA_GERALClick();
        TimerAcompGer->start();
    }
}

// Checks once a second and closes the window when the button reads kGerar again, meaning that no
// general closing is running. Under another parent it does nothing.
void TFrm_Folha::TimerAcompGerTimer()
{
    if (parentWidget() && parentWidget()->objectName() == QLatin1String("Frm_Acomp_SIM") &&
        TimerAcompGer->isActive() && SBFOLHA_GERAL->text() == kGerar)
        close();
}

// Covers the general page only and must run before each closing, as `fechamento` works on these
// copies and not on the fields. The budget-unit page has its own copy step in SBFOLHAClick().
void TFrm_Folha::passaEntradas()
{
    fechamento.VinculosAtivo = ed_ATIVO->text();
    fechamento.VinculosPensionista = ed_PENSIONISTA->text();
    fechamento.VinculosInativo = ed_INATIVO->text();
    fechamento.DataEmissaoTexto = MaskEditDiaEmis_GERAL->text();
    fechamento.TipoFolha = tipoFolha();
}

// Carries the results back to the controls. The date is rewritten from `fechamento`, whose text
// may differ from what was typed. An empty summary hides the title and the box, so that no earlier
// result stays in view.
void TFrm_Folha::mostraResultado()
{
    MaskEditDiaEmis_GERAL->setText(fechamento.DataEmissaoTexto);
    MemoSETORES->setPlainText(fechamento.MemoSETORES.join(QLatin1Char('\n')));
    MemoVerificaArquivo_Fechamento->setPlainText(
        fechamento.MemoVerificaArquivo_Fechamento.join(QLatin1Char('\n')));
    const bool resumo = !fechamento.MemoFinaliza.isEmpty();
    MemoFinaliza->setPlainText(fechamento.MemoFinaliza.join(QLatin1Char('\n')));
    MemoFinaliza->setVisible(resumo);
    LabelTitulo->setVisible(resumo);
}

void TFrm_Folha::SB_FECHAMENTOClick()
{
    // This button is not disabled during a run, so a click can arrive in the middle of one. It
    // must not copy the inputs again or register a second long operation.
    if (fechamento.rodando()) {
        fechamento.SB_FECHAMENTOClick(); // the stop request
        return;
    }
    passaEntradas();
    // The main window does not close under a running closing: it asks it to stop first.
    krd::OperacaoLonga emCurso([this] { fechamento.PararGeracao = true; });
    fechamento.SB_FECHAMENTOClick();
    mostraResultado();
}

// Same path as SB_FECHAMENTOClick(), for the other entry point of `fechamento`. FormActivate()
// also calls it directly, without a click, for the automatic run.
void TFrm_Folha::SBFOLHA_GERALClick()
{
    if (fechamento.rodando()) {
        fechamento.SBFOLHA_GERALClick(); // the stop request
        return;
    }
    passaEntradas();
    // The main window does not close under a running closing: it asks it to stop first.
    krd::OperacaoLonga emCurso([this] { fechamento.PararGeracao = true; });
    fechamento.SBFOLHA_GERALClick();
    mostraResultado();
}

// Locks the inputs during a run so that the fields keep matching the copies being worked on.
// SBFOLHA_GERAL is left out of the list because it is the stop button meanwhile.
void TFrm_Folha::mostraEstado(bool rodando)
{
    SBFOLHA_GERAL->setText(rodando ? kParar : kGerar);
    for (QWidget *w : std::initializer_list<QWidget *>{ed_ATIVO, ed_PENSIONISTA, ed_INATIVO, SBLimpaCampos,
                                                       radio_GERAFOLHA, MaskEditDiaEmis_GERAL, SpeedButton10,
                                                       RadioGroupTipoFolha, SpeedButtonFechar, SpeedButton3})
        w->setEnabled(!rodando);
    // Also shows the results here, so they appear when the run reports its end even if the click
    // handler is left by an exception before its own call.
    if (!rodando)
        mostraResultado();
}

// One callback carries the whole life of the gauge: modes 0 and 1 open it with `valor` as the
// maximum, 2 and 4 move it, and 3 hides it. An opening of 120 followed by 30 shows a quarter.
// Other modes change nothing.
void TFrm_Folha::InteracaoVisual(const QString &texto, int modo, int valor)
{
    switch (modo) {
    case 0:
    case 1:
        // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows an endless
        // busy bar.
        Gauge1->setMaximum(std::max(valor, 1));
        Gauge1->setVisible(true);
        Gauge1->setValue(0);
        PanelMensagem->setText(modo == 0 ? QStringLiteral(" Iniciando Criação do Arquivo ... Aguarde!!!")
                                         : texto);
        break;
    case 2:
        // Capped at the maximum: QProgressBar drops a value beyond its range, so with a maximum of
        // 120 a value of 130 would leave the bar where it was instead of full.
        Gauge1->setValue(std::min(valor, Gauge1->maximum()));
        PanelMensagem->setText(QStringLiteral(" Gerando Arquivos ... Aguarde!!!  ") + texto);
        break;
    case 3:
        PanelMensagem->clear();
        // Back to a neutral range before hiding, so that nothing of the finished run shows when
        // the gauge next appears.
        Gauge1->setMaximum(100);
        Gauge1->setValue(0);
        Gauge1->setVisible(false);
        break;
    case 4:
        Gauge1->setValue(std::min(valor, Gauge1->maximum()));
        PanelMensagem->setText(texto);
        break;
    default:
        break;
    }
}

// Decides which page is shown. The budget-unit page is refused for later years, and then the radio
// button, the page and the focus all go back to the general closing so that they agree with each
// other.
void TFrm_Folha::radio_GERAFOLHAClick(int item)
{
    // The year is compared as text, which orders four-digit years correctly: "2007" is refused,
    // while "2006" is still accepted.
    if (item == 1 && m_principal.ano() > QLatin1String("2006")) {
        m_principal.Mensagem(
            6, QStringLiteral("Após ano 2006 não poderá ser gerada folha individual, gere todas !!!"));
        Notebook1->setCurrentWidget(NoteBook_geral);
        radio_GERAFOLHAItens->button(0)->setChecked(true);
        RadioGroupTipoFolha->setFocus();
        return;
    }
    Notebook1->setCurrentWidget(item == 1 ? NoteBook_individual : NoteBook_geral);
}

// Checks the issue date when its field is left. Blank is accepted and leaves the stored date
// alone; an invalid date gives a message, takes the focus back and returns false. A valid one is
// stored and rewritten as eight digits, 5 March 2006 becoming 05032006.
bool TFrm_Folha::dataExit(QLineEdit *edit)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty())
        return true;
    const QDate data = krd::DataDigitada(t);
    if (!data.isValid()) {
        m_principal.Mensagem(3, QStringLiteral("A data não é válida "));
        edit->setFocus();
        return false;
    }
    edit->setText(data.toString(QStringLiteral("ddMMyyyy")));
    // Both pages write to the same stored date, so the field that was left last with a valid date
    // determines it.
    fechamento.DataEmissaoFolha = data;
    return true;
}

bool TFrm_Folha::MaskEditDiaEmis_GERALExit()
{
    return dataExit(MaskEditDiaEmis_GERAL);
}

bool TFrm_Folha::MaskEditDiaEmisExit()
{
    return dataExit(MaskEditDiaEmis);
}

// Runs the leave checks of the four registered fields. The event is still handed on afterwards,
// because the line edit has its own work to do when it loses the focus.
bool TFrm_Folha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == MaskEditDiaEmis_GERAL)
            krd::runAction([this] { MaskEditDiaEmis_GERALExit(); });
        else if (watched == MaskEditDiaEmis)
            krd::runAction([this] { MaskEditDiaEmisExit(); });
        else if (watched == EdOrgao)
            EdOrgaoExit();
        else if (watched == EdUnidade)
            EdUnidadeExit();
    }
    return TFrm_Pai::eventFilter(watched, event);
}

// Clears the fields on screen and not the saved settings, so the bonds come back the next time the
// window is opened.
void TFrm_Folha::SBLimpaCamposClick()
{
    ed_ATIVO->clear();
    ed_INATIVO->clear();
    ed_PENSIONISTA->clear();
    MemoFinaliza->clear();
    MemoFinaliza->setVisible(false);
}

void TFrm_Folha::SpeedButton10Click()
{
    // The result of `new` is not kept: the lines below go through Frm_ConfImpressao, so the
    // constructor has to set that pointer. The parameters are read only on this first creation;
    // later calls reuse the same window.
    if (!Frm_ConfImpressao) {
        new TFrm_ConfImpressao();
        Frm_ConfImpressao->LerParametros_ConfigImpressao();
    }
    Frm_ConfImpressao->PageControlConfig->setCurrentWidget(Frm_ConfImpressao->TSFechaFolha);
    Frm_ConfImpressao->exec();
    // The fields are reloaded from the saved settings however the dialog was closed, so bonds
    // typed here beforehand are replaced.
    const krd::PrintSettings &config = m_principal.printSettings;
    ed_ATIVO->setText(config.ed_ATIVO);
    ed_PENSIONISTA->setText(config.ed_PENSIONISTA);
    ed_INATIVO->setText(config.ed_INATIVO);
}

void TFrm_Folha::Button1Click()
{
    PanelEventosSemClasse->setVisible(false);
}

void TFrm_Folha::SpeedButtonFecharClick()
{
    close();
}

void TFrm_Folha::SpeedButton3Click()
{
    // The browser can delete generated payrolls, so it does not open while a closing is writing
    // them. It gets this window's connection and session, so both windows work on the same data.
    if (fechamento.rodando())
        return;
    krd::showGeneratedPayrolls(this, &m_db, &m_principal);
}

// During a run the request to close only raises the stop flag and is then forgotten: the operator
// has to close again once the run has ended.
void TFrm_Folha::closeEvent(QCloseEvent *event)
{
    if (fechamento.rodando()) {
        // A running closing is stopped first; the window stays until it has undone its work.
        fechamento.PararGeracao = true;
        event->ignore();
        return;
    }
    TFrm_Pai::closeEvent(event);
}

// Esc reaches a dialog through reject() without a close event, so the same check is needed here;
// otherwise Esc would close the window in the middle of a run.
void TFrm_Folha::reject()
{
    if (fechamento.rodando()) {
        fechamento.PararGeracao = true;
        return;
    }
    TFrm_Pai::reject();
}

// Hands the bonds typed here to the bond window, if there is one. Each character of a field goes
// into its own slot, and nine slots are always written, each ended by "#".
void TFrm_Folha::Envia_Vinculos()
{
    if (!Frm_Vinculo)
        return;
    const auto lista = [](const QLineEdit *e) {
        const QString t = e->text();
        QString texto;
        // For "123" the text is "1#2#3#" followed by six more "#". Characters after the ninth are
        // not sent, although the field takes twenty.
        for (int i = 0; i < 9; ++i) {
            if (i < t.size())
                texto += t[i];
            texto += QLatin1Char('#');
        }
        return texto;
    };
    Frm_Vinculo->ListasOutrasCategorias[QStringLiteral("ATIVO")] = lista(ed_ATIVO);
    Frm_Vinculo->ListasOutrasCategorias[QStringLiteral("PENSIONISTA")] = lista(ed_PENSIONISTA);
    Frm_Vinculo->ListasOutrasCategorias[QStringLiteral("INATIVO")] = lista(ed_INATIVO);
}

// Brings the code to five digits, so "12" becomes "00012". Blank or non-numeric text becomes
// "00000", without a message.
void TFrm_Folha::EdOrgaoExit()
{
    bool ok = false;
    const int n = EdOrgao->text().trimmed().toInt(&ok);
    EdOrgao->setText(QStringLiteral("%1").arg(ok ? n : 0, 5, 10, QLatin1Char('0')));
}

// Same rule as EdOrgaoExit(), so both codes reach `fechamento` in the same five-digit form.
void TFrm_Folha::EdUnidadeExit()
{
    bool ok = false;
    const int n = EdUnidade->text().trimmed().toInt(&ok);
    EdUnidade->setText(QStringLiteral("%1").arg(ok ? n : 0, 5, 10, QLatin1Char('0')));
}

// The category key is set before the picker is shown, so that it opens knowing which list it is
// asked for.
void TFrm_Folha::SpeedButton1Click()
{
    TFrm_Vinculo *picker = TFrm_Vinculo::instancia(this);
    picker->ChaveCategoria = QStringLiteral("I");
    picker->mostra();
}

void TFrm_Folha::SBLotMarcClick()
{
    escolheMarca(true);
}

void TFrm_Folha::SBFuncMarcClick()
{
    escolheMarca(false);
}

// Lets the operator pick a mark from the legend, asks whether to take those with or without it,
// and records the choice in three places: the mark field, the description label and the conditions
// list. `lotacoes` selects which field and label are written.
void TFrm_Folha::escolheMarca(bool lotacoes)
{
    TFrm_GridDiversos grade(this);
    grade.MemoTABELAS->setPlainText(MemoLEG->toPlainText());
    // The table is placed beside SBFuncMarc for both kinds of mark; only the last offset differs.
    // With the window at (100, 50), the button at (400, 300) and 80 wide, the first value is 300 +
    // 50 + 80 = 430 and the second 400 + 100 + 80 + 60 = 640, or 610 for `lotacoes`.
    const QPoint origem = SBFuncMarc->mapTo(this, QPoint(0, 0));
    grade.GERARTABELA(origem.y() + y() + 80, origem.x() + x() + SBFuncMarc->width() + (lotacoes ? 30 : 60),
                      lotacoes ? QStringLiteral(" >>>> LEGENDA DE LOTAÇÕES <<<")
                               : QStringLiteral(" >>>> LEGENDA DE SERVIDORES <<<"));
    // An empty first cell means that the legend gave no marks of this kind. The operator is told,
    // and the exception then ends the action before an empty table is opened.
    const QTableWidgetItem *primeira = grade.StringGridTabela->item(0, 0);
    if (!primeira || primeira->text().trimmed().isEmpty()) {
        m_principal.Mensagem(3, QStringLiteral("Tabela não possue Marcas"));
        throw krd::SilentAbort();
    }
    grade.exec();
    const QString marca = grade.CodigoEscolhido().trimmed();
    // No code means that nothing was chosen, so the earlier mark, if there is one, stays in force.
    if (marca.isEmpty())
        return;
    QString descricao = grade.DescricaoEscolhida().trimmed();
    // Yes gives "= " and any other answer "<> ". Mark 5 described as X reads "= X" or "<> X" on
    // the label, and "FUNC MARC = 5 = X" or "FUNC MARC = 5 <> X" in the conditions.
    descricao =
        (m_principal.Mensagem(1, QStringLiteral("SIM - COM A MARCA e NÃO - SEM A MARCA    ")) == krd::mrYes
             ? QStringLiteral("= ")
             : QStringLiteral("<> ")) +
        descricao;
    (lotacoes ? CBLotM1 : CBFunM1)->setText(marca);
    (lotacoes ? LabelLotacoesMarcados : LabelFuncMarcados)->setText(descricao);
    MemoCondicoes->appendPlainText(
        (lotacoes ? QStringLiteral("LOT MARC = ") : QStringLiteral("FUNC MARC = ")) + marca +
        QLatin1Char(' ') + descricao);
}

void TFrm_Folha::SBLotacaoClick()
{
    // With this code in either field there is nothing to pick, so the button does nothing.
    if (EdOrgao->text().trimmed() == QLatin1String("99999") ||
        EdUnidade->text().trimmed() == QLatin1String("99999"))
        return;
    // An open picker is reused instead of adding a second one. It is shown without blocking and
    // set 4 pixels to the right of this window, so both can be used side by side.
    TFrm_Lotacao *picker = Frm_Lotacao ? Frm_Lotacao : new TFrm_Lotacao(this);
    picker->show();
    picker->move(frameGeometry().right() + 4, y());
    picker->raise();
}

QString TFrm_Folha::mesFechamento() const
{
    return ComboBoxMes->currentText().trimmed();
}

// Five digits once the field has been left; before that, the text as typed so far.
QString TFrm_Folha::orgaoFechamento() const
{
    return EdOrgao->text().trimmed();
}

QString TFrm_Folha::unidadeFechamento() const
{
    return EdUnidade->text().trimmed();
}

// Adds to the memos only what the selection gained since the last call: with 3 entries shown and 5
// in the list, entries 3 and 4 are appended. Earlier lines, including edits made by hand in
// MemoLotacoes, stay as they are. The three lists are read with the same index, so they must grow
// together.
void TFrm_Folha::lotacoesAlteradas()
{
    for (int i = m_lotacoesMostradas; i < m_lotacoes.MemoLotacoes.size(); ++i) {
        MemoCondicoes->appendPlainText(m_lotacoes.MemoCondicoes.at(i));
        MemoLotacoes->appendPlainText(m_lotacoes.MemoLotacoes.at(i));
        MemoFinaliza->appendPlainText(m_lotacoes.MemoFinaliza.at(i));
    }
    m_lotacoesMostradas = int(m_lotacoes.MemoLotacoes.size());
    MemoFinaliza->setVisible(true);
}

// List and counter are reset together. With the counter left at 5, the first five entries of the
// next selection would not be shown.
void TFrm_Folha::esqueceLotacoes()
{
    m_lotacoes.limpa();
    m_lotacoesMostradas = 0;
}

// Drops the selection but keeps the unit codes, payroll type, issue date and month, so another
// selection can be made for the same unit.
void TFrm_Folha::SpeedButtonLimparSelecaoClick()
{
    esqueceLotacoes();
    EditVinculo->clear();
    MemoCondicoes->clear();
    MemoLotacoes->clear();
    CBFunM1->clear();
    CBLotM1->clear();
    LabelFuncMarcados->clear();
    LabelLotacoesMarcados->clear();
    MemoFinaliza->clear();
    MemoFinaliza->setVisible(false);
    LabelTitulo->setVisible(false);
}

// Closes one budget unit. The page is copied into fechamento.Unidade, the call returns a number,
// and a result of 0 or more counts as done and empties the selection. A negative one leaves the
// selection in the fields.
void TFrm_Folha::SBFOLHAClick()
{
    auto &u = fechamento.Unidade;
    u.EdOrgao = EdOrgao->text().trimmed();
    u.EdUnidade = EdUnidade->text().trimmed();
    u.ComboBoxTipoFolha = ComboBoxTipoFolha->currentIndex();
    u.MaskEditDiaEmis = MaskEditDiaEmis->text();
    u.ComboBoxMes = ComboBoxMes->currentText();
    u.EditVinculo = EditVinculo->text();
    u.CBFunM1 = CBFunM1->text();
    u.CBLotM1 = CBLotM1->text();
    // Blank lines are dropped, so a trailing line break in the memo does not turn into an empty
    // code.
    u.MemoLotacoes = MemoLotacoes->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    u.MemoFinalizaSelecao = MemoFinaliza->toPlainText();
    // Splitting an empty text would give a list holding one empty line, so that case is made an
    // empty list explicitly.
    fechamento.MemoFinaliza =
        u.MemoFinalizaSelecao.isEmpty() ? QStringList() : u.MemoFinalizaSelecao.split(QLatin1Char('\n'));
    // The stop callback is empty here: unlike the general closing, this one is registered as a
    // long operation but is not told to stop.
    krd::OperacaoLonga emCurso([] {});
    const int resultado = fechamento.SBFOLHAClick();
    // Tested after the call. A failed closing normally leaves the summary box alone, but text
    // reporting an error in the unit is shown even with a negative result.
    if (resultado >= 0 || u.MemoFinalizaSelecao.contains(QLatin1String("ERRO NA UNIDADE"))) {
        MemoFinaliza->setPlainText(fechamento.MemoFinaliza.join(QLatin1Char('\n')));
        MemoFinaliza->setVisible(true);
        LabelTitulo->setVisible(true);
    }
    if (resultado >= 0) {
        // The field takes the date actually held by `fechamento`, written in the same eight-digit
        // form that dataExit() uses.
        MaskEditDiaEmis->setText(fechamento.DataEmissaoFolha.toString(QStringLiteral("ddMMyyyy")));
        EditVinculo->clear();
        MemoCondicoes->clear();
        MemoLotacoes->clear();
        // Goes with clearing the memos: the stored selection would otherwise no longer match what
        // is on screen.
        esqueceLotacoes();
        CBFunM1->clear();
        CBLotM1->clear();
        LabelFuncMarcados->clear();
        LabelLotacoesMarcados->clear();
    }
}

namespace krd {

// Opens the window modally on the main window's session, so Frm_Principal must exist.
void MostraFolha(QWidget *parent)
{
    // The session's connection when the data module holds one; otherwise one of the window's own.
    std::unique_ptr<sql::Connection> propria;
    sql::Connection *db = DM && DM->conectado() ? &DM->DB_KRD : nullptr;
    if (!db) {
        // `propria` is declared ahead of the window and therefore outlives it, which the window
        // needs because it keeps a reference to the connection.
        propria = std::make_unique<sql::Connection>(Frm_Principal->PastaDados());
        db = propria.get();
    }
    TFrm_Folha janela(parent, *db);
    janela.exec();
}

} // namespace krd
