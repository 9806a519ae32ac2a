// The selection query, the documents query and the termination and year queries, built from a selection state
// on the demo month and run through the SQL layer; the rows they return are counted by hand from the table
// files.
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "reports/linhas_da_consulta.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>

namespace rp = krd::kinds;
namespace sel = krd::selection;

namespace {

// A personnel row as read straight from the table file, with its texts trimmed. The tests count
// these rows with plain C++ rules and compare the count with what the SQL returns.
struct Linha {
    QString matricula, sistema, lotacao, funcao, codesc, conta, obsPessoal;
    QDate admissao;
};

// The demo installation is created once and shared by the tests of this fixture, while each test
// opens its own connection. A test that changes a table therefore changes it for the tests after
// it, which is why several of them put rows back or remove the files they made.
class ConsultaSelecaoNaDemo : public ::testing::Test {
protected:
    static inline QTemporaryDir *dir = nullptr;
    static inline krd::DemoInstallation demo;
    sql::Connection db;

    static void SetUpTestSuite()
    {
        // The directory is held by pointer so that it can be deleted when the suite ends; a static
        // object would remove it only at program exit.
        dir = new QTemporaryDir;
        demo = krd::createDemoInstallation(dir->path());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { db.open(demo.databaseFolder); }

    rp::AmbienteSelecao ambiente(int opcaoRescisao = 1) const
    {
        return {demo.databaseFolder, demo.entidade, false, opcaoRescisao};
    }
    // Gives a fresh selection state on the demo month. GerarFiltro writes its pieces into the
    // state it receives, so a case that reused an old state would start with the pieces of the one
    // before.
    sel::SelectionState estado(const QString &tipo = QStringLiteral("LISTAGEM")) const
    {
        sel::SelectionState s;
        s.TipoRelatorio = tipo;
        s.periodo.ComboBoxMes = demo.mes;
        s.periodo.ComboBoxMesImp = demo.mes;
        s.periodo.Ano = QString::number(demo.ano);
        s.filtro.CheckBoxDemissao = true; // dismissed servants included unless a case says otherwise
        return s;
    }
    QString arquivo(const char *numero) const
    {
        // For entity 01 and month JAN, number 01 gives KRDD0101.JAN. In these tests 01 is the
        // personnel table and 02 the payroll.
        return xbase::resolvePath(demo.databaseFolder,
                                  QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + u'.' + demo.mes);
    }
    // The personnel rows of the month, read from the file.
    QList<Linha> pessoal() const
    {
        // The file is opened again on each call, so changes made during a test are seen. Record
        // numbers start at 1, and records marked as deleted still take up a number, so they are
        // skipped here and not left out of the range.
        auto t = xbase::Table::open(arquivo("01"));
        auto v = [&](int r, const char *c) { return t->value(r, t->fieldIndex(QLatin1String(c))); };
        QList<Linha> l;
        for (int r = 1; r <= t->recordCount(); ++r) {
            if (t->isDeleted(r))
                continue;
            l.append({v(r, "MATRICULA").toString().trimmed(), v(r, "SISTEMA").toString().trimmed(),
                      v(r, "LOTACAO").toString().trimmed(), v(r, "FUNCAO").toString().trimmed(),
                      v(r, "CODESC").toString().trimmed(), v(r, "CONTABANCO").toString().trimmed(),
                      v(r, "OBS").toString().trimmed(), v(r, "DTADMISSAO").toDate()});
        }
        return l;
    }
    // Applies the rule to the rows of the file and gives the count that the matching query must
    // return.
    int conta(const std::function<bool(const Linha &)> &regra) const
    {
        int n = 0;
        for (const Linha &l : pessoal())
            n += regra(l) ? 1 : 0;
        return n;
    }
    // Runs the text together with its parameters. Texts with an admission period contain :DIAINI
    // and :DIAFIM, so the text alone would not be enough.
    int linhas(const rp::ConsultaSelecao &c)
    {
        return int(db.select(c.sqlPessoal, c.parametros).rows.size());
    }
};

} // namespace

// Golden pieces of the filters; each text runs on the demo month and selects the servants a count of the
// personnel file expects.
TEST_F(ConsultaSelecaoNaDemo, FilterPiecesAreTheGoldenTextsAndSelectTheExpectedServants)
{
    const QList<Linha> todos = pessoal();
    ASSERT_GT(todos.size(), 10);
    QString secretaria;
    QString departamento;
    // Takes the first servant in a real department, one not ending in 000, and derives the
    // secretaria from it. The cases then work on codes the demo really has, whatever they are.
    for (const Linha &l : todos)
        if (!l.lotacao.endsWith(QLatin1String("000"))) {
            departamento = l.lotacao;
            secretaria = l.lotacao.left(3) + QStringLiteral("000");
            break;
        }
    ASSERT_FALSE(departamento.isEmpty());
    const QString escola = QStringLiteral("001");

    // Each case sets a filter, picks the condition piece to compare, gives its exact text, and
    // states the same rule in C++ for counting. The text and the count are checked separately, so
    // a piece can have the right wording and still be caught selecting the wrong rows.
    struct Caso {
        const char *nome;
        std::function<void(sel::FiltroSelecao &)> filtro;
        std::function<QString(const sel::CondicoesFiltro &)> peca;
        QString esperado;
        std::function<bool(const Linha &)> regra;
    };
    // For the whole secretaria only the first 29 characters are compared, since the list of
    // departments after them depends on the demo. The rule for bonds 135 also tests for an empty
    // bond, because contains is true for an empty text. The single department is read from
    // CondicaoSelecao, where the leading "and" has already become blanks.
    const QList<Caso> casos = {
        {"bonds 135", [](sel::FiltroSelecao &f) { f.CKVinculo = true, f.EditVinculo = QStringLiteral("135"); },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroVinculo; },
         QStringLiteral(" and ((SISTEMA='1') OR (SISTEMA='3') OR (SISTEMA='5'))"),
         [](const Linha &l) { return QStringLiteral("135").contains(l.sistema) && !l.sistema.isEmpty(); }},
        {"one bond", [](sel::FiltroSelecao &f) { f.CKVinculo = true, f.EditVinculo = QStringLiteral("2"); },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroVinculo; },
         QStringLiteral(" and ((SISTEMA='2'))"), [](const Linha &l) { return l.sistema == QLatin1String("2"); }},
        {"one department",
         [&](sel::FiltroSelecao &f) { f.CKLotacao = true, f.EdLot = departamento; },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoSelecao; },
         QStringLiteral("  (PESSOAL.LOTACAO='%1')").arg(departamento),
         [&](const Linha &l) { return l.lotacao == departamento; }},
        {"whole secretaria", [&](sel::FiltroSelecao &f) { f.CKLotacao = true, f.EdLot = secretaria; },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroLotacao.left(29); },
         QStringLiteral(" and  ( (PESSOAL.LOTACAO='%1").arg(secretaria.left(3)),
         [&](const Linha &l) { return l.lotacao.startsWith(secretaria.left(3)); }},
        {"position", [](sel::FiltroSelecao &f) { f.CKCargo = true, f.EdCargo = QStringLiteral("003"); },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroCargo; },
         QStringLiteral(" and (PESSOAL.FUNCAO='003')"), [](const Linha &l) { return l.funcao == QLatin1String("003"); }},
        {"school", [&](sel::FiltroSelecao &f) { f.CheckBoxEscola = true, f.EditEscola = escola; },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroEscola; },
         QStringLiteral(" and (CODESC like '001%')"), [&](const Linha &l) { return l.codesc.startsWith(escola); }},
        {"with account",
         [](sel::FiltroSelecao &f) { f.CkContaCorrente = true, f.CBContaCor = QStringLiteral("<>"); },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroConta; },
         QStringLiteral(" and ((CONTABANCO<>\"\")and(CONTABANCO<>\"00000000000000000000\"))"),
         [](const Linha &l) { return !l.conta.isEmpty() && l.conta != QLatin1String("00000000000000000000"); }},
        {"without account",
         [](sel::FiltroSelecao &f) { f.CkContaCorrente = true, f.CBContaCor = QStringLiteral("="); },
         [](const sel::CondicoesFiltro &c) { return c.CondicaoFiltroConta; },
         QStringLiteral(" and ((CONTABANCO IS NULL)or(CONTABANCO=\"\")or(CONTABANCO=\"00000000000000000000\"))"),
         [](const Linha &l) { return l.conta.isEmpty() || l.conta == QLatin1String("00000000000000000000"); }},
    };
    // A blank account (read as null) is one without an account.
    {
        // The inner block closes the table before the file is read again below. The account stays
        // blank in the shared demo after this test.
        auto t = xbase::Table::open(arquivo("01"));
        t->setValue(1, t->fieldIndex(QStringLiteral("CONTABANCO")), QVariant());
    }
    ASSERT_TRUE(pessoal().constFirst().conta.isEmpty());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        sel::SelectionState s = estado();
        caso.filtro(s.filtro);
        // GerarFiltro works in two directions: it returns the query texts and fills s.condicoes
        // with the pieces they are built from. The checks below read both.
        const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente());
        ASSERT_TRUE(c.ok()) << c.mensagem.toStdString();
        EXPECT_EQ(caso.peca(s.condicoes), caso.esperado);
        // The leading "and" of the first piece is gone; the text runs.
        EXPECT_FALSE(s.condicoes.CondicaoSelecao.trimmed().startsWith(QLatin1String("and"), Qt::CaseInsensitive));
        const int esperado = conta(caso.regra);
        EXPECT_EQ(linhas(c), esperado);
    }
}

