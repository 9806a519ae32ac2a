#include "payroll/copias_fechamento.h"

#include "data/dmproc.h"
#include "data/recuperacao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace krd {

namespace {

// Shared with the payroll closing's run (fechamento_folha.cpp) and the login's recovery (data/recuperacao.h):
// the same folder, marker and names.
constexpr const char *kPastaAparte = kPastaFechamento;
constexpr const char *kMarcaConfirmacao = kMarcaFechamento;
constexpr char kNovo[] = "NOVO.";
constexpr const char *kAntigo = kAntigoFechamento;

QString sistema(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// Copies a file through the engine's I/O seam; the partial target is removed on failure.
void copiaArquivo(const QString &origem, const QString &destino)
{
    const int in = ::open(QFile::encodeName(origem).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw xbase::Error(origem, sistema(errno));
    const int out =
        ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const int erro = errno;
        ::close(in);
        throw xbase::Error(destino, sistema(erro));
    }
    try {
        QByteArray buf(1 << 16, Qt::Uninitialized);
        qint64 pos = 0;
        for (;;) {
            const qint64 n = xbase::io::readAt(in, origem, buf.data(), buf.size(), pos);
            if (n <= 0)
                break;
            xbase::io::writeAt(out, destino, buf.constData(), n, pos);
            pos += n;
        }
    } catch (...) {
        ::close(in);
        ::close(out);
        QFile::remove(destino);
        throw;
    }
    ::close(in);
    if (::close(out) != 0) {
        const int erro = errno;
        QFile::remove(destino);
        throw xbase::Error(destino, sistema(erro));
    }
}

void sincroniza(const QString &caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw xbase::Error(caminho, sistema(errno));
    try {
        xbase::io::sync(fd, caminho);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

} // namespace

void CopiasFechamento::recupera(const QString &pasta)
{
    RecuperaFechamentoInterrompido(pasta);
}

CopiasFechamento::CopiasFechamento(const QString &pasta) : m_pasta(pasta)
{
    recupera(m_pasta);
    m_aparte = QDir(m_pasta).filePath(QLatin1String(kPastaAparte));
    if (!QDir().mkpath(m_aparte))
        throw xbase::Error(m_aparte, QStringLiteral("não foi possível criar a pasta"));
}

CopiasFechamento::~CopiasFechamento()
{
    if (!m_confirmado)
        descarta();
}

void CopiasFechamento::descarta()
{
    m_tabelas.clear();
    if (!m_aparte.isEmpty())
        QDir(m_aparte).removeRecursively();
}

bool CopiasFechamento::existe(const QString &nome) const
{
    return QFileInfo::exists(xbase::resolvePath(m_pasta, nome));
}

xbase::Table *CopiasFechamento::copia(const QString &nomeDado, bool obrigatoria)
{
    const QString nome = nomeDado.toUpper();
    if (auto it = m_tabelas.find(nome); it != m_tabelas.end())
        return it->second.get();
    const QString caminho = xbase::resolvePath(m_pasta, nome);
    if (!QFileInfo::exists(caminho)) {
        if (obrigatoria)
            throw xbase::Error(caminho, QStringLiteral("tabela não encontrada"));
        return nullptr;
    }
    const QString novo = QDir(m_aparte).filePath(QLatin1String(kNovo) + nome);
    copiaArquivo(caminho, novo);
    m_nomes << nome;
    m_origem[nome] = caminho;
    auto &t = m_tabelas[nome];
    t = xbase::Table::open(novo, xbase::OpenMode::Exclusive);
    return t.get();
}

void CopiasFechamento::confirma(sql::Connection &db)
{
    m_tabelas.clear();
    const auto novo = [this](const QString &nome) {
        return QDir(m_aparte).filePath(QLatin1String(kNovo) + nome);
    };
    const auto antigo = [this](const QString &nome) {
        return QDir(m_aparte).filePath(QLatin1String(kAntigo) + nome);
    };
    for (const QString &nome : std::as_const(m_nomes))
        sincroniza(novo(nome));
    db.releaseTables();
    // The month control is replaced under the processing module's tables: they reopen it when next used.
    if (DMProc) {
        DMProc->TabControle.closeIfActive();
        DMProc->ApolloTable_Controle.closeIfActive();
    }

    QFile marca(QDir(m_aparte).filePath(QLatin1String(kMarcaConfirmacao)));
    if (!marca.open(QIODevice::WriteOnly))
        throw xbase::Error(marca.fileName(), marca.errorString());
    marca.close();
    for (const QString &nome : std::as_const(m_nomes)) {
        const QByteArray de = QFile::encodeName(m_origem[nome]);
        const QByteArray para = QFile::encodeName(antigo(nome));
        if (::link(de.constData(), para.constData()) != 0)
            copiaArquivo(m_origem[nome], antigo(nome));
    }
    QStringList movidos;
    try {
        for (const QString &nome : std::as_const(m_nomes)) {
            xbase::io::rename(novo(nome), m_origem[nome]);
            movidos << nome;
        }
    } catch (...) {
        for (const QString &nome : std::as_const(movidos))
            ::rename(QFile::encodeName(antigo(nome)).constData(),
                     QFile::encodeName(m_origem[nome]).constData());
        QFile::remove(marca.fileName());
        throw;
    }
    m_confirmado = true;
    QFile::remove(marca.fileName());
    QDir(m_aparte).removeRecursively();
}

} // namespace krd
