/*
 * Holds the typed reading of the closing's rows, made by JuncaoFechamento, to the SQL statement of
 * selecaoPorConsulta, which serves as the reference. The fixture makes a fresh demo installation
 * for each test; the first test edits its personnel, payroll and 13th tables into awkward cases,
 * lets go of them and runs the same requests through both selections. A request is opened once and
 * then asked for many combinations of departments and bonds. The second test covers tables the
 * typed reading declines, where only the statement answers.
 */
#include "payroll/selecao_fechamento.h"

#include "data/demo.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using krd::JuncaoFechamento;
using krd::LinhasFechamento;
using krd::PedidoFechamento;

// Month column, value column, month and numerosLidos keep their defaults; callers set them on the
// returned copy where a case wants them.
PedidoFechamento pedidoDe(const QString &pasta, const QString &pessoal, const QString &outra,
                          const QString &alias, const QStringList &colunas)
{
    PedidoFechamento p;
    p.pasta = pasta;
    p.pessoal = pessoal;
    p.outra = outra;
    p.aliasOutra = alias;
    p.colunasOutra = colunas;
    return p;
}

// Both selections give the same rows, in the same order, with the same values.
void comparaSelecoes(const LinhasFechamento &tipada, const LinhasFechamento &consulta,
                     const std::string &caso)
{
    // A failed ASSERT leaves only this helper, not the test, so the loops below never index two
    // results of different shape, while the caller goes on to its next case.
    ASSERT_EQ(tipada.colunas(), consulta.colunas()) << caso;
    ASSERT_EQ(tipada.size(), consulta.size()) << caso;
    for (qsizetype i = 0; i < tipada.size(); ++i)
        for (int c = 0; c < tipada.colunas().size(); ++c) {
            EXPECT_EQ(tipada.texto(i, c), consulta.texto(i, c))
                << caso << " row " << i << " " << tipada.colunas()[c].toStdString();
            EXPECT_EQ(tipada.numero(i, c), consulta.numero(i, c))
                << caso << " row " << i << " " << tipada.colunas()[c].toStdString();
        }
}

// dir is removed with the fixture, so a test may rewrite the tables without touching another's.
// The folder and table names are filled by SetUp.
class SelecaoFechamento : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    QString pasta, pessoal, folha, decimo;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), {40, 3, 2007});
        pasta = demo.databaseFolder;
        pessoal = "KRDD" + demo.entidade + "01." + demo.mes;
        folha = "KRDD" + demo.entidade + "02." + demo.mes;
        decimo = "KRDD" + demo.entidade + "14.D07";
    }
    std::unique_ptr<xbase::Table> abre(const QString &nome)
    {
        return xbase::Table::open(xbase::resolvePath(pasta, nome));
    }
};

