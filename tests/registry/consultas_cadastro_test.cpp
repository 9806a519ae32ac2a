// The registry's lookups: the search dialogs, the code pickers, the class and level picker and the employee
// record's code edits, on a small demo folder with a few rows of our own.
#include "registry/frm_cadpessoal.h"
#include "registry/frm_cadpessoal_consultas.h"
#include "registry/frm_nivelsalarial.h"
#include "registry/grade_cadastros.h"
#include "registry/localizar_registros.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "payroll/lotacoes_fechamento.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace krd;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, where QString itself is declared, and not in the anonymous one below. Without it a
// failed comparison would not print the string as readable quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char *s)
{
    // The literals here carry accents in UTF-8. Read as Latin-1, each accented letter would turn
    // into two characters and no comparison with the program's texts would match.
    return QString::fromUtf8(s);
}

void ensureApp()
{
    // QApplication takes argc by reference and keeps using argv, so both must live as long as the
    // application; hence the statics. The application is made on the first call only, or not at
    // all if one already exists, and it is not deleted, so the tests of the run share it.
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Appends one row given by column name, so a test states only the columns it cares about. The
// table is opened and released within the call, so the file is not held open here when the
// program's own modules come to it.
void acrescenta(const QString &caminho, const QVariantMap &valores)
{
    auto t = xbase::Table::open(caminho);
    // One slot for each field in the table's own order; columns not named in valores stay as null
    // variants.
    QList<QVariant> linha(t->fields().size());
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const int i = t->fieldIndex(it.key());
        // An unknown column name leaves this helper before the append, so no half-filled row is
        // written. The assertion returns from the helper only: the calling code goes on, with the
        // failure already recorded.
        ASSERT_GE(i, 0) << it.key().toStdString();
        linha[i] = it.value();
    }
    t->append(linha);
}

// What the operator types into an edit, over what it held.
void digita(QLineEdit *e, const QString &texto)
{
    // Real key events are sent instead of setText, because setText does not pass through the
    // edit's key handling or its textEdited signal, and some tests depend on the record noticing
    // that the operator typed. Backspace removes the selected old text, so an empty texto leaves
    // the edit empty.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}

// The values of one column of a dataset, in its order.
QStringList coluna(ds::DataSet &d, const char *nome)
{
    QStringList r;
    // The walk moves the dataset's current row, and tests go on to use that row, so its number is
    // kept to go back to afterwards.
    const int volta = d.recNo();
    for (d.first(); !d.eof(); d.next())
        r << d.fieldByName(QLatin1String(nome))->asString().trimmed();
    // A row number of zero or below means there is no row to return to; the dataset then stays
    // where the walk ended.
    if (volta > 0)
        d.setRecNo(volta);
    return r;
}

// Runs `acao` on the modal window of type T as soon as the event loop shows it.
template <typename T> void quandoModal(std::function<void(T &)> acao)
{
    // Call this before the click or key that opens the window: that call blocks in the modal
    // window's own event loop, and the timer ticks inside it. The timer has no parent and disposes
    // of itself on both ways out. Actions may capture the test's locals by reference, since the
    // blocking call returns before those locals go.
    auto *timer = new QTimer;
    // The counter is shared through a pointer because the lambda is not mutable and may be copied
    // by the connection; a plain captured int could not be counted up.
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tentativas, acao] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w) {
            // Ticks come 2 ms apart, so 500 of them give the window about a second to appear
            // before the test is marked as failed.
            if (++*tentativas < 500)
                return;
            ADD_FAILURE() << "the expected modal window is not shown";
            timer->deleteLater();
            timer->stop();
            return;
        }
        // The timer stops before the action runs. The action may itself spin the event loop, and a
        // further tick there would run it a second time.
        timer->stop();
        timer->deleteLater();
        acao(*w);
    });
    timer->start(2);
}

