// The length-of-service bonus and the mass update of one event, reached as the operator reaches them: the
// program started as main() starts it, the login through the launcher, then the main window's menu.
#include "programa_na_demo.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "platform/xbase/table.h"
#include "startup/frm_acesso.h"
#include "startup/instalacao.h"
#include "startup/preparacao.h"
#include "ui/payroll/frm_atualizacao_evento.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The demo after the launcher's login.
class ProgramaLogado : public apptest::ProgramaNaDemo {
protected:
    void SetUp() override
    {
        // The base class prepares the demo before the login. A fatal failure anywhere in SetUp
        // keeps the test body from running, so the tests can use janela without checking it.
        ProgramaNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
        janela = &programa->janela();
        // The tests read the tables straight from pasta(), so the program must be working on that
        // same folder.
        ASSERT_EQ(janela->PastaDados(), pasta());
    }
    QString folha() const { return pasta() + "KRDD0102." + janela->mes(); }
    QByteArray bytes(const QString &caminho)
    {
        // A file that cannot be opened gives an empty array, the same as an empty file.
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // python3-dbfread's reading of the payroll file: "MATRICULA COD:PERC:QUANT:VALOR ..." per servant with
    // the event.
    QString comEvento(const char *codigo)
    {
        QProcess py;
        // Looks through slots 1 to 9 and 11 to 17 of each record; slot 10 is left out. A servant
        // with the event in several slots still gives one line, and with no match at all the
        // result is empty.
        py.start("/usr/bin/python3",
                 {"-c",
                  "import dbfread,sys\n"
                  "for r in dbfread.DBF(sys.argv[1]):\n"
                  "  s=['%s:%s:%s:%s'%(r['COD%d'%n],r['PERC%d'%n],r['QUANT%d'%n],r['VALOR%d'%n])"
                  " for n in list(range(1,10))+list(range(11,18)) if r['COD%d'%n]==sys.argv[2]]\n"
                  "  if s: print(r['MATRICULA'], ' '.join(s))\n",
                  folha(), codigo});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    }

    TFrm_Principal *janela = nullptr;
};

TEST_F(ProgramaLogado, TheBonusRunsFromTheMenuAndASecondRunChangesNothing)
{
    QAction *ats = menu("Processamento do ATS");
    ASSERT_NE(ats, nullptr);
    ASSERT_TRUE(ats->isEnabled());
    mensagens->clear();
    ats->trigger();
    ASSERT_EQ(mensagens->log().size(), 1);
    EXPECT_EQ(mensagens->log().at(0).kind, 3) << mensagens->texts().join("\n").toStdString();
    EXPECT_TRUE(
        mensagens->log().at(0).text.startsWith("Processamento do ATS concluído: 40 servidores processados"))
        << mensagens->log().at(0).text.toStdString();
    const QString bonus = comEvento("04");
    EXPECT_FALSE(bonus.isEmpty());
    // Taken after the first run and compared byte by byte after the second, so a change to any
    // other event or field of the payroll is noticed too, not just one to event 04.
    const QByteArray umaVez = bytes(folha());

    mensagens->clear();
    ats->trigger();
    EXPECT_EQ(mensagens->log().size(), 1);
    EXPECT_EQ(bytes(folha()), umaVez);
    EXPECT_EQ(comEvento("04"), bonus);
}

TEST_F(ProgramaLogado, TheMassUpdateRunsFromTheMenu)
{
    QAction *atualizacao = menu("Atualização de Evento");
    ASSERT_NE(atualizacao, nullptr);
    const QString antes = comEvento("01");
    ASSERT_FALSE(antes.isEmpty()); // the commissioned servants' function bonus, 600,00 each
    // One line per servant with the last newline trimmed, so three servants give two newlines. The
    // emptiness check above matters because an empty text would count as one.
    const int titulares = int(antes.count('\n')) + 1;

    QString erro;
    // Scheduled before the menu entry is triggered because the window is modal and trigger() does
    // not return while it is open. The timer fires inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFrm_AtualizacaoEvento *>(QApplication::activeModalWidget());
        if (!w) {
            // Assertions are left to the test body: the reason is kept in erro and checked once
            // trigger() returns.
            erro = "no window";
            return;
        }
        w->EditCodEvento->setText("01");
        w->setItemIndex(0);
        w->Edit1->setText("10");
        // The answer has to be waiting before the click, since the question is asked while the
        // click is being handled.
        mensagens->answer(6);
        w->Bt_Atualizar->click();
        w->BitBtn1->click();
    });
    mensagens->clear();
    atualizacao->trigger();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    // The question comes first and the completion message second, so the text is checked at index
    // 1.
    ASSERT_EQ(mensagens->log().size(), 2) << mensagens->texts().join("\n").toStdString();
    // Each servant goes from 600,00 to 660,00 with the 10 typed above, so five servants would
    // total 3.300,00.
    EXPECT_EQ(mensagens->log().at(1).text,
              QStringLiteral("Atualização de Evento concluído!! %1 Atualizações - Total = %2")
                  .arg(titulares)
                  .arg(krd::formatFloat(u"#,##0.00", titulares * 660.0)))
        << mensagens->log().at(1).text.toStdString();
    // Reads the file itself, not just the message. The leading colon keeps a value such as 1660.0
    // from being counted.
    EXPECT_EQ(comEvento("01").count(":660.0"), titulares) << comEvento("01").toStdString();
}

} // namespace
