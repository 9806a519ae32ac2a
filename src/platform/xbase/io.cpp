#include "io.h"

#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace xbase::io {

namespace {

FaultHook &hook()
{
    static FaultHook h;
    return h;
}

Fault fault(Op op, const QString &path)
{
    return hook() ? hook()(op, path) : Fault::None;
}

[[noreturn]] void fail(const QString &path, const char *what, int error)
{
    throw Error(path, QStringLiteral("%1 failed: %2")
                          .arg(QLatin1StringView(what), QString::fromLocal8Bit(std::strerror(error))));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// From this size on, a file's data is sent to the disk while it is written, and a file replaced is let go of
// apart from the caller.
constexpr qint64 kGrande = 1 << 20;

// Closes a file no longer named in a thread of its own: its last close gives its blocks back to the system,
// which for a file of many megabytes takes milliseconds (longer on a disk that is told of every block freed).
void fechaAParte(int fd)
{
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error &) {
        ::close(fd);
    }
}

} // namespace

void setFaultHook(FaultHook h)
{
    hook() = std::move(h);
}

void writeAt(int fd, const QString &path, const void *data, qint64 length, qint64 offset)
{
    const Fault f = fault(Op::Write, path);
    if (f == Fault::Fail)
        fail(path, "write", EIO);
    if (f == Fault::Short) {
        const qint64 half = length / 2;
        if (half > 0 && ::pwrite(fd, data, size_t(half), off_t(offset)) < 0)
            fail(path, "write", errno);
        fail(path, "write", ENOSPC);
    }
    const char *p = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(length), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path, "write", errno);
        }
        p += n;
        length -= n;
        offset += n;
    }
}

