/*
 * Works the employee record window through its handlers on a demo database in a temporary folder,
 * then checks the files, the datasets of DM_Cad, the buttons and the logged messages. A test
 * prepares the tables, calls abre() to open the folder and set the global pointers, mostra() to
 * build the window and seleciona() to choose a servant, in that order. What was saved is mostly
 * read back by a Python process, so a mistake in the program's own table code cannot hide itself.
 * A second copy of this program plays another workstation where two must meet over one record.
 */
#include "registry/frm_cadpessoal.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "data/catalog.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace krd;
using xbase::FieldType;

// Without it GoogleTest would not print a QString as plain text. It belongs in the global
// namespace with QString, not in the unnamed one below.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Qt allows one application object in a process and keeps references to argc and argv, hence the
// statics and the check for an existing instance.
void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Used for comparisons before and after, which catch any changed byte, also in columns a test does
// not name. An unreadable file gives an empty array.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One column of a record found by registration, read by python3-dbfread (an independent reader).
QString leDbf(const QString &caminho, const QString &matricula, const QString &coluna)
{
    // Nothing is trimmed or separated here: an unknown registration gives an empty text, a column
    // the table lacks gives <sem coluna>, and several rows would run together. Strict decoding
    // makes a byte outside the code page end the script with an error, which the exit code check
    // reports.
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, dbfread\n"
                        "for r in dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict'):\n"
                        "    if r['MATRICULA'] == sys.argv[2]:\n"
                        "        print(r[sys.argv[3]] if sys.argv[3] in r else '<sem coluna>', end='')\n"),
         caminho, matricula, coluna});
    p.waitForFinished(20000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList colunasDbf(const QString &caminho)
{
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, dbfread\nprint(' '.join(dbfread.DBF(sys.argv[1]).field_names), end='')"),
         caminho});
    p.waitForFinished(20000);
    // Column names hold no blanks, so a blank can separate them. With no output the list is empty,
    // and the checks for the columns fail.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Set for the copy of this test program that plays another workstation: "file|registration|column|value".
constexpr const char *kOutraEstacao = "KRD_TESTE_OUTRA_ESTACAO";

// Another workstation writing one column of a servant's record, in a process of its own. False when the
// record was held by an edit here and the write was refused.
bool outraEstacaoGrava(const QString &tabela, const QString &matricula, const char *campo,
                       const QString &valor)
{
    // Starts this same program again, with the request in the environment and a filter that leaves
    // only the workstation test. A separate process is needed to meet the record locks as a real
    // second workstation would.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kOutraEstacao),
               QStringList{tabela, matricula, QLatin1String(campo), valor}.join('|'));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OutraEstacao.*")});
    EXPECT_TRUE(p.waitForFinished(20000));
    const QByteArray saida = p.readAll();
    // A refused write still ends the child with exit code 0, so the refusal is recognised by the
    // printed text, before the exit code is looked at.
    if (saida.contains("record in use:"))
        return false;
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    return true;
}

// The child side of outraEstacaoGrava. Without the variable the split gives one empty part instead
// of four, and an ordinary run skips the test.
TEST(OutraEstacao, GravaUmCampo)
{
    const QStringList pedido = qEnvironmentVariable(kOutraEstacao).split('|');
    if (pedido.size() != 4)
        GTEST_SKIP() << "only run as the other workstation of a test";
    auto t = xbase::Table::open(pedido[0]);
    const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {pedido[1]});
    ASSERT_FALSE(r.isEmpty());
    // The refusal is an expected outcome, so it is printed for the parent instead of failing the
    // test. Another kind of exception would still fail it.
    try {
        t->setValue(r.first(), t->fieldIndex(pedido[2]), pedido[3]);
    } catch (const xbase::RecordInUse &e) {
        std::printf("record in use: %s\n", e.what());
    }
}

// Holds one demo installation per test, and splits the opening in two so that a test can change
// the settings of the main form between abre() and mostra().
class CadPessoal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
        complemento = xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF"));
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        // Records count from 1, so matriculas[0] is record 1 of the personnel table.
        for (int r = 1; r <= t->recordCount(); ++r)
            matriculas << t->value(r, t->fieldIndex(QStringLiteral("MATRICULA"))).toString();
    }
    void TearDown() override
    {
        // The window uses the modules, and both use the main form behind Frm_Principal, so they
        // are taken down in this order.
        janela.reset();
        modulos.reset();
        Frm_Principal = nullptr;
    }
    // What the program has after a login on the demo folder.
    void abre()
    {
        modulos = std::make_unique<ModulosDados>();
        // A failed ASSERT leaves only this helper; the test itself goes on after the call.
        ASSERT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
    }
    TFrm_CadPessoal &mostra()
    {
        janela = std::make_unique<TFrm_CadPessoal>();
        // Counts the requests to end the program instead of obeying them; the upgrade tests check
        // the count.
        janela->encerraPrograma = [this] { ++encerramentos; };
        janela->show();
        return *janela;
    }
    void seleciona(const QString &matricula)
    {
        // Needs the window from mostra(). It follows the operator's own path, so the window also
        // opens its datasets and adds the rows the servant lacks.
        janela->ed_MATRICULA->setText(matricula);
        janela->Bt_SelecionarClick();
    }
    void gravaCampo(const QString &tabela, const QString &matricula, const char *campo, const QVariant &valor)
    {
        // Changes the first row with that registration directly in the file. The table is closed
        // on return, so the window later finds it free.
        auto t = xbase::Table::open(tabela);
        const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
        ASSERT_FALSE(r.isEmpty());
        t->setValue(r.first(), t->fieldIndex(QLatin1String(campo)), valor);
    }

    // Declared first and so destroyed last, when no other member can still have a file open in the
    // folder.
    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, pessoal, folha, complemento;
    QStringList matriculas;
    TPrincipal principal;
    ScriptedMessages msgs;
    std::unique_ptr<ModulosDados> modulos;
    std::unique_ptr<TFrm_CadPessoal> janela;
    int encerramentos = 0;
};

