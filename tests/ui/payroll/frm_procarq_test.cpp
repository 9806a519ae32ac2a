/*
 * Runs the window that posts a text file of amounts into the payroll table, and checks the answer
 * file, the critique, the memo and the table itself. The fixture gives each servant a known net
 * pay and free event slots, tipo0 builds fixed-width input lines, entrada writes them to disk and
 * prepara fills in the window. Files the window wants to display are only recorded, through
 * mostraTexto. Problems with the inputs end in messages, while refused lines end in the critique.
 */
#include "ui/payroll/frm_procarq.h"

#include "payroll/mes_fixture.h"
#include "registry/frm_proventos.h"
#include "ui/base/ui_test_support.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A kind-0 line: month 2-3, CPF 34-44, registration 63-70, value 71-81 (centavos).
QByteArray tipo0(const QString &mat, const QString &cpf, qint64 centavos, const QString &nome = QString())
{
    // Positions here count from 0, so column 34 is index 33. Each replacement must be as long as
    // the stretch it replaces or the later columns shift: cpf needs 11 characters and mat 8.
    QString l(81, QLatin1Char(' '));
    l.replace(0, 1, "1");
    l.replace(1, 2, "03");
    l.replace(3, nome.size(), nome);
    l.replace(33, 11, cpf);
    l.replace(62, 8, mat);
    // Zero-padded to the full width: 25000 centavos becomes 00000025000.
    l.replace(70, 11, QString::number(centavos).rightJustified(11, '0'));
    // In UTF-8 an accented letter takes two bytes, so a name with one makes the line longer than
    // 81 bytes. The test of refused lines relies on this encoding; plain ASCII lines are
    // unaffected.
    return l.toUtf8();
}

// The demo month of three servants after the login, each with net pay 1000.00 and slots 1-9 free.
class JanelaProcArq : public payrolltest::DemoComModulos {
protected:
    // Parallel lists in record order: mats[i] and cpfs[i] belong to the same servant.
    QStringList mats, cpfs;
    QStringList mostrados;

    void SetUp() override
    {
        uitest::ensureApp();
        // preparaDemo reports its failures through assertions that leave only itself, so this
        // wrapper is what stops SetUp as well.
        ASSERT_NO_FATAL_FAILURE(preparaDemo({3, 3, 2007}));
        auto p = xbase::Table::open(tabela("01"));
        for (int r = 1; r <= p->recordCount(); ++r) {
            mats << p->value(r, p->fieldIndex("MATRICULA")).toString();
            cpfs << p->value(r, p->fieldIndex("CPF")).toString();
        }
        auto f = xbase::Table::open(tabela("02"), xbase::OpenMode::Shared);
        for (int r = 1; r <= f->recordCount(); ++r) {
            // Together with the 30 % set in prepara, this gives each servant a limit of 300.00.
            // Emptying the nine slots lets the posted event land in slot 1, where the test looks
            // for it.
            f->setValue(r, f->fieldIndex("LIQUIDO"), 1000.0);
            for (int n = 1; n <= 9; ++n) {
                f->setValue(r, f->fieldIndex(QStringLiteral("COD%1").arg(n)), QString());
                f->setValue(r, f->fieldIndex(QStringLiteral("VALOR%1").arg(n)), 0.0);
            }
        }
    }

    QString tabela(const char *n) const
    {
        return demo.databaseFolder + "KRDD" + demo.entidade + n + "." + demo.mes;
    }

    QString entrada(const QList<QByteArray> &linhas)
    {
        const QString caminho = dir.filePath("CONSIG.TXT");
        QFile f(caminho);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. Each
        // call rewrites the same CONSIG.TXT, so only the latest input exists.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : linhas)
            f.write(l + "\r\n");
        return caminho;
    }

    // The window ready to run: kind 0, answer "RET", event 50 counted as a consignment, 30 %.
    void prepara(TFrm_ProcArq &w, const QString &arquivo)
    {
        // Replaces the display of a file by noting its path, so no viewer opens during the test.
        w.mostraTexto = [this](const QString &a) { mostrados << a; };
        w.ComboBoxTipo->setCurrentIndex(0);
        w.Lbl_arquivo->setText(arquivo);
        w.EditNome->setText("RET");
        w.EditCodEvento->setText("50");
        w.MECOD1->setText("50");
        w.MaskEditPercRemuntot->setText("30");
    }
};

