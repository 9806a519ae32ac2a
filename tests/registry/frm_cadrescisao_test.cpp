// The termination window and the termination cancellation of the employee record, on the demo database.
#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadpessoal_decimo.h"
#include "registry/frm_cadpessoal_dependentes.h"
#include "registry/frm_cadpessoal_marcas.h"
#include "registry/frm_cadrescisao.h"
#include "registry/rescisao.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "data/demo.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "data/reserva_registro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/table.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace krd;

namespace {

// Drives the employee record form and its termination window against a demo database built afresh
// in a temporary folder for each test. The fixture picks one servant; a test first changes the
// tables it needs, then has seleciona() wire the global data modules and open the form on that
// servant. Questions are answered through the scripted messages, so an answer has to be queued
// before the click that asks. Results are checked on the screen, in the live datasets and in the
// files, which linha() opens anew and leDbf() reads in a separate Python process.
void ensureApp()
{
    // QApplication keeps references to argc and argv for its whole life, so both are static rather
    // than locals of the call.
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    // The static initialiser runs once per process, so later tests reuse the same application; an
    // instance that already exists is left alone, since Qt allows one at a time.
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Shares one installation, one servant and one open form among the helpers. Members are destroyed
// in reverse order of declaration, so the form goes before the modules, the modules before the
// principal, and the temporary folder after them all.
class RescisaoCadastro : public ::testing::Test {
protected:
    // Leaves the paths of the personnel and payroll tables and the chosen registration in the
    // fields that the helpers read. Nothing is opened in the form yet, so a test can still edit
    // the files underneath it.
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        const int obs = t->fieldIndex(QStringLiteral("OBS"));
        // Record numbers start at 1. The loop ends at the first servant whose OBS lacks DEMISSAO,
        // so the tests begin with someone not marked as dismissed.
        for (int r = 1; r <= t->recordCount() && matricula.isEmpty(); ++r)
            if (!t->value(r, obs).toString().contains(QLatin1String("DEMISSAO")))
                matricula = t->value(r, t->fieldIndex(QStringLiteral("MATRICULA"))).toString();
        // An empty registration would make each later search come back empty, and comparisons of
        // before and after would then pass without comparing anything.
        ASSERT_FALSE(matricula.isEmpty());
    }
    void TearDown() override
    {
        // The form goes first because it works on the modules, and the global pointer is cleared
        // last because it points at this fixture's own principal, which is about to be destroyed.
        janela.reset();
        modulos.reset();
        Frm_Principal = nullptr;
    }
    // A catalogue without the advance-of-13th discount of terminations (the demo's own has its marker taken off).
    void semEventoAdiantamento()
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD9910.DBF")));
        const int obs = t->fieldIndex(QStringLiteral("OBS"));
        // Just the marker is blanked and the event row itself stays, so the event still exists but
        // can no longer be found by its OBS.
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, obs).toString().trimmed() == QLatin1String("#ADIANTA13RESC#"))
                t->setValue(r, obs, QString());
    }
    // The advance-of-13th discount of terminations under the code R1, the catalogue's only one.
    void criaEventoAdiantamento()
    {
        // Blanking the existing markers first keeps the new row the single one that carries the
        // marker; otherwise the demo's own event could be picked instead of R1.
        semEventoAdiantamento();
        auto t = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD9910.DBF")));
        // The record is added blank and then filled by field name, so the helper does not depend
        // on the column order of the table.
        const int rec = t->append({});
        t->setValue(rec, t->fieldIndex(QStringLiteral("CODIGO")), QStringLiteral("R1"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("DESCRICAO")), u("DESC.ADIANT. 13º SALÁRIO"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("NATUREZA")), QStringLiteral("D"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("PERMANEN")), QStringLiteral("T"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("TIPO")), QStringLiteral("V"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("INCIDE")), QStringLiteral("L"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("INCIDEIRRF")), QStringLiteral("N"));
        t->setValue(rec, t->fieldIndex(QStringLiteral("OBS")), QStringLiteral("#ADIANTA13RESC#"));
    }
    // The order matters: the modules exist before the folder is opened, and the global principal
    // and the module pointers are set before the form is built on them. It returns a reference, so
    // it uses EXPECT, because a failed ASSERT can only leave a function that returns void. The
    // fixture keeps ownership until TearDown.
    TFrm_CadPessoal &seleciona()
    {
        modulos = std::make_unique<ModulosDados>();
        EXPECT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
        janela = std::make_unique<TFrm_CadPessoal>();
        // An empty function replaces the form's way of ending the program, so that path cannot end
        // the test run.
        janela->encerraPrograma = [] {};
        janela->show();
        janela->ed_MATRICULA->setText(matricula);
        // The message texts are printed on failure because they say why the selection was refused.
        EXPECT_TRUE(runAction([&] { janela->Bt_SelecionarClick(); })) << msgs.texts().join("\n").toStdString();
        return *janela;
    }
    // The servant's row of a table, column by column as text.
    QStringList linha(const QString &tabela)
    {
        // The file is opened again on each call, so the answer is what is stored now and not what
        // a dataset of the form remembers. A servant without a row gives an empty list, and of
        // several rows the first one counts.
        auto t = xbase::Table::open(tabela, xbase::OpenMode::ReadOnly);
        const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
        QStringList l;
        if (!r.isEmpty())
            for (const QVariant &v : t->record(r.first()))
                l << v.toString();
        return l;
    }
    // The month recomputed and written, as after the operator's recalculation.
    void mesEmDia(TFrm_CadPessoal &cad)
    {
        // Run before a snapshot is taken, so that the recalculated amounts already belong to the
        // baseline and a later difference comes from the termination alone.
        cad.SpeedButton2Click();
        cad.Bt_GravarEventoClick();
    }
    // The servant's rows of a DBF as python3-dbfread reads them: the chosen columns joined by "|".
    QStringList leDbf(const QString &arquivo, const QString &colunas)
    {
        // Values come out as Python prints them, which fixes the form of the expected texts: a
        // number as 1200.0, a logical as True, a date as 2007-01-01. Blanks are stripped at both
        // ends of a column but kept inside it.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, dbfread\n"
                                "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                "    if r['MATRICULA'] == sys.argv[2]:\n"
                                "        print('|'.join(str(r[c]).strip() for c in sys.argv[3].split(',')))\n"),
                 xbase::resolvePath(pasta, arquivo), matricula, colunas});
        p.waitForFinished(20000);
        // A script that fails also prints nothing, which would look like a servant without rows,
        // the very result several tests expect; the exit code tells the two apart.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // One list entry per row, so the size of the list is the number of rows. Empty lines are
        // dropped, so a row whose single requested column is blank does not count.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir tmp;
    DemoInstallation demo;
    // The database folder, the full paths of the personnel and payroll tables, and the
    // registration all the helpers search for.
    QString pasta, pessoal, folha, matricula;
    TPrincipal principal;
    ScriptedMessages msgs;
    std::unique_ptr<ModulosDados> modulos;
    std::unique_ptr<TFrm_CadPessoal> janela;
};

} // namespace