// Each test gets a fresh temporary folder with a demo installation, extended by SetUp with rows
// chosen for the lookups. A test first calls abre() to create the data modules and point them at
// the folder, and then opens a dialog itself or takes the employee window from mostra() or
// editando(). What the program tells the operator is read back from msgs.
class Consultas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        // The paths are resolved once and kept, because the tests also read and write these files
        // directly, beside the program, to prepare rows and to work out what they expect.
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        cargos = xbase::resolvePath(pasta, QStringLiteral("KRDD0105.JAN"));
        lotacoes = xbase::resolvePath(pasta, QStringLiteral("KRDD0106.JAN"));
        // Registrations are gathered in record order, which is numbered from 1. Tests pick
        // servants by position in this list, up to index 4, so the demo must hold at least five.
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            matriculas << t->value(r, t->fieldIndex(QStringLiteral("MATRICULA"))).toString();
        t.reset();

        // Names made to catch a search that splices text or ignores case.
        for (const auto &[codigo, cargo] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"101", "ESCRITURÁRIO"},
                 {"102", "Agente de Escolta"},
                 {"103", "PROFESSORA DA ESCOLA RURAL"},
                 {"104", "AUXILIAR D'ÁGUA"},
                 {"105", "GRATIFICAÇÃO 50%"},
                 {"106", "GRATIFICAÇÃO 50 ANOS"},
                 {"107", "GRATIFICAÇÃO_ESPECIAL"}})
            acrescenta(cargos, {{"CODIGO", codigo}, {"CARGO", u(cargo)}, {"CBO", "411010"}});
        // A position without hours.
        acrescenta(cargos, {{"CODIGO", "120"}, {"CARGO", u("ESTAGIÁRIO")}});
        // A secretaria with three sectors, and a neighbour's sector.
        for (const auto &[codigo, nome] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"012000", "SECRETARIA DE ESPORTES"},
                 {"012001", "QUADRAS"},
                 {"012002", "ESTÁDIO"},
                 {"012003", "PISCINAS"},
                 {"013001", "SETOR SEM SECRETARIA"}})
            acrescenta(lotacoes, {{"CODIGO", codigo}, {"DESCRICAO", u(nome)}});
        // The same class code for two positions.
        const QString classes = xbase::resolvePath(pasta, QStringLiteral("KRDW9936.DBF"));
        // Class A exists for positions 009 and 002, with the 009 row appended first. That order
        // matters to the class test: a lookup by class code alone meets CLASSE A DOS SECRETARIOS
        // before CLASSE A DOS AGENTES, while a list filtered by position 002 shows only the
        // latter.
        acrescenta(classes,
                   {{"CODCARGO", "009"}, {"CODCLASSE", "A"}, {"DESCRICAO", "CLASSE A DOS SECRETARIOS"}});
        acrescenta(classes, {{"CODCARGO", "002"}, {"CODCLASSE", "A"}, {"DESCRICAO", "CLASSE A DOS AGENTES"}});
        acrescenta(classes, {{"CODCARGO", "002"}, {"CODCLASSE", "B"}, {"DESCRICAO", "CLASSE B DOS AGENTES"}});
        const QString niveis = xbase::resolvePath(pasta, QStringLiteral("KRDW9937.DBF"));
        acrescenta(niveis,
                   {{"CODCARGO", "002"}, {"CODCLASSE", "B"}, {"CODNIVEL", "II"}, {"DESCRICAO", "NIVEL II"}});
        acrescenta(niveis,
                   {{"CODCARGO", "002"}, {"CODCLASSE", "A"}, {"CODNIVEL", "I"}, {"DESCRICAO", "NIVEL I"}});
    }
    void TearDown() override
    {
        // The window goes first, because its edits work on tables held by the data modules. The
        // global pointer is cleared last since principal is a member of the fixture and is
        // destroyed with it.
        janela.reset();
        modulos.reset();
        Frm_Principal = nullptr;
    }
    void abre()
    {
        // The order is fixed: the modules must exist before ApontaModulos can direct them, and the
        // folder must be open before principal can give its path. If the folder does not open, the
        // assertion leaves this method only, with Frm_Principal still null.
        modulos = std::make_unique<ModulosDados>();
        ASSERT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
    }
    TFrm_CadPessoal &mostra()
    {
        // A window from an earlier call is destroyed when the new one takes its place. The
        // encerraPrograma hook is replaced by an empty function before the window is shown, so a
        // call to it during the test does nothing.
        janela = std::make_unique<TFrm_CadPessoal>();
        janela->encerraPrograma = [] {};
        janela->show();
        return *janela;
    }
    // A servant of the demo, selected and being edited, with the given columns of his row first.
    TFrm_CadPessoal &editando(const QVariantMap &colunas = {})
    {
        {
            // The inner block lets go of the table before the window opens, so the changed columns
            // are already in the file when the window reads the servant's row.
            auto t = xbase::Table::open(pessoal);
            const int r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matriculas[0]}).first();
            for (auto it = colunas.begin(); it != colunas.end(); ++it)
                t->setValue(r, t->fieldIndex(it.key()), it.value());
        }
        TFrm_CadPessoal &w = mostra();
        // Follows the operator's path: the registration goes into the edit, the servant is
        // selected, then the change button starts the edit. An enabled Bt_Gravar is taken as proof
        // that the record really is being edited; the tests that write through the pickers rely on
        // it.
        w.ed_MATRICULA->setText(matriculas[0]);
        w.Bt_SelecionarClick();
        w.Bt_AlterarClick();
        EXPECT_TRUE(w.Bt_Gravar->isEnabled());
        return w;
    }
    QString campo(const char *nome)
    {
        // Reads the servant's current record, including values written during the edit but not yet
        // saved. Trimming keeps blank padding out of the comparison, so an emptied column reads as
        // an empty string.
        return DM_Cad->ApolloTabPessoalDOS.fieldByName(nome)->asString().trimmed();
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, is removed
    // only after everything that may still use its files.
    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, pessoal, cargos, lotacoes;
    QStringList matriculas;
    TPrincipal principal;
    // Records the messages the program shows, each with its text and kind, in order. Tests compare
    // the whole list, so a message too many fails as surely as a missing one; clear() starts a new
    // count midway.
    ScriptedMessages msgs;
    std::unique_ptr<ModulosDados> modulos;
    std::unique_ptr<TFrm_CadPessoal> janela;
};

// ---- Search statements ----

TEST(LocalizarRegistros, TypedTextsTravelAsBoundPatternsNeverAsStatementText)
{
    // The texts fill the search's conditions by position. The empty third one adds no condition,
    // and parameters are numbered only for those that do, here :P1 and :P2.
    const Consulta c =
        MontaPesquisa(PesquisaCargos(), {QStringLiteral("01"), QStringLiteral("d'água 50%"), QString()});
    EXPECT_EQ(c.sql,
              "SELECT CODIGO, CARGO, CBO, SALARIO, HORATRAB FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE ( CODIGO "
              "Like :P1 ESCAPE '!' ) AND ( Upper(CARGO) Like :P2 ESCAPE '!' ) ORDER BY CARGO");
    ASSERT_EQ(c.parametros.size(), 2);
    EXPECT_EQ(c.parametros[0].second, "%01%");
    // The pattern is built from d'água 50% in three steps: upper case to match Upper(CARGO), an
    // exclamation mark before the typed percent sign, and a percent sign at each end. The quote
    // needs no treatment because the text is a bound value.
    EXPECT_EQ(c.parametros[1].second, u("%D'ÁGUA 50!%%"));
    // The escape character has to be escaped too: a_b!c becomes A!_B!!C between the two percent
    // signs. Left single, the exclamation mark would act on the letter after it.
    EXPECT_EQ(PadraoContem(QStringLiteral("a_b!c")), "%A!_B!!C%");
    EXPECT_EQ(
        MontaPesquisa(PesquisaFuncionarios(), {}).sql,
        "SELECT MATRICULA, NOME, CPF, PISPASEP, DTADMISSAO, DTNASC, OBS, SEXO FROM \"KRDDXX01.MMM\" KRDDXX01 "
        "ORDER BY NOME");
    // The count is padded with zeros to a width that belongs to the search: three digits for
    // positions and occupations, four for servants.
    EXPECT_EQ(TextoContagem(PesquisaCargos(), 3), "Total de Cargos Localizados: 003");
    EXPECT_EQ(TextoContagem(PesquisaFuncionarios(), 6), u("Total de Funcionários Localizados: 0006"));
    EXPECT_EQ(TextoContagem(PesquisaCBO(), 12), "Total de CBO Localizados: 012");
}

