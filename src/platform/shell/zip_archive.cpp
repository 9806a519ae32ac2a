#include "platform/shell/zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// Bytes read and compared per step; large enough to keep the per-call cost low, small enough for any stack.
constexpr qint64 kChunk = 256 * 1024;
// Room left free on the disk after a restore's extraction.
constexpr qint64 kReserva = 1024 * 1024;
// Archive comments are limited to 16 bits of length by the format.
constexpr int kMaxComment = 65535;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString codeText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString archiveError(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

QString fileError(zip_file_t *zf)
{
    return QString::fromUtf8(zip_file_strerror(zf));
}

ZipResult failed(const QString &error)
{
    ZipResult r;
    r.status = ZipResult::Failed;
    r.error = error;
    return r;
}

ZipResult cancelled()
{
    ZipResult r;
    r.status = ZipResult::Cancelled;
    r.error = QStringLiteral("Operação cancelada pelo operador.");
    return r;
}

bool report(const ZipProgress &progress, ZipStage stage, int done, int total, const QString &entry)
{
    return !progress || progress(stage, done, total, entry);
}

// A name inside the archive that stays inside the folder it is extracted to.
bool safeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    QString body = name;
    if (body.endsWith(QLatin1Char('/')))
        body.chop(1);
    const QStringList parts = body.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &p) {
        return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
    });
}

void clear(QByteArray &secret)
{
    secret.fill('\0');
    secret.clear();
}

// State shared with libzip's progress and cancel callbacks while the archive is written.
struct WriteState {
    const ZipProgress *progress = nullptr;
    const QStringList *files = nullptr;
    int folders = 0; // folder entries come first
    int lastReported = -1;
    bool cancel = false;
};

void onWriteProgress(zip_t *, double fraction, void *ud)
{
    auto *s = static_cast<WriteState *>(ud);
    const int entries = s->folders + int(s->files->size());
    if (entries == 0 || s->cancel)
        return;
    const int entry = std::min(entries - 1, int(std::floor(fraction * entries)));
    const int file = std::max(0, entry - s->folders);
    if (file <= s->lastReported || file >= s->files->size())
        return;
    s->lastReported = file;
    if (!report(*s->progress, ZipStage::Writing, file, int(s->files->size()), s->files->at(file)))
        s->cancel = true;
}

int onWriteCancel(zip_t *, void *ud)
{
    return static_cast<WriteState *>(ud)->cancel ? 1 : 0;
}

