// The generated payrolls of the demo month after a general closing: the list, the removal of one payroll
// (working years up to 2006) and of the month's closing, their refusals and failures, and the pack on close.
#include "payroll/edicao_folha.h"

#include "mes_fixture.h"

#include "data/bloqueio_banco.h"
#include "payroll/fechamento_folha.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cmath>

using payrolltest::DemoComModulos;

namespace {

// The marker a closing writes before it moves its copies in: the file set aside with its size.
void marcaConfirmando(const QString &aparte, const char *nome)
{
    // The path must match the name the recovery looks for inside the set-aside folder, since the
    // removal and login tests rely on the marker being found there.
    QFile m(aparte + "/CONFIRMANDO");
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    // QString::arg fills both places of %1 with the name, giving for example "ANTIGO",
    // "KRDW9919.DBF", the size and "KRDW9919.DBF" again, split by tabs. The size is read from the
    // ANTIGO copy, so that copy must be in place before the call; a missing one would be written
    // down as size 0.
    m.write(QStringLiteral("ANTIGO\t%1\t%2\t%1\n")
                .arg(QLatin1String(nome))
                .arg(QFileInfo(aparte + "/ANTIGO." + nome).size())
                .toUtf8());
}

// A file that cannot be opened gives the text "<ausente>" and not an empty array, so a comparison
// of bytes can tell a vanished table from an emptied one.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The records of a DBF file as its bytes say, read without the table engine: each live record's bytes after
// the deletion flag, in file order, and how many records are flagged deleted.
struct Registros {
    // The flag byte is cut off, so offsets into these arrays count from the first column: 0 is the
    // first byte of the first field.
    QList<QByteArray> vivos;
    int apagados = 0;
};
// Works from the DBF header alone: the record count is at byte 4, the header length at byte 8 and
// the record length at byte 10. The length includes the flag byte. Keeping this apart from
// xbase::Table lets the tests check the engine's writing without trusting its reading.
Registros registros(const QString &caminho)
{
    const QByteArray b = conteudo(caminho);
    Registros r;
    // A missing file comes back from conteudo as 9 bytes and an unreadable stub is just as short,
    // so both end here with no records and the header fields are not read past the end.
    if (b.size() < 32)
        return r;
    const quint32 n = qFromLittleEndian<quint32>(b.constData() + 4);
    const quint16 cabecalho = qFromLittleEndian<quint16>(b.constData() + 8);
    const quint16 tamanho = qFromLittleEndian<quint16>(b.constData() + 10);
    for (quint32 i = 0; i < n; ++i) {
        // With a header of 161 bytes and records of 50, record i = 2 starts at 161 + 2 * 50 = 261.
        // The index is widened first so the product is not cut to 32 bits. If the header promises
        // more records than the bytes hold, the surplus shows up as empty entries in vivos.
        const QByteArray reg = b.mid(cabecalho + qsizetype(i) * tamanho, tamanho);
        if (reg.startsWith('*'))
            ++r.apagados;
        else
            r.vivos << reg.mid(1);
    }
    return r;
}

// Fixture whose tests start from a month that has really been closed: SetUp fills the calculation
// table, runs the closing and leaves the generated tables in pasta. The helpers then reach those
// tables either through the engine or as plain bytes.
class EdicaoFolha : public DemoComModulos {
protected:
    QString pasta;

    // SetUp reads the year through this virtual, and gtest calls SetUp after construction, so a
    // derived fixture gets its closing run in its own year.
    virtual QString ano() const { return QStringLiteral("2007"); }

    // The order matters: the session needs its prefix and year before the closing runs, and the
    // closing needs the figures that preencheMes writes. The closing's own messages are dropped
    // last, so a test can compare the whole log with what its own clicks produced.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(preparaDemo({12, 3, 2007}));
        pasta = demo.databaseFolder;
        sessao.PrefixoIntegracao = demo.prefixo;
        sessao.setAno(ano());
        preencheMes();
        fecha();
        mensagens.clear();
    }

    QString arquivo(const QString &nome) const { return xbase::resolvePath(pasta, nome); }

    // The month as the calculation leaves it: every servant earns his salary less 8 %.
    void preencheMes()
    {
        // The calculation table's name is built from the entity and has the month as its
        // extension, so it changes with the demo data.
        auto f = xbase::Table::open(arquivo("KRDD" + demo.entidade + "02." + demo.mes));
        // Record numbers in the engine start at 1 and run up to and including recordCount.
        for (int r = 1; r <= f->recordCount(); ++r) {
            const double salario = f->value(r, f->fieldIndex("SALARIO")).toDouble();
            // Multiplying by 8 gives the 8 % in cents, which is rounded before going back to
            // units: 1234.56 gives 9876.48, then 9876, then 98.76, and LIQUIDO becomes 1135.80.
            const double inss = std::round(salario * 8) / 100;
            f->setValue(r, f->fieldIndex("INSS"), inss);
            f->setValue(r, f->fieldIndex("REMUNTOT"), salario);
            f->setValue(r, f->fieldIndex("LIQUIDO"), salario - inss);
        }
    }

