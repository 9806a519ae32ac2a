/*
 * Builds the launcher window and drives it from the first show to the login. A map file is read
 * into a tree, the operator picks an entry there, and the loginRequested callback decides whether
 * the window is accepted. With NovaEstrutura set, KRDMAP_TMP must write KRDMAP.TMP before
 * LeArquivo reads it; otherwise LeArquivo reads KRDD9999.PH. The selection travels as text: the
 * tree handlers keep it in TituloSelecionado, and entradaSelecionada turns its number into an
 * index into two hidden lists. Control signals reach their handlers through krd::runAction, and a
 * handler that has to give up shows its message and then throws krd::SilentAbort.
 */
#include "startup/frm_acesso.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "startup/instalacao.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"
#include "ui/base/vcl_color.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Points to the launcher constructed last; the destructor clears it only if it still points to the
// object being destroyed.
TFrm_Acesso *Frm_Acesso = nullptr;

namespace {

// Works on a copy of the button's own palette and replaces only the Button role, so text and
// border colours stay as they were.
void pinta(QWidget *botao, quint32 corVcl)
{
    QPalette paleta = botao->palette();
    paleta.setColor(QPalette::Button, krd::vclColor(corVcl));
    botao->setPalette(paleta);
}

// First item of the state filter, hence the value in force when the launcher is first shown.
const QString kTodos = QStringLiteral("TODOS");
const QString kMapaNaoEncontrado = QStringLiteral("Arquivo de Abertura não Encontrado! sistema será Fechado");
// Each control of the launcher has a mnemonic of its own.
const QString kExpandir = QStringLiteral("E&xpandir");
// The label names what the next click does, so it reads Contrair while the tree is expanded.
const QString kContrair = QStringLiteral("Contra&ir");
// Refused lines listed in one message; the rest are counted.
constexpr int kMaxLinhasListadas = 20;

// Hands back the same pointer with its own type, so a control is created, named and stored in one
// expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Pages enter the stack in call order, and QStackedWidget makes the first one added the current
// page.
QWidget *pagina(QStackedWidget *pilha, const char *nome)
{
    auto *w = nomeado(new QWidget(pilha), nome);
    pilha->addWidget(w);
    return w;
}

// Whether a stored path exists on this machine, through the drive mapping.
bool existeGravado(const QString &gravado)
{
    // An empty local path counts as a folder that does not exist.
    const QString local = shell::pathMap().toLocal(gravado);
    return !local.isEmpty() && QFileInfo::exists(local);
}

// Keeps the message short enough for a dialog. With 23 refused lines it lists the first 20 and
// ends with "... e mais 3 linhas"; with exactly 20 there is no closing line.
QString listaRecusadas(const QString &arquivo, const QList<krd::LinhaRecusada> &recusadas)
{
    QString texto =
        QStringLiteral("Linhas do mapa ") + arquivo + QStringLiteral(" que não puderam ser lidas:");
    for (int i = 0; i < recusadas.size() && i < kMaxLinhasListadas; ++i)
        texto += QStringLiteral("\nlinha %1: %2").arg(recusadas[i].linha).arg(recusadas[i].texto);
    if (recusadas.size() > kMaxLinhasListadas)
        texto += QStringLiteral("\n... e mais %1 linhas").arg(recusadas.size() - kMaxLinhasListadas);
    return texto;
}

// Empty when there is no main window, because the folder is derived from it.
QString pastaExe()
{
    return Frm_Principal ? krd::PastaExe(*Frm_Principal) : QString();
}

// Adds the nodes depth first, in the order of the list. A null parent makes top-level rows; each
// recursive call passes the new row as parent, so the tree gets the same nesting as the map nodes.
void adicionaNos(QTreeWidget *arvore, QTreeWidgetItem *pai, const QList<krd::NoMapa> &nos)
{
    for (const krd::NoMapa &no : nos) {
        auto *item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(arvore);
        item->setText(0, no.texto);
        adicionaNos(arvore, item, no.filhos);
    }
}

} // namespace

TFrm_Acesso::TFrm_Acesso(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_Acesso"));
    setWindowTitle(QStringLiteral("KRDWin - Acesso"));
    // Only a default: whoever creates the launcher may replace it, and encerra accepts an empty
    // function.
    encerraAplicacao = [] {
        // Queued, so that it also ends a program whose event loop has not started yet.
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    };
    // The controls must exist before the key preview is installed, since FormKeyPress compares the
    // focused widget with EditLoc and TW_Items, which have no value until montaTela assigns them.
    montaTela();
    new krd::KeyPreview(this, [this](QWidget *focado, QChar &tecla) { FormKeyPress(focado, tecla); });
    krd::noAutoDefault(this);
    Frm_Acesso = this;
    resize(900, 600);
}

