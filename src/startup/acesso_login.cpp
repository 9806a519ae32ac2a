/*
 * Turns a command line and a typed user and password into an open session on a database folder,
 * and wires that login into the access window. The command line is split into parameters, the
 * parameters give the folder, and the data module DM is connected to it before the user and
 * password are checked. After that the session is opened, the main object loads the folder and the
 * start-up preparation runs. The steps share the main object's ParametrosAcesso and the global DM,
 * so parameters must be loaded before a connection and the connection made before any user lookup.
 */
#include "startup/acesso_login.h"

#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/dm.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/shell/findfile.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "startup/credenciais.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace krd {

// Assigned once the session is open and the folder loaded, just before AposIdentificacao runs, so
// a refused user or password leaves its previous value.
QString UsuarioAtual;

namespace {

const QChar kBarra = QLatin1Char('\\');
const QChar kBranco = QLatin1Char(' ');

// Removes every trailing backslash, so "D:\KRD\2024\" becomes "D:\KRD\2024"; a text made only of
// backslashes ends up empty.
QString semBarraFinal(QString s)
{
    while (s.endsWith(kBarra))
        s.chop(1);
    return s;
}

// Finds the label through the object names of the top-level widgets, which avoids a dependency on
// the main window's class. Returns null when that window does not exist or has no such label, so
// callers must test the result.
QLabel *labelSistema()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Frm_Principal"))
            return w->findChild<QLabel *>(QStringLiteral("LabelSistema"));
    return nullptr;
}

} // namespace

// Slot 0 gets the program's folder, slot 1 its file name and slots 2 to 5 the following words. For
// example, "C:\KRD\PROG.EXE 2024 D: CE M01" gives "C:\KRD", "PROG.EXE", "2024", "D:", "CE" and
// "M01". Words beyond slot 5 are dropped and slots with no word stay empty.
ParametrosLinha CarregaParametros(const QString &linhaComando)
{
    ParametrosLinha p;
    const qsizetype branco = linhaComando.indexOf(kBranco);
    const QString programa = branco < 0 ? linhaComando : linhaComando.left(branco);
    p[0] = programa;
    // Without a backslash slot 0 keeps the whole program text and slot 1 stays empty.
    if (const qsizetype barra = programa.lastIndexOf(kBarra); barra >= 0) {
        p[0] = programa.left(barra);
        p[1] = programa.mid(barra + 1);
    }
    const QString linha = linhaComando.trimmed();
    const qsizetype primeiro = linha.indexOf(kBranco);
    QString resto = primeiro < 0 ? QString() : linha.mid(primeiro + 1);
    // Two blanks in a row end the parameters: the remainder then starts with a blank and the later
    // slots stay empty.
    for (int k = 2; k <= 5 && !resto.isEmpty() && !resto.startsWith(kBranco); ++k) {
        resto = resto.trimmed();
        if (const qsizetype b = resto.indexOf(kBranco); b >= 0) {
            p[k] = resto.left(b);
            resto = resto.mid(b + 1);
        } else {
            p[k] = resto;
            resto.clear();
        }
    }
    return p;
}

// The older arrangement keeps the database in the program's folder. The new one builds it from
// slots 3, 4, 5 and 2, in that order: "D:", "CE", "M01" and "2024" give "D:\KRD\CE\M01\2024\".
// Both forms end in a backslash.
QString PastaBancoDosParametros(const ParametrosLinha &p, bool novaEstrutura)
{
    if (!novaEstrutura)
        return p[0] + kBarra;
    return p[3] + QStringLiteral("\\KRD\\") + p[4] + kBarra + p[5] + kBarra + p[2] + kBarra;
}

// The comparison is between texts, not numbers, so the prefix test is needed as well: "99.10"
// sorts after "2006.02" but does not begin with "20" and is refused. "2006.02" itself is accepted,
// "2006.01" is not.
bool EventosEstendidosDaVersao(const QString &seqfgts)
{
    return seqfgts >= QStringLiteral("2006.02") && seqfgts.startsWith(QStringLiteral("20"));
}