    // The general closing of the month, as the closing window runs it.
    void fecha()
    {
        // Runs the real closing and not a canned set of tables, so the tests see the headers,
        // servants and control dates just as the closing writes them. One test calls it again
        // after a removal to show the month can be closed anew.
        krd::FechamentoFolha f(sessao, dm->DB_KRD);
        f.VinculosAtivo = "12";
        f.VinculosPensionista = "3";
        f.VinculosInativo = "4";
        f.FormShow();
        // The click reports failure by its return value and explains itself through the scripted
        // messages, so these are printed when the closing does not go through.
        ASSERT_TRUE(f.SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    }

    // Showing the window also loads Qry_Folha, so tests can use the list at once. The caller owns
    // the window; the database object is shared with the fixture, which is why some tests must
    // release its tables before touching files.
    std::unique_ptr<krd::EdicaoFolha> abre()
    {
        auto e = std::make_unique<krd::EdicaoFolha>(sessao, dm->DB_KRD);
        e->FormShow();
        return e;
    }

    // Rows appended straight to a table (columns by name).
    void acrescenta(const QString &nome, const QList<QVariantMap> &linhas)
    {
        auto t = xbase::Table::open(arquivo(nome));
        for (const QVariantMap &l : linhas) {
            QList<QVariant> valores;
            // Values follow the table's field order. A column the map leaves out gets an invalid
            // QVariant, and a misspelt name is silently ignored, so check the spelling when a row
            // seems to lack a value.
            for (const xbase::FieldDef &f : t->fields())
                valores << l.value(f.name);
            t->append(valores);
        }
    }

    // Counts live rows, either all of them when no column is given or those whose trimmed text
    // equals valor. Deleted rows are skipped, so the result is the same before and after a pack.
    int contaLinhas(const QString &nome, const char *coluna = nullptr, const QString &valor = {})
    {
        auto t = xbase::Table::open(arquivo(nome), xbase::OpenMode::ReadOnly);
        const int c = coluna ? t->fieldIndex(coluna) : -1;
        int n = 0;
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && (c < 0 || t->value(r, c).toString().trimmed() == valor))
                ++n;
        return n;
    }

    // Every closing table's bytes, to prove that nothing changed.
    QList<QByteArray> arquivos()
    {
        // The order of the names is relied on: the write-failure test puts the bytes back by index
        // from a list in this same order.
        QList<QByteArray> out;
        for (const char *n : {"KRDW9919.DBF", "KRDW9934.DBF", "KRDW0520.DBF", "KRDW0540.DBF", "KRDW0001.DBF"})
            out << conteudo(arquivo(n));
        return out;
    }

    // The month control row of the working month (dates as the engine reads them).
    QVariantMap controle()
    {
        // Finds the row whose ANO_MES is the year and "03", such as "200703", and returns its
        // columns by name. An empty map means there is no live row for the month.
        auto t = xbase::Table::open(arquivo("KRDW0001.DBF"), xbase::OpenMode::ReadOnly);
        const int f = t->fieldIndex("ANO_MES");
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && t->value(r, f).toString().trimmed() == ano() + "03") {
                QVariantMap m;
                for (int c = 0; c < t->fields().size(); ++c)
                    m.insert(t->fields()[c].name, t->value(r, c));
                return m;
            }
        return {};
    }
    void defineControle(const QVariantMap &valores)
    {
        // Opened for writing and changed in place. Columns not named in the map keep their values,
        // which the month's removal test needs when it compares the whole row afterwards.
        auto t = xbase::Table::open(arquivo("KRDW0001.DBF"));
        const int f = t->fieldIndex("ANO_MES");
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, f).toString().trimmed() == ano() + "03")
                for (auto it = valores.begin(); it != valores.end(); ++it)
                    t->setValue(r, t->fieldIndex(it.key()), it.value());
    }
};

// Same month closed in 2006, the last year in which a single payroll may be removed; under the
// 2007 fixture that click is refused.
class EdicaoFolha2006 : public EdicaoFolha {
protected:
    QString ano() const override { return QStringLiteral("2006"); }
};

} // namespace