TEST_F(RescisaoCadastro, WithoutTheAdvanceEventInTheCatalogueTheWindowDoesNotOpen)
{
    // Done before seleciona(), so the form and its modules start from a catalogue that already
    // lacks the marker.
    semEventoAdiantamento();
    TFrm_CadPessoal &cad = seleciona();
    msgs.clear();
    bool aberta = false;
    // The callback receives the opened window and plays the operator. The flag is set nowhere
    // else, so it shows whether the window was handed out at all.
    AbreRescisao(&cad, [&](TFrm_CadRescissao &) { aberta = true; });
    EXPECT_FALSE(aberta);
    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 4);
    EXPECT_EQ(msgs.log()[0].text, u("Evento de Adiantamento do 13º da Rescissão não esta criado!!"));
}

TEST_F(RescisaoCadastro, ATerminationSavedFromTheWindowAndCancelledLeavesTheRowsAsBefore)
{
    criaEventoAdiantamento();
    // A tax tag in the payroll row: the termination and its cancellation keep it.
    {
        // Written before the form is opened, so the tag is part of what the form reads and of the
        // snapshot taken below.
        auto t = xbase::Table::open(folha);
        const int rec = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula}).first();
        t->setValue(rec, t->fieldIndex(QStringLiteral("OBS")), QStringLiteral("/1"));
    }
    TFrm_CadPessoal &cad = seleciona();
    mesEmDia(cad);
    // Both rows are kept whole, column by column, so that the cancellation at the end is held to
    // restoring every field and not just the ones the test knows about.
    const QStringList folhaAntes = linha(folha), pessoalAntes = linha(pessoal);
    ASSERT_FALSE(folhaAntes.isEmpty());
    // Taken from the month's calculated bases; the new termination has to offer this same figure
    // as its base remuneration.
    const double remuneracao = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("REMUNERACAO")->asFloat();

    // The button of the act page opens the window on a new termination with its defaults.
    auto *valores = cad.findChild<QPushButton *>(QStringLiteral("Bt_ValoresRescisao"));
    ASSERT_NE(valores, nullptr);
    bool aberta = false;
    AbreRescisao(&cad, [&](TFrm_CadRescissao &w) {
        aberta = true;
        EXPECT_TRUE(w.NovaRescisao);
        EXPECT_TRUE(w.emEdicao());
        EXPECT_TRUE(w.Bt_Calcular->isEnabled());
        EXPECT_EQ(w.DtAfast->text(), "01/01/2007");
        // The default notice date lies 30 days before the default leaving date: 2 December 2006
        // plus 30 days is 1 January 2007.
        EXPECT_EQ(w.DtAviso->text(), "02/12/2006");
        EXPECT_EQ(w.Avos13->text(), "1");
        EXPECT_EQ(w.AvosFerias->text(), "1");
        EXPECT_DOUBLE_EQ(w.valores.remunBase, remuneracao);
        // A leaving date of another month is refused with the row still in edit mode.
        w.DtAfast->setText(QStringLiteral("15/02/2007"));
        msgs.clear();
        w.Bt_CalcularClick();
        EXPECT_EQ(msgs.texts(), QStringList{u("Mês do afastamento diferente do mês inicializado")});
        EXPECT_TRUE(w.emEdicao());
        // The refusal leaves the calculate button disabled although the edit is still open.
        EXPECT_FALSE(w.Bt_Calcular->isEnabled());
        // A date that does not exist is refused and the field keeps its value.
        w.DtAfast->setText(QStringLiteral("31/02/2007"));
        msgs.clear();
        w.Bt_CalcularClick();
        // This is the single message, although the field still holds a date of February: the
        // impossible date is refused before the month is compared. The field then falls back to
        // 15/02/2007, the last text it accepted.
        EXPECT_EQ(msgs.texts(), QStringList{u("Data Inválida!")});
        EXPECT_EQ(w.DtAfast->text(), "15/02/2007");
        w.DtAfast->setText(QStringLiteral("20/01/2007"));
        // The bare mask stands for an empty notice date.
        w.DtAviso->setText(QStringLiteral("  /  /    "));
        // Typed in the form the window shows amounts.
        w.RemunBase->setText(QStringLiteral("1.200,00"));
        w.Avos13->setText(QStringLiteral("6"));
        w.AvosFerias->setText(QStringLiteral("6"));
        w.Adianta13->setText(QStringLiteral("50,00"));
        msgs.clear();
        // The answer is queued first because the question is asked inside the click that follows.
        msgs.answer(mrYes);
        w.Bt_SairClick(); // asks to calculate and save
        EXPECT_EQ(msgs.texts().value(0), u("Deseja calcular e gravar os valores da RESCISÃO?"));
        // Six twelfths of 1,200.00 are 600.00, for the holidays as for the 13th salary.
        EXPECT_DOUBLE_EQ(w.valores.feriasProporc, 600);
        EXPECT_DOUBLE_EQ(w.valores.salario13Proporc, 600);
        // The extra third is 600 times 0.3333333333, which is 199.99999998 and not 200; the
        // comparison is tight enough to notice a change of that factor.
        EXPECT_DOUBLE_EQ(w.valores.adicFerias, 199.99999998);
        EXPECT_DOUBLE_EQ(w.valores.avisoPrev, 1200);
    });
    // The expectations inside the callback do not run if the window stays shut, so without this
    // check the test could pass having tested nothing.
    ASSERT_TRUE(aberta);

    // The files, read by another reader.
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0128.DBF"), "ANORESC,MESRESC,REMUNBASE,AVOS13,SAL13PROP,FERIASPROP,AVISOPREV"),
              QStringList{"2007|01|1200.0|6|600.0|600.0|1200.0"});
    // The save writes two tables: the amounts go to KRDD0128.DBF and the year and month of the act
    // to this one.
    EXPECT_EQ(leDbf(QStringLiteral("KRDW9928.DBF"), "ANORESC,MESRESC"), QStringList{"2007|01"});
    // linha() returns the columns in table order, so the field index also finds OBS in the list.
    const QString obs =
        linha(folha).value(xbase::Table::open(folha, xbase::OpenMode::ReadOnly)->fieldIndex(QStringLiteral("OBS")));
    EXPECT_TRUE(obs.contains("RESCISAO")) << obs.toStdString();
    EXPECT_TRUE(obs.contains("/1")) << obs.toStdString();
    EXPECT_TRUE(DM_Apollo->CDS_FolhaProvDesc.locate("CODIGO", QStringLiteral("R1")));
    // Proves that the termination did change the payroll row, which gives the equality after the
    // cancellation its meaning.
    EXPECT_NE(linha(folha), folhaAntes);
    // Opened again: the stored termination, posted, with the advance read from the month's list; an advance of
    // 0 saved removes the discount event from the month.
    aberta = false;
    AbreRescisao(&cad, [&](TFrm_CadRescissao &w) {
        aberta = true;
        EXPECT_FALSE(w.NovaRescisao);
        EXPECT_FALSE(w.emEdicao());
        EXPECT_FALSE(w.Bt_Calcular->isEnabled());
        EXPECT_EQ(w.DtAfast->text(), "20/01/2007");
        EXPECT_DOUBLE_EQ(w.valores.adianta13, 50);
        EXPECT_NEAR(w.valores.adicFerias, 200, 0.005); // the file keeps two decimals
        EXPECT_EQ(w.Edit_Referencia->text(), TPrincipal::NomeMes(1) + "/2007");
        // A stored termination opens for viewing, and the calculate button becomes available once
        // the change is started.
        w.Bt_AlterarClick();
        EXPECT_TRUE(w.Bt_Calcular->isEnabled());
        w.Adianta13->setText(QStringLiteral("0,00"));
        w.Bt_CalcularClick();
        msgs.clear();
        msgs.answer(mrYes);
        w.Bt_SairClick();
        // The amounts were already calculated by the previous click, so the question now speaks of
        // saving alone and no longer of calculating.
        EXPECT_EQ(msgs.texts().value(0), u("Deseja gravar os valores da RESCISÃO?"));
    });
    ASSERT_TRUE(aberta);
    EXPECT_FALSE(DM_Apollo->CDS_FolhaProvDesc.locate("CODIGO", QStringLiteral("R1")));
    // The second save replaced the servant's row instead of adding another.
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0128.DBF"), "REMUNBASE,AVOS13").size(), 1);

    // The act shows the termination's month; Delete in its month combo clears it (the act enters editing).
    ASSERT_TRUE(DM_Cad->Qry_Rescisao.active());
    EXPECT_EQ(DM_Cad->Qry_Rescisao.fieldByName("MESRESC")->value().toString().trimmed(), "01");
    QTest::keyClick(cad.Combo_MESES, Qt::Key_Delete);
    EXPECT_EQ(DM_Cad->Qry_Rescisao.state(), ds::State::Edit);
    // A text field may be cleared to null or to blanks, and either counts as no month.
    EXPECT_TRUE(DM_Cad->Qry_Rescisao.fieldByName("MESRESC")->isNull() ||
                DM_Cad->Qry_Rescisao.fieldByName("MESRESC")->asString().trimmed().isEmpty());
    // Drops the edit started by the key, so the stored act is intact when the termination is
    // cancelled next.
    DM_Cad->Qry_Rescisao.cancel();

    // The act page's popup cancels it.
    auto *cancelar = cad.findChild<QAction *>(QStringLiteral("CancelarRescisao"));
    ASSERT_NE(cancelar, nullptr);
    msgs.clear();
    msgs.answer(mrYes);
    cancelar->trigger();
    // The question comes first and the success notice after it; the one queued answer belongs to
    // the question.
    EXPECT_EQ(msgs.texts(), (QStringList{u("Deseja cancelar a RESCISÃO? "), u("RESCISÃO cancelada com sucesso ")}));
    EXPECT_TRUE(leDbf(QStringLiteral("KRDD0128.DBF"), "MATRICULA").isEmpty());
    EXPECT_TRUE(leDbf(QStringLiteral("KRDW9928.DBF"), "MATRICULA").isEmpty());
    // The whole row equals the snapshot: the termination text is gone from OBS, the tag /1 is
    // still there and the discount has left its slot.
    EXPECT_EQ(linha(folha), folhaAntes);
    EXPECT_EQ(linha(pessoal), pessoalAntes);
    EXPECT_FALSE(DM_Apollo->CDS_FolhaProvDesc.locate("CODIGO", QStringLiteral("R1")));
}

