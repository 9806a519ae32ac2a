// The income statement: the year's totals from the months and the 306-character text file.
#include "reports/declaracao_rendimentos.h"

#include "common/cp1252.h"
#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;
using krd::mrNo;
using krd::mrYes;
using krd::ScriptedMessages;

namespace {

// Events by code, one for each treatment tested below: 05 adds to the taxable pay and also to the
// "others" total, 07 goes to the alimony total without lowering the taxable pay, and 08 goes to
// the daily allowances and stays out of the taxable pay.
QHash<QString, EventoDoCatalogo> catalogo()
{
    return {
        {QStringLiteral("05"), {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("/OUTROS")}},
        {QStringLiteral("07"), {QStringLiteral("PENSAO"), QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("/PENSAO")}},
        {QStringLiteral("08"), {QStringLiteral("DIARIAS"), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("/AJCUSTO")}},
    };
}

// A statement whose line can be written. Amounts not set here keep their defaults, which the field
// test expects to come out as zeros.
LinhaDeclaracao exemplo()
{
    LinhaDeclaracao d;
    d.CGC = QStringLiteral("12.345.678/0001-90");
    d.FONE = QStringLiteral("8532221111");
    d.DESCRICAO = QStringLiteral("PREFEITURA MUNICIPAL");
    d.ENDERECO = QStringLiteral("RUA DA MATRIZ, 100");
    d.CIDADE = QStringLiteral("SÃO JOÃO");
    d.UF = QStringLiteral("CE");
    d.CPF = QStringLiteral("123.456.789-01");
    d.NOME = QStringLiteral("JOSÉ DA SILVA SAURO DE OLIVEIRA FERNANDES ABC"); // 45 characters
    d.MATRICULA = QStringLiteral("0012345");
    d.TOTALREMUNTOT = 25000;
    d.TOTALINSS = 1234.56;
    return d;
}

} // namespace

TEST(DeclaracaoRendimentos, YearTotalsFromTheMonths)
{
    // One slot per month, January at index 0. Events arrive as numbered pairs, so COD1 belongs
    // with VALOR1.
    std::array<MesDeclaracao, 12> meses;
    const QVariantMap jan{{"SALARIO", 1000.0}, {"INSS", 110.0}, {"IRRF", 5.0}, {"IMPOSTO", 50.0},
                          {"COD1", "05"}, {"VALOR1", 100.0}, {"COD2", "07"}, {"VALOR2", 30.0},
                          {"COD3", "08"}, {"VALOR3", 40.0}};
    acumulaMesDeclaracao(meses[0], jan, catalogo());
    acumulaMesDeclaracao(meses[1], jan, catalogo());
    // Set after the month was accumulated and still effective: the personal notes are weighed when
    // the year is totalled, not when a month is added.
    meses[1].obsPessoal = QStringLiteral("N/PREV");
    acumulaMesDeclaracao(meses[2], jan, catalogo());
    meses[2].obsPessoal = QStringLiteral("S/IR");
    // A month whose absences exceed the pay counts 0 before the events.
    acumulaMesDeclaracao(meses[3], {{"SALARIO", 100.0}, {"VALFALTAS", 300.0}, {"COD1", "05"}, {"VALOR1", 20.0}},
                         catalogo());

    ParametrosDeclaracao p;
    TotaisDeclaracao t = totaisDeclaracao(meses, p);
    // January and February each give 1000 of salary plus 100 of event 05. April's 100 less 300 of
    // absences is held at 0, then event 05 adds 20.
    EXPECT_DOUBLE_EQ(t.tributavel, 1100 + 1100 + 0 + 20); // "S/IR" zeroes March only
    EXPECT_DOUBLE_EQ(t.inss, 330);
    // 50 from January and 50 from March: "S/IR" removes March's taxable pay but not its tax.
    EXPECT_DOUBLE_EQ(t.imposto, 100); // "N/PREV" leaves February's out
    EXPECT_DOUBLE_EQ(t.pensao, 90);
    EXPECT_DOUBLE_EQ(t.irrf, 15);
    EXPECT_DOUBLE_EQ(t.diarias, 120);
    // Three months of 100 plus April's 20, so March's event still counts here. The names are
    // listed once per month, repeats included, and closed with a full stop.
    EXPECT_DOUBLE_EQ(t.outros, 320);
    EXPECT_EQ(t.nomesOutros, QStringLiteral("GRATIFICACAO, GRATIFICACAO, GRATIFICACAO, GRATIFICACAO."));
    // Declared apart from the other registrations, "S/IR" does not zero.
    p.descontaMatriculasAgregadas = true;
    EXPECT_DOUBLE_EQ(totaisDeclaracao(meses, p).tributavel, 1100 * 3 + 20);

    // Termination in May and the 13th salary.
    std::array<MesDeclaracao, 12> r;
    acumulaMesDeclaracao(r[4], {{"SALARIO", 500.0}, {"OBS", "RESCISAO"}}, catalogo());
    ParametrosDeclaracao pr;
    ValoresRescisao v;
    v.AVISOPREV = 700;
    v.SAL13PROP = 200;
    v.FERIASPROP = 100;
    v.FERIASVEN = 50;
    v.ADICFERIAS = 25;
    v.IRRFFER = 9;
    pr.rescisao = v;
    pr.decimoTerceiro = 1000;
    t = totaisDeclaracao(r, pr);
    // The salary of 500 plus proportional holidays 100, overdue holidays 50 and their additional
    // 25. The notice of 700 goes to the indemnity instead, and the proportional 13th of 200 joins
    // the 1000 already paid.
    EXPECT_DOUBLE_EQ(t.tributavel, 500 + 175);
    EXPECT_DOUBLE_EQ(t.indenizacao, 700);
    EXPECT_DOUBLE_EQ(t.irrf, 9);
    EXPECT_DOUBLE_EQ(t.decimo, 1200);
    // With no event to list, the closing full stop is still written.
    EXPECT_EQ(t.nomesOutros, QStringLiteral("."));

    // The second registration of the same person.
    EXPECT_EQ(matriculaAgregada(QStringLiteral("X #MAT2#0054321  #MAT3# "), QStringLiteral("#MAT2#")),
              QStringLiteral("0054321"));
    EXPECT_TRUE(matriculaAgregada(QStringLiteral("X #MAT3# "), QStringLiteral("#MAT3#")).isEmpty());
    EXPECT_TRUE(matriculaAgregada(QStringLiteral("X"), QStringLiteral("#MAT2#")).isEmpty());
}