TEST_F(EdicaoFolha, ListsTheMonthsHeadersWithTheirTypeFormAndCalculatedColumns)
{
    // A header of another month, and one of type "I" whose parameters run past the 199th character.
    const QString parametros = "0000700008" + QString(19, '#') + QString(200, 'L');
    // Neither row comes from the closing, and both are added before the window opens so that the
    // first load has to sort and filter them.
    acrescenta("KRDW9919.DBF", {{{"SEQUENCIAL", "90001"},
                                 {"TIPOFOLHA", "A"},
                                 {"ANOCOMP", "2007"},
                                 {"MESCOMP", "02"},
                                 {"TOTVANTAG", 10.0}},
                                {{"SEQUENCIAL", "90002"},
                                 {"TIPOFOLHA", "I"},
                                 {"ANOCOMP", "2007"},
                                 {"MESCOMP", "03"},
                                 {"TOTVANTAG", 123.45},
                                 {"TOTEXTRA", 5.0},
                                 {"PARAMETROS", parametros}}});
    auto e = abre();
    EXPECT_EQ(e->monthNumber, "03");
    ds::DataSet &q = e->Qry_Folha;
    ASSERT_TRUE(q.active());
    // The closing and the added rows are all of 2007, so counting by month alone gives the number
    // the list should show, row 90002 included.
    EXPECT_EQ(q.recordCount(), contaLinhas("KRDW9919.DBF", "MESCOMP", "03"));
    EXPECT_GE(q.recordCount(), 3);
    QStringList sequenciais;
    for (q.first(); !q.eof(); q.next()) {
        sequenciais << q["SEQUENCIAL"]->asString();
        EXPECT_EQ(q["MESCOMP"]->asString(), "03");
        // TOTEXTRA must stay out of this column: row 90002 has 123.45 and an extra of 5.0, and
        // 123.45 is expected below, not 128.45.
        EXPECT_EQ(q["CALC_ORCAMENTARIO"]->asFloat(), q["TOTVANTAG"]->asFloat());
        EXPECT_EQ(q["ORGAO"]->asString(), q["PARAMETROS"]->asString().left(5));
        EXPECT_EQ(q["UNIDADE"]->asString(), q["PARAMETROS"]->asString().mid(5, 5));
    }
    EXPECT_FALSE(sequenciais.contains("90001"));
    // Comparing with a sorted copy checks the ascending order without fixing which numbers the
    // closing hands out.
    QStringList ordenados = sequenciais;
    ordenados.sort();
    EXPECT_EQ(sequenciais, ordenados);

    ASSERT_TRUE(q.locate("SEQUENCIAL", "90002"));
    EXPECT_EQ(q["TIPOFOLHA"]->displayText(), "PD");
    EXPECT_EQ(q["ORGAO"]->asString(), "00007");
    EXPECT_EQ(q["UNIDADE"]->asString(), "00008");
    // The parameters are 10 digits, 19 fillers and 200 times 'L', 229 characters in all. The
    // column starts after the first 29 and stops at character 199, which leaves 199 - 29 = 170 of
    // the letters.
    EXPECT_EQ(q["CALC_LOATACOES"]->asString(), QString(170, 'L'));
    EXPECT_EQ(q["CALC_ORCAMENTARIO"]->asFloat(), 123.45);
    EXPECT_EQ(e->competenceTitle(), "COMPETÊNCIA  03 / 2007");
    // The handler is called directly as well as through displayText, so a handler that works but
    // is not wired to the field would be told apart from one that gives the wrong text.
    EXPECT_EQ(e->Qry_FolhaTIPOFOLHAGetText(*q["TIPOFOLHA"]), "PD");
    q.first();
    EXPECT_EQ(q["TIPOFOLHA"]->displayText(), krd::SiglaTipoFolha(q["TIPOFOLHA"]->asString()));
    EXPECT_FALSE(e->entityName().isEmpty());
}

TEST(TipoDaFolha, EveryLetterHasItsTwoLetterFormAndOthersShowNothing)
{
    // The letters go in threes, A to C, D to F and G to I, with N, C and D as second letter in
    // each group. "J" lies just past the range, and "a" shows that case counts.
    const std::pair<const char *, const char *> casos[] = {{"A", "AN"}, {"B", "AC"}, {"C", "AD"}, {"D", "IN"},
                                                           {"E", "IC"}, {"F", "ID"}, {"G", "PN"}, {"H", "PC"},
                                                           {"I", "PD"}, {"J", ""},   {"", ""},    {"a", ""}};
    for (const auto &[letra, sigla] : casos)
        EXPECT_EQ(krd::SiglaTipoFolha(letra), sigla) << letra;
}

