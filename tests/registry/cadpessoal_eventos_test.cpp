// The month events page of the employee record and the event picker, on the demo database.
#include "registry/eventos_mes.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_proventos.h"
#include "registry/incluir_evento.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/dm_filtro.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "data/reserva_registro.h"
#include "payroll/ats.h"
#include "payroll/atualizacao_evento.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/table.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace krd;

// GoogleTest looks this up by the argument's type, and QString lives in the global namespace, so
// the function has to stay outside the unnamed namespace below. With it a failed comparison shows
// the quoted text instead of a dump of the string's elements.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Widgets may not be built before a QApplication exists, so each way into a window calls this
// first. The local statics make repeated calls harmless: the object is made on the first call, and
// not at all when the process already has one.
void ensureApp()
{
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so these
    // are static too. As plain locals they would dangle as soon as this function returned.
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// The expected texts hold accented letters written as UTF-8 in this source. Converting them by
// name keeps the comparison with the program's messages independent of any default encoding.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// ---- Rules ----

TEST(EventosMes, AbsenceQuantitySplitsIntoDaysAndHours)
{
    // The whole part of the quantity is days and the three decimals are hours: 2.005 gives 2 days
    // and 5 hours, 0.120 gives 120 hours, not 12. Values such as 12.999 have no exact binary form,
    // so a split that merely cut off the fraction could come out one hour short; that is why the
    // extreme 999 is among the cases.
    const struct {
        double qtd;
        int dias, horas;
    } casos[] = {{2.005, 2, 5}, {3, 3, 0}, {0.120, 0, 120}, {12.999, 12, 999}};
    for (const auto &c : casos) {
        const DiasHoras r = DivideFaltas(c.qtd);
        EXPECT_EQ(r.dias, c.dias) << c.qtd;
        EXPECT_EQ(r.horas, c.horas) << c.qtd;
    }
}

TEST(EventosMes, ThePageOfTheEntryDialogFollowsTheEvent)
{
    // The page is the tab index that the dialog test further down compares with PageControl1. The
    // K and most W codes listed have pages of their own. The others follow the pair permanen and
    // tipo: P with V gives 9, P with P 10, T with V 8, T with P 11. W2 falls under this pair rule
    // and gets 9, and a pair outside it, such as X with V or an empty tipo, gives -1.
    const struct {
        const char *codigo, *permanen, *tipo;
        int pagina;
    } casos[] = {{"K1", "P", "V", 0},  {"K3", "P", "V", 1},  {"K2", "P", "V", 2},  {"K4", "P", "V", 3},
                 {"K5", "P", "P", 4},  {"K7", "P", "V", 5},  {"K6", "P", "V", 14}, {"K8", "P", "V", 12},
                 {"K9", "P", "V", 12}, {"W1", "P", "V", 12}, {"W5", "P", "V", 12}, {"W4", "P", "V", 13},
                 {"01", "P", "V", 9},  {"02", "P", "P", 10}, {"05", "T", "V", 8},  {"06", "T", "P", 11},
                 {"W2", "P", "V", 9},  {"07", "X", "V", -1}, {"08", "P", "", -1}};
    for (const auto &c : casos)
        EXPECT_EQ(PaginaDoEvento(c.codigo, c.permanen, c.tipo), c.pagina) << c.codigo;
}

TEST(EventosMes, RefusedCodesAndTheListsOfThePicker)
{
    const ChavesTributos vazias;
    const ChavesTributos todas{"S", "S", "S", "S"};
    // These four codes depend on the switches: with all of them empty each is refused, with all on
    // "S" each is accepted. An empty switch therefore counts as off.
    for (const char *c : {"K8", "K9", "W1", "W5"}) {
        EXPECT_TRUE(TributoNaoConfigurado(c, vazias)) << c;
        EXPECT_FALSE(TributoNaoConfigurado(c, todas)) << c;
    }
    // Only the first of the four switches is "N" here, which ties K8 to that one and shows that
    // the other three cannot make up for it. K1 on the next line is no such item and passes even
    // with all switches empty.
    EXPECT_TRUE(TributoNaoConfigurado("K8", {"N", "S", "S", "S"}));
    EXPECT_FALSE(TributoNaoConfigurado("K1", vazias));
    // The termination codes are W6 to W9 and Y1 to Y5, with Y0 and Y6 just outside the range. The
    // reserved codes below are a separate set that overlaps this one, W6 being in both, so a code
    // may not be assumed to belong to one group alone.
    for (const char *c : {"W6", "W7", "W8", "W9", "Y1", "Y2", "Y3", "Y4", "Y5"})
        EXPECT_TRUE(EventoDaRescisao(c)) << c;
    for (const char *c : {"Y0", "Y6", "K1", "01", ""})
        EXPECT_FALSE(EventoDaRescisao(c)) << c;
    for (const char *c : {"Y0", "Y6", "Y7", "Y8", "Y9", "YA", "YB", "YC", "W6"})
        EXPECT_TRUE(EventoReservado(c)) << c;
    EXPECT_FALSE(EventoReservado("W3"));
    for (const char *c : {"K1", "K7", "K8", "W3", "Y9"})
        EXPECT_TRUE(EventoFixoDaAtualizacao(c)) << c;
    for (const char *c : {"01", "Y0", "YA", "50"})
        EXPECT_FALSE(EventoFixoDaAtualizacao(c)) << c;

    // The flag tells how the returned codes are to be read: true means the list shows everything
    // except them, false means it shows nothing but them. The caller has to look at both results,
    // since list 2 leaves its codes out while lists 3 and 4 keep theirs.
    bool exclui = false;
    EXPECT_EQ(CodigosDaLista(2, &exclui).join(','), "W6,W7,W8,W9,Y0,Y1,Y2,Y3,Y4,Y6,Y7,Y8,Y9,YA,YB,YC");
    EXPECT_TRUE(exclui);
    EXPECT_EQ(CodigosDaLista(3, &exclui).join(','), "Y9,Y7");
    EXPECT_FALSE(exclui);
    EXPECT_EQ(CodigosDaLista(4, &exclui).join(','), "Y0,Y6,Y7,Y8,YA,YB,YC");
    EXPECT_TRUE(CodigosDaLista(0, &exclui).isEmpty());
    // The same lists as a filter text. Codes to keep are joined by "or" inside brackets, codes to
    // leave out by "and" with an unequal sign. Swapping the two joins would let everything through
    // in one case and nothing in the other. A list without codes gives an empty condition.
    EXPECT_EQ(CondicaoDaLista(3), "(CODIGO=\"Y9\" or CODIGO=\"Y7\")");
    EXPECT_TRUE(CondicaoDaLista(2).startsWith("CODIGO<>\"W6\" and CODIGO<>\"W7\""));
    EXPECT_TRUE(CondicaoDaLista(1).isEmpty());
}

// ---- The window on the demo ----

class EventosCadastro : public ::testing::Test {
protected:
    // Each test gets its own demo installation in a temporary folder, so it may write to the files
    // without disturbing the next one. The registrations gathered here are those whose OBS lacks
    // DEMISSAO, which gives the tests active servants to choose from.
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
        complemento = xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF"));
        // The table is opened for reading and closes when SetUp ends, before any window opens the
        // same folder. Records are numbered from 1, so the loop runs up to and including
        // recordCount().
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        const int obs = t->fieldIndex(QStringLiteral("OBS"));
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->value(r, obs).toString().contains(QLatin1String("DEMISSAO")))
                matriculas << t->value(r, t->fieldIndex(QStringLiteral("MATRICULA"))).toString();
        // The tests index matriculas directly, so an empty list has to stop them here.
        ASSERT_FALSE(matriculas.isEmpty());
    }
    // The window works on the data modules and therefore goes first. The global pointer is cleared
    // because principal is a member of the fixture and dies with it; left set, it would point at a
    // dead object in the next test.
    void TearDown() override
    {
        janela.reset();
        modulos.reset();
        Frm_Principal = nullptr;
    }
    void gravaCampo(const QString &tabela, const QString &matricula, const char *campo, const QVariant &valor)
    {
        // Writes straight to the DBF file, past the window and its data modules, as another
        // program would. A window already showing the servant does not follow, so tests call this
        // before selecting him, or leave him and select him again. The first row with the
        // registration is taken. A failed ASSERT leaves only this helper, not the test that called
        // it.
        auto t = xbase::Table::open(tabela);
        const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
        ASSERT_FALSE(r.isEmpty());
        t->setValue(r.first(), t->fieldIndex(QLatin1String(campo)), valor);
    }
    // The program after a login, the window shown and the servant selected.
    TFrm_CadPessoal &seleciona(const QString &matricula)
    {
        // The order matters: the data modules must exist before the folder is opened, and the
        // modules are pointed at that folder before the window that reads them is built. The
        // fixture keeps ownership of the window, and the returned reference is good until
        // TearDown.
        modulos = std::make_unique<ModulosDados>();
        EXPECT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
        janela = std::make_unique<TFrm_CadPessoal>();
        // An empty function takes the place of the callback, so that nothing reached through it
        // can act on the test process.
        janela->encerraPrograma = [] {};
        janela->show();
        janela->ed_MATRICULA->setText(matricula);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a reference. The collected messages are printed on failure, since they tell
        // why the selection was refused.
        EXPECT_TRUE(runAction([&] { janela->Bt_SelecionarClick(); })) << msgs.texts().join("\n").toStdString();
        janela->pc_CadPessoal->setCurrentWidget(janela->TS_Folha);
        return *janela;
    }
    ds::MemDataSet &lista() { return DM_Apollo->CDS_FolhaProvDesc; }
    // Walks the whole list and leaves the cursor at its end. A test that then acts on the current
    // event has to locate it again first. The codes are trimmed so that padding does not spoil the
    // comparisons.
    QStringList codigos()
    {
        QStringList l;
        for (lista().first(); !lista().eof(); lista().next())
            l << lista().fieldByName("CODIGO")->asString().trimmed();
        return l;
    }
    // It loops because a code may stand in the list more than once, as K3 may. The rows go from
    // the list in memory alone: the window does not take this for an unsaved change, and the
    // payroll file keeps the event until something saves.
    void retira(const char *codigo)
    {
        while (lista().locate("CODIGO", QString::fromLatin1(codigo)))
            lista().remove();
    }
    // Appends an event behind the window's back, without question, checks or recalculation. The
    // cursor is left on the new row, and the tests count on that because the window's buttons act
    // on the current row. NATUREZA is set to "P"; a test that needs another nature edits the row
    // afterwards.
    void poeNaLista(const char *codigo, const char *permanen, const char *tipo, double qtd, double valor,
                    const char *forma = "")
    {
        lista().append();
        lista().fieldByName("CODIGO")->setValue(QString::fromLatin1(codigo));
        lista().fieldByName("DESCRICAO")->setValue(QStringLiteral("EVENTO ") + QLatin1String(codigo));
        lista().fieldByName("PERMANEN")->setValue(QString::fromLatin1(permanen));
        lista().fieldByName("TIPO")->setValue(QString::fromLatin1(tipo));
        lista().fieldByName("NATUREZA")->setValue(QStringLiteral("P"));
        lista().fieldByName("QTD")->setValue(qtd);
        lista().fieldByName("VALOR")->setValue(valor);
        lista().fieldByName("FORMA_CALC")->setValue(QString::fromLatin1(forma));
        lista().post();
    }
    // Picks `codigo` in a picker opened by the employee window with `tag`.
    std::unique_ptr<TFrm_Proventos> escolhe(const char *codigo, int tag = 2)
    {
        // The picker is shown without a modal loop, and its button method is called directly. Tag
        // has to be set before show(), as the showing builds the list from it. The picker is
        // returned so that a test can see whether it closed, meaning the choice was taken, or
        // stayed open after a refusal. The entry dialog got from tomaEntrada() is used after the
        // picker is gone, so it must not depend on it.
        auto p = std::make_unique<TFrm_Proventos>(janela.get());
        p->Tag = tag;
        p->show();
        EXPECT_TRUE(DM->Qry_Proventos.locate("CODIGO", QString::fromLatin1(codigo))) << codigo;
        p->BitBtn1Click();
        return p;
    }
    QString leDbf(const QString &caminho, const QString &matricula, const QString &coluna)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, dbfread\n"
                                "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                "    if r['MATRICULA'] == sys.argv[2]:\n"
                                "        print(r[sys.argv[3]], end='')\n"),
                 caminho, matricula, coluna});
        p.waitForFinished(20000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Members are destroyed in reverse order, so the temporary folder declared first is removed
    // last, after the window and the modules that hold its files open.
    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, pessoal, folha, complemento;
    QStringList matriculas;
    TPrincipal principal;
    // Collects the program's messages and gives the answers queued with answer(), so a question
    // does not wait for an operator. The tests clear it before queuing an answer and before
    // checking the messages of a new step.
    ScriptedMessages msgs;
    std::unique_ptr<ModulosDados> modulos;
    std::unique_ptr<TFrm_CadPessoal> janela;
};