TEST(LocalizarRegistros, ARegistrationTypedInFullIsComparedWholeAndAPartOfOneIsLookedForInside)
{
    const QString colunas = QStringLiteral("SELECT MATRICULA, NOME, CPF, PISPASEP, DTADMISSAO, DTNASC, OBS, SEXO "
                                           "FROM \"KRDDXX01.MMM\" KRDDXX01 WHERE ( ");
    // The two values of eight characters are compared with an equals sign, while 00123-6, one
    // character short, is looked for inside. Under the equals sign percent and underscore have no
    // special meaning, so 12%4_6-x is not escaped, only put in upper case.
    const struct {
        const char *digitado, *condicao, *valor;
    } casos[] = {
        {"000123-6", "MATRICULA = :P1 )", "000123-6"},
        {"00123-6", "MATRICULA Like :P1 ESCAPE '!' )", "%00123-6%"},
        {"12%4_6-x", "MATRICULA = :P1 )", "12%4_6-X"},
    };
    for (const auto &c : casos) {
        const Consulta q = MontaPesquisa(PesquisaFuncionarios(), {QString::fromLatin1(c.digitado)});
        EXPECT_EQ(q.sql, colunas + QLatin1String(c.condicao) + QStringLiteral(" ORDER BY NOME")) << c.digitado;
        ASSERT_EQ(q.parametros.size(), 1);
        EXPECT_EQ(q.parametros[0].second, QLatin1String(c.valor)) << c.digitado;
    }
}

// ---- Search dialogs ----

TEST_F(Consultas, PositionsAreSearchedByContainedTextWhateverTheCaseAndTheQuotesAndPercentSigns)
{
    abre();
    TFrm_LocalizarCargos busca;
    busca.show();
    // Showing the dialog already opens the browse list, and the search page later runs on this
    // same Qry_Auxiliar. The rows read below are therefore from the latest search, not from a
    // query of the page's own.
    EXPECT_TRUE(DM_Cad->Qry_Auxiliar.active()); // the browse list
    busca.PageControl_Pesq->setCurrentWidget(busca.TabSheet_Cont);

    struct Caso {
        const char *nome, *codigo;
        QStringList esperados;
        const char *contagem;
    };
    // Results are expected in name order, not by code: AGENTE, ESCRITURÁRIO, PROFESSORA gives 102,
    // 101, 103. The text 50% must find 105 and leave out 106, GRATIFICAÇÃO 50 ANOS, which a live
    // wildcard would also match. In the case with code 10 both conditions must hold, and 106
    // precedes 105 because a blank sorts before a percent sign. The text with quotes and OR finds
    // nothing, since it is only a value to compare.
    const Caso casos[] = {
        {"esc", "", {"102", "101", "103"}, "Total de Cargos Localizados: 003"},
        {"50%", "", {"105"}, "Total de Cargos Localizados: 001"},
        {"D'ÁGUA", "", {"104"}, "Total de Cargos Localizados: 001"},
        {"o_e", "", {"107"}, "Total de Cargos Localizados: 001"},
        {"gratificação", "10", {"106", "105", "107"}, "Total de Cargos Localizados: 003"},
        {"x' OR '1'='1", "", {}, "Total de Cargos Localizados: 000"},
    };
    for (const Caso &c : casos) {
        busca.edNOME->setText(u(c.nome));
        busca.campo("ed_CODIGO")->setText(QLatin1String(c.codigo));
        busca.Btn_PesquisarClick();
        EXPECT_EQ(coluna(DM_Cad->Qry_Auxiliar, "CODIGO"), c.esperados) << c.nome;
        EXPECT_EQ(busca.lbNUM_REG->text(), c.contagem) << c.nome;
    }
    // Every field empty: the whole table, counted.
    busca.edNOME->clear();
    busca.campo("ed_CODIGO")->clear();
    busca.Btn_PesquisarClick();
    // The total is 21 positions: the eight appended in SetUp and thirteen that come with the demo.
    EXPECT_EQ(busca.lbNUM_REG->text(), "Total de Cargos Localizados: 021");

    // Choosing from an empty result is refused and the dialog stays; a choice hands the code back.
    busca.edNOME->setText(QStringLiteral("NINGUEM"));
    busca.Btn_PesquisarClick();
    busca.Btn_Selecionar->click();
    EXPECT_EQ(msgs.texts(), QStringList{"Resultado da Pesquisa Vazia!!"});
    EXPECT_EQ(msgs.log().constLast().kind, 3);
    EXPECT_TRUE(busca.isVisible());
    EXPECT_TRUE(busca.Localizada.isEmpty());
    busca.edNOME->setText(QStringLiteral("50%"));
    busca.Btn_PesquisarClick();
    busca.Btn_Selecionar->click();
    EXPECT_EQ(busca.Localizada, "105");
    EXPECT_FALSE(busca.isVisible());
}

TEST_F(Consultas, TheBrowsePageSizesItsEditAndLocatesWhileTyping)
{
    abre();
    TFrm_LocalizarCargos busca;
    busca.show();
    // Item 1 lists by code and item 0 by name. carregaLista then reloads the list and fits the
    // edit to the chosen column, three characters for a code and twenty-five for a name.
    busca.RG_FormaPesq->setItemIndex(1);
    busca.carregaLista(true);
    EXPECT_EQ(busca.EditPesquisa->maxLength(), 3);
    EXPECT_EQ(busca.EditPesquisa->width(), 70);
    EXPECT_EQ(coluna(DM_Cad->Qry_Auxiliar, "CODIGO").first(), "001");
    busca.RG_FormaPesq->setItemIndex(0);
    busca.carregaLista(true);
    EXPECT_EQ(busca.EditPesquisa->maxLength(), 25);
    EXPECT_EQ(busca.EditPesquisa->width(), 319);
    busca.EditPesquisa->setText(QStringLiteral("grat"));
    busca.EditPesquisaChange();
    // Typed in lower case, grat lands on 106, the first of the three GRATIFICAÇÃO rows in name
    // order. By code it would have been 105.
    EXPECT_EQ(DM_Cad->Qry_Auxiliar.fieldByName("CODIGO")->asString(), "106");

    // No list open: the operator is told.
    DM_Cad->Qry_Auxiliar.close();
    busca.EditPesquisaChange();
    EXPECT_EQ(msgs.texts(), QStringList{u("Pesquisa não selecionada")});
    EXPECT_EQ(msgs.log().constLast().kind, 4);
}