TEST_F(EdicaoFolha2006, OnePayrollGoesWithItsServantsAndEveryOtherRecordStaysByteForByte)
{
    auto e = abre();
    ds::DataSet &q = e->Qry_Folha;
    // Three rows are needed: one before the selected payroll, the selected one, and one after it
    // that must survive.
    ASSERT_GE(q.recordCount(), 3);
    q.first();
    q.next(); // the operator selects the second payroll
    const QString sequencial = q["SEQUENCIAL"]->asString();
    // Steps to the next row to learn its number and steps back, so the cursor stands on the second
    // payroll again when the button is clicked. Without prior() the wrong payroll would be
    // removed.
    const QString seguinte = [&] {
        q.next();
        const QString s = q["SEQUENCIAL"]->asString();
        q.prior();
        return s;
    }();
    // Counted beforehand because it is the exact rise expected in the flagged servants; a payroll
    // without servants would prove nothing about the second table.
    const int servidores = contaLinhas("KRDW9934.DBF", "SEQUENCIAL", sequencial);
    ASSERT_GT(servidores, 0);
    const Registros cab = registros(arquivo("KRDW9919.DBF"));
    const Registros emp = registros(arquivo("KRDW9934.DBF"));
    const QByteArray contabil = conteudo(arquivo("KRDW0520.DBF")) + conteudo(arquivo("KRDW0540.DBF"));
    const QByteArray ctl = conteudo(arquivo("KRDW0001.DBF"));

    // Answers are queued ahead of the click, since the scripted messages reply while the click is
    // still running.
    mensagens.answer(krd::mrYes);
    ASSERT_TRUE(e->SBFOLHAClick());
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{{1, "Confirma Exclusão da Folha " + sequencial + " ?"},
                                                   {3, "Exclusão Realizada com Sucesso"}}));
    // The list was read again: the payroll is gone, the cursor stands on a row.
    EXPECT_EQ(q.recordCount(), cab.vivos.size() - 1);
    EXPECT_FALSE(q.locate("SEQUENCIAL", sequencial));
    EXPECT_TRUE(q.locate("SEQUENCIAL", seguinte));

    // Flagged deleted, not packed: every other record keeps its bytes and its place.
    const auto semOs = [](const QList<QByteArray> &l, int inicio, const QString &seq) {
        // Builds the expected list by dropping the records whose five characters at inicio are the
        // removed number. The rest keep their order, so comparing the lists also catches a record
        // that moved or changed.
        QList<QByteArray> out;
        for (const QByteArray &r : l)
            if (r.mid(inicio, 5) != seq.toLatin1())
                out << r;
        return out;
    };
    const Registros cab2 = registros(arquivo("KRDW9919.DBF"));
    const Registros emp2 = registros(arquivo("KRDW9934.DBF"));
    EXPECT_EQ(cab2.apagados, cab.apagados + 1);
    EXPECT_EQ(emp2.apagados, emp.apagados + servidores);
    EXPECT_EQ(cab2.vivos, semOs(cab.vivos, 0, sequencial));
    EXPECT_EQ(emp2.vivos, semOs(emp.vivos, 8, sequencial)); // MATRICULA (8), then SEQUENCIAL
    // Removing one payroll leaves the accounting tables and the month control alone, unlike the
    // removal of the whole month.
    EXPECT_EQ(conteudo(arquivo("KRDW0520.DBF")) + conteudo(arquivo("KRDW0540.DBF")), contabil);
    EXPECT_EQ(conteudo(arquivo("KRDW0001.DBF")), ctl);

    // Closing the window packs both tables; an independent reader sees the same live records.
    e->FormClose();
    EXPECT_EQ(registros(arquivo("KRDW9919.DBF")).apagados, 0);
    EXPECT_EQ(registros(arquivo("KRDW9919.DBF")).vivos, cab2.vivos);
    EXPECT_EQ(registros(arquivo("KRDW9934.DBF")).vivos, emp2.vivos);
    QProcess py;
    // The script prints live headers, flagged headers, live servants, flagged servants and
    // servants still carrying the removed number. The 2nd, 4th and 5th must be 0, so 4 headers and
    // 20 servants left would print "4 0 20 0 0".
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, dbfread\n"
              "c = dbfread.DBF(sys.argv[1]); e = dbfread.DBF(sys.argv[2])\n"
              "print(len(list(c)), len(list(c.deleted)), len(list(e)), len(list(e.deleted)),"
              " sum(1 for r in e if r['SEQUENCIAL'] == sys.argv[3]))\n",
              arquivo("KRDW9919.DBF"), arquivo("KRDW9934.DBF"), sequencial});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QString("%1 0 %2 0 0").arg(cab2.vivos.size()).arg(emp2.vivos.size()));
}

