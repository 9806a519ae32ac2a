/*
 * Runs the month's payroll closing on a demo database in a real folder and compares the tables,
 * messages and texts it leaves with sums worked out by the tests themselves. The fixtures build on
 * each other: the base one fills a month and remembers the figures of its servants, a second adds
 * the accounting item files, a third reads back the exported rows, and small variants cut the
 * number of servants for tests that repeat the closing many times. Most tests change the tables
 * first, then run a new closing object and read the files afresh. Failure tests compare whole
 * files byte for byte.
 */
#include "payroll/fechamento_folha.h"

#include "mes_fixture.h"

#include "common/cp1252.h"
#include "common/numberformat.h"
#include "data/bloqueio_banco.h"
#include "data/recuperacao.h"
#include "platform/xbase/interrupcao.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstdio>

using payrolltest::DemoComModulos;

namespace {

// A missing file gives the marker text instead of empty bytes, so that a file that vanished
// differs from one that was emptied. Two readings of a file that was absent both times compare
// equal, which is what the "nothing written" checks want.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// What the tests expect of one servant, noted when the month is filled. It isn't linked to the
// tables afterwards: a test that moves a servant or changes a bond in the personnel table has to
// change this copy too, or leave the servant out of its own sums.
struct Linha {
    QString matricula, sistema, lotacao;
    double liquido = 0;
};

// Base of the closing tests. SetUp creates the demo database, fills the payroll and keeps the
// expected figures in `servidores`; the helpers then open the tables by themselves, apart from the
// connection handed to the closing, so a check reads what is in the folder.
class Fechamento : public DemoComModulos {
protected:
    QString pasta;
    QList<Linha> servidores;

    // Number of servants in the demo. It is read in SetUp, not in a constructor, so the override
    // of a derived fixture already applies when the database is built.
    virtual int tamanho() const { return 60; }

    void SetUp() override
    {
        // A failed ASSERT returns just from the function it stands in. The wrapper makes SetUp
        // stop as well, as the lines below need the demo folder.
        ASSERT_NO_FATAL_FAILURE(preparaDemo({tamanho(), 3, 2007}));
        pasta = demo.databaseFolder;
        sessao.PrefixoIntegracao = demo.prefixo; // what the login sets
        // Has to come after `pasta` is set, since the table paths are resolved against it.
        preencheMes();
    }

    QString arquivo(const QString &nome) const { return xbase::resolvePath(pasta, nome); }
    // The payroll table of the month. It shares entity and month with the personnel table below
    // and differs in the number before the dot, 02 against 01; the two are matched by MATRICULA,
    // not by record number.
    QString folha() const { return arquivo("KRDD" + demo.entidade + "02." + demo.mes); }
    QString pessoal() const { return arquivo("KRDD" + demo.entidade + "01." + demo.mes); }

    // The month as the calculation leaves it: net, gross and the contributions of each servant.
    void preencheMes()
    {
        auto p = xbase::Table::open(pessoal());
        auto f = xbase::Table::open(folha());
        // Registration number to record number in the payroll table. Records count from 1, which
        // is why the loops in these tests run from 1 to recordCount() inclusive.
        QHash<QString, int> linhaFolha;
        for (int r = 1; r <= f->recordCount(); ++r)
            linhaFolha.insert(f->value(r, f->fieldIndex("MATRICULA")).toString(), r);
        for (int r = 1; r <= p->recordCount(); ++r) {
            Linha l;
            l.matricula = p->value(r, p->fieldIndex("MATRICULA")).toString();
            l.sistema = p->value(r, p->fieldIndex("SISTEMA")).toString();
            l.lotacao = p->value(r, p->fieldIndex("LOTACAO")).toString();
            const int rf = linhaFolha.value(l.matricula);
            const double salario = f->value(rf, f->fieldIndex("SALARIO")).toDouble();
            // Eight percent rounded to cents: salary x 8 is the contribution in cents, rounded and
            // then divided by 100. A salary of 1234.56 gives 9876.48, so 9876 cents, INSS 98.76
            // and a net of 1135.80. Rounding here keeps the stored net and the expected net the
            // same to the cent.
            const double inss = std::round(salario * 8) / 100;
            l.liquido = salario - inss;
            f->setValue(rf, f->fieldIndex("INSS"), inss);
            f->setValue(rf, f->fieldIndex("REMUNTOT"), salario);
            f->setValue(rf, f->fieldIndex("LIQUIDO"), l.liquido);
            // Appended in record order, so servidores[i] is record i + 1 of the personnel table.
            // Tests that edit both by position rely on this.
            servidores << l;
        }
    }

    // A fresh closing with bonds 1 and 2 as active, 3 as pensioners and 4 as retired. The lists
    // are in place before FormShow runs. A test wanting another kind, date or bond list changes it
    // on the returned object before clicking, so nothing carries over from an earlier closing.
    std::unique_ptr<krd::FechamentoFolha> novo()
    {
        auto f = std::make_unique<krd::FechamentoFolha>(sessao, dm->DB_KRD);
        f->VinculosAtivo = "12";
        f->VinculosPensionista = "3";
        f->VinculosInativo = "4";
        f->FormShow();
        return f;
    }

    // The live rows of a table. A deleted dBASE record is merely marked and stays in the file
    // until the table is packed, so marked records are skipped here; a test that must prove the
    // packing reads the table directly instead.
    QList<QVariantList> linhas(const QString &nome)
    {
        auto t = xbase::Table::open(arquivo(nome), xbase::OpenMode::ReadOnly);
        QList<QVariantList> r;
        for (int i = 1; i <= t->recordCount(); ++i)
            if (!t->isDeleted(i))
                r << t->record(i);
        return r;
    }
    // Position of a column by name, for indexing the rows that linhas() returns. It opens the
    // table on each call, hence the tests look their columns up once before looping.
    int campo(const QString &nome, const char *c)
    {
        return xbase::Table::open(arquivo(nome), xbase::OpenMode::ReadOnly)->fieldIndex(c);
    }
    // Sets the code on the row of the given department. The same column serves both levels: on
    // 002002 it is the unit code within the organ, on 001000 the code of the organ itself. An
    // unknown department changes nothing. The table is closed on return, before a closing opens
    // it.
    void defineOrgao(const QString &departamento, const QString &codigo)
    {
        auto t = xbase::Table::open(arquivo("KRDW9906.DBF"));
        const int c = t->fieldIndex("CODIGO");
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, c).toString() == departamento)
                t->setValue(r, t->fieldIndex("CODORGAO"), codigo);
    }
};

} // namespace

// The expected values fit one scheme. K, W and Y stand for the tens 90, 91 and 92, so W5 is 915.
// The remaining letters count on from A = 10 with those three skipped: J is 19, L is 20 and Z is
// 32, hence J2 = 192, L3 = 203 and Z7 = 327. A leading digit is kept and padded to three places.
// The export later puts one more zero in front, so K3 appears as "0903".
TEST(CodigoItemContabil, LettersDigitsAndThePseudoCodes)
{
    const std::pair<const char *, const char *> casos[] = {{"K1", "901"}, {"W5", "915"}, {"Y9", "929"},
                                                           {"01", "001"}, {"A1", "101"}, {"J2", "192"},
                                                           {"L3", "203"}, {"Z7", "327"}};
    for (const auto &[codigo, esperado] : casos)
        EXPECT_EQ(TPrincipal::CodigoItemContabil(codigo), esperado) << codigo;
}

// The first argument is the group of servants: 0 active, 1 pensioners, 2 retired. The letters
// don't follow that order, as group 1 gives H and group 2 gives F. The 13th salary and its advance
// share a letter, so the description needs the kind as a second argument to tell them apart.
TEST(TipoFolha, LettersFormsAndDescriptions)
{
    EXPECT_EQ(krd::LetraTipoFolha(0, krd::FolhaNormal), "A");
    EXPECT_EQ(krd::LetraTipoFolha(1, krd::FolhaComplementar), "H");
    EXPECT_EQ(krd::LetraTipoFolha(2, krd::Folha13Salario), "F");
    EXPECT_EQ(krd::LetraTipoFolha(2, krd::FolhaAdiantamento13), "F");
    EXPECT_EQ(krd::SiglaTipoFolha("I"), "PD");
    EXPECT_EQ(krd::SiglaTipoFolha("E"), "IC");
    EXPECT_EQ(krd::SiglaTipoFolha("Z"), "");
    EXPECT_EQ(krd::DescricaoTipoFolha("G"), "PENSIONISTA NORMAL");
    // A summary names the 13th salary's final payment as such; its advance keeps its name.
    EXPECT_EQ(krd::DescricaoTipoFolha("C", krd::Folha13Salario), QString::fromUtf8("ATIVO 13o. SALÁRIO"));
    EXPECT_EQ(krd::DescricaoTipoFolha("F", krd::FolhaAdiantamento13), "INATIVO ADIANTAMENTO 13o.");
    EXPECT_EQ(krd::DescricaoTipoFolha("A", krd::FolhaNormal), "ATIVO NORMAL");
    // One bond takes the singular form; several are split digit by digit, separated by commas with
    // OU before the last.
    EXPECT_EQ(krd::VinculosPorExtenso("9"), QString::fromUtf8("COM VÍNCULO 9"));
    EXPECT_EQ(krd::VinculosPorExtenso("123"), QString::fromUtf8("COM OS VÍNCULOS 1, 2 OU 3"));
}

