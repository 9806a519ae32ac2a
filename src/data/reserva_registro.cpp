#include "data/reserva_registro.h"

#include "platform/dataset/dstable.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <utility>

namespace krd {

namespace {

// The notes of a record lie in ".KRDRESERVAS" beside the table, one per holder: "<TABLE>.<record>-<id>".
QDir pastaNotas(const QString &arquivo)
{
    return QDir(QFileInfo(arquivo).dir().filePath(QStringLiteral(".KRDRESERVAS")));
}

QString prefixoNota(const QString &arquivo, int registro)
{
    return QFileInfo(arquivo).fileName().toUpper() + QLatin1Char('.') + QString::number(registro) +
           QLatin1Char('-');
}

// A pass's note: "<TABLE>.LOTE-<id>", the holder's line, then the records held ("" for any).
QString prefixoLote(const QString &arquivo)
{
    return QFileInfo(arquivo).fileName().toUpper() + QStringLiteral(".LOTE-");
}

QString novoNome(const QString &prefixo)
{
    return prefixo + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

NotaReserva::NotaReserva(const QString &arquivo, const QString &usuario, int registro)
{
    escreve(pastaNotas(arquivo).filePath(novoNome(prefixoNota(arquivo, registro))),
            BloqueioBanco::textoDetentor(usuario));
}

NotaReserva::NotaReserva(const QString &arquivo, const QString &usuario, const QList<int> &registros)
{
    QByteArray texto = BloqueioBanco::textoDetentor(usuario); // one line
    for (int r : registros)
        texto += QByteArray::number(r) + ' ';
    escreve(pastaNotas(arquivo).filePath(novoNome(prefixoLote(arquivo))), texto);
}

NotaReserva::NotaReserva(NotaReserva &&o) noexcept : m_arquivo(std::exchange(o.m_arquivo, QString())) {}

NotaReserva &NotaReserva::operator=(NotaReserva &&o) noexcept
{
    if (this != &o) {
        remove();
        m_arquivo = std::exchange(o.m_arquivo, QString());
    }
    return *this;
}

void NotaReserva::escreve(const QString &nome, const QByteArray &texto)
{
    // Written before the hold is taken and removed after it is let go, so that whoever is refused finds it.
    // It only names the holder to others: failing to write it does not stop the change.
    QDir().mkpath(QFileInfo(nome).absolutePath());
    try {
        xbase::io::writeFile(nome, texto);
        m_arquivo = nome;
    } catch (const xbase::Error &) {
    }
}

void NotaReserva::remove()
{
    if (!m_arquivo.isEmpty())
        QFile::remove(std::exchange(m_arquivo, QString()));
}

ReservaRegistro::~ReservaRegistro()
{
    try {
        solta();
    } catch (...) {
    }
}

void ReservaRegistro::reserva(ds::Table &tabela, const QString &usuario)
{
    if (m_tabela && (m_tabela != &tabela || m_tabela->heldRecord() != tabela.physicalRecNo()))
        solta();
    if (m_tabela)
        return;
    const int registro = tabela.physicalRecNo();
    if (registro <= 0)
        return;
    NotaReserva nota(tabela.path(), usuario, registro);
    tabela.holdRecord(); // throws when held elsewhere (the note goes with it)
    m_tabela = &tabela;
    m_registro = registro;
    m_nota = std::move(nota);
}

void ReservaRegistro::solta()
{
    if (!m_tabela)
        return;
    ds::Table *tabela = std::exchange(m_tabela, nullptr);
    m_registro = 0;
    if (tabela->active())
        tabela->releaseHeldRecord();
    m_nota.remove();
}

BloqueioBanco::Detentor ReservaRegistro::detentor(const QString &arquivo, int registro)
{
    // The latest note of a holder still there: one that is gone (of this host) left its note behind, and one
    // refused a moment ago removes its own.
    BloqueioBanco::Detentor achado;
    // A note of this record is taken before a pass's note (a pass may list the record and not hold it yet).
    const QDir pasta = pastaNotas(arquivo);
    for (const QString &prefixo : {prefixoNota(arquivo, registro), prefixoLote(arquivo)}) {
        for (const QString &nome : pasta.entryList({prefixo + QLatin1Char('*')}, QDir::Files)) {
            QFile f(pasta.filePath(nome));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const BloqueioBanco::Detentor d = BloqueioBanco::leDetentor(f.readLine(1024));
            if (d.usuario.isEmpty() || (d.maquina == QSysInfo::machineHostName() && d.pid > 0 &&
                                        ::kill(pid_t(d.pid), 0) != 0 && errno == ESRCH))
                continue;
            if (prefixo == prefixoLote(arquivo)) {
                const QList<QByteArray> registros = f.readAll().simplified().split(' ');
                if (!(registros.size() == 1 && registros.first().isEmpty()) &&
                    !registros.contains(QByteArray::number(registro)))
                    continue;
            }
            if (achado.usuario.isEmpty() || d.inicio > achado.inicio)
                achado = d;
        }
        if (!achado.usuario.isEmpty())
            break;
    }
    return achado;
}

} // namespace krd
