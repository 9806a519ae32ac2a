// The SIM run's reads through the typed readers give the rows, values and order of the statements they stand
// for, on tables where a join or an order could go wrong: repeated and blank keys, rows without a match,
// deleted records, records out of order, texts beyond ASCII.
#include "files/sim/leitura_sim.h"

#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"

#include "linhas_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <span>
#include <thread>

using namespace krd::files;
using krd::testes::acrescentaLinhas;
using krd::testes::Row;

namespace {

// Every named value of two row lists: the same rows in the same order, each value of the same type.
void mesmasLinhas(const QList<RegistroSIM> &lidas, const QList<RegistroSIM> &consulta, const QStringList &colunas)
{
    // A fatal assertion leaves only this helper, not the test that called it. It is needed here
    // because the loop indexes both lists with the same i.
    ASSERT_EQ(lidas.size(), consulta.size());
    for (qsizetype i = 0; i < lidas.size(); ++i)
        for (const QString &c : colunas) {
            const QVariant &a = lidas[i].value(QStringView(c)), &b = consulta[i].value(QStringView(c));
            // Nullness is compared first and on its own, so a blank on one side only is reported
            // as such. The types are compared apart from the values because QVariant's equality
            // converts between numeric types: an int 1 equals a double 1.0.
            EXPECT_EQ(a.isNull(), b.isNull()) << "row " << i << ' ' << c.toStdString();
            if (!a.isNull() && !b.isNull()) {
                EXPECT_EQ(a.typeId(), b.typeId()) << "row " << i << ' ' << c.toStdString();
                EXPECT_EQ(a, b) << "row " << i << ' ' << c.toStdString() << ": " << a.toString().toStdString()
                                << " / " << b.toString().toStdString();
            }
        }
}

// Record numbers count from 1. The record is only marked, so the ones after it keep their numbers
// and several can be deleted by their original positions.
void apaga(const QString &pasta, const QString &tabela, int recno)
{
    xbase::Table::open(xbase::resolvePath(pasta, tabela))->setDeleted(recno, true);
}

// The items of a folder's tables as the typed read and the statement give them: the same, field by field.
void confereItens(sql::Connection &conexao)
{
    // Both ends belong to the period, as in the BETWEEN of the statement below: a suspension on 31
    // March counts, one on 1 April or 28 February does not.
    const QDate inicio(2007, 3, 1), fim(2007, 3, 31);
    const std::optional<ItensServidores> lidos = itensLidos(conexao, inicio, fim);
    ASSERT_TRUE(lidos.has_value());
    const ItensServidores consulta = itensPorConsulta(conexao, inicio, fim);
    // Equal numbers of registrations here, and equal item counts for each of the statement's
    // registrations in the loop, leave no room for one that only the typed read has.
    ASSERT_EQ(lidos->porMatricula.keys().size(), consulta.porMatricula.size());
    int linhas = 0, suspensos = 0;
    for (auto it = consulta.porMatricula.cbegin(); it != consulta.porMatricula.cend(); ++it) {
        const std::span<const ItemServidor> a = lidos->doServidor(it.key()),
                                            b = consulta.doServidor(it.key());
        ASSERT_EQ(a.size(), b.size()) << it.key().toStdString();
        // The map's value is a pair whose second part is the number of items of that registration,
        // so it has to agree with the length of the span doServidor() cuts out of the shared list.
        ASSERT_EQ(a.size(), size_t(it->second)) << it.key().toStdString();
        for (size_t i = 0; i < a.size(); ++i) {
            const ItemServidor &x = a[i], &y = b[i];
            // Any failure among the field comparisons is reported with the registration, item code
            // and act number, which together point to the item in the test data.
            SCOPED_TRACE(it.key().toStdString() + " " + y.CODITEM.toStdString() + " " + y.NUMEXPCON.toStdString());
            EXPECT_EQ(x.CODITEM, y.CODITEM);
            EXPECT_EQ(x.NUMEXPCON, y.NUMEXPCON);
            EXPECT_EQ(x.TIPEXPCON, y.TIPEXPCON);
            EXPECT_EQ(x.TIPEXPSUSP, y.TIPEXPSUSP);
            EXPECT_EQ(x.NUMEXPSUSP, y.NUMEXPSUSP);
            EXPECT_EQ(x.CODTCM, y.CODTCM);
            EXPECT_EQ(x.TIPDECRETO, y.TIPDECRETO);
            EXPECT_EQ(x.NUMDECRETO, y.NUMDECRETO);
            EXPECT_EQ(x.DATEXPCON, y.DATEXPCON);
            EXPECT_EQ(x.PUBEXPCON, y.PUBEXPCON);
            EXPECT_EQ(x.DATEXPSUSP, y.DATEXPSUSP);
            EXPECT_EQ(x.PUBEXPSUSP, y.PUBEXPSUSP);
            EXPECT_EQ(x.DATDECRETO, y.DATDECRETO);
            EXPECT_EQ(x.PUBDECRETO, y.PUBDECRETO);
            EXPECT_EQ(x.suspensoNoMes, y.suspensoNoMes);
            ++linhas;
            suspensos += y.suspensoNoMes ? 1 : 0;
        }
    }
    // Each K1 twice (two court rows), Ana's 20 twice and Bruno's once; the other codes join nothing. Each
    // item lies in one registration's place only.
    EXPECT_EQ(linhas, 11);
    EXPECT_EQ(lidos->itens.size(), size_t(linhas));
    EXPECT_EQ(consulta.itens.size(), size_t(linhas));
    // A20 on 15 March counts once, and A1 OUTRO on 31 March twice, because its code K1 joins two
    // court rows.
    EXPECT_EQ(suspensos, 3);
    // The suspensions are those the month's statement selects.
    const sql::Result doMes = conexao.select(
        QStringLiteral("SELECT Krdw9933.MATRICULA, Krdw9933.CODITEM, Krdw9933.NUMEXPCON, Krdw9910.CODTCM FROM "
                       "\"KRDW9933.DBF\" Krdw9933 LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (Krdw9910.CODIGO = "
                       "Krdw9933.CODITEM) WHERE (Krdw9910.STATUS = \"1\") AND (Krdw9933.DATEXPSUSP BETWEEN :DATAINI "
                       "AND :DATAFIM) ORDER BY Krdw9933.MATRICULA, Krdw9933.CODITEM"),
        {{QStringLiteral("DATAINI"), inicio}, {QStringLiteral("DATAFIM"), fim}});
    QStringList esperados, achados;
    for (const QVariantList &r : doMes.rows)
        esperados << r.value(0).toString() + u' ' + r.value(1).toString() + u' ' + r.value(2).toString() + u' ' +
                         r.value(3).toString();
    // The registrations are walked in ascending order with the blank one first, to follow the
    // statement's ORDER BY. Within a registration the typed read's own order has to match too: A20
    // with code 20, then A1 OUTRO with K1 and CODTCM 01, then with 02.
    for (const QString &m : {QString(), QStringLiteral("000001-1"), QStringLiteral("000002-2")})
        for (const ItemServidor &i : lidos->doServidor(m))
            if (i.suspensoNoMes)
                achados << m + u' ' + i.CODITEM + u' ' + i.NUMEXPCON + u' ' + i.CODTCM;
    EXPECT_EQ(achados, esperados);
}


// Each test gets an empty folder of its own and a context for entity 01 in March 2007, which is
// why the monthly tables it writes are named KRDD0101.MAR and KRDD0102.MAR. The order in a test is
// to write and mark the tables, call abre(), then read through c or db.
class LeituraSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        c.folder = pasta;
        c.entityCode = QStringLiteral("01");
        c.year = QStringLiteral("2007");
        c.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
    }

    // Kept apart from SetUp() so that a test can write its tables before the folder is opened.
    // Until it runs, c has no connection to read through.
    void abre()
    {
        db.open(pasta);
        c.connection = &db;
    }

    // Being the first member it is destroyed last, so the connection is gone before the folder is
    // removed.
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    // Its connection points at db, a member of the same fixture, so the pointer holds for as long
    // as the test runs.
    Context c;
};