TEST_F(Fechamento, GroupsByOrganAndUnitAndWritesHeadersAndServants)
{
    // 002002 joins 002001 (organ 02, unit 01); 004001 has no unit code.
    defineOrgao("002002", "01");
    // A unit code that is no number: the closing is expected to discard the unit, tell it in the
    // summary and go on with the others.
    defineOrgao("004001", "XX");
    // Two servants lodged in a secretaria itself, as an installation may have them (the demo has none).
    {
        // The inner block closes the personnel table before the closing opens it. `servidores` is
        // changed together with the table, because the expected sums further down are taken from
        // it.
        auto p = xbase::Table::open(pessoal());
        for (int i : {0, 1}) {
            servidores[i].lotacao = i == 0 ? "001000" : "003000";
            p->setValue(i + 1, p->fieldIndex("LOTACAO"), servidores[i].lotacao);
        }
    }
    auto f = novo();
    EXPECT_EQ(f->MesFolha, "03");
    // The last day of the working month as ddmmyyyy. No test set it: it is the default the
    // operator would see.
    EXPECT_EQ(f->DataEmissaoTexto, "31032007");

    ASSERT_TRUE(f->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.log().constLast(), (krd::ScriptedMessages::Entry{3, "Geração do Arquivo Concluída"}));
    EXPECT_FALSE(f->rodando());

    const QStringList memo = f->MemoFinaliza;
    EXPECT_TRUE(memo.contains(QString(86, '-')));
    EXPECT_TRUE(memo.contains("NÃO INFORMADA PARA O FECHAMENTO DA FOLHA" + QString(18, ' ') +
                              "REF. ORGAO :04 UNIDADE:XX DESCARTADA "));
    EXPECT_TRUE(memo.contains("SETOR:004001 SEM CÓD DO ORGÁO OU UNID. ORÇAMENTÁRIA"));
    QStringList chaves;
    for (const auto &g : f->cds_GERAFOLHA)
        chaves << g.ORGAO_UO;
    // Keys are the organ code followed by the unit code. 002001 and 002002 now share "0201", so
    // two departments make one group, and no key begins with 04 because the unit XX was discarded.
    EXPECT_EQ(chaves, QStringList({"0101", "0102", "0201", "0301", "0501"})); // 0501: the cabinet's sector
    // Index 2 is the group "0201" of the list above. The text shown and the condition used differ
    // by one blank before the first closing bracket, so the two can't be compared with each other.
    EXPECT_EQ(f->MemoSETORES.at(2), " or (lotacao = \"002001\" ) or (lotacao = \"002002\")");
    EXPECT_EQ(f->CondicoesSetores.at(2), " or (lotacao = \"002001\") or (lotacao = \"002002\")");

    // Headers: consecutive numbers, the group's codes, four empty fields; the servants of each header.
    const QList<QVariantList> cab = linhas("KRDW9919.DBF");
    const QList<QVariantList> emp = linhas("KRDW9934.DBF");
    const int cSeq = campo("KRDW9919.DBF", "SEQUENCIAL"), cTipo = campo("KRDW9919.DBF", "TIPOFOLHA"),
              cPar = campo("KRDW9919.DBF", "PARAMETROS"), cLiq = campo("KRDW9919.DBF", "TOTLIQUIDO"),
              cVant = campo("KRDW9919.DBF", "TOTVANTAG"), cFlag = campo("KRDW9919.DBF", "FLAGFOLHA"),
              cMes = campo("KRDW9919.DBF", "MESCOMP"), cAno = campo("KRDW9919.DBF", "ANOCOMP");
    const int eSeq = campo("KRDW9934.DBF", "SEQUENCIAL"), eMat = campo("KRDW9934.DBF", "MATRICULA"),
              eTipo = campo("KRDW9934.DBF", "TIPOFOLHA"), eStatus = campo("KRDW9934.DBF", "STATUS");
    ASSERT_FALSE(cab.isEmpty());
    QSet<QString> vistos;
    double totalLiquido = 0;
    for (int i = 0; i < cab.size(); ++i) {
        EXPECT_EQ(cab[i][cSeq].toString(), QString("%1").arg(i + 1, 5, 10, QChar('0')));
        // Fourteen characters in all: ten of codes, beginning with three zeros, then one # for
        // each of the four empty fields.
        EXPECT_TRUE(cab[i][cPar].toString().endsWith("####")) << cab[i][cPar].toString().toStdString();
        EXPECT_EQ(cab[i][cPar].toString().size(), 14);
        EXPECT_TRUE(cab[i][cPar].toString().startsWith("000")) << cab[i][cPar].toString().toStdString();
        EXPECT_GT(cab[i][cVant].toDouble(), 0);
        EXPECT_EQ(cab[i][cFlag].toString(), "0000000000");
        EXPECT_EQ(cab[i][cMes].toString(), "03");
        EXPECT_EQ(cab[i][cAno].toString(), "2007");
        // The letters of the normal payroll for active servants, pensioners and retired ones. No
        // 13th salary letter is expected for this month.
        EXPECT_TRUE(QString("AGD").contains(cab[i][cTipo].toString()));
        totalLiquido += cab[i][cLiq].toDouble();
        vistos.insert(cab[i][cSeq].toString());
    }
    double esperado = 0;
    int servidoresEsperados = 0;
    for (const Linha &l : servidores)
        if (l.lotacao != "004001" && !l.lotacao.endsWith("000")) {
            esperado += l.liquido;
            ++servidoresEsperados;
        }
    EXPECT_NEAR(totalLiquido, esperado, 0.005);
    EXPECT_EQ(emp.size(), servidoresEsperados);
    // Those lodged directly in a secretaria are in no payroll: the end summary lists them with their net total,
    // and a warning says so.
    int fora = 0;
    double liquidoFora = 0;
    for (const Linha &l : servidores)
        if (l.lotacao.endsWith("000")) {
            ++fora;
            liquidoFora += l.liquido;
        }
    // At least the two servants moved at the start are outside. The check keeps the messages below
    // from being tested with a count of zero.
    ASSERT_GT(fora, 0);
    EXPECT_TRUE(memo.contains("SERVIDORES LOTADOS EM SECRETARIA, FORA DO FECHAMENTO: " + QString::number(fora)))
        << memo.join('\n').toStdString();
    // The summary has one line for each servant left outside; the secretaria code standing between
    // blanks tells these lines from the rest.
    EXPECT_EQ(memo.filter(QRegularExpression("\\s[0-9]{3}000\\s")).size(), fora);
    EXPECT_TRUE(memo.contains("TOTAL LÍQUIDO FORA DO FECHAMENTO: " + krd::formatFloat(u"#,##0.00", liquidoFora)));
    EXPECT_TRUE(std::any_of(mensagens.log().begin(), mensagens.log().end(), [](const krd::ScriptedMessages::Entry &e) {
        return e.kind == 4 && e.text.contains("lotado(s) diretamente em secretaria");
    }));
    for (const QVariantList &e : emp) {
        // A servant row must point to a header that exists: the sequence number is what links the
        // two tables.
        EXPECT_TRUE(vistos.contains(e[eSeq].toString()));
        EXPECT_EQ(e[eStatus].toString(), "0");
        EXPECT_FALSE(e[eMat].toString().isEmpty());
        EXPECT_TRUE(QString("AGD").contains(e[eTipo].toString()));
    }
    // The summary of a payroll.
    EXPECT_TRUE(memo.contains("VALORES DE TOTALIZAÇÃO:"));
    EXPECT_TRUE(std::any_of(memo.begin(), memo.end(),
                            [](const QString &s) { return s.startsWith("Valor Líquido da Folha..: "); }));

    // The month control row is stamped.
    auto controle = xbase::Table::open(arquivo("KRDW0001.DBF"), xbase::OpenMode::ReadOnly);
    for (int r : controle->find({controle->fieldIndex("ANO_MES")}, {"200703"}))
        EXPECT_EQ(controle->value(r, controle->fieldIndex("FPFECHAMEN")).toDate(), QDate::currentDate());

    // A second general closing replaces the month's closing: the same rows again, never doubled.
    const QByteArray antes = conteudo(arquivo("KRDW9919.DBF"));
    ASSERT_TRUE(f->SBFOLHA_GERALClick());
    EXPECT_EQ(linhas("KRDW9919.DBF").size(), cab.size());
    EXPECT_EQ(linhas("KRDW9934.DBF").size(), emp.size());
    // linhas() hides records marked as deleted. The equal file size shows in addition that the
    // replaced rows weren't left behind in the table under a deletion mark.
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")).size(), antes.size());
}