TEST_F(EdicaoFolha, RefusalsRemoveNothing)
{
    // One refusal per entry. The flags say how to prepare the folder and which button to press;
    // esperadas is the full log, except for the locked case and the single payroll answered no,
    // which are checked by hand below because their texts vary.
    struct Caso {
        const char *oque;
        QString ano;
        bool vazio;
        int resposta; // to the question, when one is asked
        bool bloqueado;
        bool simPosterior;
        bool mes; // the month's removal (else one payroll)
        QList<krd::ScriptedMessages::Entry> esperadas;
    };
    const QString individual =
        "Após o ano de 2006 não será permitido exclusão individual, se necessário exclua todos";
    const QString confirmaMes = "Confirma a exclusão de todos os registros da folha?";
    const Caso casos[] = {
        {"one payroll after 2006", "2007", false, krd::mrYes, false, false, false, {{6, individual}}},
        {"one payroll of an empty list",
         "2006",
         true,
         krd::mrYes,
         false,
         false,
         false,
         {{3, "Não Existem Registros a Serem Excluidos"}}},
        {"the month of an empty list",
         "2007",
         true,
         krd::mrYes,
         false,
         false,
         true,
         {{3, "Não existem registros a serem excluidos"}}},
        {"one payroll, answered no", "2006", false, krd::mrNo, false, false, false, {}},
        {"the month, answered no", "2007", false, krd::mrNo, false, false, true, {{1, confirmaMes}}},
        {"the month under a SIM generation of April",
         "2007",
         false,
         krd::mrYes,
         false,
         true,
         true,
         {{1, confirmaMes}, {6, "Existe Geração do SIM de mês posterior"}}},
        {"the month while another workstation is in", "2007", false, krd::mrYes, true, false, true, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        // The fixture closed the month in 2007, so both the session and the headers are moved to
        // the case's year; otherwise the 2006 cases would find an empty list. Each pass rewrites
        // them, so the cases do not depend on the year of the one before.
        sessao.setAno(c.ano);
        {
            // The closing's headers in the case's year.
            auto t = xbase::Table::open(arquivo("KRDW9919.DBF"));
            for (int r = 1; r <= t->recordCount(); ++r)
                t->setValue(r, t->fieldIndex("ANOCOMP"), c.ano);
        }
        auto e = abre();
        if (c.vazio) {
            // Changing the window's month empties the list without deleting anything, so the
            // snapshot of the files still holds the closed month.
            e->monthNumber = "07"; // a month without a closing
            e->reopen();
            ASSERT_TRUE(e->Qry_Folha.isEmpty());
        }
        if (c.simPosterior)
            acrescenta(demo.prefixo + "AF.DBF", {{{"AM", "200704"}}});
        // Declared outside the if so that the other workstation's shared lock lasts through the
        // click and the checks of this pass.
        krd::BloqueioBanco outro;
        if (c.bloqueado) {
            ASSERT_TRUE(outro.adquire(pasta, krd::BloqueioBanco::Compartilhado, "OUTRO"));
        }
        // Taken after the year was rewritten and the list prepared, so the comparison covers just
        // what the click does.
        const QList<QByteArray> antes = arquivos();
        mensagens.clear();
        // The question comes up when there are rows and the removal is allowed: for the month in
        // any year, for one payroll up to 2006. Comparing as text is enough for four-digit years.
        // In the other cases the refusal comes first and no answer is queued.
        const bool pergunta = !c.vazio && (c.mes || c.ano <= "2006");
        if (pergunta)
            mensagens.answer(c.resposta);
        EXPECT_FALSE(c.mes ? e->SpeedButton3Click() : e->SBFOLHAClick());
        if (c.bloqueado) {
            // The question is asked and answered before the lock is tried, so the log holds two
            // entries and the second is the refusal.
            ASSERT_EQ(mensagens.log().size(), 2);
            EXPECT_EQ(mensagens.log()[1].kind, 6);
            EXPECT_TRUE(mensagens.log()[1].text.contains("em uso")) << mensagens.log()[1].text.toStdString();
        } else if (c.resposta == krd::mrNo && !c.mes) {
            // The question names the payroll, whose number the table of cases does not know, so
            // only its beginning is compared.
            ASSERT_EQ(mensagens.log().size(), 1);
            EXPECT_TRUE(mensagens.log()[0].text.startsWith("Confirma Exclusão da Folha "));
        } else {
            EXPECT_EQ(mensagens.log(), c.esperadas);
        }
        EXPECT_EQ(arquivos(), antes);
        // The row of April must go, or the locked case that follows would be stopped by this check
        // and not by the lock. The zap needs the table opened exclusively.
        if (c.simPosterior) {
            auto af = xbase::Table::open(arquivo(demo.prefixo + "AF.DBF"), xbase::OpenMode::Exclusive);
            af->zap();
        }
    }
}

TEST_F(EdicaoFolha, OnlyTheFollowingMonthsSimGenerationBlocksTheRemoval)
{
    // Rows of the month itself and of other months do not count.
    acrescenta(demo.prefixo + "AF.DBF", {{{"AM", "200703"}}, {{"AM", "200605"}}, {{"AM", "200804"}}});
    auto e = abre();
    // With March 2007 selected the key looked for is "200704". The same month of another year,
    // "200804", and the month itself, "200703", must not match.
    EXPECT_FALSE(e->followingMonthSimExists());
    acrescenta(demo.prefixo + "AF.DBF", {{{"AM", "200704"}}});
    EXPECT_TRUE(e->followingMonthSimExists());
    // A following month of 13 is not carried over to January of the next year, so the April row
    // still in the table does not count and December is not blocked.
    e->monthNumber = "12"; // December: the following "month 13" never exists
    EXPECT_FALSE(e->followingMonthSimExists());
    // Without the agents table the month is removed without the check.
    e->monthNumber = "03";
    // Tables held open by the database object are let go first, so the file can be deleted and the
    // next check finds it missing rather than reading an old handle.
    dm->DB_KRD.releaseTables();
    ASSERT_TRUE(QFile::remove(arquivo(demo.prefixo + "AF.DBF")));
    EXPECT_FALSE(e->followingMonthSimExists());
    mensagens.answer(krd::mrYes);
    EXPECT_TRUE(e->SpeedButton3Click()) << mensagens.texts().join("\n").toStdString();
    // A prefix that is no plain name is refused before any file is named.
    sessao.PrefixoIntegracao = "../x";
    // The prefix becomes part of a file name, and "../x" would point outside the folder, so the
    // check throws instead of answering false.
    EXPECT_THROW(e->followingMonthSimExists(), std::exception);
}

TEST_F(EdicaoFolha, RemovingTheMonthEmptiesTheAccountingTablesAndClearsTheMonthsClosingDates)
{
    // Headers and servants of another month stay; the accounting tables lose every row, of any month.
    acrescenta("KRDW9919.DBF", {{{"SEQUENCIAL", "90001"},
                                 {"TIPOFOLHA", "A"},
                                 {"ANOCOMP", "2007"},
                                 {"MESCOMP", "02"},
                                 {"TOTVANTAG", 10.0}}});
    acrescenta("KRDW9934.DBF",
               {{{"MATRICULA", "0000001"}, {"SEQUENCIAL", "90001"}, {"ANOCOMP", "2007"}, {"MESCOMP", "02"}}});
    acrescenta("KRDW0520.DBF", {{{"CDLOTACAO", "1"}, {"TPFOPAGAME", "AN"}, {"DTCOMPFPAG", "03/2007"}},
                                {{"CDLOTACAO", "1"}, {"TPFOPAGAME", "AN"}, {"DTCOMPFPAG", "02/2007"}}});
    acrescenta("KRDW0540.DBF", {{{"DTCOMPFPAG", "01/2007"}}});
    const QDate dia(2007, 4, 2);
    // FPGERSIM and DTCRITFP are filled so that clearing them can be seen. FPCALC and OBSERVACAO
    // are filled for the opposite reason: the removal must leave them as they are.
    defineControle({{"FPGERSIM", dia}, {"DTCRITFP", dia}, {"FPCALC", dia}, {"OBSERVACAO", "MANTIDA"}});
    const QVariantMap antes = controle();
    ASSERT_FALSE(antes.value("FPFECHAMEN").isNull()); // stamped by the closing
    const int mes = contaLinhas("KRDW9919.DBF", "MESCOMP", "03");
    ASSERT_GT(mes, 0);

    auto e = abre();
    mensagens.answer(krd::mrYes);
    ASSERT_TRUE(e->SpeedButton3Click());
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{{1, "Confirma a exclusão de todos os registros da folha?"},
                                                   {3, "Exclusão Realizada com Sucesso"}}));
    EXPECT_TRUE(e->Qry_Folha.isEmpty());
    // The one header left is 90001 of February, which shows that the headers are removed by month
    // while the accounting tables are emptied whole.
    EXPECT_EQ(contaLinhas("KRDW9919.DBF"), 1);
    EXPECT_EQ(contaLinhas("KRDW9919.DBF", "SEQUENCIAL", "90001"), 1);
    EXPECT_EQ(contaLinhas("KRDW9934.DBF"), 1);
    EXPECT_EQ(contaLinhas("KRDW9934.DBF", "SEQUENCIAL", "90001"), 1);
    // All four are packed.
    for (const char *n : {"KRDW9919.DBF", "KRDW9934.DBF", "KRDW0520.DBF", "KRDW0540.DBF"})
        EXPECT_EQ(registros(arquivo(n)).apagados, 0) << n;
    EXPECT_EQ(registros(arquivo("KRDW0520.DBF")).vivos.size(), 0);
    EXPECT_EQ(registros(arquivo("KRDW0540.DBF")).vivos.size(), 0);

    const QVariantMap depois = controle();
    for (const char *c : {"FPFECHAMEN", "FPGERSIM", "DTCRITFP"})
        EXPECT_TRUE(depois.value(c).isNull()) << c;
    // Goes through the whole row as it was before, so a column cleared or altered by mistake is
    // caught even if no one thought to name it here.
    for (auto it = antes.begin(); it != antes.end(); ++it)
        if (!QStringList{"FPFECHAMEN", "FPGERSIM", "DTCRITFP"}.contains(it.key())) {
            EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
        }

    // The month can be closed again.
    mensagens.clear();
    // Needs the closing dates cleared and the old headers gone; the same number of headers as
    // before shows nothing was left behind or doubled.
    fecha();
    EXPECT_EQ(contaLinhas("KRDW9919.DBF", "MESCOMP", "03"), mes);
}