TEST_F(CadPessoal, AnUpToDateDatabaseShowsWithoutMessagesAndAServantIsSelected)
{
    abre();
    // The window puts its own text into this query, so the module's text is kept here for
    // comparison after the closing.
    const QString textoModulo = DM_Cad->Qry_Pessoal.sql();
    TFrm_CadPessoal &w = mostra();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Frm_CadPessoal, &w);
    EXPECT_FALSE(principal.painelComandosHabilitado());
    EXPECT_EQ(w.pc_CadPessoal->currentWidget(), w.ts_DadosFUNC);
    EXPECT_EQ(w.Combo_ParamTCM[1]->count(), 10);
    EXPECT_EQ(w.Combo_FUNCIONARIO->count(), 7); // a blank line and the six servants
    // Nothing to change or leave before a servant is chosen: as after a return.
    EXPECT_FALSE(w.Bt_Alterar->isEnabled());
    EXPECT_FALSE(w.Bt_Retornar->isEnabled());

    // Typed registrations are completed; an unknown one is told and leaves everything closed.
    w.ed_MATRICULA->setText(QStringLiteral("123"));
    // The number is filled with zeros to six digits and gets its last digit after the dash, 123
    // becoming 000123-6, before the search is made.
    EXPECT_FALSE(runAction([&] { w.ed_MATRICULAKeyDown(Qt::Key_Return); }));
    EXPECT_EQ(w.ed_MATRICULA->text(), "000123-6");
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Funcionário não Encontrado! Tente Novamente")});
    EXPECT_EQ(msgs.log().constLast().kind, 3);
    EXPECT_FALSE(DM_Cad->ApolloTabPessoalDOS.active());
    msgs.clear();

    const QString m = matriculas[0];
    w.ed_MATRICULA->setText(m.left(6).toInt() < 100000 ? m : m); // as typed, in full
    w.ed_MATRICULAKeyDown(Qt::Key_Return);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("MATRICULA")->asString(), m);
    EXPECT_EQ(DM_Cad->Qry_Pessoal.recordCount(), 1);
    EXPECT_TRUE(DM_Cad->ApolloTabFolhaDOS.active());
    EXPECT_EQ(DM_Cad->ApolloTabFolhaDOS.fieldByName("MATRICULA")->asString(), m);
    EXPECT_FALSE(w.PanelDEMITIDO->isVisible());
    EXPECT_TRUE(w.Bt_Alterar->isEnabled());
    EXPECT_TRUE(w.Bt_Retornar->isEnabled());
    EXPECT_FALSE(w.ed_MATRICULA->isEnabled()); // the selection bar waits for the return
    EXPECT_FALSE(w.ST_Cargo1->text().isEmpty());
    EXPECT_FALSE(w.ST_Setor->text().isEmpty());
    // The composite edits hold the parts of their columns.
    auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
    const int r = t->find({0}, {m}).first();
    const QString conta = t->value(r, t->fieldIndex("CONTABANCO")).toString();
    // CONTABANCO is one column of 20 characters: 3 for the bank, 5 for the agency from position 3
    // and 12 for the account from position 8.
    EXPECT_EQ(w.editComposto("EditBanco")->text(), conta.left(3));
    EXPECT_EQ(w.editComposto("EditAgencia")->text(), conta.mid(3, 5));
    EXPECT_EQ(w.editComposto("EditConta")->text(), conta.mid(8, 12));
    EXPECT_FALSE(w.Foto->isVisible());
    EXPECT_TRUE(w.Label_SEMFOTO->isVisible());

    // Closing gives the command panel and the module's own query texts back.
    w.BitBtn1Click();
    EXPECT_FALSE(w.isVisible());
    // Destroyed here, so that the checks below see what the window leaves behind for the rest of
    // the program.
    janela.reset();
    EXPECT_TRUE(principal.painelComandosHabilitado());
    EXPECT_FALSE(DM_Cad->Qry_Pessoal.active());
    EXPECT_EQ(DM_Cad->Qry_Pessoal.sql(), textoModulo);
    EXPECT_EQ(Frm_CadPessoal, nullptr);
}