TEST_F(EventosCadastro, TheServantsMonthIsShownAndTheButtonsFollowTheUnsavedChanges)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(codigos().contains("K1"));
    EXPECT_TRUE(w.Panel_Rodape_folha->isVisible());
    for (QPushButton *b : {w.Bt_IncluirEvento, w.Bt_AlterarEvento, w.Bt_ApagarEvento})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    EXPECT_FALSE(w.Bt_CancelarEvento->isEnabled());
    // The net pay before any change is the measure for the rest of the test: it has to fall when
    // K1 is removed and come back when the change is discarded.
    const double liquido = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat();
    EXPECT_GT(liquido, 0);
    EXPECT_EQ(w.DBGrid1->dataSource()->dataSet(), &lista());

    // Delete asks; No leaves the list, Yes removes the event and recomputes.
    ASSERT_TRUE(lista().locate("CODIGO", "K1"));
    const int antes = lista().recordCount();
    msgs.answer(mrNo);
    w.Bt_ApagarEventoClick();
    EXPECT_EQ(lista().recordCount(), antes);
    EXPECT_EQ(msgs.texts(), QStringList{u("Atenção! Solicitado Exclusão de Registro ! Confirma a sua Exclusão ?")});
    EXPECT_EQ(msgs.log().constLast().kind, 1);
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    msgs.clear();
    msgs.answer(mrYes);
    w.Bt_ApagarEventoClick();
    EXPECT_FALSE(codigos().contains("K1"));
    EXPECT_TRUE(w.Bt_GravarEvento->isEnabled());
    EXPECT_TRUE(w.Bt_CancelarEvento->isEnabled());
    EXPECT_LT(DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat(), liquido);

    // Discard rebuilds the list from the payroll row.
    w.Bt_CancelarEventoClick();
    EXPECT_TRUE(codigos().contains("K1"));
    // Half a cent of tolerance, as the sum is rebuilt from stored amounts and need not match to
    // the last binary digit.
    EXPECT_NEAR(DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat(), liquido, 0.005);
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    EXPECT_FALSE(w.Bt_CancelarEvento->isEnabled());

    // W5 is never deleted; Delete on the page asks the same as the button.
    msgs.clear();
    poeNaLista("W5", "P", "V", 1, 10);
    // The window is activated and the grid focused first, so that the key arrives the way an
    // operator's would. Since poeNaLista left the cursor on W5, the refusal concerns that event,
    // and it comes alone, without the question about deletion.
    w.activateWindow();
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(msgs.texts(), QStringList{u("O Evento W5 não pode ser excluido")});
    EXPECT_EQ(msgs.log().constLast().kind, 6);
    EXPECT_TRUE(codigos().contains("W5"));
}