TEST_F(EdicaoFolha, RemovalsHoldTheFolderAloneAndLeaveNothingHalfDone)
{
    // A removal that fails at its last step before the files are replaced leaves them as they were.
    auto e = abre();
    const QList<QByteArray> antes = arquivos();
    bool sozinho = false;
    // The hook runs inside the removal, after its work is prepared and before the files are
    // replaced. It tries to enter the folder as another workstation, which must fail while the
    // removal holds it alone, and then throws to stand for a failure at that point.
    e->beforeCommit = [&] {
        krd::BloqueioBanco outro;
        sozinho = !outro.adquire(pasta, krd::BloqueioBanco::Compartilhado, "OUTRO");
        throw xbase::Error("KRDW9919.DBF", "falha simulada");
    };
    mensagens.answer(krd::mrYes);
    EXPECT_FALSE(e->SpeedButton3Click());
    EXPECT_TRUE(sozinho);
    ASSERT_EQ(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log()[1].kind, 6);
    EXPECT_TRUE(mensagens.log()[1].text.contains("nenhum registro foi excluído"));
    EXPECT_EQ(arquivos(), antes);
    // The working folder must be cleaned up on failure too, since a later login or removal takes
    // its presence as a run to be undone.
    EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath(".KRDFECHAMENTO.TMP")));
    EXPECT_FALSE(e->Qry_Folha.isEmpty()); // the list is back
}

