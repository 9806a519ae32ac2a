/*
 * Edits the legend of marks held in a shared text file: its lines are parsed into three in-memory
 * tables, changed in grids and written back as a whole. Posts and deletes raise m_legendaAlterada,
 * a completed load or save lowers it, and closeEvent combines it with the tables' edit state to
 * decide whether to ask. The bytes read at load stay in m_lido so that a save can notice a file
 * changed meanwhile. Tag has to be set before the window is shown, because FormShow chooses there
 * between maintenance and the picker of one section.
 */
#include "registry/frm_manutleg.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/principal.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"
#include "ui/base/vcl_color.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lg = krd::legenda;

namespace {

// VCL colours are laid out as 0x00BBGGRR, so 0x00F0CAA6 is red A6, green CA, blue F0. They go
// through krd::vclColor before Qt uses them; read as RGB, red and blue would be swapped.
constexpr quint32 clMoneyGreen = 0x00C0DCC0;
constexpr quint32 clSkyBlue = 0x00F0CAA6;
constexpr quint32 clInfoBk = 0x00E1FFFF;

// The title is held as UTF-8 bytes and has to be decoded with QString::fromUtf8, or its accents
// are lost.
struct Modo {
    const char *titulo;
    quint32 cor;
};
// By Tag 1-3; the same row titles the page in maintenance mode.
const Modo kModos[] = {
    {"Descrição de Marcas Utilizadas nos Servidores", clMoneyGreen},
    {"Descrição de Marcas Utilizadas nas Lotações", clSkyBlue},
    {"Descrição de Marcas Utilizadas nos Cargos", clInfoBk},
};

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Raw bytes, with no decoding, so that two readings can be compared exactly. A file that cannot be
// opened gives the same empty array as an empty file.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TFrm_ManutLeg::TFrm_ManutLeg(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_ManutLeg"));
    setWindowTitle(QStringLiteral("Legenda de Marcas"));
    // The tables get their fields and hooks before montaTela binds the grids to them.
    preparaTabela(CDS_Cargos, QStringLiteral("Marca dos Cargos com ERRO"));
    preparaTabela(CDS_LOTACAO, QStringLiteral("Marca das Lotações com ERRO"));
    preparaTabela(CDS_FUNCIONARIOS, QStringLiteral("Marca dos Funcionários com ERRO "));
    montaTela();
}

TFrm_ManutLeg::~TFrm_ManutLeg() = default;

// Creates the two text columns and the hooks shared by the three tables. The hooks outlive this
// call, so the message text is captured by copy and not through the reference parameter.
void TFrm_ManutLeg::preparaTabela(ds::MemDataSet &tabela, const QString &erro)
{
    tabela.addFieldDef(QStringLiteral("Marca"), ds::FieldType::String, lg::kLarguraMarca);
    tabela.addFieldDef(QStringLiteral("Descricao"), ds::FieldType::String, lg::kLarguraDescricao);
    tabela.createDataSet();
    tabela.fieldByName(QStringLiteral("Descricao"))->setDisplayLabel(QStringLiteral("Descrição"));
    // A row with an empty mark or description is reported and posted all the same: the loader relies on it.
    tabela.beforePost = [erro](ds::DataSet &d) {
        ds::Field *marca = d.fieldByName(QStringLiteral("Marca"));
        ds::Field *descricao = d.fieldByName(QStringLiteral("Descricao"));
        // Trimming comes before the test, so a mark made only of spaces counts as empty.
        marca->setAsString(marca->asString().trimmed());
        descricao->setAsString(descricao->asString().trimmed());
        if (marca->asString().isEmpty() || descricao->asString().isEmpty())
            krd::Mensagem(3, erro);
    };
    // The rows posted by the loader raise this flag too, which is why MontarTabela lowers it as
    // its last step.
    tabela.afterPost = [this](ds::DataSet &) { m_legendaAlterada = true; };
    tabela.afterDelete = [this](ds::DataSet &) { m_legendaAlterada = true; };
}

