// The launcher's option pages: new work folder, older program, the editor behind its password, help, leaving,
// and the year-end closing of the selected entry.
#include "startup/frm_acesso.h"

#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "platform/shell/processo.h"
#include "platform/xbase/table.h"
#include "startup/acesso_login.h"
#include "startup/aguarde.h"
#include "startup/credenciais.h"
#include "startup/encerramento_anual.h"
#include "startup/instalacao.h"
#include "startup/opcoes_acesso.h"
#include "ui/base/edit_txt.h"
#include "ui/base/run_action.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Guards a long command against a second start while it runs.
class Ocupado {
public:
    explicit Ocupado(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Ocupado() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

void TFrm_Acesso::montaOpcoes(QBoxLayout *botoes, QMenu *banco, QMenu *ajuda)
{
    SBCriarPasta = nomeado(new QPushButton(QStringLiteral("Criar &Pasta"), this), "SBCriarPasta");
    SBOpcoes = nomeado(new QPushButton(QStringLiteral("&Opções"), this), "SBOpcoes");
    SBAtualizaConfig = nomeado(new QPushButton(QStringLiteral("Co&nfiguração"), this), "SBAtualizaConfig");
    SBAjuda = nomeado(new QPushButton(QStringLiteral("Aj&uda"), this), "SBAjuda");
    // Before the column's closing stretch.
    int posicao = botoes->count() - 1;
    for (QPushButton *b : {SBCriarPasta, SBOpcoes, SBAtualizaConfig, SBAjuda}) {
        botoes->insertWidget(posicao++, b);
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
    }
    SpeedButton1 = nomeado(new QPushButton(QStringLiteral("&Minimizar"), this), "SpeedButton1");
    SpeedButton2 = nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "SpeedButton2");
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);

    // New work folder.
    auto *criar = new QVBoxLayout(TSCRIARPASTA);
    auto *formCriar = new QFormLayout;
    EditNomePasta = nomeado(new QLineEdit(TSCRIARPASTA), "EditNomePasta");
    formCriar->addRow(QStringLiteral("Nome da Pasta"), EditNomePasta);
    criar->addLayout(formCriar);
    BitBtn6 = nomeado(new QPushButton(QStringLiteral("&Criar Pasta"), TSCRIARPASTA), "BitBtn6");
    criar->addWidget(BitBtn6, 0, Qt::AlignLeft);
    criar->addStretch();

    // Versions of the program.
    auto *opcoes = new QVBoxLayout(TSOpcoes);
    BitBtnKRD = nomeado(new QPushButton(QStringLiteral("Versão &Anterior (KRD)"), TSOpcoes), "BitBtnKRD");
    BitBtn3 = nomeado(new QPushButton(QStringLiteral("&KRDWin"), TSOpcoes), "BitBtn3");
    // Without a configured program the older version cannot be started: its button is not offered.
    BitBtnKRD->setVisible(krd::ProgramaAntigoConfigurado());
    opcoes->addWidget(BitBtnKRD, 0, Qt::AlignLeft);
    opcoes->addWidget(BitBtn3, 0, Qt::AlignLeft);
    opcoes->addStretch();