TEST_F(CadPessoal, OlderTablesAreUpgradedInPlaceAndTheProgramAskedToEnd)
{
    // An older KRDW9915.DBF without the tax switches and a month table 01 without NIVEL and CLASSE.
    const auto semColunas = [](const QString &caminho, const QStringList &tirar) {
        // Makes an old table by rebuilding it: the remaining column definitions and all rows are
        // read into memory, the file is removed, and a new one is created and filled. The inner
        // block closes the table before its file is removed.
        QList<xbase::FieldDef> defs;
        QList<QList<QVariant>> linhas;
        {
            auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
            for (const xbase::FieldDef &f : t->fields())
                if (!tirar.contains(f.name))
                    defs << f;
            for (int r = 1; r <= t->recordCount(); ++r) {
                QList<QVariant> l;
                for (const xbase::FieldDef &f : defs)
                    l << t->value(r, t->fieldIndex(f.name));
                linhas << l;
            }
        }
        QFile::remove(caminho);
        auto t = xbase::Table::create(caminho, defs);
        for (const auto &l : linhas)
            t->append(l);
    };
    semColunas(complemento, {"CALCINSS", "CALCIRRF", "CALCPREV", "CALCSALFAM"});
    semColunas(pessoal, {"NIVEL", "CLASSE"});
    // Another month's table 01 and a backup made by someone else are not ours to touch.
    QFile::copy(pessoal, pasta + "KRDD0101.DEZ");
    // The contents are kept to show that the upgrade changes only the month that is open.
    const QByteArray outroMes = bytesDe(pasta + "KRDD0101.DEZ");
    QFile bak(pasta + "KRDW9915.BAK_1");
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.write("guardado");
    bak.close();
    // Column 3 is compared below with NOME as Python reads it, to show that the rows came through
    // the rebuilding.
    const QString nomeAntes = xbase::Table::open(pessoal)->value(1, 3).toString();

    abre();
    TFrm_CadPessoal &w = mostra();
    // Two tables are behind, so the announcement appears twice, each time followed by its own
    // closing text.
    EXPECT_EQ(
        msgs.texts(),
        (QStringList{
            QString::fromUtf8("Sua Base de Dados está desatualizada. Será feita atualização automática"),
            QString::fromUtf8("Seu Programa será fechado após abra o programa novamente"),
            QString::fromUtf8("Sua Base de Dados está desatualizada. Será feita atualização automática"),
            QString::fromUtf8("Seu Programa foi atualizado com sucesso")}));
    for (const auto &e : msgs.log())
        EXPECT_EQ(e.kind, 3);
    // One request to end covers both upgrades.
    EXPECT_EQ(encerramentos, 1);
    EXPECT_TRUE(w.isVisible()); // the showing goes on to its end
    const QStringList comp = colunasDbf(complemento);
    for (const char *c : {"CALCINSS", "CALCIRRF", "CALCPREV", "CALCSALFAM"})
        EXPECT_TRUE(comp.contains(c)) << c;
    const QStringList pes = colunasDbf(pessoal);
    EXPECT_TRUE(pes.contains("NIVEL"));
    EXPECT_TRUE(pes.contains("CLASSE"));
    EXPECT_EQ(leDbf(pessoal, matriculas[0], "NOME"), nomeAntes);
    EXPECT_EQ(bytesDe(pasta + "KRDD0101.DEZ"), outroMes);
    EXPECT_EQ(bytesDe(pasta + "KRDW9915.BAK_1"), "guardado");

    // Shown again, nothing is left to do.
    janela.reset();
    msgs.clear();
    // The second showing finds all the columns in place, so it neither speaks nor asks again for
    // the end: the count stays at 1.
    mostra();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(encerramentos, 1);
}

TEST_F(CadPessoal, AnUpgradeRefusedWhileAnotherWorkstationHoldsTheTableLeavesItWhole)
{
    {
        QList<xbase::FieldDef> defs;
        auto t = xbase::Table::open(complemento, xbase::OpenMode::ReadOnly);
        for (const xbase::FieldDef &f : t->fields())
            if (!f.name.startsWith("CALC"))
                defs << f;
        // Closed before the file is removed; the new table below has the same name, no CALC
        // columns and no rows.
        t.reset();
        QFile::remove(complemento);
        xbase::Table::create(complemento, defs);
    }
    const QByteArray antes = bytesDe(complemento);
    abre();
    // This handle stays open to the end of the test. Even a shared opening is enough to stop the
    // upgrade, which rebuilds the table.
    auto outra = xbase::Table::open(complemento, xbase::OpenMode::Shared); // another workstation
    TFrm_CadPessoal &w = mostra();
    // The first message announces the upgrade and the second tells that it was not made.
    ASSERT_EQ(msgs.log().size(), 2);
    EXPECT_EQ(msgs.log()[1].kind, 6);
    EXPECT_TRUE(msgs.log()[1].text.startsWith(
        QString::fromUtf8("A atualização da tabela KRDW9915.DBF não foi feita")))
        << msgs.log()[1].text.toStdString();
    // The program is asked to end only after an upgrade that was made.
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(bytesDe(complemento), antes);
    // The window may be hidden by a queued event, so the pending ones are run before looking.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible()); // the window does not work on a table it could not bring up to date
}

TEST_F(CadPessoal, ANewComplementRowTakesTheDefaultCodeOfTheBond)
{
    // Remove the servant's complement row and give bond 3 its court parameters.
    const QString m = matriculas[1];
    {
        auto t = xbase::Table::open(complemento, xbase::OpenMode::Exclusive);
        // The deletion only marks the row; pack() takes it out of the file and needs the table
        // opened exclusively.
        t->setDeleted(t->find({0}, {m}).first(), true);
        t->pack();
        auto p = xbase::Table::open(pessoal);
        p->setValue(p->find({0}, {m}).first(), p->fieldIndex("SISTEMA"), "3");
    }
    abre();
    // Set after abre(), which opens the folder, and before the servant is chosen, since the choice
    // is what creates the missing row.
    principal.MemoVinculos = {"[VINC3]=ABCDE", "[VINC4]=AB"};
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    // Read from the file, so the new row was already written by the selection, with no save by the
    // operator.
    EXPECT_EQ(leDbf(complemento, m, "PARAMTCM"), "CABD");
    // Each combo shows its letter counted from A as 0: C is 2, A is 0, B is 1 and D is 3. The code
    // has no fifth letter, so the last combo has no choice.
    EXPECT_EQ(w.Combo_ParamTCM[0]->currentIndex(), 2);
    EXPECT_EQ(w.Combo_ParamTCM[1]->currentIndex(), 0);
    EXPECT_EQ(w.Combo_ParamTCM[2]->currentIndex(), 1);
    EXPECT_EQ(w.Combo_ParamTCM[3]->currentIndex(), 3);
    EXPECT_EQ(w.Combo_ParamTCM[4]->currentIndex(), -1);
    // A combo without a choice counts as a blank, which keeps the code at five characters.
    EXPECT_EQ(w.ParamTCMDosCombos(), "CABD ");
}

