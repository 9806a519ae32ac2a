/*
 * Stores and checks passwords as libsodium hashes in a table kept inside a database folder.
 * VerificaSenha and DefineSenha do the reading and writing; the editor's pair reuses them with a
 * fixed user, the INS folder under the installation root and the password in capitals. The command
 * line entry reads a password from standard input, calls one of the two setters and turns the
 * outcome into an exit code. Table errors are caught inside these functions and come back as
 * results. Copies of the password are overwritten in memory at several points, so new code that
 * copies it should do likewise.
 */
#include "startup/credenciais.h"

#include "platform/xbase/table.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sodium.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace krd {

namespace {

const QString kUsuario = QStringLiteral("USUARIO");
const QString kHash = QStringLiteral("HASH");
constexpr int kLarguraUsuario = 10; // the users tables' USUARIO
// The cost of the hashes this program makes and accepts.
constexpr unsigned long long kOperacoes = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// Changing either limit makes VerificaSenha reject the hashes already stored, and their users get
// SemSenha until the password is set again.
constexpr size_t kMemoria = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The credential table is readable by its owner only, or also by the group of a folder shared by a group
// (the folder writable by its group): 0600 or 0660 with the folder's group.
void protegeArquivo(const QString &path)
{
    const QByteArray nome = QFile::encodeName(path);
    const QByteArray pasta = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat daPasta {};
    // If the folder cannot be examined it counts as not shared. A folder with mode 0770 leads to
    // 0660 for the file, one with 0755 to 0600.
    const bool deGrupo = ::stat(pasta.constData(), &daPasta) == 0 && (daPasta.st_mode & S_IWGRP);
    // The group is changed before the wider mode is set, so the file's former group never gains
    // access. A uid of -1 leaves the owner as it is.
    if (deGrupo && ::chown(nome.constData(), uid_t(-1), daPasta.st_gid) != 0) {
        // not a member of the folder's group: the file stays private
        ::chmod(nome.constData(), 0600);
        return;
    }
    ::chmod(nome.constData(), deGrupo ? 0660 : 0600);
}

bool iniciaSodium()
{
    // sodium_init returns 0 the first time, 1 when already done and -1 on failure. The static
    // keeps the first answer for the life of the process, a failure included.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The password's bytes, wiped when it goes out of scope.
class SenhaBytes {
public:
    explicit SenhaBytes(const QString &senha) : m_bytes(senha.toUtf8()) {}
    // sodium_memzero is used because a plain memset just before release may be optimised away. It
    // wipes this UTF-8 copy; the caller's QString is a separate one.
    ~SenhaBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // QByteArray shares its buffer between copies. With a copy alive, data() in the destructor
    // would detach and wipe a fresh buffer, leaving the password in the shared one.
    SenhaBytes(const SenhaBytes &) = delete;
    SenhaBytes &operator=(const SenhaBytes &) = delete;
    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

QString caminho(const QString &pasta)
{
    return xbase::resolvePath(pasta, ArquivoCredenciais());
}

// Record number of the user's row; 0 when none.
int linhaDoUsuario(const xbase::Table &t, const QString &usuario)
{
    // A table without the column is treated as one without the user.
    const int campo = t.fieldIndex(kUsuario);
    if (campo < 0)
        return 0;
    // With duplicate rows the first one counts, for checking and for setting alike, so both work
    // on the same record.
    const QList<int> achados = t.find({campo}, {usuario});
    return achados.isEmpty() ? 0 : achados.first();
}

} // namespace

QString ArquivoCredenciais()
{
    return QStringLiteral("KRDSENHA.DBF");
}

ResultadoSenha VerificaSenha(const QString &pasta, const QString &usuario, const QString &senha)
{
    // SemSenha stands for every case without a usable hash: library not ready, empty user, no
    // table, no row, read error or a hash in another format or cost. NaoConfere means that a
    // usable hash was tested and the password failed, so callers must keep the two apart.
    if (!iniciaSodium() || usuario.isEmpty())
        return ResultadoSenha::SemSenha;
    QByteArray hash;
    try {
        const QString path = caminho(pasta);
        if (!xbase::Table::exists(path))
            return ResultadoSenha::SemSenha;
        auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
        const int r = linhaDoUsuario(*t, usuario);
        const int campo = t->fieldIndex(kHash);
        if (r == 0 || campo < 0)
            return ResultadoSenha::SemSenha;
        // Character fields are padded with blanks, which must go before the hash is parsed.
        hash = t->value(r, campo).toString().trimmed().toLatin1();
    } catch (const xbase::Error &) {
        return ResultadoSenha::SemSenha;
    }
    // crypto_pwhash_STRBYTES includes the closing zero, so a valid hash is at least one character
    // shorter.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return ResultadoSenha::SemSenha;
    // Only hashes of this program's algorithm and cost: a hash edited to other limits could keep the login
    // busy for minutes or exhaust the memory.
    if (!hash.startsWith(crypto_pwhash_STRPREFIX) ||
        crypto_pwhash_str_needs_rehash(hash.constData(), kOperacoes, kMemoria) != 0)
        return ResultadoSenha::SemSenha;
    const SenhaBytes bytes(senha);
    // crypto_pwhash_str_verify returns 0 for a match; the salt and cost it needs are read from the
    // hash string itself.
    return crypto_pwhash_str_verify(hash.constData(), bytes.data(), bytes.size()) == 0
               ? ResultadoSenha::Confere
               : ResultadoSenha::NaoConfere;
}

bool DefineSenha(const QString &pasta, const QString &usuario, const QString &senha, QString *erro)
{
    // Fills the message if the caller gave a place for it and returns false, so each failure is a
    // single return statement.
    auto falha = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // Blanks at either end are refused because the field is padded with them and they could not be
    // told apart. A name of 11 characters exceeds the column's 10.
    if (usuario.isEmpty() || usuario.size() > kLarguraUsuario || usuario.trimmed() != usuario)
        return falha(QStringLiteral("Nome de usuário inválido"));
    if (senha.isEmpty())
        return falha(QStringLiteral("A senha não pode ser vazia"));
    if (!iniciaSodium())
        return falha(QStringLiteral("Biblioteca de criptografia indisponível"));
    if (!QDir(pasta).exists())
        return falha(QStringLiteral("Pasta do banco de dados não encontrada: ") + pasta);

    char hash[crypto_pwhash_STRBYTES];
    {
        // The block ends the life of the password bytes, and so wipes them, before the table work
        // starts.
        const SenhaBytes bytes(senha);
        if (crypto_pwhash_str(hash, bytes.data(), bytes.size(), kOperacoes, kMemoria) != 0)
            return falha(QStringLiteral("Memória insuficiente para gerar a senha"));
    }
    const QString texto = QString::fromLatin1(hash);
    // The text copy above is what gets stored; the buffer on the stack is no longer needed.
    sodium_memzero(hash, sizeof hash);
    try {
        const QString path = caminho(pasta);
        std::unique_ptr<xbase::Table> t;
        if (xbase::Table::exists(path)) {
            t = xbase::Table::open(path, xbase::OpenMode::Shared);
        } else {
            // The hash column has room for the longest string libsodium produces.
            t = xbase::Table::create(path, {{kUsuario, xbase::FieldType::Character, kLarguraUsuario, 0},
                                            {kHash, xbase::FieldType::Character, crypto_pwhash_STRBYTES, 0}});
        }
        protegeArquivo(t->path()); // private before any hash is in it, and kept so
        const int campoUsuario = t->fieldIndex(kUsuario), campoHash = t->fieldIndex(kHash);
        const auto &campos = t->fields();
        // An existing table may have another layout. Types and widths are checked before writing,
        // since a hash cut to a narrower column would never verify again.
        if (campoUsuario < 0 || campoHash < 0 || campos[campoHash].type != xbase::FieldType::Character ||
            campos[campoHash].length < texto.size() || campos[campoUsuario].type != xbase::FieldType::Character ||
            campos[campoUsuario].length < usuario.size())
            return falha(QStringLiteral("Tabela de senhas com estrutura inválida: ") + path);
        // Record number 0 means no row, so the user's hash is replaced when there is one and
        // appended otherwise.
        if (const int r = linhaDoUsuario(*t, usuario))
            t->setValue(r, campoHash, texto);
        else {
            // One slot per column of the actual table; columns other than these two get a null
            // value.
            QList<QVariant> valores(campos.size());
            valores[campoUsuario] = usuario;
            valores[campoHash] = texto;
            t->append(valores);
        }
    } catch (const xbase::Error &e) {
        // The engine's detail may quote the value it refused: the hash never reaches a message.
        return falha(QStringLiteral("Não foi possível gravar a senha em %1").arg(e.file()));
    }
    return true;
}

bool UsuarioCadastrado(const QString &pasta, const QString &usuario)
{
    // This looks in the users table, not in the password table. A missing table or a read error
    // counts as not registered, which makes the command line refuse the user. DefineSenha itself
    // does not make this check.
    try {
        const QString path = xbase::resolvePath(pasta, QStringLiteral("KRDD9904.DBF"));
        if (!xbase::Table::exists(path))
            return false;
        auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
        return linhaDoUsuario(*t, usuario) != 0;
    } catch (const xbase::Error &) {
        return false;
    }
}

namespace {

// One line of standard input; without echo when it is a terminal. The caller wipes the result.
bool leSenha(const char *pergunta, std::string &linha)
{
    // With piped input there is no prompt and no terminal setting to change.
    const bool terminal = isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        // The prompt goes to stderr, so it does not mix with redirected standard output.
        std::fputs(pergunta, stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &antes) == 0) {
            termios semEco = antes;
            // Only the echo is turned off; line editing keeps working. TCSAFLUSH also discards
            // what was typed before the prompt.
            semEco.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
        }
    }
    const bool lida = bool(std::getline(std::cin, linha));
    if (terminal) {
        // Done whether or not a line was read, so the shell does not get back a terminal without
        // echo.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        // The operator's Enter was not echoed, so the line break is written here.
        std::fputs("\n", stderr);
    }
    // Piped text with CRLF line ends would otherwise add a carriage return to the password.
    if (!linha.empty() && linha.back() == '\r')
        linha.pop_back();
    return lida;
}

void apaga(std::string &s)
{
    // clear alone resets the length and leaves the characters in memory, so they are overwritten
    // first.
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
    s.clear();
}

} // namespace