TFrm_Acesso::~TFrm_Acesso()
{
    // A second launcher may have taken over the global pointer; the older one must not clear it
    // then.
    if (Frm_Acesso == this)
        Frm_Acesso = nullptr;
}

// Creates the controls, lays them out and connects them at the end. Each control has a Qt parent
// that deletes it, so the member pointers own nothing.
void TFrm_Acesso::montaTela()
{
    auto *raiz = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    QMenu *banco = menu->addMenu(QStringLiteral("Banco de &Dados"));
    SelecionarBanco1 = nomeado(banco->addAction(QStringLiteral("&Selecionar Banco")), "SelecionarBanco1");
    OrdenarMapa1 = nomeado(banco->addAction(QStringLiteral("&Ordenar Mapa")), "OrdenarMapa1");
    QMenu *ajuda = menu->addMenu(QStringLiteral("A&juda"));
    raiz->setMenuBar(menu);

    PanelTitulo = nomeado(new QLabel(this), "PanelTitulo");
    QFont titulo = PanelTitulo->font();
    titulo.setPointSize(titulo.pointSize() + 4);
    titulo.setBold(true);
    PanelTitulo->setFont(titulo);
    PanelTitulo->setFrameShape(QFrame::StyledPanel);
    PanelTitulo->setMargin(6);
    raiz->addWidget(PanelTitulo);

    auto *meio = new QHBoxLayout;
    auto *botoes = new QVBoxLayout;
    SBPesquisa = nomeado(new QPushButton(QStringLiteral("&Localizar"), this), "SBPesquisa");
    SBAtualiza = nomeado(new QPushButton(QStringLiteral("A&tualizar"), this), "SBAtualiza");
    SBExp = nomeado(new QPushButton(kExpandir, this), "SBExp");
    SBBackup = nomeado(new QPushButton(QStringLiteral("&Backup"), this), "SBBackup");
    SBRestore = nomeado(new QPushButton(QStringLiteral("&Restaurar"), this), "SBRestore");
    for (QPushButton *b : {SBPesquisa, SBAtualiza, SBExp, SBBackup, SBRestore})
        botoes->addWidget(b);
    SBBackup->hide();
    SBRestore->hide();
    botoes->addStretch();
    meio->addLayout(botoes);

    // The pages are bare containers here; this method fills only TSPesquisa and TSCAESSO.
    PageControlOPCOES = nomeado(new QStackedWidget(this), "PageControlOPCOES");
    TSPesquisa = pagina(PageControlOPCOES, "TSPesquisa");
    TSCAESSO = pagina(PageControlOPCOES, "TSCAESSO");
    TSOpcoes = pagina(PageControlOPCOES, "TSOpcoes");
    TSBACKUP = pagina(PageControlOPCOES, "TSBACKUP");
    TSRestore = pagina(PageControlOPCOES, "TSRestore");
    TSCRIARPASTA = pagina(PageControlOPCOES, "TSCRIARPASTA");
    TSALTCONFIG = pagina(PageControlOPCOES, "TSALTCONFIG");
    meio->addWidget(PageControlOPCOES, 1);

    // The database tree with its filter and search.
    auto *pesquisa = new QVBoxLayout(TSPesquisa);
    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Estado"), TSPesquisa));
    ComboBoxEstado = nomeado(new QComboBox(TSPesquisa), "ComboBoxEstado");
    // Filling an empty combo box selects its first item and emits currentTextChanged. The signal
    // is connected further down, so the map is not read while the window is still being built.
    ComboBoxEstado->addItems({kTodos, QStringLiteral("CE"), QStringLiteral("MA"), QStringLiteral("PA"),
                              QStringLiteral("PB"), QStringLiteral("PE"), QStringLiteral("PI"),
                              QStringLiteral("RN")});
    filtro->addWidget(ComboBoxEstado);
    EditLoc = nomeado(new QLineEdit(TSPesquisa), "EditLoc");
    EditLoc->setPlaceholderText(QStringLiteral("Digite para Localizar..."));
    filtro->addWidget(EditLoc, 1);
    pesquisa->addLayout(filtro);
    TW_Items = nomeado(new QTreeWidget(TSPesquisa), "TW_Items");
    TW_Items->setHeaderHidden(true);
    TW_Items->setColumnCount(1);
    QFont fixa(QStringLiteral("Monospace"));
    // If no font of that name is installed, the hint makes Qt look for another typewriter-style
    // one.
    fixa.setStyleHint(QFont::TypeWriter);
    TW_Items->setFont(fixa);
    pesquisa->addWidget(TW_Items, 1);
    // Parallel lists: row n of ListItems holds the title and row n of ListPath the command line of
    // the same entry. They serve as storage for entradaSelecionada and stay hidden, so they must
    // be filled and cleared together.
    ListItems = nomeado(new QListWidget(TSPesquisa), "ListItems");
    ListPath = nomeado(new QListWidget(TSPesquisa), "ListPath");
    ListItems->hide();
    ListPath->hide();

    // The login page; the user and password checks come with the login itself.
    auto *acesso = new QVBoxLayout(TSCAESSO);
    acesso->addStretch();
    auto *acoes = new QHBoxLayout;
    acoes->addStretch();
    ImageContinua = nomeado(new QPushButton(QStringLiteral("&Continuar"), TSCAESSO), "ImageContinua");
    SButtonCancelar = nomeado(new QPushButton(QStringLiteral("C&ancelar"), TSCAESSO), "SButtonCancelar");
    acoes->addWidget(ImageContinua);
    acoes->addWidget(SButtonCancelar);
    for (QPushButton *b :
         {SBPesquisa, SBAtualiza, SBExp, SBBackup, SBRestore, ImageContinua, SButtonCancelar}) {
        // The fill lets the palette colour set by pinta show behind the button, and the event
        // filter tells this window when the mouse comes over it.
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
    }
    acoes->addStretch();
    acesso->addLayout(acoes);
    acesso->addStretch();

    PanelInforma = nomeado(new QFrame(this), "PanelInforma");
    auto *informa = new QVBoxLayout(PanelInforma);
    MemoInforma = nomeado(new QPlainTextEdit(PanelInforma), "MemoInforma");
    MemoInforma->setReadOnly(true);
    // Keeps the hint text out of the Tab order and out of the walk made by focaProximo.
    MemoInforma->setFocusPolicy(Qt::NoFocus);
    MemoInforma->setFixedWidth(190);
    informa->addWidget(MemoInforma);
    meio->addWidget(PanelInforma);
    raiz->addLayout(meio, 1);

    auto *rodape = new QHBoxLayout;
    StatusBarMensagem = nomeado(new QLabel(this), "StatusBarMensagem");
    StatusBarMensagem->setFrameShape(QFrame::StyledPanel);
    LabeltotInstal = nomeado(new QLabel(this), "LabeltotInstal");
    rodape->addWidget(StatusBarMensagem, 1);
    rodape->addWidget(new QLabel(QStringLiteral("Bancos listados:"), this));
    rodape->addWidget(LabeltotInstal);
    raiz->addLayout(rodape);

    // The inner lambda takes no parameters, so it fits signals of different signatures and their
    // arguments are dropped. The item and column of itemClicked, for example, do not arrive; the
    // tree handlers ask TW_Items for its current item instead.
    auto acao = [](const std::function<void()> &f) { return [f] { krd::runAction(f); }; };
    connect(SBPesquisa, &QPushButton::clicked, this, acao([this] { SBPesquisaClick(); }));
    connect(SBAtualiza, &QPushButton::clicked, this, acao([this] { SBAtualizaClick(); }));
    connect(SBExp, &QPushButton::clicked, this, acao([this] { SBExpClick(); }));
    connect(OrdenarMapa1, &QAction::triggered, this, acao([this] { OrdenarMapa1Click(); }));
    connect(SelecionarBanco1, &QAction::triggered, this, acao([this] { SelecionarBanco1Click(); }));
    connect(ComboBoxEstado, &QComboBox::currentTextChanged, this, acao([this] { ComboBoxEstadoChange(); }));
    connect(TW_Items, &QTreeWidget::currentItemChanged, this, acao([this] { TW_ItemsChange(); }));
    connect(TW_Items, &QTreeWidget::itemClicked, this, acao([this] { TW_ItemsClick(); }));
    connect(TW_Items, &QTreeWidget::itemDoubleClicked, this, acao([this] { TW_ItemsDblClick(); }));
    connect(ImageContinua, &QPushButton::clicked, this, acao([this] { ImageContinuaClick(); }));
    connect(SButtonCancelar, &QPushButton::clicked, this, acao([this] { SButtonCancelarClick(); }));
    // Comes last because it receives the button column and both menus, which have to exist by
    // then.
    montaOpcoes(botoes, banco, ajuda);
}

