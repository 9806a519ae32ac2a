/*
 * Builds the payroll program's main window and keeps it in step with the session state it inherits
 * from TPrincipal. The constructor makes the controls, then the menus, and publishes the window as
 * Frm_Principal. Startup then goes through abreLinhaComando, which configures the installation,
 * and mostraAcesso, which shows the login launcher. State changes come back through
 * estadoAlterado, which copies the new values into the combo, the fields and the status bar; edits
 * of the month go the other way, through setMes and alteraMesIntegracao. Menu items run under
 * krd::runAction and are enabled only while there is both a data folder and a month.
 */
#include "app/principal_window.h"

#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/tablenames.h"
#include "files/tipos_arquivos.h"
#include "kinds/registro.h"
#include "payroll/atualizacao_evento.h"
#include "payroll/calculoeventos.h"
#include "registry/frm_cadcargos.h"
#include "registry/frm_cadlotacoes.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadsubregistros.h"
#include "registry/frm_itemremuneratorio.h"
#include "registry/frm_manutleg.h"
#include "reports/tipos_relatorios.h"
#include "startup/acesso_login.h"
#include "startup/backup_acesso.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"
#include "startup/instalacao.h"
#include "startup/preparacao.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"
#include "ui/payroll/frm_atualizacao_evento.h"
#include "ui/payroll/frm_edicao_folha.h"
#include "ui/payroll/frm_folha.h"
#include "ui/payroll/frm_iniciames.h"
#include "ui/payroll/frm_procarq.h"
#include "ui/payroll/processa_ats.h"
#include "ui/payroll/recalculo_completo.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"
#include "ui/selection/frm_tempo_serv.h"
#include "ui/settings/frm_confimpressao.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Status panel that shows the working month and year; panels 0, 1 and 4 hold the folder, entity and user.
constexpr int kPainelMes = 2;

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and stored in one expression. Ownership stays with the widget's parent.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// A field that only displays session state: estadoAlterado writes it and the user cannot type in
// it.
QLineEdit *campoLeitura(QWidget *parent, const char *nome, int largura)
{
    auto *e = nomeado(new QLineEdit(parent), nome);
    e->setReadOnly(true);
    e->setFixedWidth(largura);
    return e;
}

} // namespace

// The controls come before the menus and before Frm_Principal is published, because estadoAlterado
// uses the combo, fields and panels without checking for null.
TFrm_Principal::TFrm_Principal(QWidget *parent) : QMainWindow(parent), m_mensagens(this)
{
    setObjectName(QStringLiteral("Frm_Principal"));
    setWindowTitle(QStringLiteral("KRDWin"));
    m_mensagens.setPrefixoTitulo(QStringLiteral("KRDWin"));
    criaControles();
    krd::installReportPreview();
    criaMenus();
    setFileChooser(this);
    Frm_Principal = this;
    // The 13th-salary row reads the month's INSS ceiling and IRRF brackets as the calculation loads them.
    if (DM_Cad && !DM_Cad->carregaTabelasTributos) {
        // Remembers that the loader was put there by this window; the destructor removes it only
        // in that case, and a loader already installed by someone else is left alone. The lambda
        // captures nothing, so it holds no pointer to the window, and it builds a new
        // CalculoEventos from the modules' sources at each call.
        m_tabelasDoDecimo = true;
        DM_Cad->carregaTabelasTributos = [] {
            krd::CalculoEventos calculo(krd::fontesDosModulos());
            calculo.CarregaTabelaIRRF();
            calculo.CarregaTabelaINSS();
        };
    }
    resize(1000, 680);
}

TFrm_Principal::~TFrm_Principal()
{
    if (m_tabelasDoDecimo && DM_Cad)
        DM_Cad->carregaTabelasTributos = nullptr;
    // Another session may have taken over the global pointer in the meantime, so it is cleared
    // only if it still points here.
    if (Frm_Principal == this)
        Frm_Principal = nullptr;
}

