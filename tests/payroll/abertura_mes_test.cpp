/*
 * Exercises opening a new payroll month, and rebuilding the rows of a month already open, against
 * table files in a temporary demo folder. The Abertura fixture builds that folder and a session,
 * rewrites rows through xbase::Table, and reads them back once krd::IniciaMes or krd::AberturaMes
 * has run. Results are judged by stored values, by the scripted operator messages and by snapshots
 * of the folder. The failure tests share one shape: a hook counts the file operations of a clean
 * run, the folder is put back, and the run is repeated with one operation after another failed or
 * killed. Reconstrucao starts with April already open and the session back on March. cria has to
 * run before the other helpers, since it sets the folder and the global session pointer.
 */
#include "payroll/abertura_mes.h"

#include "common/messages.h"
#include "data/bloqueio_banco.h"
#include "data/demo.h"
#include "data/principal.h"
#include "platform/xbase/interrupcao.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using Linha = QList<std::pair<QString, QVariant>>;
using interrupcao::Arquivos;

// A session on a demo database whose working month is March (or the month asked), with tables rewritten
// row by row for each case.
class Abertura : public ::testing::Test {
protected:
    // Removes its folder when the fixture goes away. The tests that loop over cases empty and
    // recreate this same path, so that cria builds a fresh demo for each case.
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    TPrincipal sessao;
    // Logs messages as a kind and a text, and gives out the answers queued with answer(). Answers
    // are queued before the run that asks for them, in the order in which the questions come.
    krd::ScriptedMessages mensagens;
    QString pasta;

    // Builds the demo with mes as working month and leaves the session open on it. A fatal
    // assertion here ends only this function, not the test that called it.
    void cria(int mes = 3)
    {
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), {2, mes, 7});
        pasta = demo.databaseFolder;
        // The global points at a fixture member, so it is set before the session opens the folder
        // and TearDown clears it before sessao is destroyed.
        Frm_Principal = &sessao;
        ASSERT_TRUE(sessao.abrePasta(pasta, demo.mes));
        // The lock file is made once and kept; it exists before the snapshots, so they compare the data.
        krd::BloqueioBanco b;
        ASSERT_TRUE(b.adquire(pasta, krd::BloqueioBanco::Compartilhado, QString()));
        // Temporary events: T1 runs TEMPO months, T2 only the month it was entered in; P1 is permanent.
        auto cat = abre(QStringLiteral("KRDD9910.DBF"));
        for (const auto &[cod, perm, obs] :
             {std::tuple{"T1", "T", ""}, std::tuple{"T2", "T", "X#N/TEMPO#"}, std::tuple{"P1", "P", ""}}) {
            // One empty QVariant per column gives the row the width of the table; only the three
            // columns looked up by name receive a value.
            QList<QVariant> v(cat->fields().size());
            v[cat->fieldIndex(QStringLiteral("CODIGO"))] = QString::fromLatin1(cod);
            v[cat->fieldIndex(QStringLiteral("PERMANEN"))] = QString::fromLatin1(perm);
            v[cat->fieldIndex(QStringLiteral("OBS"))] = QString::fromLatin1(obs);
            cat->append(v);
        }
    }

    void TearDown() override
    {
        // Several hooks capture locals of the test by reference. Clearing the hook here covers a
        // test that ended early on a fatal assertion, so that no later file operation calls into
        // variables that are gone.
        xbase::io::setFaultHook({});
        Frm_Principal = nullptr;
    }

    // Shared is the default so that a read or a single change needs no sole use of the table;
    // regrava asks for Exclusive.
    std::unique_ptr<xbase::Table> abre(const QString &nome, xbase::OpenMode modo = xbase::OpenMode::Shared)
    {
        return xbase::Table::open(xbase::resolvePath(pasta, nome), modo);
    }
    // Payroll rows live in KRDD0102 and personnel rows in KRDD0101, with the three-letter month
    // code as extension: folha("ABR") gives KRDD0102.ABR.
    static QString folha(const char *mes) { return QStringLiteral("KRDD0102.") + QLatin1String(mes); }
    static QString pessoal(const char *mes) { return QStringLiteral("KRDD0101.") + QLatin1String(mes); }

    // Replaces the rows of a table by these (other columns blank).
    void regrava(const QString &nome, const QList<Linha> &linhas)
    {
        // Emptying a table needs exclusive use. The handle goes out of scope when regrava returns,
        // before the test opens the same table again.
        auto t = abre(nome, xbase::OpenMode::Exclusive);
        t->zap();
        for (const Linha &linha : linhas) {
            QList<QVariant> v(t->fields().size());
            for (const auto &[campo, valor] : linha) {
                const int i = t->fieldIndex(campo);
                // A misspelt column must not pass as a blank one. The failure leaves the table
                // emptied and only partly refilled, and returns from regrava alone.
                ASSERT_GE(i, 0) << campo.toStdString();
                v[i] = valor;
            }
            t->append(v);
        }
    }
    // Payroll rows of March with a personnel row each (NOME, OBS "").
    void folhaDeMarco(const QList<Linha> &linhas)
    {
        // The registration is taken from the first pair of each row, so MATRICULA has to come
        // first in every Linha given here. Registration 0000010 gets a personnel row named
        // "SERVIDOR 0000010".
        QList<Linha> pessoas;
        for (const Linha &l : linhas)
            pessoas.append(
                {{QStringLiteral("MATRICULA"), l.first().second},
                 {QStringLiteral("NOME"), QStringLiteral("SERVIDOR ") + l.first().second.toString()}});
        regrava(folha("MAR"), linhas);
        regrava(pessoal("MAR"), pessoas);
    }
    // Sets the switches for carrying overtime, night supplement and class hours in row 1 of
    // KRDD9903. Call it before abreMes, whose treatment of the monthly inputs depends on them.
    void entidade(const char *extras, const char *noturno, const char *aulas)
    {
        auto t = abre(QStringLiteral("KRDD9903.DBF"));
        t->setValue(1, t->fieldIndex(QStringLiteral("OPHOREXT")), QString::fromLatin1(extras));
        t->setValue(1, t->fieldIndex(QStringLiteral("OPADICNOT")), QString::fromLatin1(noturno));
        t->setValue(1, t->fieldIndex(QStringLiteral("OPHORAULA")), QString::fromLatin1(aulas));
    }

    // A stored value of a registration's row.
    QVariant valor(const QString &tabela, const QString &matricula, const QString &campo)
    {
        auto t = abre(tabela, xbase::OpenMode::ReadOnly);
        // Exactly one row must carry the registration, so a row lost or doubled by the run fails
        // here. With no row the marker text goes back instead of an access to a missing row; read
        // through numero that text becomes 0, and the size check is what reports the problem.
        const QList<int> r = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
        EXPECT_EQ(r.size(), 1) << matricula.toStdString();
        return r.isEmpty() ? QVariant(QStringLiteral("<no row>")) : t->value(r.first(), t->fieldIndex(campo));
    }
    // Qt treats a null and an empty QString as equal, so a comparison with QString() means "blank"
    // and nothing finer.
    QString texto(const QString &tabela, const QString &m, const char *campo)
    {
        return valor(tabela, m, QLatin1String(campo)).toString();
    }
    double numero(const QString &tabela, const QString &m, const char *campo)
    {
        return valor(tabela, m, QLatin1String(campo)).toDouble();
    }

    Arquivos instantaneo() const { return interrupcao::instantaneo(pasta); }

    // recalculo is what runs if the operator accepts the recalculation. Most tests are not about
    // it and pass none.
    bool abreMes(std::function<void()> recalculo = {}) { return krd::IniciaMes(sessao, recalculo); }

    void volta(const Arquivos &a) { interrupcao::volta(pasta, a); }
    // True means that corrida finished before reaching its operation number alvo. The loops that
    // go one past the clean run's count therefore expect true at that last step and nowhere
    // earlier.
    static bool mataNaOperacao(int alvo, const std::function<bool()> &corrida)
    {
        return interrupcao::mataNaOperacao(alvo, corrida);
    }
};