// The advance's discount goes into the servant's event list like a change of the events page: the payroll row is
// held first, and read again when another wrote it after the window read it, so that his change stays; while
// another holds it the termination is refused naming him and nothing is written.
TEST_F(RescisaoCadastro, TheDiscountHoldsThePayrollRowAndKeepsWhatAnotherWrote)
{
    criaEventoAdiantamento();
    TFrm_CadPessoal &cad = seleciona();
    mesEmDia(cad);
    const QStringList folhaAntes = linha(folha);
    // Opens the window, asks for an advance of 50.00 and leaves with a Yes to calculating and
    // saving. It reports through the pointer whether the window closed by itself, which tells a
    // completed save from a refused one.
    const auto calculaEGrava = [&](bool *fechou) {
        AbreRescisao(&cad, [&](TFrm_CadRescissao &w) {
            w.Adianta13->setText(QStringLiteral("50,00"));
            msgs.clear();
            msgs.answer(mrYes);
            w.Bt_SairClick();
            *fechou = !w.isVisible();
            // After a refused save the window is still on the screen, so it is dismissed here.
            w.reject();
        });
    };

    // A second dataset on the same payroll file plays the other workstation; it has its own view
    // of the row, separate from the form's.
    ds::Table outra;
    outra.setDatabaseName(pasta);
    outra.setTableName(QFileInfo(folha).fileName());
    outra.open();
    ASSERT_TRUE(outra.locate("MATRICULA", matricula));
    {
        // The object goes out of scope at the end of this block, before the second attempt, which
        // is expected to succeed.
        krd::ReservaRegistro maria;
        maria.reserva(outra, QStringLiteral("MARIA"));
        // Starts at true so that the false expected below can only come from the callback; the
        // second attempt starts at false for the same reason.
        bool fechou = true;
        calculaEGrava(&fechou);
        EXPECT_FALSE(fechou);
        // Only the part up to the station is compared, because the name that follows depends on
        // the machine.
        EXPECT_TRUE(msgs.texts().join("\n").contains(u("está sendo alterado por MARIA na estação ")))
            << msgs.texts().join("\n").toStdString();
        EXPECT_TRUE(leDbf(QStringLiteral("KRDD0128.DBF"), "MATRICULA").isEmpty());
        EXPECT_TRUE(leDbf(QStringLiteral("KRDW9928.DBF"), "MATRICULA").isEmpty());
        EXPECT_EQ(linha(folha), folhaAntes);
    }

    // Another workstation puts event 01 into a free slot after this window read the row.
    outra.refresh();
    // The form read the servant's row in seleciona(), so from this change on its copy is out of
    // date, and a save from that copy would wipe out slot 17.
    outra.edit();
    outra.fieldByName("COD17")->setValue(QStringLiteral("01"));
    outra.fieldByName("VALOR17")->setValue(123.0);
    outra.fieldByName("QUANT17")->setValue(1.0);
    outra.post();
    bool fechou = false;
    calculaEGrava(&fechou);
    EXPECT_TRUE(fechou) << msgs.texts().join("\n").toStdString();
    // leDbf() returns named columns, but the slot that R1 takes is not fixed. This script
    // therefore looks through slots 1 to 9 and 11 to 17 and sorts the pairs it finds, so their
    // position does not matter.
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import dbfread,sys\n"
              "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
              "  if r['MATRICULA'] != sys.argv[2]: continue\n"
              "  ns=list(range(1,10))+list(range(11,18))\n"
              "  print(sorted((r['COD%d'%n], r['VALOR%d'%n]) for n in ns if r['COD%d'%n] in ('01', 'R1')))\n",
              folha, matricula});
    ASSERT_TRUE(py.waitForFinished(30000));
    // Both changes survive: the 123.00 of the other workstation and the 50.00 of the advance.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), "[('01', 123.0), ('R1', 50.0)]")
        << py.readAllStandardError().toStdString();
}