TEST_F(EventosCadastro, AChangeOpensTheEntryDialogOnTheEventsPage)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    // valor is the total in the list, while the dialog shows the value per unit: 100 with quantity
    // 4 gives 25, and 50 with quantity 2 gives 25. With quantity 0 nothing is divided and 100
    // stays 100. For K7 the quantity is split instead, so 2.005 shows "2" and "5".
    const struct {
        const char *codigo, *permanen, *tipo;
        double qtd, valor;
        const char *forma;
        int pagina;
        const char *dias, *horas;
        double valorMostrado;
    } casos[] = {{"K7", "P", "V", 2.005, 0, "1", 5, "2", "5", 0},
                 {"K7", "P", "V", 3, 0, "2", 5, "3", "0", 0},
                 {"01", "P", "V", 4, 100, "", 9, "", "", 25},
                 {"05", "T", "V", 2, 50, "", 8, "", "", 25},
                 {"02", "P", "P", 0, 100, "", 10, "", "", 100}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // K7 comes twice in the table, so the row of the earlier round has to go before the new
        // one is added.
        retira(c.codigo);
        poeNaLista(c.codigo, c.permanen, c.tipo, c.qtd, c.valor, c.forma);
        // The starting values match no expected result. If the dialog does not open, the timer
        // function returns early and the checks below fail on them.
        int pagina = -1, tag = 0;
        QString dias, horas, forma;
        double valor = -1;
        // Bt_AlterarEventoClick does not return while its modal dialog is open. The timer is
        // therefore set beforehand and fires inside the dialog's own event loop. It copies out
        // what the checks need, because the dialog may be gone afterwards, and reject() closes it
        // without taking the change; without that the test would hang.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TFrm_IncluirEvento *>(QApplication::activeModalWidget());
            if (!d)
                return;
            pagina = d->PageControl1->currentIndex();
            tag = d->Tag;
            dias = d->Edit_NumFaltasDias->text();
            horas = d->Edit_NumFaltasHoras->text();
            forma = d->DBComboBox_TipoFalta->currentText().left(1);
            valor = d->CDS_Eventos.fieldByName("VALOR")->asFloat();
            d->reject();
        });
        w.Bt_AlterarEventoClick();
        EXPECT_EQ(tag, 2);
        EXPECT_EQ(pagina, c.pagina);
        if (QLatin1String(c.codigo) == QLatin1String("K7")) {
            EXPECT_EQ(dias, c.dias);
            EXPECT_EQ(horas, c.horas);
            EXPECT_EQ(forma, c.forma);
        } else {
            EXPECT_DOUBLE_EQ(valor, c.valorMostrado);
        }
    }
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(EventosCadastro, AChangeIsRefusedForWhatMayNotBeEntered)
{
    // The switch is emptied in the file before the servant is selected, which makes K8 an item not
    // configured for him. The two termination codes below are refused whatever the switches say.
    gravaCampo(complemento, matriculas[0], "CALCINSS", QString());
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    const struct {
        const char *codigo;
        int tipo;
        const char *texto;
    } casos[] = {{"K8", 6, "Evento não configurado para ser informado"},
                 {"W6", 6, "Evento da RESCISÃO não pode ser alterado"},
                 {"Y5", 6, "Evento da RESCISÃO não pode ser alterado"}};
    for (const auto &c : casos) {
        msgs.clear();
        poeNaLista(c.codigo, "P", "V", 0, 10);
        bool abriu = false;
        // No dialog is expected here. The timer is there to notice one all the same and to close
        // it, as an open modal dialog would hang the test.
        QTimer::singleShot(0, [&] {
            if (auto *d = QApplication::activeModalWidget()) {
                abriu = true;
                d->close();
            }
        });
        w.Bt_AlterarEventoClick();
        // When no dialog opens, no event loop has run and the timer is still waiting. It has to
        // fire now, while abriu exists, since the function holds a reference to it.
        QCoreApplication::processEvents();
        EXPECT_FALSE(abriu) << c.codigo;
        EXPECT_EQ(msgs.texts(), QStringList{u(c.texto)}) << c.codigo;
        EXPECT_EQ(msgs.log().constLast().kind, c.tipo);
    }
}

TEST_F(EventosCadastro, ADismissedServantsValuesAreNotChangedNorRecomputed)
{
    gravaCampo(pessoal, matriculas[0], "OBS", QStringLiteral("DEMISSAO"));
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    for (QPushButton *b : {w.Bt_IncluirEvento, w.Bt_AlterarEvento, w.Bt_ApagarEvento})
        EXPECT_FALSE(b->isEnabled());
    // The list must have events, or the refusal below could be put down to an empty list instead
    // of the dismissal.
    ASSERT_FALSE(lista().isEmpty());
    msgs.clear();
    w.Bt_AlterarEventoClick();
    EXPECT_EQ(msgs.texts(), QStringList{u("Funcionário demitido não pode ter valores mudados")});
    EXPECT_EQ(msgs.log().constLast().kind, 4);

    // The recalculation leaves the list as it is.
    retira("K1");
    const QStringList antes = codigos();
    w.SpeedButton2Click();
    EXPECT_EQ(codigos(), antes);
}

TEST_F(EventosCadastro, ThePickerPreparesTheEntryDialogForTheEmployeesMonth)
{
    {
        // The night percentage is emptied in every row before the program opens the folder. The
        // inner block closes the table before the window is built.
        auto t = xbase::Table::open(xbase::resolvePath(pasta, "KRDW9903.DBF"));
        for (int r = 1; r <= t->recordCount(); ++r)
            t->setValue(r, t->fieldIndex("PERCADNOT"), QVariant());
    }
    TFrm_CadPessoal &w = seleciona(matriculas[0]);

    // The employee's list leaves out the termination and 13th-salary items.
    {
        auto p = std::make_unique<TFrm_Proventos>(&w);
        p->Tag = 2;
        p->show();
        QStringList listados;
        for (DM->Qry_Proventos.first(); !DM->Qry_Proventos.eof(); DM->Qry_Proventos.next())
            listados << DM->Qry_Proventos.fieldByName("CODIGO")->asString().trimmed();
        for (const char *c : {"W6", "W7", "W8", "W9", "Y0", "Y1", "Y2", "Y3", "Y4", "Y6", "Y7", "Y8", "Y9", "YA",
                              "YB", "YC"})
            EXPECT_FALSE(listados.contains(c)) << c;
        // Y5 is a termination code by EventoDaRescisao and still appears in this list. It is
        // turned away when chosen, as the test of the tax items shows.
        for (const char *c : {"K1", "W3", "W5", "Y5", "01", "50"})
            EXPECT_TRUE(listados.contains(c)) << c;
        EXPECT_EQ(p->CondicaoEventos, CondicaoDaLista(2));
        // The pickers share the catalogue dataset DM->Qry_Proventos. A picker therefore has to
        // take its filter off when it goes, or whoever uses the catalogue next would see a
        // shortened one.
        p.reset();
        EXPECT_FALSE(DM->Qry_Proventos.filtered());
        p = std::make_unique<TFrm_Proventos>(&w);
        p->Tag = 3;
        p->show();
        // List 3 keeps just Y9 and Y7.
        EXPECT_EQ(DM->Qry_Proventos.recordCount(), 2);
    }

    // A second fixed event is refused; K3 may come twice.
    ASSERT_TRUE(codigos().contains("K1"));
    {
        auto p = escolhe("K1");
        EXPECT_EQ(msgs.texts(), QStringList{u("Eventos FIXOS não podem ser duplicados")});
        EXPECT_EQ(msgs.log().constLast().kind, 4);
        // A refusal leaves the picker open, so that the operator can choose again, and there is no
        // entry dialog to take.
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->tomaEntrada(), nullptr);
    }
    msgs.clear();
    retira("K3");
    poeNaLista("K3", "P", "V", 10, 50);
    {
        auto p = escolhe("K3");
        EXPECT_FALSE(p->isVisible());
        auto e = p->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TS_Extras);
        // The dialog's Tag tells it what the entry is for. In these tests 1 goes with a new event,
        // 2 with a change, 3 with values for the processing of an event and 4 with the INSS paid
        // at another source.
        EXPECT_EQ(e->Tag, 1);
    }

    // K1 opens the base page with 30 days; K4 takes 20 % when the entity has no night percentage.
    retira("K1");
    // Both are removed so that the duplicate check for fixed events cannot stand in the way of the
    // choices below.
    retira("K4");
    {
        auto e = escolhe("K1")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TS_Base);
        EXPECT_DOUBLE_EQ(e->CDS_Eventos.fieldByName("QTD")->asFloat(), 30);
        EXPECT_EQ(e->CDS_Eventos.fieldByName("CODIGO")->asString(), "K1");
    }
    {
        auto e = escolhe("K4")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TS_AdNoturno);
        EXPECT_DOUBLE_EQ(e->CDS_Eventos.fieldByName("PERC")->asFloat(), 20);
    }
    {
        // The percentage is changed in the file while the window stays open. The K4 chosen next
        // has to show 35, so the picker must read the value at the moment of the choice and may
        // not keep the 20 or an older reading.
        auto t = xbase::Table::open(xbase::resolvePath(pasta, "KRDW9903.DBF"));
        for (int r = 1; r <= t->recordCount(); ++r)
            t->setValue(r, t->fieldIndex("PERCADNOT"), 35.0);
    }
    {
        auto e = escolhe("K4")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e->CDS_Eventos.fieldByName("PERC")->asFloat(), 35);
    }
    // K6 is a discount of the net pay; W4 is computed; a permanent value event without a catalogue value
    // opens empty.
    {
        auto e = escolhe("K6")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TsAdiantamentoSal);
        EXPECT_EQ(e->CDS_Eventos.fieldByName("NATUREZA")->asString(), "D");
        EXPECT_EQ(e->CDS_Eventos.fieldByName("INCIDE")->asString(), "L");
        EXPECT_EQ(e->CDS_Eventos.fieldByName("INCIDEIRRF")->asString(), "N");
    }
    {
        auto e = escolhe("W4")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TSContSindical);
        EXPECT_EQ(e->CDS_Eventos.fieldByName("FORMA_CALC")->asString(), "1");
    }
    {
        auto e = escolhe("01")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TS_PermVal);
        // The field has to be null and not zero: a zero would be shown as an amount, while the
        // edit is expected to be blank.
        EXPECT_TRUE(e->CDS_Eventos.fieldByName("VALOR")->isNull());
        EXPECT_EQ(e->DBEdit14->text(), "");
    }
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    // The last choice of the code order is kept for the next showing.
    {
        auto p = std::make_unique<TFrm_Proventos>(&w);
        p->Tag = 2;
        p->show();
        // Ticking the box is not enough for it to be remembered; the window gets the setting in
        // EventoPorCodigo, from where the next picker takes it when shown. The first row then
        // proves the order, as "01" comes before the codes that begin with a letter.
        p->CKCodigo->click();
        ASSERT_TRUE(DM->Qry_Proventos.locate("CODIGO", "02"));
        p->BitBtn1Click();
        EXPECT_TRUE(w.EventoPorCodigo);
        p = std::make_unique<TFrm_Proventos>(&w);
        p->Tag = 2;
        p->show();
        EXPECT_TRUE(p->CKCodigo->isChecked());
        EXPECT_EQ(DM->Qry_Proventos.fieldByName("CODIGO")->asString().trimmed(), "01"); // ordered by code
    }
}