TEST_F(ConsultaSelecaoNaDemo, TerminationRulesOrderingsAndNoWhereWithoutPieces)
{
    // Option 1 and no other piece: no WHERE line at all.
    sel::SelectionState s = estado(QStringLiteral("LIST_RESCISAO"));
    // With option 1 the termination piece is two blanks, not an empty text. It must count as no
    // condition, or the query would get a WHERE with nothing after it.
    rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente(1));
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(s.condicoes.CondicaoFiltroRescisao, QStringLiteral("  "));
    EXPECT_FALSE(c.sqlPessoal.contains(QLatin1String("WHERE")));
    EXPECT_TRUE(c.sqlPessoal.endsWith(QLatin1String("\n ORDER BY NOME")));
    EXPECT_EQ(linhas(c), pessoal().size());

    // Option 2: rule A asks for a paid termination, rule B for any.
    s = estado(QStringLiteral("ANALÍTICO"));
    // Option 2 depends on the kind of report: ANALÍTICO also asks for a net pay other than zero,
    // while FICHA_PESSOAL further down accepts any termination. The word is searched with LIKE
    // inside the payroll notes.
    c = rp::GerarFiltro(s, db, ambiente(2));
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(s.condicoes.CondicaoFiltroRescisao,
              QStringLiteral(" AND (FOLHA.OBS LIKE \"%RESCISAO%\")AND(FOLHA.LIQUIDO <> 0 )"));
    EXPECT_TRUE(s.condicoes.CondicaoFiltroPagamento.startsWith(
        QLatin1String(" AND ((LIQUIDO<>0)OR(REMUNTOT<>0)OR(SALARIO<>0)OR(VALAULAS<>0)or(")));
    s = estado(QStringLiteral("FICHA_PESSOAL"));
    c = rp::GerarFiltro(s, db, ambiente(2));
    EXPECT_EQ(s.condicoes.CondicaoFiltroRescisao, QStringLiteral(" AND (FOLHA.OBS LIKE \"%RESCISAO%\")"));
    EXPECT_TRUE(s.condicoes.CondicaoFiltroPagamento.isEmpty());
    // This kind gets the short payment condition, closed after four columns, where ANALÍTICO goes
    // on with a further alternative.
    s = estado(QStringLiteral("ABERTURACONTAPAGTOONLINE"));
    c = rp::GerarFiltro(s, db, ambiente(1));
    EXPECT_EQ(s.condicoes.CondicaoFiltroPagamento,
              QStringLiteral(" AND ((LIQUIDO<>0)OR(REMUNTOT<>0)OR(SALARIO<>0)OR(VALAULAS<>0)) "));
    // Another kind leaves the termination piece alone.
    s = estado(QStringLiteral("LISTAGEM"));
    c = rp::GerarFiltro(s, db, ambiente(0));
    EXPECT_TRUE(s.condicoes.CondicaoFiltroRescisao.isEmpty());

    // Orderings.
    struct Ordem {
        const char *tipo, *pessoal, *aux;
    };
    // The ordering is the last line of each text. For GERAGEFIP the two differ: the main query
    // sorts by admission date between the PIS number and the bond, and the auxiliary one leaves
    // the date out.
    for (const Ordem &o : {Ordem{"DIRF", " ORDER BY cpf", " ORDER BY cpf"},
                           Ordem{"LIST_TCMMA_SERVMUNIC", " ORDER BY LOTACAO, NOME", " ORDER BY LOTACAO, NOME"},
                           Ordem{"GERAGEFIP", " ORDER BY PESSOAL.PISPASEP, PESSOAL.DTADMISSAO,  PESSOAL.SISTEMA ",
                                 " ORDER BY PESSOAL.PISPASEP, PESSOAL.SISTEMA "}}) {
        SCOPED_TRACE(o.tipo);
        s = estado(QString::fromUtf8(o.tipo));
        c = rp::GerarFiltro(s, db, ambiente());
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(c.sqlPessoal.split(u'\n').last(), QString::fromUtf8(o.pessoal));
        EXPECT_EQ(c.sqlAuxPessoal.split(u'\n').last(), QString::fromUtf8(o.aux));
        EXPECT_GT(linhas(c), 0);
        // The copy keeps the parameters and swaps in the auxiliary text, so the same helper can
        // run it. Both queries must return the same number of rows.
        rp::ConsultaSelecao aux = c;
        aux.sqlPessoal = c.sqlAuxPessoal;
        EXPECT_EQ(linhas(aux), linhas(c));
    }
    s = estado(QStringLiteral("DIRF"));
    rp::GerarFiltro(s, db, ambiente());
    // The CPF piece belongs to the DIRF kind and drops both a null number and one made of eleven
    // zeros.
    EXPECT_EQ(s.condicoes.CondicaoFiltroCPF, QStringLiteral(" and (CPF IS NOT NULL)AND(CPF <>\"00000000000\")"));
}