TEST(NomeDestino, FirstNineCharactersAndTheNextCode)
{
    // The cut goes by length and not by the dot. KRDD9907.MAR keeps "KRDD9907." and gains ABR;
    // A.MAR is shorter than nine characters, so nothing is cut and it becomes A.MARABR;
    // KRDW09340.MAR loses its dot to the cut. The case of the kept part does not change.
    const std::pair<const char *, const char *> casos[] = {
        {"KRDD9907.MAR", "KRDD9907.ABR"},
        {"A.MAR", "A.MARABR"},
        {"KRDW09340.MAR", "KRDW09340ABR"},
        {"krdd0101.mar", "krdd0101.ABR"},
    };
    for (const auto &[nome, esperado] : casos)
        EXPECT_EQ(krd::AberturaMes::nomeDestino(QLatin1String(nome), QStringLiteral("ABR")),
                  QLatin1String(esperado));
}

TEST_F(Abertura, RefusalsLeaveTheFolderAsItWas)
{
    struct Caso {
        int mes;
        const char *existente; // a file of the next month already there
        krd::ScriptedMessages::Entry mensagem;
    };
    // December is refused here because NOV is also present; a folder holding December alone is
    // allowed and has its own test below. The last two cases differ only in letter case: an
    // existing file of the next month counts however its name is written.
    const Caso casos[] = {
        // The December of a year that has other months ends the year.
        {12, "KRDD0102.NOV", {4, QStringLiteral("Mês de Janeiro Não Pode Ser Criado")}},
        {3, "KRDD0102.ABR", {6, QStringLiteral("Mês já Inicializado")}},
        {3, "krdd0102.abr", {6, QStringLiteral("Mês já Inicializado")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem.text.toStdString());
        // The second and third cases must not meet the files of the one before, so the folder is
        // emptied and made again at the same path.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        cria(c.mes);
        if (c.existente) {
            QFile f(QDir(pasta).filePath(QLatin1String(c.existente)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
            f.close();
            // Logs in again after planting the file, so that the session's view of the open months
            // is read from the folder as the case wants it.
            ASSERT_TRUE(sessao.abrePasta(pasta, demo.mes));
        }
        // Taken after the planted file is in place, so "old" is part of what must survive. A
        // refusal may change neither the files nor the session's list of months.
        const Arquivos antes = instantaneo();
        const QStringList meses = sessao.mesesAbertos();
        mensagens.clear();
        EXPECT_FALSE(abreMes());
        EXPECT_EQ(mensagens.log(), QList<krd::ScriptedMessages::Entry>{c.mensagem});
        EXPECT_EQ(instantaneo(), antes);
        EXPECT_EQ(sessao.mesesAbertos(), meses);
    }
}

TEST_F(Abertura, CopiesTheMonthAndOffersTheRecalculation)
{
    cria();
    // The first two names end in the working month's extension and must be copied under the
    // nine-character rule; NOTAS.TXT does not, and must be missing from the new files. Each file
    // contains its own name, so a copy can be traced back to its source.
    for (const char *extra : {"A.MAR", "KRDW09340.MAR", "NOTAS.TXT"}) {
        QFile f(QDir(pasta).filePath(QLatin1String(extra)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(extra);
    }
    const Arquivos antes = instantaneo();
    struct Chamada {
        QString texto;
        int pos, max;
    };
    QList<Chamada> progresso;
    int recalculos = 0;
    // Two answers for the two messages of a successful run: mrOk for the success notice, then
    // mrYes for the recalculation, which has to raise recalculos to 1.
    mensagens.answer(krd::mrOk);
    mensagens.answer(krd::mrYes);
    {
        krd::AberturaMes a(sessao);
        a.RecalculoCompleto = [&] { ++recalculos; };
        a.Progresso = [&](const QString &t, int p, int m) { progresso.append({t, p, m}); };
        // prepara only works out the month codes and table names, which can be checked before
        // BitBtnOkClick does the copying.
        ASSERT_TRUE(a.prepara());
        EXPECT_EQ(a.EMES_1, QStringLiteral("MAR"));
        EXPECT_EQ(a.EMES_2, QStringLiteral("ABR"));
        EXPECT_EQ(a.TabelaFolhaSeguinte, QStringLiteral("KRDD0102.ABR"));
        EXPECT_EQ(a.LabelCod, QStringLiteral("01 "));
        ASSERT_TRUE(a.BitBtnOkClick());
        EXPECT_EQ(a.lbMSG, QStringLiteral("  Inicialização Concluída "));
    }
    EXPECT_EQ(recalculos, 1);
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{
                                   {7, QStringLiteral("Inicialização realizada com sucesso.")},
                                   {1, QStringLiteral("Deseja fazer o \"Recalculo Completo\" ? ")}}));
    EXPECT_TRUE(sessao.mesesAbertos().endsWith(QStringLiteral("ABR")));
    EXPECT_EQ(sessao.mes(), QStringLiteral("ABR")); // the program goes on in the month just opened

    // Files known before the run must keep their bytes; every other name is collected as new. The
    // comparison with the full list then also catches a work file left behind, not just a missing
    // copy.
    const Arquivos depois = instantaneo();
    QStringList novos;
    for (auto it = depois.cbegin(); it != depois.cend(); ++it) {
        if (antes.contains(it.key())) {
            EXPECT_EQ(it.value(), antes.value(it.key())) << it.key().toStdString();
            continue;
        }
        novos.append(it.key());
    }
    novos.sort();
    EXPECT_EQ(novos, (QStringList{"A.MARABR", "KRDD0101.ABR", "KRDD0102.ABR", "KRDD0105.ABR", "KRDD0106.ABR",
                                  "KRDD0125.ABR", "KRDD9907.ABR", "KRDD9908.ABR", "KRDD9909.ABR",
                                  "KRDD9930.ABR", "KRDW09340ABR"}));
    // Tables not touched by the row walk are byte copies.
    for (const char *n : {"KRDD9907", "KRDD0105", "KRDD0125"})
        EXPECT_EQ(depois.value(QLatin1String(n) + QStringLiteral(".ABR")),
                  antes.value(QLatin1String(n) + QStringLiteral(".MAR")));
    EXPECT_EQ(depois.value(QStringLiteral("KRDW09340ABR")), QByteArray("KRDW09340.MAR"));

    // The copying and the walk told the operator where they were.
    ASSERT_FALSE(progresso.isEmpty());
    EXPECT_TRUE(std::any_of(progresso.cbegin(), progresso.cend(), [](const Chamada &c) {
        return c.texto == QStringLiteral("  Copiando KRDD9907.MAR    Aguarde...");
    }));
    EXPECT_TRUE(std::any_of(progresso.cbegin(), progresso.cend(), [](const Chamada &c) {
        return c.texto.startsWith(QStringLiteral("  Verificando Eventos Temporarios em ")) && c.max == 2;
    }));
    EXPECT_EQ(progresso.last().max, 0);

    // Declining the recalculation runs nothing; the next month opens from the new one.
    sessao.setMes(QStringLiteral("ABR"));
    // The log is emptied and new answers queued, because this run asks the same two questions
    // again. recalculos must stay at 1, the count left by the first run.
    mensagens.clear();
    mensagens.answer(krd::mrOk);
    mensagens.answer(krd::mrNo);
    ASSERT_TRUE(abreMes([&] { ++recalculos; }));
    EXPECT_EQ(recalculos, 1);
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath(QStringLiteral("KRDD0101.MAI"))));
}

TEST_F(Abertura, PreparesEveryPayrollRow)
{
    cria();
    // This case ages events in slots 11 and 17 as well as in 1 to 9, and runs with
    // EventosEstendidos on.
    sessao.EventosEstendidos = true;
    // Overtime is to be carried, night supplement and class hours are not, so one run shows both
    // outcomes on the same row.
    entidade("S", "N", "N");
    // Puts MATRICULA in front of the given columns, which folhaDeMarco relies on. resto is a copy,
    // so prepending to it does not touch the caller's list.
    auto l = [](const char *mat, Linha resto) {
        resto.prepend({QStringLiteral("MATRICULA"), QString::fromLatin1(mat)});
        return resto;
    };
    const QVariant zeroTexto = QStringLiteral("0");
    // Each row stands for a rule: 0000010 the monthly inputs, 0000020 absences kept by FALTAPERM,
    // 0000030 and 0000040 DIAS above the range that is reset, 0000050 the event slots, 0000060 a
    // termination, 0000070 the lowest DIAS that becomes 30.
    folhaDeMarco({
        l("0000010", {{"DIAS", 5},
                      {"OBS", "FERIAS ABC FERIAS"},
                      {"NUMEXTRAS", 10},
                      {"NUMEXTRA1", 2},
                      {"NUMADNOT", 3},
                      {"TIPAULAS", "2"},
                      {"TIPFALTAS", "1"},
                      {"NUMFALTAS", 2},
                      {"PERCADIANT", 40},
                      {"ADIANTA", 100},
                      {"CONTRSIND", "S"},
                      {"VALCS", 9},
                      {"VALETRANSP", "S"},
                      {"VALVT", 8},
                      {"SALARIO", 700}}),
        l("0000020", {{"DIAS", 0}, {"OBS", "FALTAPERM"}, {"TIPFALTAS", "1"}, {"NUMFALTAS", 2}}),
        l("0000030", {{"DIAS", 31}}),
        l("0000040", {{"DIAS", 99}, {"SALARIO", 1234.5}}),
        l("0000050", {{"DIAS", 29},    {"COD1", "T1"}, {"TEMPO1", 2},   {"VALOR1", 10}, // ages
                      {"COD2", "T1"},  {"TEMPO2", 1},  {"VALOR2", 20},                  // ends
                      {"COD3", "T1"},  {"TEMPO3", 0},  {"VALOR3", 30},                  // ends
                      {"COD4", "T2"},  {"TEMPO4", 5},  {"VALOR4", 40},                  // one month only
                      {"COD5", "P1"},  {"TEMPO5", 1},  {"VALOR5", 50},                  // permanent
                      {"COD6", "ZZ"},  {"TEMPO6", 1},  {"VALOR6", 60}, // not in the catalogue
                      {"COD9", "T1"},  {"TEMPO9", 3},                  // slot 9
                      {"COD11", "T1"}, {"TEMPO11", 4}, {"COD17", "T2"}, {"TEMPO17", 0}}),
        l("0000060", {{"DIAS", 30},      {"OBS", "FERIAS RESCISAO"},
                      {"SALARIO", 900},  {"DIASUT", 22},
                      {"COD1", "P1"},    {"PERC1", 5},
                      {"VALOR1", 45},    {"QUANT1", 1},
                      {"TEMPO1", 3},     {"COD12", "T1"},
                      {"TEMPO12", 6},    {"INSS", 99},
                      {"IRRF", 12},      {"IMPOSTO", 3},
                      {"REMUNTOT", 900}, {"LIQUIDO", 800},
                      {"NUMEXTRAS", 4},  {"VALAULAS", 7},
                      {"POGIZ", 2},      {"FGTS", 72},
                      {"ISS", 4}}),
        l("0000070", {{"DIAS", 1}}),
    });
    mensagens.answer(krd::mrNo);
    ASSERT_TRUE(abreMes());

    const QString f = folha("ABR");
    // DIAS: 1..29 become 30, the rest stay.
    for (const auto &[mat, dias] : {std::pair{"0000010", 30},
                                    {"0000020", 0},
                                    {"0000030", 31},
                                    {"0000040", 99},
                                    {"0000050", 30},
                                    {"0000070", 30}})
        EXPECT_EQ(numero(f, QLatin1String(mat), "DIAS"), dias) << mat;
    EXPECT_EQ(numero(f, QStringLiteral("0000040"), "SALARIO"), 1234.5);

    // The month's inputs: cleared, overtime carried (OPHOREXT "S"), night supplement and class hours not.
    const QString m1 = QStringLiteral("0000010");
    // Only the first FERIAS is taken out of "FERIAS ABC FERIAS". The second one stays, and so does
    // the space that followed the first.
    EXPECT_EQ(texto(f, m1, "OBS"), QStringLiteral(" ABC FERIAS"));
    EXPECT_EQ(numero(f, m1, "NUMEXTRAS"), 10);
    EXPECT_EQ(numero(f, m1, "NUMEXTRA1"), 2);
    EXPECT_EQ(numero(f, m1, "NUMADNOT"), 0);
    EXPECT_EQ(texto(f, m1, "TIPAULAS"), QStringLiteral("0"));
    EXPECT_EQ(texto(f, m1, "TIPFALTAS"), QStringLiteral("0"));
    EXPECT_EQ(numero(f, m1, "NUMFALTAS"), 0);
    for (const char *campo : {"PERCADIANT", "ADIANTA", "VALCS", "VALVT"})
        EXPECT_EQ(numero(f, m1, campo), 0) << campo;
    EXPECT_EQ(texto(f, m1, "CONTRSIND"), QStringLiteral("0"));
    EXPECT_EQ(texto(f, m1, "VALETRANSP"), QStringLiteral("0"));
    // The salary is not an input of a single month: it passes unchanged although DIAS on the same
    // row went from 5 to 30.
    EXPECT_EQ(numero(f, m1, "SALARIO"), 700);
    // FALTAPERM carries the absences.
    EXPECT_EQ(texto(f, QStringLiteral("0000020"), "TIPFALTAS"), QStringLiteral("1"));
    EXPECT_EQ(numero(f, QStringLiteral("0000020"), "NUMFALTAS"), 2);

    // Temporary events.
    struct Slot {
        int n;
        const char *cod;
        double tempo, valor;
    };
    const QString m5 = QStringLiteral("0000050");
    // Slot 1 goes from TEMPO 2 to 1 and keeps its code. Slots 2 and 3, at 1 and 0, have run out:
    // the code is emptied while TEMPO and VALOR stay as they were. T2 goes in slot 4 although its
    // TEMPO is 5. P1 and the unknown ZZ are left alone, and slots 9 and 11 count down like the
    // first nine.
    for (const Slot &s : {Slot{1, "T1", 1, 10},
                          {2, "", 1, 20},
                          {3, "", 0, 30},
                          {4, "", 5, 40},
                          {5, "P1", 1, 50},
                          {6, "ZZ", 1, 60},
                          {9, "T1", 2, 0},
                          {11, "T1", 3, 0},
                          {17, "", 0, 0}}) {
        const QString n = QString::number(s.n);
        EXPECT_EQ(valor(f, m5, QStringLiteral("COD") + n).toString(), QLatin1String(s.cod)) << s.n;
        EXPECT_EQ(valor(f, m5, QStringLiteral("TEMPO") + n).toDouble(), s.tempo) << s.n;
        EXPECT_EQ(valor(f, m5, QStringLiteral("VALOR") + n).toDouble(), s.valor) << s.n;
    }

    // A termination: "DEMISSAO" in both tables, every code empty, the 23 values at "0"; slots keep the rest.
    const QString m6 = QStringLiteral("0000060");
    EXPECT_EQ(texto(f, m6, "OBS"), QStringLiteral("DEMISSAO"));
    EXPECT_EQ(texto(pessoal("ABR"), m6, "OBS"), QStringLiteral("DEMISSAO"));
    EXPECT_EQ(texto(pessoal("ABR"), m1, "OBS"), QString());
    // Compared as QVariant and not through numero, so a null in the column fails here instead of
    // passing as 0.
    for (const char *campo :
         {"SALARIO",   "DIAS",       "DIASUT",   "HORAULAS", "VALAULAS", "NUMEXTRAS", "VALEXTRAS",
          "NUMEXTRA1", "VALEXTRA1",  "NUMADNOT", "VALADNOT", "PERCGIZ",  "POGIZ",     "NUMFALTAS",
          "VALFALTAS", "PERCADIANT", "INSS",     "IRRF",     "IMPOSTO",  "REMUNTOT",  "LIQUIDO"})
        EXPECT_EQ(valor(f, m6, QLatin1String(campo)), QVariant(0.0)) << campo;
    EXPECT_EQ(texto(f, m6, "TIPAULAS"), QStringLiteral("0"));
    EXPECT_EQ(texto(f, m6, "TIPFALTAS"), QStringLiteral("0"));
    EXPECT_EQ(texto(f, m6, "COD1"), QString());
    // T1 with TEMPO 6 would have lived on in an ordinary row; the termination empties the code
    // without regard to the months left.
    EXPECT_EQ(texto(f, m6, "COD12"), QString());
    EXPECT_EQ(numero(f, m6, "PERC1"), 5);
    EXPECT_EQ(numero(f, m6, "VALOR1"), 45);
    EXPECT_EQ(numero(f, m6, "QUANT1"), 1);
    EXPECT_EQ(numero(f, m6, "TEMPO1"), 3);
    EXPECT_EQ(numero(f, m6, "FGTS"), 72); // not among the cleared values
    // The working month is untouched.
    EXPECT_EQ(texto(folha("MAR"), m6, "OBS"), QStringLiteral("FERIAS RESCISAO"));
    // March still holds TEMPO 2 where April has 1: the countdown is written to the copy, never
    // back to its source.
    EXPECT_EQ(numero(folha("MAR"), m5, "TEMPO1"), 2);

    // An independent reader sees the same rows.
    QProcess py;
    // Reads the file without going through xbase::Table, so an error made alike in its writing and
    // its reading cannot hide. dbfread gives None for a blank number, which is why TEMPO1 is None
    // on rows that never had one, while 0000060 shows 3 beside its emptied COD1. The test needs
    // /usr/bin/python3 with dbfread installed.
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import dbfread,sys\n"
                        "for r in dbfread.DBF(sys.argv[1]):\n"
                        "  print(r['MATRICULA'], r['DIAS'], repr(r['OBS']), repr(r['COD1']), r['TEMPO1'])\n"),
         xbase::resolvePath(pasta, f)});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).toStdString(),
              QStringLiteral("0000010 30 ' ABC FERIAS' '' None\n"
                             "0000020 0 'FALTAPERM' '' None\n"
                             "0000030 31 '' '' None\n"
                             "0000040 99 '' '' None\n"
                             "0000050 30 '' 'T1' 1\n"
                             "0000060 0 'DEMISSAO' '' 3\n"
                             "0000070 30 '' '' None\n")
                  .toStdString())
        << py.readAllStandardError().toStdString();
}

