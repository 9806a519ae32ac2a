#include "platform/shell/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads an entry with GLib's own key-file and shell-quoting parsers, as desktops do; prints Name, Path and
// then one line per argument of Exec.
QStringList leComGLib(const QString &arquivo)
{
    const char *script = R"(
import sys
from gi.repository import GLib
k = GLib.KeyFile()
k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
g = 'Desktop Entry'
print(k.get_string(g, 'Type'))
print(k.get_string(g, 'Name'))
print(k.get_string(g, 'Path'))
ok, argv = GLib.shell_parse_argv(k.get_string(g, 'Exec').replace('%%', '%'))
for a in argv:
    print(a)
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), arquivo});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {QStringLiteral("ERRO: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList linhas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    linhas.removeLast();
    return linhas;
}

TEST(DesktopEntry, WrittenOnceAndReadBackByGLib)
{
    QTemporaryDir tmp;
    const QString pasta = tmp.filePath("Área de Trabalho");
    // Arguments with blanks, quotes, a dollar, a backslash and a percent: none may be split or expanded.
    const QStringList comando = {"/opt/krd win/krdwin", "--unidade", "C=/srv/dados $HOME", "--raiz",
                                 "C:\\TORVAN", "50%", "a\"b`c", "simples"};
    QString erro;
    ASSERT_EQ(shell::writeDesktopEntry(pasta, "Torvan Folha 2008", comando, "/opt/krd win", &erro),
              shell::DesktopEntryResult::Created)
        << erro.toStdString();
    const QString arquivo = pasta + "/Torvan Folha 2008.desktop";
    ASSERT_TRUE(QFileInfo(arquivo).isFile());
    EXPECT_TRUE(QFileInfo(arquivo).permissions() & QFile::ExeOwner);

    const QStringList lidas = leComGLib(arquivo);
    const QStringList esperado = QStringList{"Application", "Torvan Folha 2008", "/opt/krd win"} + comando;
    EXPECT_EQ(lidas, esperado) << lidas.join(" | ").toStdString();

    // The desktop's own validator accepts it, when installed.
    const QString validador = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validador.isEmpty()) {
        QProcess v;
        v.start(validador, {arquivo});
        ASSERT_TRUE(v.waitForFinished(20000));
        EXPECT_EQ(v.exitCode(), 0) << v.readAllStandardOutput().toStdString();
    }

    // A second entry of the same name leaves the first as it was.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    EXPECT_EQ(shell::writeDesktopEntry(pasta, "Torvan Folha 2008", {"/bin/outro"}, "/", &erro),
              shell::DesktopEntryResult::Exists);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST(DesktopEntry, RefusesANameThatIsAPath)
{
    QTemporaryDir tmp;
    QString erro;
    EXPECT_EQ(shell::writeDesktopEntry(tmp.path(), "../fora", {"/bin/true"}, "/", &erro),
              shell::DesktopEntryResult::Failed);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/../fora.desktop"));
}

TEST(DesktopEntry, RefusesAnArgumentWithALineBreak)
{
    QTemporaryDir tmp;
    for (const char *argumento : {"C=/dados\nExec=/bin/sh", "a\rb", "tab\tb"}) {
        SCOPED_TRACE(argumento);
        QString erro;
        EXPECT_EQ(shell::writeDesktopEntry(tmp.path(), "Folha", {"/opt/krdwin", "--unidade",
                                                                 QString::fromUtf8(argumento)},
                                           "/", &erro),
                  shell::DesktopEntryResult::Failed);
        EXPECT_TRUE(erro.contains("quebra de linha")) << erro.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/Folha.desktop"));
    }
}

} // namespace