TEST_F(CadPessoal, InRioGrandeDoNorteTheSecondParameterHasTwelveItems)
{
    const QString m = matriculas[0];
    gravaCampo(complemento, m, "PARAMTCM", "AL   ");
    {
        auto e = xbase::Table::open(xbase::resolvePath(pasta, "KRDD9903.DBF"));
        // Written before abre(), so the main form opens the folder with this state.
        e->setValue(1, e->fieldIndex("UF"), "RN");
    }
    abre();
    ASSERT_EQ(principal.uf(), "RN");
    TFrm_CadPessoal &w = mostra();
    EXPECT_EQ(w.Combo_ParamTCM[1]->count(), 12);
    seleciona(m);
    EXPECT_EQ(w.Combo_ParamTCM[0]->currentIndex(), 0);
    // L is the twelfth letter but item 10, the eleventh: the letters of this list do not run
    // without a gap, so an index must not be computed from the letter alone.
    EXPECT_EQ(w.Combo_ParamTCM[1]->currentIndex(), 10);
    EXPECT_EQ(w.Combo_ParamTCM[1]->currentText(), "Pensionista");
    EXPECT_EQ(w.GroupBox16->title(), "Data de Afastamento");
}

TEST_F(CadPessoal, ADismissedServantIsShownWithThePanelAndTheSelectionBarFree)
{
    // The second text has something before the word, so the dismissal is recognised wherever it
    // stands and not only at the start.
    for (const char *obs : {"DEMISSAO", "X RESCICAO"}) {
        SCOPED_TRACE(obs);
        gravaCampo(pessoal, matriculas[2], "OBS", obs);
        // Each round opens everything anew, so the window reads the remark just written. That is
        // why the window and the modules are let go at the end of the round.
        abre();
        TFrm_CadPessoal &w = mostra();
        seleciona(matriculas[2]);
        EXPECT_TRUE(w.PanelDEMITIDO->isVisible());
        EXPECT_FALSE(w.Bt_NovoDep->isEnabled());
        EXPECT_FALSE(w.Bt_IncluirEvento->isEnabled());
        // For a servant still in service the selection bar is locked until the return; here it
        // stays free, while new dependants and events are blocked.
        EXPECT_TRUE(w.ed_MATRICULA->isEnabled());
        EXPECT_TRUE(w.Bt_Alterar->isEnabled());
        w.Bt_RetornarClick();
        EXPECT_FALSE(w.PanelDEMITIDO->isVisible());
        janela.reset();
        modulos.reset();
    }
}

TEST_F(CadPessoal, TheNameListIsInTheOrderOfTheNamesThenTheRegistrations)
{
    // Names sharing their first characters, one the start of another, the same name twice, accented letters
    // and a letter whose code-page byte (0x8A) sorts otherwise than its character (U+0160).
    const QStringList nomes {QStringLiteral("MARIA DA SILVA"), QStringLiteral("MARIA"),
                             QString::fromUtf8("ŠIMON"), QString::fromUtf8("ÁLVARO"),
                             QStringLiteral("MARIA DA SILVA"), QStringLiteral("MARIANA")};
    QList<std::pair<QString, QString>> esperados;
    for (int i = 0; i < matriculas.size(); ++i) {
        gravaCampo(pessoal, matriculas[i], "NOME", nomes[i]);
        esperados.append({nomes[i], matriculas[i]});
    }
    // Pairs compare by name and then by registration, which settles the two equal names. Names
    // compare by character code: MARIA, MARIA DA SILVA twice, MARIANA, ÁLVARO, ŠIMON. By code-page
    // bytes ŠIMON would come before ÁLVARO, as 0x8A is less than 0xC1.
    std::sort(esperados.begin(), esperados.end());
    abre();
    TFrm_CadPessoal &w = mostra();
    QStringList linhas;
    // Text and data of each line are joined with a bar, so one comparison covers both what is
    // shown and the registration behind it.
    for (int i = 0; i < w.Combo_FUNCIONARIO->count(); ++i)
        linhas << w.Combo_FUNCIONARIO->itemText(i) + QLatin1Char('|') +
                      w.Combo_FUNCIONARIO->itemData(i).toString();
    // The first line of the combo is empty in text and in data, which leaves only the bar.
    QStringList previstas {QStringLiteral("|")};
    // The name is filled to 45 characters, so the registrations stand in one column.
    for (const auto &[nome, matricula] : esperados)
        previstas << nome.leftJustified(45, QLatin1Char(' ')) + matricula + QLatin1Char('|') + matricula;
    EXPECT_EQ(linhas, previstas);
}

