#include "data/reserva_registro.h"

#include "platform/dataset/dstable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

} // namespace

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
    // The note is written before the hold is taken and removed after it is let go, so that whoever is refused
    // finds it. It only names the holder to others: failing to write it does not stop the change.
    const QDir pasta = pastaNotas(tabela.path());
    pasta.mkpath(QStringLiteral("."));
    const QString nota = pasta.filePath(prefixoNota(tabela.path(), registro) +
                                        QUuid::createUuid().toString(QUuid::Id128));
    QSaveFile f(nota);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(BloqueioBanco::textoDetentor(usuario));
        f.commit();
    }
    try {
        tabela.holdRecord(); // throws when held elsewhere
    } catch (...) {
        QFile::remove(nota);
        throw;
    }
    m_tabela = &tabela;
    m_registro = registro;
    m_nota = nota;
}

void ReservaRegistro::solta()
{
    if (!m_tabela)
        return;
    ds::Table *tabela = std::exchange(m_tabela, nullptr);
    m_registro = 0;
    if (tabela->active())
        tabela->releaseHeldRecord();
    QFile::remove(std::exchange(m_nota, QString()));
}

BloqueioBanco::Detentor ReservaRegistro::detentor(const QString &arquivo, int registro)
{
    // The latest note of a holder still there: one that is gone (of this host) left its note behind, and one
    // refused a moment ago removes its own.
    BloqueioBanco::Detentor achado;
    const QDir pasta = pastaNotas(arquivo);
    for (const QString &nome : pasta.entryList({prefixoNota(arquivo, registro) + QLatin1Char('*')}, QDir::Files)) {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const BloqueioBanco::Detentor d = BloqueioBanco::leDetentor(f.readLine(1024));
        if (d.usuario.isEmpty() || (d.maquina == QSysInfo::machineHostName() && d.pid > 0 &&
                                    ::kill(pid_t(d.pid), 0) != 0 && errno == ESRCH))
            continue;
        if (achado.usuario.isEmpty() || d.inicio > achado.inicio)
            achado = d;
    }
    return achado;
}

} // namespace krd