// Lays out a command bar on top, the work area below it and the status bar. The two signals are
// connected last, when the widgets they involve already exist.
void TFrm_Principal::criaControles()
{
    PainelPrincipal = nomeado(new QFrame(this), "PainelPrincipal");
    auto *principal = new QVBoxLayout(PainelPrincipal);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    PainelComandos = nomeado(new QFrame(PainelPrincipal), "PainelComandos");
    PainelComandos->setFrameShape(QFrame::StyledPanel);
    auto *comandos = new QHBoxLayout(PainelComandos);
    LabelSistema = nomeado(
        new QLabel(QStringLiteral("KRDWin - Folha de Pagamento e Pessoal"), PainelComandos), "LabelSistema");
    QFont negrito = LabelSistema->font();
    negrito.setBold(true);
    LabelSistema->setFont(negrito);
    comandos->addWidget(LabelSistema);
    comandos->addStretch();

    comandos->addWidget(new QLabel(QStringLiteral("Mês"), PainelComandos));
    ComboMes = nomeado(new QComboBox(PainelComandos), "ComboMes");
    ComboMes->setFixedWidth(80);
    comandos->addWidget(ComboMes);
    comandos->addWidget(new QLabel(QStringLiteral("Ano"), PainelComandos));
    EditAno = campoLeitura(PainelComandos, "EditAno", 60);
    comandos->addWidget(EditAno);
    comandos->addWidget(new QLabel(QStringLiteral("UF"), PainelComandos));
    EditUF = campoLeitura(PainelComandos, "EditUF", 40);
    comandos->addWidget(EditUF);
    comandos->addWidget(new QLabel(QStringLiteral("Usuário"), PainelComandos));
    EditUsuario = campoLeitura(PainelComandos, "EditUsuario", 120);
    comandos->addWidget(EditUsuario);

    PainelIntegracao = nomeado(new QFrame(PainelComandos), "PainelIntegracao");
    auto *integracao = new QHBoxLayout(PainelIntegracao);
    integracao->setContentsMargins(0, 0, 0, 0);
    integracao->addWidget(new QLabel(QStringLiteral("Integração"), PainelIntegracao));
    EditMesIntegracao = nomeado(new QLineEdit(PainelIntegracao), "EditMesIntegracao");
    EditMesIntegracao->setFixedWidth(60);
    // Three letters are enough for a month code, JAN to DEZ.
    EditMesIntegracao->setMaxLength(3);
    EditMesIntegracao->setToolTip(QStringLiteral("Mês aberto na integração contábil (JAN a DEZ)"));
    integracao->addWidget(EditMesIntegracao);
    PainelIntegracao->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    PainelIntegracao->hide();
    comandos->addWidget(PainelIntegracao);
    principal->addWidget(PainelComandos);

    PainelTrabalho = nomeado(new QFrame(PainelPrincipal), "PainelTrabalho");
    auto *trabalho = new QVBoxLayout(PainelTrabalho);
    ImageLogo = nomeado(new QLabel(QStringLiteral("KRDWin"), PainelTrabalho), "ImageLogo");
    ImageLogo->setAlignment(Qt::AlignCenter);
    QFont grande = ImageLogo->font();
    grande.setPointSize(grande.pointSize() * 3);
    grande.setBold(true);
    ImageLogo->setFont(grande);
    // Disabled only to be painted greyed, as a backdrop.
    ImageLogo->setEnabled(false);
    trabalho->addWidget(ImageLogo);
    // The stretch of 1 gives the work area the height that the command bar leaves over.
    principal->addWidget(PainelTrabalho, 1);
    setCentralWidget(PainelPrincipal);

    StatusBarPrincipal = nomeado(new QStatusBar(this), "StatusBarPrincipal");
    // Stretch factors, one for each status panel: of 8 parts, panels 0 and 1 take 3 each and
    // panels 2 and 4 take 1 each. Panel 3, with 0, gets no share of the spare width. The array
    // must keep kPaineisStatus entries.
    static const int larguras[kPaineisStatus] = {3, 3, 1, 0, 1};
    for (int i = 0; i < kPaineisStatus; ++i) {
        PaineisStatus[i] = new QLabel(StatusBarPrincipal);
        PaineisStatus[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        StatusBarPrincipal->addWidget(PaineisStatus[i], larguras[i]);
    }
    setStatusBar(StatusBarPrincipal);

    // A month picked by the user goes to the session; the session's answer arrives in
    // estadoAlterado, which blocks this signal while it updates the combo, so the two do not call
    // each other in a loop.
    connect(ComboMes, &QComboBox::currentTextChanged, this,
            [this](const QString &codigo) { setMes(codigo); });
    connect(EditMesIntegracao, &QLineEdit::editingFinished, this, &TFrm_Principal::alteraMesIntegracao);
}

// Runs when editing of the field ends, by Enter or by leaving it, so it must cope with a text that
// did not really change.
void TFrm_Principal::alteraMesIntegracao()
{
    const QString digitado = EditMesIntegracao->text();
    // Compared without outer blanks and in capitals: with JAN in force, typing "jan" changes
    // nothing and the field is just put back to JAN. An empty field with no month in force also
    // ends here.
    if (digitado.trimmed().toUpper() == mesIntegracao()) {
        EditMesIntegracao->setText(mesIntegracao());
        return;
    }
    QString erro;
    if (!krd::AlteraMesIntegracao(*this, digitado, &erro)) {
        // Put back before the message is shown, so the field already holds the month in force
        // while the message is open, and another end of editing at that moment would find nothing
        // to change.
        EditMesIntegracao->setText(mesIntegracao());
        Mensagem(6, erro);
    }
}

// Joins two tables by the item's text: the menus with their items in display order, and the
// functions by item. The text is both the visible label and the lookup key, so a label changed in
// one table must be changed in the other, accents included, or the item silently disappears from
// the menu.
void TFrm_Principal::criaMenus()
{
    // The functions of the program in their menus.
    const struct {
        const char *menu;
        QStringList itens;
    } menus[] = {
        {"&Cadastros",
         {"Funcionários", "Afastamentos", "Diárias", "Férias", "Itens Remuneratórios", "Cargos", "Lotações - Secretarias", "Lotações - Setores", "Escolas", "Eventos",
          "Bancos e Agências", "Entidade", "Legendas"}},
        {"&Folha",
         {"Abertura de Mês", "Cálculo da Folha", "Atualização de Evento", "Processamento do ATS",
          "Arquivos de Valores", "Fechamento da Folha", "Folhas Geradas"}},
        {"&Relatórios",
         {"Contra-Cheques", "Folha de Pagamento", "Resumos", "Fichas Financeiras", "Listagens",
          "Certidão de Tempo de Serviço"}},
        {"&Arquivos", {"Arquivos Bancários", "DIRF", "SIM", "SEFIP", "MANAD", "RAIS"}},
        // The year-end closing is a command of the launcher, on the database chosen there.
        {"&Utilitários", {"Configurações", "Cópia de Segurança", "Restauração"}},
    };
    // What each function does; they all need a database and a working month.
    const QHash<QString, std::function<void()>> funcoes = {
        {QStringLiteral("Abertura de Mês"),
         [this] { krd::MostraIniciaMes(this, [this] { krd::RecalculoCompleto(this); }); }},
        {QStringLiteral("Cálculo da Folha"), [this] { krd::RecalculoCompleto(this); }},
        {QStringLiteral("Atualização de Evento"),
         [this] {
             // Like the other registry windows here, it lives on the stack: exec() returns when
             // the user closes it, and it is destroyed right after.
             TFrm_AtualizacaoEvento atualizacao(this);
             atualizacao.exec();
         }},
        {QStringLiteral("Processamento do ATS"), [this] { krd::ProcessaATSDoMes(this); }},
        {QString::fromUtf8("Funcionários"),
         [this] {
             TFrm_CadPessoal cadastro(this);
             cadastro.exec();
         }},
        {QStringLiteral("Afastamentos"),
         [this] {
             TFrm_CadAfastamento afastamentos(this);
             afastamentos.exec();
         }},
        {QString::fromUtf8("Diárias"),
         [this] {
             TFrm_CadDiarias diarias(this);
             diarias.exec();
         }},
        {QString::fromUtf8("Férias"),
         [this] {
             TFrm_CadFerias ferias(this);
             ferias.exec();
         }},
        {QString::fromUtf8("Itens Remuneratórios"),
         [this] {
             TFrm_CadItemRemuneratorio itens(this);
             itens.exec();
         }},
        {QStringLiteral("Arquivos de Valores"), [] { krd::MostraProcArq(); }},
        {QStringLiteral("Fechamento da Folha"), [this] { krd::MostraFolha(this); }},
        {QStringLiteral("Folhas Geradas"), [this] { krd::showGeneratedPayrolls(this); }},
        {QString::fromUtf8("Certidão de Tempo de Serviço"),
         [this] {
             // One window at a time; closing frees it.
             if (!Frm_Tempo_Serv)
                 new TFrm_Tempo_Serv(this);
             // The result of new is not kept above; this relies on the window's constructor
             // setting Frm_Tempo_Serv.
             Frm_Tempo_Serv->show();
             Frm_Tempo_Serv->raise();
         }},
        {QStringLiteral("Cargos"),
         [this] {
             TFrm_CadCargos cargos(this);
             cargos.exec();
         }},
        {QStringLiteral("Lotações - Secretarias"),
         [this] {
             TFrm_CadLotacoes lotacoes(this);
             // Secretarias and setores share one window class; Tag tells them apart, 2 here and 1
             // for setores, and has to be set before exec().
             lotacoes.Tag = 2;
             lotacoes.exec();
         }},
        {QStringLiteral("Lotações - Setores"),
         [this] {
             TFrm_CadLotacoes lotacoes(this);
             lotacoes.Tag = 1;
             lotacoes.exec();
         }},
        {QStringLiteral("Legendas"),
         [this] {
             krd::legenda::garanteArquivo(PastaDados(), CodigoEntidade, mes());
             TFrm_ManutLeg legenda(this);
             legenda.exec();
         }},
        {QStringLiteral("Configurações"),
         [] {
             // Created at login and kept for the run; closing it only hides it.
             if (!Frm_ConfImpressao) {
                 // Made without a parent, and reached afterwards through the global that its
                 // constructor is relied on to set. The parameters are read only on this first
                 // creation, not each time the window is shown again.
                 new TFrm_ConfImpressao();
                 Frm_ConfImpressao->LerParametros_ConfigImpressao();
             }
             Frm_ConfImpressao->show();
             Frm_ConfImpressao->raise();
             Frm_ConfImpressao->activateWindow();
         }},
    };
    // Only the functions the program has are offered; a menu without any is not shown. Each menu also offers
    // the report kinds registered for it, which open the selection window.
    krd::reports::registerStandardKinds();
    // Kinds have to be registered before the loop below reads registeredKinds(); one registered
    // later would get no menu item.
    krd::files::registerFileKinds();
    krd::registraDesfazAtualizacoesAoAbrir();
    for (const auto &m : menus) {
        QMenu *menu = nullptr;
        // Creates the menu on its first item, which is how a menu without items never appears. The
        // function is copied into the slot, because the table it comes from is gone when this
        // method returns. Each action also joins MenuComBanco, the list that habilitaMenusComBanco
        // switches on and off.
        auto adiciona = [&](const QString &item, const std::function<void()> &funcao) {
            if (!menu)
                menu = menuBar()->addMenu(QString::fromUtf8(m.menu));
            QAction *a = menu->addAction(item);
            connect(a, &QAction::triggered, this, [funcao] { krd::runAction(funcao); });
            MenuComBanco << a;
            return a;
        };
        for (const QString &item : m.itens) {
            const auto funcao = funcoes.constFind(item);
            if (funcao == funcoes.constEnd())
                continue;
            QAction *a = adiciona(item, *funcao);
            if (item == QStringLiteral("Cálculo da Folha"))
                MenuRecalculoCompleto = a;
        }
        // Kinds name their menu without the mnemonic mark: "&Folha" has to become "Folha" to
        // match.
        const QString nomeMenu = QString::fromUtf8(m.menu).remove(u'&');
        for (const krd::kinds::Kind &tipo : krd::kinds::registeredKinds())
            if (tipo.menu == nomeMenu)
                adiciona(tipo.title, [this, kind = tipo.kind] { openReportSelection(kind); });
    }
    // Sets the initial state: without a folder and a month the items added so far start disabled.
    habilitaMenusComBanco();
    // The exit goes at the end of the last menu actually created, so at least one must exist. It
    // is not added to MenuComBanco and so works without a database; through close() it passes by
    // closeEvent like the window's own close button.
    QMenu *ultimo = menuBar()->actions().constLast()->menu();
    ultimo->addSeparator();
    MenuSair = ultimo->addAction(QStringLiteral("Sair"));
    MenuSair->setObjectName(QStringLiteral("MenuSair"));
    connect(MenuSair, &QAction::triggered, this, &QWidget::close);
}

void TFrm_Principal::openReportSelection(const QString &tipo)
{
    // The kind is fixed while a selection window lives: a window of another kind is closed first.
    if (Frm_SelecaoRelatorios)
        Frm_SelecaoRelatorios->close();
    // Set after the old window is closed and before the new one is built, so neither sees the
    // other's kind.
    TipoRelatorio = tipo;
    auto *janela = new TFrm_SelecaoRelatorios(this);
    janela->show();
    janela->raise();
    janela->activateWindow();
}

// Returns true only if the installation was configured; the flag is set as the last step inside
// runAction, so an early exit leaves it false. On success m_acessoPendente says that the login is
// still to be shown.
bool TFrm_Principal::abreLinhaComando(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Instalação de demonstração (criada no primeiro uso)."),
                                  QStringLiteral("raiz"));
    const QCommandLineOption unidade(QStringLiteral("unidade"),
                                     QStringLiteral("Pasta de uma unidade dos caminhos gravados (C=/pasta)."),
                                     QStringLiteral("letra=pasta"));
    const QCommandLineOption raiz(QStringLiteral("raiz"), QStringLiteral("Pasta da instalação."),
                                  QStringLiteral("pasta"));
    const QCommandLineOption programa(QStringLiteral("programa"),
                                      QStringLiteral("Pasta do programa (mapa KRDD9999.PH)."),
                                      QStringLiteral("pasta"));
    parser.addOptions({demo, unidade, raiz, programa});
    m_acessoPendente = false;
    // parse(), unlike process(), returns on a bad argument instead of ending the program, so the
    // error can be shown in a message.
    if (!parser.parse(arguments)) {
        Mensagem(6, parser.errorText());
        return false;
    }
    bool configurada = false;
    krd::runAction([&] {
        krd::OpcoesInstalacao opcoes;
        if (parser.isSet(demo)) {
            // Made absolute because it becomes the folder of drive C: with /tmp/demo, a stored
            // "C:\TORVAN\X" is meant to lead to /tmp/demo/TORVAN/X, whatever the current folder
            // is.
            const QString raizDemo = QDir(parser.value(demo)).absolutePath();
            // The TORVAN folder marks a demo already created: later runs skip this block, so they
            // keep its data and do not set the passwords again. A password that cannot be set is
            // reported but does not stop the configuration.
            if (!QFileInfo::exists(raizDemo + QStringLiteral("/TORVAN"))) {
                krd::DemoOptions opcoesDemo;
                opcoesDemo.completa = true;
                const krd::DemoInstallation criada = krd::createDemoInstallation(raizDemo, opcoesDemo);
                // The demo's administrator gets the password documented in README.md, in both entities.
                QString erro;
                for (const QString &pasta : {criada.databaseFolder, criada.sagresDatabaseFolder})
                    if (!krd::DefineSenha(pasta, criada.administrator, QStringLiteral("admin"), &erro))
                        Mensagem(6, erro);
                // And the installation's text-file editor its own (README.md).
                if (!krd::DefineSenhaEditor(criada.pastaRaiz, QStringLiteral("EDITA"), &erro))
                    Mensagem(6, erro);
            }
            // The demo's stored paths read "C:\TORVAN\...".
            opcoes.unidades << QStringLiteral("C=") + raizDemo;
        }
        // Added after the demo's own C= entry, in the order given on the command line. Options
        // that were not given yield an empty list or empty text.
        opcoes.unidades << parser.values(unidade);
        opcoes.raiz = parser.value(raiz);
        opcoes.programa = parser.value(programa);
        QString erro;
        if (!krd::ConfiguraInstalacao(*this, opcoes, &erro)) {
            Mensagem(6, erro);
            return;
        }
        // A database is opened only through the launcher's login.
        m_acessoPendente = true;
        configurada = true;
    });
    return configurada;
}