bool PedeDefinicaoSenha(int argc, char **argv)
{
    // Works on the raw arguments and needs no application object. The lengths 15 and 22 include
    // the equals sign, so "--define-senha=ANA" matches and "--define-senhas" does not.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--define-senha") == 0 || qstrncmp(argv[i], "--define-senha=", 15) == 0 ||
            qstrcmp(argv[i], "--define-senha-editor") == 0 || qstrncmp(argv[i], "--define-senha-editor=", 22) == 0)
            return true;
    return false;
}

QString PastaSenhaEditor(const QString &pastaRaiz)
{
    return pastaRaiz + QStringLiteral("/INS");
}

bool DefineSenhaEditor(const QString &pastaRaiz, const QString &senha, QString *erro)
{
    const QString pasta = PastaSenhaEditor(pastaRaiz);
    // DefineSenha refuses a missing folder, so it is created first; mkpath also succeeds when it
    // already exists.
    if (!QDir().mkpath(pasta)) {
        if (erro)
            *erro = QStringLiteral("Pasta não pôde ser criada: ") + pasta;
        return false;
    }
    // The password is put in capitals here and in ConfereSenhaEditor, so "Abc1" and "aBC1" are the
    // same. Both places must change together.
    return DefineSenha(pasta, QString::fromLatin1(kUsuarioEditor), senha.toUpper(), erro);
}