TEST_F(RescisaoCadastro, CancellingWithoutTerminationRowsStillReportsAndNoStops)
{
    TFrm_CadPessoal &cad = seleciona();
    mesEmDia(cad);
    const QStringList folhaAntes = linha(folha);
    msgs.clear();
    msgs.answer(mrNo);
    CancelarRescisao(&cad);
    // After a No the question is the only message, so the cancellation stopped there.
    EXPECT_EQ(msgs.texts(), QStringList{u("Deseja cancelar a RESCISÃO? ")});
    msgs.clear();
    msgs.answer(mrYes);
    CancelarRescisao(&cad);
    // value(1) gives a default entry when there is no second message, so a missing notice fails
    // the comparison instead of reading past the end of the list.
    EXPECT_EQ(msgs.log().value(1).kind, 3);
    EXPECT_EQ(msgs.log().value(1).text, u("RESCISÃO cancelada com sucesso "));
    // Checked after both runs, so it covers the refused cancellation as well as the confirmed one
    // that had nothing to remove.
    EXPECT_EQ(linha(folha), folhaAntes);
}

TEST_F(RescisaoCadastro, TheActIsDeletedOnlyWhenTheDeletionIsConfirmed)
{
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDW9928.DBF")));
        // One null value for each field of the table; the three that matter are then placed by
        // field index, and the rest of the appended row stays empty.
        QList<QVariant> v(t->fields().size());
        v[t->fieldIndex(QStringLiteral("MATRICULA"))] = matricula;
        v[t->fieldIndex(QStringLiteral("ANORESC"))] = QStringLiteral("2007");
        v[t->fieldIndex(QStringLiteral("MESRESC"))] = QStringLiteral("01");
        t->append(v);
    }
    TFrm_CadPessoal &cad = seleciona();
    auto *apaga = cad.findChild<QAction *>(QStringLiteral("DataSetDelete1"));
    ASSERT_NE(apaga, nullptr);
    ASSERT_TRUE(DM_Cad->Qry_Rescisao.active());
    // Without a row the deletion would have nothing to remove, and the final check would pass for
    // the wrong reason.
    ASSERT_FALSE(DM_Cad->Qry_Rescisao.isEmpty());
    msgs.clear();
    msgs.answer(mrCancel);
    apaga->trigger();
    EXPECT_EQ(msgs.texts(), QStringList{u("Atenção! Solicitado Exclusão de Registro!  Confirma a sua Exclusão ?")});
    EXPECT_EQ(msgs.log().constLast().kind, 5);
    // The refused deletion is checked in the file as well, since the dataset on the screen could
    // differ from it.
    EXPECT_EQ(leDbf(QStringLiteral("KRDW9928.DBF"), "ANORESC,MESRESC"), QStringList{"2007|01"});
    msgs.answer(mrOk);
    apaga->trigger();
    EXPECT_TRUE(leDbf(QStringLiteral("KRDW9928.DBF"), "ANORESC,MESRESC").isEmpty());
}

