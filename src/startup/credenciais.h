// The users' passwords: one salted Argon2id hash per user (libsodium's crypto_pwhash_str) in a table of the
// program's own in the database folder, KRDSENHA.DBF (USUARIO C 10, HASH C 128), kept apart from the users
// tables, whose USUARIO, PASSWORD and DIREITOS keep their format and are never used for the login.
//
//   if (krd::VerificaSenha(pasta, "ADMIN", senha) == krd::ResultadoSenha::Confere) ...
//   krd::DefineSenha(pasta, "ADMIN", novaSenha, &erro);
//
// A check only reads: a wrong password leaves nothing behind. Nothing here logs or shows a password or hash.
#pragma once

#include <QString>

namespace krd {

// "KRDSENHA.DBF"
QString ArquivoCredenciais();

enum class ResultadoSenha {
    Confere,    // the password matches the user's hash
    NaoConfere, // a hash exists and the password does not match it
    SemSenha,   // no hash stored for the user (or no credential table): the user cannot log in yet
};

// Checks `senha` against the hash of `usuario` (exact, case-sensitive name; trailing blanks of the stored
// name ignored) in the database folder `pasta`. An unreadable table counts as SemSenha.
ResultadoSenha VerificaSenha(const QString &pasta, const QString &usuario, const QString &senha);

// Stores a new hash for `usuario` (creating the table when missing). False, with the reason in `erro`, for an
// empty name or password, a name longer than 10 characters, or a table that cannot be written.
bool DefineSenha(const QString &pasta, const QString &usuario, const QString &senha, QString *erro);

// Whether `usuario` is a row of the users table KRDD9904.DBF of `pasta` (the table the login checks).
bool UsuarioCadastrado(const QString &pasta, const QString &usuario);

// The password of the installation's text-file editor: a hash like the users' ones, of the password in upper
// case (it is compared in any letter case), kept as the user "EDITOR" of KRDSENHA.DBF in the installation's
// INS folder (PastaRaiz + "/INS"). No password set: the editor stays closed.
inline constexpr char kUsuarioEditor[] = "EDITOR";
QString PastaSenhaEditor(const QString &pastaRaiz);
bool DefineSenhaEditor(const QString &pastaRaiz, const QString &senha, QString *erro);
bool ConfereSenhaEditor(const QString &pastaRaiz, const QString &senha);

// Whether the program's arguments ask for "--define-senha" or "--define-senha-editor".
bool PedeDefinicaoSenha(int argc, char **argv);
// The command line "krdwin --define-senha USUARIO --pasta <db folder>": reads the new password from the
// terminal without echo (asked twice) or, when standard input is not a terminal, from its first line (never
// from the command line), and stores it for a user of the folder's users table. "krdwin --define-senha-editor
// <installation root>" sets the editor's password the same way. Returns the process exit
// code (0 on success); messages go to standard error.
int DefineSenhaLinhaComando(const QStringList &argumentos);

} // namespace krd