void TFrm_Acesso::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the page or read the map again.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_Acesso::reject()
{
    // A backup or restore in course ends first; the launcher closes after it.
    if (krd::OperacaoLonga *operacao = krd::OperacaoLonga::emCurso()) {
        // Whatever the answer, this call does not close the window. On yes the running operation
        // receives the launcher and closes it later; on no everything goes on as before.
        if (krd::Mensagem(1,
                          QStringLiteral("Há um processamento em andamento.\nDeseja interrompê-lo e sair do "
                                         "sistema?")) == krd::mrYes)
            operacao->interrompeEFecha(this);
        return;
    }
    // A successful login leaves through accept() and does not pass here. The flag guards against
    // ending the program when a login has already been completed.
    if (!AcessoConcluido)
        encerra();
    TFrm_Pai::reject();
}

void TFrm_Acesso::encerra()
{
    if (encerraAplicacao)
        encerraAplicacao();
}

// The complete text is the key. A map with the same refused lines warns once in the launcher's
// life, even across several shows, while a different set of refused lines gives a new text and is
// shown again.
void TFrm_Acesso::avisaUmaVez(int tipo, const QString &texto)
{
    if (m_avisados.contains(texto))
        return;
    m_avisados << texto;
    krd::Mensagem(tipo, texto);
}