// Reads every file entry of the archive just written and compares it with its source.
ZipResult checkWritten(const QString &archive, const QString &folder, const QStringList &files, int folders,
                       const QByteArray &password, const ZipProgress &progress)
{
    int code = 0;
    zip_t *za = zip_open(nativePath(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return failed(
            QStringLiteral("O arquivo gravado não pôde ser lido de volta (%1).").arg(codeText(code)));
    if (!password.isEmpty())
        zip_set_default_password(za, password.constData());
    ZipResult result;
    if (zip_get_num_entries(za, 0) != folders + files.size())
        result = failed(QStringLiteral("O arquivo gravado não contém todos os arquivos da pasta."));
    QByteArray fromZip(kChunk, Qt::Uninitialized), fromFile;
    for (int i = 0; result.ok() && i < files.size(); ++i) {
        const QString &name = files[i];
        if (!report(progress, ZipStage::Checking, i, int(files.size()), name)) {
            result = cancelled();
            break;
        }
        const zip_int64_t index = zip_name_locate(za, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        zip_file_t *zf = index < 0 ? nullptr : zip_fopen_index(za, zip_uint64_t(index), 0);
        QFile source(QDir(folder).filePath(name));
        if (!zf || !source.open(QIODevice::ReadOnly)) {
            result = failed(QStringLiteral("Conferência do arquivo gravado: %1 não pôde ser lido (%2).")
                                .arg(name, zf ? source.errorString() : archiveError(za)));
            if (zf)
                zip_fclose(zf);
            break;
        }
        for (;;) {
            const zip_int64_t n = zip_fread(zf, fromZip.data(), zip_uint64_t(kChunk));
            if (n < 0) {
                result = failed(QStringLiteral("Conferência do arquivo gravado: %1 está danificado (%2).")
                                    .arg(name, fileError(zf)));
                break;
            }
            fromFile = source.read(n == 0 ? 1 : n);
            const bool differs =
                n == 0 ? !fromFile.isEmpty()
                       : (fromFile.size() != n ||
                          std::memcmp(fromFile.constData(), fromZip.constData(), size_t(n)) != 0);
            if (differs) {
                result = failed(
                    QStringLiteral("Conferência do arquivo gravado: %1 difere do original.").arg(name));
                break;
            }
            if (n == 0)
                break;
        }
        if (zip_fclose(zf) != 0 && result.ok())
            result = failed(QStringLiteral("Conferência do arquivo gravado: %1 está danificado.").arg(name));
    }
    zip_discard(za);
    if (result.ok() && !report(progress, ZipStage::Checking, int(files.size()), int(files.size()), {}))
        result = cancelled();
    return result;
}

bool syncFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ::fsync(f.handle()) == 0;
}

} // namespace

ZipResult writeZip(const QString &folder, const QString &target, const ZipWriteOptions &options)
{
    const QDir base(folder);
    if (folder.isEmpty() || !base.exists())
        return failed(QStringLiteral("A pasta %1 não existe.").arg(folder));
    const QFileInfo targetInfo(target);
    if (!targetInfo.absoluteDir().exists())
        return failed(QStringLiteral("A pasta de destino %1 não existe.").arg(targetInfo.absolutePath()));

    QStringList files, folders;
    const QString targetPath = targetInfo.absoluteFilePath();
    QDirIterator it(folder,
                    QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot |
                        (options.recursive ? QDir::Dirs : QDir::Filters()),
                    options.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || info.absoluteFilePath() == targetPath)
            continue;
        const QString relative = base.relativeFilePath(path);
        if (info.isDir())
            folders << relative + QLatin1Char('/');
        else if (info.isFile() && (!options.include || options.include(relative)))
            files << relative;
    }
    folders.sort();
    files.sort();

    const QString partial = targetPath + QStringLiteral(".parcial");
    // What a run that died left: the partial archive and the library's temporary files beside it.
    QFile::remove(partial);
    const QString sobra = targetInfo.fileName() + QStringLiteral(".parcial.");
    for (const QString &resto : targetInfo.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (resto.startsWith(sobra))
            QFile::remove(targetInfo.absoluteDir().filePath(resto));
    int code = 0;
    zip_t *za = zip_open(nativePath(partial).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        return failed(QStringLiteral("O arquivo %1 não pôde ser criado (%2).").arg(partial, codeText(code)));

    QByteArray password = options.password;
    auto abandon = [&](ZipResult r) {
        zip_discard(za);
        QFile::remove(partial);
        clear(password);
        return r;
    };
    for (const QString &f : folders)
        if (zip_dir_add(za, f.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return abandon(
                failed(QStringLiteral("Erro ao incluir a pasta %1 (%2).").arg(f, archiveError(za))));
    // The archive is no more open than the most private file it holds.
    mode_t modoArquivo = 0666;
    for (const QString &f : files) {
        zip_source_t *src = zip_source_file(za, nativePath(base.filePath(f)).constData(), 0, 0);
        const zip_int64_t index = src ? zip_file_add(za, f.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            return abandon(failed(QStringLiteral("Erro ao incluir %1 (%2).").arg(f, archiveError(za))));
        }
        struct stat st {};
        if (::stat(nativePath(base.filePath(f)).constData(), &st) == 0) {
            modoArquivo &= st.st_mode;
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(st.st_mode & 0xFFFF) << 16);
        }
        if (!password.isEmpty() &&
            zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, password.constData()) < 0)
            return abandon(
                failed(QStringLiteral("Erro ao proteger %1 com a senha (%2).").arg(f, archiveError(za))));
    }
    const QByteArray comment = options.comment.toUtf8().left(kMaxComment);
    if (!comment.isEmpty() &&
        zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size())) < 0)
        return abandon(failed(QStringLiteral("Erro ao gravar o comentário (%1).").arg(archiveError(za))));

    WriteState state;
    state.progress = &options.progress;
    state.files = &files;
    state.folders = int(folders.size());
    if (!report(options.progress, ZipStage::Writing, 0, int(files.size()), files.value(0)))
        return abandon(cancelled());
    state.lastReported = 0;
    zip_register_progress_callback_with_state(za, 0.001, onWriteProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, onWriteCancel, nullptr, &state);
    if (zip_close(za) < 0) {
        const bool wasCancelled = state.cancel || zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        const QString detail = archiveError(za);
        return abandon(
            wasCancelled
                ? cancelled()
                : failed(QStringLiteral("Erro ao gravar o arquivo %1 (%2).").arg(targetPath, detail)));
    }
    za = nullptr;
    if (!report(options.progress, ZipStage::Writing, int(files.size()), int(files.size()), {})) {
        QFile::remove(partial);
        clear(password);
        return cancelled();
    }

    ZipResult result = checkWritten(partial, folder, files, int(folders.size()), password, options.progress);
    clear(password);
    if (result.ok()) {
        struct stat pasta {};
        if (::stat(nativePath(folder).constData(), &pasta) == 0 &&
            ::chown(nativePath(partial).constData(), uid_t(-1), pasta.st_gid) != 0) {
            // not a member of the database's group: the folder's default stays
        }
        if (::chmod(nativePath(partial).constData(), modoArquivo & 0666) != 0)
            result =
                failed(QStringLiteral("As permissões do arquivo %1 não puderam ser definidas.").arg(partial));
    }
    if (result.ok() && !syncFile(partial))
        result = failed(QStringLiteral("O arquivo %1 não pôde ser gravado no disco.").arg(partial));
    if (result.ok() && std::rename(nativePath(partial).constData(), nativePath(targetPath).constData()) != 0)
        result = failed(QStringLiteral("O arquivo %1 não pôde substituir %2.").arg(partial, targetPath));
    if (!result.ok()) {
        QFile::remove(partial);
        return result;
    }
    result.files = int(files.size());
    return result;
}