TEST_F(CadPessoal, The13thRowIsCreatedOnlyWhenTheYearsTableExists)
{
    const QString decimo = pasta + "KRDD0114.D07";
    // The test must start without the table, whether or not the demo made one.
    if (QFileInfo::exists(decimo))
        xbase::Table::remove(decimo);
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(matriculas[0]);
    // Without the year's table the query stays closed, and choosing a servant must not create the
    // file.
    EXPECT_FALSE(DM_Cad->Qry_Decimo.active());
    EXPECT_FALSE(QFileInfo::exists(decimo));
    w.Bt_RetornarClick();

    createTable(pasta, "KRDD0114.D07");
    // The table now exists but is empty, so the one row found below was added by this selection.
    seleciona(matriculas[0]);
    ASSERT_TRUE(DM_Cad->Qry_Decimo.active());
    EXPECT_EQ(DM_Cad->Qry_Decimo.recordCount(), 1);
    EXPECT_EQ(xbase::Table::open(decimo)->recordCount(), 1);
    w.Bt_RetornarClick();
    seleciona(matriculas[0]); // a second showing finds the row and adds none
    // The count comes from the file through a new handle, so a row added twice could not be
    // missed.
    EXPECT_EQ(xbase::Table::open(decimo)->recordCount(), 1);
}