TEST_F(EventosCadastro, TaxItemsFollowTheServantsSwitchesAndW3IsAddedAtOnce)
{
    gravaCampo(complemento, matriculas[0], "CALCINSS", QStringLiteral("N"));
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    // K8 is removed so that the refusal can only come from the switch, not from a second K8 in the
    // list.
    retira("K8");
    for (const char *c : {"K8", "Y5"}) {
        msgs.clear();
        auto p = escolhe(c);
        EXPECT_EQ(msgs.texts(), QStringList{u("Evento não configurado para ser informado")}) << c;
        EXPECT_EQ(msgs.log().constLast().kind, 6);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->tomaEntrada(), nullptr);
    }
    // The switch is turned on in the loaded record, without selecting the servant again. The next
    // choice follows it at once, so the check reads the current record each time.
    DM_Cad->Qry_Pessoal.edit();
    DM_Cad->Qry_Pessoal.fieldByName("CALCINSS")->setValue(QStringLiteral("S"));
    DM_Cad->Qry_Pessoal.post();
    msgs.clear();
    {
        auto e = escolhe("K8")->tomaEntrada();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PageControl1->currentWidget(), e->TS_Impostos);
    }

    // W3 goes into the month at once, to be calculated, and leaves no entry dialog to show.
    retira("W3");
    // Taking W3 out by hand counts as no change, so the enabled button further down can be put
    // down to the choice of W3 alone.
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    auto p = escolhe("W3");
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->tomaEntrada(), nullptr);
    // The row has to be located before its fields are read, and the count comes afterwards because
    // codigos() moves the cursor away.
    ASSERT_TRUE(lista().locate("CODIGO", "W3"));
    EXPECT_EQ(lista().fieldByName("FORMA_CALC")->asString(), "1");
    EXPECT_EQ(codigos().count("W3"), 1);
    EXPECT_TRUE(w.Bt_GravarEvento->isEnabled());
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(EventosCadastro, AnEventAddedFromTheWindowChangesTheNetPayInTheFile)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    retira("01");
    // The method is called directly because the button is disabled: retira() marks no change.
    // After this save, file and window hold the same month, so any later difference in net pay
    // comes from the event added below.
    w.Bt_GravarEventoClick(); // the month as the window shows it, written once
    const double antes = leDbf(folha, matriculas[0], "LIQUIDO").toDouble();
    bool escolheu = false, confirmou = false;
    // Two modal dialogs follow each other, and each needs a function that runs inside its own
    // event loop. The first timer finds the picker; it queues the second before pressing the
    // button, so that one fires when the entry dialog is open. Each looks up the active modal
    // widget and gives up if it is of another kind, which leaves the flags false and fails the
    // checks.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<TFrm_Proventos *>(QApplication::activeModalWidget());
        if (!p)
            return;
        p->CKCodigo->click();
        p->Edit1->setText("01");
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<TFrm_IncluirEvento *>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->DBEdit13->setFocus();
            // The text is selected so that typing replaces the value already shown instead of
            // adding to it. The amounts are typed with a decimal comma, as in the program's
            // fields.
            d->DBEdit13->selectAll();
            QTest::keyClicks(d->DBEdit13, "1");
            d->DBEdit14->setFocus();
            d->DBEdit14->selectAll();
            QTest::keyClicks(d->DBEdit14, "150,00");
            d->Bt_Incluir->click();
            confirmou = !d->isVisible();
        });
        p->BitBtn1->click();
        escolheu = !p->isVisible();
    });
    w.Bt_IncluirEventoClick();
    EXPECT_TRUE(escolheu);
    EXPECT_TRUE(confirmou);
    EXPECT_EQ(Frm_Proventos, nullptr);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    ASSERT_TRUE(lista().locate("CODIGO", "01"));
    EXPECT_DOUBLE_EQ(lista().fieldByName("VALOR")->asFloat(), 150);
    EXPECT_TRUE(w.Bt_GravarEvento->isEnabled());
    const double recalculado = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.fieldByName("CALC_VALORLIQUIDO")->asFloat();
    // The window has already recalculated with the new event while the file, read on the next
    // line, still holds the old net pay. The two may only agree after the save.
    EXPECT_GT(recalculado, antes);
    EXPECT_NEAR(leDbf(folha, matriculas[0], "LIQUIDO").toDouble(), antes, 0.005); // nothing written yet

    w.Bt_GravarEventoClick();
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    EXPECT_NEAR(leDbf(folha, matriculas[0], "LIQUIDO").toDouble(), recalculado, 0.005);
    // Read again from the file, the list holds the new event.
    w.Bt_CancelarEventoClick();
    ASSERT_TRUE(lista().locate("CODIGO", "01"));
    EXPECT_DOUBLE_EQ(lista().fieldByName("VALOR")->asFloat(), 150);
}

TEST_F(EventosCadastro, ASecondRegistrationOfTheServantIsFoundAndAddedToHisBases)
{
    ASSERT_GE(matriculas.size(), 3);
    const QString segunda = matriculas[1];
    // The note in the first servant's OBS names the second registration after #MAT2#. That
    // registration must itself carry the marks S/D S/IR R/INSS to count as an aggregated one.
    // REMUNTOT is set to 1000 so that there is an amount to add to the bases.
    gravaCampo(pessoal, matriculas[0], "OBS", QStringLiteral("#MAT2#") + segunda);
    gravaCampo(pessoal, segunda, "OBS", QStringLiteral("S/D S/IR R/INSS"));
    gravaCampo(folha, segunda, "REMUNTOT", 1000.0);
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    EXPECT_EQ(msgs.texts(), QStringList{u("Existência de Matricula Agregada -  MAT2 = ") + segunda});
    // Only the rows of the registrations his note names are read.
    EXPECT_EQ(DM_Cad->Qry_Auxiliar.recordCount(), 1);
    EXPECT_EQ(DM_Cad->Qry_Auxiliar.fieldByName("MATRICULA")->asString(), segunda);
    // The servant is left before the files are changed, so that the next selection reads them
    // afresh.
    w.Bt_RetornarClick();
    msgs.clear();

    // A registration without the marks of an aggregated one is not added; a servant without a note reads none.
    gravaCampo(pessoal, segunda, "OBS", QStringLiteral("S/D"));
    w.ed_MATRICULA->setText(matriculas[0]);
    w.Bt_SelecionarClick();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    w.Bt_RetornarClick();
    w.ed_MATRICULA->setText(matriculas[2]);
    w.Bt_SelecionarClick();
    // The dataset has to be emptied for a servant without a note. Rows left over from the servant
    // before him would put another person's amounts into his bases.
    EXPECT_TRUE(DM_Cad->Qry_Auxiliar.isEmpty());
}