// The row walk writes only the columns it prepares: another program's way of storing a column it does not set
// (leading zeros, overflow stars) reaches the new month byte for byte.
TEST_F(Abertura, ColumnsItDoesNotSetKeepTheirBytes)
{
    cria();
    folhaDeMarco({{{QStringLiteral("MATRICULA"), QStringLiteral("0000010")},
                   {QStringLiteral("DIAS"), 5},
                   {QStringLiteral("SALARIO"), 700}}});
    // Takes the raw bytes, because a value read through Table no longer shows how it was written:
    // "000700.00" and "700.00" are the same number.
    const auto bytesDe = [&](const QString &tabela) {
        QFile f(xbase::resolvePath(pasta, tabela));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto lugar = [&](const QString &tabela, const char *campo) {
        auto t = abre(tabela, xbase::OpenMode::ReadOnly);
        const auto p = t->fieldPlace(t->fieldIndex(QLatin1String(campo)), xbase::FieldType::Numeric,
                                     xbase::FieldType::Float);
        const QByteArray bytes = bytesDe(tabela);
        // A DBF header stores its own length in bytes 8 and 9, low byte first: 0x41 and 0x03 give
        // 65 + 3 * 256 = 833. Adding the field's place within the record gives its position in the
        // first row, which is enough for a table of one row. The uchar casts keep bytes from 0x80
        // up from turning negative.
        return std::pair<qint64, int>{(uchar(bytes[8]) | uchar(bytes[9]) << 8) + p.offset, p.length};
    };
    const auto [salario, largura] = lugar(folha("MAR"), "SALARIO");
    const auto [remuneracao, larguraR] = lugar(folha("MAR"), "REMUNTOT");
    // Both texts fill their column exactly, so writing them over the old bytes moves nothing else.
    // With a width of 12, six zeros are put before "700.00".
    const QByteArray zeros = QByteArray(largura - 6, '0') + "700.00", estrelas(larguraR, '*');
    {
        // The block closes the file, and so flushes both writes, before the opening copies March.
        QFile f(xbase::resolvePath(pasta, folha("MAR")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(salario);
        f.write(zeros);
        f.seek(remuneracao);
        f.write(estrelas);
    }
    mensagens.answer(krd::mrNo);
    ASSERT_TRUE(abreMes());
    const QByteArray abril = bytesDe(folha("ABR"));
    // The positions measured in March serve for April too, since the new table starts as a copy
    // with the same layout.
    EXPECT_EQ(abril.mid(salario, largura), zeros);
    EXPECT_EQ(abril.mid(remuneracao, larguraR), estrelas);
    // Shows that the walk did write to this very row, 5 becoming 30; without it, untouched bytes
    // could simply mean that the row was skipped.
    EXPECT_EQ(numero(folha("ABR"), QStringLiteral("0000010"), "DIAS"), 30);
}

TEST_F(Abertura, EntitySwitchesDecideWhatIsCarried)
{
    struct Caso {
        const char *extras, *noturno, *aulas;
        double numExtras, numExtra1, numAdnot;
        const char *tipAulas;
    };
    // The overtime switch governs NUMEXTRAS and NUMEXTRA1 together; the second case stops only
    // these two, the third stops the other two inputs and leaves overtime alone.
    const Caso casos[] = {
        {"S", "S", "S", 10, 2, 3, "2"},
        {"N", "S", "S", 0, 0, 3, "2"},
        {"S", "N", "N", 10, 2, 0, "0"},
        {"", "", "", 10, 2, 3, "2"}, // only "N" stops the carrying
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.extras) + "/" + c.noturno + "/" + c.aulas);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        cria();
        entidade(c.extras, c.noturno, c.aulas);
        folhaDeMarco({{{"MATRICULA", "0000010"},
                       {"NUMEXTRAS", 10},
                       {"NUMEXTRA1", 2},
                       {"NUMADNOT", 3},
                       {"TIPAULAS", "2"}}});
        ASSERT_TRUE(abreMes());
        const QString f = folha("ABR"), m = QStringLiteral("0000010");
        EXPECT_EQ(numero(f, m, "NUMEXTRAS"), c.numExtras);
        EXPECT_EQ(numero(f, m, "NUMEXTRA1"), c.numExtra1);
        EXPECT_EQ(numero(f, m, "NUMADNOT"), c.numAdnot);
        EXPECT_EQ(texto(f, m, "TIPAULAS"), QLatin1String(c.tipAulas));
    }
}

TEST_F(Abertura, TemporaryEventRunsOutOverTwoOpenings)
{
    cria();
    // The first event goes 2, then 1 in April, and its code is empty in May. The second goes 3, 2,
    // 1 and is still there in May, so the countdown must be stored in each new month for the next
    // opening to continue it.
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"COD1", "T1"}, {"TEMPO1", 2}, {"COD2", "T1"}, {"TEMPO2", 3}}});
    ASSERT_TRUE(abreMes());
    EXPECT_EQ(texto(folha("ABR"), "0000010", "COD1"), QStringLiteral("T1"));
    EXPECT_EQ(numero(folha("ABR"), "0000010", "TEMPO1"), 1);
    sessao.setMes(QStringLiteral("ABR"));
    ASSERT_TRUE(abreMes());
    EXPECT_EQ(texto(folha("MAI"), "0000010", "COD1"), QString());
    EXPECT_EQ(texto(folha("MAI"), "0000010", "COD2"), QStringLiteral("T1"));
    EXPECT_EQ(numero(folha("MAI"), "0000010", "TEMPO2"), 1);
}