void TFrm_ManutLeg::montaTela()
{
    resize(560, 420);
    auto *raiz = new QVBoxLayout(this);
    PanelTitulo = nomeado(new QLabel(this), "PanelTitulo");
    PanelTitulo->setAlignment(Qt::AlignCenter);
    PanelTitulo->setAutoFillBackground(true);
    PanelTitulo->setMinimumHeight(28);
    raiz->addWidget(PanelTitulo);

    PageControl1 = nomeado(new QTabWidget(this), "PageControl1");
    raiz->addWidget(PageControl1, 1);

    // Builds one tab: grid, button row and object names. The widgets are stored through the
    // pointers received, so both arrays must follow the order of the captions: insert, post,
    // cancel, delete.
    auto pagina = [this](const char *nome, const QString &rotulo, ds::DataSource *fonte, const char *grade,
                         krd::DBGrid *&dbgrid, const char *nomes[4], QPushButton **botoes[4]) {
        auto *p = nomeado(new QWidget(PageControl1), nome);
        auto *l = new QVBoxLayout(p);
        dbgrid = nomeado(new krd::DBGrid(p), grade);
        dbgrid->setDataSource(fonte);
        // The description (up to 100 characters) takes the width the short mark leaves.
        dbgrid->horizontalHeader()->setStretchLastSection(true);
        l->addWidget(dbgrid, 1);
        auto *linha = new QHBoxLayout;
        static const char *rotulos[4] = {"&Incluir", "&Gravar", "&Cancelar", "&Excluir"};
        for (int i = 0; i < 4; ++i) {
            *botoes[i] = nomeado(new QPushButton(QString::fromUtf8(rotulos[i]), p), nomes[i]);
            linha->addWidget(*botoes[i]);
        }
        l->addLayout(linha);
        PageControl1->addTab(p, rotulo);
        return p;
    };
    // The numbers in the button names do not follow their roles: here BitBtn11 posts and BitBtn2
    // deletes. Names and addresses must stay in step, position by position.
    const char *nc[4] = {"BitBtn1", "BitBtn11", "BitBtn3", "BitBtn2"};
    QPushButton **bc[4] = {&BitBtn1, &BitBtn11, &BitBtn3, &BitBtn2};
    TS_Cargos = pagina("TS_Cargos", QStringLiteral("Cargos"), &DS_CARGOS, "DBGrid1", DBGrid1, nc, bc);
    const char *nl[4] = {"BitBtn5", "BitBtn6", "BitBtn7", "BitBtn8"};
    QPushButton **bl[4] = {&BitBtn5, &BitBtn6, &BitBtn7, &BitBtn8};
    TS_Lotacoes = pagina("TS_Lotacoes", QStringLiteral("Lotações"), &DS_LOTACAO, "DBGrid2", DBGrid2, nl, bl);
    const char *nf[4] = {"BitBtn9", "BitBtn10", "BitBtn12", "BitBtn13"};
    QPushButton **bf[4] = {&BitBtn9, &BitBtn10, &BitBtn12, &BitBtn13};
    TS_Funcionarios =
        pagina("TS_Funcionarios", QStringLiteral("Servidores"), &DS_FUNCIONARIOS, "DBGrid3", DBGrid3, nf, bf);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    Bt_Selecionar = nomeado(new QPushButton(QStringLiteral("&Selecionar"), this), "Bt_Selecionar");
    BitBtn4 = nomeado(new QPushButton(QStringLiteral("Gravar e &Fechar"), this), "BitBtn4");
    rodape->addWidget(Bt_Selecionar);
    rodape->addWidget(BitBtn4);
    raiz->addLayout(rodape);
    // Stays hidden in maintenance; FormShow reveals it when Tag is 1 to 3.
    Bt_Selecionar->hide();

    Sair1 = nomeado(new QAction(QStringLiteral("Sair"), this), "Sair1");
    addAction(Sair1);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    krd::noAutoDefault(this);

    // Wraps a handler so that it runs inside krd::runAction. The function is captured by value
    // because the connection lives on after montaTela returns.
    auto acao = [](const std::function<void()> &f) { return [f] { krd::runAction(f); }; };
    const struct {
        ds::MemDataSet *tabela;
        krd::DBGrid *grade;
        QPushButton *incluir, *gravar, *cancelar, *excluir;
    } paginas[] = {{&CDS_Cargos, DBGrid1, BitBtn1, BitBtn11, BitBtn3, BitBtn2},
                   {&CDS_LOTACAO, DBGrid2, BitBtn5, BitBtn6, BitBtn7, BitBtn8},
                   {&CDS_FUNCIONARIOS, DBGrid3, BitBtn9, BitBtn10, BitBtn12, BitBtn13}};
    // The lambdas below copy the table and grid pointers and never hold a reference to p, since
    // this array is gone when montaTela ends.
    for (const auto &p : paginas) {
        ds::MemDataSet *t = p.tabela;
        auto editando = [t] { return t->state() == ds::State::Edit || t->state() == ds::State::Insert; };
        connect(p.incluir, &QPushButton::clicked, this, acao([t, grade = p.grade] {
                    t->append();
                    grade->setFocus(); // the operator types the new mark at once
                }));
        // Posting or cancelling is attempted only while a row is being edited or inserted;
        // otherwise the click does nothing.
        connect(p.gravar, &QPushButton::clicked, this, acao([t, editando] {
                    if (editando())
                        t->post();
                }));
        connect(p.cancelar, &QPushButton::clicked, this, acao([t, editando] {
                    if (editando())
                        t->cancel();
                }));
        connect(p.excluir, &QPushButton::clicked, this, acao([t] {
                    if (t->isEmpty())
                        return;
                    const QString marca = t->fieldByName(QStringLiteral("Marca"))->asString();
                    if (krd::Mensagem(1, QStringLiteral("Confirma a exclusão da marca \"") + marca +
                                             QStringLiteral("\"?")) == krd::mrYes)
                        t->remove();
                }));
    }
    // Connected after the tabs were added, so the page change caused by adding the first tab does
    // not reach the handler. FormShow sets the first title itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, acao([this] { PageControl1Change(); }));
    connect(BitBtn4, &QPushButton::clicked, this, acao([this] { BitBtn4Click(); }));
    connect(Bt_Selecionar, &QPushButton::clicked, this, acao([this] { Bt_SelecionarClick(); }));
    connect(Sair1, &QAction::triggered, this, acao([this] { Sair1Click(); }));
}