TEST_F(CadPessoal, ThePhotographIsShownWhenItsFileExists)
{
    abre();
    TFrm_CadPessoal &w = mostra();
    const QString m = matriculas[0];
    QImage imagem(12, 16, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    // The picture is named by the first six characters of the registration, without the dash and
    // the last digit, and lies in the data folder.
    ASSERT_TRUE(imagem.save(principal.PastaDados() + m.left(6) + ".jpg", "JPG"));
    seleciona(m);
    EXPECT_TRUE(w.Foto->isVisible());
    EXPECT_FALSE(w.Label_SEMFOTO->isVisible());
    EXPECT_FALSE(w.Foto->pixmap().isNull());
    w.Bt_RetornarClick();
    // The second servant has no picture, so the one shown before must disappear and the label come
    // back.
    seleciona(matriculas[1]);
    EXPECT_FALSE(w.Foto->isVisible());
    EXPECT_TRUE(w.Label_SEMFOTO->isVisible());
    // With the new arrangement the photographs live in the installation's IMG folder.
    principal.NovaEstrutura = true;
    principal.ParametrosAcesso[3] = QString();
    principal.PastaRaiz = tmp.path() + "/raiz";
    // Only the path is checked; no picture is placed in this folder.
    EXPECT_EQ(w.arquivoFoto(m), tmp.path() + "/raiz/IMG/" + m.left(6) + ".jpg");
}

TEST_F(CadPessoal, NoEditWhileALaterMonthExists)
{
    abre();
    // The open month is JAN, so FEV counts as a later one.
    principal.adicionaMes("FEV");
    TFrm_CadPessoal &w = mostra();
    seleciona(matriculas[0]);
    EXPECT_FALSE(runAction([&] { w.Bt_AlterarClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Existência de Arquivo do Mês Posterior")});
    EXPECT_EQ(msgs.log().constLast().kind, 6);
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    // The refusal comes before either dataset goes into edit, so no record is held afterwards.
    EXPECT_EQ(DM_Cad->Qry_Pessoal.state(), ds::State::Browse);
}

TEST_F(CadPessoal, AChangedServantIsSavedToBothTablesAndThePayrollTags)
{
    const QString m = matriculas[0];
    // The row starts with an old tag in front of free text, so the save has to tell the two apart.
    gravaCampo(folha, m, "OBS", "/2RESCISAO");
    gravaCampo(complemento, m, "PARAMTCM", ""); // the letters the window sets, and no other
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    w.Bt_AlterarClick();
    EXPECT_TRUE(w.Bt_Gravar->isEnabled());
    EXPECT_FALSE(w.Bt_Alterar->isEnabled());
    DM_Cad->ApolloTabPessoalDOS.fieldByName("NOME")->setValue("  JOSE   DA  SILVA");
    w.editComposto("EditBanco")->setText("104");
    w.editComposto("EditAgencia")->setText("00123");
    w.editComposto("EditConta")->setText("000000045678");
    w.editComposto("EditMarca")->setText("AB");
    // Item 1 stands for B in the first and the fifth position. The three between were cleared
    // above and stay blank, which gives "B   B".
    w.Combo_ParamTCM[0]->setCurrentIndex(1);
    w.Combo_ParamTCM[4]->setCurrentIndex(1);
    // Only CALCINSS is on, so exactly one tag is expected in the payroll remark.
    DM_Cad->Qry_Pessoal.fieldByName("CALCINSS")->setValue("S");
    for (const char *c : {"CALCIRRF", "CALCPREV", "CALCSALFAM"})
        DM_Cad->Qry_Pessoal.fieldByName(c)->setValue("N");
    w.Bt_GravarClick();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    EXPECT_TRUE(w.Bt_Alterar->isEnabled());
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());

    EXPECT_EQ(leDbf(pessoal, m, "NOME"), "JOSE DA SILVA");
    // 104, 00123 and 000000045678 joined without separators.
    EXPECT_EQ(leDbf(pessoal, m, "CONTABANCO"), "10400123000000045678");
    // The mark is kept at the end of the remark column, so only the ending is compared.
    EXPECT_TRUE(leDbf(pessoal, m, "OBS").endsWith("AB"));
    EXPECT_EQ(leDbf(complemento, m, "PARAMTCM"), "B   B");
    EXPECT_EQ(leDbf(complemento, m, "CALCINSS"), "S");
    // The old /2 is gone, the free text is kept and the new tag follows it. Tags are replaced as a
    // set, not added to.
    EXPECT_EQ(leDbf(folha, m, "OBS"), "RESCISAO/1");
}

TEST_F(CadPessoal, CancelPutsTheRecordAndTheCourtCodeBackAsRead)
{
    const QString m = matriculas[0];
    gravaCampo(complemento, m, "PARAMTCM", "BA");
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    // Taken after the selection, which may itself add rows the servant lacks; only the edit that
    // follows must leave no trace.
    const QByteArray antes = bytesDe(pessoal), compAntes = bytesDe(complemento);
    w.Bt_AlterarClick();
    w.Combo_ParamTCM[0]->setCurrentIndex(5);
    w.editComposto("EditBanco")->setText("999");
    DM_Cad->ApolloTabPessoalDOS.fieldByName("NOME")->setValue("OUTRO NOME");
    w.Bt_CancelarClick();
    // The stored BA comes back filled to five characters, the combos without a choice giving
    // blanks.
    EXPECT_EQ(w.ParamTCMDosCombos(), "BA   ");
    EXPECT_NE(w.editComposto("EditBanco")->text(), "999");
    EXPECT_NE(DM_Cad->ApolloTabPessoalDOS.fieldByName("NOME")->asString(), "OUTRO NOME");
    EXPECT_TRUE(w.Bt_Alterar->isEnabled());
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
    // Comparing whole files shows that nothing was written during the edit, not even a change put
    // back afterwards in another form.
    EXPECT_EQ(bytesDe(pessoal), antes);
    EXPECT_EQ(bytesDe(complemento), compAntes);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(CadPessoal, TheSaveRefusesInOrderAndWritesNothing)
{
    const QString m = matriculas[0];
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    const QByteArray antes = bytesDe(pessoal), compAntes = bytesDe(complemento);
    // The rows follow the order of the checks in the save. A single blank, as in FUNCAO, counts as
    // not filled in.
    const struct {
        const char *campo;
        QVariant valor;
        const char *mensagem;
        int tipo;
    } casos[] = {
        {"CPF", "12345678900", "<12345678900> CPF inválido", 6},
        {"NOME", "", "NOME não informado", 4},
        {"FUNCAO", " ", "CARGO 1 não informado", 4},
        {"LOTACAO", "", "LOTAÇÃO não informada", 4},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        msgs.clear();
        w.Bt_AlterarClick();
        DM_Cad->ApolloTabPessoalDOS.fieldByName(c.campo)->setValue(c.valor);
        // The first failing check wins: an empty name is told before the empty position too.
        if (QLatin1String(c.campo) == QLatin1String("NOME"))
            DM_Cad->ApolloTabPessoalDOS.fieldByName("FUNCAO")->setValue("");
        EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(msgs.log().constLast().kind, c.tipo);
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Edit);
        // A refusal keeps the edit open with the bad value in it. Without the cancel, that value
        // would bring the same message again in the next round.
        w.Bt_CancelarClick();
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    }
    msgs.clear();
    w.Bt_AlterarClick();
    // This field belongs to the complement, so the save checks both records before it writes. A
    // council number needs its type.
    DM_Cad->Qry_Pessoal.fieldByName("NUMCONS")->setValue("12345");
    EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Tipo de Conselho não informado")});
    w.Bt_CancelarClick();
    // One comparison at the end covers all the refusals above, since each file would keep a trace
    // of any write.
    EXPECT_EQ(bytesDe(pessoal), antes);
    EXPECT_EQ(bytesDe(complemento), compAntes);
}

TEST_F(CadPessoal, ADuplicateCpfIsAskedAndNoCancelsTheEdit)
{
    const QString m = matriculas[0];
    const QString cpfOutro =
        xbase::Table::open(pessoal)->value(2, 24).toString(); // CPF of the second servant
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    // No comes first: after a Yes the file would already hold the other CPF and could no longer
    // show that No leaves it alone.
    for (int resposta : {mrNo, mrYes}) {
        msgs.clear();
        msgs.answer(resposta);
        w.Bt_AlterarClick();
        DM_Cad->ApolloTabPessoalDOS.fieldByName("CPF")->setValue(cpfOutro);
        // The result is not used, as the two answers end differently; the dataset state and the
        // file decide.
        runAction([&] { w.Bt_GravarClick(); });
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_EQ(msgs.log()[0].kind, 1);
        EXPECT_EQ(msgs.log()[0].text,
                  QString::fromUtf8("Já existe funcionário com o mesmo CPF na matrícula ") + matriculas[1] +
                      ". Deseja confirmar?");
        // Both answers end the edit: Yes by saving, No by cancelling, unlike the plain refusals,
        // which keep it open.
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
        EXPECT_EQ(leDbf(pessoal, m, "CPF") == cpfOutro, resposta == mrYes);
        // The payroll tags are written only with the record: a refused save leaves the payroll row alone.
        EXPECT_EQ(leDbf(folha, m, "OBS"), resposta == mrYes ? "/1/2/3/5" : "");
    }
}

TEST_F(CadPessoal, ASaveAfterAnotherWorkstationsSaveIsRefusedAndLosesNothing)
{
    const QString m = matriculas[0];
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    // The personnel record is held by the edit here: another workstation's write to it is refused, and the
    // save here then keeps both what the record held and what was typed.
    msgs.clear();
    w.Bt_AlterarClick();
    DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("CENTRO");
    EXPECT_FALSE(outraEstacaoGrava(pessoal, m, "FONE", "8511110000"));
    w.Bt_GravarClick();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(leDbf(pessoal, m, "BAIRRO"), "CENTRO");
    EXPECT_NE(leDbf(pessoal, m, "FONE"), "8511110000");
    // Once saved, the other workstation may write it.
    EXPECT_TRUE(outraEstacaoGrava(pessoal, m, "FONE", "8599990000"));
    // Chosen again to load the telephone the other workstation has just written.
    seleciona(m);
    for (const QString &tabela : {complemento}) {
        SCOPED_TRACE(tabela.toStdString());
        msgs.clear();
        w.Bt_AlterarClick();
        DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("ALDEOTA");
        // Another workstation (a second process) saves the same servant's complement meanwhile.
        outraEstacaoGrava(complemento, m, "EMAIL", "outra@estacao");
        EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_EQ(msgs.log()[0].kind, 4);
        EXPECT_TRUE(msgs.log()[0].text.contains("alterado em outra estação"))
            << msgs.log()[0].text.toStdString();
        // The personnel row was free to be written, but it is left alone because the complement
        // could not be saved with it.
        EXPECT_NE(leDbf(pessoal, m, "BAIRRO"), "ALDEOTA");
        EXPECT_EQ(leDbf(pessoal, m, "FONE"), "8599990000");
        // The servant is shown as the files hold him, ready for the operator to try again.
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("FONE")->asString(), "8599990000");
    }
    EXPECT_EQ(leDbf(complemento, m, "EMAIL"), "outra@estacao");
    msgs.clear();
    // The second attempt starts from the values read again, so the save keeps the other
    // workstation's EMAIL and adds the new BAIRRO.
    w.Bt_AlterarClick();
    DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("ALDEOTA");
    w.Bt_GravarClick();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(leDbf(pessoal, m, "BAIRRO"), "ALDEOTA");
    EXPECT_EQ(leDbf(pessoal, m, "FONE"), "8599990000");
    EXPECT_EQ(leDbf(complemento, m, "EMAIL"), "outra@estacao");
}

// The save writes the personnel row, the complement and the payroll tags together: a value a file cannot
// hold, a row held elsewhere or a failed write leaves every file byte for byte as it was and the window in edit
// with what was typed; the save that goes through recalculates the servant.
TEST_F(CadPessoal, ASaveWritesAllItsRowsOrNone)
{
    const QString m = matriculas[0];
    gravaCampo(folha, m, "OBS", "/2RESCISAO");
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    const QStringList arquivos{pessoal, complemento, folha};
    // Reads the three files in a fixed order, so two lists can be compared as a whole.
    const auto conteudos = [&] {
        QList<QByteArray> l;
        for (const QString &a : arquivos)
            l << bytesDe(a);
        return l;
    };
    // Taken after the remark was planted and the servant chosen; from here on only a successful
    // save may change these files.
    const QList<QByteArray> antes = conteudos();
    // What must hold after every failed save: the files as they were, both datasets still in edit,
    // the typed BAIRRO kept and the save button ready for another try.
    const auto continuaEmEdicao = [&] {
        EXPECT_EQ(conteudos(), antes);
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Edit);
        EXPECT_EQ(DM_Cad->Qry_Pessoal.state(), ds::State::Edit);
        EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->asString(), "NOVO BAIRRO");
        EXPECT_TRUE(w.Bt_Gravar->isEnabled());
    };
    w.Bt_AlterarClick();
    DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("NOVO BAIRRO");
    DM_Cad->Qry_Pessoal.fieldByName("CALCINSS")->setValue("S");
    for (const char *c : {"CALCIRRF", "CALCPREV", "CALCSALFAM"})
        DM_Cad->Qry_Pessoal.fieldByName(c)->setValue("N");

    // A character the complement's code page cannot hold: refused, naming the field.
    DM_Cad->Qry_Pessoal.fieldByName("EMAIL")->setValue(QString::fromUtf8("jo\u2603o@prefeitura"));
    msgs.clear();
    EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
    ASSERT_EQ(msgs.log().size(), 1) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(msgs.log()[0].kind, 6);
    EXPECT_TRUE(msgs.log()[0].text.startsWith(QString::fromUtf8("O campo EMAIL contém caracteres que o arquivo não aceita: \u2603")))
        << msgs.log()[0].text.toStdString();
    continuaEmEdicao();
    DM_Cad->Qry_Pessoal.fieldByName("EMAIL")->setValue("novo@prefeitura");

    // Another workstation holds the payroll row: nothing is written, and the save can be tried again.
    {
        auto outra = xbase::Table::open(folha);
        // The lock belongs to this handle and ends with the block, so the later saves find the row
        // free.
        outra->lockRecord(outra->find({outra->fieldIndex(QStringLiteral("MATRICULA"))}, {m}).value(0));
        msgs.clear();
        EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_EQ(msgs.log()[0].kind, 6);
        continuaEmEdicao();
    }

    // A write that fails, at each write of the save in turn.
    DM_Apollo->CDS_BASES_CALCULOS_FOLHA.edit();
    // An impossible total used as a marker: a recalculation replaces it, so as long as it reads -1
    // the servant was not recalculated.
    DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("TOTALPROVENTOS")->setValue(-1.0);
    DM_Apollo->CDS_BASES_CALCULOS_FOLHA.post();
    int falhas = 0;
    // Round k makes the k-th write of the save fail. With three writes, rounds 1 to 3 fail, and in
    // round 4 the count never reaches k, so the save succeeds and ends the loop. The bound of 20
    // stops the test if no save ever succeeds.
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 20);
        int n = 0;
        xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
            // The count matches k only once, so a single write is cut short and the later ones of
            // the same attempt go through.
            return op == xbase::io::Op::Write && ++n == k ? xbase::io::Fault::Short : xbase::io::Fault::None;
        });
        msgs.clear();
        const bool gravou = runAction([&] { w.Bt_GravarClick(); });
        // Removed before anything else is done: the hook refers to n and k of this round, and it
        // must not disturb what follows.
        xbase::io::setFaultHook({});
        if (gravou)
            break;
        SCOPED_TRACE(k);
        ++falhas;
        ASSERT_EQ(msgs.log().size(), 1);
        EXPECT_TRUE(msgs.log()[0].text.startsWith(QString::fromUtf8("O funcionário não foi gravado")))
            << msgs.log()[0].text.toStdString();
        continuaEmEdicao();
        // The recalculation comes only after a save that went through, so the marker must survive
        // each failure.
        EXPECT_EQ(DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("TOTALPROVENTOS")->asFloat(), -1.0);
    }
    EXPECT_EQ(falhas, 3); // the personnel row, the complement, the payroll row
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(leDbf(pessoal, m, "BAIRRO"), "NOVO BAIRRO");
    EXPECT_EQ(leDbf(complemento, m, "EMAIL"), "novo@prefeitura");
    EXPECT_EQ(leDbf(complemento, m, "CALCINSS"), "S");
    EXPECT_EQ(leDbf(folha, m, "OBS"), "RESCISAO/1");
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->asString(), "NOVO BAIRRO");
    EXPECT_EQ(DM_Cad->Qry_Pessoal.fieldByName("EMAIL")->asString(), "novo@prefeitura");
    // The servant was recalculated after the save.
    EXPECT_NE(DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("TOTALPROVENTOS")->asFloat(), -1.0);
}