// A note may carry a tag after the word, as in RESCISAO/1. The filters must still find the word,
// unlike the situation texts of the reports, which compare the whole note.
TEST_F(ConsultaSelecaoNaDemo, SituationWordsAreFoundInsideTaggedNotes)
{
    const QString alguem = pessoal().first().matricula;
    const QString outro = pessoal().at(1).matricula;
    // The changes go through a second connection. It is closed, and the first one releases its
    // tables, so that the next select reads the new notes.
    sql::Connection w(demo.databaseFolder);
    // The two words live in different tables: a termination is noted in the payroll, table 02, and
    // a dismissal in the personnel table, 01. One servant gets each, so the two rules are checked
    // apart.
    const QString folha = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes + u'"';
    const QString pes = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("01.") + demo.mes + u'"';
    w.exec(QStringLiteral("UPDATE ") + folha + QStringLiteral(" SET OBS = 'RESCISAO/1' WHERE MATRICULA = :M"),
           {{QStringLiteral("M"), alguem}});
    w.exec(QStringLiteral("UPDATE ") + pes + QStringLiteral(" SET OBS = 'DEMISSAO/2' WHERE MATRICULA = :M"),
           {{QStringLiteral("M"), outro}});
    w.close();
    db.releaseTables();
    // Collects the registrations found, from the first column of the selection. A set is enough,
    // as only presence matters here.
    auto matriculas = [&](const rp::ConsultaSelecao &c) {
        QSet<QString> m;
        const sql::Result r = db.select(c.sqlPessoal, c.parametros);
        for (const QVariantList &row : r.rows)
            m.insert(row.value(0).toString().trimmed());
        return m;
    };
    sel::SelectionState s = estado(QStringLiteral("LIST_RESCISAO"));
    s.filtro.CheckBoxDemissao = false;
    const QSet<QString> sem = matriculas(rp::GerarFiltro(s, db, ambiente(0)));
    EXPECT_FALSE(sem.contains(alguem)); // a tagged termination is still a termination
    EXPECT_FALSE(sem.contains(outro));  // and a tagged dismissal a dismissal
    s = estado(QStringLiteral("FICHA_PESSOAL"));
    const QSet<QString> so = matriculas(rp::GerarFiltro(s, db, ambiente(2)));
    EXPECT_TRUE(so.contains(alguem));

    // Put the rows back for the other tests.
    w.open(demo.databaseFolder);
    // The checks above do not stop the test when they fail, so the notes are blanked again in
    // either case and the tests that follow find the rows without these words.
    w.exec(QStringLiteral("UPDATE ") + folha + QStringLiteral(" SET OBS = '' WHERE MATRICULA = :M"),
           {{QStringLiteral("M"), alguem}});
    w.exec(QStringLiteral("UPDATE ") + pes + QStringLiteral(" SET OBS = '' WHERE MATRICULA = :M"),
           {{QStringLiteral("M"), outro}});
}

TEST_F(ConsultaSelecaoNaDemo, WarningsStopTheSelection)
{
    struct Caso {
        const char *nome;
        std::function<void(sel::SelectionState &)> muda;
        QString mensagem;
    };
    // The demo has no December, so DEZ stands for a month not opened. A ticked box without a value
    // and a mark nobody carries are both refused while the query is being built, each with its own
    // message. Registrations typed as one empty line count as none.
    const QList<Caso> casos = {
        {"month not opened", [](sel::SelectionState &s) { s.periodo.ComboBoxMes = QStringLiteral("DEZ"); },
         QStringLiteral("Mês não inicializado !!!")},
        {"ticked without value", [](sel::SelectionState &s) { s.filtro.CKCargo = true; },
         QStringLiteral("Existem Opções Selecionadas sem Especificação !!!")},
        {"ticked mark without value", [](sel::SelectionState &s) { s.filtro.CKBoxFunc = true; },
         QStringLiteral("Existem Opções Selecionadas sem Especificação !!!")},
        {"mark nobody carries",
         [](sel::SelectionState &s) {
             s.filtro.CKBoxFunc = true, s.filtro.CBFunM1 = QStringLiteral("ZQ"),
             s.filtro.LabelFuncMarcados = QStringLiteral("= ZQ");
         },
         QStringLiteral("Não Existem FUNCIONÁRIOS com a MARCA ZQ")},
        {"position mark nobody carries",
         [](sel::SelectionState &s) { s.filtro.CKCarMarc = true, s.filtro.CBCarM1 = QStringLiteral("ZQ"); },
         QStringLiteral("Não Existe CARGOS com a MARCA ZQ")},
        {"secretaria without departments",
         [](sel::SelectionState &s) { s.filtro.CKLotacao = true, s.filtro.EdLot = QStringLiteral("999000"); },
         QStringLiteral("Não Existem Registros a Serem Listados")},
        {"typed registrations without lines",
         [](sel::SelectionState &s) { s.filtro.RadioGroupMatUnica = 1, s.filtro.MemoMat = QStringList{QString()}; },
         QStringLiteral("Não Existem Registros a Serem Listados")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        sel::SelectionState s = estado();
        caso.muda(s);
        const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente());
        EXPECT_EQ(c.mensagem, caso.mensagem);
        // A refusal must leave the text empty, so that a caller who overlooks the message has no
        // query to run.
        EXPECT_TRUE(c.sqlPessoal.isEmpty());
    }
    // An empty result is told by the run.
    sel::SelectionState s = estado();
    s.filtro.CKLotacao = true;
    // 999999 does not end in 000, so it is a single department and the text can be built. That
    // nobody is in it shows only when the query runs, which is why this case goes through
    // abreSelecao, while 999000 above is refused earlier.
    s.filtro.EdLot = QStringLiteral("999999");
    const rp::SelecaoAberta a = rp::abreSelecao(s, db, ambiente());
    EXPECT_EQ(a.consulta.mensagem, QStringLiteral("Não Existem Registros a Serem Listados"));
    EXPECT_EQ(s.QtdRegistrosSelecao, 0);
}

// Puts each bad text into each field that takes typed input, five texts by eight fields, and
// expects all forty to be refused before any SQL exists.
TEST_F(ConsultaSelecaoNaDemo, TypedValuesWithQuotesOrStatementsSelectNothingAndChangeNoFile)
{
    // Joins the digests of four tables in a fixed order, so a change in any of them changes the
    // result. The files are read directly and not through the connection.
    auto hash = [&] {
        QByteArray h;
        for (const char *n : {"01", "02", "05", "06"}) {
            QFile f(arquivo(n));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            h += QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }
        return h;
    };
    const QByteArray antes = hash();
    const QString ruins[] = {QStringLiteral("001' OR '1'='1"), QStringLiteral("%"), QStringLiteral("1; DROP"),
                             QStringLiteral("'"), QStringLiteral("000001-9'); DELETE FROM x; --")};
    for (const QString &ruim : ruins) {
        SCOPED_TRACE(ruim.toStdString());
        const std::function<void(sel::SelectionState &)> campos[] = {
            [&](sel::SelectionState &s) { s.filtro.CheckBoxEscola = true, s.filtro.EditEscola = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKVinculo = true, s.filtro.EditVinculo = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKLotacao = true, s.filtro.EdLot = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKCargo = true, s.filtro.EdCargo = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKBoxFunc = true, s.filtro.CBFunM1 = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKLotMarc = true, s.filtro.CBLotM1 = ruim; },
            [&](sel::SelectionState &s) { s.filtro.CKCarMarc = true, s.filtro.CBCarM1 = ruim; },
            [&](sel::SelectionState &s) {
                // The first line is a valid registration. One bad line among good ones must refuse
                // the whole selection and not be skipped.
                s.filtro.RadioGroupMatUnica = 1, s.filtro.MemoMat = {pessoal().first().matricula, ruim};
            },
        };
        for (const auto &campo : campos) {
            sel::SelectionState s = estado();
            campo(s);
            const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente());
            EXPECT_FALSE(c.ok());
            // The stem "inválid" matches both the masculine and the feminine ending, so the fields
            // may word their messages differently.
            EXPECT_TRUE(c.mensagem.contains(QStringLiteral("inválid"))) << c.mensagem.toStdString();
            EXPECT_TRUE(c.sqlPessoal.isEmpty());
        }
    }
    // The comparison comes after all the combinations, so it covers the files against any
    // statement run along the way.
    EXPECT_EQ(hash(), antes);
}