    // The editor of the installation's text files, behind its password.
    auto *config = new QVBoxLayout(TSALTCONFIG);
    auto *formConfig = new QFormLayout;
    edSenha = nomeado(new QLineEdit(TSALTCONFIG), "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    formConfig->addRow(QStringLiteral("Senha"), edSenha);
    config->addLayout(formConfig);
    BitBtn10 = nomeado(new QPushButton(QStringLiteral("&Confirmar"), TSALTCONFIG), "BitBtn10");
    config->addWidget(BitBtn10, 0, Qt::AlignLeft);
    config->addStretch();

    banco->addSeparator();
    FazerEncerramentoAnual1 =
        nomeado(banco->addAction(QStringLiteral("Fazer &Encerramento Anual")), "FazerEncerramentoAnual1");
    banco->addSeparator();
    Sar1 = nomeado(banco->addAction(QStringLiteral("Sai&r")), "Sar1");
    Ajuda1 = nomeado(ajuda->addAction(QStringLiteral("&Ajuda")), "Ajuda1");

    mostraEditor = [](TFormEditTxt &editor) { editor.exec(); };
    minimizaAplicacao = [this] {
        showMinimized();
        if (QWidget *p = parentWidget())
            p->window()->showMinimized();
    };

    auto acao = [](const std::function<void()> &f) { return [f] { krd::runAction(f); }; };
    connect(SBCriarPasta, &QPushButton::clicked, this, acao([this] { SBCriarPastaClick(); }));
    connect(SBOpcoes, &QPushButton::clicked, this, acao([this] { SBOpcoesClick(); }));
    connect(SBAtualizaConfig, &QPushButton::clicked, this, acao([this] { SBAtualizaConfigClick(); }));
    connect(SBAjuda, &QPushButton::clicked, this, acao([this] { SBAjudaClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, acao([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, acao([this] { SpeedButton2Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, acao([this] { BitBtn6Click(); }));
    connect(BitBtnKRD, &QPushButton::clicked, this, acao([this] { BitBtnKRDClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, acao([this] { BitBtn3Click(); }));
    connect(BitBtn10, &QPushButton::clicked, this, acao([this] { BitBtn10Click(); }));
    connect(edSenha, &QLineEdit::returnPressed, this, acao([this] { BitBtn10Click(); }));
    connect(FazerEncerramentoAnual1, &QAction::triggered, this, acao([this] { FazerEncerramentoAnual1Click(); }));
    connect(Sar1, &QAction::triggered, this, acao([this] { Sar1Click(); }));
    connect(Ajuda1, &QAction::triggered, this, acao([this] { Ajuda1Click(); }));
}

void TFrm_Acesso::SBCriarPastaClick()
{
    ativaPagina(TSCRIARPASTA, QStringLiteral("Criação de Nova Pasta"));
    EditNomePasta->setFocus();
}

void TFrm_Acesso::SBAtualizaConfigClick()
{
    ativaPagina(TSALTCONFIG, QStringLiteral("Configuração Geral do Sistema"));
    edSenha->setFocus();
}

void TFrm_Acesso::SBOpcoesClick()
{
    ativaPagina(TSOpcoes, QStringLiteral("Opções do Sistema"));
    (BitBtnKRD->isHidden() ? BitBtn3 : BitBtnKRD)->setFocus();
}

void TFrm_Acesso::BitBtn3Click()
{
    ativaPagina(TSCAESSO, QStringLiteral("Acesso ao Sistema"));
    if (auto *usuario = TSCAESSO->findChild<QLineEdit *>(QStringLiteral("edt_usu")))
        usuario->setFocus();
}

void TFrm_Acesso::BitBtn6Click()
{
    if (m_ocupado)
        return;
    const QString nome = EditNomePasta->text();
    if (const QString recusa = krd::RecusaNomePasta(nome); !recusa.isEmpty()) {
        krd::Mensagem(3, recusa);
        EditNomePasta->setFocus();
        throw krd::SilentAbort();
    }
    // The entry comes first, so that a refusal leaves no empty folder behind.
    const Entrada e = entradaSelecionada();
    if (e.numero < 0) {
        krd::Mensagem(3, QStringLiteral("Lista de Programas em Branco.Imposível Executar"));
        throw krd::SilentAbort();
    }
    if (!Frm_Principal)
        return;
    const krd::ParametrosLinha p = krd::CarregaParametros(e.linhaComando);
    std::copy(p.begin(), p.end(), Frm_Principal->ParametrosAcesso.begin());
    const QString origem = shell::pathMap().toLocal(p[0]);
    if (origem.isEmpty() || !QFileInfo(origem).isDir()) {
        krd::Mensagem(3, QStringLiteral("Pasta de origem não encontrada: ") + p[0]);
        throw krd::SilentAbort();
    }
    Ocupado ocupado(m_ocupado);
    StatusBarMensagem->setText(QStringLiteral("  Criando Pasta..."));
    const QString destino = shell::pathMap().toLocal(krd::kPastaSistemas + nome);
    if (destino.isEmpty() || !QDir().mkpath(destino)) {
        krd::Mensagem(6, QStringLiteral("A pasta ") + krd::kPastaSistemas + nome +
                             QStringLiteral(" não pôde ser criada"));
        throw krd::SilentAbort();
    }
    StatusBarMensagem->setText(QStringLiteral("  Copiando Arquivos..."));
    TFrm_Aguarde aguarde(this);
    aguarde.Timer1->start();
    aguarde.show();
    krd::CopiaArquivos(
        origem, destino,
        [&](const QString &arquivo) {
            const QString texto = QStringLiteral("  Copiando ") + arquivo + QStringLiteral("    Aguarde...");
            StatusBarMensagem->setText(texto);
            aguarde.LabelAcompanha->setText(texto);
            QCoreApplication::processEvents();
        },
        [](const QString &falha) { krd::ShowMessage(falha); });
    aguarde.Timer1->stop();
    aguarde.hide();
    krd::Mensagem(3, QStringLiteral("Criação de PASTA Concluída com Êxito"));
    EditNomePasta->clear();
    StatusBarMensagem->setText(QStringLiteral("  Aguardando Acesso....."));
}

void TFrm_Acesso::BitBtnKRDClick()
{
    if (!Frm_Principal)
        return;
    const Entrada e = entradaSelecionada();
    if (e.numero < 0) {
        krd::Mensagem(3, QStringLiteral("Lista de Programas em Branco.Imposível Executar"));
        throw krd::SilentAbort();
    }
    const krd::ComandoExterno comando = krd::ComandoProgramaAntigo(e.linhaComando);
    if (comando.programa.isEmpty()) {
        krd::Mensagem(3, QStringLiteral("O programa da versão anterior não está configurado (") +
                             QLatin1String(krd::kVariavelProgramaAntigo) + QLatin1Char(')'));
        throw krd::SilentAbort();
    }
    TPrincipal &principal = *Frm_Principal;
    krd::LoginAcesso conexao(principal);
    conexao.Carrega_Parametros(e.linhaComando);
    if (!conexao.ConectaBanco() || !conexao.VerificaParametros())
        throw krd::SilentAbort();
    const auto &p = principal.ParametrosAcesso;
    const QString imp = shell::pathMap().toLocal(p[3] + QStringLiteral("\\KRD\\") + p[4] + QLatin1Char('\\') + p[5] +
                                                 QLatin1Char('\\') + p[2] + QStringLiteral("\\KRDD9999.IMP"));
    const QString impLocal = imp.isEmpty() ? QString() : shell::resolveCase(imp);
    if (!impLocal.isEmpty() && QFileInfo(impLocal).isFile())
        principal.MemoConfiguracoes = krd::imp::leArquivo(impLocal);
    else
        krd::ShowMessage(QStringLiteral("não existe"));
    if (!principal.NovaEstrutura) {
        const QString programa = p[0] + QLatin1Char('\\') + p[1];
        const QString local = shell::pathMap().toLocal(programa);
        if (local.isEmpty() || !QFileInfo(shell::resolveCase(local)).isFile()) {
            krd::Mensagem(3, programa + QStringLiteral(" O Arquivo não Existe"));
            throw krd::SilentAbort();
        }
    }
    if (!shell::processStarter().startDetached(comando.programa, comando.argumentos)) {
        krd::Mensagem(6, QStringLiteral("Não foi possível iniciar ") + comando.programa);
        throw krd::SilentAbort();
    }
}

void TFrm_Acesso::BitBtn10Click()
{
    const QString senha = edSenha->text();
    edSenha->clear(); // the password does not stay in the widget
    if (!Frm_Principal || !krd::ConfereSenhaEditor(Frm_Principal->PastaRaiz, senha)) {
        krd::Mensagem(3, QStringLiteral("Senha Incorreta "));
        edSenha->setFocus();
        throw krd::SilentAbort();
    }
    TFormEditTxt editor(this);
    editor.odTxt.InitialDir = krd::PastaExe(*Frm_Principal);
    if (mostraEditor)
        mostraEditor(editor);
}

void TFrm_Acesso::Ajuda1Click()
{
    if (!Frm_Principal)
        return;
    const QString arquivo = krd::ArquivoAjuda(Frm_Principal->NovaEstrutura, Frm_Principal->PastaPrograma);
    if (arquivo.isEmpty()) {
        krd::Mensagem(3, QStringLiteral("Arquivo de HELP não Encontrado"));
        throw krd::SilentAbort();
    }
    krd::AbreAjuda(arquivo);
}

void TFrm_Acesso::SBAjudaClick()
{
    if (!Frm_Principal)
        return;
    krd::AbreAjuda(krd::ArquivoAjuda(false, Frm_Principal->PastaPrograma));
    AtualizaMemo();
}

void TFrm_Acesso::Sar1Click()
{
    if (Tag != 1)
        encerra();
    close();
}

void TFrm_Acesso::SpeedButton1Click()
{
    if (minimizaAplicacao)
        minimizaAplicacao();
}

void TFrm_Acesso::SpeedButton2Click()
{
    encerra();
    close();
}

void TFrm_Acesso::FazerEncerramentoAnual1Click()
{
    if (m_ocupado || !Frm_Principal)
        return;
    Ocupado ocupado(m_ocupado);
    const Entrada e = entradaSelecionada();
    Tfrm_MsgIntegracao progresso(this);
    progresso.GaugeProc->setRange(0, 12); // steps 6 to 17
    progresso.GaugeAcomp->setRange(0, 0);
    progresso.Timer1->start();
    krd::EncerramentoAnual encerramento(*Frm_Principal);
    encerramento.status = [this, &progresso](const QString &texto) {
        StatusBarMensagem->setText(texto);
        progresso.Label_Acomp->setText(texto.trimmed());
        QCoreApplication::processEvents();
    };
    encerramento.aoPasso = [&progresso](int) { progresso.AvancaProcesso(); };
    // A whole year is copied and the maps changed: the operator says so first.
    encerramento.confirma = [](const QString &pergunta) { return krd::Mensagem(1, pergunta) == krd::mrYes; };
    const bool criou = encerramento.FazerEncerramentoAnual(e.numero < 0 ? QStringLiteral("*") : TituloSelecionado,
                                                           e.linhaComando);
    progresso.Timer1->stop();
    progresso.hide();
    // The new year shows in the tree at once.
    if (criou)
        SBAtualizaClick();
}