void TFrm_ManutLeg::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would reload the file and throw away the edits in the
    // tables.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

// The folder is taken from the first status panel of the main window. Without a main window the
// result is empty, which loading and saving both treat as a missing file.
QString TFrm_ManutLeg::pastaDados() const
{
    return Frm_Principal ? Frm_Principal->painelStatus(0) : QString();
}

// Expects 1, 2 or 3 and does not check it: the value less one indexes kModos. The Window colour
// shows only because montaTela turned on the label's automatic background fill.
void TFrm_ManutLeg::aplicaModo(int modo)
{
    const Modo &m = kModos[modo - 1];
    PanelTitulo->setText(QString::fromUtf8(m.titulo));
    QPalette p = PanelTitulo->palette();
    p.setColor(QPalette::Window, krd::vclColor(m.cor));
    PanelTitulo->setPalette(p);
}

void TFrm_ManutLeg::FormShow()
{
    if (Tag >= 1 && Tag <= 3) {
        // Ordered by Tag and not by tab position: Tag 1 takes index 0, the servants, although that
        // tab was added last.
        QWidget *paginas[] = {TS_Funcionarios, TS_Lotacoes, TS_Cargos};
        PageControl1->setCurrentWidget(paginas[Tag - 1]);
        PageControl1->tabBar()->hide(); // only the chosen section can be used
        // Needed here because PageControl1Change returns at once in picker mode, so the page
        // switch above does not set the title.
        aplicaModo(Tag);
        Bt_Selecionar->show();
    } else {
        PageControl1Change();
        // Centred across the available screen area, at a fixed height. With an area 1920 wide
        // starting at 0 and a window 560 wide, x is (1920 - 560) / 2 = 680.
        if (const QScreen *tela = QGuiApplication::primaryScreen())
            move(tela->availableGeometry().x() + (tela->availableGeometry().width() - width()) / 2, 50);
    }
    // Comes last because it may close the window when the file is missing.
    MontarTabela();
}