void TFrm_Acesso::FormShow()
{
    // The same launcher can be shown again after a login, so the result of the previous round is
    // dropped first.
    AcessoConcluido = false;
    Memo_Adap_NovaEstrutura.clear();
    PageControlOPCOES->setCurrentWidget(TSPesquisa);
    // The refresh rebuilds KRDMAP.TMP before reading it.
    SBAtualizaClick();
    // Reached only if the refresh did not throw; after a missing map the title, the hint and the
    // focus are left alone.
    ativaPagina(TSPesquisa, QStringLiteral("Pasta de Trabalho"));
    EditLoc->setFocus();
}

// Builds the temporary map in three steps: read FP0000.BNC, parse it with the municipality names,
// write the records for the chosen state to KRDMAP.TMP. It must run again whenever the state
// changes, because the filter is already applied to what is written.
void TFrm_Acesso::KRDMAP_TMP()
{
    if (!Frm_Principal)
        return;
    const QString exe = pastaExe();
    const QString fonte = xbase::resolvePath(exe, QStringLiteral("FP0000.BNC"));
    QStringList linhas;
    if (!krd::LeArquivoMapa(fonte, linhas)) {
        krd::Mensagem(6, kMapaNaoEncontrado);
        // The default exit only queues the quit and returns, so the exception is what stops the
        // caller from going on to LeArquivo without a map.
        encerra();
        throw krd::SilentAbort();
    }
    krd::TabelaMunicipios municipios;
    QString erro;
    // A missing municipality table is not fatal: the operator is warned and the records are built
    // with the names found in the map itself.
    if (!krd::LeMunicipios(exe, municipios, &erro))
        avisaUmaVez(4, erro + QStringLiteral("\nOs municípios são listados com os nomes do mapa."));
    const krd::FonteMapa lido = krd::LeFonteMapa(linhas, municipios);
    if (!lido.recusadas.isEmpty())
        avisaUmaVez(4, listaRecusadas(fonte, lido.recusadas));
    krd::GravaArquivoMapa(xbase::resolvePath(exe, QStringLiteral("KRDMAP.TMP")),
                          krd::MontaMapaTemporario(lido.registros, ComboBoxEstado->currentText()));
}