TEST_F(EventosCadastro, TheInssPaidAtAnotherSourceIsEnteredAndTravelsInThePayrollRow)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    ds::MemDataSet &b = DM_Apollo->CDS_BASES_CALCULOS_FOLHA;
    int tag = 0;
    // Used as a mere yes or no: it is set if the right page was showing. The dialog may be gone by
    // the time it is checked, so it is compared with null and must not be dereferenced.
    QWidget *pagina = nullptr;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<TFrm_IncluirEvento *>(QApplication::activeModalWidget());
        if (!d)
            return;
        tag = d->Tag;
        pagina = d->PageControl1->currentWidget() == d->TS_PermVal ? d->TS_PermVal : nullptr;
        d->DBEdit14->setFocus();
        d->DBEdit14->selectAll();
        QTest::keyClicks(d->DBEdit14, "55,25");
        d->Bt_Incluir->click();
    });
    // This call blocks while the dialog opened by it is up; the timer above types the amount and
    // confirms it.
    w.DBEdit28Click();
    EXPECT_EQ(tag, 4);
    EXPECT_NE(pagina, nullptr);
    EXPECT_DOUBLE_EQ(b.fieldByName("INSS_OutraFonte")->asFloat(), 55.25);
    EXPECT_TRUE(w.Bt_GravarEvento->isEnabled());
    w.Bt_GravarEventoClick();
    // The amount travels as a suffix of OBS in the payroll row, written with a decimal point
    // although it was typed with a comma: "55,25" becomes /IN55.25. Nothing may follow it, since
    // the check looks at the end of the text.
    EXPECT_TRUE(leDbf(folha, matriculas[0], "OBS").endsWith("/IN55.25")) << leDbf(folha, matriculas[0], "OBS").toStdString();
    // Read back from the row, the amount is there again.
    w.Bt_CancelarEventoClick();
    EXPECT_DOUBLE_EQ(b.fieldByName("INSS_OutraFonte")->asFloat(), 55.25);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();

    // Not for a dismissed servant.
    w.Bt_RetornarClick();
    gravaCampo(pessoal, matriculas[0], "OBS", QStringLiteral("DEMISSAO"));
    w.ed_MATRICULA->setText(matriculas[0]);
    w.Bt_SelecionarClick();
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        if (auto *d = QApplication::activeModalWidget()) {
            abriu = true;
            d->close();
        }
    });
    // Again the call may return without any dialog, so the waiting timer is let run on the next
    // line while abriu still exists.
    w.DBEdit28Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriu);
}

TEST_F(EventosCadastro, TheTotalsMoveByTheDifferenceOfTheEventByItsNature)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    ds::MemDataSet &b = DM_Apollo->CDS_BASES_CALCULOS_FOLHA;
    DM->Qry_Proventos.open();
    const auto valor = [&](const char *c) { return b.fieldByName(QLatin1String(c))->asFloat(); };
    // Each case moves an event from 100 to 130, a difference of 30. Nature P adds it to the
    // earnings and the remuneration, and to the income-tax base only if the catalogue row says so.
    // Nature D adds it to the discounts, and to the income-tax deduction for K7 but not for 50.
    // Another nature moves nothing.
    const struct {
        const char *natureza, *catalogo; // the catalogue row decides the income-tax part
        double prov, desc, rem, remIrrf, dedIrrf;
    } casos[] = {{"P", "01", 30, 0, 30, 30, 0},  // INCIDEIRRF "S"
                 {"P", "W2", 30, 0, 30, 0, 0},   // INCIDEIRRF "N"
                 {"D", "K7", 0, 30, 0, 0, 30},
                 {"D", "50", 0, 30, 0, 0, 0},
                 {"X", "01", 0, 0, 0, 0, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.catalogo);
        // Two rows matter at once: the current row of the list gives the nature, the current row
        // of the catalogue gives the income-tax part. Both cursors have to be in place before
        // AlteraCalculos runs.
        ASSERT_TRUE(DM->Qry_Proventos.locate("CODIGO", QString::fromLatin1(c.catalogo)));
        poeNaLista("01", "P", "V", 1, 100);
        lista().edit();
        lista().fieldByName("NATUREZA")->setValue(QString::fromLatin1(c.natureza));
        lista().post();
        // The totals pile up from case to case, so they are noted before each call and the
        // differences are compared, not the sums.
        const double prov = valor("TOTALPROVENTOS"), desc = valor("TOTALDESCONTOS"), rem = valor("REMUNERACAO"),
                     remIrrf = valor("REMUNERACAO_IRRF"), dedIrrf = valor("DEDUCAO_IRRF");
        w.ValorAnterior = 100;
        w.ValorNovo = 130;
        w.AlteraCalculos();
        EXPECT_DOUBLE_EQ(valor("TOTALPROVENTOS") - prov, c.prov);
        EXPECT_DOUBLE_EQ(valor("TOTALDESCONTOS") - desc, c.desc);
        EXPECT_DOUBLE_EQ(valor("REMUNERACAO") - rem, c.rem);
        EXPECT_DOUBLE_EQ(valor("REMUNERACAO_IRRF") - remIrrf, c.remIrrf);
        EXPECT_DOUBLE_EQ(valor("DEDUCAO_IRRF") - dedIrrf, c.dedIrrf);
    }
    // An empty totals set first gets its row.
    b.emptyDataSet();
    poeNaLista("01", "P", "V", 1, 100);
    w.ValorAnterior = 0;
    w.ValorNovo = 40;
    w.AlteraCalculos();
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_DOUBLE_EQ(valor("TOTALPROVENTOS"), 40);
}

// ---- The picker's other openers ----

class PickerOutros : public EventosCadastro {
protected:
    // Brings the program to the state after a login as seleciona() does, but without the employee
    // window. A bare widget plays the opener instead, because the picker finds the controls to
    // fill among its owner's children by object name. The names below must therefore match exactly
    // those the picker looks for.
    void SetUp() override
    {
        EventosCadastro::SetUp();
        modulos = std::make_unique<ModulosDados>();
        ASSERT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
        dono = std::make_unique<QWidget>();
        for (const char *nome : {"EditCodEvento", "EditDescEvento", "EditProcEventoCodigo", "EditProcEventoDesc",
                                 "EditProcEventoPerc", "EditEvento_GerarArqWord", "EditEventos_EvAnuais",
                                 "EditEvento_EventosValor", "MaskEditCodEvento"})
            (new QLineEdit(dono.get()))->setObjectName(QLatin1String(nome));
        for (const char *nome : {"LabelNomeEvento_GerarArqWord", "LabelNome_EventosAnuais",
                                 "LabelSelecao_EventosAnuais", "LabelNomeEvento_EventosValor",
                                 "LabelDescricaoEvento"})
            (new QLabel(dono.get()))->setObjectName(QLatin1String(nome));
        radio = new RadioGroup(dono.get());
        radio->setObjectName("RadioGroup_TipoProcesso");
        radio->setItems({u("Percentual"), u("Valor")});
    }
    void TearDown() override
    {
        // The owner goes before the modules, as the entry dialogs it may hold work with them.
        dono.reset();
        EventosCadastro::TearDown();
    }
    // Chooses `codigo` with the report kind `tipo`; true when the picker closed.
    bool escolheOutro(const char *codigo, const QString &tipo, int tag = 0, const QString &finalidade = {})
    {
        // The report kind decides what the picker does with the chosen event, and it is set before
        // the picker exists. The picker is a local object that has the owner as parent; it is
        // destroyed at the return, before the owner, which then no longer counts it among its
        // children.
        principal.TipoRelatorio = tipo;
        TFrm_Proventos p(dono.get());
        p.Tag = tag;
        p.FinalidadeEvento = finalidade;
        p.show();
        EXPECT_TRUE(DM->Qry_Proventos.locate("CODIGO", QString::fromLatin1(codigo))) << codigo;
        p.BitBtn1Click();
        return !p.isVisible();
    }
    QString campo(const char *nome)
    {
        // Looks among the edits first and then among the labels. The name must be one that SetUp
        // gave out, because a label that is not found would be a null pointer.
        if (auto *e = dono->findChild<QLineEdit *>(QLatin1String(nome)))
            return e->text();
        return dono->findChild<QLabel *>(QLatin1String(nome))->text();
    }

    std::unique_ptr<QWidget> dono;
    RadioGroup *radio = nullptr;
};