TEST_F(ConsultaSelecaoNaDemo, TypedRegistrationsAndAdmissionPeriod)
{
    const QList<Linha> todos = pessoal();
    sel::SelectionState s = estado();
    s.filtro.RadioGroupMatUnica = 1;
    // The first registration has blanks around it and the last line is empty. The blanks are
    // trimmed and the empty line skipped, so two registrations reach the condition.
    s.filtro.MemoMat = {QStringLiteral(" ") + todos[0].matricula + QStringLiteral(" "), todos[3].matricula,
                        QString()};
    rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente());
    ASSERT_TRUE(c.ok()) << c.mensagem.toStdString();
    EXPECT_EQ(s.condicoes.CondicaoMatriculas,
              QStringLiteral(" (PESSOAL.matricula = '%1') or (PESSOAL.matricula = '%2')")
                  .arg(todos[0].matricula, todos[3].matricula));
    // The alternatives are joined by OR, so they need the outer parentheses; a condition added
    // later with AND would otherwise bind to the last registration alone.
    EXPECT_EQ(s.condicoes.CondicaoSelecao, u'(' + s.condicoes.CondicaoMatriculas + u')');
    EXPECT_EQ(s.condicoes.MatriculasSelecionadas, s.condicoes.CondicaoMatriculas);
    EXPECT_EQ(linhas(c), 2);

    // Admission period alone, then with a bond.
    QList<QDate> datas;
    for (const Linha &l : todos)
        datas << l.admissao;
    std::sort(datas.begin(), datas.end());
    // The range runs between the first and third quartile of the real admission dates, so it
    // includes some servants and normally leaves others out. Both ends are included, as in
    // BETWEEN.
    const QDate ini = datas[datas.size() / 4], fim = datas[datas.size() * 3 / 4];
    s = estado();
    // Each end of the period is given twice, as the typed text in ddMMyyyy and as a date. The test
    // keeps the two in step, as the state holds both.
    s.periodo.MaskEditDiaINI = ini.toString(QStringLiteral("ddMMyyyy"));
    s.periodo.MaskEditDiaFIM = fim.toString(QStringLiteral("ddMMyyyy"));
    s.periodo.DataDiaINI = ini;
    s.periodo.DataDiaFIM = fim;
    c = rp::GerarFiltro(s, db, ambiente());
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.sqlPessoal.contains(QLatin1String("\nWHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM)\n")));
    EXPECT_EQ(linhas(c), conta([&](const Linha &l) { return l.admissao >= ini && l.admissao <= fim; }));
    // With a bond added, the period comes first and the bond follows after AND. The bond piece has
    // lost its own leading "and", which explains the extra blanks in the expected text.
    s.filtro.CKVinculo = true;
    s.filtro.EditVinculo = QStringLiteral("1");
    c = rp::GerarFiltro(s, db, ambiente());
    EXPECT_TRUE(c.sqlPessoal.contains(
        QLatin1String("\nWHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM) AND   ((SISTEMA='1'))\n")));
    EXPECT_EQ(linhas(c), conta([&](const Linha &l) {
                  return l.admissao >= ini && l.admissao <= fim && l.sistema == QLatin1String("1");
              }));

    // A fragment a report appends is kept inside its own parentheses.
    s = estado();
    s.filtro.CKVinculo = true;
    s.filtro.EditVinculo = QStringLiteral("1");
    // AND binds tighter than OR. Without the added parentheses this would read as bond 1 and bond
    // 2, or bond 3, and return everyone with bond 3. Inside them no servant can match, since
    // nobody has bond 1 and at the same time 2 or 3.
    s.condicoes.CondicaoFiltroExtra = QStringLiteral(" and (SISTEMA='2') or (SISTEMA='3')");
    c = rp::GerarFiltro(s, db, ambiente());
    EXPECT_TRUE(s.condicoes.CondicaoSelecao.endsWith(QLatin1String(" AND ((SISTEMA='2') or (SISTEMA='3'))")));
    // Makes the zero below meaningful: if the demo had nobody with bond 3, the result would be
    // empty even without the parentheses.
    EXPECT_GT(conta([](const Linha &l) { return l.sistema == QLatin1String("3"); }), 0);
    EXPECT_EQ(linhas(c), 0);
}

TEST_F(ConsultaSelecaoNaDemo, TheListsOfColumnsAndTheCompanionQueries)
{
    sel::SelectionState s = estado();
    rp::AmbienteSelecao a = ambiente();
    a.eventosEstendidos = true;
    const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, a);
    ASSERT_TRUE(c.ok());
    // The text has one column a line, so single columns can be checked as list entries. An entry
    // must match to the last character, hence the blank after COD9.
    const QStringList l = c.sqlPessoal.split(u'\n');
    EXPECT_EQ(l.first(), QStringLiteral("SELECT PESSOAL.MATRICULA,"));
    EXPECT_TRUE(l.contains(QStringLiteral("FOLHA.COD9 ")));
    // Even with the extended events on, the main query stops at COD9. The events from 11 to 17
    // come through sqlNovosEventos and through the auxiliary query.
    EXPECT_FALSE(c.sqlPessoal.contains(QLatin1String("COD11")));
    const QString folha = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("02.") + demo.mes + u'"';
    const QString pes = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("01.") + demo.mes + u'"';
    // The last line is the ordering, so the tables stand one before it. The FULL JOIN keeps
    // servants who are in just one of the two tables, and a plain join would lose them.
    EXPECT_EQ(l.at(l.size() - 2), QStringLiteral("FROM ") + folha + QStringLiteral("  FOLHA FULL JOIN  ") + pes +
                                      QStringLiteral(" PESSOAL ON( PESSOAL.MATRICULA = FOLHA.MATRICULA)"));
    EXPECT_EQ(s.condicoes.SQLColunasVirgula, s.condicoes.SQLColunas + QStringLiteral(", "));
    EXPECT_TRUE(s.condicoes.SQLColunas.startsWith(s.condicoes.SQLColunasPessoal));
    EXPECT_TRUE(c.sqlNovosEventos.startsWith(QLatin1String("SELECT FOLHA.MATRICULA,\nFOLHA.COD11, ")));
    EXPECT_TRUE(c.sqlNovosEventos.endsWith(QStringLiteral("FOLHA.VALOR17 \nFROM  ") + folha + QStringLiteral("  FOLHA")));
    EXPECT_TRUE(c.sqlAuxPessoal.contains(QLatin1String("FOLHA.COD9 \n, FOLHA.COD11, \nFOLHA.PERC11, ")));
    // Every column of the selection has its name; CLASSE and NIVEL are there on any month.
    const sql::Result r = db.select(c.sqlPessoal);
    // The sum is 122 columns. A column added to the selection must be counted here as well.
    EXPECT_EQ(r.columns.size(), 1 + 36 + 2 + 1 + 82);
    EXPECT_GE(r.columnIndex(QStringLiteral("CLASSE")), 0);
    EXPECT_GE(r.columnIndex(QStringLiteral("NIVEL")), 0);
    // Both tables have an OBS column. The second one in the result gets the suffix _1, so a report
    // that asks for OBS reads the first.
    EXPECT_GE(r.columnIndex(QStringLiteral("OBS_1")), 0);
}