// The other tests read the tables with the same xbase code that the program uses, so a mistake
// shared by reading and writing could pass there. Here Python's dbfread reads the files and does
// the sums.
TEST_F(Fechamento, TheFilesReadBackWithAnIndependentReader)
{
    auto f = novo();
    ASSERT_TRUE(f->SBFOLHA_GERALClick());
    // Every servant of a department; a secretaria (code ending in "000") takes part in no group.
    double esperado = 0;
    int fechados = 0;
    for (const Linha &l : servidores)
        if (!l.lotacao.endsWith("000")) {
            esperado += l.liquido;
            ++fechados;
        }
    // Makes sure that the totals compared below come from a good part of the 60 servants and not
    // from a nearly empty month.
    ASSERT_GT(fechados, 30);
    QProcess py;
    // With -c the script is followed by its arguments, so sys.argv[1] is the header table and
    // sys.argv[2] the servant table. A failed assert ends Python with a nonzero exit code and its
    // message on standard error, which the check of the exit code prints. On success it writes one
    // line, the net total and the number of servants, parted by a blank.
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, dbfread\n"
                                  "c = list(dbfread.DBF(sys.argv[1]))\n"
                                  "e = list(dbfread.DBF(sys.argv[2]))\n"
                                  "seqs = [r['SEQUENCIAL'] for r in c]\n"
                                  "assert seqs == ['%05d' % (i + 1) for i in range(len(c))], seqs\n"
                                  "assert all(r['SEQUENCIAL'] in seqs for r in e)\n"
                                  "print('%.2f %d' % (sum(r['TOTLIQUIDO'] for r in c), len(e)))\n",
                                  arquivo("KRDW9919.DBF"), arquivo("KRDW9934.DBF")});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(saida.size(), 2);
    EXPECT_NEAR(saida[0].toDouble(), esperado, 0.005);
    EXPECT_EQ(saida[1].toInt(), fechados);
}

// Each case spoils one thing and expects one message, the focus moved to a control and no closing
// left running. The table bytes are compared once, after the last case, so a write by any of them
// would show.
TEST_F(Fechamento, RefusalsWriteNothing)
{
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    struct Caso {
        const char *ativo, *data;
        int tipo;
        const char *mensagem;
    } casos[] = {
        {"", "31032007", krd::FolhaNormal, "Vinculos não Informados! "},
        {"12", "", krd::FolhaNormal, "Data de Emissão NÃO Informada!"},
        {"12", "32032007", krd::FolhaNormal, "A data não é válida "},
        {"1\"", "31032007", krd::FolhaNormal, "Vínculo inválido: informe apenas os códigos de 1 a 9"},
        {"12", "31032007", krd::FolhaComplementar, "Arquivo da Folha Complementar Não Encontrado"},
        {"12", "31032007", krd::Folha13Salario, "Arquivo do 13º Salário Não Encontrado"},
    };
    // The case of the 13th salary needs its yearly file to be missing. The assertion also proves
    // that the demo had created it, so the refusal comes from the removal.
    ASSERT_TRUE(QFile::remove(arquivo("KRDD" + demo.entidade + "14.D07")));
    for (const Caso &c : casos) {
        // Built by hand and not with novo(), because the pensioner and retired lists must stay
        // unset: with them filled, an empty active list wouldn't mean that no bond was given.
        krd::FechamentoFolha f(sessao, dm->DB_KRD);
        f.VinculosAtivo = c.ativo;
        f.FormShow();
        // Set after FormShow, so the date under test takes the place of the month's default.
        f.DataEmissaoTexto = c.data;
        f.TipoFolha = c.tipo;
        QString foco;
        f.Foco = [&](const QString &controle) { foco = controle; };
        mensagens.clear();
        EXPECT_FALSE(f.SB_FECHAMENTOClick()) << c.mensagem;
        // Exactly one message: the checks stop at the first refusal instead of listing further
        // ones.
        ASSERT_EQ(mensagens.log().size(), 1) << mensagens.texts().join("\n").toStdString();
        EXPECT_EQ(mensagens.log()[0], (krd::ScriptedMessages::Entry{3, c.mensagem}));
        EXPECT_FALSE(foco.isEmpty());
        EXPECT_FALSE(f.rodando());
    }
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
    EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp);
}

// The button for a single kind doesn't replace what is already closed. It refuses and names the
// general closing, which does replace the month's rows. The refused attempt must leave the header
// table byte for byte as it was.
TEST_F(Fechamento, AKindClosedTwiceIsRefused)
{
    auto f = novo();
    ASSERT_TRUE(f->SB_FECHAMENTOClick());
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    mensagens.clear();
    EXPECT_FALSE(f->SB_FECHAMENTOClick());
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log()[0].text.contains("Gerar Folha")) << mensagens.log()[0].text.toStdString();
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
}

TEST_F(Fechamento, AStopLeavesTheFilesAsTheyWereAndTheWindowIdle)
{
    // An earlier closing of the month is there: the stop must not remove it either.
    ASSERT_TRUE(novo()->SBFOLHA_GERALClick());
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    // Stops at the first row read, at the second and well into the reading, so the undo is tried
    // with little and with much work done. Each round takes a new closing object, while the files
    // of the earlier closing stay the common starting point.
    for (int parada : {1, 2, 25}) {
        auto f = novo();
        QList<bool> estados;
        f->EstadoRodando = [&](bool r) { estados << r; };
        int linhasLidas = 0;
        // The callback is stored in the closing it calls back into. A plain pointer is enough, as
        // the object outlives its own click.
        krd::FechamentoFolha *p = f.get();
        f->Progresso = [&](const QString &, int modo, int) {
            // The operator presses the button again while the rows are read.
            if (modo == 2 && ++linhasLidas == parada)
                p->SBFOLHA_GERALClick();
        };
        mensagens.clear();
        EXPECT_FALSE(f->SBFOLHA_GERALClick());
        EXPECT_TRUE(mensagens.texts().contains("Fechamento da Folha Interrompido")) << parada;
        EXPECT_FALSE(mensagens.texts().contains("Geração do Arquivo Concluída"));
        // One start and one end: the click made from inside the callback must not report a start
        // of its own, or the window would be left in the wrong state.
        EXPECT_EQ(estados, QList<bool>({true, false}));
        EXPECT_FALSE(f->rodando());
        EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab) << parada;
        EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp) << parada;
        // The working folder must be gone after a stop. The recovery at the next start looks there
        // for unfinished business.
        EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath(".KRDFECHAMENTO.TMP")));
    }
}

// Six servants instead of 60. The test below runs the closing twice for each file operation, so
// the time it takes grows with the size of the month.
class FechamentoPequeno : public Fechamento {
protected:
    int tamanho() const override { return 6; }
};

TEST_F(FechamentoPequeno, AFailureAtAnyWriteLeavesTheFilesAsTheyWere)
{
    ASSERT_TRUE(novo()->SB_FECHAMENTOClick());
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    const QByteArray ctl = conteudo(arquivo("KRDW0001.DBF"));
    // Count the file operations of a general closing, then fail each one in turn.
    // A refused link is no failure (the file is copied instead): links are left out of the count.
    int total = 0;
    // First pass: the hook just counts. It is installed before novo(), as in the failing runs
    // below, so both count from the same point and the k-th operation means the same one in each.
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
        total += op != xbase::io::Op::Link;
        return xbase::io::Fault::None;
    });
    {
        auto f = novo();
        ASSERT_TRUE(f->SBFOLHA_GERALClick());
    }
    // A count this small would mean that the hook isn't seeing the closing's writes, and the loop
    // below would prove little.
    ASSERT_GT(total, 10);
    // Put the earlier closing back.
    const auto repoe = [&] {
        xbase::io::setFaultHook({});
        dm->DB_KRD.releaseTables();
        for (const auto &[nome, bytes] :
             {std::pair{"KRDW9919.DBF", cab}, {"KRDW9934.DBF", emp}, {"KRDW0001.DBF", ctl}}) {
            QFile f(arquivo(nome));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
    };
    repoe();
    for (int k = 1; k <= total; ++k) {
        for (xbase::io::Fault tipo : {xbase::io::Fault::Fail, xbase::io::Fault::Short}) {
            int n = 0;
            xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
                // The test for a link comes first, so a link doesn't advance n and the numbering
                // keeps in step with `total`. With k = 3 the first two counted operations succeed,
                // the third gets the fault and later ones, the undo's included, work again.
                return op != xbase::io::Op::Link && ++n == k ? tipo : xbase::io::Fault::None;
            });
            auto f = novo();
            mensagens.clear();
            const bool ok = f->SBFOLHA_GERALClick();
            // The hook refers to n and `tipo` of this round, so it must be removed before they go
            // out of scope.
            xbase::io::setFaultHook({});
            EXPECT_FALSE(ok) << "operation " << k;
            EXPECT_FALSE(mensagens.texts().contains("Geração do Arquivo Concluída")) << k;
            ASSERT_FALSE(mensagens.log().isEmpty());
            // The failure itself has to be told before anything else the closing may have to say.
            EXPECT_TRUE(mensagens.log().constFirst().kind == 6) << k;
            EXPECT_FALSE(f->rodando());
            EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab) << "operation " << k;
            EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp) << "operation " << k;
            EXPECT_EQ(conteudo(arquivo("KRDW0001.DBF")), ctl) << "operation " << k;
            repoe();
        }
    }
}