TEST_F(Consultas, TheDepartmentDialogListsSecretariasOrTheSectorsOfOne)
{
    abre();
    struct Caso {
        bool setores;
        const char *prefixo;
        std::function<bool(const QString &)> aceita;
    };
    // Codes have six digits, the first three naming the secretaria, and a secretaria itself ends
    // in 000. With sectors asked for and no prefix, the sectors of every secretaria are listed,
    // including 013001, whose own secretaria is not in the table.
    const Caso casos[] = {
        {false, "", [](const QString &c) { return c.endsWith("000"); }},
        {true, "012", [](const QString &c) { return c.startsWith("012") && !c.endsWith("000"); }},
        {true, "", [](const QString &c) { return !c.endsWith("000"); }},
    };
    QStringList todas;
    {
        // The expected codes are worked out from the file itself, read apart from the dialog's
        // query, so sectors that come with the demo are counted along with those added here.
        auto t = xbase::Table::open(lotacoes, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            todas << t->value(r, 0).toString();
    }
    for (const Caso &c : casos) {
        TFrm_LocalizarLotacao busca;
        // Both settings are given before show(), because the list is opened when the dialog is
        // shown.
        busca.ListarSetores = c.setores;
        busca.PrefixoSecretaria = QLatin1String(c.prefixo);
        busca.show();
        QStringList esperadas;
        for (const QString &codigo : todas)
            if (c.aceita(codigo))
                esperadas << codigo;
        // Both lists are sorted before comparing: this test is about which rows are offered, not
        // their order.
        QStringList lidas = coluna(DM_Cad->Qry_Auxiliar, "CODIGO");
        lidas.sort();
        esperadas.sort();
        EXPECT_EQ(lidas, esperadas) << c.setores << c.prefixo;
    }
}

TEST_F(Consultas, AServantIsFoundByTheRegistrationDigitsAndCountedInFourDigits)
{
    abre();
    TFrm_LocalizarFuncionario busca;
    busca.show();
    QLineEdit *mat = busca.campo("Ed_MATRICULA");
    mat->setText(QStringLiteral("123"));
    // Digits alone are completed to a full registration before the search: 123 is filled with
    // zeros to 000123 and gets its check digit, giving 000123-6. No servant has it, so the count
    // is zero, written with four digits.
    busca.completaMatriculaEPesquisa();
    EXPECT_EQ(mat->text(), "000123-6");
    EXPECT_EQ(busca.lbNUM_REG->text(), u("Total de Funcionários Localizados: 0000"));

    // A registration typed in full is searched as typed.
    mat->setText(matriculas[2]);
    busca.completaMatriculaEPesquisa();
    EXPECT_EQ(coluna(DM_Cad->Qry_Auxiliar, "MATRICULA"), QStringList{matriculas[2]});
    EXPECT_EQ(DM_Cad->Qry_Auxiliar.fieldByName("CPF")->editMask, "999.999.999-99;0");

    mat->clear();
    busca.Btn_PesquisarClick();
    EXPECT_EQ(busca.lbNUM_REG->text(), u("Total de Funcionários Localizados: 0006"));
    // The mark is recognised inside a longer text, here after /1, and RESCISAO alone does not
    // count as a dismissal.
    EXPECT_TRUE(LinhaDemitida(QStringLiteral("/1DEMISSAO")));
    EXPECT_FALSE(LinhaDemitida(QStringLiteral("RESCISAO")));
}

TEST_F(Consultas, TheSecondAndThirdRegistrationsReceiveTheServantChosen)
{
    abre();
    QDialog dono;
    // The dialog finds its target in the owner by object name, so bare edits with the right names
    // are enough to stand in for the window.
    for (const char *nome : {"EditMAT2", "EditMAT3"})
        (new QLineEdit(&dono))->setObjectName(QLatin1String(nome));
    // The dialog's Tag decides where the choice goes, 6 for EditMAT2 and 7 for EditMAT3. A
    // different servant is used in each round, so a registration left from the first could not
    // satisfy the second.
    for (const auto &[tag, edit, indice] : {std::tuple{6, "EditMAT2", 1}, std::tuple{7, "EditMAT3", 4}}) {
        TFrm_LocalizarFuncionario busca(&dono);
        busca.Tag = tag;
        busca.show();
        busca.campo("Ed_MATRICULA")->setText(matriculas[indice]);
        busca.completaMatriculaEPesquisa();
        busca.Btn_Selecionar->click();
        EXPECT_EQ(dono.findChild<QLineEdit *>(QLatin1String(edit))->text(), matriculas[indice]) << tag;
    }
}

TEST_F(Consultas, TheOccupationChosenGoesIntoThePositionBeingEdited)
{
    abre();
    // abre() has already pointed the modules, but before this installation folder was set, so
    // ApontaModulos is called again afterwards.
    DM->setPastaInstalacao(demo.pastaRaiz + QStringLiteral("/EXE"));
    ApontaModulos(principal.PastaDados());
    ds::Table &cargosDos = DM_Cad->ApolloTabCargosDOS;
    // No positions window is open in this test, so its table is pointed, opened and put into edit
    // by hand. The dialog needs a record in edit to write the chosen occupation into.
    cargosDos.setDatabaseName(pasta);
    cargosDos.setTableName(QStringLiteral("KRDD0105.JAN"));
    cargosDos.open();
    cargosDos.edit();
    TFrm_LocalizarCBO busca;
    busca.show();
    busca.PageControl_Pesq->setCurrentWidget(busca.TabSheet_Cont);
    busca.edNOME->setText(QStringLiteral("contador"));
    busca.Btn_PesquisarClick();
    ASSERT_GT(DM->Qry_CBO.recordCount(), 0) << busca.lbNUM_REG->text().toStdString();
    // The code is read before the click, because choosing closes Qry_CBO and there would be no row
    // left to read.
    const QString cbo = DM->Qry_CBO.fieldByName("CBO")->asString().trimmed();
    busca.Btn_Selecionar->click();
    EXPECT_EQ(busca.Localizada, cbo);
    EXPECT_EQ(cargosDos.fieldByName("CBO")->asString().trimmed(), cbo);
    EXPECT_FALSE(DM->Qry_CBO.active());
    // The edit is given up so that the change to the first position is not saved to the file.
    cargosDos.cancel();
}

// ---- Code pickers ----

TEST(LotacoesFechamento, EveryChosenSectorStaysInOneCondition)
{
    // With no sector chosen the condition is empty and the quantity reads 99, not 0. A maintainer
    // must not take that figure for a count.
    krd::LotacoesFechamento l;
    EXPECT_EQ(l.quantidade(), "99");
    EXPECT_EQ(l.condicao(), "");
    EXPECT_TRUE(l.adiciona("012001", "QUADRAS", "000012", "000001", "000012", "000001"));
    EXPECT_EQ(l.condicao(), " AND(LOTACAO=\"012001\")");
    EXPECT_EQ(l.MemoFinaliza.last(), u("==> Lotação: 012001  -  Órgão/Unidade: 000012 000001 "));
    EXPECT_TRUE(l.adiciona("013001", "SETOR", "00000", "000002", "000012", "000001"));
    // The órgão and unit given for this sector differ from the pair passed after them, so its line
    // ends in ERRO NA UNIDADE. That is a notice only: the sector is still accepted, enters the
    // condition and brings the quantity to 2.
    EXPECT_EQ(l.MemoFinaliza.last(),
              u("==> Lotação: 013001  -  Órgão/Unidade: 00000 000002 ERRO NA UNIDADE"));
    // From the second sector on, the alternatives are wrapped in parentheses of their own. Without
    // them the AND would bind to the first sector only, and the others would bypass the rest of
    // the statement's conditions.
    EXPECT_EQ(l.condicao(), " AND((LOTACAO=\"012001\")or(LOTACAO=\"013001\"))");
    EXPECT_EQ(l.quantidade(), "2");
    // A code that is not six digits never reaches the condition.
    EXPECT_FALSE(l.adiciona("01\")or(", "X", "", "", "", ""));
    EXPECT_EQ(l.quantidade(), "2");
    l.limpa();
    EXPECT_EQ(l.condicao(), "");
}

// The payroll closing window's side, as the picker sees it.
class FechamentoFalso : public QDialog, public krd::DonoLotacoesFechamento {
public:
    // The object name and the DonoLotacoesFechamento interface make up the closing window for the
    // picker. The chosen sectors are handed out by reference, so what the picker adds is seen
    // directly in escolhidas.
    FechamentoFalso() { setObjectName(QStringLiteral("Frm_Folha")); }
    QString mesFechamento() const override { return QStringLiteral("JAN"); }
    QString orgaoFechamento() const override { return QStringLiteral("00000"); }
    QString unidadeFechamento() const override { return QStringLiteral("00000"); }
    krd::LotacoesFechamento &lotacoesEscolhidas() override { return escolhidas; }
    // Counts how often the picker reports a change, which shows whether it reports once for a
    // confirmation or once for each sector.
    void lotacoesAlteradas() override { ++avisos; }
    krd::LotacoesFechamento escolhidas;
    int avisos = 0;
};

TEST_F(Consultas, TheClosingCollectsASecretariasSectorsAndKeepsThePickerOpen)
{
    abre();
    FechamentoFalso fechamento;
    auto *picker = new TFrm_Lotacao(&fechamento);
    picker->show();
    EXPECT_EQ(coluna(DM->Qry_Lotacao, "CODIGO").first(), "001000"); // by code
    ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "012000"));
    picker->BitBtn1Click();
    // Confirming the secretaria 012000 adds its sectors and not its own code. They come in name
    // order, ESTÁDIO, PISCINAS, QUADRAS, though the picker's list is ordered by code.
    EXPECT_EQ(fechamento.escolhidas.MemoLotacoes, (QStringList{"012002", "012003", "012001"})); // by name
    EXPECT_EQ(fechamento.escolhidas.MemoCondicoes.size(), 3);
    EXPECT_EQ(fechamento.escolhidas.MemoFinaliza.size(), 3);
    EXPECT_EQ(fechamento.escolhidas.quantidade(), "3");
    ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "013001"));
    picker->BitBtn1Click();
    EXPECT_EQ(fechamento.escolhidas.condicao(), " AND((LOTACAO=\"012002\")or(LOTACAO=\"012003\")or(LOTACAO="
                                                "\"012001\")or(LOTACAO=\"013001\"))");
    // Two confirmations, two notices, although the first one added three sectors.
    EXPECT_EQ(fechamento.avisos, 2);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(Frm_Lotacao, picker);
    picker->BitBtn2Click();
    // The picker is deleted later, not at once, and no event loop is running here to do it. The
    // pending deletion is carried out by hand before the global pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_Lotacao, nullptr);
}

