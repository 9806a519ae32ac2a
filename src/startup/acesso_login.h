// The login: the chosen map entry's command line becomes the six start-up parameters, both connections are
// pointed at the entry's database folder, the user and password are checked, the folder, user and flags are
// published to the main window and the folder is prepared (preparacao.h).
//
//   krd::InstalaLogin(*acesso, principal);   // adds the user and password fields to the launcher's login
//                                            // page and makes its Continue button run the login
//
// The password is checked against the credential table (credenciais.h); it is never stored, logged or shown.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class TDM;
class TFrm_Acesso;
class TPrincipal;

namespace krd {

using ParametrosLinha = std::array<QString, 6>;

// The six start-up parameters of a command line: [0] folder of the program word (without trailing "\"),
// [1] its file name, [2] year folder, [3] root, [4] municipality folder, [5] entity folder. Words after the
// fifth are ignored; a double blank ends the list.
ParametrosLinha CarregaParametros(const QString &linhaComando);
// The database folder, stored form with a trailing "\": [3]\KRD\[4]\[5]\[2]\ (new arrangement) or [0]\.
QString PastaBancoDosParametros(const ParametrosLinha &p, bool novaEstrutura);
// The version marker SEQFGTS of the entity register: "2006.02" and later texts beginning "20" mean the
// payroll tables carry event slots 11-17.
bool EventosEstendidosDaVersao(const QString &seqfgts);

// The user of the session (empty before a login).
extern QString UsuarioAtual;

class LoginAcesso {
public:
    explicit LoginAcesso(TPrincipal &principal);
    ~LoginAcesso();
    LoginAcesso(const LoginAcesso &) = delete;
    LoginAcesso &operator=(const LoginAcesso &) = delete;

    QString LinhaComando;
    QString CaminhoBanco; // the folder of the last connection, stored form without trailing "\"
    // The folders of the older arrangement found by the last search (files named KRDD9901.DBF).
    QStringList Memo_pegaInfoEstrutura;
    // What the login page does on a refusal, and how the program ends (after the message) when the
    // preparation cannot go on.
    std::function<void()> focaUsuario;
    std::function<void()> limpaSenha;
    std::function<void()> encerraPrograma;

    // The whole login; true when it passed and the main window took over. A refusal shows its message and
    // leaves the launcher to the operator.
    bool ImageContinuaClick(const QString &linhaComando, const QString &usuario, const QString &senha);

    void Carrega_Parametros(const QString &linhaComando);
    // OnFound of the search for the older arrangement's folders.
    void PastaEncontrada(const QString &nomeArquivo);
    // Checks the users file and connects DB_KRD to the database folder; false after the message.
    bool ConectaBanco();
    // After ConectaBanco, for the operations that connect without a login (backup, restore, year-end
    // closing): publishes the folder, the version flag and the settings, and empties MemoInstalacao. False
    // after the message when the users table cannot be read.
    bool VerificaParametros();

private:
    QString pastaLocal() const;
    void listaPastasAntigas();
    bool decideVersao();
    void desconecta();

    TPrincipal &m_principal;
    std::unique_ptr<TDM> m_dm; // when the program has no data module yet
};

// The fields of the login page.
class PainelLogin : public QWidget {
    Q_OBJECT
public:
    explicit PainelLogin(QWidget *parent = nullptr);
    QLineEdit *edt_usu;
    QLineEdit *edt_sen; // masked
};

// Puts a PainelLogin on the launcher's login page and sets its loginRequested to run the login for the chosen
// entry, ending the program through the launcher's encerraAplicacao when the preparation requires it.
void InstalaLogin(TFrm_Acesso &acesso, TPrincipal &principal);

} // namespace krd