TEST_F(PickerOutros, TheMassUpdateRefusesFixedItemsAndTheFileProcessingTakesAny)
{
    // With an empty report kind the owner's object name decides. As Frm_AtualizacaoEvento the
    // owner gets the refusal of fixed items; renamed to Frm_ProcArq further down, it is given K7,
    // which was refused a moment before.
    dono->setObjectName("Frm_AtualizacaoEvento");
    for (const char *c : {"K1", "K7", "K8", "W3", "Y9"}) {
        msgs.clear();
        EXPECT_FALSE(escolheOutro(c, {})) << c;
        EXPECT_EQ(msgs.texts(), QStringList{u("Evento não configurado para ser informado")}) << c;
        // A refused choice must leave the opener's edits as they were.
        EXPECT_EQ(campo("EditCodEvento"), "");
    }
    msgs.clear();
    EXPECT_TRUE(escolheOutro("Y0", {}));
    EXPECT_EQ(campo("EditCodEvento"), "Y0");
    EXPECT_TRUE(escolheOutro("02", {}));
    EXPECT_EQ(campo("EditCodEvento"), "02");
    EXPECT_EQ(campo("EditDescEvento"), u("ADICIONAL DE INSALUBRIDADE"));
    dono->setObjectName("Frm_ProcArq");
    EXPECT_TRUE(escolheOutro("K7", {}));
    EXPECT_EQ(campo("EditCodEvento"), "K7");
    EXPECT_EQ(campo("EditDescEvento"), "FALTAS");
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(PickerOutros, TheReportKindsOfTheSelectionReceiveTheEvent)
{
    // Processing of an event, list 1: an entry dialog to pick the values, on the percentage page when the
    // process is by value.
    radio->setItemIndex(1);
    EXPECT_TRUE(escolheOutro("01", "PROCESSAR_EVENTO", 1));
    // The entry dialog is a child of the owner and not of the picker, which is already destroyed
    // here. It is shown without being modal, so the choice returns while it is open.
    auto *entrada = dono->findChild<TFrm_IncluirEvento *>();
    ASSERT_NE(entrada, nullptr);
    EXPECT_TRUE(entrada->isVisible());
    EXPECT_FALSE(entrada->isModal());
    EXPECT_EQ(entrada->Tag, 3);
    EXPECT_EQ(entrada->Selecao, dono.get());
    EXPECT_EQ(entrada->PageControl1->currentWidget(), entrada->TS_PermPerc);
    EXPECT_EQ(entrada->CDS_Eventos.fieldByName("CODIGO")->asString(), "01");
    // Deleted so that the next findChild() meets the new dialog and not this one.
    delete entrada;
    radio->setItemIndex(0);
    EXPECT_TRUE(escolheOutro("05", "PROCESSAR_EVENTO", 1));
    entrada = dono->findChild<TFrm_IncluirEvento *>();
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->PageControl1->currentWidget(), entrada->TS_TempVal);
    delete entrada;

    // List 2: the edits, with a third when the process is by percentage.
    EXPECT_TRUE(escolheOutro("02", "PROCESSAR_EVENTO", 2));
    EXPECT_EQ(campo("EditProcEventoCodigo"), "02");
    EXPECT_EQ(campo("EditProcEventoDesc"), u("ADICIONAL DE INSALUBRIDADE"));
    // The radio group still stands on the percentage from the step before, which is what fills
    // this third edit.
    EXPECT_EQ(campo("EditProcEventoPerc"), "33,33");

    // Contracts: an alimony contract needs an event marked /PENSAO.
    EXPECT_FALSE(escolheOutro("50", "GERAR_CONTRATOS", 0, "PENSAO"));
    EXPECT_EQ(msgs.texts(), QStringList{u("O Provento não é Pensão Alimentícia, ou não existe a MARCA /PENSAO")});
    EXPECT_EQ(msgs.log().constLast().kind, 3);
    EXPECT_EQ(campo("EditEvento_GerarArqWord"), "");
    msgs.clear();
    EXPECT_TRUE(escolheOutro("51", "GERAR_CONTRATOS", 0, "PENSAO"));
    EXPECT_EQ(campo("EditEvento_GerarArqWord"), "51");
    EXPECT_EQ(campo("LabelNomeEvento_GerarArqWord"), u("PENSÃO ALIMENTÍCIA"));
    EXPECT_TRUE(escolheOutro("50", "GERAR_CONTRATOS"));
    EXPECT_EQ(campo("EditEvento_GerarArqWord"), "50");

    EXPECT_TRUE(escolheOutro("03", "EVENTOSANUAIS"));
    EXPECT_EQ(campo("EditEventos_EvAnuais"), "03");
    EXPECT_EQ(campo("LabelNome_EventosAnuais"), u("REGÊNCIA DE CLASSE"));
    EXPECT_EQ(campo("LabelSelecao_EventosAnuais"), "Apagar Evento Selecionado");

    ds::MemDataSet &personalizados = DM_FILTRO->CDS_Campos_Personalizados;
    // The dataset may not be open yet, and then counts as empty. The check is made against this
    // number, so rows already there do not matter.
    const int antes = personalizados.active() ? personalizados.recordCount() : 0;
    EXPECT_TRUE(escolheOutro("04", "PERSONALIZADO"));
    ASSERT_EQ(personalizados.recordCount(), antes + 1);
    personalizados.last();
    EXPECT_EQ(personalizados.fieldByName("COD")->asString(), "04");
    EXPECT_EQ(personalizados.fieldByName("CAMPO")->asString(), u("ADICIONAL POR TEMPO DE SERVIÇO"));
    EXPECT_EQ(personalizados.fieldByName("TIPO")->asString(), "F");
    EXPECT_EQ(personalizados.fieldByName("TAMANHO")->asInteger(), 30);

    EXPECT_TRUE(escolheOutro("05", "EVENTOVALOR"));
    EXPECT_EQ(campo("EditEvento_EventosValor"), "05");
    EXPECT_EQ(campo("LabelNomeEvento_EventosValor"), "HORAS EXTRAS AVULSAS");

    // Vacation averages take earnings only.
    ds::MemDataSet &ferias = DM_FILTRO->CDS_Campos_CalFerias;
    const int antesFerias = ferias.active() ? ferias.recordCount() : 0;
    EXPECT_FALSE(escolheOutro("50", "CALCULOFERIAS"));
    EXPECT_EQ(msgs.texts().constLast(), u("Para Cálculo de Médias de Férias o Evento deve ser PROVENTO e não DESCONTO "));
    EXPECT_EQ(msgs.log().constLast().kind, 3);
    // The refusal must come before a row is appended; otherwise the discount would remain in the
    // list of averages.
    EXPECT_EQ(ferias.active() ? ferias.recordCount() : 0, antesFerias);
    EXPECT_TRUE(escolheOutro("01", "CALCULOFERIAS"));
    ASSERT_EQ(ferias.recordCount(), antesFerias + 1);
    ferias.last();
    EXPECT_EQ(ferias.fieldByName("COD")->asString(), "01");
    EXPECT_DOUBLE_EQ(ferias.fieldByName("PERC_CALC")->asFloat(), 100);

    EXPECT_TRUE(escolheOutro("52", "Rateio"));
    EXPECT_EQ(campo("MaskEditCodEvento"), "52");
    EXPECT_EQ(campo("LabelDescricaoEvento"), "MENSALIDADE SINDICAL");
}

TEST_F(PickerOutros, TheSearchListsTheCodesHoldingTheTypedTextAsText)
{
    TFrm_Proventos p(dono.get());
    p.show();
    p.CBForma->setCurrentIndex(1);
    p.CBFormaChange();
    // The typed text has to be searched as it stands. A quotation mark may not end the text inside
    // the condition and a percent sign may not act as a wildcard, so both of the last two entries
    // find no code at all.
    for (const auto &[digitado, esperado] :
         std::initializer_list<std::pair<const char *, int>>{{"K", 9}, {"0", 7}, {"\"' or 1=1 --", 0}, {"%", 0}}) {
        p.Edit1->setText(QString::fromUtf8(digitado));
        p.BitBtnPesqClick();
        EXPECT_EQ(DM->Qry_Proventos.recordCount(), esperado) << digitado;
    }
}

} // namespace

// ---- Two workstations on one servant ----