TEST_F(LeituraSim, TheServantsAreThoseTheStatementSelects)
{
    // Only the registration, the name and the admission date vary. OBS is the same "X" for
    // everybody, which lets the checks below tell the personnel's OBS from the payroll's, read as
    // OBS_1.
    auto pessoa = [](const char *matricula, const char *nome, QDate admissao) {
        return Row{{"MATRICULA", matricula}, {"NOME", QString::fromUtf8(nome)}, {"CPF", "12345678909"},
                   {"LOTACAO", "010100"},   {"SISTEMA", "1"},                  {"DTADMISSAO", admissao},
                   {"DTNASC", QDate(1980, 1, 2)}, {"OBS", "X"}};
    };
    // Out of order; a registration twice among the personnel and twice in the payroll; a blank one; one
    // without a payroll row; one with a leading blank; deleted records on both sides.
    acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"),
                     {pessoa("000003-3", "CARLA", QDate(2007, 3, 1)), pessoa("000001-1", "ANA JOSÉ", QDate(2001, 1, 1)),
                      pessoa("000002-2", "APAGADO", QDate(2007, 3, 2)), pessoa("", "SEM MATRÍCULA", QDate()),
                      pessoa("000003-3", "CARLA 2", QDate(2007, 3, 31)), pessoa(" 00004-4", "DAVI", QDate(2007, 4, 1)),
                      pessoa("000002-2", "BRUNO", QDate(2007, 2, 28))});
    // Takes out APAGADO, so 000002-2 stands for BRUNO alone; a read that kept deleted records
    // would give an extra row in both passes, since that admission lies within March.
    apaga(pasta, QStringLiteral("KRDD0101.MAR"), 3);
    acrescentaLinhas(pasta, QStringLiteral("KRDD0102.MAR"),
                     {{{"MATRICULA", "000003-3"}, {"OBS", "PRIMEIRA"}},
                      {{"MATRICULA", "000001-1"}, {"OBS", "APAGADA"}},
                      {{"MATRICULA", "000003-3"}, {"OBS", "SEGUNDA"}},
                      {{"MATRICULA", ""}, {"OBS", "SEM MATRÍCULA"}},
                      {{"MATRICULA", "000002-2"}}});
    // With this payroll record gone, ANA has no match left and still has to appear once, with a
    // blank OBS_1.
    apaga(pasta, QStringLiteral("KRDD0102.MAR"), 2);
    abre();
    // The pass without a period has to come first: the period settings made in the second one are
    // not undone.
    for (const bool periodo : {false, true}) {
        SCOPED_TRACE(periodo ? "admission period" : "every servant");
        if (periodo) {
            // This text and the two dates together put the admission period into effect; with them
            // the result falls from eight rows to four.
            c.selection.condicoes.SQLSelecao = QStringLiteral("... BETWEEN :DIAINI AND :DIAFIM");
            c.selection.periodo.DataDiaINI = QDate(2007, 3, 1);
            c.selection.periodo.DataDiaFIM = QDate(2007, 3, 31);
        }
        // The first pass leaves "1 = 1" here, and with any condition set the typed read gives no
        // value.
        c.selection.condicoes.CondicaoSelecao.clear();
        const std::optional<QList<ServidorSIM>> lidos = servidoresLidos(c);
        ASSERT_TRUE(lidos.has_value());
        // A condition of the selection makes the statement select them.
        c.selection.condicoes.CondicaoSelecao = QStringLiteral("1 = 1");
        EXPECT_FALSE(servidoresLidos(c).has_value());
        const QList<ServidorSIM> consulta = ServidoresSIM(c);
        // Both CARLA records join both payroll rows of 000003-3, which makes four; the blank
        // registration, DAVI, ANA and BRUNO add one each, eight in all. In the period only the
        // CARLA records remain, admitted on its first and last day: four.
        EXPECT_EQ(consulta.size(), periodo ? 4 : 8);
        ASSERT_EQ(lidos->size(), consulta.size());
        if (!periodo) {
            // Blank registration, leading blank, then in code order; every payroll row a row.
            EXPECT_EQ(consulta.at(2).NOME, QString::fromUtf8("ANA JOSÉ"));
            EXPECT_EQ(consulta.at(2).DTADMISSAO, QDate(2001, 1, 1));
            // BRUNO's payroll row exists but has no OBS, so the text is blank although the join
            // found a match.
            EXPECT_EQ(consulta.at(3).OBS_1, QString());
            EXPECT_EQ(consulta.at(4).OBS_1, QStringLiteral("PRIMEIRA"));
            EXPECT_EQ(consulta.at(4).OBS, QStringLiteral("X"));
            EXPECT_EQ(consulta.at(4).DTNASC, QDate(1980, 1, 2));
        }
        for (qsizetype i = 0; i < consulta.size(); ++i)
            EXPECT_TRUE(lidos->at(i) == consulta.at(i))
                << "row " << i << ": " << lidos->at(i).MATRICULA.toStdString() << ' ' << lidos->at(i).NOME.toStdString()
                << ' ' << lidos->at(i).OBS_1.toStdString() << " / " << consulta.at(i).MATRICULA.toStdString() << ' '
                << consulta.at(i).NOME.toStdString() << ' ' << consulta.at(i).OBS_1.toStdString();
    }
}