// Replaces everything derived from the map: tree, hidden lists, record count and pending folder
// changes. All of it is cleared before the file is read, so a failed read leaves an empty
// launcher, not a mixture of two maps.
void TFrm_Acesso::LeArquivo()
{
    Memo_Adap_NovaEstrutura.clear();
    ListItems->clear();
    ListPath->clear();
    TW_Items->clear();
    // The number in this text indexes the hidden lists, which are about to be refilled; a text
    // kept from the previous map could select a different entry.
    TituloSelecionado.clear();
    if (!Frm_Principal)
        return;
    OpenDialogKrd.FileName = Frm_Principal->NovaEstrutura
                                 ? xbase::resolvePath(pastaExe(), QStringLiteral("KRDMAP.TMP"))
                                 : xbase::resolvePath(shell::resolveCase(Frm_Principal->PastaPrograma),
                                                      QStringLiteral("KRDD9999.PH"));
    QStringList linhas;
    if (!krd::LeArquivoMapa(OpenDialogKrd.FileName, linhas)) {
        krd::Mensagem(6, kMapaNaoEncontrado);
        encerra();
        throw krd::SilentAbort();
    }
    const krd::LeituraMapa m = krd::LeMapa(linhas, ComboBoxEstado->currentText());
    ListItems->addItems(m.ListItems);
    ListPath->addItems(m.ListPath);
    RegistrosOrdena = m.registrosOrdena;
    Memo_Adap_NovaEstrutura = m.adaptacao;
    adicionaNos(TW_Items, nullptr, m.raizes);
    TW_Items->expandAll();
    // ArvoreExpandida is false while the tree is expanded; SBExpClick reads it as "the next click
    // expands". Flag and label have to change together.
    ArvoreExpandida = false;
    SBExp->setText(kContrair);
    LabeltotInstal->setText(QString::number(m.entradasMostradas));
    // Runs last because it may rename folders and call LeArquivo again, which replaces everything
    // filled above.
    AdaptaPastasCamara();
}

// Old chamber folders (CM0n) are renamed to the new numbering (CM4n) at every reading of the map, and the map
// follows. A folder is never renamed over an existing one; a rename that fails is reported and the map keeps
// that entry, so the next reading tries again.
void TFrm_Acesso::AdaptaPastasCamara()
{
    const auto pendentes = krd::AdaptacoesPendentes(Memo_Adap_NovaEstrutura, existeGravado);
    if (pendentes.isEmpty())
        return;
    QStringList falhas;
    bool adaptou = false;
    for (const auto &a : pendentes) {
        // A municipality folder with no local path is passed over and not counted as a failure.
        const QString municipio = shell::pathMap().toLocal(a.pastaMunicipio);
        if (municipio.isEmpty())
            continue;
        const QString de = shell::resolveCase(municipio + QLatin1Char('/') + a.de);
        const QString para = municipio + QLatin1Char('/') + a.para;
        // The target is tested in the form resolveCase returns, while the rename below uses the
        // name as composed. An existing target is reported and left untouched.
        if (QFileInfo::exists(shell::resolveCase(para)))
            falhas << para + QStringLiteral(" já existe");
        else if (!QDir().rename(de, para))
            falhas << de + QStringLiteral(" não pôde ser renomeada");
        else
            adaptou = true;
    }
    if (adaptou) {
        const QString mapa = xbase::resolvePath(pastaExe(), QStringLiteral("KRD.MAP"));
        QStringList linhas;
        if (krd::LeArquivoMapa(mapa, linhas))
            krd::GravaArquivoMapa(mapa, krd::AdaptaLinhasMapa(linhas));
    }
    // Failures are gathered and shown in one message, so several folders do not mean several
    // dialogs.
    if (!falhas.isEmpty())
        krd::Mensagem(6,
                      QStringLiteral("Pastas de Câmara não adaptadas:\n") + falhas.join(QLatin1Char('\n')));
    // Reading again shows the new folder names and comes back into this method. The recursion
    // continues only after at least one successful rename, so folders that merely fail cannot keep
    // it going.
    if (adaptou)
        LeArquivo();
}

void TFrm_Acesso::SBAtualizaClick()
{
    if (!Frm_Principal)
        return;
    const QString ph =
        xbase::resolvePath(shell::resolveCase(Frm_Principal->PastaPrograma), QStringLiteral("KRDD9999.PH"));
    // The old structure has no step that builds its map, so the file must already be there. In the
    // new structure KRDMAP_TMP makes the same check on its own source.
    if (!Frm_Principal->NovaEstrutura && !QFileInfo::exists(ph)) {
        krd::Mensagem(6, kMapaNaoEncontrado);
        encerra();
        throw krd::SilentAbort();
    }
    if (Frm_Principal->NovaEstrutura)
        KRDMAP_TMP();
    LeArquivo();
}