// Any failed write, sync, rename or removal of the run leaves the database folder exactly as before, says so,
// and a second run then succeeds.
TEST_F(Abertura, FailureAnywhereLeavesTheFolderAsItWas)
{
    cria();
    // One termination and one row with DIAS to reset, so that the run has to write both the
    // payroll and the personnel table.
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"OBS", "RESCISAO"}}, {{"MATRICULA", "0000020"}, {"DIAS", 5}}});
    const Arquivos antes = instantaneo();

    // Count the operations of a clean run on a copy of the folder... by running it and undoing it by hand.
    int operacoes = 0;
    // Returning None lets the operation go ahead, so this pass only measures how many places there
    // are to fail.
    xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
        ++operacoes;
        return xbase::io::Fault::None;
    });
    ASSERT_TRUE(abreMes());
    xbase::io::setFaultHook({});
    // Removing the new names is enough to undo a good run, because it leaves existing files as
    // they were; the comparison that follows confirms it.
    for (const QString &n : instantaneo().keys())
        if (!antes.contains(n))
            QFile::remove(QDir(pasta).filePath(n));
    ASSERT_EQ(instantaneo(), antes);
    // If the hook were hardly called, the loop below would pass while testing next to nothing.
    ASSERT_GT(operacoes, 20);
    ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("MAR"))); // back on March, as before the run

    const QString cancelada = QStringLiteral("ERRO ao inicializar !!! Inicialização cancelada");
    // No restoring is needed between rounds: each failed run must itself leave the folder equal to
    // antes, which is the starting point of the next.
    for (int alvo = 1; alvo <= operacoes; ++alvo) {
        // A write can fail outright or stop short, so it is tried both ways. For a sync, rename or
        // removal the second kind would repeat the first, and the inner loop ends after one try.
        for (xbase::io::Fault tipo : {xbase::io::Fault::Fail, xbase::io::Fault::Short}) {
            SCOPED_TRACE(alvo);
            int n = 0;
            xbase::io::Op op{};
            xbase::io::setFaultHook([&](xbase::io::Op o, const QString &) {
                // Counts from 1 like the loop, and relies on a run making its operations in the
                // same order each time. Operations after the target, among them those of the
                // clean-up, are let through, so one fault is tested at a time.
                if (++n != alvo)
                    return xbase::io::Fault::None;
                op = o;
                return o == xbase::io::Op::Write ? tipo : xbase::io::Fault::Fail;
            });
            mensagens.clear();
            const QStringList meses = sessao.mesesAbertos();
            EXPECT_FALSE(abreMes());
            xbase::io::setFaultHook({});
            // At least two messages: what went wrong comes first, and the cancellation closes the
            // log.
            ASSERT_GE(mensagens.log().size(), 2);
            EXPECT_EQ(mensagens.log().last(), (krd::ScriptedMessages::Entry{3, cancelada}));
            EXPECT_EQ(instantaneo(), antes) << "operation " << int(op);
            EXPECT_EQ(sessao.mesesAbertos(), meses);
            if (op != xbase::io::Op::Write)
                break;
        }
    }
    mensagens.clear();
    // After all the failures, a normal run must still succeed, so none of them left anything that
    // blocks the opening.
    ASSERT_TRUE(abreMes());
    EXPECT_EQ(texto(pessoal("ABR"), "0000010", "OBS"), QStringLiteral("DEMISSAO"));
}