TEST_F(LeituraSim, ManyServantsReadInPartsAreThoseTheStatementSelects)
{
    // Enough servants for the read to take them in parts: in reverse registration order, some with two
    // payroll rows, some with none, some deleted on either side.
    constexpr int kServidores = 4500;
    QList<Row> pessoal, folha;
    // Counting down gives record r the servant 4500 - r: record 1 is number 4499, with
    // registration 104499-9. The registrations all have the same width, so their text order is the
    // reverse of the record order and the read has to sort.
    for (int i = kServidores - 1; i >= 0; --i) {
        const QString m = QString::number(100000 + i) + u'-' + QString::number(i % 10);
        pessoal << Row{{"MATRICULA", m},
                       {"NOME", QStringLiteral("NOME %1").arg(i)},
                       {"CPF", QString::number(10000000000LL + i)},
                       {"LOTACAO", QString::number(10000 + i % 7)},
                       {"SISTEMA", QString::number(i % 4)},
                       {"DTADMISSAO", QDate(2000, 1, 1).addDays(i)},
                       {"OBS", i % 5 ? QString() : QStringLiteral("OBS %1").arg(i)}};
        // The two conditions overlap for the remainders 1 and 5 of i divided by 12, so 750
        // servants have two payroll rows. Multiples of 3 that do not leave 1 when divided by 4
        // have none.
        if (i % 3 != 0)
            folha << Row{{"MATRICULA", m}, {"OBS", QStringLiteral("FOLHA %1").arg(i)}};
        if (i % 4 == 1)
            folha << Row{{"MATRICULA", m}, {"OBS", QStringLiteral("OUTRA %1").arg(i)}};
    }
    acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"), pessoal);
    acrescentaLinhas(pasta, QStringLiteral("KRDD0102.MAR"), folha);
    // The first and last records and two in between, so that a deleted record falls at both ends
    // of the table and inside it. None of the four servants has more than one payroll row.
    for (const int recno : {1, 2049, 2250, 4500})
        apaga(pasta, QStringLiteral("KRDD0101.MAR"), recno);
    // The seventh payroll record is OUTRA 4493, the second row of its servant, who therefore
    // appears once and not twice.
    apaga(pasta, QStringLiteral("KRDD0102.MAR"), 7);
    abre();
    const std::optional<QList<ServidorSIM>> lidos = servidoresLidos(c);
    ASSERT_TRUE(lidos.has_value());
    c.selection.condicoes.CondicaoSelecao = QStringLiteral("1 = 1");
    const QList<ServidorSIM> consulta = ServidoresSIM(c);
    // More rows than servants shows that the doubled payroll rows are really joined. The data give
    // 5245: 4500 servants and 750 second rows, less the four deleted servants and the one deleted
    // payroll row.
    EXPECT_GT(consulta.size(), kServidores);
    ASSERT_EQ(lidos->size(), consulta.size());
    for (qsizetype i = 0; i < consulta.size(); ++i)
        EXPECT_TRUE(lidos->at(i) == consulta.at(i))
            << "row " << i << ": " << lidos->at(i).MATRICULA.toStdString() << ' '
            << lidos->at(i).NOME.toStdString() << ' ' << lidos->at(i).OBS_1.toStdString() << " / "
            << consulta.at(i).MATRICULA.toStdString() << ' ' << consulta.at(i).NOME.toStdString() << ' '
            << consulta.at(i).OBS_1.toStdString();
}

