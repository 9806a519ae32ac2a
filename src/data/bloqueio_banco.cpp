#include "data/bloqueio_banco.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace krd {

namespace {

// The locked byte lies beyond the holder text, so reading the text never meets the lock.
constexpr off_t kRegiao = off_t(1) << 30;

QString caminho(const QString &pasta, const QString &arquivo)
{
    return QDir(pasta).filePath(arquivo);
}

struct flock regiao(short tipo)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    fl.l_start = kRegiao;
    fl.l_len = 1;
    return fl;
}

QString limpo(QString texto)
{
    texto.replace(QLatin1Char('|'), QLatin1Char('/'));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return texto.trimmed();
}

} // namespace

BloqueioBanco::~BloqueioBanco()
{
    libera();
}

bool BloqueioBanco::adquire(const QString &pasta, Modo modo, const QString &usuario, QString *motivo,
                            const QString &nome)
{
    libera();
    const QString arquivo = caminho(pasta, nome);
    // A link planted under the lock's name is never followed.
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        if (motivo)
            *motivo = QStringLiteral("Não foi possível abrir o arquivo de bloqueio %1: %2")
                          .arg(arquivo, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_fd = fd;
    m_pasta = pasta;
    m_arquivo = nome;
    m_usuario = limpo(usuario);
    m_interrompido = {};
    if (!trava(modo, motivo)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool BloqueioBanco::altera(Modo modo, QString *motivo)
{
    if (m_fd < 0)
        return false;
    if (modo == m_modo)
        return true;
    if (m_modo == Exclusivo)
        limpaDetentor();
    return trava(modo, motivo);
}

bool BloqueioBanco::trava(Modo modo, QString *motivo)
{
    struct flock fl = regiao(modo == Exclusivo ? F_WRLCK : F_RDLCK);
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
        const int erro = errno;
        if (motivo) {
            if (erro == EAGAIN || erro == EACCES) {
                struct flock quem = regiao(modo == Exclusivo ? F_WRLCK : F_RDLCK);
                Detentor d;
                if (::fcntl(m_fd, F_OFD_GETLK, &quem) == 0 && quem.l_type == F_WRLCK)
                    d = detentor(m_pasta, m_arquivo);
                *motivo = mensagemRecusa(d);
            } else {
                *motivo = QStringLiteral("Não foi possível bloquear o banco de dados %1: %2")
                              .arg(caminho(m_pasta, m_arquivo), QString::fromLocal8Bit(std::strerror(erro)));
            }
        }
        // A failed conversion keeps the former lock, and with it the holder text of an exclusive one.
        if (m_modo == Exclusivo && ativo())
            escreveDetentor();
        return false;
    }
    m_modo = modo;
    if (modo == Exclusivo) {
        char linha[1024];
        const ssize_t n = ::pread(m_fd, linha, sizeof linha, 0);
        if (n > 0)
            m_interrompido = leDetentor(QByteArray(linha, int(n)).split('\n').value(0));
        escreveDetentor();
    }
    return true;
}

void BloqueioBanco::abandona()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_modo = Compartilhado;
}

void BloqueioBanco::libera()
{
    if (m_fd < 0)
        return;
    if (m_modo == Exclusivo)
        limpaDetentor();
    ::close(m_fd); // drops the lock
    m_fd = -1;
    m_modo = Compartilhado;
}

QByteArray BloqueioBanco::textoDetentor(const QString &usuario)
{
    return (limpo(usuario) + QLatin1Char('|') + limpo(QSysInfo::machineHostName()) + QLatin1Char('|') +
            QString::number(::getpid()) + QLatin1Char('|') + QDateTime::currentDateTime().toString(Qt::ISODate) +
            QLatin1Char('\n'))
        .toUtf8();
}

BloqueioBanco::Detentor BloqueioBanco::leDetentor(const QByteArray &linha)
{
    Detentor d;
    const QStringList partes = QString::fromUtf8(linha).trimmed().split(QLatin1Char('|'));
    if (partes.size() != 4)
        return d;
    d.usuario = partes[0].isEmpty() ? QStringLiteral("?") : partes[0];
    d.maquina = partes[1];
    d.pid = partes[2].toLongLong();
    d.inicio = QDateTime::fromString(partes[3], Qt::ISODate);
    return d;
}

QString BloqueioBanco::Detentor::descricao() const
{
    QString texto = usuario;
    if (!maquina.isEmpty())
        texto += QStringLiteral(" na estação ") + maquina;
    if (inicio.isValid())
        texto += QStringLiteral(" desde ") + inicio.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return texto;
}

void BloqueioBanco::escreveDetentor()
{
    const QByteArray texto = textoDetentor(m_usuario);
    // The text only helps a refused workstation name the holder; failing to write it does not stop the
    // holder.
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::pwrite(m_fd, texto.constData(), size_t(texto.size()), 0);
}

void BloqueioBanco::limpaDetentor()
{
    (void)!::ftruncate(m_fd, 0);
}

BloqueioBanco::Detentor BloqueioBanco::detentor(const QString &pasta, const QString &arquivo)
{
    QFile f(caminho(pasta, arquivo));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return leDetentor(f.readLine(1024));
}

QString BloqueioBanco::mensagemRecusa(const Detentor &d)
{
    if (d.usuario.isEmpty())
        return QStringLiteral("Banco de dados em uso por outras estações. "
                              "Todos os computadores devem sair do Sistema");
    return QStringLiteral("Banco de dados em uso exclusivo por ") + d.descricao() +
           QStringLiteral(". Tente novamente mais tarde.");
}

} // namespace krd