// A run killed at any write, sync, rename or removal leaves the month either fully open or not open at all
// with March as it was; the next login, or the next run, finishes or undoes it, and the month then opens
// exactly as an uninterrupted run opens it.
TEST_F(Abertura, KilledAnywhereThenRunAgainOpensTheMonthWhole)
{
    cria();
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"OBS", "RESCISAO"}}, {{"MATRICULA", "0000020"}, {"DIAS", 5}}});
    const Arquivos antes = instantaneo();
    int operacoes = 0;
    xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
        ++operacoes;
        return xbase::io::Fault::None;
    });
    ASSERT_TRUE(abreMes());
    xbase::io::setFaultHook({});
    // The folder as an uninterrupted run leaves it; every recovery below has to arrive at exactly
    // these bytes.
    const Arquivos aberto = instantaneo();
    volta(antes);
    // The good run moved the session on to April. Putting the files back does not move it, so it
    // logs in on March again.
    ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("MAR")));

    int concluidas = 0, desfeitas = 0;
    // Goes one step past the last operation, where nothing is left to kill and the run must end by
    // itself. Ending any earlier would mean that the count was wrong.
    for (int alvo = 1; alvo <= operacoes + 1; ++alvo) {
        SCOPED_TRACE(alvo);
        if (mataNaOperacao(alvo, [&] { return abreMes(); })) {
            EXPECT_EQ(alvo, operacoes + 1);
            break;
        }
        mensagens.clear();
        // Odd targets recover through a login and even ones through a new run, so both ways are
        // tried all along the sequence without doubling the number of runs.
        if (alvo % 2) {
            // A login after the crash: the month is open whole, or not at all.
            ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("MAR")));
            if (sessao.mesesAbertos().contains(QStringLiteral("ABR"))) {
                ++concluidas;
                EXPECT_EQ(instantaneo(), aberto);
            } else {
                EXPECT_EQ(instantaneo(), antes);
                EXPECT_TRUE(abreMes());
                EXPECT_EQ(instantaneo(), aberto);
            }
        } else {
            // The opening run again by the operator.
            EXPECT_TRUE(abreMes()) << mensagens.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(instantaneo(), aberto);
            // The message tells the two recoveries apart: a crash late enough is carried forward,
            // an earlier one is undone and the month opened afresh. The folder is the same after
            // both.
            if (mensagens.texts().contains(QStringLiteral("A abertura de mês interrompida foi concluída.")))
                ++concluidas;
            else
                ++desfeitas;
        }
        EXPECT_TRUE(sessao.mesesAbertos().contains(QStringLiteral("ABR")));
        volta(antes);
        ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("MAR")));
    }
    // Both outcomes have to occur several times; otherwise a recovery that only ever undid, or
    // only ever completed, could pass the loop.
    EXPECT_GE(concluidas, 3);
    EXPECT_GE(desfeitas, 5);
}