TEST_F(ConsultaSelecaoNaDemo, OlderMonthsWithoutClassAndLevelGiveBlankColumns)
{
    // A personnel table without CLASSE/NIVEL: a copy of the month under another month code without them.
    auto origem = xbase::Table::open(arquivo("01"));
    QList<xbase::FieldDef> campos;
    // The field list keeps the order of the original and leaves two fields out, so the positions
    // of later fields move.
    for (const xbase::FieldDef &f : origem->fields())
        if (f.name != QLatin1String("CLASSE") && f.name != QLatin1String("NIVEL"))
            campos << f;
    const QString pasta = demo.databaseFolder;
    const QString nome01 = QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.NOV");
    const QString nome02 = QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.NOV");
    {
        auto t = xbase::Table::create(pasta + nome01, campos);
        QList<QVariant> v;
        // Values are fetched by field name in the source table, because the same position no
        // longer means the same field in the copy.
        for (const xbase::FieldDef &f : campos)
            v << origem->value(1, origem->fieldIndex(f.name));
        // One personnel row is enough here. The payroll file is copied whole, so the joined result
        // also has payroll rows without a personnel row.
        t->append(v);
        ASSERT_TRUE(QFile::copy(arquivo("02"), pasta + nome02));
    }
    sel::SelectionState s = estado();
    s.periodo.ComboBoxMes = QStringLiteral("NOV");
    s.periodo.ComboBoxMesImp = QStringLiteral("NOV");
    const rp::SelecaoAberta a = rp::abreSelecao(s, db, ambiente());
    ASSERT_TRUE(a.consulta.ok()) << a.consulta.mensagem.toStdString();
    EXPECT_EQ(s.periodo.NomeMesSelecionado, QStringLiteral("NOVEMBRO"));
    // The column must exist in the result although the table lacks it. A report that looks it up
    // by name then finds an empty value and not a missing column.
    const int classe = int(a.colunas.indexOf(QStringLiteral("CLASSE")));
    ASSERT_GE(classe, 0);
    EXPECT_GE(a.colunas.indexOf(QStringLiteral("NIVEL")), 0);
    for (const QVariantList &row : a.linhas)
        EXPECT_TRUE(row.value(classe).toString().isEmpty());
    // The connection lets go of the tables before the files are removed, so the shared demo is
    // left with its own month.
    db.releaseTables();
    QFile::remove(pasta + nome01);
    QFile::remove(pasta + nome02);
}

TEST_F(ConsultaSelecaoNaDemo, DocumentsQueryHasItsNamedColumnsAndJoins)
{
    sel::SelectionState s = estado();
    // GerarFiltro must run first, since Selecao builds its text from the pieces left in the state.
    ASSERT_TRUE(rp::GerarFiltro(s, db, ambiente()).ok());
    rp::ConsultaSelecao d = rp::Selecao(s, ambiente());
    ASSERT_TRUE(d.ok());
    EXPECT_FALSE(d.sqlPessoal.contains(QLatin1String("WHERE"), Qt::CaseInsensitive));
    sql::Result r = db.select(d.sqlPessoal, d.parametros);
    // The names are checked by position because columns repeat across the joined tables: OBS is at
    // 35, OBS_1 at 50 and OBS_2 at 69. A column put in earlier would shift the rest and change
    // what a reader by position gets.
    ASSERT_EQ(r.columns.size(), 133);
    EXPECT_EQ(r.columns[35].name, QStringLiteral("OBS"));
    EXPECT_EQ(r.columns[38 + 12].name, QStringLiteral("OBS_1"));
    EXPECT_EQ(r.columns[38 + 13 + 13].name, QStringLiteral("NUMDEPIR_1"));
    EXPECT_EQ(r.columns[38 + 13 + 14].name, QStringLiteral("NUMDEPSF_1"));
    EXPECT_EQ(r.columns[38 + 13 + 18].name, QStringLiteral("OBS_2"));
    EXPECT_EQ(r.columns[132].name, QStringLiteral("COD9"));
    // Payroll rows with a personnel row; no complement → its columns empty.
    EXPECT_EQ(int(r.rows.size()), pessoal().size());

    // Typed registrations, without and with a date range; none typed → the warning.
    const QList<Linha> todos = pessoal();
    s.filtro.RadioGroupMatUnica = 1;
    // The empty line between the two registrations is skipped, so two rows come back.
    s.filtro.MemoMat = {todos[1].matricula, QString(), todos[2].matricula};
    d = rp::Selecao(s, ambiente());
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(db.select(d.sqlPessoal, d.parametros).rows.size(), 2);
    s.periodo.MaskEditDiaINI = QStringLiteral("01011900");
    s.periodo.MaskEditDiaFIM = QStringLiteral("01011900");
    // A period of one day in 1900 matches nobody. It shows that the date condition applies on top
    // of the typed registrations, as the two rows from before disappear.
    s.periodo.DataDiaINI = s.periodo.DataDiaFIM = QDate(1900, 1, 1);
    d = rp::Selecao(s, ambiente());
    EXPECT_TRUE(d.sqlPessoal.endsWith(QLatin1String(") AND(DTADMISSAO BETWEEN :DIAINI AND :DIAFIM)")));
    EXPECT_EQ(db.select(d.sqlPessoal, d.parametros).rows.size(), 0);
    s.filtro.MemoMat = {QString()};
    EXPECT_EQ(rp::Selecao(s, ambiente()).mensagem, QStringLiteral("Não Existem Registros selecionados!!! "));

    // Filters with a date range: the admission condition and the filter pieces.
    s = estado();
    s.filtro.CKVinculo = true;
    s.filtro.EditVinculo = QStringLiteral("1");
    s.periodo.MaskEditDiaINI = QStringLiteral("01011900");
    s.periodo.MaskEditDiaFIM = QStringLiteral("31122100");
    s.periodo.DataDiaINI = QDate(1900, 1, 1);
    s.periodo.DataDiaFIM = QDate(2100, 12, 31);
    // The filter changed, so the pieces must be built again before Selecao is called; otherwise it
    // would work with the earlier ones.
    ASSERT_TRUE(rp::GerarFiltro(s, db, ambiente()).ok());
    d = rp::Selecao(s, ambiente());
    // The period from 1900 to 2100 is wide enough for any admission in the demo, so the count
    // depends on the bond alone. Here the bond piece keeps its own "and", unlike in the main
    // selection.
    EXPECT_TRUE(d.sqlPessoal.endsWith(
        QLatin1String("\nWHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM)  and ((SISTEMA='1'))")));
    EXPECT_EQ(int(db.select(d.sqlPessoal, d.parametros).rows.size()),
              conta([](const Linha &l) { return l.sistema == QLatin1String("1"); }));
}