// Shows the launcher and returns at once: it is modal to the application but not run with exec().
// Being deleted when closed, it must be on the heap. The login and backup handlers are attached
// before it becomes visible, so the user cannot act on it without them.
void TFrm_Principal::mostraAcesso()
{
    m_acessoPendente = false;
    auto *acesso = new TFrm_Acesso(this);
    acesso->setAttribute(Qt::WA_DeleteOnClose);
    acesso->setWindowModality(Qt::ApplicationModal);
    krd::InstalaLogin(*acesso, *this);
    krd::InstalaBackup(*acesso, *this);
    acesso->show();
}

// While a long operation runs, the close is refused whatever the answer; a yes hands the window to
// the operation, which is asked to stop and close it. A close requested later comes through here
// again and is accepted only if no operation is then running.
void TFrm_Principal::closeEvent(QCloseEvent *event)
{
    if (krd::OperacaoLonga *operacao = krd::OperacaoLonga::emCurso()) {
        event->ignore();
        if (Mensagem(1, QStringLiteral(
                            "Há um processamento em andamento.\nDeseja interrompê-lo e sair do sistema?")) ==
            krd::mrYes)
            operacao->interrompeEFecha(this);
        return;
    }
    QMainWindow::closeEvent(event);
}

// The base class records the state, then the bar follows it; disabling the frame also disables the
// month combo and the fields inside it. This is why estadoAlterado has nothing to do for
// PainelComandos.
void TFrm_Principal::setPainelComandosHabilitado(bool habilitado)
{
    TPrincipal::setPainelComandosHabilitado(habilitado);
    PainelComandos->setEnabled(habilitado);
}