ZipResult extractZip(const QString &archive, const QString &folder, const QByteArray &password,
                     const ZipProgress &progress)
{
    if (QFileInfo::exists(folder))
        return failed(QStringLiteral("A pasta %1 já existe.").arg(folder));
    int code = 0;
    zip_t *za = zip_open(nativePath(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return failed(
            QStringLiteral("O arquivo %1 não é um arquivo de backup válido ou está danificado (%2).")
                .arg(archive, codeText(code)));
    if (!password.isEmpty())
        zip_set_default_password(za, password.constData());

    struct Entry {
        zip_uint64_t index;
        QString name;
        bool folder;
        qint64 size;
        qint64 mtime;
        int mode; // -1: the archive does not hold it
    };
    QList<Entry> entries;
    int fileCount = 0;
    qint64 total = 0;
    ZipResult result;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; result.ok() && i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            result =
                failed(QStringLiteral("O arquivo %1 está danificado (%2).").arg(archive, archiveError(za)));
            break;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!safeEntryName(name)) {
            result = failed(QStringLiteral("O arquivo %1 contém um nome inválido: %2").arg(archive, name));
            break;
        }
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (encrypted && password.isEmpty()) {
            result =
                failed(QStringLiteral("O arquivo %1 é protegido por senha e nenhuma senha foi informada.")
                           .arg(archive));
            break;
        }
        // With a password set, only archives made with it are taken: a plain one may be anyone's.
        if (!encrypted && !isFolder && !password.isEmpty()) {
            result = failed(QStringLiteral("O arquivo %1 não é protegido pela senha de backup da instalação.")
                                .arg(archive));
            break;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        int mode = -1;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0)
            mode = int((attributes >> 16) & 0777);
        entries.append({zip_uint64_t(i), name, isFolder, qint64(st.size),
                        (st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) : qint64(-1), mode});
        fileCount += isFolder ? 0 : 1;
        total += isFolder ? 0 : qint64(st.size);
    }
    // The whole archive must fit beside the database: a full disk would stop the restore half way.
    const QStorageInfo disco(QFileInfo(folder).absolutePath());
    if (result.ok() && disco.isValid() && disco.bytesAvailable() >= 0 &&
        total + kReserva > disco.bytesAvailable())
        result =
            failed(QStringLiteral("Espaço insuficiente em disco: o arquivo %1 precisa de %2 MB e há %3 MB "
                                  "livres.")
                       .arg(archive)
                       .arg((total + kReserva) / (1024 * 1024) + 1)
                       .arg(disco.bytesAvailable() / (1024 * 1024)));
    if (!result.ok()) {
        zip_discard(za);
        return result;
    }

    const QDir out(folder);
    // Private while it fills: the files take their own permissions from the archive.
    if (::mkdir(nativePath(folder).constData(), 0700) != 0) {
        zip_discard(za);
        return failed(QStringLiteral("A pasta %1 não pôde ser criada.").arg(folder));
    }
    QByteArray buffer(kChunk, Qt::Uninitialized);
    int done = 0;
    for (const Entry &e : entries) {
        if (e.folder) {
            if (!QDir().mkpath(out.filePath(e.name)))
                result = failed(QStringLiteral("A pasta %1 não pôde ser criada.").arg(out.filePath(e.name)));
        } else if (!report(progress, ZipStage::Extracting, done, fileCount, e.name)) {
            result = cancelled();
        } else {
            const QString path = out.filePath(e.name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            zip_file_t *zf = zip_fopen_index(za, e.index, 0);
            if (!zf) {
                const int why = zip_error_code_zip(zip_get_error(za));
                result = failed(why == ZIP_ER_WRONGPASSWD
                                    ? QStringLiteral("Senha incorreta para o arquivo %1.").arg(archive)
                                    : QStringLiteral("%1 não pôde ser lido do arquivo (%2).")
                                          .arg(e.name, archiveError(za)));
            } else if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                result = failed(QStringLiteral("%1 não pôde ser criado (%2).").arg(path, file.errorString()));
            } else {
                qint64 total = 0;
                for (;;) {
                    const zip_int64_t got = zip_fread(zf, buffer.data(), zip_uint64_t(kChunk));
                    if (got < 0) {
                        result = failed(QStringLiteral("O arquivo %1 está danificado: %2 (%3).")
                                            .arg(archive, e.name, fileError(zf)));
                        break;
                    }
                    if (got == 0)
                        break;
                    if (file.write(buffer.constData(), got) != got) {
                        result = failed(
                            QStringLiteral("%1 não pôde ser gravado (%2).").arg(path, file.errorString()));
                        break;
                    }
                    total += got;
                }
                if (result.ok() && total != e.size)
                    result = failed(
                        QStringLiteral("O arquivo %1 está danificado: %2 incompleto.").arg(archive, e.name));
                if (result.ok() && e.mtime >= 0)
                    file.setFileTime(QDateTime::fromSecsSinceEpoch(e.mtime),
                                     QFileDevice::FileModificationTime);
                if (result.ok() && e.mode >= 0 && ::fchmod(file.handle(), mode_t(e.mode)) != 0)
                    result =
                        failed(QStringLiteral("As permissões de %1 não puderam ser definidas.").arg(path));
                if (result.ok() && (!file.flush() || ::fsync(file.handle()) != 0))
                    result = failed(QStringLiteral("%1 não pôde ser gravado no disco.").arg(path));
                file.close();
            }
            if (zf && zip_fclose(zf) != 0 && result.ok())
                result = failed(QStringLiteral("O arquivo %1 está danificado: %2.").arg(archive, e.name));
            ++done;
        }
        if (!result.ok())
            break;
    }
    zip_discard(za);
    if (result.ok() && !report(progress, ZipStage::Extracting, fileCount, fileCount, {}))
        result = cancelled();
    if (!result.ok()) {
        QDir(folder).removeRecursively();
        return result;
    }
    result.files = fileCount;
    return result;
}

QString zipComment(const QString &archive, QString *error)
{
    int code = 0;
    zip_t *za = zip_open(nativePath(archive).constData(), ZIP_RDONLY, &code);
    if (!za) {
        if (error)
            *error = QStringLiteral("O arquivo %1 não é um arquivo zip (%2).").arg(archive, codeText(code));
        return {};
    }
    int length = 0;
    const char *text = zip_get_archive_comment(za, &length, ZIP_FL_ENC_RAW);
    const QString comment = text ? QString::fromUtf8(text, length) : QString();
    zip_discard(za);
    return comment;
}

} // namespace shell
