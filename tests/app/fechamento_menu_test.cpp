// The payroll closing reached as the operator reaches it: the program started as main() starts it, the login
// through the launcher, the month's calculation and then the closing from the main window's menu.
#include "app/principal_window.h"

#include "common/messages.h"
#include "data/modulos.h"
#include "platform/xbase/table.h"
#include "startup/frm_acesso.h"
#include "ui/payroll/frm_folha.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Calculates a demo month, closes it and reconciles the resulting tables with the payroll. One
// helper creates the application object when none exists, the other finds a menu action by its
// exact caption. The login must come first, because it supplies the data folder, and the
// calculation comes before the closing. A polling timer plays the operator inside the closing
// window while the menu action is still running. A Python script then compares totals read
// straight from the files.
void ensureApp()
{
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

QAction *acao(TFrm_Principal &w, const QString &texto)
{
    for (QAction *a : w.MenuComBanco)
        if (a->text() == texto)
            return a;
    // A caption that differs even by an accent ends here, and callers assert on null before using
    // the result.
    return nullptr;
}

} // namespace

TEST(FechamentoPeloMenu, TheDemoMonthClosesIntoHeadersAndServantsThatMatchItsNetPay)
{
    ensureApp();
    qunsetenv("KRD_UNIDADES");
    qunsetenv("KRD_RAIZ");
    qunsetenv("KRD_PROGRAMA");
    // Locals are destroyed in reverse order, so the window goes before the data modules and the
    // temporary folder is removed last.
    QTemporaryDir raiz;
    krd::ModulosDados modulos;
    TFrm_Principal w;
    krd::ScriptedMessages msgs;
    ASSERT_TRUE(w.abreLinhaComando({"krdwin", "--demo", raiz.path()}));
    w.mostraAcesso();
    auto *acesso = w.findChild<TFrm_Acesso *>();
    ASSERT_NE(acesso, nullptr);
    acesso->EditLoc->setText("prefeitura");
    QChar enter('\r');
    acesso->FormKeyPress(acesso->EditLoc, enter);
    acesso->findChild<QLineEdit *>("edt_usu")->setText("ADMIN");
    acesso->findChild<QLineEdit *>("edt_sen")->setText("admin");
    acesso->ImageContinuaClick();
    ASSERT_TRUE(acesso->AcessoConcluido) << msgs.texts().join("\n").toStdString();
    const QString pasta = w.PastaDados();

    // The month's pay first, then its closing.
    ASSERT_NE(acao(w, "Cálculo da Folha"), nullptr);
    acao(w, "Cálculo da Folha")->trigger();
    std::cerr << msgs.texts().join("\n").toStdString() << std::endl;
    // Drops the calculation's messages, so the completion text looked for later can only come from
    // the closing.
    msgs.clear();
    QAction *fechamento = acao(w, "Fechamento da Folha");
    ASSERT_NE(fechamento, nullptr);
    // Triggering a disabled action does nothing, and the operator's timer would then never see the
    // window.
    ASSERT_TRUE(fechamento->isEnabled());
    bool viu = false;
    // Started before trigger(), it looks every 10 ms until the closing window exists and is
    // visible.
    QTimer operador;
    operador.setInterval(10);
    QObject::connect(&operador, &QTimer::timeout, [&] {
        auto *janela = w.findChild<TFrm_Folha *>();
        if (!janela || !janela->isVisible() || viu)
            return;
        // Set before the button is clicked, so that a tick arriving while the payroll is generated
        // cannot start a second run.
        viu = true;
        operador.stop();
        EXPECT_EQ(janela->SBFOLHA_GERAL->text(), "Gerar Folha");
        janela->ed_ATIVO->setText("12");
        janela->ed_PENSIONISTA->setText("3");
        janela->ed_INATIVO->setText("4");
        janela->SBFOLHA_GERAL->click();
        EXPECT_EQ(janela->SBFOLHA_GERAL->text(), "Gerar Folha");
        EXPECT_TRUE(janela->ed_ATIVO->isEnabled());
        EXPECT_TRUE(janela->MemoFinaliza->isVisible() || janela->MemoFinaliza->toPlainText().size() > 0);
        // The menu action returns only once this window is closed.
        janela->SpeedButtonFechar->click();
    });
    operador.start();
    fechamento->trigger();
    ASSERT_TRUE(viu) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(msgs.texts().contains("Geração do Arquivo Concluída")) << msgs.texts().join("\n").toStdString();

    // Read back by an independent reader: the headers' net pay is the month's net pay of every servant of a
    // department (secretarias, codes ending in "000", take part in no group), and every servant is
    // registered once in a payroll that exists.
    QProcess py;
    // File names are looked up in upper case, whatever case they have on disk. A failed assert
    // gives a non-zero exit code; otherwise three values are printed: the headers' net pay, the
    // expected net pay and the number of servants registered.
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, os, dbfread\n"
              "d = sys.argv[1]\n"
              "f = {n.upper(): os.path.join(d, n) for n in os.listdir(d)}\n"
              "cab = list(dbfread.DBF(f['KRDW9919.DBF']))\n"
              "emp = list(dbfread.DBF(f['KRDW9934.DBF']))\n"
              "pes = {r['MATRICULA']: r for r in dbfread.DBF(f['KRDD0101.JAN'])}\n"
              "fol = list(dbfread.DBF(f['KRDD0102.JAN']))\n"
              "esperado = sum(r['LIQUIDO'] for r in fol if not pes[r['MATRICULA']]['LOTACAO'].endswith('000'))\n"
              "seqs = {r['SEQUENCIAL'] for r in cab}\n"
              "assert all(r['SEQUENCIAL'] in seqs for r in emp)\n"
              "assert len({r['MATRICULA'] for r in emp}) == len(emp)\n"
              "assert all(r['PARAMETROS'].endswith('####') for r in cab)\n"
              "print('%.2f %.2f %d' % (sum(r['TOTLIQUIDO'] for r in cab), esperado, len(emp)))\n",
              pasta});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(saida.size(), 3);
    // Without this, two totals of 0.00 would agree and prove nothing.
    EXPECT_GT(saida[1].toDouble(), 0);
    // Both totals are text rounded to two decimals, so tiny summing errors vanish but a cent still
    // counts.
    EXPECT_EQ(saida[0], saida[1]);
    EXPECT_GT(saida[2].toInt(), 20);
}