// ---- LoginAcesso ----

LoginAcesso::LoginAcesso(TPrincipal &principal) : m_principal(principal) {}

LoginAcesso::~LoginAcesso()
{
    desconecta();
}

void LoginAcesso::Carrega_Parametros(const QString &linhaComando)
{
    LinhaComando = linhaComando;
    const ParametrosLinha p = CarregaParametros(linhaComando);
    std::copy(p.begin(), p.end(), m_principal.ParametrosAcesso.begin());
}

// Recomputed on each call from the current parameters, so it follows a new Carrega_Parametros. The
// backslash path is translated by the path map; ConectaBanco treats an empty result as a failure.
QString LoginAcesso::pastaLocal() const
{
    const QString gravada = PastaBancoDosParametros(m_principal.ParametrosAcesso, m_principal.NovaEstrutura);
    return shell::pathMap().toLocal(gravada);
}

void LoginAcesso::PastaEncontrada(const QString &nomeArquivo)
{
    Memo_pegaInfoEstrutura << nomeArquivo;
}

// After a connection under a "SISTEMAS" folder, the program folder keeps the list of the older arrangement's
// database folders found below it (InfoStru.DBF, plain text), once.
void LoginAcesso::listaPastasAntigas()
{
    const qsizetype sistemas = CaminhoBanco.toUpper().indexOf(QStringLiteral("SISTEMAS"));
    if (sistemas < 0)
        return;
    const QString info =
        shell::pathMap().toLocal(m_principal.ParametrosAcesso[0] + QStringLiteral("\\InfoStru.DBF"));
    // The 8 is the length of "SISTEMAS": in "C:\SISTEMAS\KRD" the match is at 3, and the first 11
    // characters, "C:\SISTEMAS", become the search root.
    const QString raiz = shell::pathMap().toLocal(CaminhoBanco.left(sistemas + 8));
    // An existing list ends the routine here, which is what keeps the disk search from being
    // repeated at later logins.
    if (info.isEmpty() || raiz.isEmpty() || QFileInfo::exists(info) || !QFileInfo(info).dir().exists())
        return;
    Memo_pegaInfoEstrutura.clear();
    GlobalFindFile.setInitialDir(raiz);
    GlobalFindFile.FileToSearch = QStringLiteral("KRDD9901.DBF");
    GlobalFindFile.OnFound = [this](TFindFile &, const QString &nome) { PastaEncontrada(nome); };
    GlobalFindFile.Execute();
    // The finder is global and the handler captures this object, so the handler is removed before
    // it could outlive the login.
    GlobalFindFile.OnFound = nullptr;
    // When nothing is found no file is written, so a later connection searches again.
    if (!Memo_pegaInfoEstrutura.isEmpty())
        imp::gravaArquivo(info, Memo_pegaInfoEstrutura);
}

bool LoginAcesso::ConectaBanco()
{
    listaPastasAntigas();
    const QString local = pastaLocal();
    // Checked before DM is touched, so a wrong folder leaves the present connection as it was.
    if (local.isEmpty() || !QFileInfo(xbase::resolvePath(local, QStringLiteral("KRDD9904.DBF"))).isFile()) {
        m_principal.Mensagem(6, QStringLiteral("Erro nas Tabelas, arquivo de usuários não encontrado ou mapa "
                                               "incorreto"));
        return false;
    }
    // A data module that already exists is reused; m_dm owns just the one created here. The
    // following lines go through the global DM, so constructing a TDM has to set it.
    if (!DM)
        m_dm = std::make_unique<TDM>();
    // The previous folder is released before the modules are pointed at the new one, since the
    // login can be tried again with other parameters.
    DM->desconectaBanco();
    CaminhoBanco =
        semBarraFinal(PastaBancoDosParametros(m_principal.ParametrosAcesso, m_principal.NovaEstrutura));
    try {
        ApontaModulos(local);
        DM->Tab_Prefeituras.open();
    } catch (const std::runtime_error &) {
        m_principal.Mensagem(6, QStringLiteral("O Caminho Informado não Existe"));
        return false;
    }
    return DM->Tab_Prefeituras.active();
}