TEST_F(Fechamento, DemissaoIsTheServantsMarkerAndEmptyGroupsSayNoServants)
{
    // The servant dismissed in the personnel table is left out even when the payroll row says nothing.
    auto p = xbase::Table::open(pessoal());
    p->setValue(1, p->fieldIndex("OBS"), "FERIAS DEMISSAO"); // the marker among other words
    const QString demitido = p->value(1, p->fieldIndex("MATRICULA")).toString();
    // Closes the personnel table so that the closing reads the changed marker.
    p.reset();
    auto f = novo();
    // Besides giving a group with nobody in it, this leaves the servants of bond 3 in no list at
    // all, which the counts further down make use of.
    f->VinculosPensionista = "9"; // nobody has bond 9
    ASSERT_TRUE(f->SBFOLHA_GERALClick());
    const int eMat = campo("KRDW9934.DBF", "MATRICULA");
    for (const QVariantList &e : linhas("KRDW9934.DBF"))
        EXPECT_NE(e[eMat].toString(), demitido);
    // A kind with nobody is one line of the summary per payroll type, however many department groups there are.
    const QString sem = f->MemoFinaliza.join('\n');
    const QStringList vazios = f->MemoFinaliza.filter(QString::fromUtf8("SEM FUNCIONÁRIOS"));
    // A set drops repeated lines, so equal sizes mean that no line about an empty group occurs
    // twice.
    EXPECT_EQ(QSet<QString>(vazios.begin(), vazios.end()).size(), vazios.size()) << sem.toStdString();
    EXPECT_TRUE(sem.contains(QString::fromUtf8("Normal - Pensionistas: SEM FUNCIONÁRIOS COM VÍNCULO 9")))
        << sem.toStdString();
    EXPECT_FALSE(sem.contains(QStringLiteral("sistema ="))) << sem.toStdString(); // no raw condition
    // The servants left out are counted, each under its reason: the dismissed one, and those whose bond (3)
    // no list holds now.
    int bond3 = 0;
    for (const Linha &l : servidores)
        bond3 += l.sistema == "3" && l.matricula != demitido;
    const QRegularExpression fora(QString::fromUtf8("FOLHA NORMAL: SERVIDORES DO MÊS FORA DO FECHAMENTO: (\\d+)"));
    const QRegularExpressionMatch m = fora.match(sem);
    ASSERT_TRUE(m.hasMatch()) << sem.toStdString();
    // At least, not exactly: servants may be outside for other reasons too. With 4 servants of
    // bond 3 besides the dismissed one the total must be 5 or more.
    EXPECT_GE(m.captured(1).toInt(), 1 + bond3);
    // Counts are right-aligned in seven columns: six blanks before a single digit here, and
    // rightJustified(7) builds the same layout for the bond count below.
    EXPECT_TRUE(sem.contains(QString::fromUtf8("      1 DEMITIDO(S)"))) << sem.toStdString();
    if (bond3 > 0) {
        EXPECT_TRUE(sem.contains(QString::number(bond3).rightJustified(7) +
                                 QString::fromUtf8(" COM VÍNCULO QUE NÃO ESTÁ NAS LISTAS DE ATIVOS, PENSIONISTAS E "
                                                   "INATIVOS (COM OS VÍNCULOS 1, 2, 9 OU 4)")))
            << sem.toStdString();
    }
    // Counts are numbers, zero included.
    EXPECT_FALSE(sem.contains(QRegularExpression("Descartados =\\s*$", QRegularExpression::MultilineOption)))
        << sem.toStdString();
    EXPECT_TRUE(sem.contains(QRegularExpression("Descartados =\\s+\\d+"))) << sem.toStdString();
}

// Even a shared hold by somebody else is enough to refuse the closing, so it needs the folder for
// itself. `outro` keeps its hold until the end of the test.
TEST_F(Fechamento, TheClosingHoldsTheFolderLock)
{
    krd::BloqueioBanco outro;
    ASSERT_TRUE(outro.adquire(pasta, krd::BloqueioBanco::Compartilhado, "OUTRO"));
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    auto f = novo();
    EXPECT_FALSE(f->SBFOLHA_GERALClick());
    ASSERT_FALSE(mensagens.log().isEmpty());
    EXPECT_EQ(mensagens.log().constLast().kind, 6);
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
}

namespace {

// The accounting integration on, with the accounting system's item files for every department, bond and
// remuneration item of the demo.
class FechamentoIntegrado : public Fechamento {
protected:
    QString prefixo;
    QStringList departamentos;
    // The family allowance expected in the closing, and the part of it belonging to the department
    // that pays from the budget. Their difference is what has to show up as extra-budget.
    double salarioFamilia = 0, salarioFamiliaOrcamento = 0;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Fechamento::SetUp());
        prefixo = demo.prefixo;
        sessao.IntegracaoAtiva = true;
        // Has to agree with the working month, March; another month is refused before the closing
        // starts.
        sessao.setMesIntegracao("MAR");
        auto set = xbase::Table::open(arquivo("KRDD" + demo.entidade + "06." + demo.mes));
        for (int r = 1; r <= set->recordCount(); ++r) {
            const QString c = set->value(r, set->fieldIndex("CODIGO")).toString();
            departamentos << c;
            if (c == "001001") // the family allowance of this department is paid from the budget
                set->setValue(r, set->fieldIndex("OBS"), "#SF=O#");
        }
        set.reset();
        // Every servant pays INSS and gets the family allowance.
        auto f = xbase::Table::open(folha());
        QHash<QString, QString> lotacaoDe;
        for (const Linha &l : servidores)
            lotacaoDe.insert(l.matricula, l.lotacao);
        for (int r = 1; r <= f->recordCount(); ++r) {
            // The allowance goes to every payroll row, but the expected sums skip servants lodged
            // in a secretaria, since the closing leaves them out.
            f->setValue(r, f->fieldIndex("SALFAM"), 23.08);
            const QString lot = lotacaoDe.value(f->value(r, f->fieldIndex("MATRICULA")).toString());
            if (lot.endsWith("000"))
                continue;
            salarioFamilia += 23.08;
            if (lot == "001001")
                salarioFamiliaOrcamento += 23.08;
        }
        // Both item files are complete to begin with. A test that wants a gap builds one of them
        // again with the missing keys.
        criaItens(prefixo + ".240", {});
        criaItens(prefixo + ".480", {});
    }

    // Rows of every department, bond and remuneration item, all of the budget; `faltando` left out.
    void criaItens(const QString &nome, const QStringList &faltando)
    {
        QFile::remove(arquivo(nome));
        auto t = xbase::Table::create(QDir(pasta).filePath(nome),
                                      {{"CDLOTACAO", xbase::FieldType::Character, 9, 0},
                                       {"CDVINCULO", xbase::FieldType::Character, 2, 0},
                                       {"CDITEMREMU", xbase::FieldType::Character, 4, 0},
                                       {"CLASSIITEM", xbase::FieldType::Character, 1, 0}});
        for (const QString &d : std::as_const(departamentos))
            for (const char *v : {"01", "02", "03", "04"})
                for (const char *i : {"0901", "0902", "0903", "0904", "0905", "0915", "0001", "0002", "0003",
                                      "0004", "0005", "0920", "0926", "0929"}) {
                    const QString chave = d + "000/" + v + "/" + i;
                    if (!faltando.contains(chave))
                        t->append({d + "000", QString(v), QString(i), "O"});
                }
    }
    // Adds one amount column over all live headers of the month, whatever their group or payroll
    // type.
    double soma(const char *coluna)
    {
        const int c = campo("KRDW9919.DBF", coluna);
        double s = 0;
        for (const QVariantList &r : linhas("KRDW9919.DBF"))
            s += r[c].toDouble();
        return s;
    }
};

} // namespace

TEST_F(FechamentoIntegrado, TheFamilyAllowanceOfSocialSecurityIsExtraBudgetUnlessTheDepartmentSaysOtherwise)
{
    auto f = novo();
    ASSERT_TRUE(f->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    // Somebody must work in 001001, or the exception for that department wouldn't be tested at
    // all. As an example, with 50 servants counted and 3 of them there, TOTEXTRA would have to be
    // 47 x 23.08 = 1084.76.
    EXPECT_GT(salarioFamiliaOrcamento, 0);
    EXPECT_NEAR(soma("TOTEXTRA"), salarioFamilia - salarioFamiliaOrcamento, 0.005);
    EXPECT_FALSE(QFileInfo::exists(arquivo("EVENTOS_SC.TXT")));
}

TEST_F(FechamentoIntegrado, AnItemWithoutClassFailsTheClosingAndListsIt)
{
    // The salary of bond 2 in 001002 has no class in the accounting system.
    criaItens(prefixo + ".240", {"001002000/02/0901"});
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    auto f = novo();
    bool painel = false;
    f->MostraSemClasse = [&] { painel = true; };
    EXPECT_FALSE(f->SBFOLHA_GERALClick());
    EXPECT_TRUE(painel);
    EXPECT_TRUE(mensagens.texts().contains("ERRO NO FECHAMENTO EVENTOS SEM CLASSE DEFINIDA"));
    EXPECT_TRUE(mensagens.texts().contains("Fechamento da Folha Interrompido"));
    EXPECT_FALSE(mensagens.texts().contains("Geração do Arquivo Concluída"));
    // Checked before the lines are compared. A missing item makes a block of five lines: a
    // heading, the department, the bond, the event and an empty line as separator.
    ASSERT_GE(f->MemoSemClasse.size(), 5);
    EXPECT_EQ(f->MemoSemClasse.mid(0, 5),
              QStringList({"VERIFICAR COM A CONTABILIDADE :", "LOTAÇÃO=001002000", "VINCULO=02",
                           "EVENTO=0901 NÃO ENCONTRADO NO ARQ 240", ""}));
    // The list of items without class is kept on disk although the closing itself is undone: it is
    // what the operator takes to the accounting department. The two month tables must be unchanged
    // all the same.
    EXPECT_TRUE(
        QString::fromLocal8Bit(conteudo(arquivo("EVENTOS_SC.TXT"))).contains("NÃO ENCONTRADO NO ARQ 240"));
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
    EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp);
}