TEST_F(RescisaoCadastro, MarksAndOtherRegistrationsFollowTheObsAndAreSaved)
{
    {
        // Set before the form opens, because the ticks are worked out from the OBS of the selected
        // servant.
        auto t = xbase::Table::open(pessoal);
        const int rec = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula}).first();
        t->setValue(rec, t->fieldIndex(QStringLiteral("OBS")), QStringLiteral("D/IMP"));
    }
    TFrm_CadPessoal &cad = seleciona();
    auto *m = cad.findChild<MarcasCadastro *>();
    ASSERT_NE(m, nullptr);
    cad.pc_CadPessoal->setCurrentWidget(cad.TS_Parametros);
    // Gives the positions of the ticked items in list order, so a plain list comparison is enough.
    const auto marcados = [&] {
        QList<int> l;
        for (int i = 0; i < m->CheckListBox1->count(); ++i)
            if (m->CheckListBox1->item(i)->checkState() == Qt::Checked)
                l << i;
        return l;
    };
    EXPECT_EQ(marcados(), QList<int>{1});
    // Ticking an item starts the edit and writes the marks text.
    m->CheckListBox1->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(cad.Bt_Gravar->isEnabled());
    // The marks are written one after the other without a separator and in list order: item 0 was
    // ticked last, yet its D/INSS stands before D/IMP.
    EXPECT_EQ(m->EditOBS->text(), "D/INSSD/IMP");
    EXPECT_EQ(marcados(), (QList<int>{0, 1}));

    // Second and third registrations.
    QString escolha;
    // Stands in for the registration picker: tag 6 fills the second registration and other tags
    // the third. The text is captured by reference, so each step sets it before the click.
    m->escolheMatricula = [&](int tag) { (tag == 6 ? m->EditMAT2 : m->EditMAT3)->setText(escolha); };
    msgs.clear();
    escolha = matricula;
    m->SBMat2Click();
    // The servant's own registration is refused as his second one, and the field is emptied again.
    EXPECT_EQ(msgs.texts(), QStringList{u("Matrícula 2 é igual a Matrícula 1")});
    EXPECT_EQ(msgs.log().value(0).kind, 6);
    EXPECT_TRUE(m->EditMAT2->text().isEmpty());
    msgs.clear();
    escolha = QStringLiteral("990001-3");
    m->SBMat3Click();
    // A third registration needs a second one first, so the same number that is accepted below is
    // refused here.
    EXPECT_EQ(msgs.texts(), QStringList{u("Matrícula 2 não foi informada")});
    EXPECT_TRUE(m->EditMAT3->text().isEmpty());
    msgs.clear();
    m->SBMat2Click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_EQ(m->EditMAT2->text(), "990001-3");
    // The second registration is added to the marks text behind its own #MAT2# marker, with a
    // blank after the number.
    EXPECT_EQ(m->EditOBS->text(), "D/INSSD/IMP#MAT2#990001-3 ");
    m->SBMat3Click();
    EXPECT_EQ(msgs.texts(), QStringList{u("Matrícula 3 é igual a Matrícula 2")});

    // The mark letter takes letters only.
    m->EditMarca->clear();
    QTest::keyClicks(m->EditMarca, QStringLiteral("1A#b"));
    // The digit and the sign are dropped, and the letters keep their case.
    EXPECT_EQ(m->EditMarca->text(), "Ab");
    m->SBCancelarMarcaClick();
    EXPECT_TRUE(m->EditMarca->text().isEmpty());
    QTest::keyClicks(m->EditMarca, QStringLiteral("X"));

    msgs.clear();
    msgs.answer(mrYes);
    ASSERT_TRUE(runAction([&] { cad.Bt_GravarClick(); })) << msgs.texts().join("\n").toStdString();
    // The letter typed last is saved in the same OBS, after the second registration; the blanks
    // between them are part of the expected text.
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0101.JAN"), "OBS"), QStringList{"D/INSSD/IMP#MAT2#990001-3   X"});
    EXPECT_EQ(marcados(), (QList<int>{0, 1}));

    // Cancelling the second registration removes its marker only.
    cad.Bt_AlterarClick();
    m->SBCancelarMat2Click();
    EXPECT_EQ(m->EditOBS->text(), "D/INSSD/IMP");
    EXPECT_TRUE(m->EditMAT2->text().isEmpty());
    // There is no third registration to cancel, so the text stays as it is.
    m->SBCancelarMat3Click();
    EXPECT_EQ(m->EditOBS->text(), "D/INSSD/IMP");
}

