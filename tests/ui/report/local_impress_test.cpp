// The text-mode printing window: its destinations, what it refuses to write, the summary's pages and the form
// feed, and a job that reaches a real print queue of a private print server.
#include "ui_report_support.h"

#include "common/cp1252.h"
#include "ui/report/frm_local_impress.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

const QString kContato = QStringLiteral("SUPORTE KRDWIN");

QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void grava(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// Five pages of the March 2024 summary, each line with its three characters of margin.
QStringList resumo()
{
    QStringList l;
    for (int p = 1; p <= 5; ++p) {
        l << QStringLiteral("   RESUMO PAGINA %1").arg(p) << QStringLiteral("   linha") << kContato;
    }
    return l;
}

class LocalImpress : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString banco; // the database folder
    krd::ScriptedMessages mensagens;
    std::unique_ptr<TFrm_LocalImpress> w;

    void SetUp() override
    {
        uirtest::ensureApp();
        banco = dir.filePath(QStringLiteral("banco/"));
        QDir().mkpath(banco);
        w = std::make_unique<TFrm_LocalImpress>();
        w->contexto.folder = banco;
        w->contexto.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
        w->contexto.selection.periodo.Ano = QStringLiteral("2024");
        w->config.LinhaContato = kContato;
    }
    void escreveResumo()
    {
        QByteArray b;
        for (const QString &l : resumo())
            b += krd::toCp1252(l) + "\r\n";
        grava(banco + QStringLiteral("FOLMAR24.TXT"), b);
    }
};

} // namespace

TEST_F(LocalImpress, DestinationsComeFromTheQueuesAndTheSettings)
{
    w->filasDoSistema = [] { return QStringList{QStringLiteral("MATRICIAL"), QStringLiteral("EPSON_FX")}; };
    w->config.Dispositivos = {QStringLiteral("/dev/usb/lp0")};
    w->Tag = 1;
    w->show();
    ASSERT_EQ(w->Comb_LocalImpres->count(), 3);
    EXPECT_EQ(w->Comb_LocalImpres->itemText(0), QStringLiteral("MATRICIAL"));
    EXPECT_EQ(w->Comb_LocalImpres->itemText(2), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(w->Comb_LocalImpres->currentIndex(), 0);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("Mat. Inicial"));
    EXPECT_TRUE(w->MaskEdit_INI->text().isEmpty());
    EXPECT_FALSE(w->MaskEdit_FIM->isVisible());
    EXPECT_FALSE(w->Label3->isVisible());
    const std::optional<shell::DestinoTexto> d = w->destino();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tipo, shell::DestinoTexto::Fila);
    EXPECT_EQ(d->alvo, QStringLiteral("MATRICIAL"));
}

TEST_F(LocalImpress, TypedPathsAreFilesOutsideTheDatabaseAndReplacedOnlyWhenConfirmed)
{
    w->filasDoSistema = [] { return QStringList(); };
    w->show();
    const QString saida = dir.filePath(QStringLiteral("saida.prn"));
    grava(saida, "ANTIGO");

    // No summary file: only the message; the destination is not touched.
    w->Comb_LocalImpres->setEditText(saida);
    w->MaskEdit_INI->setText(QStringLiteral("2"));
    w->MaskEdit_FIM->setText(QStringLiteral("3"));
    w->BitBtn2Click();
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{{3, QStringLiteral("Arquivo para impressão não encontrado")}}));
    EXPECT_EQ(le(saida), QByteArray("ANTIGO"));

    escreveResumo();
    // Without the contact line no page can be told apart: told, nothing written.
    w->config.LinhaContato.clear();
    mensagens.clear();
    w->BitBtn2Click();
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log()[0].kind, 4);
    EXPECT_EQ(le(saida), QByteArray("ANTIGO"));
    w->config.LinhaContato = kContato;
    // Page numbers that are not whole numbers from 1 on are refused before anything is opened.
    for (const char *pagina : {"x", "0", "-2", ""}) {
        mensagens.clear();
        w->MaskEdit_INI->setText(QLatin1String(pagina));
        w->BitBtn2Click();
        ASSERT_EQ(mensagens.log().size(), 1) << pagina;
        EXPECT_EQ(mensagens.log()[0].kind, 4);
        EXPECT_EQ(le(saida), QByteArray("ANTIGO"));
    }
    w->MaskEdit_INI->setText(QStringLiteral("2"));

    // An existing file: "No" keeps it, "Yes" replaces it with pages 2 and 3.
    mensagens.clear();
    mensagens.answer(7);
    w->BitBtn2Click();
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log()[0].kind, 11);
    EXPECT_EQ(le(saida), QByteArray("ANTIGO"));
    mensagens.clear();
    mensagens.answer(6);
    w->BitBtn2Click();
    EXPECT_EQ(le(saida), krd::reports::imprimeResumo(resumo(), 2, 3, kContato));
    EXPECT_TRUE(le(saida).startsWith("\x1B\x4D\r\n"));
    // The operator is told where the job went (a printer's job is seen on the printer; a file's is not).
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{
                                   {11, QStringLiteral("O arquivo ") + saida + QStringLiteral(" já existe. Deseja substituí-lo?")},
                                   {3, QStringLiteral("Impressão gravada no arquivo ") + saida + QStringLiteral(".")}}));

    // Never a file of the database folder, never a device, nothing written.
    for (const QString &proibido : {banco + QStringLiteral("KRDD0101.MAR"), banco + QStringLiteral("sub/../NOVO.TXT"),
                                    QStringLiteral("/dev/null"), QStringLiteral("/proc/self/fd/1")}) {
        mensagens.clear();
        w->Comb_LocalImpres->setEditText(proibido);
        w->BitBtn2Click();
        ASSERT_EQ(mensagens.log().size(), 1) << proibido.toStdString();
        EXPECT_EQ(mensagens.log()[0].kind, 4) << proibido.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(banco + QStringLiteral("KRDD0101.MAR")));
    EXPECT_FALSE(QFileInfo::exists(banco + QStringLiteral("NOVO.TXT")));

    // The form feed: one line holding FF, to a device of the settings.
    const QString dispositivo = dir.filePath(QStringLiteral("lp0"));
    grava(dispositivo, QByteArray());
    w->config.Dispositivos = {dispositivo};
    w->FormShow();
    mensagens.clear();
    w->Button1Click();
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_EQ(le(dispositivo), QByteArray("\x0C\r\n"));
}