TEST_F(FechamentoIntegrado, IntegrationChecksRefuseBeforeAnythingIsWritten)
{
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    sessao.setMesIntegracao("FEV");
    auto f = novo();
    EXPECT_FALSE(f->SBFOLHA_GERALClick());
    // The whole list is compared, so the wrong month is the single message: the check comes before
    // the item files are looked at, and nothing is said about them.
    EXPECT_EQ(mensagens.texts(), QStringList{"Mes não liberado para fechamento"});

    sessao.setMesIntegracao("MAR");
    QFile::remove(arquivo(prefixo + ".240"));
    QFile::remove(arquivo(prefixo + ".480"));
    mensagens.clear();
    EXPECT_FALSE(f->SBFOLHA_GERALClick());
    EXPECT_EQ(
        mensagens.texts(),
        QStringList{"Arquivo(s) <" + prefixo + ".480>, <" + prefixo +
                    ".240> Não encontrado(s), saia do sistema e entre novamente, caso persista o problema "
                    "entre em contato com a TORVAN"});
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);

    // An unknown integration month is the working month: nothing refused for it.
    sessao.setMesIntegracao("");
    mensagens.clear();
    // Still refused, because the two item files removed above are missing. What counts is that the
    // month is no longer given as the reason.
    EXPECT_FALSE(f->SBFOLHA_GERALClick());
    EXPECT_FALSE(mensagens.texts().contains("Mes não liberado para fechamento"));
}

TEST_F(Fechamento, HeadersWithoutEarningsAreDeletedAndTheTablePacked)
{
    // The servants of bond 4 earn nothing this month: their payroll gets no header.
    auto p = xbase::Table::open(folha());
    QSet<QString> semVencimento;
    for (const Linha &l : servidores)
        if (l.sistema == "4")
            semVencimento.insert(l.matricula);
    ASSERT_FALSE(semVencimento.isEmpty());
    for (int r = 1; r <= p->recordCount(); ++r)
        if (semVencimento.contains(p->value(r, p->fieldIndex("MATRICULA")).toString())) {
            // Earnings may come from the fixed columns as well as from VALOR1 to VALOR9. Both sets
            // are cleared, so that the total of earnings of the retired servants' headers is zero.
            for (const char *c : {"SALARIO", "LIQUIDO", "REMUNTOT", "INSS"})
                p->setValue(r, p->fieldIndex(c), 0.0);
            for (int s = 1; s <= 9; ++s)
                p->setValue(r, p->fieldIndex(QString("VALOR%1").arg(s)), 0.0);
        }
    p.reset();
    auto f = novo();
    ASSERT_TRUE(f->SBFOLHA_GERALClick());
    // Opened directly and not through linhas(), which would hide records marked as deleted. The
    // test has to see that no marked record is left, so that the removal really ended with a pack.
    auto cab = xbase::Table::open(arquivo("KRDW9919.DBF"), xbase::OpenMode::ReadOnly);
    ASSERT_GT(cab->recordCount(), 0);
    for (int r = 1; r <= cab->recordCount(); ++r) {
        EXPECT_FALSE(cab->isDeleted(r)) << r;
        EXPECT_NE(cab->value(r, cab->fieldIndex("TIPOFOLHA")).toString(), "D") << r;
        EXPECT_GT(cab->value(r, cab->fieldIndex("TOTVANTAG")).toDouble(), 0) << r;
    }
}

TEST_F(Fechamento, TheThirteenthSalaryKindsCloseTheAdvanceAndTheFinalPayment)
{
    // Three servants took the advance in March; two others are paid the final 13th in March.
    auto d = xbase::Table::open(arquivo("KRDD" + demo.entidade + "14.D07"));
    QHash<QString, int> linha;
    for (int r = 1; r <= d->recordCount(); ++r)
        linha.insert(d->value(r, d->fieldIndex("MATRICULA")).toString(), r);
    // Sets columns in the servant's row of the yearly 13th-salary table, appending a row if there
    // is none. Zero works as "not found" because records start at 1. `linha` isn't updated after
    // an append, so each servant is passed just once.
    const auto grava = [&](const QString &mat, std::initializer_list<std::pair<const char *, QVariant>> v) {
        int r = linha.value(mat);
        if (!r) {
            r = d->append({});
            d->setValue(r, d->fieldIndex("MATRICULA"), mat);
        }
        for (const auto &[c, x] : v)
            d->setValue(r, d->fieldIndex(c), x);
    };
    QList<QString> ativos;
    for (const Linha &l : servidores)
        if ((l.sistema == "1" || l.sistema == "2") && !l.lotacao.endsWith("000"))
            ativos << l.matricula;
    ASSERT_GE(ativos.size(), 5);
    // March as MESADIANT puts the advance into this month's closing. Three servants with 100.00
    // less a deduction of 10.00 give earnings of 300.00 and a net of 270.00.
    for (int i = 0; i < 3; ++i)
        grava(ativos[i], {{"MESADIANT", 3}, {"ADIANTA13", 100.0}, {"DESCADIANT", 10.0}});
    // Here FGTS13B holds the month of the final payment. Two servants with 500.00 add 1000.00 to
    // the earnings of the general closing, and with ADIANTA13 at zero there is no advance to take
    // off.
    for (int i = 3; i < 5; ++i)
        grava(ativos[i], {{"FGTS13B", 3}, {"SALARIO13", 500.0}, {"LIQUIDO13", 400.0}, {"ADIANTA13", 0.0}});
    d.reset();

    auto f = novo();
    // Leaves active servants alone in the closing, so that C is the one payroll letter to expect
    // for both 13th-salary kinds.
    f->VinculosPensionista.clear();
    f->VinculosInativo.clear();
    f->TipoFolha = krd::FolhaAdiantamento13;
    ASSERT_TRUE(f->SB_FECHAMENTOClick()) << mensagens.texts().join("\n").toStdString();
    const int cTipo = campo("KRDW9919.DBF", "TIPOFOLHA"), cVant = campo("KRDW9919.DBF", "TOTVANTAG"),
              cLiq = campo("KRDW9919.DBF", "TOTLIQUIDO"), cRem = campo("KRDW9919.DBF", "TOTREMUN");
    double vantagens = 0, liquido = 0, remuneracao = 0;
    for (const QVariantList &r : linhas("KRDW9919.DBF")) {
        EXPECT_EQ(r[cTipo].toString(), "C");
        vantagens += r[cVant].toDouble();
        liquido += r[cLiq].toDouble();
        remuneracao += r[cRem].toDouble();
    }
    EXPECT_NEAR(vantagens, 300.0, 0.001);
    EXPECT_NEAR(liquido, 270.0, 0.001);
    EXPECT_NEAR(remuneracao, 300.0, 0.001);
    EXPECT_EQ(linhas("KRDW9934.DBF").size(), 3);

    // The general closing runs the normal payroll and both 13th-salary kinds of the month.
    ASSERT_TRUE(f->SBFOLHA_GERALClick());
    double decimo = 0;
    int cabecalhosC = 0;
    for (const QVariantList &r : linhas("KRDW9919.DBF"))
        if (r[cTipo].toString() == "C") {
            ++cabecalhosC;
            decimo += r[cVant].toDouble();
        }
    // The advance and the final payment share the letter C but get headers of their own, so at
    // least two are needed. The advance closed a moment ago is replaced and not added again:
    // 300.00 + 1000.00, not 1600.00.
    EXPECT_GE(cabecalhosC, 2);
    EXPECT_NEAR(decimo, 300.0 + 1000.0, 0.001);
    // The summary heads the final payment's payrolls as the 13th salary, the advance's as the advance.
    const QString resumo = f->MemoFinaliza.join('\n');
    EXPECT_TRUE(resumo.contains(QString::fromUtf8("TIPO:ATIVO 13o. SALÁRIO"))) << resumo.toStdString();
    EXPECT_TRUE(resumo.contains(QString::fromUtf8("TIPO:ATIVO ADIANTAMENTO 13o."))) << resumo.toStdString();
    // Of the final payment, every servant but the two paid this month is left out, and said why.
    EXPECT_TRUE(resumo.contains(QString::fromUtf8("13o. SALÁRIO: SERVIDORES DO MÊS FORA DO FECHAMENTO: ") +
                                QString::number(servidores.size() - 2)))
        << resumo.toStdString();
    EXPECT_TRUE(resumo.contains(QString::fromUtf8("SEM VALOR DO 13o. SALÁRIO NESTE MÊS"))) << resumo.toStdString();
}