TEST_F(SelecaoFechamento, TheTypedReadingSelectsWhatTheStatementSelects)
{
    // The tricky rows: dismissed servants (the marker among other words, in other letter case), deleted rows,
    // a registration with two payroll rows or two personnel rows, one without payroll, blank keys, a leading
    // blank, bonds and departments outside the conditions, blank numbers.
    QStringList matriculas;
    // Filled before the edits, so both lists hold the values as created. matriculas counts from 0
    // and table rows from 1: matriculas[10] is the registration of personnel row 11.
    QSet<QString> lotacoes;
    {
        auto p = abre(pessoal);
        const int mat = p->fieldIndex("MATRICULA"), obs = p->fieldIndex("OBS"),
                  sis = p->fieldIndex("SISTEMA"), lot = p->fieldIndex("LOTACAO");
        for (int r = 1; r <= p->recordCount(); ++r) {
            matriculas << p->value(r, mat).toString();
            lotacoes.insert(p->value(r, lot).toString());
        }
        p->setValue(1, obs, "FERIAS DEMISSAO");
        p->setValue(2, obs, "demissao em abril"); // another word: the marker is upper case
        p->setValue(3, obs, "XDEMISSAOX");
        p->setValue(4, obs, "DEMISSAO");
        p->setValue(5, obs, "R/INSS");
        // Lodged in a secretaria itself (the dismissed one too), out of order of name.
        for (const auto &[r, l] : {std::pair{25, "003000"}, std::pair{26, "001000"}, std::pair{27, "001000"},
                                   std::pair{1, "003000"}})
            p->setValue(r, lot, l);
        p->setDeleted(6, true);
        p->setValue(7, sis, QVariant());
        p->setValue(8, sis, "9");
        p->setValue(9, lot, QVariant());
        // A blank and the first seven characters of row 11's registration. Both tables get this
        // key, so the pair joins only if the leading blank is treated alike on the two sides.
        p->setValue(10, mat, " " + matriculas[10].left(7)); // the payroll's row 18 takes that key
        QList<QVariant> dobro = p->record(11);
        p->append(dobro); // the same registration twice
        QList<QVariant> sem = p->record(12);
        sem[mat] = "SEMFOLHA";
        p->append(sem);
        sem[mat] = QVariant(); // blank: never joins
        p->append(sem);
    }
    {
        auto f = abre(folha);
        const int mat = f->fieldIndex("MATRICULA"), liq = f->fieldIndex("LIQUIDO"),
                  obs = f->fieldIndex("OBS");
        // Maps a registration to its row, the last one if it repeats. It is built before the
        // appends, so the copies added below do not displace the originals.
        QHash<QString, int> linha;
        for (int r = 1; r <= f->recordCount(); ++r)
            linha.insert(f->value(r, mat).toString(), r);
        f->append(f->record(linha.value(matriculas[13]))); // two payroll rows
        f->setDeleted(linha.value(matriculas[14]), true);
        f->setValue(linha.value(matriculas[15]), liq, QVariant());
        f->setValue(linha.value(matriculas[16]), obs, "GESTANTE");
        QList<QVariant> vazia = f->record(linha.value(matriculas[17]));
        // Its counterpart is the blank personnel key appended above: two blanks face each other
        // and must not count as equal.
        vazia[mat] = QVariant();
        f->append(vazia);
        f->setValue(linha.value(matriculas[18]), mat, " " + matriculas[10].left(7));
    }
    {
        // The 13th: months and values around the conditions.
        auto d = abre(decimo);
        const int mat = d->fieldIndex("MATRICULA");
        QHash<QString, int> linha;
        for (int r = 1; r <= d->recordCount(); ++r)
            linha.insert(d->value(r, mat).toString(), r);
        // Finds the servant's 13th row or adds one. Rows start at 1, so the 0 that QHash::value
        // gives for an unknown key means there is none; append returns the number of the new row.
        const auto grava = [&](int i, std::initializer_list<std::pair<const char *, QVariant>> v) {
            int r = linha.value(matriculas[i]);
            if (!r) {
                r = d->append({});
                d->setValue(r, mat, matriculas[i]);
            }
            for (const auto &[c, x] : v)
                d->setValue(r, d->fieldIndex(c), x);
        };
        // The requests below ask for month 3, so months 3 and 4 try that condition, and 100, 0.01,
        // 0, -5 and blank try the value on both sides of zero. matriculas[24] has the advance's
        // month but a blank FGTS13B.
        grava(20, {{"MESADIANT", 3}, {"ADIANTA13", 100.0}, {"FGTS13B", 3}, {"SALARIO13", 900.0}});
        grava(21, {{"MESADIANT", 4}, {"ADIANTA13", 100.0}, {"FGTS13B", 4}, {"SALARIO13", 900.0}});
        grava(22, {{"MESADIANT", 3}, {"ADIANTA13", 0.0}, {"FGTS13B", 3}, {"SALARIO13", -5.0}});
        grava(23, {{"MESADIANT", QVariant()},
                   {"ADIANTA13", QVariant()},
                   {"FGTS13B", 3},
                   {"SALARIO13", QVariant()}});
        grava(24, {{"MESADIANT", 3}, {"ADIANTA13", 0.01}, {"FGTS13B", QVariant()}, {"SALARIO13", 0.01}});
        grava(1, {{"MESADIANT", 3}, {"ADIANTA13", 50.0}}); // dismissed
    }

    QStringList todas(lotacoes.begin(), lotacoes.end());
    todas.sort();
    ASSERT_GE(todas.size(), 2);
    // The third group is out of order and names a department twice: neither may make the two
    // selections differ. It reads todas[1], hence the size check above.
    const QList<QStringList> grupos = {todas, {todas[0]}, {todas[1], todas[0], todas[1]}, {"999999"}};
    const QStringList vinculos = {"12", "3", "4", "123456789", "9"};

    PedidoFechamento normal = pedidoDe(pasta, pessoal, folha, "KRDD" + demo.entidade + "02",
                                       {"LIQUIDO", "REMUNTOT", "SALARIO", "OBS", "VALOR1", "COD1", "DIAS"});
    normal.numerosLidos = {"LIQUIDO", "SALARIO"}; // the others when asked for
    const PedidoFechamento decimoBase =
        pedidoDe(pasta, pessoal, decimo, "DECIMO",
                 {"SALARIO13", "ADIANTA13", "MESADIANT", "FGTS13B", "LIQUIDO13", "DESCADIANT"});
    PedidoFechamento adiantamento = decimoBase, final13 = decimoBase, ate2006 = decimoBase;
    adiantamento.colunaMes = "MESADIANT";
    adiantamento.colunaValor = "ADIANTA13";
    adiantamento.mes = 3;
    final13.colunaMes = "FGTS13B";
    final13.colunaValor = "SALARIO13";
    final13.mes = 3;
    // No colunaMes here, so this request has a value condition alone.
    ate2006.colunaValor = "SALARIO13";

    sql::Connection db(pasta);
    int linhas = 0;
    for (const auto &[nome, pedido] : {std::pair{"normal", normal}, std::pair{"advance", adiantamento},
                                       std::pair{"final", final13}, std::pair{"up to 2006", ate2006}}) {
        // One opened join serves all 20 combinations of 4 groups and 5 bond lists, so anything a
        // selection left behind for the next one would show up as a difference.
        const auto juncao = JuncaoFechamento::abre(pedido);
        ASSERT_TRUE(juncao) << nome;
        for (const QStringList &g : grupos)
            for (const QString &v : vinculos) {
                const std::string caso =
                    std::string(nome) + " " + g.join(',').toStdString() + " bonds " + v.toStdString();
                const auto tipada = juncao->seleciona(pedido, g, v);
                ASSERT_TRUE(tipada) << caso;
                comparaSelecoes(*tipada, krd::selecaoPorConsulta(db, pedido, g, v), caso);
                linhas += int(tipada->size());
            }
    }
    // Two empty results also agree, so without this floor the 80 comparisons could pass having
    // selected nothing.
    EXPECT_GT(linhas, 50); // the cases select servants

    // The servants lodged in a secretaria, as the closing's report lists them.
    const auto lotados = JuncaoFechamento::abre(normal)->lotadosEmSecretaria();
    // The pattern takes departments ending in 000 and the inner join drops servants without
    // payroll; lotadosEmSecretaria has to give the same rows in this order, department first and
    // then name.
    const sql::Result r =
        db.select("SELECT PESSOAL.MATRICULA, PESSOAL.NOME, PESSOAL.LOTACAO, FOLHA.LIQUIDO FROM \"" + pessoal +
                  "\" PESSOAL INNER JOIN \"" + folha +
                  "\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) WHERE PESSOAL.LOTACAO LIKE "
                  "\"%000\" ORDER BY PESSOAL.LOTACAO, PESSOAL.NOME");
    ASSERT_EQ(lotados.size(), r.rows.size());
    // Rows 26 and 27 went to 001000, rows 25 and 1 to 003000. Row 1 has DEMISSAO in its notes and
    // still counts, so this list does not leave out the dismissed.
    EXPECT_EQ(lotados.size(), 4);
    for (qsizetype i = 0; i < lotados.size(); ++i) {
        EXPECT_EQ(lotados[i].matricula, r.rows[i].value(0).toString()) << i;
        EXPECT_EQ(lotados[i].nome, r.rows[i].value(1).toString()) << i;
        EXPECT_EQ(lotados[i].lotacao, r.rows[i].value(2).toString()) << i;
        EXPECT_EQ(lotados[i].liquido, r.rows[i].value(3).toDouble()) << i;
    }
    // The columns of both tables, the repeated name with its suffix.
    const LinhasFechamento s = *JuncaoFechamento::abre(normal)->seleciona(normal, todas, "123456789");
    EXPECT_GE(s.coluna("OBS_1"), 0);
    EXPECT_EQ(s.coluna("MATRICULA"), 0);
}