// A year made by the year-end closing holds only the closed December: its first opening makes January from
// it, and December leaves the year. Killed anywhere, the next login or run ends with January whole.
TEST_F(Abertura, AYearOfOnlyDecemberOpensJanuaryFromIt)
{
    cria(12);
    ASSERT_EQ(sessao.mesesAbertos(), QStringList{QStringLiteral("DEZ")});
    const Arquivos antes = instantaneo();
    QStringList dezembro;
    for (auto it = antes.begin(); it != antes.end(); ++it)
        if (it.key().endsWith(QLatin1String(".DEZ"), Qt::CaseInsensitive))
            dezembro << it.key();
    // With no December files the checks below would loop over nothing and succeed.
    ASSERT_GE(dezembro.size(), 2);
    int operacoes = 0;
    xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
        ++operacoes;
        return xbase::io::Fault::None;
    });
    ASSERT_TRUE(abreMes()) << mensagens.texts().join(QLatin1Char('\n')).toStdString();
    xbase::io::setFaultHook({});
    EXPECT_EQ(sessao.mesesAbertos(), QStringList{QStringLiteral("JAN")});
    EXPECT_EQ(sessao.mes(), QStringLiteral("JAN"));
    const Arquivos aberto = instantaneo();
    // Each December file must be gone and its January counterpart have content. The name keeps all
    // but its last three characters: KRDD0101.DEZ becomes KRDD0101.JAN.
    for (const QString &nome : std::as_const(dezembro)) {
        EXPECT_FALSE(aberto.contains(nome)) << nome.toStdString();
        const QString janeiro = nome.left(nome.size() - 3) + QStringLiteral("JAN");
        EXPECT_EQ(aberto.value(janeiro).isEmpty(), false) << janeiro.toStdString();
    }
    // The next login lists January only.
    ASSERT_TRUE(sessao.abrePasta(pasta, QString()));
    EXPECT_EQ(sessao.mesesAbertos(), QStringList{QStringLiteral("JAN")});

    volta(antes);
    ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("DEZ")));
    for (int alvo = 1; alvo <= operacoes; ++alvo) {
        SCOPED_TRACE(alvo);
        // The loop stops at the last counted operation, so each round must really be killed, and a
        // run that gets to its end is an error here.
        ASSERT_FALSE(mataNaOperacao(alvo, [&] { return abreMes(); }));
        mensagens.clear();
        // The login asks for DEZ although a completed recovery has removed that month, and it must
        // succeed in that case as well.
        ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("DEZ")));
        if (sessao.mesesAbertos().contains(QStringLiteral("JAN"))) {
            EXPECT_EQ(instantaneo(), aberto);
        } else {
            EXPECT_EQ(instantaneo(), antes);
            EXPECT_TRUE(abreMes()) << mensagens.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(instantaneo(), aberto);
        }
        EXPECT_EQ(sessao.mesesAbertos(), QStringList{QStringLiteral("JAN")});
        // Either branch ends with January open and December gone, so December's files have to be
        // restored before the next target.
        volta(antes);
        ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("DEZ")));
    }
}

TEST_F(Abertura, UndeletableFilesAreNamedAndRemovedByTheNextRun)
{
    cria();
    const Arquivos antes = instantaneo();
    // The last move (table 02) fails, and so does the removal of one file already moved.
    xbase::io::setFaultHook([&](xbase::io::Op o, const QString &caminho) {
        // The faults go by operation and file name and not by a count, so they hit the same files
        // even if the number of operations changes.
        if (o == xbase::io::Op::Rename && caminho.endsWith(QLatin1String("KRDD0102.ABR")))
            return xbase::io::Fault::Fail;
        if (o == xbase::io::Op::Remove && caminho.endsWith(QLatin1String("KRDD9908.ABR")))
            return xbase::io::Fault::Fail;
        return xbase::io::Fault::None;
    });
    EXPECT_FALSE(abreMes());
    xbase::io::setFaultHook({});
    const QStringList t = mensagens.texts();
    // Three messages in order: the failure that stopped the run, the file that could not be
    // deleted, and the cancellation.
    ASSERT_EQ(t.size(), 3) << t.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(t[1], QStringLiteral("ERRO ao excluir ") + pasta + QStringLiteral("KRDD9908.ABR"));
    EXPECT_EQ(t[2], QStringLiteral("ERRO ao inicializar !!! Inicialização cancelada"));
    // Only that file is left over, named in the undo list aside, and the month is not marked opened.
    Arquivos depois = instantaneo();
    EXPECT_TRUE(depois.contains(QStringLiteral("KRDD9908.ABR")));
    // The undo list stays inside the work folder and names the leftover once. It is what lets the
    // next run know that this file came from a broken opening and may be removed.
    EXPECT_EQ(depois.value(QStringLiteral(".KRDABERTURA.TMP/DESFAZER.LST")).count("KRDD9908.ABR"), 1);
    EXPECT_FALSE(sessao.mesesAbertos().contains(QStringLiteral("ABR")));
    // The next run removes it first, then opens the month.
    mensagens.clear();
    ASSERT_TRUE(abreMes());
    // The leftover is dealt with before anything else, so KRDD9908.ABR is not taken for a file
    // that was already there, which would cancel the opening.
    EXPECT_EQ(mensagens.texts().value(0), QStringLiteral("A abertura de mês interrompida foi desfeita."));
    EXPECT_FALSE(instantaneo().contains(QStringLiteral(".KRDABERTURA.TMP")));
}

TEST_F(Abertura, EveryFileIsOnTheDiskWithItsRowsBeforeItIsMovedIn)
{
    cria();
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"OBS", "RESCISAO"}}, {{"MATRICULA", "0000020"}, {"DIAS", 5}}});
    // Keeps the operations in order with their paths, since this test is about sequence: the final
    // folder would look right even if a sync came too late.
    QList<std::pair<xbase::io::Op, QString>> operacoes;
    xbase::io::setFaultHook([&](xbase::io::Op o, const QString &caminho) {
        operacoes.append({o, caminho});
        return xbase::io::Fault::None;
    });
    ASSERT_TRUE(abreMes());
    xbase::io::setFaultHook({});

    const QString raiz = QDir(pasta).absolutePath();
    QStringList movidos;
    for (int i = 0; i < operacoes.size(); ++i) {
        const auto &[op, alvo] = operacoes[i];
        // Only a rename whose target lies directly in the database folder puts a file in place;
        // other operations are passed over.
        if (op != xbase::io::Op::Rename || QFileInfo(alvo).absolutePath() != raiz)
            continue;
        const QString nome = QFileInfo(alvo).fileName();
        movidos.append(nome);
        // The prepared copy elsewhere: its last write, then a sync, then the move.
        int escrita = -1, sincronia = -1;
        // Looks back over what happened before the move for files of the same name in another
        // folder, keeping the last write and the last sync. With writes at 4 and 7, a sync at 8
        // passes and one at 5 fails, because the later rows could be lost in a power cut. A
        // missing write or sync stays at -1 and fails too.
        for (int j = 0; j < i; ++j) {
            const QFileInfo fi(operacoes[j].second);
            if (fi.fileName() != nome || fi.absolutePath() == raiz)
                continue;
            if (operacoes[j].first == xbase::io::Op::Write)
                escrita = j;
            else if (operacoes[j].first == xbase::io::Op::Sync)
                sincronia = j;
        }
        EXPECT_GE(escrita, 0) << nome.toStdString();
        EXPECT_GT(sincronia, escrita) << nome.toStdString();
    }
    // Without these two the loop could find no move at all and still pass.
    EXPECT_TRUE(movidos.contains(QStringLiteral("KRDD0101.ABR")));
    EXPECT_TRUE(movidos.contains(QStringLiteral("KRDD0102.ABR")));
    EXPECT_EQ(texto(pessoal("ABR"), "0000010", "OBS"), QStringLiteral("DEMISSAO"));
}

TEST_F(Abertura, TheNewMonthsFilesKeepTheModeOfTheWorkingMonths)
{
    cria();
    auto modo = [&](const QString &nome) {
        struct stat st {};
        ::stat(QFile::encodeName(QDir(pasta).filePath(nome)).constData(), &st);
        // Drops the file type bits, leaving the permissions and the special bits for the
        // comparison.
        return st.st_mode & 07777;
    };
    // Two different modes, so that one fixed mode given to all new files could not satisfy both
    // checks.
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(pasta).filePath(folha("MAR"))).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(pasta).filePath(pessoal("MAR"))).constData(), 0640), 0);
    // With a mask of 0 the system strips nothing from the mode of a new file. The narrow modes
    // seen below must then come from the opening itself and not from the mask of whoever runs the
    // test.
    const mode_t antes = ::umask(0);
    // Kept in a variable because the mask belongs to the whole process: it is restored first, and
    // only then may a fatal assertion leave the test.
    const bool aberto = abreMes();
    ::umask(antes);
    ASSERT_TRUE(aberto);
    EXPECT_EQ(modo(folha("ABR")), 0600u);
    EXPECT_EQ(modo(pessoal("ABR")), 0640u);
}

