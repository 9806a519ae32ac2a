#include "common/torvantxt.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace krd {

namespace {

// The operator's words for why a file could not be written: the file layer says it in the system's terms.
QString motivo(const xbase::Error &e)
{
    const QString &m = e.message();
    const struct {
        int erro;
        const char *texto;
    } conhecidos[] = {
        {ENOSPC, "não há espaço livre no disco"},
        {EDQUOT, "a cota de disco do usuário acabou"},
        {EIO, "erro de entrada e saída no disco"},
        {EACCES, "sem permissão para gravar na pasta"},
        {EPERM, "sem permissão para gravar na pasta"},
        {EROFS, "o disco só permite leitura"},
        {ENOENT, "a pasta não existe"},
        {ENOTDIR, "o caminho não é uma pasta"},
        {ELOOP, "o nome é um atalho (link), que não é seguido"},
        {EFBIG, "o arquivo passa do tamanho que o disco aceita"},
    };
    for (const auto &k : conhecidos)
        if (m.endsWith(QString::fromLocal8Bit(std::strerror(k.erro))))
            return QString::fromUtf8(k.texto);
    // A file the disk took shorter than it was written: the disk ran out of room.
    if (m.contains(QLatin1String("bytes stored")))
        return QStringLiteral("o disco não guardou o arquivo inteiro (falta de espaço)");
    return QStringLiteral("falha do sistema de arquivos (%1)").arg(m);
}

} // namespace

// A file not closed by FecharArquivo is an interrupted one: it is dropped, the former file stays.
TTorvanTXT::~TTorvanTXT() = default;

void TTorvanTXT::AbrirArquivo(const QString &fileName)
{
    if (m_file)
        FecharArquivo();
    try {
        m_file = std::make_unique<xbase::io::AtomicFile>(fileName, xbase::io::Acesso::Sigiloso);
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Não foi possível criar o arquivo %1: %2.").arg(fileName, motivo(e)));
    }
    m_fileName = fileName;
    m_pending.clear();
    m_lastStart = -1;
    m_length = 0;
    m_line.clear();
    m_written = 0;
    m_problems.clear();
}

void TTorvanTXT::FecharArquivo()
{
    if (!m_file)
        return;
    // The lines were written beside the file; it takes its name only when complete.
    const std::unique_ptr<xbase::io::AtomicFile> file = std::move(m_file);
    try {
        m_lastStart = -1;
        file->write(m_pending);
        m_pending.clear();
        file->commit();
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: %2. Nenhum arquivo foi gerado.")
                            .arg(m_fileName, motivo(e)));
    }
}

void TTorvanTXT::flush()
{
    try {
        m_file->write(m_pending);
    } catch (const xbase::Error &e) {
        m_file.reset();
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: %2. Nenhum arquivo foi gerado.")
                            .arg(m_fileName, motivo(e)));
    }
    m_pending.resize(0); // its room kept for the next lines
}

void TTorvanTXT::DefinirTamanho(int length)
{
    m_length = length > 0 ? length : 0;
}

void TTorvanTXT::NovaLinha()
{
    // The line's buffer serves every record of the file.
    m_line.fill(u' ', m_length);
}

bool TTorvanTXT::fits(int position, int width) const
{
    return position >= 1 && width >= 0 && qint64(position) + width - 1 <= m_line.size();
}

void TTorvanTXT::problem(int position, int width, const QString &what)
{
    m_problems.append(QStringLiteral("Linha %1, posição %2, tamanho %3: %4")
                          .arg(m_written + 1)
                          .arg(position)
                          .arg(width)
                          .arg(what));
}

bool TTorvanTXT::IncluirNumero(int position, int width, qint64 value)
{
    // The usual case, a value that fits in a field inside the line, is placed without a text of its own.
    if (value >= 0 && width > 0 && fits(position, width)) {
        char digitos[20];
        int n = 0;
        for (quint64 v = quint64(value); n == 0 || v != 0; v /= 10)
            digitos[n++] = char('0' + v % 10);
        if (n <= width) {
            QChar *o = m_line.data() + (position - 1);
            for (int i = 0; i < width - n; ++i)
                *o++ = u'0';
            while (n > 0)
                *o++ = QLatin1Char(digitos[--n]);
            return true;
        }
    }
    const QString digits = QString::number(value);
    if (!fits(position, width)) {
        problem(position, width, QStringLiteral("campo fora do registro; valor %1 não gravado").arg(digits));
        return false;
    }
    if (width == 0)
        return true;
    // Written in place: the zeros, then the rightmost digits that fit.
    QChar *out = m_line.data() + (position - 1);
    const qsizetype n = std::min<qsizetype>(digits.size(), width);
    std::fill(out, out + (width - n), QChar(u'0'));
    std::copy(digits.constData() + (digits.size() - n), digits.constData() + digits.size(), out + (width - n));
    if (digits.size() > width) {
        problem(position, width,
                QStringLiteral("valor %1 não cabe no campo; gravado %2").arg(digits, m_line.mid(position - 1, width)));
        return false;
    }
    if (value < 0) {
        problem(position, width,
                QStringLiteral("valor negativo %1 gravado como %2").arg(digits, m_line.mid(position - 1, width)));
        return false;
    }
    return true;
}