qint64 readAt(int fd, const QString &path, void *data, qint64 length, qint64 offset)
{
    char *p = static_cast<char *>(data);
    qint64 total = 0;
    while (total < length) {
        const ssize_t n = ::pread(fd, p + total, size_t(length - total), off_t(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path, "read", errno);
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void truncate(int fd, const QString &path, qint64 length)
{
    if (fault(Op::Truncate, path) != Fault::None)
        fail(path, "truncate", EIO);
    if (::ftruncate(fd, off_t(length)) != 0)
        fail(path, "truncate", errno);
}

void sync(int fd, const QString &path)
{
    if (fault(Op::Sync, path) != Fault::None)
        fail(path, "sync", EIO);
    if (::fsync(fd) != 0)
        fail(path, "sync", errno);
}

void rename(const QString &from, const QString &to)
{
    if (fault(Op::Rename, to) != Fault::None)
        fail(to, "rename", EIO);
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(to, "rename", errno);
}

void remove(const QString &path)
{
    if (fault(Op::Remove, path) != Fault::None)
        fail(path, "remove", EIO);
    if (::unlink(native(path).constData()) != 0)
        fail(path, "remove", errno);
}

bool onLocalDisk(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x794C7630: // overlayfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
        return true;
    default:
        return false;
    }
}

qint64 size(int fd, const QString &path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(path, "stat", errno);
    return qint64(st.st_size);
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void copyFile(const QString &from, const QString &to, bool replace, bool syncData)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw Error(from, systemError(errno));
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    const int out = ::open(native(to).constData(), flags, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw Error(to, systemError(error));
    }
    // A table of a shared folder stays shared, a private one private.
    struct stat st {};
    if (::fstat(in, &st) == 0) {
        if (::fchown(out, uid_t(-1), st.st_gid) != 0) {
            // not a member of that group: the folder's default stays
        }
        ::fchmod(out, st.st_mode & 07777);
    }
    try {
        QByteArray buf(1 << 16, Qt::Uninitialized);
        qint64 pos = 0;
        for (;;) {
            const qint64 n = readAt(in, from, buf.data(), buf.size(), pos);
            if (n <= 0)
                break;
            writeAt(out, to, buf.constData(), n, pos);
            pos += n;
        }
        if (syncData)
            sync(out, to);
    } catch (...) {
        ::close(in);
        ::close(out);
        QFile::remove(to);
        throw;
    }
    ::close(in);
    if (::close(out) != 0) {
        const int error = errno;
        QFile::remove(to);
        throw Error(to, systemError(error));
    }
}

void syncFolder(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(path, systemError(errno));
    const Fault f = fault(Op::Sync, path);
    const int result = f == Fault::None ? ::fsync(fd) : -1;
    const int error = f == Fault::None ? errno : EIO;
    ::close(fd);
    // Some file systems (network shares among them) cannot sync a folder: their renames are as safe as they
    // get.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        fail(path, "sync", error);
}

void link(const QString &from, const QString &to)
{
    if (fault(Op::Link, to) != Fault::None)
        fail(to, "link", EPERM);
    if (::link(native(from).constData(), native(to).constData()) != 0)
        fail(to, "link", errno);
}

namespace {

std::atomic<int> g_modoSigiloso{0600};

// The name of a temporary file of `alvo`: "<alvo>.<six hex digits>.tmp".
bool ehTemporarioDe(const QString &nome, const QString &alvo)
{
    if (nome.size() != alvo.size() + 11 || !nome.startsWith(alvo) || nome[alvo.size()] != u'.' ||
        !nome.endsWith(QLatin1String(".tmp")))
        return false;
    for (qsizetype i = alvo.size() + 1; i < alvo.size() + 7; ++i)
        if (!isxdigit(nome[i].unicode() < 128 ? int(nome[i].unicode()) : 'x'))
            return false;
    return true;
}

// Holds an open file against every other holder (an OFD lock: dropped when the file is closed or its process
// dies); false when another holds it.
bool segura(int fd, short tipo = F_WRLCK)
{
    struct flock fl {};
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

QString recusaAlvo(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("é um link simbólico (atalho) para outro arquivo; ele não é seguido nem "
                              "substituído. O arquivo não foi gravado.");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("é uma pasta. O arquivo não foi gravado.");
    return QStringLiteral("não é um arquivo comum (dispositivo ou canal). O arquivo não foi gravado.");
}

} // namespace

int modoDasTabelas(const QString &pasta)
{
    int modo = 0666;
    bool alguma = false;
    const QDir d(pasta);
    for (const QString &nome : d.entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files)) {
        struct stat st {};
        if (::stat(native(d.filePath(nome)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        modo &= int(st.st_mode & 0666);
        alguma = true;
    }
    // The owner always reads and writes what he made.
    return alguma ? (modo | 0600) : 0600;
}

void defineModoSigiloso(int modo)
{
    g_modoSigiloso = (modo & 0666) | 0600;
}

int modoSigiloso()
{
    return g_modoSigiloso;
}

void abreParaLeitura(QFile &f, const QString &path)
{
    // Not blocking at the opening: a pipe with no writer would wait for one for ever.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Error(path, QStringLiteral("não foi possível ler o arquivo: ") + systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(path, QStringLiteral("não é um arquivo comum (uma pasta, um dispositivo ou um canal) e não "
                                         "foi lido."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(path, QStringLiteral("não foi possível ler o arquivo: ") + f.errorString());
    }
}

void removeTemporariosAbandonados(const QString &path)
{
    const QFileInfo alvo(path);
    const QByteArray pasta = native(alvo.absolutePath());
    const QString nome = alvo.fileName();
    const QByteArray prefixo = native(nome) + '.';
    // Read with the system's calls: every write of a file of a large folder passes here.
    DIR *d = ::opendir(pasta.constData());
    if (!d)
        return;
    QList<QByteArray> candidatos;
    while (const dirent *e = ::readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n == size_t(prefixo.size()) + 10 &&
            std::memcmp(e->d_name, prefixo.constData(), size_t(prefixo.size())) == 0 &&
            std::strcmp(e->d_name + n - 4, ".tmp") == 0)
            candidatos << QByteArray(e->d_name, qsizetype(n));
    }
    ::closedir(d);
    for (const QByteArray &c : std::as_const(candidatos)) {
        if (!ehTemporarioDe(QFile::decodeName(c), nome))
            continue;
        const QByteArray caminho = pasta + '/' + c;
        const int fd = ::open(caminho.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat aberto {}, agora {};
        // Held by a live writer: his. Otherwise removed while held, when the name still is this file.
        if (::fstat(fd, &aberto) == 0 && S_ISREG(aberto.st_mode) && segura(fd, F_RDLCK) &&
            ::lstat(caminho.constData(), &agora) == 0 && agora.st_ino == aberto.st_ino &&
            agora.st_dev == aberto.st_dev)
            ::unlink(caminho.constData());
        ::close(fd);
    }
}

AtomicFile::AtomicFile(const QString &path, Acesso acesso) : m_path(path)
{
    m_target = QFileInfo(path).absoluteFilePath();
    struct stat old {};
    const bool replaces = ::lstat(native(m_target).constData(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode))
        throw Error(m_path, recusaAlvo(old));
    if (replaces)
        m_anterior = qint64(old.st_size);
    if (fault(Op::Create, m_target) != Fault::None)
        fail(m_path, "create", EIO);
    removeTemporariosAbandonados(m_target);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temp = QStringLiteral("%1.%2.tmp")
                     .arg(m_target)
                     .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        // A private file is never readable by others, not even for the moment before its mode is set.
        m_fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      acesso == Acesso::Sigiloso ? 0600 : 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt > 100))
            fail(m_path, "create", errno);
    }
    // Held while written: the next writer of the target leaves it alone meanwhile.
    segura(m_fd);
    const int limite = acesso == Acesso::Sigiloso ? modoSigiloso() : 07777;
    if (replaces) {
        if (::fchown(m_fd, uid_t(-1), old.st_gid) != 0) {
            // not a member of that group: the folder's default stays
        }
        ::fchmod(m_fd, old.st_mode & 07777 & mode_t(limite));
    } else if (acesso == Acesso::Sigiloso) {
        ::fchmod(m_fd, mode_t(limite));
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(native(m_temp).constData());
}

void AtomicFile::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        throw Error(m_path, QStringLiteral("write failed: file not open"));
    try {
        writeAt(m_fd, m_path, bytes.constData(), bytes.size(), m_written);
    } catch (...) {
        discard();
        throw;
    }
    m_written += bytes.size();
#if defined(__linux__)
    // A large file's data is sent to the disk while it grows, each megabyte as it is written, so that
    // commit() waits for its last part only. Only a start: commit() still syncs the file and reports whatever
    // failed.
    if (m_written - m_enviado >= kGrande) {
        ::sync_file_range(m_fd, off_t(m_enviado), off_t(m_written - m_enviado), SYNC_FILE_RANGE_WRITE);
        m_enviado = m_written;
    }
#endif
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        throw Error(m_path, QStringLiteral("write failed: file not open"));
    // On a local disk a large former file is kept open while its name goes to the new one, so that the system
    // gives its blocks back at its last close, made apart (fechaAParte), not in the rename. A network share
    // may refuse to replace a file that is open.
    const bool soltaAParte = m_anterior >= kGrande && onLocalDisk(m_fd);
    try {
        sync(m_fd, m_path);
        // A file system that took the data without room for it shows a shorter file.
        const qint64 stored = size(m_fd, m_path);
        if (stored != m_written)
            throw Error(m_path,
                        QStringLiteral("write failed: %1 of %2 bytes stored").arg(stored).arg(m_written));
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(native(m_temp).constData());
            fail(m_path, "write", error);
        }
    } catch (...) {
        discard();
        throw;
    }
    const int anterior = soltaAParte ? ::open(native(m_target).constData(), O_RDONLY | O_CLOEXEC) : -1;
    try {
        rename(m_temp, m_target);
    } catch (...) {
        if (anterior >= 0)
            ::close(anterior);
        ::unlink(native(m_temp).constData());
        throw;
    }
    if (anterior >= 0)
        fechaAParte(anterior);
    syncFolder(QFileInfo(m_target).absolutePath());
}

void writeFile(const QString &path, const QByteArray &bytes, Acesso acesso)
{
    AtomicFile f(path, acesso);
    f.write(bytes);
    f.commit();
}

void syncFile(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(path, systemError(errno));
    try {
        sync(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

} // namespace xbase::io