TEST_F(LeituraSim, TheCourtDataAreThoseTheQueryGives)
{
    // The decree number also goes into NUREINGRES and the date posse into DTAMPREING, so a
    // re-admission can be traced back to its record by these values. DATAMPARO stays blank in
    // every record.
    auto dados = [](const char *matricula, const char *param, const char *decreto, QDate posse, QDate reingresso = {}) {
        return Row{{"MATRICULA", matricula},     {"PARAMTCM", param},           {"NUMDECRETO", decreto},
                   {"TIPDECRETO", "D"},          {"DTDECRETO", QDate(2006, 5, 4)}, {"TIPAMPARO", "L"},
                   {"NUMAMPARO", "Nº 12"},       {"DATAMPARO", QDate()},        {"PUBAMPARO", QDate(2006, 6, 1)},
                   {"DTPOSSE", posse},           {"DTREINGRES", reingresso},    {"NUREINGRES", decreto},
                   {"TPREINGRES", "R"},          {"DTAMPREING", posse},         {"EXAMPREING", "C"}};
    };
    // Out of order, a registration twice, blank values, a parameter with inner blanks, a deleted record; the
    // re-admissions on both ends of March, before and after it, blank.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"),
                     {dados("000002-2", "AB CD", "12/07", QDate(2007, 1, 2), QDate(2007, 3, 31)),
                      dados("000001-1", "", "", QDate(), QDate(2007, 3, 1)),
                      dados("000003-3", "ABCDE", "APAGADO", QDate(2007, 1, 3), QDate(2007, 3, 10)),
                      dados("000002-2", " B", "DEC. Nº 5", QDate(2005, 1, 1), QDate(2007, 3, 15)),
                      dados("", "A", "1", QDate()), dados("000004-4", "B", "2", QDate(), QDate(2007, 2, 28)),
                      dados("000005-5", "B", "3", QDate(), QDate(2007, 4, 1)),
                      dados("000000-9", "C", "4", QDate(2001, 1, 1), QDate(2007, 3, 20))});
    // The deleted record has a re-admission on 10 March, so it would show up in both the court
    // data and the month's list if deletion were ignored.
    apaga(pasta, QStringLiteral("KRDW9915.DBF"), 3);
    abre();
    const std::optional<QList<DadosTCMSIM>> lidos = dadosTCMLidos(db);
    ASSERT_TRUE(lidos.has_value());
    // The rows of the court-data query, as the run reads them when the typed read cannot.
    sql::Query q(&db, QStringLiteral("Q"));
    q.setSql(QStringLiteral("SELECT MATRICULA, DTPOSSE, TIPDECRETO, NUMDECRETO, DTDECRETO, TIPAMPARO, NUMAMPARO, "
                            "DATAMPARO, PUBAMPARO, PARAMTCM FROM \"KRDW9915.DBF\" Krdw9915"));
    q.open();
    // The names are collected once, in capitals, and paired with each row's values by position;
    // both loops therefore have to walk the fields in the same order.
    QStringList nomes;
    for (const auto &f : q.fields())
        nomes << f->name().toUpper();
    QList<DadosTCMSIM> consulta;
    for (q.first(); !q.eof(); q.next()) {
        QVariantList valores;
        for (const auto &f : q.fields())
            valores << f->value();
        consulta << dadosTCMDe(RegistroSIM(nomes, valores));
    }
    ASSERT_EQ(consulta.size(), 7);
    EXPECT_EQ(consulta.at(2).NUMDECRETO, QString::fromUtf8("DEC. Nº 5"));
    // The leading blank of the parameter has to survive the read; trimming it would give another
    // parameter.
    EXPECT_EQ(consulta.at(2).PARAMTCM, QStringLiteral(" B"));
    EXPECT_EQ(consulta.at(0).PUBAMPARO, QDate(2006, 6, 1));
    ASSERT_EQ(lidos->size(), consulta.size());
    for (qsizetype i = 0; i < consulta.size(); ++i)
        EXPECT_TRUE(lidos->at(i) == consulta.at(i))
            << "row " << i << ": " << lidos->at(i).MATRICULA.toStdString() << " / "
            << consulta.at(i).MATRICULA.toStdString();

    // The month's re-admissions (RA953).
    const QDate inicio(2007, 3, 1), fim(2007, 3, 31);
    // Four records fall in the month, 1 and 31 March included. They come by registration, and the
    // two of 000002-2 keep their record order, 12/07 before DEC. Nº 5, although their dates run
    // the other way. The text for 000001-1 ends in a blank because its number is empty.
    const std::optional<QList<ReingressoSIM>> reingressos = reingressosLidos(db, inicio, fim);
    ASSERT_TRUE(reingressos.has_value());
    const QList<ReingressoSIM> doMes = reingressosPorConsulta(db, inicio, fim);
    QStringList ordem;
    for (const ReingressoSIM &r : doMes)
        ordem << r.MATRICULA + u' ' + r.NUREINGRES;
    EXPECT_EQ(ordem, QStringList({QStringLiteral("000000-9 4"), QStringLiteral("000001-1 "), QStringLiteral("000002-2 12/07"),
                                  QString::fromUtf8("000002-2 DEC. Nº 5")}));
    EXPECT_EQ(doMes.at(2).DTREINGRES, fim);
    EXPECT_EQ(doMes.at(2).TPREINGRES, QStringLiteral("R"));
    EXPECT_EQ(doMes.at(0).DTAMPREING, QDate(2001, 1, 1));
    ASSERT_EQ(reingressos->size(), doMes.size());
    for (qsizetype i = 0; i < doMes.size(); ++i)
        EXPECT_TRUE(reingressos->at(i) == doMes.at(i)) << "row " << i << ": " << reingressos->at(i).MATRICULA.toStdString();
    // The same re-admissions in the court data's pass; none without a period.
    std::optional<QList<ReingressoSIM>> naMesmaPassagem, semPeriodo;
    const std::optional<QList<DadosTCMSIM>> comReingressos = dadosTCMLidos(db, inicio, fim, &naMesmaPassagem);
    ASSERT_TRUE(comReingressos.has_value());
    ASSERT_TRUE(naMesmaPassagem.has_value());
    EXPECT_TRUE(*comReingressos == *lidos);
    EXPECT_TRUE(*naMesmaPassagem == *reingressos);
    EXPECT_TRUE(dadosTCMLidos(db, {}, {}, &semPeriodo).has_value());
    EXPECT_FALSE(semPeriodo.has_value());

    // Comes last, as the reads above need the table. Without it both reads have to give no value
    // rather than an empty list, so that a caller can tell "could not be read" from "no rows" and
    // turn to the statement.
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF")));
    EXPECT_FALSE(dadosTCMLidos(db).has_value());
    EXPECT_FALSE(reingressosLidos(db, inicio, fim).has_value());
}