TEST_F(Fechamento, UpTo2006NoIntegrationCheckAndHeadersWithoutEarningsStay)
{
    // Changed before novo(), as the default emission date is derived from the working year.
    sessao.setAno("2006");
    sessao.IntegracaoAtiva = true; // its files are not there: not looked for before 2007
    auto p = xbase::Table::open(folha());
    for (int r = 1; r <= p->recordCount(); ++r)
        for (const char *c : {"SALARIO", "LIQUIDO", "REMUNTOT", "INSS"})
            p->setValue(r, p->fieldIndex(c), 0.0);
    for (int r = 1; r <= p->recordCount(); ++r)
        for (int s = 1; s <= 9; ++s)
            p->setValue(r, p->fieldIndex(QString("VALOR%1").arg(s)), 0.0);
    p.reset();
    auto f = novo();
    EXPECT_EQ(f->DataEmissaoTexto, "31032006");
    ASSERT_TRUE(f->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    const QList<QVariantList> cab = linhas("KRDW9919.DBF");
    // In contrast to 2007, headers whose earnings are zero remain in the table, so with the whole
    // month cleared there must still be headers to look at.
    ASSERT_FALSE(cab.isEmpty());
    const int cAno = campo("KRDW9919.DBF", "ANOCOMP"), cVant = campo("KRDW9919.DBF", "TOTVANTAG");
    for (const QVariantList &r : cab) {
        EXPECT_EQ(r[cAno].toString(), "2006");
        EXPECT_EQ(r[cVant].toDouble(), 0.0);
    }
}

TEST_F(FechamentoIntegrado, ABudgetAdvanceIsTakenOutOfTheThirteenthAndNotCountedAgain)
{
    QString matricula;
    for (const Linha &l : servidores)
        if (!l.lotacao.endsWith("000") && (l.sistema == "1" || l.sistema == "2"))
            matricula = l.matricula;
    ASSERT_FALSE(matricula.isEmpty());
    auto d = xbase::Table::open(arquivo("KRDD" + demo.entidade + "14.D07"));
    int r = 0;
    for (int i = 1; i <= d->recordCount(); ++i)
        if (d->value(i, d->fieldIndex("MATRICULA")).toString() == matricula)
            r = i;
    if (!r) {
        r = d->append({});
        d->setValue(r, d->fieldIndex("MATRICULA"), matricula);
    }
    // The first pair spells out its type so that the list can be deduced from it. The figures are
    // chosen so that each total differs from what double counting would give: 500 - 200 = 300 in
    // earnings, 200 in deductions and 250 + 200 = 450 in remuneration.
    for (const auto &[c, v] : {std::pair<const char *, QVariant>{"FGTS13B", 3},
                               {"SALARIO13", 500.0},
                               {"ADIANTA13", 200.0},
                               {"DESCADIANT", 200.0},
                               {"LIQUIDO13", 250.0}})
        d->setValue(r, d->fieldIndex(c), v);
    d.reset();
    auto f = novo();
    f->TipoFolha = krd::Folha13Salario;
    ASSERT_TRUE(f->SB_FECHAMENTOClick()) << mensagens.texts().join("\n").toStdString();
    EXPECT_NEAR(soma("TOTVANTAG"), 300.0, 0.001); // 500 less the advance already paid
    EXPECT_NEAR(soma("TOTDESCON"), 200.0, 0.001); // DESCADIANT only: the advance is not counted as Y8
    EXPECT_NEAR(soma("TOTREMUN"), 450.0, 0.001);  // LIQUIDO13 + ADIANTA13
    // The export: Y0 ("0920") without the advance, and no Y8 ("0928").
    const int cMat = campo("KRDW0540.DBF", "CDMATRICUL"), cItem = campo("KRDW0540.DBF", "CDITEMREMU"),
              cValor = campo("KRDW0540.DBF", "VLITEMREMU"), cTipo = campo("KRDW0540.DBF", "TPFOPAGAME");
    QHash<QString, double> doServidor;
    // "DF" rows are those of the final 13th payment. Amounts are added up per item, so an item
    // split over several rows would still be compared by its sum.
    for (const QVariantList &r : linhas("KRDW0540.DBF"))
        if (r[cMat].toString().trimmed() == matricula && r[cTipo].toString() == "DF")
            doServidor[r[cItem].toString()] += r[cValor].toDouble();
    EXPECT_NEAR(doServidor.value("0920"), 300.0, 0.001);
    EXPECT_FALSE(doServidor.contains("0928"));
    EXPECT_NEAR(doServidor.value("0927"), 200.0, 0.001); // DESCADIANT as Y7
}

namespace {

// A KRDW0540 row as the export wrote it.
struct Item540 {
    QString matricula, lotacao, competencia, tipo, vinculo, item, origem, classe, enquadramento;
    double valor = 0;
};

class ExportacaoContabil : public FechamentoIntegrado {
protected:
    // Texts are trimmed because dBASE character fields are padded with blanks to their full width.
    // Rows marked as deleted are skipped, so counts before and after a closing can be compared.
    QList<Item540> itens()
    {
        QList<Item540> r;
        auto t = xbase::Table::open(arquivo("KRDW0540.DBF"), xbase::OpenMode::ReadOnly);
        const auto s = [&](int rec, const char *c) {
            return t->value(rec, t->fieldIndex(c)).toString().trimmed();
        };
        for (int i = 1; i <= t->recordCount(); ++i)
            if (!t->isDeleted(i))
                r << Item540{s(i, "CDMATRICUL"), s(i, "CDLOTACAO"),
                             s(i, "DTCOMPFPAG"), s(i, "TPFOPAGAME"),
                             s(i, "CDVINCULO"),  s(i, "CDITEMREMU"),
                             s(i, "ORIGENQUAD"), s(i, "CLASSIITEM"),
                             s(i, "TPENQFOPAG"), t->value(i, t->fieldIndex("VLITEMREMU")).toDouble()};
        return r;
    }
    // Sets columns in the payroll row of one servant. The table is closed on return, so a closing
    // started afterwards finds the values.
    void poeNaFolha(const QString &matricula, const QList<std::pair<const char *, QVariant>> &valores)
    {
        auto f = xbase::Table::open(folha());
        for (int r = 1; r <= f->recordCount(); ++r)
            if (f->value(r, f->fieldIndex("MATRICULA")).toString() == matricula)
                for (const auto &[c, v] : valores)
                    f->setValue(r, f->fieldIndex(c), v);
    }
    // The first servant noted for a department, from the list made at setup and not from the
    // table. An empty text means that nobody works there, which the callers rule out before using
    // it.
    QString servidorDe(const QString &lotacao)
    {
        for (const Linha &l : servidores)
            if (l.lotacao == lotacao)
                return l.matricula;
        return QString();
    }
};

} // namespace

TEST_F(ExportacaoContabil, TheMonthIsExportedReadBackByDbfreadAndAddsUpToTheClosingsTotals)
{
    // Earlier rows: a department row of another month goes, an item row of another kind stays.
    {
        auto t520 = xbase::Table::open(arquivo("KRDW0520.DBF"));
        t520->append({"009001000", "NO", "02/2007", "AN/"});
        auto t540 = xbase::Table::open(arquivo("KRDW0540.DBF"));
        t540->append({"0000001", "009001000", "02/2007", "CO", "01", "0901", "C", "O", "", 5.0});
    }
    // One servant with both overtime columns: one K3 row with their sum.
    const QString extra = servidorDe("001002");
    ASSERT_FALSE(extra.isEmpty());
    poeNaFolha(extra, {{"VALEXTRAS", 20.0}, {"VALEXTRA1", 10.0}});
    // A servant on maternity leave under social security: her pay is extra-budget maternity pay, her
    // deductions keep the accounting system's class.
    const QString gestante = servidorDe("002001");
    ASSERT_FALSE(gestante.isEmpty());
    poeNaFolha(gestante, {{"OBS", "GESTANTE"}});

    auto f = novo();
    ASSERT_TRUE(f->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    const QStringList texts = mensagens.texts();
    ASSERT_GE(texts.size(), 2);
    // The export reports its success before the closing reports its own, so they are the last two
    // messages in that order.
    EXPECT_EQ(mensagens.log().at(mensagens.log().size() - 2),
              (krd::ScriptedMessages::Entry{4, "Exportação das Folhas realizada com sucesso!!!"}));
    EXPECT_EQ(texts.constLast(), "Geração do Arquivo Concluída");

    const QList<Item540> rows = itens();
    ASSERT_GT(rows.size(), 40);
    int outroTipo = 0, k3 = 0;
    for (const Item540 &r : rows) {
        if (r.tipo == "CO") {
            ++outroTipo;
            continue;
        }
        EXPECT_EQ(r.competencia, "03/2007");
        EXPECT_EQ(r.tipo, "NO");
        EXPECT_EQ(r.item.size(), 4);
        EXPECT_TRUE(r.item.startsWith('0')) << r.item.toStdString();
        EXPECT_EQ(r.vinculo.size(), 2);
        EXPECT_FALSE(r.lotacao.startsWith("009")) << "a department of another month";
        if (r.item == "0915") {
            // The family allowance of a servant under social security: extra-budget unless the department
            // says otherwise.
            EXPECT_EQ(r.origem, "F");
            EXPECT_EQ(r.enquadramento, "F");
            EXPECT_EQ(r.classe, r.lotacao == "001001000" ? "O" : "E") << r.lotacao.toStdString();
        }
        // The classification is three one-letter fields joined for the comparison: origin F, class
        // E, framing M. The allowance above reads F, E or O, and F in the same order.
        if (r.matricula == gestante && r.item == "0901") {
            EXPECT_EQ(r.origem + r.classe + r.enquadramento, "FEM");
        }
        // The joined text is just "C": class and framing are blank, since 0908 has no row in the
        // item files built by the fixture.
        if (r.matricula == gestante && r.item == "0908") {
            EXPECT_EQ(r.origem + r.classe + r.enquadramento, "C"); // no class in the accounting file
        }
        if (r.matricula == extra && r.item == "0903") {
            ++k3;
            EXPECT_NEAR(r.valor, 30.0, 0.001);
        }
    }
    EXPECT_EQ(outroTipo, 1);
    // One row with 20.00 + 10.00 = 30.00, not one row per overtime column.
    EXPECT_EQ(k3, 1);

    // The department rows: the working month's only, each with the types of its unit's payrolls.
    const QList<QVariantList> deps = linhas("KRDW0520.DBF");
    ASSERT_FALSE(deps.isEmpty());
    for (const QVariantList &d : deps) {
        // Columns by position, as in the row appended at the start: department, kind, month,
        // payroll types. The types form a list in which each entry ends with a slash.
        EXPECT_EQ(d[2].toString().trimmed(), "03/2007");
        EXPECT_TRUE(d[3].toString().trimmed().endsWith('/')) << d[3].toString().toStdString();
    }

    // The copies under the accounting system's names, and the payroll-file check text.
    EXPECT_EQ(conteudo(arquivo(prefixo + ".520")), conteudo(arquivo("KRDW0520.DBF")));
    EXPECT_EQ(conteudo(arquivo(prefixo + ".540")), conteudo(arquivo("KRDW0540.DBF")));
    // The text file is in the Windows code page with CR LF line ends, the session's text uses
    // plain LF. Both are brought to the same form, and blanks at the ends are ignored.
    EXPECT_EQ(krd::fromCp1252(conteudo(arquivo("FECHA.MAR"))).replace("\r\n", "\n").trimmed(),
              sessao.VerificaArquivoFolha(folha()).trimmed());
    EXPECT_EQ(f->MemoVerificaArquivo_Fechamento.join('\n'), sessao.VerificaArquivoFolha(folha()));

    // An independent reader: the exported amounts of the month are the closing's classified totals.
    QProcess py;
    // The item rows are narrowed to kind NO first, as the CO row kept from February would break
    // the month check. The script also demands that each exported department has a department row.
    // Then the exported amounts must equal earnings, extra-budget amounts and deductions of the
    // headers taken together.
    py.start("/usr/bin/python3",
             {"-c",
              "import sys, dbfread\n"
              "itens = [r for r in dbfread.DBF(sys.argv[1]) if r['TPFOPAGAME'] == 'NO']\n"
              "cab = list(dbfread.DBF(sys.argv[2]))\n"
              "deps = list(dbfread.DBF(sys.argv[3]))\n"
              "assert all(r['DTCOMPFPAG'] == '03/2007' for r in itens)\n"
              "assert {r['CDLOTACAO'] for r in itens} <= {d['CDLOTACAO'] for d in deps}\n"
              "print('%.2f %.2f' % (sum(r['VLITEMREMU'] for r in itens),\n"
              "                     sum(c['TOTVANTAG'] + c['TOTEXTRA'] + c['TOTDESCON'] for c in cab)))\n",
              arquivo(prefixo + ".540"), arquivo("KRDW9919.DBF"), arquivo(prefixo + ".520")});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(saida.size(), 2);
    EXPECT_GT(saida[0].toDouble(), 1000.0);
    EXPECT_NEAR(saida[0].toDouble(), saida[1].toDouble(), 0.005);

    // A second closing replaces the month's rows instead of adding to them.
    const int antes = int(rows.size());
    mensagens.clear();
    // A new closing object works on the same files. The expected count includes the CO row, which
    // has to survive the second run as well.
    ASSERT_TRUE(novo()->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(itens().size(), antes);
    EXPECT_EQ(linhas("KRDW0520.DBF").size(), deps.size());
}

TEST_F(ExportacaoContabil, AFailureInTheExportUndoesTheMonthAndWritesNothingMore)
{
    // A case changes the tables, then the closing must fail with this message. The changes stay
    // for the cases after it unless somebody puts them back, so the order of the list matters.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString mensagem;
    };
    const QString servidor = servidorDe("002001");
    ASSERT_FALSE(servidor.isEmpty());
    const QList<Caso> casos = {
        {"organ without code", [&] { defineOrgao("001000", ""); },
         "SECRETARIA 001000 CÓDIGO DO ORGÃO <> inválido ou com STATUS está CANCELADO"},
        {"bond that is no number",
         [&] {
             auto p = xbase::Table::open(pessoal());
             for (int r = 1; r <= p->recordCount(); ++r)
                 if (p->value(r, p->fieldIndex("MATRICULA")).toString() == servidor)
                     p->setValue(r, p->fieldIndex("SISTEMA"), "X");
         },
         " ERRO NO VINCULO X DO FUNCIONÁRIO " + servidor},
        {"a department whose unit has no payroll",
         [&] {
             // 004001 becomes unit 09 of organ 04, and its servants have a bond no group closes.
             defineOrgao("004001", "09");
             auto p = xbase::Table::open(pessoal());
             for (int r = 1; r <= p->recordCount(); ++r) {
                 if (p->value(r, p->fieldIndex("LOTACAO")).toString() == "004001")
                     p->setValue(r, p->fieldIndex("SISTEMA"), "5");
                 // Gives the servant of the case before a valid bond again; otherwise that error
                 // would come up instead of this one. The servant works in 002001, so the two
                 // conditions don't touch the same row.
                 if (p->value(r, p->fieldIndex("MATRICULA")).toString() == servidor) // the case before
                     p->setValue(r, p->fieldIndex("SISTEMA"), "1");
             }
         },
         "ERRO: tipo da FOLHA não localizado com os seguintes parâmetros: Orgão <00004> Unidade<00009> "
         "lotação<004001>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        // Taken after the case has changed its tables and right before the closing, so a
        // difference can come from the closing alone.
        QHash<QString, QByteArray> antes;
        for (const QString &n : {QStringLiteral("KRDW9919.DBF"), QStringLiteral("KRDW9934.DBF"),
                                 QStringLiteral("KRDW0520.DBF"), QStringLiteral("KRDW0540.DBF")})
            antes.insert(n, conteudo(arquivo(n)));
        mensagens.clear();
        auto f = novo();
        EXPECT_FALSE(f->SBFOLHA_GERALClick());
        const QStringList texts = mensagens.texts();
        EXPECT_TRUE(texts.contains(c.mensagem)) << texts.join("\n").toStdString();
        EXPECT_EQ(texts.constLast(), "Fechamento da Folha Interrompido");
        EXPECT_FALSE(texts.contains("Exportação das Folhas realizada com sucesso!!!"));
        EXPECT_FALSE(texts.contains("Geração do Arquivo Concluída"));
        EXPECT_FALSE(f->rodando());
        for (auto it = antes.constBegin(); it != antes.constEnd(); ++it)
            EXPECT_EQ(conteudo(arquivo(it.key())), it.value()) << it.key().toStdString();
        // No closing succeeds in this test, so the files for the accounting system must not exist
        // at all, not even in part.
        EXPECT_FALSE(QFileInfo::exists(arquivo(prefixo + ".520")));
        EXPECT_FALSE(QFileInfo::exists(arquivo(prefixo + ".540")));
        EXPECT_FALSE(QFileInfo::exists(arquivo("FECHA.MAR")));
        // Put the case back.
        defineOrgao("001000", "01");
    }
}

namespace {

class ExportacaoPequena : public ExportacaoContabil {
protected:
    int tamanho() const override { return 6; }
};

} // namespace

TEST_F(ExportacaoPequena, AFailureAtAnyWriteLeavesTheAccountingFilesAsTheyWere)
{
    // The normal payroll only: the month has no 13th salary.
    ASSERT_TRUE(QFile::remove(arquivo("KRDD" + demo.entidade + "14.D07")));
    // A complete closing first, so the accounting copies exist and the failing runs have something
    // to preserve.
    ASSERT_TRUE(novo()->SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    const QStringList nomes = {"KRDW9919.DBF", "KRDW9934.DBF",   "KRDW0520.DBF",
                               "KRDW0540.DBF", prefixo + ".520", prefixo + ".540"};
    QHash<QString, QByteArray> antes;
    for (const QString &n : nomes)
        antes.insert(n, conteudo(arquivo(n)));
    // The next closing of the month changes the files: a new emission date.
    int total = 0;
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
        total += op != xbase::io::Op::Link;
        return xbase::io::Fault::None;
    });
    {
        auto f = novo();
        // With the same date the next closing could write the same bytes, and a half-finished
        // replacement would look like an untouched file.
        f->DataEmissaoTexto = "30032007";
        ASSERT_TRUE(f->SBFOLHA_GERALClick());
    }
    xbase::io::setFaultHook({});
    ASSERT_GT(total, 10);
    const auto repoe = [&] {
        dm->DB_KRD.releaseTables();
        for (auto it = antes.constBegin(); it != antes.constEnd(); ++it) {
            QFile f(arquivo(it.key()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
    };
    repoe();
    for (int k = 1; k <= total; ++k) {
        int n = 0;
        xbase::io::setFaultHook([&](xbase::io::Op op, const QString &) {
            // Same numbering as in the counting pass: links are let through and not counted, and
            // the k-th other operation fails once.
            return op != xbase::io::Op::Link && ++n == k ? xbase::io::Fault::Fail : xbase::io::Fault::None;
        });
        auto f = novo();
        f->DataEmissaoTexto = "30032007";
        mensagens.clear();
        const bool ok = f->SBFOLHA_GERALClick();
        xbase::io::setFaultHook({});
        // Unlike the test without the export, a run may succeed here: the copies are made after
        // the month itself is settled. A run that returns true must then have reported exactly one
        // failed copy, or the fault would have gone by unnoticed.
        if (ok) {
            // A failed copy under the accounting system's name is told and the closing goes on.
            EXPECT_TRUE(mensagens.texts().filter("Erro ao copiar ").size() == 1) << "operation " << k;
        } else {
            EXPECT_FALSE(mensagens.texts().contains("Exportação das Folhas realizada com sucesso!!!")) << k;
            EXPECT_FALSE(mensagens.texts().contains("Geração do Arquivo Concluída")) << k;
            for (const QString &nome : nomes)
                EXPECT_EQ(conteudo(arquivo(nome)), antes.value(nome))
                    << nome.toStdString() << " operation " << k;
        }
        EXPECT_FALSE(f->rodando());
        repoe();
    }
}

TEST_F(ExportacaoPequena, AKillAtAnyStepOfTheCommitIsUndoneOrDoneAtTheNextStartWithLinksOrCopies)
{
    ASSERT_TRUE(QFile::remove(arquivo("KRDD" + demo.entidade + "14.D07")));
    // The lock file holds who ran last: it is no data.
    const QStringList fora = {"KRDWIN.LCK"};
    const interrupcao::Arquivos antes = interrupcao::instantaneo(pasta, fora);
    const auto fecha = [&] {
        auto f = novo();
        return f->SBFOLHA_GERALClick();
    };
    for (const bool semLink : {false, true}) {
        SCOPED_TRACE(semLink ? "links refused" : "links");
        // A file system without links (or a file another account owns) gets copies instead.
        const xbase::io::FaultHook links = [&](xbase::io::Op op, const QString &) {
            return semLink && op == xbase::io::Op::Link ? xbase::io::Fault::Fail : xbase::io::Fault::None;
        };
        // This count takes in the links as well, since the kill is aimed at an operation by its
        // number among all of them. `inicio` is the number of the first link, where setting the
        // old files aside begins.
        int total = 0, inicio = 0;
        xbase::io::setFaultHook([&](xbase::io::Op op, const QString &c) {
            ++total;
            if (op == xbase::io::Op::Link && inicio == 0)
                inicio = total;
            return links(op, c);
        });
        ASSERT_TRUE(fecha()) << mensagens.texts().join("\n").toStdString();
        xbase::io::setFaultHook({});
        ASSERT_GT(inicio, 0);
        // Taken anew for each way of linking, so a cut run is compared with a finished one made
        // under the same conditions.
        const interrupcao::Arquivos feito = interrupcao::instantaneo(pasta, fora);
        ASSERT_TRUE(feito.contains("FECHA.MAR"));
        ASSERT_TRUE(feito.contains(prefixo + ".540"));
        dm->DB_KRD.releaseTables();
        ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, antes, fora));

        int desfeitas = 0, concluidas = 0;
        // From two operations before the first link to one past the last. The number total + 1
        // isn't reached, so that run comes to its end and must leave the finished state.
        for (int alvo = inicio - 2; alvo <= total + 1; ++alvo) {
            SCOPED_TRACE(alvo);
            const bool terminou = interrupcao::mataNaOperacao(alvo, fecha, links);
            // The next start: the login's recovery.
            EXPECT_NO_THROW(krd::RecuperaOperacaoInterrompida(pasta));
            const interrupcao::Arquivos depois = interrupcao::instantaneo(pasta, fora);
            // After the recovery just two states are allowed: everything as before or everything
            // done. A mixture of old and new files is the failure this test looks for.
            EXPECT_TRUE(depois == antes || depois == feito) << "the folder is neither as before nor done";
            desfeitas += depois == antes;
            concluidas += depois == feito;
            if (terminou) {
                EXPECT_EQ(depois, feito);
            }
            dm->DB_KRD.releaseTables();
            ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, antes, fora));
        }
        // Both outcomes must really occur. Otherwise a recovery that undid everything, or kills
        // that came too late, would pass as well.
        EXPECT_GE(desfeitas, 5);
        EXPECT_GE(concluidas, 1);
    }
}

// The system refuses one write, sync, rename, link or removal of the closing (a full disk, a failing device),
// with links allowed and with links refused: after the next start the folder is as before or wholly closed,
// and a closing that did not happen says so, never that it ended.
TEST_F(ExportacaoPequena, AFailingCallOfTheSystemLeavesTheFolderAsBeforeOrDoneAndIsReported)
{
    ASSERT_TRUE(QFile::remove(arquivo("KRDD" + demo.entidade + "14.D07")));
    const QStringList fora = {"KRDWIN.LCK"};
    const interrupcao::Arquivos antes = interrupcao::instantaneo(pasta, fora);
    // Clears the messages first, so that the report of a run holds nothing from the run before.
    const auto fecha = [&] {
        mensagens.clear();
        return novo()->SBFOLHA_GERALClick();
    };
    const auto relato = [&] { return mensagens.texts().join("\n"); };
    ASSERT_TRUE(fecha()) << relato().toStdString();
    const interrupcao::Arquivos feito = interrupcao::instantaneo(pasta, fora);
    dm->DB_KRD.releaseTables();
    ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, antes, fora));

    int desfeitas = 0;
    // One failing run and the next start after it. If the folder is as before, the closing must
    // have returned false, said something and not claimed success; if the folder is in the
    // finished state, the report isn't judged. The folder is put back at the end, so the runs
    // don't depend on each other.
    const auto prova = [&](int chamadas, int alvo, int erro, int recusadas) {
        const interrupcao::Falha r =
            interrupcao::falhaNaChamada(pasta, chamadas, alvo, erro, recusadas, fecha, relato);
        EXPECT_TRUE(r.alcancada);
        // The next start.
        EXPECT_NO_THROW(krd::RecuperaOperacaoInterrompida(pasta));
        const interrupcao::Arquivos depois = interrupcao::instantaneo(pasta, fora);
        EXPECT_TRUE(depois == antes || depois == feito) << "the folder is neither as before nor closed";
        if (depois == antes) {
            ++desfeitas;
            EXPECT_FALSE(r.ok) << r.relato.toStdString();
            EXPECT_FALSE(r.relato.contains("Concluída") || r.relato.contains("sucesso"))
                << r.relato.toStdString();
            EXPECT_FALSE(r.relato.isEmpty());
        }
        dm->DB_KRD.releaseTables();
        interrupcao::volta(pasta, antes, fora);
    };
    for (const int recusadas : {0, int(KRD_FALHA_LINK)}) {
        SCOPED_TRACE(recusadas ? "links refused" : "links");
        // Target 0 makes no call fail: this run just counts the calls, with links refused or not,
        // to know the range to pick targets from.
        const int total =
            interrupcao::falhaNaChamada(pasta, KRD_FALHA_TODAS, 0, 0, recusadas, fecha, relato).chamadas;
        ASSERT_GT(total, 20);
        dm->DB_KRD.releaseTables();
        ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, antes, fora));
        desfeitas = 0;
        int vez = 0;
        for (const int alvo : interrupcao::amostra(total, 8)) {
            // The two errors take turns: full disk on the first, third and later odd rounds,
            // device error on the even ones.
            const int erro = ++vez % 2 ? ENOSPC : EIO;
            SCOPED_TRACE(QString("call %1 of %2, errno %3").arg(alvo).arg(total).arg(erro).toStdString());
            ASSERT_NO_FATAL_FAILURE(prova(KRD_FALHA_TODAS, alvo, erro, recusadas));
        }
        EXPECT_GT(desfeitas, 3);
    }

    // A disk that stays full: every write and sync from the n-th on fails, the undo's included.
    const int escritas = KRD_FALHA_WRITE | KRD_FALHA_FSYNC;
    const int totalEscritas = interrupcao::falhaNaChamada(pasta, escritas, 0, 0, 0, fecha, relato).chamadas;
    dm->DB_KRD.releaseTables();
    ASSERT_NO_FATAL_FAILURE(interrupcao::volta(pasta, antes, fora));
    for (const int alvo : interrupcao::amostra(totalEscritas, 4)) {
        SCOPED_TRACE(QString("full from write %1 of %2").arg(alvo).arg(totalEscritas).toStdString());
        // The minus sign makes the failure last from that call on, where a positive number hits a
        // single call.
        ASSERT_NO_FATAL_FAILURE(prova(escritas, -alvo, ENOSPC, 0));
    }
}