TEST_F(Consultas, TheRecordsDepartmentPickerOffersTheSectorsOfATypedSecretariaAndRefusesASecretaria)
{
    abre();
    struct Caso {
        const char *digitado;
        std::function<bool(const QString &)> aceita;
    };
    // Only exactly three digits narrow the list to the sectors of that secretaria; a full code or
    // a shorter part leaves the whole table on offer. Of the three texts only 012003 names a
    // sector, which is why two refusals, not three, are expected after the loop.
    const Caso casos[] = {
        {"012", [](const QString &c) { return c.startsWith("012") && !c.endsWith("000"); }},
        {"012003", [](const QString &) { return true; }},
        {"01", [](const QString &) { return true; }},
    };
    TFrm_CadPessoal &w = editando();
    QStringList todas;
    {
        auto t = xbase::Table::open(lotacoes, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            todas << t->value(r, 0).toString();
    }
    for (const Caso &c : casos) {
        digita(w.DBEditLotacao, QLatin1String(c.digitado));
        QStringList lidas;
        // The list has to be read inside the action, while the picker is open; the click below
        // returns only once the picker is closed.
        quandoModal<TFrm_Lotacao>([&](TFrm_Lotacao &p) {
            lidas = coluna(DM->Qry_Lotacao, "CODIGO");
            EXPECT_TRUE(p.CKCodigo->isChecked());
            p.BitBtn2Click();
        });
        w.Consultas->SBLotacao->click();
        QStringList esperadas;
        for (const QString &codigo : todas)
            if (c.aceita(codigo))
                esperadas << codigo;
        lidas.sort();
        EXPECT_EQ(lidas, esperadas) << c.digitado;
    }

    // Closing the picker without a choice looks the typed code up: "012" is no sector.
    EXPECT_EQ(msgs.texts(), (QStringList{u("Setor não Localizado"), u("Setor não Localizado")}));
    msgs.clear();
    // A secretaria is refused and the picker stays; a sector is written and described.
    digita(w.DBEditLotacao, QStringLiteral("012"));
    quandoModal<TFrm_Lotacao>([&](TFrm_Lotacao &p) {
        ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "012003"));
        DM->Qry_Lotacao.close(); // as the secretaria row itself is not listed here, put it back
        DM->Qry_Lotacao.setSql("SELECT * FROM \"KRDD0106.JAN\" LOTACAO ORDER BY CODIGO");
        DM->Qry_Lotacao.open();
        ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "012000"));
        p.BitBtn1Click();
        EXPECT_TRUE(p.isVisible());
        ASSERT_TRUE(DM->Qry_Lotacao.locate("CODIGO", "012002"));
        p.BitBtn1Click();
    });
    QTest::keyClick(w.DBEditLotacao, Qt::Key_Return); // Enter in the edit opens the picker
    // Only the secretaria is refused. The sector chosen next in the same picker is accepted
    // without a message, and both labels are filled from it: the sector's own name and that of
    // 012000, its secretaria.
    EXPECT_EQ(msgs.texts(), QStringList{u("Lotação Inválida, Selecione um SETOR")});
    EXPECT_EQ(msgs.log().constLast().kind, 6);
    EXPECT_EQ(campo("LOTACAO"), "012002");
    EXPECT_EQ(w.ST_Setor->text(), u("ESTÁDIO"));
    EXPECT_EQ(w.st_SECRETARIA->text(), "SECRETARIA DE ESPORTES");
}