TEST_F(RescisaoCadastro, ANewDependantTakesItsDefaultsAndASpouseTheIncomeTaxAge99)
{
    TFrm_CadPessoal &cad = seleciona();
    cad.pc_CadPessoal->setCurrentWidget(cad.ts_Dependentes);
    auto *d = cad.findChild<DependentesCadastro *>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(cad.Bt_NovoDep->isVisible());
    ASSERT_TRUE(cad.Bt_NovoDep->isEnabled());
    // The servant's dependant is shown as its row holds it: coded sex and kinship, the two Yes/No choices.
    QApplication::processEvents();
    {
        ds::DataSet &dep = *cad.Ds_Dependentes.dataSet();
        ASSERT_FALSE(dep.isEmpty());
        EXPECT_EQ(d->DBComboBoxSexo->currentText(), dep.fieldByName("SEXO")->text());
        // Two empty texts would also be equal, so the sex shown must not be blank.
        EXPECT_FALSE(d->DBComboBoxSexo->currentText().isEmpty());
        EXPECT_EQ(d->DBComboBox5->currentText(), dep.fieldByName("PARENT")->text());
        // Item 0 of the group is Yes and item 1 is No, hence the turn from true to 0.
        EXPECT_EQ(d->DBRadioGroup1->itemIndex(), dep.fieldByName("DEPSF")->asBoolean() ? 0 : 1);
        EXPECT_EQ(d->DBRadioGroup2->itemIndex(), dep.fieldByName("DEPIR")->asBoolean() ? 0 : 1);
    }
    // The list of the servant's dependants has room for several of them above the dependant's fields.
    {
        auto *grade = cad.findChild<QTableView *>(QStringLiteral("DBGridDependentes"));
        ASSERT_NE(grade, nullptr);
        ASSERT_GT(grade->model()->rowCount(), 0);
        EXPECT_GE(grade->viewport()->height(), 3 * grade->rowHeight(0));
    }
    // The page's four commands are on the screen, side by side in the footer, clear of one another.
    QList<QRect> lugares;
    for (QPushButton *b : {cad.Bt_NovoDep, cad.Bt_AlterarDep, cad.Bt_GravarDep, cad.Bt_CancelarDep}) {
        // The position is converted to the form's coordinates, so the buttons can be compared with
        // the form and with one another.
        const QRect r(b->mapTo(&cad, QPoint(0, 0)), b->size());
        // A button narrower than its size hint would cut off its caption.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_TRUE(cad.rect().contains(r)) << b->text().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), cad.Panel_Dependentes->size()).contains(b->geometry()))
            << b->text().toStdString();
        // Each button is compared with those already collected, so every pair is tested once.
        for (const QRect &outro : std::as_const(lugares))
            EXPECT_FALSE(r.intersects(outro)) << b->text().toStdString();
        lugares << r;
    }
    cad.Bt_NovoDep->click();
    EXPECT_EQ(d->EditIdadeSF->text(), "14");
    EXPECT_EQ(d->EditIdadeIR->text(), "21");
    EXPECT_EQ(d->DBRadioGroup1->itemIndex(), 0);
    EXPECT_EQ(d->DBRadioGroup2->itemIndex(), 0);
    EXPECT_TRUE(cad.Bt_GravarDep->isEnabled());
    // During an edit, entering the field opens it for typing; the same call after the save has to
    // lock it.
    d->EditIdadeEnter(d->EditIdadeIR);
    EXPECT_FALSE(d->EditIdadeIR->isReadOnly());

    ds::DataSet &dep = *cad.Ds_Dependentes.dataSet();
    dep.fieldByName("NOMEDEP")->setValue(QStringLiteral("ANA CONJUGE"));
    dep.fieldByName("NASCDEP")->setValue(QDate(1980, 3, 15));
    dep.fieldByName("SEXO")->setValue(QStringLiteral("2"));
    d->DBComboBox5->setCurrentText(u("CÔNJUGE"));
    dep.fieldByName("PARENT")->setValue(QStringLiteral("C"));
    // The rule for the spouse runs when the kinship combo is left. No focus moves here, so the
    // handler is called directly, after the kinship has been set.
    d->DBComboBox5Exit();
    EXPECT_EQ(d->DBRadioGroup1->itemIndex(), 1);
    EXPECT_EQ(d->DBRadioGroup2->itemIndex(), 0);
    EXPECT_EQ(d->EditIdadeIR->text(), "99");
    msgs.clear();
    cad.Bt_GravarDep->click();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_FALSE(cad.Bt_GravarDep->isEnabled());
    const QStringList linhas = leDbf(QStringLiteral("KRDD9912.DBF"), "NOMEDEP,PARENT,DEPSF,DEPIR,BAIXAIR");
    // BAIXAIR holds month and year of the date on which the age is reached: born in March 1980,
    // plus 99 years, gives 032079.
    EXPECT_TRUE(linhas.contains("ANA CONJUGE|C|False|True|032079")) << linhas.join("\n").toStdString();
    // Outside an edit the ages cannot be typed.
    d->EditIdadeEnter(d->EditIdadeSF);
    EXPECT_TRUE(d->EditIdadeSF->isReadOnly());
}