TEST_F(JanelaProcArq, RunsTheFileIntoThePayrollAndShowsTheCritique)
{
    {
        // The inner block ends the window's life before the last checks: while it exists the
        // global points to it and the command panel is disabled, and its destruction undoes both.
        TFrm_ProcArq w;
        EXPECT_EQ(Frm_ProcArq, &w);
        EXPECT_FALSE(sessao.painelComandosHabilitado());
        ASSERT_EQ(w.ComboBoxTipo->count(), 7);
        // The first amount, 250.00, fits within the limit of 300.00. The second, 400.00, exceeds
        // it: 300.00 is posted and the remaining 100,00 is reported in the critique.
        prepara(w, entrada({tipo0(mats[0], cpfs[0], 25000), tipo0(mats[1], cpfs[1], 40000)}));
        w.Bt_ProcessarClick();
        EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join("\n").toStdString();
        EXPECT_EQ(mostrados, QStringList({demo.databaseFolder + "CRIT_RET.txt"}));
        // The memo shows the amount posted in centavos, hence 30000 for the second servant and not
        // the 40000 asked for.
        EXPECT_EQ(w.Memo1->toPlainText(),
                  mats[0] + "-00-00-0000000000025000-50\n" + mats[1] + "-00-00-0000000000030000-50");
        EXPECT_TRUE(w.Gauge1->isHidden());
        EXPECT_EQ(w.PanelMensagem->text(), "");
        const QString critica = krd::fromCp1252(bytesDe(demo.databaseFolder + "CRIT_RET.txt"));
        EXPECT_TRUE(critica.contains(QStringLiteral("VALOR NÃO PROCESSADO 100,00"))) << critica.toStdString();
        EXPECT_TRUE(QFile::exists(demo.databaseFolder + "RET.txt"));

        auto f = xbase::Table::open(tabela("02"));
        QStringList lancados;
        for (int r = 1; r <= f->recordCount(); ++r)
            if (f->value(r, f->fieldIndex("COD1")).toString() == "50")
                lancados << f->value(r, f->fieldIndex("MATRICULA")).toString() + "=" +
                                QString::number(f->value(r, f->fieldIndex("VALOR1")).toDouble());
        // The third servant has no line in the file and must not receive the event.
        EXPECT_EQ(lancados, QStringList({mats[0] + "=250", mats[1] + "=300"}));

        w.BitBtn1Click();
        ASSERT_EQ(mostrados.size(), 2);
        EXPECT_EQ(mostrados[1], demo.databaseFolder + "VERPERC.TXT");
        const QString verperc = krd::fromCp1252(bytesDe(mostrados[1]));
        // The count is 3, the servants in the demo payroll, although the input had two lines.
        EXPECT_TRUE(verperc.contains("00000003 Total de Registros Precessados")) << verperc.toStdString();
    }
    EXPECT_EQ(Frm_ProcArq, nullptr);
    EXPECT_TRUE(sessao.painelComandosHabilitado());
}

// Three mistakes are tried in turn on one window, each corrected before the next, so each run gets
// as far as its own check: the file, then the answer name, then the event. The last part covers
// lines refused one by one.
TEST_F(JanelaProcArq, BadInputIsToldAndNothingIsWritten)
{
    // The whole table is kept as bytes, so that a change in any field of any record would show.
    const QByteArray antes = bytesDe(tabela("02"));
    TFrm_ProcArq w;
    prepara(w, QString::fromUtf8(TFrm_ProcArq::kSemArquivo));
    w.Bt_ProcessarClick();
    w.Lbl_arquivo->setText(entrada({tipo0(mats[0], cpfs[0], 100)}));
    // A name with a path must be refused; otherwise the answer would be written outside the data
    // folder.
    w.EditNome->setText("../../fora");
    w.Bt_ProcessarClick();
    w.EditNome->setText("RET");
    w.EditCodEvento->setText("ZZ");
    w.Bt_ProcessarClick();
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{
                  {3, QStringLiteral("Necessário selecionar arquivo !!!")},
                  {4, QStringLiteral("Informe no nome do arquivo de retorno apenas o nome, sem pasta nem "
                                     "caracteres especiais !!!")},
                  {4, QStringLiteral("Informe um evento cadastrado para lançar os valores !!!")}}));
    EXPECT_FALSE(QFile::exists(demo.databaseFolder + "../../fora.txt"));
    EXPECT_TRUE(mostrados.isEmpty());

    // A file written in UTF-8: each line is refused with the reason, the payroll stays as it was.
    mensagens.clear();
    w.EditCodEvento->setText("50");
    w.Lbl_arquivo->setText(entrada({tipo0(mats[0], cpfs[0], 100, QStringLiteral("JOSÉ")),
                                    tipo0(mats[1], cpfs[1], 100, QStringLiteral("ANTÔNIO"))}));
    w.Bt_ProcessarClick();
    // Refused lines raise no message; their reason and their total are found in the critique
    // alone.
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(bytesDe(tabela("02")), antes);
    const QString critica = krd::fromCp1252(bytesDe(demo.databaseFolder + "CRIT_RET.txt"));
    EXPECT_EQ(critica.count(QStringLiteral("LINHA EM UTF-8")), 2) << critica.toStdString();
    EXPECT_TRUE(critica.contains("TOTAL RECUSADOS 000000000000002")) << critica.toStdString();
}

TEST_F(JanelaProcArq, TheEventPickerFillsCodeAndDescription)
{
    TFrm_ProcArq w;
    // The picker is modal and blocks the call below, so its operation is scheduled first and runs
    // in its event loop. Typing "empr" in lower case is enough to find the event described as
    // EMPRÉSTIMO CONSIGNADO.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<TFrm_Proventos *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->Tag, 2);
        picker->Edit1->setText(QStringLiteral("empr"));
        picker->BitBtn1->click();
    });
    w.SB_LocalizarEventoClick();
    EXPECT_EQ(w.EditCodEvento->text(), "50");
    EXPECT_EQ(w.EditDescEvento->text(), QStringLiteral("EMPRÉSTIMO CONSIGNADO"));
    // The global must be cleared once the picker has closed.
    EXPECT_EQ(Frm_Proventos, nullptr);
}

} // namespace