// The row is held from the operator's first change to the save: another holder refuses the change, naming
// himself, and is refused himself while the change waits to be saved.
TEST_F(EventosCadastro, TheFirstChangeHoldsThePayrollRowUntilTheSave)
{
    TFrm_CadPessoal &w = seleciona(matriculas[0]);
    // A second handle on the payroll file takes the part of the other workstation, with its own
    // cursor on the same servant's row.
    ds::Table outra;
    outra.setDatabaseName(pasta);
    outra.setTableName(QFileInfo(folha).fileName());
    outra.open();
    ASSERT_TRUE(outra.locate("MATRICULA", matriculas[0]));
    {
        ReservaRegistro maria;
        // The reservation lasts until the end of this block, when maria is destroyed. The window
        // then finds the row free and the same deletion goes through.
        maria.reserva(outra, QStringLiteral("MARIA"));
        msgs.answer(mrYes);
        ASSERT_TRUE(lista().locate("CODIGO", "K1"));
        w.Bt_ApagarEventoClick();
        // Two messages: first the question, which is answered with yes, then the refusal. The row
        // is therefore claimed only after the operator has confirmed, and a refused claim leaves
        // the event in the list and nothing to save.
        ASSERT_EQ(msgs.log().size(), 2);
        EXPECT_TRUE(msgs.log()[1].text.contains(u("está sendo alterado por MARIA na estação ")))
            << msgs.log()[1].text.toStdString();
        EXPECT_TRUE(codigos().contains("K1"));
        EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    }
    msgs.clear();
    msgs.answer(mrYes);
    ASSERT_TRUE(lista().locate("CODIGO", "K1"));
    w.Bt_ApagarEventoClick();
    EXPECT_FALSE(codigos().contains("K1"));
    ASSERT_TRUE(w.Bt_GravarEvento->isEnabled());
    // Meanwhile nobody else may change the row.
    EXPECT_THROW(outra.edit(), xbase::RecordInUse);
    w.Bt_GravarEventoClick();
    EXPECT_FALSE(w.Bt_GravarEvento->isEnabled());
    // The window has rewritten the row, so this handle reads it again before editing. That edit()
    // no longer throws shows that the save gave the row up; cancel() releases it without a change.
    outra.refresh();
    outra.edit();
    outra.cancel();
}

namespace {

// The event entry dialog open over the window: `valor` typed as the value per unit, confirmed. Runs at the
// next turn of the event loop; nothing when no dialog opened (the change was refused).
void confirmaDialogo(std::function<QString(TFrm_IncluirEvento &)> valor, bool *confirmou)
{
    *confirmou = false;
    // The function is captured by value because the caller's copy is gone when the timer fires.
    // The flag is a pointer to the caller's variable, so the caller has to let the events run
    // before that variable goes out of scope, even if no dialog opened.
    QTimer::singleShot(0, [valor, confirmou] {
        auto *d = qobject_cast<TFrm_IncluirEvento *>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->DBEdit14->setFocus();
        d->DBEdit14->selectAll();
        QTest::keyClicks(d->DBEdit14, valor(*d));
        d->Bt_Incluir->click();
        *confirmou = !d->isVisible();
    });
}

// Gives a number as an operator would type it, with two decimals and a comma: 1.25 becomes "1,25".
QString comVirgula(double v)
{
    return krd::formatFloat(u"0.00", v);
}

} // namespace

// The other workstation, when the two-workstation test starts this program as one (KRD_OUTRA_ESTACAO =
// "mode|folder|registration|rounds|start file"): "massa" raises event 01 of the month by 1, "ats" runs the
// length-of-service bonus (until one run went through), "pagina" raises the servant's event 01 by 1 on its own
// employee window. Ready, it prints "pronta" and starts once the start file exists. Each round is saved whole
// or refused; it prints how many went through.
TEST(OutraEstacaoEventos, Trabalha)
{
    const QStringList pedido = QString::fromUtf8(qgetenv("KRD_OUTRA_ESTACAO")).split(QLatin1Char('|'));
    // Without the variable the split yields a single empty part, not five, so an ordinary run of
    // the tests skips this one. The test can be started alone without doing anything.
    if (pedido.size() != 5)
        GTEST_SKIP() << "started only by the two-workstation test";
    ensureApp();
    const QString modo = pedido[0], matricula = pedido[2];
    const int rodadas = pedido[3].toInt();
    ScriptedMessages msgs;
    TPrincipal principal;
    auto modulos = std::make_unique<ModulosDados>();
    ASSERT_TRUE(principal.abrePasta(pedido[1], QStringLiteral("JAN")));
    Frm_Principal = &principal;
    ApontaModulos(principal.PastaDados());
    std::unique_ptr<TFrm_CadPessoal> janela;
    if (modo == QLatin1String("pagina")) {
        janela = std::make_unique<TFrm_CadPessoal>();
        janela->encerraPrograma = [] {};
        janela->show();
        janela->ed_MATRICULA->setText(matricula);
        ASSERT_TRUE(runAction([&] { janela->Bt_SelecionarClick(); }));
        janela->pc_CadPessoal->setCurrentWidget(janela->TS_Folha);
    }
    // The parent process waits for this line. Output to a pipe is buffered, so without the flush
    // it would stay here while both sides wait for each other.
    std::printf("pronta\n");
    std::fflush(stdout);
    // Waits for the start file in steps of 2 ms, giving up after 60000 of them, a little over two
    // minutes. The limit keeps a process whose parent has died from waiting for ever.
    for (int espera = 0; !QFileInfo::exists(pedido[4]); ++espera) {
        ASSERT_LT(espera, 60000);
        QThread::msleep(2);
    }
    int feitas = 0;
    // The bonus mode goes on past its rounds until one run has succeeded, because its checks need
    // a bonus in the file. The cap of 5000 ends the loop if every run is refused.
    for (int r = 0; r < rodadas || (modo == QLatin1String("ats") && feitas == 0); ++r) {
        ASSERT_LT(r, 5000);
        if (modo == QLatin1String("massa")) {
            AtualizacaoEventoMes a(DM_Cad->ApolloTabFolhaDOS, principal);
            const ResultadoAtualizacaoEvento res = a.executa(QStringLiteral("01"), TipoAtualizacao::Valor, 1);
            // An empty error text means the round went through and adds 1. A refused round adds
            // nothing, so the count can be compared with the amount in the file.
            feitas += res.erro.isEmpty();
        } else if (modo == QLatin1String("ats")) {
            ProcessamentoATS ats(fontesATSDosModulos());
            feitas += ats.ProcessaATS().erro.isEmpty();
        } else {
            ds::MemDataSet &l = DM_Apollo->CDS_FolhaProvDesc;
            ASSERT_TRUE(l.locate(QStringLiteral("CODIGO"), QStringLiteral("01")));
            bool confirmou = false;
            confirmaDialogo(
                [](TFrm_IncluirEvento &d) { return comVirgula(d.CDS_Eventos.fieldByName("VALOR")->asFloat() + 1); },
                &confirmou);
            runAction([&] { janela->Bt_AlterarEventoClick(); });
            // If the change was refused no dialog opened, and the timer of confirmaDialogo is
            // still waiting. It has to run while confirmou exists, or it would write through a
            // dead pointer and perhaps confirm a later dialog.
            QCoreApplication::processEvents();
            if (confirmou && runAction([&] { janela->Bt_GravarEventoClick(); }))
                feitas += !janela->Bt_GravarEvento->isEnabled();
        }
        QThread::msleep(10); // leaves the row free a moment, so that the other side gets its turn too
    }
    janela.reset();
    modulos.reset();
    Frm_Principal = nullptr;
    // The parent finds the count by searching for "feitas=", as GoogleTest writes its own lines to
    // the same output.
    std::printf("feitas=%d\n", feitas);
    std::fflush(stdout);
}