TEST_F(ConsultaSelecaoNaDemo, TerminationPeriodAndQueryText)
{
    sel::SelectionState s = estado();
    ASSERT_TRUE(rp::GerarFiltro(s, db, ambiente()).ok());
    const bool temTabela = rp::existeArquivo(demo.databaseFolder,
                                             QStringLiteral("krdd") + demo.entidade + QStringLiteral("28.DBF"));
    // Without the termination table the query is refused with a message and its type, and nothing
    // is left to check, so the test ends here.
    if (!temTabela) {
        const rp::ConsultaRescisao r = rp::AbreRescisao_ComDadosPessoais(s, ambiente());
        EXPECT_EQ(r.mensagem, QStringLiteral("Tabela de Rescisão"));
        EXPECT_EQ(r.tipoMensagem, 6);
        return;
    }
    struct Caso {
        const char *inicial, *final_, *ano;
        QDate inicio, fim;
        const char *mensagem;
    };
    // The period runs from the first day of the initial month to the last day of the final one.
    // February ends on the 28th in 2007 and on the 29th in 2008. March to February of the same
    // year is refused, not taken as running into the next year.
    for (const Caso &c : {Caso{"JAN", "JAN", "2007", QDate(2007, 1, 1), QDate(2007, 1, 31), ""},
                          Caso{"MAR", "DEZ", "2007", QDate(2007, 3, 1), QDate(2007, 12, 31), ""},
                          Caso{"FEV", "FEV", "2007", QDate(2007, 2, 1), QDate(2007, 2, 28), ""},
                          Caso{"JAN", "FEV", "2008", QDate(2008, 1, 1), QDate(2008, 2, 29), ""},
                          Caso{"MAR", "FEV", "2007", {}, {}, "O mês inicial é maior que o Final"}}) {
        SCOPED_TRACE(c.inicial + std::string("-") + c.final_);
        // Works on a copy, so the months of one case do not reach the next or the final check,
        // which uses s.
        sel::SelectionState t = s;
        t.periodo.ComboBoxMesInicial = QString::fromLatin1(c.inicial);
        // The initial month is given by its three letters and the final one by its number, so the
        // final month has to be converted first.
        t.periodo.NumeroMesSelecionado = sel::monthNumber(QString::fromLatin1(c.final_));
        t.periodo.Ano = QString::fromLatin1(c.ano);
        const rp::ConsultaRescisao r = rp::AbreRescisao_ComDadosPessoais(t, ambiente());
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        if (!r.ok()) {
            // A refused period gives no query lines and the dates are not looked at, so the loop
            // moves on.
            EXPECT_TRUE(r.mm_Aux.isEmpty());
            continue;
        }
        EXPECT_EQ(r.inicio, c.inicio);
        EXPECT_EQ(r.fim, c.fim);
        EXPECT_EQ(r.mm_Aux.size(), 3);
        EXPECT_EQ(r.mm_Aux.last(), QStringLiteral(" ORDER BY NOME"));
    }
    // The text runs on the demo with its period.
    const rp::ConsultaRescisao r = rp::AbreRescisao_ComDadosPessoais(s, ambiente());
    ASSERT_TRUE(r.ok());
    // The call also writes to the state: the condition left by GerarFiltro is now the one for
    // terminations. A caller who needs the earlier selection again must build it again.
    EXPECT_EQ(s.condicoes.CondicaoSelecao, QStringLiteral("(FOLHA.OBS LIKE '%RESCISAO%')"));
    // The two names must be the ones used in the text, DIAINI1 and DIAFIM1; they differ from the
    // DIAINI and DIAFIM of the selection query.
    EXPECT_NO_THROW(db.select(r.mm_Aux.join(u'\n'), {{QStringLiteral("DIAINI1"), r.inicio},
                                                     {QStringLiteral("DIAFIM1"), r.fim}}));
}

TEST_F(ConsultaSelecaoNaDemo, YearQueriesOfTheExistingMonthsOnly)
{
    sel::SelectionState s = estado();
    s.filtro.RadioGroupMatUnica = 0;
    s.filtro.MemoMat = {QStringLiteral("000001-9")};
    // Registrations are present while the option for typed ones is off. This is not refused but
    // asked back as a question, so pergunta and not mensagem must be looked at. The reverse, the
    // option on without any registration, is refused with a message.
    rp::ConsultaAno a = rp::totalizarano(s, ambiente(), 1);
    EXPECT_EQ(a.pergunta, QStringLiteral("Existe Seleção Individual, Continuar?"));
    s.filtro.RadioGroupMatUnica = 1;
    s.filtro.MemoMat = {};
    EXPECT_EQ(rp::totalizarano(s, ambiente(), 1).mensagem, QStringLiteral("Não Existe Seleção!!!"));

    const QList<Linha> todos = pessoal();
    s.filtro.MemoMat = {todos[0].matricula, todos[5].matricula};
    a = rp::totalizarano(s, ambiente(), 1);
    ASSERT_TRUE(a.mensagem.isEmpty());
    // monthNumber gives the number as text counted from one, while the array counts from zero: JAN
    // is 01 and uses index 0.
    const int mes = sel::monthNumber(demo.mes).toInt() - 1;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // A month without its table has no text: its query is closed, never left on an earlier run.
        EXPECT_EQ(a.meses[size_t(i)].isEmpty(), i != mes);
    }
    EXPECT_EQ(db.select(a.meses[size_t(mes)]).rows.size(), 2);
    // With 0 as the last argument each servant of the month comes back, although two registrations
    // are still typed; with 1 above it was just those two.
    a = rp::totalizarano(s, ambiente(), 0);
    EXPECT_EQ(int(db.select(a.meses[size_t(mes)]).rows.size()), todos.size());
}