TEST_F(Abertura, ANextMonthFileAlreadyThereCancelsAndIsKept)
{
    cria();
    // Table 9907 is not the payroll table, whose presence gives "Mês já Inicializado". This file
    // stops the opening with the cancellation message instead, and its content "older" must
    // survive.
    QFile f(QDir(pasta).filePath(QStringLiteral("KRDD9907.ABR")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("older");
    f.close();
    const Arquivos antes = instantaneo();
    EXPECT_FALSE(abreMes());
    EXPECT_EQ(mensagens.log().last().text, QStringLiteral("ERRO ao inicializar !!! Inicialização cancelada"));
    // The first message names the file in the way, so the operator knows what to look at.
    EXPECT_TRUE(mensagens.log().first().text.contains(QStringLiteral("KRDD9907.ABR")));
    EXPECT_EQ(instantaneo(), antes);
}

TEST_F(Abertura, RefusedWhileAnotherWorkstationHoldsTheFolder)
{
    cria();
    // A second lock object in the same process plays the other workstation. The name passed with
    // the exclusive lock is what the refusal shows to the operator.
    krd::BloqueioBanco outro;
    ASSERT_TRUE(outro.adquire(pasta, krd::BloqueioBanco::Exclusivo, QStringLiteral("MARIA")));
    const Arquivos antes = instantaneo();
    EXPECT_FALSE(abreMes());
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().first().kind, 6);
    EXPECT_TRUE(
        mensagens.log().first().text.startsWith(QStringLiteral("Banco de dados em uso exclusivo por MARIA")));
    EXPECT_EQ(instantaneo(), antes);
    outro.libera();
    // The same session succeeds once the lock is released, so the refusal left nothing behind that
    // would hold up a later try.
    EXPECT_TRUE(abreMes());
}

// The rebuild of April from March's rows and events.
class Reconstrucao : public Abertura {
protected:
    // GoogleTest calls this before each test of the class, so they all begin with April open from
    // the demo's March, and then rewrite the rows they need.
    void SetUp() override
    {
        cria();
        sessao.EventosEstendidos = true;
        ASSERT_TRUE(abreMes());
        // The operator goes back to March, whose events rebuild April.
        sessao.setMes(QStringLiteral("MAR"));
        mensagens.clear();
    }
    // Returns false when prepara refuses or the rebuild fails. The object lives only for this
    // call, so its trace is copied to the fixture for the test to read; after a refusal the trace
    // of an earlier call stays.
    bool reconstroi()
    {
        krd::AberturaMes a(sessao);
        if (!a.prepara())
            return false;
        const bool ok = a.BIT_EV_ATUALIZA_DADOS_DA_FOLHAClick();
        dbug = a.dbug;
        return ok;
    }
    // Trace of the last rebuild: the two month codes first, then the lines of its statements, with
    // an "<EXECULTE>" entry counted for each execution.
    QStringList dbug;
};

TEST_F(Reconstrucao, RebuildsTheRowsFromTheEvents)
{
    Linha onze = {{"MATRICULA", "0000010"}, {"DIAS", 12},    {"SALARIO", 500},
                  {"NUMDEPIR", 2},          {"NUMDEPSF", 1}, {"OBS", "FERIAS"}};
    // Eleven events in slots 1-9, 11 and 13, among them two temporary ones of TEMPO 1 side by side.
    const QList<int> slots = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13};
    const char *codigos[] = {"01", "T1", "T1", "02", "T1", "03", "04", "K1", "K2", "51", "52"};
    const double tempos[] = {0, 1, 1, 0, 4, 0, 0, 0, 0, 0, 0};
    // VALOR, PERC and QUANT grow with the position, so an event can be recognised wherever it
    // lands. The T1 of TEMPO 4 is at index 4, in slot 5, with VALOR 50, PERC 4 and QUANT 4; it is
    // looked for below in slot 3 with TEMPO 3.
    for (int i = 0; i < slots.size(); ++i) {
        const QString n = QString::number(slots[i]);
        onze.append({QStringLiteral("COD") + n, QString::fromLatin1(codigos[i])});
        onze.append({QStringLiteral("VALOR") + n, 10.0 * (i + 1)});
        onze.append({QStringLiteral("TEMPO") + n, tempos[i]});
        onze.append({QStringLiteral("PERC") + n, 1.0 * i});
        onze.append({QStringLiteral("QUANT") + n, i});
    }
    folhaDeMarco({onze,
                  {{"MATRICULA", "0000020"}, {"DIAS", 99}, {"SALARIO", 1500}, {"OBS", "X"}},
                  {{"MATRICULA", "0000030"},
                   {"DIAS", 20},
                   {"SALARIO", 800},
                   {"OBS", "RESCISAO"},
                   {"COD1", "01"},
                   {"VALOR1", 5},
                   {"COD2", "ZZ"},
                   {"VALOR2", 6}}});
    // April's rows exist with stale values.
    regrava(folha("ABR"), {{{"MATRICULA", "0000010"}, {"COD17", "K9"}, {"INSS", 50}, {"DIASUT", 3}},
                           {{"MATRICULA", "0000020"}},
                           {{"MATRICULA", "0000030"}}});
    regrava(pessoal("ABR"), {{{"MATRICULA", "0000030"}, {"OBS", "X"}}});

    ASSERT_TRUE(reconstroi()) << mensagens.texts().join(QLatin1Char('\n')).toStdString();
    const QString f = folha("ABR");
    const QString m1 = QStringLiteral("0000010");
    // The two side by side of TEMPO 1 are gone; nine survivors fill slots 1-9 in order.
    const QStringList esperados = {"01", "02", "T1", "03", "04", "K1", "K2", "51", "52"};
    const QList<int> destino = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < esperados.size(); ++i)
        EXPECT_EQ(texto(f, m1, QStringLiteral("COD%1").arg(destino[i]).toLatin1().constData()), esperados[i])
            << destino[i];
    // TEMPO is lowered from 4 to 3 as the event moves, while its other values travel with it
    // unchanged from slot 5 to slot 3.
    EXPECT_EQ(numero(f, m1, "TEMPO3"), 3);
    EXPECT_EQ(numero(f, m1, "VALOR3"), 50);
    EXPECT_EQ(numero(f, m1, "PERC3"), 4);
    EXPECT_EQ(numero(f, m1, "QUANT3"), 4);
    EXPECT_EQ(texto(f, m1, "COD11"), QString());
    EXPECT_EQ(texto(f, m1, "COD17"), QString());
    EXPECT_EQ(numero(f, m1, "DIAS"), 30);
    // The salary and the dependants are the servant's: they are kept whatever the days.
    EXPECT_EQ(numero(f, m1, "SALARIO"), 500);
    EXPECT_EQ(numero(f, m1, "NUMDEPIR"), 2);
    EXPECT_EQ(numero(f, m1, "NUMDEPSF"), 1);
    // April held 50 here and K9 in slot 17. Both must be gone, since the row is rebuilt and not
    // merely added to.
    EXPECT_EQ(numero(f, m1, "INSS"), 0);
    EXPECT_EQ(numero(f, m1, "DIASUT"), 30);
    // Unlike the opening, which takes the first FERIAS out of OBS, the rebuild carries the text as
    // it stands in March.
    EXPECT_EQ(texto(f, m1, "OBS"), QStringLiteral("FERIAS"));
    EXPECT_EQ(texto(f, m1, "TIPFALTAS"), QStringLiteral("0"));
    // DIAS 99: the typed salary is carried.
    EXPECT_EQ(numero(f, QStringLiteral("0000020"), "DIAS"), 99);
    EXPECT_EQ(numero(f, QStringLiteral("0000020"), "SALARIO"), 1500);
    // A termination keeps the defaults but still gets its events; the unknown one is reported and kept.
    const QString m3 = QStringLiteral("0000030");
    EXPECT_EQ(numero(f, m3, "DIAS"), 0);
    EXPECT_EQ(texto(f, m3, "OBS"), QString());
    EXPECT_EQ(texto(f, m3, "COD1"), QStringLiteral("01"));
    EXPECT_EQ(texto(f, m3, "COD2"), QStringLiteral("ZZ"));
    EXPECT_EQ(texto(pessoal("ABR"), m3, "OBS"), QStringLiteral("DEMISSAO"));
    // The whole log is compared, so the unknown event gives exactly one message and the rest of
    // the rebuild gives none.
    EXPECT_EQ(mensagens.log(),
              (QList<krd::ScriptedMessages::Entry>{
                  {0, QStringLiteral("Erro não econtadao no cadastro de proventos o evento ")}}));
    // Values travel as parameters: no registration or OBS inside a statement.
    for (const QString &linha : dbug)
        EXPECT_FALSE(linha.contains(QLatin1String("0000010")) || linha.contains(QLatin1String("FERIAS")))
            << linha.toStdString();
    EXPECT_EQ(dbug.mid(0, 2), (QStringList{"MAR", "ABR"}));
    // The middle term is the number of March's payroll rows, so the expected count has to change
    // when rows are added to this test.
    EXPECT_EQ(dbug.count(QStringLiteral("<EXECULTE>")), 1 + 3 + 1);
}

