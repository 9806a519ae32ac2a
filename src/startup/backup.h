// Backup and restore of a database folder as a zip archive made in-process.
//
//   const QString arquivo = krd::ArquivoDeBackup(destino, nome);
//   krd::ResultadoOperacao r = krd::FazBackup(pasta, arquivo, usuario, rotulo, progresso);
//   krd::ResultadoOperacao s = krd::RestauraBackup(arquivo, pasta, usuario, progresso);
//
// The backup holds the folder's lock exclusively (every other workstation out) while it archives every file
// of the folder but the lock file (subfolders are not the database's: they are left out); the archive is
// written under a temporary name, read back and compared with the folder, and only then replaces an older
// archive of the same name. The restore holds the lock exclusively too, extracts the archive into a folder
// beside the database and checks it; only then are the folder's files moved aside and the restored ones moved
// in, every move undone if one fails; the replaced files are removed at the end. A failure or a cancel leaves
// the old archive, or the old database, as they were.
//
// The archive password is the installation's setting KRD_SENHA_BACKUP (environment): when set, every file is
// AES-256 encrypted with it. It is read when an archive is made or opened and never written anywhere.
#pragma once

#include "platform/shell/zip_archive.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <functional>

namespace krd {

inline constexpr char kVariavelSenhaBackup[] = "KRD_SENHA_BACKUP";
// The placeholder of the archive name, refused like an empty name.
inline const QString kNomeArquivoPadrao = QStringLiteral("NOME DO ARQUIVO");
// Extension of the archives.
inline const QString kExtensaoBackup = QStringLiteral(".KRD");

// The message (kind 3) that refuses an archive name and a destination folder; empty when both are accepted.
// An empty name or "NOME DO ARQUIVO", an empty destination and a destination with a blank are refused as the
// backup always did; a name holding a folder separator or ".." is refused too (the archive stays in the
// chosen folder).
QString RecusaNomeBackup(const QString &nome, const QString &destino);

// The archive of a name in a destination folder: destino/nome.KRD.
QString ArquivoDeBackup(const QString &destino, const QString &nome);

// Build stamp: the month as a letter ("A" January .. "L" December), the two-digit day and year: 5 March 2007
// -> "C0507". Empty for an invalid date.
QString CarimboVersao(const QDate &data);
// The stamp of a program file by its modification date.
QString CarimboDoPrograma(const QString &arquivoPrograma);

// What an archive says about its origin, kept as its comment.
struct RotuloBackup {
    QString raiz, municipio, entidade, ano; // the start-up parameters of the entry
    QString descricao;                      // the entity register's DESCRICAO as read
    QString nomeLocal;                      // characters 1-70 of the installation file's line 2, trimmed
    QString titulo;                         // characters 7-36 of the entry's title in the tree, trimmed
    QString municipioSelecionado;           // the municipality node of the tree
    QString carimbo;                        // build stamp of the program that made it
    QString texto() const;
};
// The label of the database folder `pastaBanco` (local) for the entry's start-up parameters, the entry title
// and municipality of the tree, the installation root (local) and the running program file.
RotuloBackup MontaRotulo(const QString &pastaBanco, const std::array<QString, 6> &parametros,
                         const QString &titulo, const QString &municipioSelecionado, const QString &raizLocal,
                         const QString &arquivoPrograma);

struct ResultadoOperacao {
    bool ok = false;
    bool cancelado = false;
    int arquivos = 0;
    QString mensagem; // for the operator when not ok
};

// The archive password of the installation (empty: archives without encryption).
QByteArray SenhaBackup();

ResultadoOperacao FazBackup(const QString &pastaBanco, const QString &arquivo, const QString &usuario,
                            const QString &rotulo, const shell::ZipProgress &progresso = {});

ResultadoOperacao RestauraBackup(const QString &arquivo, const QString &pastaBanco, const QString &usuario,
                                 const shell::ZipProgress &progresso = {});

// Test seam: how the restore moves a file or folder while it puts the restored files in place (true when
// moved); empty brings back the system's rename.
using Renomeador = std::function<bool(const QString &de, const QString &para)>;
void defineRenomeadorRestauracao(Renomeador renomeador);

} // namespace krd