TEST_F(LeituraSim, TheItemsAreThoseTheJoinGives)
{
    // Without a third date the item has no suspension and must come out with suspensoNoMes false.
    auto item = [](const char *matricula, const char *codigo, const char *ato, QDate suspensao = {}) {
        return Row{{"MATRICULA", matricula}, {"CODITEM", codigo}, {"NUMEXPCON", ato}, {"TIPEXPCON", "B"},
                   {"DATEXPCON", QDate(2007, 1, 5)}, {"DATEXPSUSP", suspensao}, {"NUMEXPSUSP", "S 1"}};
    };
    // The court data: K1 twice (both joined), 15 not active, 20 active after a deleted row, 30 blank status.
    const QList<Row> eventos{{{"CODIGO", "K1"}, {"STATUS", "1"}, {"CODTCM", "01"}, {"NUMDECRETO", "DEC 1"}},
                             {{"CODIGO", "15"}, {"STATUS", "0"}, {"CODTCM", "15"}},
                             {{"CODIGO", "20"}, {"STATUS", "1"}, {"CODTCM", "X"}},
                             {{"CODIGO", "20"}, {"STATUS", "1"}, {"CODTCM", "20"}, {"DATDECRETO", QDate(2001, 2, 1)}},
                             {{"CODIGO", "K1"}, {"STATUS", "1"}, {"CODTCM", "02"}, {"TIPDECRETO", "Á"}},
                             {{"CODIGO", "30"}, {"CODTCM", "30"}},
                             {{"CODIGO", ""}, {"STATUS", "1"}, {"CODTCM", "99"}}};
    // Held in a variable so that its position can be looked up in either order of the items.
    const Row apagado = item("000002-2", "20", "APAGADO");
    const QList<Row> espalhados{item("000002-2", "K1", "B1"), item("000001-1", "20", "A20", QDate(2007, 3, 15)),
                                item("000001-1", "K1", "A1"), item("000001-1", "K1", "A1 OUTRO", QDate(2007, 3, 31)),
                                item("000001-1", "15", "A15"), item("000001-1", "30", "A30"), item("000001-1", "", "SEM"),
                                item("", "K1", "SEM MATRÍC"), item("000001-1", "99", "SEM DADOS"), apagado,
                                item("000002-2", "20", "B20", QDate(2007, 4, 1)),
                                item("000001-1", "20", "A20 OUTRO", QDate(2007, 2, 28))};
    // The same items with each servant's together, otherwise in their order, as a table usually keeps them.
    QList<Row> juntos;
    // One pass over the whole list for each registration groups the items and leaves the order
    // within a registration untouched. A registration added to the items has to be added here as
    // well, or its items are missing from the grouped pass.
    for (const char *m : {"", "000001-1", "000002-2"})
        for (const Row &r : espalhados)
            if (r.value(QStringLiteral("MATRICULA")).toString() == QLatin1String(m))
                juntos << r;
    for (const bool agrupados : {false, true}) {
        SCOPED_TRACE(agrupados ? "each servant's items together" : "items scattered");
        // Each pass writes both tables anew into its own folder, not into the fixture's, so the
        // rows of one pass cannot add to those of the other. The connection is declared after the
        // folder and so is gone before it is removed.
        QTemporaryDir outra;
        const QString p = outra.path() + u'/';
        acrescentaLinhas(p, QStringLiteral("KRDW9910.DBF"), eventos);
        apaga(p, QStringLiteral("KRDW9910.DBF"), 3);
        const QList<Row> &itens = agrupados ? juntos : espalhados;
        acrescentaLinhas(p, QStringLiteral("KRDW9933.DBF"), itens);
        // indexOf() counts from 0 and records from 1. The item is record 10 in the scattered order
        // and record 11 in the grouped one, where one blank-registration item, eight of 000001-1
        // and B1 stand before it.
        apaga(p, QStringLiteral("KRDW9933.DBF"), int(itens.indexOf(apagado)) + 1);
        sql::Connection conexao(p);
        confereItens(conexao);
    }
}