// The selection of every servant of a 50,000-servant month, opened as the selection window opens it: the
// texts built, the selection query opened on them, the row count taken and the cursor on the first row. Run
// with KRD_DESEMPENHO=1 (making the demo takes a while); KRD_DESEMPENHO_DETALHE=1 prints further figures.
TEST(ConsultaSelecaoDesempenho, FiftyThousandServantsOpenInUnderASecond)
{
    if (qEnvironmentVariableIsEmpty("KRD_DESEMPENHO"))
        GTEST_SKIP() << "set KRD_DESEMPENHO=1";
    QTemporaryDir dir;
    krd::DemoOptions o;
    o.servants = 50000;
    // A fixed root lets a demo made once be used again in later runs. By default it goes to a
    // temporary directory and is made anew each time.
    const QString raiz = qEnvironmentVariable("KRD_DESEMPENHO_RAIZ", dir.path());
    krd::DemoInstallation demo;
    // An existing folder is taken as it is, with entity 01 and month JAN assumed. If it was made
    // with another number of servants, the count check further down fails.
    if (QFileInfo::exists(krd::demoDatabaseFolder(raiz))) {
        demo.databaseFolder = krd::demoDatabaseFolder(raiz);
        demo.entidade = QStringLiteral("01");
        demo.mes = QStringLiteral("JAN");
    } else {
        demo = krd::createDemoInstallation(raiz, o);
    }
    const bool detalhe = qEnvironmentVariableIsSet("KRD_DESEMPENHO_DETALHE");
    const rp::AmbienteSelecao amb{demo.databaseFolder, demo.entidade, false, 1};
    sql::Connection db(demo.databaseFolder);
    sel::SelectionState s;
    s.TipoRelatorio = QStringLiteral("LISTAGEM");
    s.periodo.ComboBoxMes = demo.mes;
    s.filtro.CheckBoxDemissao = true;
    sql::Query q(&db, QStringLiteral("Qry_Pessoal"));
    QElapsedTimer t;
    // The clock starts after the connection is open and covers building the texts, opening the
    // query, counting and going to the first row. Creating the demo is not included.
    t.start();
    const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, amb);
    ASSERT_TRUE(c.ok()) << c.mensagem.toStdString();
    rp::preparaConsulta(q, c.sqlPessoal, c.parametros);
    q.open();
    s.QtdRegistrosSelecao = q.recordCount();
    q.first();
    const qint64 ms = t.elapsed();
    std::printf("selection of %d servants: %lld ms\n", s.QtdRegistrosSelecao, ms);
    EXPECT_EQ(s.QtdRegistrosSelecao, 50000);
    EXPECT_LT(ms, 1000);

    // The query's rows are the rows of the statement stepped row by row (ordered by SQLite's own sorter),
    // value for value, read as a report reads them; so are the rows of the selection read whole.
    t.restart();
    // abreSelecao fills in the state it is given, so it gets a copy and the count checked above
    // stays as it was.
    sel::SelectionState s2 = s;
    const rp::SelecaoAberta a = rp::abreSelecao(s2, db, amb);
    if (detalhe)
        std::printf("the same rows as Qt values (abreSelecao): %lld ms\n", t.elapsed());
    // Steps through the same text as a third reading, beside the cursor and abreSelecao. The sizes
    // are compared first, because the loop further down indexes all three by the same row number.
    sql::Statement passo = db.prepare(c.sqlPessoal);
    passo.bindAll(c.parametros);
    QList<QVariantList> linhas;
    while (passo.next())
        linhas.append(passo.row());
    ASSERT_EQ(linhas.size(), q.recordCount());
    ASSERT_EQ(a.linhas.size(), q.recordCount());
    ASSERT_EQ(a.colunas.size(), q.fieldCount());
    t.restart();
    qsizetype lidos = 0;
    // Reads one column in ten from each row. Counting the valid values gives the figure printed
    // next to the time.
    for (q.first(); !q.eof(); q.next())
        for (int f = 0; f < q.fieldCount(); f += 10)
            lidos += q.field(f)->value().isValid();
    if (detalhe)
        std::printf("every tenth column of every row read through the cursor: %lld ms (%lld values)\n",
                    t.elapsed(), qlonglong(lidos));
    int r = 0;
    // r moves together with the cursor, so row r of both lists must be the cursor's current row.
    // This also compares the order of the rows and not just their content.
    for (q.first(); !q.eof(); q.next(), ++r)
        for (int f = 0; f < q.fieldCount(); ++f) {
            const QVariant v = q.field(f)->value();
            const QVariant &esperado = linhas[r][f];
            const QVariant &lida = a.linhas[r][f];
            // The type is compared as well as the value, because QVariant treats numbers of
            // different types as equal: an int 1 equals a 64-bit 1. A difference in type would
            // otherwise go unseen.
            ASSERT_TRUE(v.typeId() == esperado.typeId() && v == esperado)
                << "row " << r << " column " << a.colunas[f].toStdString();
            ASSERT_TRUE(lida.typeId() == esperado.typeId() && lida == esperado)
                << "abreSelecao, row " << r << " column " << a.colunas[f].toStdString();
        }

    if (detalhe) {
        // These table names are written out for entity 01 and January, matching the demo used
        // here. The figures are printed for comparison and checked against nothing.
        for (const char *texto :
             {"SELECT COUNT(*) FROM \"KRDD0101.JAN\"", "SELECT * FROM \"KRDD0101.JAN\"",
              "SELECT * FROM \"KRDD0102.JAN\"",
              "SELECT * FROM \"KRDD0102.JAN\" F JOIN \"KRDD0101.JAN\" P ON P.MATRICULA = F.MATRICULA"}) {
            t.restart();
            db.select(QString::fromLatin1(texto));
            std::printf("%s: %lld ms\n", texto, t.elapsed());
        }
    }
}

TEST_F(ConsultaSelecaoNaDemo, MarksSelectOrExcludeTheirCarriers)
{
    EXPECT_TRUE(rp::existeArquivo(demo.databaseFolder,
                                  QStringLiteral("krdd") + demo.entidade + QStringLiteral("28.DBF")));
    const QList<Linha> todos = pessoal();
    // Two servants in the middle of the file get the mark. The expected texts name a before b, the
    // order in which they stand in the file.
    const QString a = todos[2].matricula, b = todos[7].matricula;
    const QString pes = QStringLiteral("\"KRDD") + demo.entidade + QStringLiteral("01.") + demo.mes + u'"';
    {
        // The inner block closes this connection before the fixture's own one releases its tables
        // and reads the new notes.
        sql::Connection w(demo.databaseFolder);
        for (const QString &m : {a, b})
            w.exec(QStringLiteral("UPDATE ") + pes + QStringLiteral(" SET OBS = 'X QA' WHERE MATRICULA = :M"),
                   {{QStringLiteral("M"), m}});
    }
    db.releaseTables();
    sel::SelectionState s = estado();
    s.filtro.CKBoxFunc = true;
    // The mark is looked for inside the note, here "X QA". The operator comes from the label text:
    // "= QA" selects the carriers and "<> QA" excludes them.
    s.filtro.CBFunM1 = QStringLiteral("QA");
    s.filtro.LabelFuncMarcados = QStringLiteral("= QA");
    rp::ConsultaSelecao c = rp::GerarFiltro(s, db, ambiente());
    ASSERT_TRUE(c.ok()) << c.mensagem.toStdString();
    // The mark is turned into a list of registrations before the query is built. Selecting joins
    // equal signs with or; excluding must join unequal signs with and, since with or each servant
    // would pass.
    EXPECT_EQ(s.condicoes.CondicaoFiltroFuncionarioMarca,
              QStringLiteral(" and((MATRICULA='%1')or(MATRICULA='%2'))").arg(a, b));
    EXPECT_EQ(linhas(c), 2);
    s.filtro.LabelFuncMarcados = QStringLiteral("<> QA");
    c = rp::GerarFiltro(s, db, ambiente());
    EXPECT_EQ(s.condicoes.CondicaoFiltroFuncionarioMarca,
              QStringLiteral(" and((MATRICULA<>'%1')and(MATRICULA<>'%2'))").arg(a, b));
    EXPECT_EQ(linhas(c), todos.size() - 2);

    sql::Connection w(demo.databaseFolder);
    // Blanks the notes again, so that the mark QA does not remain in the demo shared with the
    // other tests.
    for (const QString &m : {a, b})
        w.exec(QStringLiteral("UPDATE ") + pes + QStringLiteral(" SET OBS = '' WHERE MATRICULA = :M"),
               {{QStringLiteral("M"), m}});
}