TEST(DeclaracaoRendimentos, TextLineFields)
{
    const std::optional<QByteArray> l = linhaArquivoDeclaracao(exemplo());
    ASSERT_TRUE(l);
    // 306 characters plus CR LF.
    ASSERT_EQ(l->size(), 308);
    EXPECT_TRUE(l->endsWith("\r\n"));
    // Takes positions counted from 1, both ends included: campo(31, 40) reads 10 bytes from offset
    // 30. Cutting bytes works because cp1252 uses one byte per character, so accents do not shift
    // the columns.
    auto campo = [&](int de, int ate) { return krd::fromCp1252(l->mid(de - 1, ate - de + 1)); };
    EXPECT_EQ(campo(31, 40), QStringLiteral("PREFEITURA"));
    // The field has 40 positions, so the 45-character name loses its last five.
    EXPECT_EQ(campo(127, 166), QStringLiteral("JOSÉ DA SILVA SAURO DE OLIVEIRA FERNANDE"));
    EXPECT_EQ(campo(113, 126), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(campo(81, 110), QStringLiteral("SÃO JOÃO").leftJustified(30));
    EXPECT_EQ(campo(181, 181), QStringLiteral(" "));
    // Amounts are written in cents, without a separator and filled with zeros to 8 digits:
    // 25000.00 becomes 02500000.
    EXPECT_EQ(campo(182, 189), QStringLiteral("02500000"));
    EXPECT_EQ(campo(191, 198), QStringLiteral("00123456"));
    for (int p : {227, 245, 254, 263, 272, 299})
        EXPECT_EQ(campo(p, p + 7), QStringLiteral("00000000")) << p;

    // Amounts that do not fit their 8 digits: no line.
    for (double v : {1000000.0, -0.01}) {
        LinhaDeclaracao d = exemplo();
        d.TOTALIRRF = v;
        EXPECT_FALSE(linhaArquivoDeclaracao(d)) << v;
    }
    LinhaDeclaracao quase = exemplo();
    quase.TOTALIRRF = 999999.99;
    EXPECT_TRUE(linhaArquivoDeclaracao(quase));
}

TEST(DeclaracaoRendimentos, TheFileHasOneLinePerRegistration)
{
    QTemporaryDir dir;
    LinhaDeclaracao a = exemplo(), b = exemplo(), c = exemplo();
    b.MATRICULA = QStringLiteral("0099999");
    c.MATRICULA = QStringLiteral("0077777");
    c.TOTAL13 = 2000000;
    LinhaDeclaracao a2 = a;
    a2.TOTALREMUNTOT = 30000; // the same statement prepared again
    // Four statements give two lines: a2 has the registration of a and takes its place in the
    // file, and c is refused because its 13th salary does not fit. One refusal does not stop the
    // others from being written.
    const ResultadoArquivoDeclaracao r = gravaArquivoDeclaracao(dir.path(), QStringLiteral("DIRF.TXT"), {a, b, c, a2}, QString());
    ASSERT_TRUE(r.gravado) << r.mensagem.toStdString();
    EXPECT_EQ(r.linhas, 2);
    EXPECT_EQ(r.recusados, QStringList{QStringLiteral("0077777")});
    // No working file may be left beside the finished one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("DIRF.TXT")});

    // Read back by an independent reader: every line 306 characters + CR LF, first line the replaced one.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\n"
                             "d=open(sys.argv[1],'rb').read()\n"
                             "ls=d.split(b'\\r\\n')\n"
                             "assert ls[-1]==b''\n"
                             "for l in ls[:-1]:\n"
                             "  t=l.decode('cp1252'); assert len(t)==306, len(t); assert b'\\n' not in l\n"
                             "  print(t[166:180].strip(), t[181:189])\n"),
              dir.filePath(QStringLiteral("DIRF.TXT"))});
    // Also false when the interpreter cannot be started, so this test needs python3 at that path.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // 03000000 is the 30000 of a2, printed first although a2 was passed last.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("0012345 03000000\n0099999 02500000\n"));

    // Only a plain file name in an existing folder.
    for (const char *nome : {"", "../DIRF.TXT", "sub/DIRF.TXT", "C:\\DIRF.TXT", ".."}) {
        const ResultadoArquivoDeclaracao e = gravaArquivoDeclaracao(dir.path(), QLatin1String(nome), {a}, QString());
        EXPECT_FALSE(e.gravado) << nome;
        EXPECT_FALSE(e.mensagem.isEmpty());
    }
    EXPECT_FALSE(gravaArquivoDeclaracao(dir.filePath(QStringLiteral("nao_existe")), QStringLiteral("X.TXT"), {a}, QString()).gravado);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../DIRF.TXT"))));

    // Never over a file of the database folder: refused with a message, the folder's files byte for byte.
    ScriptedMessages msgs;
    const QString banco = dir.filePath(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK"}) {
        QFile f(QDir(banco).filePath(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds its own name, which lets the later loop detect an overwrite.
        f.write(nome);
    }
    // NOVO.TXT does not exist yet: the refusal concerns the folder, not just the replacing of a
    // file.
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK", "NOVO.TXT"}) {
        msgs.clear();
        // A "yes" is ready, yet nothing may be written: this refusal cannot be confirmed away.
        msgs.answer(mrYes);
        // The database folder is given with a trailing slash and the target without one; they must
        // still compare as the same folder.
        const ResultadoArquivoDeclaracao e = gravaArquivoDeclaracao(banco, QLatin1String(nome), {a}, banco + '/');
        EXPECT_FALSE(e.gravado) << nome;
        ASSERT_EQ(msgs.log().size(), 1) << nome;
        EXPECT_TRUE(msgs.log()[0].text.contains(QStringLiteral("pasta do banco de dados"))) << nome;
    }
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK"}) {
        QFile f(QDir(banco).filePath(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(nome));
    }
    EXPECT_FALSE(QFile::exists(QDir(banco).filePath(QStringLiteral("NOVO.TXT"))));

    // An existing file elsewhere: replaced only after "yes".
    msgs.clear();
    msgs.answer(mrNo);
    // DIRF.TXT is there from the first write of this test, so this step depends on that one. The
    // folder contains the database folder but is not it, so the replace question is asked.
    EXPECT_FALSE(gravaArquivoDeclaracao(dir.path(), QStringLiteral("DIRF.TXT"), {b}, banco).gravado);
    EXPECT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0].kind, 11);
}