TEST_F(CadPessoal, ReturnAsksAboutTheRecordThenAboutTheEvents)
{
    const QString m = matriculas[0];
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(m);
    w.Bt_AlterarClick();
    DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("MEIRELES");
    // The window takes the enabled button itself as the sign of pending event changes, so no event
    // has to be edited.
    w.Bt_GravarEvento->setEnabled(true); // event changes pending
    // Answers are used in the order they were queued: Yes for the record, No for the events.
    msgs.answer(mrYes);
    msgs.answer(mrNo);
    w.Bt_RetornarClick();
    EXPECT_EQ(
        msgs.texts(),
        (QStringList{QString::fromUtf8("Existem dados não gravados. Deseja confirmar as alterações!!!"),
                     QString::fromUtf8("Existem alterações na tela de valores da folha. Deseja confirmar as "
                                       "alterações!!!")}));
    EXPECT_EQ(leDbf(pessoal, m, "BAIRRO"), "MEIRELES");
    // The No to the second question drops the event changes, and the button goes off with them.
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    EXPECT_FALSE(DM_Cad->ApolloTabPessoalDOS.active());
    EXPECT_FALSE(DM_Cad->Qry_Pessoal.active());
    EXPECT_TRUE(w.ed_MATRICULA->isEnabled());
    EXPECT_TRUE(w.ed_MATRICULA->text().isEmpty());
    EXPECT_FALSE(w.Bt_Retornar->isEnabled());

    // Answered No, the change is dropped.
    seleciona(m);
    w.Bt_AlterarClick();
    DM_Cad->ApolloTabPessoalDOS.fieldByName("BAIRRO")->setValue("CENTRO VELHO");
    msgs.clear();
    msgs.answer(mrNo);
    w.Bt_RetornarClick();
    // The event button is off this time, so only the question about the record is asked.
    EXPECT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(leDbf(pessoal, m, "BAIRRO"), "MEIRELES");
}