TEST_F(SelecaoFechamento, KeysOfOtherTypesAreSelectedByTheStatement)
{
    // A personnel table whose bond is a number: the statement compares it as a number.
    const QString p = QDir(pasta).filePath("PESSOAL.DBF"), f = QDir(pasta).filePath("FOLHA.DBF");
    {
        auto t = xbase::Table::create(p, {{"MATRICULA", xbase::FieldType::Character, 8},
                                          {"SISTEMA", xbase::FieldType::Numeric, 1},
                                          {"LOTACAO", xbase::FieldType::Character, 6},
                                          {"FUNCAO", xbase::FieldType::Character, 4},
                                          {"CPF", xbase::FieldType::Character, 11},
                                          {"OBS", xbase::FieldType::Character, 30}});
        t->append({"1", 1, "001001"});
        t->append({"2", 2, "001001"});
        auto u = xbase::Table::create(f, {{"MATRICULA", xbase::FieldType::Character, 8},
                                          {"LIQUIDO", xbase::FieldType::Numeric, 12, 2}});
        u->append({"1", 10.5});
        u->append({"2", 20.0});
    }
    const PedidoFechamento pedido = pedidoDe(pasta, "PESSOAL.DBF", "FOLHA.DBF", "FOLHA", {"LIQUIDO"});
    // Null is not a failure: it tells the caller that the typed reading does not take these tables
    // and the statement has to be used.
    EXPECT_EQ(JuncaoFechamento::abre(pedido), nullptr);
    sql::Connection db(pasta);
    const LinhasFechamento s = krd::selecaoPorConsulta(db, pedido, {"001001"}, "1");
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.numero(0, s.coluna("LIQUIDO")), 10.5);

    // A missing column fails as the statement does.
    const PedidoFechamento semColuna =
        pedidoDe(pasta, "PESSOAL.DBF", "FOLHA.DBF", "FOLHA", {"LIQUIDO", "SALARIO"});
    // The bond is numeric here too, yet the answer is an exception and not null: the missing
    // SALARIO is reported even for tables the typed reading would decline.
    EXPECT_THROW(JuncaoFechamento::abre(semColuna), std::exception);
    EXPECT_THROW(krd::selecaoPorConsulta(db, semColuna, {"001001"}, "1"), std::exception);
}

} // namespace