bool LoginAcesso::decideVersao()
{
    // Reset first, so that a folder of an earlier version does not inherit the flag from a
    // previous attempt.
    m_principal.EventosEstendidos = false;
    DM->Tab_Prefeituras.open();
    DM->Tab_Prefeituras.first();
    const ds::Field *seq = DM->Tab_Prefeituras.findField(QStringLiteral("SEQFGTS"));
    if (seq && !DM->Tab_Prefeituras.isEmpty() && EventosEstendidosDaVersao(seq->asString())) {
        m_principal.EventosEstendidos = true;
        if (QLabel *label = labelSistema())
            label->setText(label->text() + QStringLiteral(" Novos Eventos"));
    }
    return m_principal.EventosEstendidos;
}

// Opens the folder and loads its settings without asking for a user or password. It uses DM
// directly, so a data module must already exist when it is called.
bool LoginAcesso::VerificaParametros()
{
    try {
        DM->Qry_Usuarios.close();
        DM->Qry_Usuarios.open();
    } catch (const std::runtime_error &) {
        m_principal.Mensagem(3, QStringLiteral("O Caminho Informado não Existe"));
        return false;
    }
    if (!m_principal.abrePasta(pastaLocal())) {
        m_principal.Mensagem(3, QStringLiteral("O Caminho Informado não Existe"));
        return false;
    }
    decideVersao();
    PreparacaoAcesso(m_principal, RaizLocal(m_principal)).CarregaConfiguracoes();
    m_principal.MemoInstalacao.clear();
    return true;
}

void LoginAcesso::desconecta()
{
    // Once the login has passed, the connection belongs to the session.
    if (m_principal.sessao().aberta())
        return;
    if (DM)
        DM->desconectaBanco();
    // Destroys the data module if this object created it; one created elsewhere is disconnected
    // above but not destroyed.
    m_dm.reset();
}

// Returns true only when every stage has passed. Failures up to the password check show a message
// and leave the connection in place, as the next attempt's ConectaBanco drops it before
// reconnecting.
bool LoginAcesso::ImageContinuaClick(const QString &linhaComando, const QString &usuario,
                                     const QString &senha)
{
    Carrega_Parametros(linhaComando);
    if (!ConectaBanco())
        return false;
    try {
        DM->Qry_Usuarios.close();
        DM->Qry_Usuarios.open();
    } catch (const std::runtime_error &) {
        m_principal.Mensagem(6, QStringLiteral("O Caminho Informado não Existe"));
        return false;
    }
    if (usuario.isEmpty() || !DM->Qry_Usuarios.locate(QStringLiteral("USUARIO"), usuario)) {
        m_principal.Mensagem(6, QStringLiteral("Usuário Inválido"));
        if (focaUsuario)
            focaUsuario();
        return false;
    }
    if (senha.isEmpty()) {
        m_principal.Mensagem(6, QStringLiteral("Informe a Senha"));
        if (limpaSenha)
            limpaSenha();
        return false;
    }
    const QString local = pastaLocal();
    switch (VerificaSenha(local, usuario, senha)) {
    case ResultadoSenha::Confere:
        break;
    case ResultadoSenha::NaoConfere:
        m_principal.Mensagem(6, QStringLiteral("Senha Incorreta"));
        if (limpaSenha)
            limpaSenha();
        return false;
    case ResultadoSenha::SemSenha:
        m_principal.Mensagem(6, QStringLiteral("Senha não definida para o usuário ") + usuario +
                                    QStringLiteral(". Defina-a com a opção --define-senha do programa."));
        if (limpaSenha)
            limpaSenha();
        return false;
    }

    // The session: the folder's lock held shared until the program ends (refused while another workstation
    // runs an operation on the whole database), and the data modules connected to the folder.
    QString motivo;
    if (!m_principal.sessao().abre(local, usuario, &motivo)) {
        m_principal.Mensagem(6, motivo);
        // The session did not open, so desconecta does not stop at its early return and really
        // drops the connection.
        desconecta();
        return false;
    }
    // The folder, the entity, the months and the year; the start-up parameters stay.
    if (!m_principal.abrePasta(local)) {
        m_principal.sessao().fecha();
        m_principal.Mensagem(6, QStringLiteral("O Caminho Informado não Existe"));
        return false;
    }
    decideVersao();
    m_principal.ConcluiAcesso();

    PreparacaoAcesso preparacao(m_principal, RaizLocal(m_principal));
    preparacao.PreparaInicio();

    UsuarioAtual = usuario;
    m_principal.setPainelStatus(4, usuario);
    m_principal.AposIdentificacao();

    if (!preparacao.PreparaFim(usuario, LinhaComando)) {
        // The session must be closed before desconecta, which does nothing while a session is
        // open.
        m_principal.sessao().fecha();
        desconecta();
        if (encerraPrograma)
            encerraPrograma();
        return false;
    }
    m_principal.ConcluiAcesso();
    DM->Tab_Prefeituras.close();
    return true;
}