TEST_F(EdicaoFolha, AFailureAtAnyWriteOfTheMonthsRemovalLeavesTheFilesAsTheyWere)
{
    const QList<QByteArray> antes = arquivos();
    // Count the file operations of a removal, then fail each one in turn. A refused link is no failure (the
    // file is copied instead): links are left out.
    int total = 0;
    // The first run fails nothing and just counts, adding 1 for each operation that is not a link.
    // The hook refers to local variables, so it is taken off before they go out of scope.
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
        total += op != xbase::io::Op::Link;
        return xbase::io::Fault::None;
    });
    {
        auto e = abre();
        mensagens.answer(krd::mrYes);
        ASSERT_TRUE(e->SpeedButton3Click());
    }
    xbase::io::setFaultHook({});
    // Guards the loop below: if the operations no longer passed through the hook, total would be 0
    // and the test would pass without trying a single failure.
    ASSERT_GT(total, 5);
    // Puts the five tables back from the snapshot, past the engine. Its open tables are released
    // first so that none keeps a view of the replaced contents.
    const auto repoe = [&] {
        dm->DB_KRD.releaseTables();
        const char *nomes[] = {"KRDW9919.DBF", "KRDW9934.DBF", "KRDW0520.DBF", "KRDW0540.DBF",
                               "KRDW0001.DBF"};
        for (int i = 0; i < 5; ++i) {
            QFile f(arquivo(nomes[i]));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(antes[i]);
        }
    };
    repoe();
    for (int k = 1; k <= total; ++k) {
        for (xbase::io::Fault tipo : {xbase::io::Fault::Fail, xbase::io::Fault::Short}) {
            // Opened before the hook is set, so n counts from the click. The counting run included
            // the opening, so the numbers agree as long as opening the window does no counted
            // operation itself.
            auto e = abre();
            int n = 0;
            xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
                // The count goes up just for operations that are not links, and the fault is
                // returned once. For k = 3 the first two go through, the third fails, and later
                // ones work, so the undo itself can still write.
                return op != xbase::io::Op::Link && ++n == k ? tipo : xbase::io::Fault::None;
            });
            mensagens.clear();
            mensagens.answer(krd::mrYes);
            const bool ok = e->SpeedButton3Click();
            // Taken off before the checks, which read the files again, and before n goes out of
            // scope.
            xbase::io::setFaultHook({});
            EXPECT_FALSE(ok) << "operation " << k;
            EXPECT_FALSE(mensagens.texts().contains("Exclusão Realizada com Sucesso")) << k;
            EXPECT_EQ(arquivos(), antes) << "operation " << k;
            // Restored even after a good result, so one failed round does not spoil the ones after
            // it.
            repoe();
        }
    }
}