// Sorts FP0000.BNC in place. Each check that can refuse comes before the single write at the end,
// so a refusal leaves the file as it was. It throws instead of returning, which also stops
// OrdenarMapa1Click before it announces success.
void TFrm_Acesso::Bt_OrdenaMapaClick()
{
    const QString fonte = xbase::resolvePath(pastaExe(), QStringLiteral("FP0000.BNC"));
    QStringList linhas;
    if (!krd::LeArquivoMapa(fonte, linhas)) {
        krd::Mensagem(6, QStringLiteral("Mapa não encontrado: ") + fonte);
        throw krd::SilentAbort();
    }
    krd::TabelaMunicipios municipios;
    // No error text is requested, and the result does not stop the sort.
    krd::LeMunicipios(pastaExe(), municipios, nullptr);
    krd::FonteMapa lido = krd::LeFonteMapa(linhas, municipios);
    // Rewriting a map with lines it could not read would lose them.
    if (!lido.recusadas.isEmpty()) {
        krd::Mensagem(6,
                      listaRecusadas(fonte, lido.recusadas) + QStringLiteral("\nO mapa não foi ordenado."));
        throw krd::SilentAbort();
    }
    // Records are marked with the help of existeGravado, so the outcome depends on which folders
    // can be reached from this machine at this moment.
    krd::MarcaRegistrosOrdenacao(lido.registros, existeGravado);
    const QStringList ordenado = krd::MontaMapaOrdenado(lido.registros);
    // No folder found at all is a wrong drive mapping far more often than an empty installation.
    if (ordenado.isEmpty()) {
        krd::Mensagem(6, QStringLiteral("Nenhuma pasta de banco de dados do mapa foi encontrada. "
                                        "Verifique o mapeamento das unidades; o mapa não foi alterado."));
        throw krd::SilentAbort();
    }
    krd::GravaArquivoMapa(fonte, ordenado);
}

void TFrm_Acesso::OrdenarMapa1Click()
{
    // The count comes from the last LeArquivo, so this test concerns the map as shown and does not
    // read the file again.
    if (RegistrosOrdena == 0) {
        krd::Mensagem(6, QStringLiteral("Lista de Base de Dados Vazia !!!"));
        return;
    }
    // The program ends after the sort: the operator confirms it first.
    if (krd::Mensagem(1, QStringLiteral("A Lista de Base de Dados será ordenada e o Sistema será fechado. "
                                        "Deseja continuar?")) != krd::mrYes)
        return;
    // If the sort gives up it throws, and the closing message and the exit below are skipped: the
    // program stays open with its map unchanged.
    Bt_OrdenaMapaClick();
    krd::Mensagem(3, QStringLiteral("Lista de Base de Dados Ordenada, Sua Aplicação será Fechada !!!"));
    encerra();
}

// Rows starting with * or # are titles; other rows are entries, including one with an empty text.
// A null item is not an entry, so callers can pass currentItem() unchecked.
bool TFrm_Acesso::ehEntrada(const QTreeWidgetItem *item) const
{
    if (!item)
        return false;
    const QString t = item->text(0);
    return !t.startsWith(QLatin1Char('*')) && !t.startsWith(QLatin1Char('#'));
}

void TFrm_Acesso::TW_ItemsChange()
{
    QTreeWidgetItem *item = TW_Items->currentItem();
    // There is no current item when the tree has been emptied; the last status text then stays.
    if (!item)
        return;
    TituloSelecionado = item->text(0);
    StatusBarMensagem->setText(TituloSelecionado);
    // Changes only when a * row becomes current, and the asterisk is kept in the stored text.
    if (TituloSelecionado.startsWith(QLatin1Char('*')))
        MunicipioSelecionado = TituloSelecionado;
}

// A click on the row that is already current emits no change signal, so the text is taken again
// here. Titles are ignored.
void TFrm_Acesso::TW_ItemsClick()
{
    QTreeWidgetItem *item = TW_Items->currentItem();
    if (ehEntrada(item))
        TituloSelecionado = item->text(0);
}

void TFrm_Acesso::TW_ItemsDblClick()
{
    QTreeWidgetItem *item = TW_Items->currentItem();
    if (!item)
        return;
    if (!ehEntrada(item)) {
        krd::Mensagem(4, QStringLiteral("Você Selecionou um Título!!!! selecione um Ítem"));
        throw krd::SilentAbort();
    }
    // Only the page changes here; whether the selection leads to a valid entry is checked when
    // Continue is pressed.
    ativaPagina(TSCAESSO, QStringLiteral("Acesso ao Sistema"));
}