TEST_F(Consultas, PositionAndSchoolPickersFillTheRecord)
{
    abre();
    // The servant starts with hours of his own, 40 and 200. Were they empty from the start, the
    // test could not tell clearing them from leaving them alone.
    TFrm_CadPessoal &w = editando({{"HORTRAB", "40"}, {"HORBASE", "200"}});
    // A position without hours empties the servant's hours.
    quandoModal<TFrm_Cargo>([](TFrm_Cargo &p) {
        EXPECT_EQ(p.Tag, 1);
        ASSERT_TRUE(DM->Qry_Cargo.locate("CODIGO", "120"));
        p.BitBtn1Click();
    });
    w.Consultas->SBCargo1->click();
    EXPECT_EQ(campo("FUNCAO"), "120");
    EXPECT_EQ(campo("HORTRAB"), "");
    EXPECT_EQ(campo("HORBASE"), "");
    EXPECT_EQ(w.ST_Cargo1->text(), u("ESTAGIÁRIO"));

    // Search mode finds the text as typed, quote and percent sign included.
    quandoModal<TFrm_Cargo>([](TFrm_Cargo &p) {
        // The index is set in code and the change handler then called directly, as the operator's
        // choice in the list would do.
        p.CBForma->setCurrentIndex(1);
        p.CBFormaChange();
        EXPECT_FALSE(p.CKCodigo->isVisible());
        for (const auto &[texto, codigos] : std::initializer_list<std::pair<const char *, QStringList>>{
                 {"50%", {"105"}}, {"D'Á", {"104"}}, {"Escolta", {"102"}}, {"", {}}}) {
            // The searches run one after another in the same open picker, so each must replace the
            // previous result. The empty text comes last and must bring back all 21 rows, not keep
            // the single row found before it.
            p.Edit1->setText(u(texto));
            p.BitBtnPesqClick();
            if (codigos.isEmpty())
                EXPECT_EQ(DM->Qry_Cargo.recordCount(), 21); // empty text: every row
            else
                EXPECT_EQ(coluna(DM->Qry_Cargo, "CODIGO"), codigos) << texto;
        }
        ASSERT_TRUE(DM->Qry_Cargo.locate("CODIGO", "002"));
        p.BitBtn1Click();
    });
    w.Consultas->SBCargo2->click();
    EXPECT_EQ(campo("FUNCAO2"), "002");
    EXPECT_EQ(w.ST_Cargo2->text(), "AGENTE ADMINISTRATIVO");
    // The cancel button empties the code of the second position in the record being edited.
    w.Consultas->SBCancelarCargo2->click();
    EXPECT_EQ(campo("FUNCAO2"), "");

    // Schools: the same school twice is refused.
    quandoModal<TFrm_Escola>([](TFrm_Escola &p) {
        ASSERT_TRUE(DM->Qry_Escolas.locate("CODIGO", "002"));
        p.BitBtn1Click();
    });
    w.Consultas->SBLocal1->click();
    auto *local1 = w.findChild<QLineEdit *>("EditLocal1");
    EXPECT_EQ(local1->text(), "002");
    EXPECT_EQ(w.ST_Local1->text(), "E.M.E.F. RACHEL DE QUEIROZ");
    quandoModal<TFrm_Escola>([](TFrm_Escola &p) {
        ASSERT_TRUE(DM->Qry_Escolas.locate("CODIGO", "002"));
        p.BitBtn1Click();
        // The refusal leaves the picker open for another choice. The test therefore closes it with
        // the other button; otherwise the click on SBLocal2 below would not return.
        EXPECT_TRUE(p.isVisible());
        p.BitBtn2Click();
    });
    w.Consultas->SBLocal2->click();
    EXPECT_EQ(msgs.texts(), QStringList{u("Funcionário já cadastrado com essa localidade")});
    EXPECT_EQ(w.findChild<QLineEdit *>("EditLocal2")->text(), "");
    w.Consultas->SBCancelarLocal1->click();
    EXPECT_EQ(local1->text(), "");
    EXPECT_EQ(w.ST_Local1->text(), "");
}

// The selection window's side, as the pickers see it: its filter edits by name and its summary.
class SelecaoFalsa : public QDialog {
    Q_OBJECT
public:
    SelecaoFalsa()
    {
        // The object names are the contract here: the pickers reach the filter edits, the month
        // list and the school label by name through the owner. Renaming one of these controls cuts
        // the link without any error from the compiler.
        setObjectName(QStringLiteral("Frm_SelecaoRelatorios"));
        auto *mes = new QComboBox(this);
        mes->setObjectName(QStringLiteral("ComboBoxMes"));
        mes->addItem(QStringLiteral("JAN"));
        for (const char *nome : {"EdCargo", "EditEscola", "ED_VALOR"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QLatin1String(nome));
        }
        CKCargo = new QCheckBox(this);
        CKCargo->setObjectName(QStringLiteral("CKCargo"));
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("LabelEsc"));
    }
    // It must stay invokable so that it can be called by name through Qt's meta-object system. The
    // counter tells how often a picker asked for the summary to be brought up to date.
    Q_INVOKABLE void VerificarPes() { ++resumos; }
    QCheckBox *CKCargo;
    int resumos = 0;
};