TEST_F(LocalImpress, AQueueCommandGetsTheJobAndAFailureIsToldOnce)
{
    const QString saida = dir.filePath(QStringLiteral("fila.prn"));
    // The queue's command of the settings, its queue name as an argument, the job on standard input.
    w->config.ComandoFila = QStringLiteral("tee %FILA%");
    w->filasDoSistema = [saida] { return QStringList{saida}; };
    w->show();
    escreveResumo();
    w->MaskEdit_INI->setText(QStringLiteral("1"));
    w->MaskEdit_FIM->setText(QStringLiteral("5"));
    w->BitBtn2Click();
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join('|').toStdString();
    EXPECT_EQ(le(saida), krd::reports::imprimeResumo(resumo(), 1, 5, kContato));

    w->config.ComandoFila = QStringLiteral("programa-que-nao-existe %FILA%");
    w->BitBtn2Click();
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log()[0].kind, 6);
}

// A raw job through the system's print command reaches a queue of a private print server (a queue whose
// device appends the jobs to a file). Needs the print server's packages and the administrator's rights.
TEST_F(LocalImpress, AJobReachesAPrintQueue)
{
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    if (!QFileInfo::exists(cupsd) || QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "cups-daemon/cups-client not installed or not running as root";
    QTemporaryDir cups(QStringLiteral("/tmp/krdcups-XXXXXX"));
    const QString t = cups.path();
    for (const char *d : {"etc", "spool/tmp", "cache", "run", "log", "out", "bin/backend", "bin/filter", "bin/daemon"})
        QDir().mkpath(t + QLatin1Char('/') + QLatin1String(d));
    QFile::setPermissions(t + QStringLiteral("/spool/tmp"), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(t, QFileDevice::Permissions(0x7755));
    grava(t + QStringLiteral("/etc/cupsd.conf"),
          QStringLiteral("Listen %1/run/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
              .arg(t)
              .toUtf8());
    grava(t + QStringLiteral("/etc/cups-files.conf"),
          QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                         "StateDir %1/run\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                         "PageLog %1/log/page_log\nServerBin %1/bin\nDataDir /usr/share/cups\n")
              .arg(t)
              .toUtf8());
    // The queue's device: a backend that appends each job to the file its address names.
    const QString backend = t + QStringLiteral("/bin/backend/krdarquivo");
    grava(backend, "#!/bin/sh\n"
                   "if [ $# -eq 0 ]; then echo 'direct krdarquivo \"Unknown\" \"KRD\"'; exit 0; fi\n"
                   "dest=\"${DEVICE_URI#krdarquivo:}\"\n"
                   "if [ -n \"$6\" ]; then cat \"$6\" >> \"$dest\"; else cat >> \"$dest\"; fi\n");
    QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"), t + QStringLiteral("/bin/daemon/cups-exec"));

    QProcess servidor;
    servidor.setProcessChannelMode(QProcess::MergedChannels);
    servidor.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), t + QStringLiteral("/etc/cupsd.conf"),
                           QStringLiteral("-s"), t + QStringLiteral("/etc/cups-files.conf")});
    ASSERT_TRUE(servidor.waitForStarted(5000));
    const QByteArray antes = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", (t + QStringLiteral("/run/cups.sock")).toLocal8Bit());
    auto fim = qScopeGuard([&] {
        if (antes.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", antes);
        servidor.terminate();
        if (!servidor.waitForFinished(5000)) {
            servidor.kill();
            servidor.waitForFinished(2000);
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    while (!QFileInfo::exists(t + QStringLiteral("/run/cups.sock")) && relogio.elapsed() < 10000)
        QThread::msleep(50);
    const QString saida = t + QStringLiteral("/out/saida.prn");
    QProcess admin;
    admin.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("KRDTESTE"), QStringLiteral("-E"),
                                           QStringLiteral("-v"), QStringLiteral("krdarquivo:") + saida});
    ASSERT_TRUE(admin.waitForFinished(15000));
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString() << servidor.readAll().toStdString();

    // The window lists the system's queues and sends the summary's pages to the chosen one.
    w->show();
    ASSERT_NE(w->Comb_LocalImpres->findText(QStringLiteral("KRDTESTE")), -1);
    w->Comb_LocalImpres->setCurrentIndex(w->Comb_LocalImpres->findText(QStringLiteral("KRDTESTE")));
    escreveResumo();
    w->MaskEdit_INI->setText(QStringLiteral("2"));
    w->MaskEdit_FIM->setText(QStringLiteral("3"));
    w->BitBtn2Click();
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join('|').toStdString();
    const QByteArray esperado = krd::reports::imprimeResumo(resumo(), 2, 3, kContato);
    relogio.restart();
    while (le(saida) != esperado && relogio.elapsed() < 20000)
        QThread::msleep(100);
    EXPECT_EQ(le(saida), esperado);
}
