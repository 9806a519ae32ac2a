#include "registry/admissao.h"
#include "registry/cadpessoal_regras.h"

#include "common/checkdigits.h"
#include "data/demo.h"
#include "platform/xbase/table.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace krd;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The registration of sequence number `n` in 2006.
QString NovaMatriculaTeste(int n)
{
    return NovaMatricula(QStringLiteral("2006"), n - 1);
}

QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The registrations of a table's live rows, read by python3-dbfread (an independent reader).
QStringList matriculasDbf(const QString &caminho)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                            "    print(r['MATRICULA'])\n"),
             caminho});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs `corpo` in `n` child processes at once; how many ended well.
int emProcessos(int n, const std::function<void(int)> &corpo)
{
    std::vector<pid_t> pids;
    for (int k = 0; k < n; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int rc = 0;
            try {
                corpo(k);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "child %d: %s\n", k, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        pids.push_back(pid);
    }
    int bons = 0;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        bons += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return bons;
}

class Admissao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
        complemento = xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF"));
        registro = xbase::resolvePath(pasta, QStringLiteral("KRDD9903.DBF"));
    }
    DadosAdmissao dados(const QString &nome, const QString &ano = QStringLiteral("2007")) const
    {
        return {pasta,
                QStringLiteral("01"),
                QStringLiteral("JAN"),
                ano,
                {{QStringLiteral("NOME"), nome}, {QStringLiteral("FUNCAO"), QStringLiteral("001")}},
                {{QStringLiteral("CALCINSS"), QStringLiteral("S")}}};
    }
    int sequencia() const
    {
        auto t = xbase::Table::open(registro, xbase::OpenMode::ReadOnly);
        return t->value(1, t->fieldIndex(QStringLiteral("SEQMATRIC"))).toInt();
    }
    void defineSequencia(int s)
    {
        auto t = xbase::Table::open(registro);
        t->setValue(1, t->fieldIndex(QStringLiteral("SEQMATRIC")), s);
    }
    void acrescenta(const QString &tabela, const QString &matricula)
    {
        auto t = xbase::Table::open(tabela);
        QList<QVariant> l(t->fields().size());
        l[t->fieldIndex(QStringLiteral("MATRICULA"))] = matricula;
        t->append(l);
    }

    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, pessoal, folha, complemento, registro;
};

TEST_F(Admissao, TheNextNumberOfTheYearGetsItsThreeRowsAndRaisesTheSequence)
{
    defineSequencia(41);
    const ResultadoAdmissao r = AdmiteFuncionario(dados(QStringLiteral("ANA"), QStringLiteral("2006")));
    EXPECT_EQ(r.situacao, ResultadoAdmissao::Admitido);
    EXPECT_EQ(r.matricula, "060042-3");
    EXPECT_EQ(r.sequencia, 42);
    EXPECT_EQ(sequencia(), 42);
    for (const QString &t : {pessoal, complemento, folha})
        EXPECT_EQ(matriculasDbf(t).count(QStringLiteral("060042-3")), 1) << t.toStdString();
    auto p = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
    const int rec = p->find({p->fieldIndex(QStringLiteral("MATRICULA"))}, {r.matricula}).value(0);
    EXPECT_EQ(p->value(rec, p->fieldIndex(QStringLiteral("NOME"))).toString(), "ANA");
    auto f = xbase::Table::open(folha, xbase::OpenMode::ReadOnly);
    const int recF = f->find({f->fieldIndex(QStringLiteral("MATRICULA"))}, {r.matricula}).value(0);
    EXPECT_FALSE(f->value(recF, f->fieldIndex(QStringLiteral("OBS"))).isValid()); // a blank payroll row
}