void TFrm_ManutLeg::PageControl1Change()
{
    if (Tag >= 1 && Tag <= 3)
        return;
    QWidget *atual = PageControl1->currentWidget();
    // Translates the visible page into the numbering of Tag, so both modes share the same row of
    // kModos.
    aplicaModo(atual == TS_Funcionarios ? 1 : atual == TS_Lotacoes ? 2 : 3);
}

void TFrm_ManutLeg::MontarTabela()
{
    const QString caminho = lg::caminhoArquivo(pastaDados());
    if (pastaDados().isEmpty() || !QFile::exists(caminho)) {
        krd::Mensagem(3, QStringLiteral("Arquivo de Legenda não Encontrado Contate o Suporte"));
        m_lidoValido = false;
        // There is nothing to save, so the close that follows must not ask.
        m_fechaSemPerguntar = true;
        close();
        return;
    }
    // The bytes are read before the lines on purpose. If another station saves between the two
    // readings, m_lido holds the older content and the next save asks; in the reverse order that
    // change would go unnoticed.
    m_lido = conteudo(caminho);
    m_lidoValido = true;
    MemoLEG = krd::imp::leArquivo(caminho);
    // Emptied first because GERARTABELA only appends and skips marks already present; on a second
    // load the old rows would otherwise win over the file.
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        t->emptyDataSet();
    GERARTABELA(lg::cabecalho(lg::Secao::Servidores));
    GERARTABELA(lg::cabecalho(lg::Secao::Lotacoes));
    GERARTABELA(lg::cabecalho(lg::Secao::Cargos));
    // Appending leaves each table on its last row, so the grids are brought back to the top.
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        t->first();
    m_legendaAlterada = false;
}

// Compares whole header texts; a text that is none of the three gives nullptr, which GERARTABELA
// reports as a file error.
ds::MemDataSet *TFrm_ManutLeg::tabelaDaSecao(const QString &cabecalho)
{
    if (cabecalho == lg::cabecalho(lg::Secao::Cargos))
        return &CDS_Cargos;
    if (cabecalho == lg::cabecalho(lg::Secao::Lotacoes))
        return &CDS_LOTACAO;
    if (cabecalho == lg::cabecalho(lg::Secao::Servidores))
        return &CDS_FUNCIONARIOS;
    return nullptr;
}

void TFrm_ManutLeg::GERARTABELA(const QString &cabecalho)
{
    if (MemoLEG.isEmpty() || MemoLEG.first().trimmed().isEmpty()) {
        krd::ShowMessage(QStringLiteral("ERRO NO ARQUIVO"));
        return;
    }
    // The header must match a whole line exactly. Data starts on the line after it and runs to the
    // first line that lg::ehFim accepts, or to the end of the file.
    const qsizetype inicio = MemoLEG.indexOf(cabecalho);
    ds::MemDataSet *tabela = tabelaDaSecao(cabecalho);
    if (inicio < 0 || !tabela) {
        krd::ShowMessage(QStringLiteral("Erro no Arquivo"));
        return;
    }
    for (qsizetype i = inicio + 1; i < MemoLEG.size() && !lg::ehFim(MemoLEG[i]); ++i) {
        const QString marca = lg::marcaDaLinha(MemoLEG[i]);
        // A repeated mark is dropped from the table only, but the next save rebuilds the file from
        // the tables and so removes it there as well.
        if (tabela->locate(QStringLiteral("Marca"), marca))
            continue; // the first occurrence of a mark wins
        tabela->append();
        tabela->fieldByName(QStringLiteral("Marca"))->setAsString(marca);
        tabela->fieldByName(QStringLiteral("Descricao"))->setAsString(lg::descricaoDaLinha(MemoLEG[i]));
        tabela->post();
    }
}