void TFrm_Acesso::SBExpClick()
{
    if (ArvoreExpandida) {
        TW_Items->expandAll();
        SBExp->setText(kContrair);
        ArvoreExpandida = false;
    } else {
        TW_Items->collapseAll();
        SBExp->setText(kExpandir);
        ArvoreExpandida = true;
    }
}

void TFrm_Acesso::SBPesquisaClick()
{
    ativaPagina(TSPesquisa, QStringLiteral("Localizar Pasta de Trabalho"));
    EditLoc->setFocus();
}

void TFrm_Acesso::SelecionarBanco1Click()
{
    EditLoc->setFocus();
}

void TFrm_Acesso::ComboBoxEstadoChange()
{
    if (!Frm_Principal)
        return;
    // KRDMAP.TMP holds only the records of the state it was written for, so it is rewritten before
    // being read under the new filter.
    if (Frm_Principal->NovaEstrutura)
        KRDMAP_TMP();
    LeArquivo();
}

// Follows Qt's circular focus chain to the next control that accepts Tab, is enabled and would be
// visible inside this window, which skips controls on the other pages. If none qualifies, the walk
// comes back to the starting control and focuses that one. A null start does nothing.
void TFrm_Acesso::focaProximo(QWidget *atual)
{
    if (QWidget *proximo = atual ? atual->nextInFocusChain() : nullptr) {
        while (proximo != atual && (!(proximo->focusPolicy() & Qt::TabFocus) || !proximo->isVisibleTo(this) ||
                                    !proximo->isEnabled()))
            proximo = proximo->nextInFocusChain();
        proximo->setFocus(Qt::TabFocusReason);
    }
}

// The key is passed by reference, and setting it to a null QChar marks it as consumed. Esc and
// Enter are both taken this way, so neither reaches the dialog's default handling; Enter then acts
// according to the focused control.
void TFrm_Acesso::FormKeyPress(QWidget *focused, QChar &key)
{
    if (key == QChar(0x1b)) {
        key = QChar();
        return;
    }
    if (key != QLatin1Char('\r'))
        return;
    key = QChar();
    if (focused == EditLoc) {
        const QString procura = EditLoc->text();
        // With nothing to search for, Enter simply moves on like Tab.
        if (procura.isEmpty() || procura == EditLoc->placeholderText()) {
            focaProximo(EditLoc);
            return;
        }
        ArvoreExpandida = false;
        SBExp->setText(kContrair);
        const QString alvo = procura.toUpper();
        // The iterator goes from the top, each parent before its children, and stops at the first
        // row containing the text, titles included. Both sides are in upper case, so "camara"
        // finds "CAMARA". Searching the same text again gives the same row, as the search does not
        // start from the current one.
        for (QTreeWidgetItemIterator it(TW_Items); *it; ++it) {
            if ((*it)->text(0).toUpper().contains(alvo)) {
                // Opens every ancestor of the match, since a row under a collapsed parent could
                // not be seen.
                for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                    p->setExpanded(true);
                // Making the row current also fires TW_ItemsChange, which updates the status bar.
                TW_Items->setCurrentItem(*it);
                TW_Items->scrollToItem(*it);
                TW_Items->setFocus();
                TituloSelecionado = (*it)->text(0);
                return;
            }
        }
        krd::Mensagem(6, procura + QStringLiteral(" não encontrado"));
        EditLoc->setFocus();
        focaProximo(EditLoc);
        return;
    }
    // Enter in the password (the login page's last field) is the Continue button.
    if (focused && focused->objectName() == QLatin1String("edt_sen") &&
        PageControlOPCOES->currentWidget() == TSCAESSO) {
        // click() emits the button's signal, so this path goes through the same krd::runAction
        // wrapper as the mouse, and a disabled button does nothing.
        ImageContinua->click();
        return;
    }
    if (focused == TW_Items) {
        QTreeWidgetItem *item = TW_Items->currentItem();
        if (!item)
            return;
        if (!ehEntrada(item)) {
            item->setExpanded(NoExpandido);
            NoExpandido = !NoExpandido;
        } else {
            ativaPagina(TSCAESSO, QStringLiteral("Acesso ao Sistema"));
        }
        return;
    }
    focaProximo(focused);
}