TEST_F(RescisaoCadastro, The13thRowIsChangedAndSavedAndTheCourtCombosShowTheirHint)
{
    // The 13th salary table is created when the demo has none, and before the form opens, so that
    // its query has a file to read.
    const QString decimo = xbase::resolvePath(pasta, QStringLiteral("KRDD0114.D07"));
    if (!QFileInfo::exists(decimo))
        createTable(pasta, QStringLiteral("KRDD0114.D07"));
    TFrm_CadPessoal &cad = seleciona();
    auto *d = cad.findChild<DecimoCadastro *>();
    ASSERT_NE(d, nullptr);
    cad.pc_CadPessoal->setCurrentWidget(cad.TS_Decimo);
    ASSERT_TRUE(DM_Cad->Qry_Decimo.active());
    EXPECT_TRUE(d->Bt_AlterarDecimo->isEnabled());
    EXPECT_FALSE(d->Bt_GravarDecimo->isEnabled());
    auto *salario2 = cad.findChild<krd::DBEdit *>(QStringLiteral("DBEditDecimo_SALARIO2"));
    auto *avos2 = cad.findChild<krd::DBEdit *>(QStringLiteral("DBEditDecimo_AVOS2"));
    ASSERT_TRUE(salario2 && avos2);
    d->Bt_AlterarDecimo->click();
    EXPECT_FALSE(salario2->isReadOnly());
    EXPECT_TRUE(d->Bt_GravarDecimo->isEnabled());
    DM_Cad->Qry_Decimo.fieldByName("SALARIO2")->setValue(1200.0);
    DM_Cad->Qry_Decimo.fieldByName("AVOS2")->setValue(6);
    msgs.clear();
    d->Bt_GravarDecimo->click();
    EXPECT_FALSE(d->Bt_GravarDecimo->isEnabled());
    // SALARIO13 was not set by the test; it follows from the other two: 1,200.00 times 6 twelfths
    // is 600.00.
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0114.D07"), "SALARIO2,AVOS2,SALARIO13"), QStringList{"1200.0|6|600.0"})
        << msgs.texts().join("\n").toStdString();

    // The court combos: the hint while one has the focus; Delete leaves no choice.
    cad.pc_CadPessoal->setCurrentWidget(cad.ts_DadosCOMP);
    QComboBox *c = cad.Combo_ParamTCM[0];
    c->setFocus();
    QApplication::processEvents();
    // Whether a window gets the focus depends on the platform the tests run on, so the hint is
    // checked only where the combo really has it.
    if (c->hasFocus()) {
        EXPECT_TRUE(d->Label_TCM->isVisible());
        EXPECT_EQ(d->Label_TCM->text(), c->toolTip());
    }
    // An item is chosen first, so the -1 below is the work of the Delete key and not the initial
    // state.
    c->setCurrentIndex(1);
    QTest::keyClick(c, Qt::Key_Delete);
    EXPECT_EQ(c->currentIndex(), -1);
}