// Walks the table and then returns to the row where it stood, with the controls disabled so that
// the grid does not follow the walk. An inactive table gives an empty list.
QList<lg::Entrada> TFrm_ManutLeg::entradas(ds::DataSet &tabela)
{
    QList<lg::Entrada> lista;
    if (!tabela.active())
        return lista;
    const auto marca = QStringLiteral("Marca"), descricao = QStringLiteral("Descricao");
    const ds::Bookmark onde = tabela.bookmark();
    tabela.disableControls();
    for (tabela.first(); !tabela.eof(); tabela.next())
        lista.append({tabela.fieldByName(marca)->asString(), tabela.fieldByName(descricao)->asString()});
    // The bookmark may not be valid, for example in a table without rows, so it is tested before
    // use.
    if (tabela.bookmarkValid(onde))
        tabela.gotoBookmark(onde);
    tabela.enableControls();
    return lista;
}

bool TFrm_ManutLeg::temSemDescricao(ds::DataSet &tabela)
{
    for (const lg::Entrada &e : entradas(tabela))
        if (lg::semDescricao(e.descricao))
            return true;
    return false;
}

// All refusals come before the write, so a false result means that this call left the file as it
// was. The order is: rows without a mark, missing file, change by another station, characters that
// do not fit.
bool TFrm_ManutLeg::AtualizaLegenda()
{
    // Rows still in edit are settled first, because entradas reads what the tables hold.
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        t->checkBrowseMode();
    // A row without a mark would be written as " = " and read back as nothing.
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        for (const lg::Entrada &e : entradas(*t))
            if (e.marca.trimmed().isEmpty()) {
                krd::Mensagem(6, QStringLiteral("Existe uma linha da legenda sem marca. Informe a marca ou "
                                                "exclua a linha antes de gravar."));
                return false;
            }
    // MemoLEG is replaced even if a check below refuses the save; the tables remain the source for
    // the next attempt.
    MemoLEG = lg::montaLinhas(entradas(CDS_Cargos), entradas(CDS_LOTACAO), entradas(CDS_FUNCIONARIOS));
    const QString caminho = lg::caminhoArquivo(pastaDados());
    // Saving replaces an existing legend and does not create one. When it is gone the window
    // closes without asking, and the edits go with it.
    if (pastaDados().isEmpty() || !QFile::exists(caminho)) {
        krd::Mensagem(3, QStringLiteral("Problemas na Atualização do Arquivo de Legenda Contate o Suporte"));
        m_fechaSemPerguntar = true;
        close();
        return false;
    }
    // The folder is shared: another workstation's save since our load is not overwritten without asking.
    if (m_lidoValido && conteudo(caminho) != m_lido &&
        krd::Mensagem(1, QStringLiteral("O Arquivo de Legenda foi alterado em outra estação depois de "
                                        "aberto aqui. Deseja substituí-lo pelas alterações desta tela?")) !=
            krd::mrYes)
        return false;
    // A description Windows-1252 cannot hold would reach the file as "?": refuse before writing anything.
    QString naoGravaveis;
    // Only the list of rejected characters matters here; the converted bytes are discarded.
    krd::toCp1252(MemoLEG.join(QString()), &naoGravaveis);
    if (!naoGravaveis.isEmpty()) {
        krd::Mensagem(6, QStringLiteral("O Arquivo de Legenda não comporta os caracteres: ") + naoGravaveis);
        return false;
    }
    krd::imp::gravaArquivo(caminho, MemoLEG);
    // Read back from disk so that the next save compares against what this one wrote and does not
    // take it for another station's change.
    m_lido = conteudo(caminho);
    m_lidoValido = true;
    m_legendaAlterada = false;
    return true;
}