TEST_F(LeituraSim, PayrollListsAndWholeTablesAreThoseTheStatementsGive)
{
    auto lista = [](const char *m, const char *seq, const char *ano, const char *mes, const char *status) {
        return Row{{"MATRICULA", m},    {"SEQUENCIAL", seq}, {"TIPOFOLHA", "A"},
                   {"ANOCOMP", ano},    {"MESCOMP", mes},    {"STATUS", status},
                   {"DTEMISSAO", QDate(2007, 3, 30)}};
    };
    // Each record left out fails in one point only: status 1, month 02, year 2006, a blank year,
    // or the deletion of the eighth, which repeats the second. The other five remain.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9934.DBF"),
                     {lista("000002-2", "00002", "2007", "03", "0"), lista("000001-1", "00001", "2007", "03", "0"),
                      lista("000003-3", "00002", "2007", "03", "0"), lista("000001-1", "00002", "2007", "03", "1"),
                      lista("000001-1", "00003", "2007", "02", "0"), lista("000004-4", "", "2007", "03", "0"),
                      lista("000005-5", "00001", "2006", "03", "0"), lista("000001-1", "00001", "2007", "03", "0"),
                      lista("000006-6", "00001", "", "03", "0"), lista("000002-2", "00001", "2007", "03", "0")});
    apaga(pasta, QStringLiteral("KRDW9934.DBF"), 8);
    // The codes of the last three rows test trimming: a lone blank, a trailing tab and a leading
    // blank. Registration 000001-1 comes twice with different salaries, to show which of its rows
    // counts.
    acrescentaLinhas(pasta, QStringLiteral("KRDD0102.MAR"),
                     {{{"MATRICULA", "000002-2"}, {"SALARIO", 1000.5}, {"COD1", "15"}, {"VALOR1", 20.0}},
                      {{"MATRICULA", "000001-1"}, {"SALARIO", 0.0}},
                      {{"MATRICULA", "000003-3"}, {"SALARIO", 3.0}, {"INSS", -12.34}},
                      {{"MATRICULA", "000001-1"}, {"SALARIO", 7.0}, {"COD1", "Ç1"}},
                      {{"MATRICULA", "000005-5"}, {"SALARIO", 1.0}, {"COD1", " "}, {"VALOR1", 30.0}},
                      {{"MATRICULA", "000006-6"}, {"COD1", "7\t"}, {"VALOR1", 40.0}},
                      {{"MATRICULA", "000007-7"}, {"COD1", " 8"}, {"VALOR1", 50.0}}});
    apaga(pasta, QStringLiteral("KRDD0102.MAR"), 3);
    abre();
    const std::optional<QList<ListaFolhaSIM>> listas = listasLidas(db, QStringLiteral("2007"), QStringLiteral("03"));
    ASSERT_TRUE(listas.has_value());
    const QList<ListaFolhaSIM> consulta = listasPorConsulta(db, QStringLiteral("2007"), QStringLiteral("03"));
    // By sequence: 000004-4 with none, then 000001-1 and 000002-2 with 00001, then 000002-2 and
    // 000003-3 with 00002. Within 00001 the records are the second and the tenth.
    ASSERT_EQ(consulta.size(), 5);
    EXPECT_EQ(consulta.at(0).SEQUENCIAL, QString()); // the blank sequence first
    EXPECT_EQ(consulta.at(1).MATRICULA, QStringLiteral("000001-1"));
    EXPECT_EQ(consulta.at(2).MATRICULA, QStringLiteral("000002-2")); // equal sequences in record order
    EXPECT_EQ(consulta.at(1).DTEMISSAO, QDate(2007, 3, 30));
    EXPECT_EQ(consulta.at(1).TIPOFOLHA, QStringLiteral("A"));
    ASSERT_EQ(listas->size(), consulta.size());
    for (qsizetype i = 0; i < consulta.size(); ++i)
        EXPECT_TRUE(listas->at(i) == consulta.at(i)) << "row " << i << ": " << listas->at(i).MATRICULA.toStdString()
                                                     << ' ' << listas->at(i).SEQUENCIAL.toStdString() << " / "
                                                     << consulta.at(i).MATRICULA.toStdString() << ' '
                                                     << consulta.at(i).SEQUENCIAL.toStdString();

    // NAOEXISTE is a column the table does not have: asking for it must not make the read fail,
    // and the rows must not contain it.
    const QSet<QString> colunas{QStringLiteral("MATRICULA"), QStringLiteral("SALARIO"), QStringLiteral("INSS"),
                                QStringLiteral("COD1"),      QStringLiteral("VALOR1"),  QStringLiteral("NAOEXISTE")};
    const std::optional<QList<RegistroSIM>> folha = linhasLidas(db, QStringLiteral("KRDD0102.MAR"), colunas);
    ASSERT_TRUE(folha.has_value());
    const QList<RegistroSIM> todas = selecionaSIM(db, QStringLiteral("SELECT * FROM \"KRDD0102.MAR\" FOLHA"), {}, colunas);
    EXPECT_EQ(todas.size(), 6);
    // The set gives its names in no fixed order, which does no harm because each value is looked
    // up by name.
    mesmasLinhas(*folha, todas, colunas.values());
    for (const RegistroSIM &r : *folha)
        EXPECT_FALSE(r.contains(u"NAOEXISTE"));
    // No table was written for this month, so there is no value to return.
    EXPECT_FALSE(linhasLidas(db, QStringLiteral("KRDD0102.ABR"), colunas).has_value());

    // The amounts by registration: the last row of a registration counts, a missing column is blank, codes
    // are trimmed both sides; with pairs, VALOR1 goes with COD1 (and the missing number with the missing
    // text): an amount without its code is 0.
    const QStringList numeros{QStringLiteral("SALARIO"), QStringLiteral("INSS"), QStringLiteral("VALOR1"),
                              QStringLiteral("NAOEXISTE")},
                      textos{QStringLiteral("COD1"), QStringLiteral("NAOEXISTE")};
    // The pairs are the last numbers of the list: with 2, numeros[2] goes with textos[0] and
    // numeros[3] with textos[1], while SALARIO and INSS are never tied to a code. With 0 every
    // amount stands on its own.
    for (const qsizetype pares : {0, 2}) {
        SCOPED_TRACE(pares);
        const std::optional<FolhaPorMatricula> valores =
            valoresLidos(db, QStringLiteral("KRDD0102.MAR"), numeros, textos, pares);
        ASSERT_TRUE(valores.has_value());
        // The expected amounts are worked out from the rows the statement gave, so the typed read
        // is measured against a separate path.
        const FolhaPorMatricula esperados = valoresDe(todas, numeros, textos, pares);
        // Six rows are left but 000001-1 has two of them, so there are five keys. With equal
        // counts, finding each expected key in the loop proves the two sets the same.
        ASSERT_EQ(valores->keys().size(), 5);
        ASSERT_EQ(esperados.size(), 5);
        for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
            ASSERT_TRUE(valores->contains(it.key()));
            EXPECT_EQ(valores->value(it.key()).numeros, it->numeros) << it.key().toStdString();
            EXPECT_EQ(valores->value(it.key()).textos, it->textos) << it.key().toStdString();
        }
        EXPECT_EQ(valores->value(QStringLiteral("000001-1")).numeros[0], 7.0);
        EXPECT_EQ(valores->value(QStringLiteral("000001-1")).textos[0], QStringLiteral("Ç1"));
        EXPECT_EQ(valores->value(QStringLiteral("000002-2")).numeros[2], 20.0);
        EXPECT_EQ(valores->value(QStringLiteral("000005-5")).textos[0], QString());
        EXPECT_EQ(valores->value(QStringLiteral("000005-5")).numeros[0], 1.0);
        // The code " " is blank once trimmed, so with pairs its 30 becomes 0 and without them it
        // stays 30. The salary of the same row is 1 either way.
        EXPECT_EQ(valores->value(QStringLiteral("000005-5")).numeros[2], pares > 0 ? 0.0 : 30.0);
        EXPECT_EQ(valores->value(QStringLiteral("000006-6")).textos[0], QStringLiteral("7"));
        // "7\t" and " 8" still hold a code after trimming, so their amounts are kept with and
        // without pairs.
        EXPECT_EQ(valores->value(QStringLiteral("000006-6")).numeros[2], 40.0);
        EXPECT_EQ(valores->value(QStringLiteral("000007-7")).textos[0], QStringLiteral("8"));
        EXPECT_EQ(valores->value(QStringLiteral("000007-7")).numeros[2], 50.0);
    }
    // Three pairs cannot be formed from two texts, and the read gives no value instead of pairing
    // what there is.
    EXPECT_FALSE(valoresLidos(db, QStringLiteral("KRDD0102.MAR"), numeros, textos, 3).has_value());
}

} // namespace