TEST_F(Consultas, TheSelectionWindowGetsThePickedCodeInItsFilterEdit)
{
    abre();
    SelecaoFalsa selecao;
    selecao.show();
    // No position has the code 999, so showing the picker must report that the code kept in the
    // filter was not found. The picker opens all the same, and another code can be chosen.
    selecao.findChild<QLineEdit *>("EdCargo")->setText(QStringLiteral("999"));
    selecao.CKCargo->setFocus();
    auto *cargo = new TFrm_Cargo(&selecao);
    cargo->show();
    EXPECT_EQ(cargo->LabelContrato->text(), u("Cargos Mês JAN"));
    EXPECT_EQ(msgs.texts(), QStringList{u("Registro não Encontrado")});
    ASSERT_TRUE(DM->Qry_Cargo.locate("CODIGO", "003"));
    cargo->BitBtn1Click();
    EXPECT_EQ(selecao.findChild<QLineEdit *>("EdCargo")->text(), "003");
    EXPECT_EQ(selecao.resumos, 1);
    // Choosing here clears the global pointer at once, with no posted events to process first, and
    // the next picker is opened on the same window.
    EXPECT_EQ(Frm_Cargo, nullptr);

    // A school kept in the filter is shown at its row; choosing another fills the edit and its name.
    msgs.clear();
    selecao.findChild<QLineEdit *>("EditEscola")->setText(QStringLiteral("003"));
    auto *escola = new TFrm_Escola(&selecao);
    escola->show();
    EXPECT_TRUE(msgs.log().isEmpty());
    EXPECT_EQ(DM->Qry_Escolas.fieldByName("CODIGO")->asString(), "003");
    ASSERT_TRUE(DM->Qry_Escolas.locate("CODIGO", "001"));
    escola->BitBtn1Click();
    EXPECT_EQ(selecao.findChild<QLineEdit *>("EditEscola")->text(), "001");
    EXPECT_EQ(selecao.findChild<QLabel *>("LabelEsc")->text(), u("E.M.E.F. JOSÉ DE ALENCAR"));
    // The counter runs on from the position picked above, so 2 means one summary for each choice.
    EXPECT_EQ(selecao.resumos, 2);
}

// ---- The record's lookups ----

TEST_F(Consultas, TypedCodesAreLookedUpAndMissingOnesRefused)
{
    abre();
    TFrm_CadPessoal &w = editando();
    // setText only fills the edit, so the lookup is called directly here. A code not found returns
    // false, gives a message and leaves the name label empty.
    w.DBEditFuncao1->setText(QStringLiteral("999"));
    EXPECT_FALSE(w.Consultas->Procura_cargo());
    EXPECT_EQ(w.ST_Cargo1->text(), "");
    w.DBEditFuncao1->setText(QStringLiteral("009"));
    EXPECT_TRUE(w.Consultas->Procura_cargo());
    EXPECT_EQ(w.ST_Cargo1->text(), u("SECRETÁRIO MUNICIPAL"));

    // This sector does exist in the table. It is refused because both parts must be found, the
    // sector and the row 013000 of its secretaria.
    w.DBEditLotacao->setText(QStringLiteral("013001")); // its secretaria is missing
    EXPECT_FALSE(w.Consultas->Procura_Lotacao());
    w.DBEditLotacao->setText(QStringLiteral("012009"));
    EXPECT_FALSE(w.Consultas->Procura_Lotacao());
    EXPECT_EQ(w.st_SECRETARIA->text(), "");
    w.DBEditLotacao->setText(QStringLiteral("012000")); // a secretaria: the same name twice
    EXPECT_TRUE(w.Consultas->Procura_Lotacao());
    EXPECT_EQ(w.st_SECRETARIA->text(), "SECRETARIA DE ESPORTES");
    EXPECT_EQ(w.ST_Setor->text(), "SECRETARIA DE ESPORTES");
    // Three failed lookups, three messages; the two that succeeded add none.
    EXPECT_EQ(msgs.texts(),
              (QStringList{u("Cargo não Localizado"), u("Setor não Localizado"), u("Setor não Localizado")}));
    for (const auto &e : msgs.log())
        EXPECT_EQ(e.kind, 4);

    // Leaving the position edit with a known code copies the position's hours.
    msgs.clear();
    w.DBEditFuncao1->setText(QStringLiteral("007"));
    // Text set in code does not count as typing for the data link. Marking it as modified makes
    // the exit treat the code as changed by the operator and write it to the record.
    w.DBEditFuncao1->dataLink()->setModified();
    w.Consultas->DBEditFuncao1Exit();
    EXPECT_EQ(campo("FUNCAO"), "007");
    EXPECT_EQ(campo("HORTRAB"), "44");
    EXPECT_EQ(campo("HORBASE"), "220");
    EXPECT_TRUE(msgs.log().isEmpty());

    // Leaving the edit for another control runs the same exit once.
    w.activateWindow();
    // Focus events reach the edits only in an active window, so the checks on leaving the edit
    // wait for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    digita(w.DBEditFuncao1, QStringLiteral("998"));
    w.DBEditNOME->setFocus(Qt::TabFocusReason);
    // The wait lets events still queued by the focus change run, so that a second message would
    // show up in the list.
    QTest::qWait(20);
    EXPECT_EQ(msgs.texts(), QStringList{u("Cargo não Localizado")});

    // Passing on to an empty department edit: the refusal brings the focus back to the position, and the
    // department edit, only passed through, opens no picker over the message.
    msgs.clear();
    // The field is emptied through the data link, since the picker in question is the one that
    // opens on an empty department edit.
    w.DBEditLotacao->dataLink()->field()->clear();
    digita(w.DBEditFuncao1, QStringLiteral("997"));
    int pickers = 0;
    QTimer fechaPicker;
    // This timer is expected to find nothing. If a picker did open, its modal loop would hold the
    // test, so it is closed and counted, and the test fails on the count and not by hanging.
    QObject::connect(&fechaPicker, &QTimer::timeout, [&] {
        if (auto *p = qobject_cast<TFrm_Lotacao *>(QApplication::activeModalWidget())) {
            ++pickers;
            p->BitBtn2Click();
        }
    });
    fechaPicker.start(2);
    w.DBEditLotacao->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(pickers, 0);
    EXPECT_EQ(msgs.texts(), QStringList{u("Cargo não Localizado")});
    EXPECT_EQ(QApplication::focusWidget(), w.DBEditFuncao1);
}