// The page has to change before AtualizaMemo runs, because the hint is chosen from the stack's
// current page.
void TFrm_Acesso::ativaPagina(QWidget *pagina, const QString &titulo)
{
    PageControlOPCOES->setCurrentWidget(pagina);
    PanelTitulo->setText(titulo);
    AtualizaMemo();
}

void TFrm_Acesso::AtualizaMemo()
{
    PanelInforma->show();
    // Cleared first, so a page without a hint of its own, such as TSBACKUP, does not show the
    // previous page's text.
    MemoInforma->clear();
    QWidget *ativa = PageControlOPCOES->currentWidget();
    QStringList linhas;
    if (ativa == TSCRIARPASTA)
        linhas = {"", "", " Cria uma pasta com ", " os dados", " selecionados"};
    else if (ativa == TSCAESSO)
        linhas = {"", " Digite o nome do", " usuário e a senha ", " para acesso ao", " sistema"};
    else if (ativa == TSOpcoes)
        linhas = {"", "", " Selecione a versão ", " do sistema que", " deseja abrir"};
    else if (ativa == TSRestore)
        linhas = {"", "", " Restaura uma cópia", " de", " segurança", " dos dados"};
    else if (ativa == TSALTCONFIG)
        linhas = {"", "", " Altera as", " configurações dos", " arquivos"};
    else if (ativa == TSPesquisa)
        linhas = {"", "", " Selecione a base ", " de dados que deseja ", " operar"};
    if (!linhas.isEmpty())
        MemoInforma->setPlainText(linhas.join(QLatin1Char('\n')));
}

// Turns the selected text into an entry. If NumeroDoItem yields "3", row 3 of both lists is taken,
// counting from 0. Text that is not a number, a negative value or an index beyond either list
// returns the default Entrada, whose numero is -1.
TFrm_Acesso::Entrada TFrm_Acesso::entradaSelecionada() const
{
    Entrada e;
    bool ok = false;
    const int n = krd::NumeroDoItem(TituloSelecionado).toInt(&ok);
    if (!ok || n < 0 || n >= ListItems->count() || n >= ListPath->count())
        return e;
    e.numero = n;
    e.titulo = ListItems->item(n)->text();
    e.linhaComando = ListPath->item(n)->text();
    return e;
}

void TFrm_Acesso::ImageContinuaClick()
{
    const Entrada e = entradaSelecionada();
    if (e.numero < 0) {
        krd::Mensagem(3, QStringLiteral("O Banco de dados não foi selecionado"));
        throw krd::SilentAbort();
    }
    // Without a callback, or when the login is refused, the launcher stays on its current page and
    // the operator can try again.
    if (!loginRequested || !loginRequested(e))
        return;
    // Set before accept() so that the login already counts as complete while the window closes.
    AcessoConcluido = true;
    accept();
}

void TFrm_Acesso::SButtonCancelarClick()
{
    // Returns to the tree without clearing the selection, so Continue would still find the same
    // entry.
    ativaPagina(TSPesquisa, QStringLiteral("Pasta de Trabalho"));
}

// The colours are the main window's; without one the buttons keep the style's.
void TFrm_Acesso::AtualizaCoresdoFoco()
{
    if (!Frm_Principal)
        return;
    // Includes the option buttons, so montaTela must have finished, montaOpcoes included, before
    // any colours are applied.
    for (QPushButton *b : {SBPesquisa, SBAtualiza, SBExp, SBBackup, SBRestore, SBCriarPasta, SBOpcoes,
                           SBAtualizaConfig, SBAjuda})
        pinta(b, Frm_Principal->CorBotao);
    for (QPushButton *b : {ImageContinua, SButtonCancelar})
        pinta(b, Frm_Principal->CorDesmarcado);
}

void TFrm_Acesso::BotaoMouseMove(QPushButton *botao)
{
    // Resets all the buttons before highlighting one, which is how the previous highlight goes
    // away. Leave events are not handled, so a button keeps its colour until the mouse reaches
    // another one.
    AtualizaCoresdoFoco();
    if (!Frm_Principal)
        return;
    const bool login = botao == ImageContinua || botao == SButtonCancelar;
    pinta(botao, login ? Frm_Principal->CorMarcado : Frm_Principal->CorRealce);
}

// Only observes: the event goes on to the base class, so clicks and the button's own hover drawing
// are unaffected.
bool TFrm_Acesso::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        if (auto *botao = qobject_cast<QPushButton *>(watched))
            BotaoMouseMove(botao);
    return TFrm_Pai::eventFilter(watched, event);
}