TEST_F(CadPessoal, LeavingTheDataPagesWithAnUnsavedRecordAsksFirst)
{
    abre();
    TFrm_CadPessoal &w = mostra();
    seleciona(matriculas[0]);
    w.Bt_AlterarClick();
    // Queued before the page change, because the question is asked while the page is being
    // changed.
    msgs.answer(mrNo);
    w.pc_CadPessoal->setCurrentWidget(w.ts_Dependentes);
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(
                                "Existem dados não gravados. Deseja confirmar as alterações!!!")});
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    // isVisibleTo() asks whether the panel would show if the window did, so the result does not
    // depend on the window being on the screen.
    EXPECT_TRUE(w.Panel_Dependentes->isVisibleTo(&w));
    EXPECT_FALSE(w.Panel_Bt_Cadastro->isVisibleTo(&w));
    EXPECT_EQ(w.property("HelpContext").toInt(), 2110);
    msgs.clear();
    w.pc_CadPessoal->setCurrentWidget(w.ts_DadosPES);
    // Nothing is pending after the No, so going back to a data page asks nothing.
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_TRUE(w.Panel_Bt_Cadastro->isVisibleTo(&w));

    // Arrows move between the controls of the data pages.
    w.activateWindow();
    w.pc_CadPessoal->setCurrentWidget(w.ts_DadosFUNC);
    w.DBEditNOME->setFocus();
    QTest::keyClick(w.DBEditNOME, Qt::Key_Down);
    EXPECT_NE(w.focusWidget(), w.DBEditNOME);
    // Sent to whichever control received the focus, so the test does not depend on which one
    // follows the name; Up must lead back to it.
    QTest::keyClick(w.focusWidget(), Qt::Key_Up);
    EXPECT_EQ(w.focusWidget(), w.DBEditNOME);

    // The window has no admission of its own.
    EXPECT_FALSE(runAction([&] { w.Bt_AdmissaoClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Opção não disponível")});
}

} // namespace