// ---- The login page ----

PainelLogin::PainelLogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PainelLogin"));
    auto *form = new QFormLayout(this);
    edt_usu = new QLineEdit(this);
    edt_usu->setObjectName(QStringLiteral("edt_usu"));
    edt_usu->setMaxLength(10);
    edt_sen = new QLineEdit(this);
    edt_sen->setObjectName(QStringLiteral("edt_sen"));
    edt_sen->setEchoMode(QLineEdit::Password);
    edt_sen->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    form->addRow(QStringLiteral("Usuário"), edt_usu);
    form->addRow(QStringLiteral("Senha"), edt_sen);
}

// Must be called while the access window's page and buttons exist, as it inserts the panel into
// that page and links it to them.
void InstalaLogin(TFrm_Acesso &acesso, TPrincipal &principal)
{
    auto *painel = new PainelLogin(acesso.TSCAESSO);
    if (auto *layout = qobject_cast<QVBoxLayout *>(acesso.TSCAESSO->layout()))
        layout->insertWidget(1, painel);
    // The panel is the connection's context object, so Qt drops the connection when the panel is
    // destroyed.
    QObject::connect(acesso.PageControlOPCOES, &QStackedWidget::currentChanged, painel, [painel, &acesso] {
        if (acesso.PageControlOPCOES->currentWidget() == acesso.TSCAESSO)
            painel->edt_usu->setFocus();
    });
    // Tab goes from the user to the password and on to the login's buttons.
    QWidget::setTabOrder(painel->edt_usu, painel->edt_sen);
    QWidget::setTabOrder(painel->edt_sen, acesso.ImageContinua);
    QWidget::setTabOrder(acesso.ImageContinua, acesso.SButtonCancelar);
    // The loginRequested handler below holds a shared copy, which keeps the login object alive
    // after this function returns. The callbacks set on it capture the panel and the window, not
    // the login itself, so no ownership cycle arises.
    auto login = std::make_shared<LoginAcesso>(principal);
    login->focaUsuario = [painel] { painel->edt_usu->setFocus(); };
    login->limpaSenha = [painel] {
        painel->edt_sen->clear();
        painel->edt_sen->setFocus();
    };
    TFrm_Acesso *janela = &acesso;
    // encerraAplicacao is looked up when the call happens, so the window's owner may assign it
    // after this installation.
    login->encerraPrograma = [janela] {
        if (janela->encerraAplicacao)
            janela->encerraAplicacao();
    };
    acesso.loginRequested = [login, painel](const TFrm_Acesso::Entrada &e) {
        const QString senha = painel->edt_sen->text();
        const bool ok = login->ImageContinuaClick(e.linhaComando, painel->edt_usu->text(), senha);
        if (ok)
            painel->edt_sen->clear(); // the password does not stay in a widget after the login
        return ok;
    };
}

} // namespace krd