TEST_F(Fechamento, ASetAsideFileThatIsNotWholeIsNeverPutBack)
{
    // What a run left after its marker: one file set aside shorter than the marker says.
    const QString aparte = QDir(pasta).filePath(".KRDFECHAMENTO.TMP");
    ASSERT_TRUE(QDir().mkpath(aparte));
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    {
        QFile f(aparte + "/ANTIGO.KRDW9919.DBF");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Half the bytes against the full size in the marker below: the comparison of sizes is
        // what must give the damaged copy away. The inner block closes both files, so their
        // contents are on disk before the recovery reads them.
        f.write(cab.left(cab.size() / 2));
        QFile m(aparte + "/CONFIRMANDO");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(QStringLiteral("ANTIGO\tKRDW9919.DBF\t%1\t%2\n")
                    .arg(cab.size())
                    .arg(QFileInfo(arquivo("KRDW9919.DBF")).fileName())
                    .toUtf8());
    }
    // The recovery has to give up with an error instead of overwriting the good table with half of
    // one. The marker stays, so the next start meets the same situation again and doesn't take the
    // folder for settled.
    EXPECT_THROW(krd::RecuperaOperacaoInterrompida(pasta), xbase::Error);
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
    EXPECT_TRUE(QFileInfo::exists(aparte + "/CONFIRMANDO"));
    // Nor does a closing run over it.
    EXPECT_FALSE(novo()->SBFOLHA_GERALClick());
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
}