// The work area in this window's coordinates. Its own geometry() would be relative to
// PainelPrincipal, hence the mapping of its corner.
QRect TFrm_Principal::painelTrabalho() const
{
    return QRect(PainelTrabalho->mapTo(this, QPoint(0, 0)), PainelTrabalho->size());
}

// Called for a change of month and for a change of year, so the panel comes out right whichever
// arrives last. Without a month name the whole panel is blank, rather than a lone "/2007".
void TFrm_Principal::mostraMes()
{
    const QString nome = MesExtenso(mes());
    setPainelStatus(kPainelMes, nome.isEmpty() ? QString() : nome + QLatin1Char('/') + ano());
}

// The one place where session state reaches the widgets; each case rewrites only what depends on
// the part that changed.
void TFrm_Principal::estadoAlterado(Estado estado)
{
    const QSignalBlocker bloqueio(ComboMes); // the combo follows the state, it does not write it back
    switch (estado) {
    case Estado::Meses:
        // Unblocked, clear() would send an empty code to setMes and addItems() would then select
        // the first month, replacing the one in force. The index is therefore set from the session
        // after the refill.
        ComboMes->clear();
        ComboMes->addItems(mesesAbertos());
        ComboMes->setCurrentIndex(indiceMes());
        break;
    case Estado::Mes:
        ComboMes->setCurrentIndex(indiceMes());
        mostraMes();
        // The menus depend on the month, so they are re-evaluated here; a change of folder alone,
        // with no notice of the month, does not refresh them.
        habilitaMenusComBanco();
        break;
    case Estado::Ano:
        EditAno->setText(ano());
        mostraMes();
        break;
    case Estado::UF:
        EditUF->setText(uf());
        break;
    case Estado::MesIntegracao:
        EditMesIntegracao->setText(mesIntegracao());
        break;
    case Estado::Status:
        for (int i = 0; i < kPaineisStatus; ++i)
            PaineisStatus[i]->setText(painelStatus(i));
        // Panel 4 holds the user, who is repeated in the command bar and passed to the messages
        // together with the data folder.
        EditUsuario->setText(painelStatus(4));
        m_mensagens.setUsuario(painelStatus(4));
        m_mensagens.setInstalacao(PastaDados());
        break;
    case Estado::PainelComandos:
        break;
    }
}

// Both conditions are needed, as the menu functions work on a month inside an open database. Sair
// is not in the list and is left as it is.
void TFrm_Principal::habilitaMenusComBanco()
{
    const bool comMes = !PastaDados().isEmpty() && !mes().isEmpty();
    for (QAction *a : std::as_const(MenuComBanco))
        a->setEnabled(comMes);
}

// Answers the requests for a file, since the constructor registered this window as the chooser.
// The dialog opens in the folder with the proposed name filled in; cancelling it returns an empty
// string, which callers must take as no choice.
QString TFrm_Principal::openFileName(const QString &folder, const QString &proposedName)
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Selecionar Arquivo"),
                                        QDir(folder).filePath(proposedName));
}