TEST_F(Consultas, ADismissedServantsKeyFieldsChangeOnlyAfterTypingIsRefused)
{
    abre();
    // The text DEMISSAO in OBS is what makes the window treat the servant as dismissed, and the
    // visible panel confirms it before anything else is checked.
    TFrm_CadPessoal &w = editando({{"OBS", "DEMISSAO"}});
    ASSERT_FALSE(w.PanelDEMITIDO->isHidden());
    // Leaving without typing: no refusal.
    w.Consultas->DBEditFuncao1Exit();
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(w.Bt_Gravar->isEnabled());
    // Five ampersands stand for no key field typed in. The exit refuses only when this marker
    // holds a field name, so merely passing through the edit changes nothing.
    EXPECT_EQ(w.CampoAlterado, "&&&&&");

    digita(w.DBEditFuncao1, QStringLiteral("001"));
    EXPECT_EQ(w.DBEditFuncao1->text(), "001");
    // Typing puts the field's name in the marker, and the refusal below builds its message from
    // it. That is why this step needs real key events.
    EXPECT_EQ(w.CampoAlterado, "CARGO");
    w.Consultas->DBEditFuncao1Exit();
    EXPECT_EQ(msgs.texts(), QStringList{u("Funcionário demitido não pode ter CARGO alterado(a)")});
    EXPECT_EQ(msgs.log().constLast().kind, 4);
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
    EXPECT_EQ(w.CampoAlterado, "&&&&&");
    // The refusal does more than show a message: it gives up the edit, so the table is back to
    // browsing, saving and the pickers are disabled, and the marker is reset for the next attempt.
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    EXPECT_FALSE(w.Consultas->SBCargo1->isEnabled());

    // The picker buttons refuse too.
    msgs.clear();
    // Each refusal ends the edit, so the change button has to be pressed again before the next one
    // can be tried.
    w.Bt_AlterarClick();
    // The refusal breaks the click off partway, and runAction reports that as false. The
    // DBComboBoxSISTEMAClick call further down is made without it, because that refusal returns
    // normally.
    EXPECT_FALSE(runAction([&] { w.Consultas->SBLotacaoClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{u("Funcionário demitido, lotação não pode ser alterada")});
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
    msgs.clear();
    w.Bt_AlterarClick();
    w.Consultas->DBComboBoxSISTEMAClick();
    EXPECT_EQ(msgs.texts(), QStringList{u("Funcionário demitido, VÍNCULO não pode ser alterado")});
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
}

TEST_F(Consultas, ClassAndLevelArePickedForTheServantsPosition)
{
    abre();
    // Class and level start empty because a level depends on a class: with none given, the level
    // button is refused before a picker opens.
    TFrm_CadPessoal &w = editando({{"FUNCAO", "002"}, {"CLASSE", ""}, {"NIVEL", ""}});
    EXPECT_FALSE(runAction([&] { w.Consultas->SB_NivelClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{u("Classe não informada")});
    EXPECT_EQ(msgs.log().constLast().kind, 6);

    quandoModal<TFrm_NivelSalarial>([](TFrm_NivelSalarial &p) {
        EXPECT_EQ(p.LabelContrato->text(), "CLASSES");
        // Only the classes of position 002 are offered; the class A of position 009 is left out.
        EXPECT_EQ(coluna(p.Qry_Classe, "CODCLASSE"), (QStringList{"A", "B"}));
        ASSERT_TRUE(p.Qry_Classe.locate("CODCLASSE", "A"));
        p.BitBtn1Click();
    });
    w.Consultas->SB_ClasseClick();
    EXPECT_EQ(campo("CLASSE"), "A");
    // The label shows the first row of class A, whatever position it belongs to.
    EXPECT_EQ(w.ST_Classe->text(), "CLASSE A DOS SECRETARIOS");

    quandoModal<TFrm_NivelSalarial>([](TFrm_NivelSalarial &p) {
        EXPECT_EQ(p.LabelContrato->text(), "NIVEL");
        // The list is narrowed by the class just picked as well as by the position, so level II,
        // which belongs to class B, does not appear.
        EXPECT_EQ(coluna(p.Qry_Nivel, "CODNIVEL"), QStringList{"I"});
        p.BitBtn1Click();
    });
    w.Consultas->SB_NivelClick();
    EXPECT_EQ(campo("NIVEL"), "I");
    EXPECT_EQ(w.ST_Nivel->text(), "NIVEL I");

    // Closing without a choice writes nothing; confirming an empty list writes an empty code.
    quandoModal<TFrm_NivelSalarial>([](TFrm_NivelSalarial &p) { p.BitBtn2Click(); });
    w.Consultas->SB_NivelClick();
    EXPECT_EQ(campo("NIVEL"), "I");
    // Position 120 has no classes, so the picker opens on an empty list. Confirming it replaces
    // the A picked earlier with an empty code, unlike closing it, which leaves the record as it
    // was.
    DM_Cad->ApolloTabPessoalDOS.fieldByName("FUNCAO")->setValue("120");
    quandoModal<TFrm_NivelSalarial>([](TFrm_NivelSalarial &p) {
        EXPECT_TRUE(p.Qry_Classe.isEmpty());
        p.BitBtn1Click();
    });
    w.Consultas->SB_ClasseClick();
    EXPECT_EQ(campo("CLASSE"), "");
}

TEST_F(Consultas, TheSearchButtonSelectsTheServantChosen)
{
    abre();
    TFrm_CadPessoal &w = mostra();
    EXPECT_TRUE(w.Bt_Localizar->isVisibleTo(&w));
    EXPECT_FALSE(w.Consultas->SBCargo1->isEnabled()); // the pickers work on a record being edited
    quandoModal<TFrm_LocalizarFuncionario>([&](TFrm_LocalizarFuncionario &b) {
        EXPECT_EQ(b.EditPesquisa->maxLength(), 30);
        b.PageControl_Pesq->setCurrentWidget(b.TabSheet_Cont);
        b.campo("Ed_MATRICULA")->setText(matriculas[3]);
        b.completaMatriculaEPesquisa();
        b.Btn_Selecionar->click();
    });
    // The click returns only after the dialog has closed, so the checks below see the servant
    // already selected and the personnel table standing on his row.
    w.Bt_Localizar->click();
    EXPECT_EQ(w.MatriculaLocalizada, matriculas[3]);
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("MATRICULA")->asString(), matriculas[3]);
    EXPECT_FALSE(w.Bt_Localizar->isEnabled()); // the selection bar is locked while a servant is shown

    // Closed without a choice: nothing selected.
    w.Bt_RetornarClick();
    quandoModal<TFrm_LocalizarFuncionario>([](TFrm_LocalizarFuncionario &b) { b.BitBtn1Click(); });
    w.Consultas->Pes1Click();
    // The registration found the first time must not survive a search closed without a choice;
    // otherwise that servant would be selected again. The table stays closed as well.
    EXPECT_TRUE(w.MatriculaLocalizada.isEmpty());
    EXPECT_FALSE(DM_Cad->ApolloTabPessoalDOS.active());
}

} // namespace

#include "consultas_cadastro_test.moc"