// Texts kept in blocks: each keeps its value and its terminating '\0' over many blocks, after the store is
// gone, and whatever is done to the others; one changed is copied while its block is shared, and the last
// text of a block grows in place without harm.
TEST(TextosEmBloco, EachTextKeepsItsValueWhateverIsDoneToTheOthers)
{
    QStringList esperados;
    QList<QString> guardados;
    {
        TextosEmBloco textos;
        EXPECT_TRUE(textos.guarda(QString()).isEmpty());
        EXPECT_FALSE(textos.guarda(u"").isNull()); // as a blank field read: empty, not null
        // Short and long texts (one longer than any block), enough for many blocks.
        for (int i = 0; i < 5000; ++i) {
            // Six of the 5000 texts, at the multiples of 997, have 70000 characters or more; the
            // others repeat a short text one to seven times, so the lengths vary from one to the
            // next.
            const QString t = i % 997 == 0 ? QString(70000 + i, QChar(u'A' + i % 26))
                                           : QStringLiteral("Ç%1 ").arg(i).repeated(1 + i % 7);
            esperados << t;
            guardados << textos.guarda(t);
        }
    }
    for (qsizetype i = 0; i < guardados.size(); ++i) {
        ASSERT_EQ(guardados[i], esperados[i]) << i;
        // Reads the position just past the text, where code that takes the plain pointer expects
        // the terminator.
        ASSERT_EQ(guardados[i].utf16()[guardados[i].size()], 0) << i;
    }
    // Changed in place or grown: a copy of its own while others of its block live.
    const struct {
        qsizetype indice;
        void (*muda)(QString &);
    } mudancas[] = {{10, [](QString &s) { s[0] = u'X'; }},
                    {11, [](QString &s) { s.append(QStringLiteral("mais")); }},
                    {12, [](QString &s) { s.prepend(u'<'); }},
                    {13, [](QString &s) { s.resize(1); }},
                    {14, [](QString &s) { s.chop(1); }}};
    for (const auto &m : mudancas) {
        // The change is made through a reference, so it lasts in guardados, while e is a separate
        // text that goes through the same function to give the expected result.
        QString &s = guardados[m.indice];
        QString e = esperados[m.indice];
        m.muda(s);
        m.muda(e);
        EXPECT_EQ(s, e) << m.indice;
    }
    for (qsizetype i = 0; i < guardados.size(); ++i) {
        // Indexes 10 to 14 are skipped because esperados still holds their texts from before the
        // change.
        if (i < 10 || i > 14) {
            ASSERT_EQ(guardados[i], esperados[i]) << i;
        }
    }
    // The last text of its block, alone: grown well beyond the block, it keeps its value.
    QString ultimo = guardados.takeLast();
    // Built from pointer and length, it copies the characters. A plain copy would share the data
    // of ultimo, which would then no longer be alone and would be copied on append instead of
    // growing in place.
    const QString antes(ultimo.constData(), ultimo.size()); // a copy of its own
    // Lets go of all the other texts, so that nothing else holds a block when ultimo, twelve
    // characters long, grows by 100000.
    guardados.clear();
    ultimo.append(QString(100000, u'z'));
    EXPECT_EQ(ultimo, antes + QString(100000, u'z'));
    // Giving back the spare capacity may move the text once more, and its beginning has to survive
    // that too.
    ultimo.squeeze();
    EXPECT_EQ(ultimo.left(antes.size()), antes);
}