// The selection window hands the sheet and the payslips the selected rows by their record numbers: read back
// one by one, they are the selection's rows in its order, column for column, for a servant of both tables, of
// the personnel table alone and of the payroll table alone; a record deleted since is a row the source lacks.
TEST(ConsultaSelecaoPorRegistro, RowsReadByTheirRecordNumbersAreTheSelectionsRows)
{
    // This test has an installation of its own, because it appends rows and deletes one, which
    // would upset the counts of the fixture's tests.
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    auto arquivo = [&](const char *numero) {
        return xbase::resolvePath(demo.databaseFolder,
                                  QStringLiteral("KRDD") + demo.entidade + QLatin1String(numero) + u'.' + demo.mes);
    };
    {
        // A personnel row without its payroll row, and a payroll row of nobody.
        auto p = xbase::Table::open(arquivo("01"));
        // A copy of the first record with another registration fills the remaining fields with
        // plausible values. 990001 then stands in the personnel table alone and 990002 in the
        // payroll alone. Both tables are closed before the connection opens.
        QList<QVariant> linha = p->record(1);
        linha[p->fieldIndex(QStringLiteral("MATRICULA"))] = QStringLiteral("990001");
        linha[p->fieldIndex(QStringLiteral("NOME"))] = QStringLiteral("AAA SEM FOLHA");
        p->append(linha);
        auto f = xbase::Table::open(arquivo("02"));
        QList<QVariant> folha = f->record(1);
        folha[f->fieldIndex(QStringLiteral("MATRICULA"))] = QStringLiteral("990002");
        f->append(folha);
    }
    sql::Connection db(demo.databaseFolder);
    // Runs with and without dismissed servants, since that choice changes the condition and with
    // it which rows and keys are returned.
    for (const bool demitidos : {true, false}) {
        SCOPED_TRACE(demitidos);
        sel::SelectionState s;
        s.TipoRelatorio = QStringLiteral("FOLHA");
        s.periodo.ComboBoxMes = demo.mes;
        s.periodo.ComboBoxMesImp = demo.mes;
        s.periodo.Ano = QString::number(demo.ano);
        s.filtro.CheckBoxDemissao = demitidos;
        const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, {demo.databaseFolder, demo.entidade, false, 1});
        ASSERT_TRUE(c.ok()) << c.mensagem.toStdString();
        ASSERT_FALSE(c.sqlChaves.isEmpty());
        // These are the full rows of the selection, read in one go. They are the reference for the
        // rows that the source fetches one at a time.
        const rp::LinhasSelecionadas todas =
            rp::LinhasSelecionadas::deResultado(db.select(c.sqlPessoal, c.parametros));
        // Holds what a later reader needs: the keys of the selected rows and three statements, one
        // each for a servant in both tables, in personnel alone and in payroll alone. It is shared
        // by pointer, so the source can use it without a copy of the keys.
        auto feita = std::make_shared<rp::SelecaoFeita>();
        feita->texto = s.condicoes.SQLSelecao;
        feita->parametros = c.parametros;
        feita->chaves = rp::LinhasSelecionadas::deConsulta(db, c.sqlChaves, c.parametros);
        feita->sqlLinhaAmbos = c.sqlLinhaAmbos;
        feita->sqlLinhaPessoal = c.sqlLinhaPessoal;
        feita->sqlLinhaFolha = c.sqlLinhaFolha;
        ASSERT_EQ(feita->chaves.size(), todas.size());
        std::vector<qsizetype> ordem(size_t(todas.size()));
        // The order is a list of positions in the keys. Filled with 0, 1, 2 and so on, it keeps
        // the selection's order, so row i of the source can be compared with row i of the
        // reference.
        std::iota(ordem.begin(), ordem.end(), qsizetype(0));
        const krd::reports::LinhasPorRegistro fonte(db, feita, ordem);
        ASSERT_EQ(fonte.size(), todas.size());
        QSet<QString> lados;
        for (qsizetype i = 0; i < todas.size(); ++i) {
            ASSERT_FALSE(fonte.falta(i)) << i;
            EXPECT_EQ(fonte.mapa(i), todas.mapa(i)) << i;
            // The name is asked for once in lower and once in upper case; both must find the same
            // column.
            EXPECT_EQ(fonte.texto(i, QStringLiteral("nome")), todas.texto(i, QStringLiteral("NOME"))) << i;
            // RP is the record number in the personnel table and RF the one in the payroll, null
            // when the servant is not in that table. The pair is noted as two digits: 11 for both,
            // 10 for personnel alone, 01 for payroll alone.
            lados << QStringLiteral("%1%2").arg(feita->chaves.valor(i, QStringLiteral("RP")).isNull() ? 0 : 1)
                         .arg(feita->chaves.valor(i, QStringLiteral("RF")).isNull() ? 0 : 1);
        }
        EXPECT_TRUE(lados.contains(QStringLiteral("11")));
        // The set of all three kinds is demanded only with dismissed servants included. Without
        // them the test asks just for rows of both tables.
        if (demitidos) {
            EXPECT_EQ(lados, (QSet<QString>{QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("01")}));
        }
        EXPECT_FALSE(fonte.mudou());
    }

    // A record deleted after the selection: its row is one the source cannot give.
    sel::SelectionState s;
    s.TipoRelatorio = QStringLiteral("FOLHA");
    s.periodo.ComboBoxMes = demo.mes;
    s.periodo.Ano = QString::number(demo.ano);
    s.filtro.CheckBoxDemissao = true;
    const rp::ConsultaSelecao c = rp::GerarFiltro(s, db, {demo.databaseFolder, demo.entidade, false, 1});
    auto feita = std::make_shared<rp::SelecaoFeita>();
    feita->chaves = rp::LinhasSelecionadas::deConsulta(db, c.sqlChaves, c.parametros);
    feita->sqlLinhaAmbos = c.sqlLinhaAmbos;
    feita->sqlLinhaPessoal = c.sqlLinhaPessoal;
    feita->sqlLinhaFolha = c.sqlLinhaFolha;
    qsizetype ambos = 0; // a row of both tables
    // Looks for the first key with both record numbers. The size is tested first, so the search
    // stops at the end of the keys if there is none.
    while (ambos < feita->chaves.size() && (feita->chaves.valor(ambos, QStringLiteral("RP")).isNull() ||
                                            feita->chaves.valor(ambos, QStringLiteral("RF")).isNull()))
        ++ambos;
    // The row after it is needed too, as the one that must still be readable.
    ASSERT_LT(ambos + 1, feita->chaves.size());
    const qint64 rp0 = feita->chaves.valor(ambos, QStringLiteral("RP")).toLongLong();
    ASSERT_GT(rp0, 0);
    db.releaseTables();
    // RP is a record number, so it can be used directly to mark the record as deleted. The
    // connection released its tables first, so the source created below meets the changed file.
    xbase::Table::open(arquivo("01"))->setDeleted(int(rp0), true);
    // The source gets just two positions. Its row 0 is the deleted record and its row 1 the next
    // key, so one missing row must not stop the other from being read.
    const krd::reports::LinhasPorRegistro fonte(db, feita, {ambos, ambos + 1});
    EXPECT_TRUE(fonte.falta(0));
    EXPECT_FALSE(fonte.falta(1));
    EXPECT_TRUE(fonte.mudou());
}