bool TTorvanTXT::IncluirTexto(const QString &text, int position, int width)
{
    if (!fits(position, width)) {
        problem(position, width,
                QStringLiteral("campo fora do registro; texto \"%1\" não gravado").arg(text));
        return false;
    }
    if (width == 0)
        return true;
    if (&text == &m_line) // the line into itself: from a copy
        return IncluirTexto(QString(text), position, width);
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    QChar *o = m_line.data() + (position - 1);
    std::copy_n(text.constData(), n, o);
    std::fill(o + n, o + width, u' ');
    return true;
}

bool TTorvanTXT::IncluirData(const QString &date, const QString &format, int position)
{
    QString field;
    if (format.isEmpty() || format == QLatin1String("DMA"))
        field = date;
    else if (format == QLatin1String("AMD"))
        field = date.mid(4, 4) + date.mid(2, 2) + date.mid(0, 2);
    else if (format == QLatin1String("D"))
        field = date.mid(0, 2);
    else if (format == QLatin1String("M"))
        field = date.mid(2, 2);
    else if (format == QLatin1String("A"))
        field = date.mid(4, 4);
    if (field.isEmpty())
        return true;
    const int width = int(field.size());
    if (!fits(position, width)) {
        problem(position, width, QStringLiteral("campo fora do registro; data %1 não gravada").arg(date));
        return false;
    }
    m_line.replace(position - 1, width, field);
    return true;
}

void TTorvanTXT::GravarLinha()
{
    if (!m_file)
        throw FileError(QStringLiteral("Arquivo não aberto para gravação"));
    // The lines gone before are handed to the file first, so that this one's bytes stay here until the next
    // write (bytesDaLinha).
    m_lastStart = -1;
    if (m_pending.size() >= (1 << 16))
        flush();
    const qsizetype inicio = m_pending.size();
    QString unencodable;
    appendCp1252(m_pending, m_line, &unencodable);
    if (!unencodable.isEmpty())
        problem(1, int(m_line.size()),
                QStringLiteral("caracteres sem representação gravados como \"?\": %1").arg(unencodable));
    else
        m_lastStart = inicio;
    m_pending.append("\r\n", 2);
    ++m_written;
}

void TTorvanTXT::GravarLinha(const QString &linha)
{
    m_length = int(linha.size());
    m_line = linha;
    GravarLinha();
}

void TTorvanTXT::GravarBytes(QByteArrayView windows1252)
{
    if (!m_file)
        throw FileError(QStringLiteral("Arquivo não aberto para gravação"));
    m_lastStart = -1;
    if (m_pending.size() >= (1 << 16))
        flush();
    m_lastStart = m_pending.size();
    // One step for the line and its end (a month's run writes many).
    m_pending.resize(m_lastStart + windows1252.size() + 2);
    char *o = m_pending.data() + m_lastStart;
    if (!windows1252.isEmpty())
        std::memcpy(o, windows1252.data(), size_t(windows1252.size()));
    o[windows1252.size()] = '\r';
    o[windows1252.size() + 1] = '\n';
    ++m_written;
}

std::optional<QByteArrayView> TTorvanTXT::bytesDaLinha() const
{
    if (m_lastStart < 0)
        return std::nullopt;
    return QByteArrayView(m_pending).sliced(m_lastStart, m_pending.size() - m_lastStart - 2);
}

QString TTorvanTXT::LerCampo(int position, int width) const
{
    const int count = width == 0 ? int(m_line.size()) : width;
    if (count <= 0)
        return {};
    QString field = position >= 1 ? m_line.mid(position - 1, count) : QString();
    if (field.size() < count)
        field += QString(count - field.size(), u' ');
    return field;
}

} // namespace krd