TEST_F(Admissao, ACollisionWritesNothingAndMovesTheSequencePastTheUsedNumbers)
{
    defineSequencia(41);
    // 060042-3 holds a payroll row, 060043 a personnel row and 060044 a complementary row: all used.
    acrescenta(folha, QStringLiteral("060042-3"));
    acrescenta(pessoal, NovaMatriculaTeste(43));
    acrescenta(complemento, NovaMatriculaTeste(44));
    const QByteArray antes[3] = {bytesDe(pessoal), bytesDe(complemento), bytesDe(folha)};
    const ResultadoAdmissao r = AdmiteFuncionario(dados(QStringLiteral("ANA"), QStringLiteral("2006")));
    EXPECT_EQ(r.situacao, ResultadoAdmissao::Colisao);
    EXPECT_EQ(r.matricula, "060042-3");
    EXPECT_EQ(sequencia(), 44);
    EXPECT_EQ(bytesDe(pessoal), antes[0]);
    EXPECT_EQ(bytesDe(complemento), antes[1]);
    EXPECT_EQ(bytesDe(folha), antes[2]);
    // The next admission takes the first free number.
    const ResultadoAdmissao s = AdmiteFuncionario(dados(QStringLiteral("ANA"), QStringLiteral("2006")));
    EXPECT_EQ(s.situacao, ResultadoAdmissao::Admitido);
    EXPECT_EQ(s.matricula, NovaMatriculaTeste(45));
    EXPECT_EQ(sequencia(), 45);
}

TEST_F(Admissao, AFailedWriteLeavesNoRowAndTheSequenceAsItWas)
{
    defineSequencia(7);
    DadosAdmissao d = dados(QStringLiteral("ANA"));
    d.complemento[QStringLiteral("CALCINSS")] = QStringLiteral("TOO LONG FOR ONE CHARACTER");
    EXPECT_THROW(AdmiteFuncionario(d), xbase::Error);
    EXPECT_EQ(sequencia(), 7);
    const QString m = QStringLiteral("070008-") + DigitoModulo11(QStringLiteral("070008"));
    for (const QString &t : {pessoal, complemento, folha})
        EXPECT_EQ(matriculasDbf(t).count(m), 0) << t.toStdString();
    // The number is still free for the next admission.
    EXPECT_EQ(AdmiteFuncionario(dados(QStringLiteral("ANA"))).matricula, m);
}

TEST_F(Admissao, ARegisterLockedByAnotherWorkstationIsWaitedForThenRefused)
{
    auto outra = xbase::Table::open(registro);
    outra->lockRecord(1); // another workstation editing the entity register
    const int antes = sequencia();
    EXPECT_EQ(AdmiteFuncionario(dados(QStringLiteral("ANA")), 50).situacao, ResultadoAdmissao::EmUso);
    EXPECT_EQ(sequencia(), antes);
    outra->unlockRecord(1);
    EXPECT_EQ(AdmiteFuncionario(dados(QStringLiteral("ANA")), 50).situacao, ResultadoAdmissao::Admitido);
}

TEST_F(Admissao, TwoWorkstationsAdmittingAtOnceNeverShareANumber)
{
    const int inicio = sequencia();
    constexpr int kCada = 50;
    EXPECT_EQ(emProcessos(2,
                          [&](int k) {
                              for (int i = 0; i < kCada; ++i) {
                                  const ResultadoAdmissao r =
                                      AdmiteFuncionario(dados(QStringLiteral("P%1 %2").arg(k).arg(i)));
                                  if (r.situacao != ResultadoAdmissao::Admitido)
                                      throw std::runtime_error("admission refused");
                              }
                          }),
              2);
    EXPECT_EQ(sequencia(), inicio + 2 * kCada);
    QStringList esperadas;
    for (int s = inicio + 1; s <= inicio + 2 * kCada; ++s)
        esperadas << NovaMatricula(QStringLiteral("2007"), s - 1);
    for (const QString &t : {pessoal, complemento, folha}) {
        SCOPED_TRACE(t.toStdString());
        const QStringList todas = matriculasDbf(t);
        for (const QString &m : esperadas)
            EXPECT_EQ(todas.count(m), 1) << m.toStdString();
    }
}

} // namespace