void TFrm_ManutLeg::BitBtn4Click()
{
    // Done before the flag is tested: a row still being typed raises m_legendaAlterada only once
    // it is posted.
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        t->checkBrowseMode();
    if (m_legendaAlterada) {
        // A refused save keeps the window and its edits.
        if (!AtualizaLegenda())
            return;
        krd::Mensagem(3, QStringLiteral("Legenda Atualizada Com Êxito"));
    }
    // By now the changes are saved or there were none, so closeEvent has nothing to ask.
    m_fechaSemPerguntar = true;
    close();
}

bool TFrm_ManutLeg::pendente() const
{
    if (m_legendaAlterada)
        return true;
    // A row in edit or insert has not reached afterPost yet, so the flag alone would miss it.
    for (const ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
        if (t->state() == ds::State::Edit || t->state() == ds::State::Insert)
            return true;
    return false;
}

void TFrm_ManutLeg::closeEvent(QCloseEvent *event)
{
    // Changes not saved are not lost without asking.
    if (!m_fechaSemPerguntar && m_lidoValido && pendente()) {
        const int resposta = krd::Mensagem(
            1, QStringLiteral("A Legenda foi alterada e não foi gravada. Deseja gravar as alterações?"));
        // Stays false unless AtualizaLegenda reports success, so a save that fails or does not
        // finish keeps the window open. Any answer other than yes closes and drops the changes.
        bool gravou = false;
        if (resposta == krd::mrYes)
            krd::runAction([&] {
                for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS})
                    t->checkBrowseMode();
                gravou = AtualizaLegenda();
            });
        if (resposta == krd::mrYes && !gravou) {
            event->ignore();
            return;
        }
    }
    // The permission is good for one close only; if the same object is shown again, it asks as
    // usual.
    m_fechaSemPerguntar = false;
    TFrm_Pai::closeEvent(event);
}

// Has to agree with the page order in FormShow, or the mark would be taken from a section other
// than the one on display. Outside picker mode there is no table.
ds::MemDataSet *TFrm_ManutLeg::tabelaDoModo()
{
    switch (Tag) {
    case 1:
        return &CDS_FUNCIONARIOS;
    case 2:
        return &CDS_LOTACAO;
    case 3:
        return &CDS_Cargos;
    default:
        return nullptr;
    }
}

void TFrm_ManutLeg::Bt_SelecionarClick()
{
    ds::MemDataSet *tabela = tabelaDoModo();
    if (!tabela || tabela->isEmpty())
        return;
    // Settles a row still in edit before its mark and description are read.
    tabela->checkBrowseMode();
    const QString marca = tabela->fieldByName(QStringLiteral("Marca"))->asString();
    if (lg::semDescricao(tabela->fieldByName(QStringLiteral("Descricao"))->asString())) {
        krd::Mensagem(4,
                      QStringLiteral("Descrição de Marca \"") + marca + QStringLiteral("\" não Informada"));
        return;
    }
    // The opener is reached through the parent widget and a line edit named EditMarca. Without
    // either, no mark is handed over, yet the window still goes on to close.
    if (QWidget *dono = parentWidget())
        if (auto *edit = dono->findChild<QLineEdit *>(QStringLiteral("EditMarca")))
            edit->setText(marca);
    // Goes through the saving close, so edits made while picking are stored too. If that save is
    // refused the window stays open, with the mark already written in the opener.
    BitBtn4Click();
}

// Leaves in steps: with a row in edit it cancels that row and stays open, and only a call that
// finds no row in edit closes the window.
void TFrm_ManutLeg::Sair1Click()
{
    for (ds::MemDataSet *t : {&CDS_Cargos, &CDS_LOTACAO, &CDS_FUNCIONARIOS}) {
        if (t->state() == ds::State::Edit || t->state() == ds::State::Insert) {
            t->cancel();
            return;
        }
    }
    close();
}