// Objects let go of on another thread: not on the caller's, and each release over before the next one starts
// (a caller may count on what it gave away being gone by then).
TEST(SoltaAParte, EachReleaseIsOverBeforeTheNextOneAndNotOnTheCallersThread)
{
    // The destructor of Objeto leaves its traces here. They have to outlive the object, which may
    // still be on its way out after the call that released it has returned.
    struct Rastro {
        std::atomic<int> soltos{0};
        std::thread::id onde;
    };
    struct Objeto {
        explicit Objeto(Rastro &r) : rastro(r) {}
        ~Objeto()
        {
            // The delay keeps the release running for a while, so a call that did not wait for the
            // one before it would find the counter still at 0.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The thread is noted before the counter goes up. The checks read the atomic counter
            // first, so once they see 1 the thread id has been fully written.
            rastro.onde = std::this_thread::get_id();
            ++rastro.soltos;
        }
        Rastro &rastro;
    };
    Rastro primeiro, segundo;
    // The pointer is handed over as a temporary and the test keeps no copy, so letting go of it is
    // what destroys the object.
    soltaAParte(std::make_shared<Objeto>(primeiro));
    soltaAParte(std::make_shared<Objeto>(segundo));
    // Only the first object may be checked here: the second call guarantees that the release
    // before it is over, not its own.
    EXPECT_EQ(primeiro.soltos, 1);
    EXPECT_NE(primeiro.onde, std::this_thread::get_id());
    // There is nothing to release, but the call still waits for the one before it. Without it
    // segundo could be read, and even destroyed at the end of the test, while the other thread was
    // writing to it.
    soltaAParte(nullptr);
    EXPECT_EQ(segundo.soltos, 1);
    EXPECT_NE(segundo.onde, std::this_thread::get_id());
}