TEST_F(EdicaoFolha2006, ClosingPacksEachTableAloneAndAsksWhileOneIsInUse)
{
    auto e = abre();
    mensagens.answer(krd::mrYes);
    // Leaves flagged records in both tables, which gives the close something to pack in each.
    ASSERT_TRUE(e->SBFOLHAClick());
    const int apagadosCab = registros(arquivo("KRDW9919.DBF")).apagados;
    ASSERT_EQ(apagadosCab, 1);
    ASSERT_GT(registros(arquivo("KRDW9934.DBF")).apagados, 0);
    {
        // Another workstation reads the headers: the operator tries once more, then gives up (Retorna).
        auto emUso = xbase::Table::open(arquivo("KRDW9919.DBF"), xbase::OpenMode::Shared);
        mensagens.clear();
        // The first answer, mrCancel, makes the window try again and brings the second message;
        // mrOk then gives up on that table. That is why two equal messages are expected from one
        // close.
        mensagens.answer(krd::mrCancel);
        mensagens.answer(krd::mrOk);
        e->FormClose();
        EXPECT_EQ(mensagens.log(),
                  (QList<krd::ScriptedMessages::Entry>{{6, "Necessário Abertura Exclusiva!"},
                                                       {6, "Necessário Abertura Exclusiva!"}}));
    }
    EXPECT_EQ(registros(arquivo("KRDW9919.DBF")).apagados, apagadosCab); // left unpacked
    EXPECT_EQ(registros(arquivo("KRDW9934.DBF")).apagados, 0);           // packed all the same
    mensagens.clear();
    // The other reader went away with the block above, so this close packs the table left over
    // from the first one, without a question.
    e->FormClose();
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_EQ(registros(arquivo("KRDW9919.DBF")).apagados, 0);
    // Nothing left to pack: a table in use elsewhere is not asked about again.
    auto emUso = xbase::Table::open(arquivo("KRDW9919.DBF"), xbase::OpenMode::Shared);
    const QByteArray antes = conteudo(arquivo("KRDW9919.DBF"));
    e->FormClose();
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), antes);
}

TEST_F(EdicaoFolha, ARemovalFirstUndoesAClosingThatDiedWhileMovingItsFiles)
{
    auto e = abre();
    // Counted while the table is still whole: the headers outside the listed month, which are what
    // must remain after the restore and the removal.
    const int outros = contaLinhas("KRDW9919.DBF") - e->Qry_Folha.recordCount();
    // What a closing that died between its moves leaves: the marker, the link to the old file, and the
    // table half replaced.
    const QString aparte = QDir(pasta).filePath(".KRDFECHAMENTO.TMP");
    ASSERT_TRUE(QDir().mkpath(aparte));
    ASSERT_TRUE(QFile::copy(arquivo("KRDW9919.DBF"), aparte + "/ANTIGO.KRDW9919.DBF"));
    marcaConfirmando(aparte, "KRDW9919.DBF");
    dm->DB_KRD.releaseTables();
    {
        // Twelve bytes of text are not even a DBF header, so the removal can only succeed if the
        // old file is put back before the table is opened.
        QFile meio(arquivo("KRDW9919.DBF"));
        ASSERT_TRUE(meio.open(QIODevice::WriteOnly | QIODevice::Truncate));
        meio.write("meio escrito");
    }
    mensagens.answer(krd::mrYes);
    ASSERT_TRUE(e->SpeedButton3Click()) << mensagens.texts().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(aparte));
    // Counting the other months' headers shows the content came back from the ANTIGO copy, since
    // the half-written file held no records.
    EXPECT_EQ(contaLinhas("KRDW9919.DBF"), outros);
    EXPECT_EQ(contaLinhas("KRDW9919.DBF", "MESCOMP", "03"), 0);
}

TEST_F(EdicaoFolha, TheNextLoginPutsBackWhatARunLeftHalfMoved)
{
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QString aparte = QDir(pasta).filePath(".KRDFECHAMENTO.TMP");
    ASSERT_TRUE(QDir().mkpath(aparte));
    ASSERT_TRUE(QFile::copy(arquivo("KRDW9919.DBF"), aparte + "/ANTIGO.KRDW9919.DBF"));
    // A new copy that had not been moved yet. The marker does not list it, so it must be dropped
    // and must not appear among the restored files in the message.
    ASSERT_TRUE(QFile::copy(arquivo("KRDW9934.DBF"), aparte + "/NOVO.KRDW9934.DBF"));
    marcaConfirmando(aparte, "KRDW9919.DBF");
    dm->DB_KRD.releaseTables();
    {
        QFile meio(arquivo("KRDW9919.DBF"));
        ASSERT_TRUE(meio.open(QIODevice::WriteOnly | QIODevice::Truncate));
        meio.write("meio escrito");
    }
    // Opening the folder at login does the recovery, before the operator works with the tables.
    ASSERT_TRUE(sessao.abrePasta(pasta, demo.mes));
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
    EXPECT_FALSE(QFileInfo::exists(aparte));
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{
                                   {7, "A gravação interrompida do fechamento da folha foi desfeita; "
                                       "arquivos restaurados: KRDW9919.DBF."}}));
    // Copies that never reached the move are only dropped.
    ASSERT_TRUE(QDir().mkpath(aparte));
    // Without the marker no table was touched yet, so there is nothing to restore: the folder is
    // cleared without a message and the headers keep their bytes.
    ASSERT_TRUE(QFile::copy(arquivo("KRDW9934.DBF"), aparte + "/NOVO.KRDW9934.DBF"));
    mensagens.clear();
    ASSERT_TRUE(sessao.abrePasta(pasta, demo.mes));
    EXPECT_FALSE(QFileInfo::exists(aparte));
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
}