TEST_F(Reconstrucao, ElevenSurvivorsFillSlotsOneToNineThenElevenAndTwelve)
{
    Linha linha = {{"MATRICULA", "0000010"}};
    const char *codigos[] = {"01", "02", "03", "04", "51", "52", "K1", "K2", "K3", "K4", "K5"};
    // The last two events come from slots 15 and 17, with gaps before them, so the survivors have
    // to close up and cannot just stay in place.
    const QList<int> origem = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17};
    for (int i = 0; i < origem.size(); ++i) {
        linha.append({QStringLiteral("COD%1").arg(origem[i]), QString::fromLatin1(codigos[i])});
        linha.append({QStringLiteral("VALOR%1").arg(origem[i]), double(i + 1)});
    }
    folhaDeMarco({linha});
    regrava(folha("ABR"), {{{"MATRICULA", "0000010"}}});
    ASSERT_TRUE(reconstroi());
    // Slot 10 is passed over: the ninth event stays in 9, the tenth moves from 15 to 11 and the
    // eleventh from 17 to 12.
    const QList<int> destino = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    for (int i = 0; i < destino.size(); ++i) {
        EXPECT_EQ(
            texto(folha("ABR"), "0000010", QStringLiteral("COD%1").arg(destino[i]).toLatin1().constData()),
            QLatin1String(codigos[i]));
        EXPECT_EQ(
            numero(folha("ABR"), "0000010", QStringLiteral("VALOR%1").arg(destino[i]).toLatin1().constData()),
            i + 1);
    }
    // The slots after the last survivor must be blank, including 15 and 17, from which two events
    // were moved.
    for (int n : {13, 14, 15, 16, 17})
        EXPECT_EQ(texto(folha("ABR"), "0000010", QStringLiteral("COD%1").arg(n).toLatin1().constData()),
                  QString());
    EXPECT_TRUE(sessao.mesesAbertos().endsWith(QStringLiteral("ABR")));
    // April was already open, so the rebuild must not enter it in the session's list a second
    // time.
    EXPECT_EQ(sessao.mesesAbertos().count(QStringLiteral("ABR")), 1);
}

TEST_F(Reconstrucao, AFailingStatementPutsTheTablesBack)
{
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"COD1", "01"}},
                  {{"MATRICULA", "0000020"}, {"OBS", "RESCISAO"}},
                  {{"MATRICULA", "0000030"}, {"COD1", "02"}}});
    // K9 in slot 5 marks the old April rows. None of March's rows has it, so its presence after
    // the failure shows that the old rows are back.
    regrava(folha("ABR"), {{{"MATRICULA", "0000010"}, {"COD5", "K9"}},
                           {{"MATRICULA", "0000020"}, {"COD5", "K9"}},
                           {{"MATRICULA", "0000030"}, {"COD5", "K9"}}});
    const Arquivos antes = instantaneo();
    // A write to April's payroll fails half way through the rows.
    int escritas = 0;
    xbase::io::setFaultHook([&](xbase::io::Op o, const QString &caminho) {
        // The count rises only for writes to this one table, because the tests before it in the
        // condition stop the others. It equals 5 just once, so the later writes that put the table
        // back are let through.
        if (o == xbase::io::Op::Write && caminho.endsWith(QLatin1String("KRDD0102.ABR")) && ++escritas == 5)
            return xbase::io::Fault::Short;
        return xbase::io::Fault::None;
    });
    EXPECT_FALSE(reconstroi());
    xbase::io::setFaultHook({});
    // Makes sure that the fault was reached; with fewer writes the rebuild would have failed for
    // some other reason.
    ASSERT_GE(escritas, 5);
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().first().kind, 6);
    EXPECT_EQ(instantaneo(), antes);
    EXPECT_EQ(texto(folha("ABR"), "0000010", "COD5"), QStringLiteral("K9"));
}

// A rebuild killed at any write, sync, rename or removal is put back whole by the next login or the next
// rebuild, which then ends as an uninterrupted one.
TEST_F(Reconstrucao, KilledAnywhereIsPutBackAndRunsAgain)
{
    // A temporary event to count down, a termination and a permanent event, so that the
    // interrupted runs cover the different kinds of row.
    folhaDeMarco({{{"MATRICULA", "0000010"}, {"COD1", "T1"}, {"TEMPO1", 3}},
                  {{"MATRICULA", "0000020"}, {"OBS", "RESCISAO"}},
                  {{"MATRICULA", "0000030"}, {"COD1", "P1"}, {"VALOR1", 12.5}}});
    regrava(folha("ABR"), {{{"MATRICULA", "0000010"}, {"COD5", "K9"}},
                           {{"MATRICULA", "0000020"}, {"COD5", "K9"}},
                           {{"MATRICULA", "0000030"}, {"COD5", "K9"}}});
    regrava(pessoal("ABR"),
            {{{"MATRICULA", "0000010"}}, {{"MATRICULA", "0000020"}}, {{"MATRICULA", "0000030"}}});
    const Arquivos antes = instantaneo();
    int operacoes = 0;
    xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
        ++operacoes;
        return xbase::io::Fault::None;
    });
    ASSERT_TRUE(reconstroi());
    xbase::io::setFaultHook({});
    const Arquivos reconstruido = instantaneo();
    // If the rebuild changed nothing, a folder restored and a folder rebuilt could not be told
    // apart in the loop below.
    ASSERT_NE(reconstruido, antes);
    volta(antes);

    int restauradas = 0;
    for (int alvo = 1; alvo <= operacoes + 1; ++alvo) {
        SCOPED_TRACE(alvo);
        if (mataNaOperacao(alvo, [&] { return reconstroi(); })) {
            EXPECT_EQ(alvo, operacoes + 1);
            break;
        }
        mensagens.clear();
        // On odd targets the login alone must already bring back the old April; on even ones the
        // rebuild meets the interrupted state itself. An opening may be completed by the login,
        // but a rebuild is always put back, so only antes is accepted here.
        if (alvo % 2) {
            ASSERT_TRUE(sessao.abrePasta(pasta, QStringLiteral("MAR")));
            EXPECT_EQ(instantaneo(), antes);
        }
        EXPECT_TRUE(reconstroi()) << mensagens.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(instantaneo(), reconstruido);
        // startsWith adds 0 or 1 for each message. The log was cleared before the recovery, so the
        // notice counts whether the login or the new rebuild gave it.
        for (const QString &t : mensagens.texts())
            restauradas += t.startsWith(QStringLiteral("A reconstrução da folha interrompida foi desfeita"));
        volta(antes);
        // The rebuild takes its rows from the session's month, so the next round needs March
        // again.
        sessao.setMes(QStringLiteral("MAR"));
    }
    // Requires that several of the kills fell where there was really something to put back, and
    // not only before the first change or after the last.
    EXPECT_GE(restauradas, 5);
}

} // namespace