// The events page of one workstation changes the servant's INSS paid elsewhere round after round while another
// process raises his event 01 (mass update), writes his length-of-service bonus or changes event 01 on its own
// events page. Whatever the order, every change that went through is in the file: nobody's is lost.
TEST_F(EventosCadastro, TwoWorkstationsOnOneServantLoseNoChange)
{
    // The helpers below capture this by reference and read it when called. It is still empty for
    // the first bonus run, which does not use the registration, and is set from that run's result.
    QString s;
    auto prepara = [&] {
        // The servant with event 01 once (100,00, quantity 1) and no length-of-service bonus.
        auto t = xbase::Table::open(folha);
        const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {s});
        ASSERT_EQ(r.size(), 1);
        // The whole record is read, changed in memory and written back with one update. Slots that
        // hold 01 or 04 lose their code, then the first slot is given event 01, replacing whatever
        // stood there. The sum therefore starts at exactly 100.
        QList<QVariant> v = t->record(r.first());
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}) {
            const int cod = t->fieldIndex(QStringLiteral("COD%1").arg(n));
            if (cod >= 0 && (v[cod].toString().trimmed() == "01" || v[cod].toString().trimmed() == "04"))
                v[cod] = QVariant();
        }
        v[t->fieldIndex("COD1")] = QStringLiteral("01");
        v[t->fieldIndex("VALOR1")] = 100.0;
        v[t->fieldIndex("QUANT1")] = 1.0;
        v[t->fieldIndex("PERC1")] = QVariant();
        t->update(r.first(), v);
    };
    // python3-dbfread's reading of the servant's row: the sum of his event 01, whether he has bonus 04, OBS.
    auto lida = [&] {
        // Gives three lines that the checks take by position: the sum of all slots with event 01,
        // "True" or "False" for a bonus above zero, and OBS. Adding up all slots also brings to
        // light an event 01 that was written twice.
        QProcess py;
        py.start("/usr/bin/python3",
                 {"-c",
                  "import dbfread,sys\n"
                  "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                  "  if r['MATRICULA'] != sys.argv[2]: continue\n"
                  "  ns=list(range(1,10))+list(range(11,18))\n"
                  "  print(sum(r['VALOR%d'%n] or 0 for n in ns if r['COD%d'%n]=='01'))\n"
                  "  print(any(r['COD%d'%n]=='04' and (r['VALOR%d'%n] or 0)>0 for n in ns))\n"
                  "  print(r['OBS'])\n",
                  folha, s});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    };

    // Another workstation, started as this program: `modo` for `rodadas` rounds, once the start file exists.
    QTemporaryDir sinais;
    const QString largada = sinais.filePath(QStringLiteral("largada"));
    auto outraEstacao = [&](QProcess &outra, const char *modo, int rodadas) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The five parts are taken apart at the bars by the other process, so none of them may
        // contain a bar itself. The rounds and the start file fill the last two places.
        env.insert("KRD_OUTRA_ESTACAO",
                   QStringLiteral("%1|%2|%3|%4|%5").arg(QLatin1String(modo), pasta, s).arg(rodadas).arg(largada));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        outra.setProcessEnvironment(env);
        outra.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OutraEstacaoEventos.Trabalha"});
    };
    // Every workstation started has read the folder and waits: they all start at once, however slowly each
    // came up.
    auto larga = [&](std::initializer_list<QProcess *> outras) {
        // A start file left by the previous group has to go first, or the new processes would
        // begin without waiting for one another.
        QFile::remove(largada);
        for (QProcess *o : outras) {
            EXPECT_TRUE(o->waitForStarted(60000));
            bool pronta = false;
            // The lines GoogleTest prints before "pronta" are read and passed over. The loop goes
            // on while there is a line to read or the process lives, so the output of a process
            // that ended early is still used up before the check fails.
            while (!pronta && (o->canReadLine() || o->state() == QProcess::Running))
                if (o->canReadLine())
                    pronta = o->readLine().trimmed() == "pronta";
                else
                    o->waitForReadyRead(1000);
            EXPECT_TRUE(pronta) << o->readAllStandardError().toStdString();
        }
        QFile f(largada);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    auto feitasPor = [](QProcess &outra) {
        // Waiting for a process that has already ended returns false, so the state is asked first.
        // The number starts 7 characters after the mark, the length of "feitas=", and runs to the
        // end of the line; without the mark the result is -1, which the callers refuse.
        if (outra.state() != QProcess::NotRunning) {
            EXPECT_TRUE(outra.waitForFinished(120000));
        }
        const QString saida = QString::fromUtf8(outra.readAllStandardOutput());
        EXPECT_EQ(outra.exitCode(), 0) << saida.toStdString() << outra.readAllStandardError().toStdString();
        const qsizetype i = saida.indexOf("feitas=");
        EXPECT_GE(i, 0) << saida.toStdString();
        return i < 0 ? -1 : saida.mid(i + 7).section('\n', 0, 0).toInt();
    };

    // A servant who has a length-of-service bonus.
    {
        QProcess ats;
        outraEstacao(ats, "ats", 1);
        larga({&ats});
        ASSERT_GE(feitasPor(ats), 1);
        auto t = xbase::Table::open(folha, xbase::OpenMode::ReadOnly);
        // Takes the first row with event 04 whose servant is among the active ones gathered in
        // SetUp, since a dismissed one could not be changed in the window.
        for (int r = 1; r <= t->recordCount() && s.isEmpty(); ++r)
            for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17})
                if (t->value(r, t->fieldIndex(QStringLiteral("COD%1").arg(n))).toString() == "04" &&
                    matriculas.contains(t->value(r, t->fieldIndex("MATRICULA")).toString()))
                    s = t->value(r, t->fieldIndex("MATRICULA")).toString();
    }
    ASSERT_FALSE(s.isEmpty());
    TFrm_CadPessoal &w = seleciona(s);
    msgs.clear();
    for (const char *modo : {"massa", "ats", "pagina"}) {
        SCOPED_TRACE(modo);
        // An ASSERT inside the lambda ends the lambda alone. This wrapper carries the failure
        // over, so that the test does not go on with a row that was not prepared.
        ASSERT_NO_FATAL_FAILURE(prepara());
        w.Bt_CancelarEventoClick(); // the list as the file holds it now
        QProcess outra;
        outraEstacao(outra, modo, 12);
        larga({&outra});

        int rodada = 0, ultima = 0, recusas = 0;
        // The window makes its 12 rounds and keeps on for as long as the other process runs, so
        // the two compete during all of that process's work. The cap stops the test if the other
        // side never ends.
        while (rodada < 12 || outra.state() != QProcess::NotRunning) {
            ASSERT_LT(++rodada, 5000);
            msgs.clear();
            bool confirmou = false;
            // Each round types a different amount, so the file tells which save came last: round 7
            // types "7,25". The round number is captured by value because the timer fires later.
            confirmaDialogo([rodada](TFrm_IncluirEvento &) { return comVirgula(rodada + 0.25); }, &confirmou);
            runAction([&] { w.DBEdit28Click(); });
            QCoreApplication::processEvents();
            if (!confirmou) {
                // Refused at the first change.
                ++recusas;
                // A round may fail for one reason alone, the row being held by the other side, and
                // with a single message. Anything else is an error of its own.
                ASSERT_EQ(msgs.log().size(), 1) << msgs.texts().join("\n").toStdString();
                EXPECT_TRUE(msgs.log()[0].text.contains(u("está sendo alterado"))) << msgs.log()[0].text.toStdString();
                continue;
            }
            // Once the first change is accepted the window holds the row, so from there to the end
            // of the save no refusal is allowed.
            ASSERT_TRUE(runAction([&] { w.Bt_GravarEventoClick(); })) << msgs.texts().join("\n").toStdString();
            ASSERT_FALSE(w.Bt_GravarEvento->isEnabled());
            ultima = rodada;
            QThread::msleep(10);
        }
        const int feitas = feitasPor(outra);
        ASSERT_GE(feitas, 0);

        const QStringList l = lida();
        ASSERT_GE(l.size(), 3);
        ASSERT_GT(ultima, 0);
        // If the last successful round was 12, OBS must end in /IN12.25. An older amount would
        // mean that the other side had written back a row it had read before this window's save.
        EXPECT_TRUE(l[2].endsWith(QStringLiteral("/IN%1.25").arg(ultima))) << l[2].toStdString();
        if (QLatin1String(modo) == QLatin1String("ats"))
            EXPECT_EQ(l[1], "True");
        else
            EXPECT_DOUBLE_EQ(l[0].toDouble(), 100 + feitas) << feitas << " went through, " << recusas << " refused";
    }

    // Two other workstations at once, without this window: the mass update against a second mass update and
    // against the bonus.
    for (const char *par : {"massa", "ats"}) {
        SCOPED_TRACE(par);
        ASSERT_NO_FATAL_FAILURE(prepara());
        QProcess massa, outra;
        outraEstacao(massa, "massa", 12);
        outraEstacao(outra, par, 12);
        larga({&massa, &outra});
        // Both processes are already running, so waiting for one after the other does not put them
        // in sequence.
        const int feitas = feitasPor(massa), outras = feitasPor(outra);
        ASSERT_GE(feitas, 0);
        ASSERT_GE(outras, 0);
        const QStringList l = lida();
        ASSERT_GE(l.size(), 3);
        const bool duasMassas = QLatin1String(par) == QLatin1String("massa");
        // Each round that went through is worth 1. Two mass updates with 12 rounds each must leave
        // 100 + 12 + 12 = 124; against the bonus only the first one's rounds count, giving 112. A
        // smaller sum means that one process overwrote the other's raise.
        EXPECT_DOUBLE_EQ(l[0].toDouble(), 100 + feitas + (duasMassas ? outras : 0)) << feitas << " and " << outras;
        if (!duasMassas) {
            EXPECT_EQ(l[1], "True");
        }
    }
}