TEST_F(RescisaoCadastro, LeavingWithoutSavingWritesNothing)
{
    criaEventoAdiantamento();
    TFrm_CadPessoal &cad = seleciona();
    const QStringList folhaAntes = linha(folha);
    bool fechou = false;
    AbreRescisao(&cad, [&](TFrm_CadRescissao &w) {
        msgs.clear();
        msgs.answer(mrNo);
        w.Bt_SairClick();
        EXPECT_EQ(msgs.texts(), QStringList{u("Deseja calcular e gravar os valores da RESCISÃO?")});
        // A No still closes the window; it declines the save, not the leaving.
        fechou = !w.isVisible();
    });
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(leDbf(QStringLiteral("KRDD0128.DBF"), "MATRICULA").isEmpty());
    EXPECT_TRUE(leDbf(QStringLiteral("KRDW9928.DBF"), "MATRICULA").isEmpty());
    EXPECT_EQ(linha(folha), folhaAntes);
}

TEST_F(RescisaoCadastro, ATerminationWhosePayrollRowCannotBeWrittenLeavesNoFileChanged)
{
    // This test calls the saving functions directly with the place of the termination, so neither
    // the form nor its modules are opened.
    const LocalRescisao l{pasta, QStringLiteral("01"), QStringLiteral("JAN"), QStringLiteral("2007"),
                          QStringLiteral("01"), matricula};
    ValoresRescisao v = NovaRescisaoPadrao(1, 2007, 1000, 0);
    // Another workstation holds the servant's payroll row.
    auto outra = xbase::Table::open(folha);
    const int rec = outra->find({outra->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula}).first();
    // The lock is held through a second handle on the payroll file and stays until it is released
    // below.
    outra->lockRecord(rec);
    const QStringList folhaAntes = linha(folha);
    // The save touches several files, so a payroll row that cannot be written has to leave the
    // termination and the act without a row too.
    EXPECT_THROW(GravaRescisao(l, v), xbase::Error);
    EXPECT_TRUE(leDbf(QStringLiteral("KRDD0128.DBF"), "MATRICULA").isEmpty());
    EXPECT_TRUE(leDbf(QStringLiteral("KRDW9928.DBF"), "MATRICULA").isEmpty());
    EXPECT_EQ(linha(folha), folhaAntes);

    // Released: the save goes through, and a second one keeps one row with the new values.
    outra->unlockRecord(rec);
    GravaRescisao(l, v);
    v.remunBase = 1500;
    // The returned copy describes the state before this save, so it holds the row with 1,000 and
    // notes that an act already existed.
    const CopiaRescisao antes = GravaRescisao(l, v);
    EXPECT_TRUE(antes.linhaRescisao.has_value());
    EXPECT_TRUE(antes.tinhaAto);
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0128.DBF"), "REMUNBASE,DTAFAST,DTAVISO"),
              QStringList{"1500.0|2007-01-01|2006-12-02"});
    EXPECT_EQ(leDbf(QStringLiteral("KRDW9928.DBF"), "ANORESC,MESRESC").size(), 1);
    // Put back: the first save's values.
    RestauraRescisao(l, antes);
    // Restoring brings back the 1,000 of the first save in place of the 1,500, still in a single
    // row.
    EXPECT_EQ(leDbf(QStringLiteral("KRDD0128.DBF"), "REMUNBASE"), QStringList{"1000.0"});
}