bool ConfereSenhaEditor(const QString &pastaRaiz, const QString &senha)
{
    // An empty password fails without opening the table, and SemSenha fails too: the editor needs
    // a stored password that matches.
    return !senha.isEmpty() && VerificaSenha(PastaSenhaEditor(pastaRaiz), QString::fromLatin1(kUsuarioEditor),
                                             senha.toUpper()) == ResultadoSenha::Confere;
}

// Returns 2 for wrong usage, 1 when the password could not be read or set, and 0 on success.
int DefineSenhaLinhaComando(const QStringList &argumentos)
{
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption define(QStringLiteral("define-senha"), QStringLiteral("Usuário"),
                                    QStringLiteral("usuario"));
    const QCommandLineOption pastaOpcao(QStringLiteral("pasta"), QStringLiteral("Pasta do banco de dados"),
                                        QStringLiteral("pasta"));
    const QCommandLineOption editor(QStringLiteral("define-senha-editor"),
                                    QStringLiteral("Senha do editor de arquivos da instalação"),
                                    QStringLiteral("raiz"));
    parser.addOptions({define, pastaOpcao, editor});
    const char *uso = "uso: krdwin --define-senha USUARIO --pasta <pasta do banco de dados>\n"
                      "     krdwin --define-senha-editor <pasta da instalação (TORVAN)>\n";
    // parse reports a bad option by returning false, where process would end the program itself.
    if (!parser.parse(argumentos) || !parser.positionalArguments().isEmpty()) {
        err << uso;
        return 2;
    }
    // If both options are given the editor's wins, and its value is the folder, so --pasta is
    // ignored.
    const bool deEditor = parser.isSet(editor);
    const QString usuario = parser.value(define), pasta = parser.value(deEditor ? editor : pastaOpcao);
    if ((!deEditor && usuario.isEmpty()) || pasta.isEmpty()) {
        err << uso;
        return 2;
    }
    // The editor's user is fixed and not looked up in the users table.
    if (!deEditor && !UsuarioCadastrado(pasta, usuario)) {
        err << QString::fromUtf8("Usuário Inválido\n");
        return 1;
    }
    std::string primeira, segunda;
    if (!leSenha("Nova senha: ", primeira)) {
        err << "Nenhuma senha lida\n";
        return 1;
    }
    // A second entry guards against a typing slip that the missing echo hides. Piped input
    // supplies one line, which is taken as it is.
    if (isatty(STDIN_FILENO)) {
        if (!leSenha("Confirme a senha: ", segunda) || segunda != primeira) {
            apaga(primeira);
            apaga(segunda);
            err << QString::fromUtf8("As senhas não conferem\n");
            return 1;
        }
    }
    // The terminal's bytes are read as UTF-8, and both raw copies are wiped as soon as the text
    // exists.
    QString senha = QString::fromUtf8(primeira.data(), qsizetype(primeira.size()));
    apaga(primeira);
    apaga(segunda);
    QString erro;
    const bool ok = deEditor ? DefineSenhaEditor(pasta, senha, &erro) : DefineSenha(pasta, usuario, senha, &erro);
    // Runs before the result is examined, so the password is overwritten on failure as well.
    senha.fill(QLatin1Char('\0'));
    if (!ok) {
        err << erro << "\n";
        return 1;
    }
    if (deEditor)
        err << QString::fromUtf8("Senha do editor definida\n");
    else
        err << QString::fromUtf8("Senha definida para o usuário ") << usuario << "\n";
    return 0;
}

} // namespace krd
