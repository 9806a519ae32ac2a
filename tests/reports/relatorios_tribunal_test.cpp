// The court listings by department: the court classification of PARAMTCM and the act types, the school of
// CODESC, and the laid-out pages of the appointment acts, the personnel list with its department totals and
// the attendance sheet against their golden texts.
#include "reports/relatorios_tribunal.h"

#include "apoio_relatorios.h"

#include <QFile>
#include <QTemporaryDir>

#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

#include "krd_test_source_dir.h"
#include "reports/tipos_relatorios.h"
#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// The two notes cover both forms of heading: 001001 carries a DOT= mark whose value is printed
// behind the department name without its closing blank, and 002003 has no mark and gets the name
// alone. cargos2 holds just 005, so another code is a position not found.
DadosTribunal dados()
{
    DadosTribunal d;
    d.relatorio.nomeEntidade = q("PREFEITURA MUNICIPAL DE TESTE");
    d.relatorio.lotacoes = {{q("001000"), q("SECRETARIA DE ADMINISTRAÇÃO")}, {q("001001"), q("GABINETE")},
                            {q("002000"), q("SECRETARIA DE EDUCAÇÃO")},       {q("002003"), q("ENSINO FUNDAMENTAL")}};
    d.relatorio.escolas = {{q("017"), q("ESCOLA JOSÉ DE ALENCAR")}};
    d.relatorio.nomesVinculo = {q("EFETIVO"), q("COMISSIONADO")};
    d.obsLotacoes = {{q("001001"), q("DOT=02.01.04.122 ")}, {q("002003"), q("SEM MARCA")}};
    d.cargos2 = {{q("005"), q("COORDENADOR")}};
    return d;
}

// The pages' text compared with (or, with KRD_GRAVA_GOLDEN set, written into) a golden file.
void comparaComGolden(report::Report &rel, const char *arquivo)
{
    const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/") + QLatin1String(arquivo);
    // The pages are laid out in here, so a caller can read capturedTextsOf() afterwards, but must
    // set captureTexts and the other switches before the call.
    const QString texto = reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n';
    // With the variable set the file is rewritten first, and the comparison below reads that new
    // text back. The inner block closes the file in between.
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(texto.toUtf8());
    }
    QFile g(nome);
    // A failed ASSERT_ leaves only this function; the calling test goes on with its own checks.
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << arquivo;
    EXPECT_EQ(texto, QString::fromUtf8(g.readAll())) << arquivo;
}

QVariantMap servidor(const char *matricula, const char *nome, const char *lotacao)
{
    return {{q("MATRICULA"), q(matricula)}, {q("NOME"), q(nome)}, {q("LOTACAO"), q(lotacao)}, {q("SISTEMA"), q("1")}};
}

} // namespace

TEST(RelatoriosTribunal, TheCourtClassificationDecodesEachLetterInItsOwnTable)
{
    // The position in PARAMTCM chooses the table and the letter chooses the entry, in the order of
    // the expected texts. J is Convênio in second place and nothing in third. In QKJGC the first
    // table still knows Q, while the other four letters give nothing. Missing or blank places give
    // empty texts, as the last two of BAC do.
    const struct {
        const char *param, *sit, *forma, *relacao, *regime, *prev;
    } casos[] = {
        {"BAC", "Ativo Comissionado", "Nomeação de Cargo Efetivo", "Cargo Comissionado", "", ""},
        {" JIFB", "", "Convênio", "Conveniado", "Licitatório", "Regime Próprio - Fundo Municipal"},
        {"QKJGC", "Disponibilizado por Convênio", "", "", "", ""}, // past each table's last letter
        {"abcde", "", "", "", "", ""},                              // lower case is no code
        {"", "", "", "", "", ""},
    };
    for (const auto &c : casos) {
        const ClassificacaoTribunal r = classificacaoTribunal(q(c.param));
        EXPECT_EQ(r.CALC_SITFUNC, q(c.sit)) << c.param;
        EXPECT_EQ(r.CALC_FORMINGRESSO, q(c.forma)) << c.param;
        EXPECT_EQ(r.CALC_RELSERVPUB, q(c.relacao)) << c.param;
        EXPECT_EQ(r.CALC_REGJURID, q(c.regime)) << c.param;
        EXPECT_EQ(r.CALC_REGPREV, q(c.prev)) << c.param;
        EXPECT_TRUE(r.CALC_TIPOEXPED.isEmpty());
    }
}

TEST(RelatoriosTribunal, ActTypesSchoolsAndPositionLevels)
{
    // One code is read in both tables, so 4 is Contrato as an act and Decisão Judicial in the
    // other. Codes 5 and 9 have no text, and the blank before 2 is dropped.
    const struct {
        const char *codigo, *ato, *amparo;
    } tipos[] = {{"1", "Ato", "Lei Municipal"},     {"4", "Contrato", "Decisão Judicial"}, {"5", "", ""},
                 {"9", "", ""},                     {"", "", ""},                          {" 2", "Decreto", "Lei Estadual"}};
    for (const auto &t : tipos) {
        EXPECT_EQ(textoTipoAto(q(t.codigo)), q(t.ato)) << t.codigo;
        EXPECT_EQ(textoTipoAmparo(q(t.codigo)), q(t.amparo)) << t.codigo;
    }
    // CODESC is taken in groups of three characters, and the first group that is not blank is the
    // school: 017 stands second here, 004 wins over the 017 behind it, and 021 stands third. All
    // blank gives no school.
    EXPECT_EQ(codigoEscolaServidor(q("   017")), q("017"));
    EXPECT_EQ(codigoEscolaServidor(q("004017")), q("004"));
    EXPECT_EQ(codigoEscolaServidor(q("      021")), q("021"));
    EXPECT_EQ(codigoEscolaServidor(q("   ")), QString());
    EXPECT_EQ(TRel_TCMSL::nivelCargo(q("PROFESSOR")), QString());
    EXPECT_EQ(TRel_TCMSL::nivelCargo(QString(33, u'X')), QString());
    // The level is read from character 34 on, seven characters at most: NIVEL 3 is exactly seven,
    // so EXTRA is cut off. A name that ends by character 33 has no level.
    EXPECT_EQ(TRel_TCMSL::nivelCargo(QString(33, u'X') + q("NIVEL 3 EXTRA")), q("NIVEL 3"));
    EXPECT_EQ(TRel_TCMSL::nivelCargo(QString(33, u'X') + q("N2")), q("N2"));
}

TEST(RelatoriosTribunal, TheAppointmentRowCarriesRegistrationSchoolAndClassification)
{
    DadosTribunal d = dados();
    QVariantMap s = servidor("0012345", "ANA", "001001");
    s.insert(q("CODIGOFUN"), q("777"));
    s.insert(q("CODESC"), q("   017"));
    s.insert(q("FUNCAO2"), q("005"));
    s.insert(q("PARAMTCM"), q("BAC"));
    s.insert(q("TIPDECRETO"), q("5"));
    s.insert(q("TIPAMPARO"), q("2"));
    s.insert(q("DTPOSSE"), QDate(2020, 3, 2));
    // The third argument swaps the registration, and the fourth makes ESCOLA_IMP show the second
    // position. With both false the row keeps MATRICULA and finds the school from CODESC.
    QHash<QString, QString> v = TRel_Nomeacao::linha(s, d, false, false);
    EXPECT_EQ(v.value(q("MATRICULA_IMP")), q("0012345"));
    EXPECT_EQ(v.value(q("ESCOLA_IMP")), q("017-ESCOLA JOSÉ DE ALENCAR"));
    EXPECT_EQ(v.value(q("CALC_SITFUNC")), q("Ativo Comissionado"));
    EXPECT_EQ(v.value(q("TIPDECRETO_TXT")), QString());
    EXPECT_EQ(v.value(q("TIPAMPARO_TXT")), q("Lei Estadual"));
    EXPECT_EQ(v.value(q("DTPOSSE")), q("02/03/2020"));
    // The swap of the registration; the second position in place of the school.
    v = TRel_Nomeacao::linha(s, d, true, true);
    EXPECT_EQ(v.value(q("MATRICULA_IMP")), q("777"));
    EXPECT_EQ(v.value(q("ESCOLA_IMP")), q("005-COORDENADOR"));
    // With the second position chosen but none found, no school either.
    s.insert(q("FUNCAO2"), q("099"));
    EXPECT_EQ(TRel_Nomeacao::linha(s, d, false, true).value(q("ESCOLA_IMP")), QString());
    // "#MAT=00#": characters 2 to 6.
    d.relatorio.obsEntidade = q("X #MAT=00# Y");
    EXPECT_EQ(TRel_Nomeacao::linha(s, d, true, false).value(q("MATRICULA_IMP")), q("01234"));
}

TEST(RelatoriosTribunal, AppointmentPagesAreNumberedWithinEachDepartment)
{
    reportstest::ensureApp();
    const DadosTribunal d = dados();
    TRel_Nomeacao rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("JANEIRO / 2024"), d);
    // Enough servants for three pages in the first department, then one in the second.
    for (int i = 1; i <= 40; ++i) {
        // The temporary byte arrays live until the end of this statement, and servidor() has made
        // its own strings by then, so the pointers are still good when they are read.
        QVariantMap s = servidor(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')).toLatin1().constData(),
                                 QStringLiteral("SERVIDOR %1").arg(i).toLatin1().constData(), "001001");
        s.insert(q("PARAMTCM"), q("AAAAA"));
        s.insert(q("TIPDECRETO"), q("3"));
        s.insert(q("NUMDECRETO"), QStringLiteral("%1/2020").arg(i));
        rel.adiciona(TRel_Nomeacao::linha(s, d, false, false));
    }
    QVariantMap ultimo = servidor("0099999", "ZÉLIA", "002003");
    ultimo.insert(q("PARAMTCM"), q("BAC"));
    rel.adiciona(TRel_Nomeacao::linha(ultimo, d, false, false));
    rel.QRSysData1->enabled = false;
    rel.captureTexts = true;
    comparaComGolden(rel, "nomeacao.txt");
    QStringList setores, paginas;
    for (const QStringList &t : rel.capturedTextsOf(q("PageHeaderBand1"))) {
        // A header names one of the two departments, so one filter gives an empty string and the
        // sum is the heading line itself. The number before the name is the end of the code, 003
        // for 002003.
        setores << t.filter(q("001. GABINETE")).value(0) + t.filter(q("003. ENSINO")).value(0);
        paginas << t.last();
    }
    EXPECT_EQ(paginas, (QStringList{q("01"), q("02"), q("03"), q("01")}));
    EXPECT_EQ(setores.first(), q("001. GABINETE - Dotação: 02.01.04.122"));
    EXPECT_EQ(setores.last(), q("003. ENSINO FUNDAMENTAL")); // no budget line in its note
}

TEST(RelatoriosTribunal, ThePersonnelListClosesEachDepartmentWithItsCountAndSalaries)
{
    reportstest::ensureApp();
    TRel_TCMSL rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("JANEIRO / 2024"), dados());
    // The footer sums salario while the line prints salarioTexto, so the two have to be kept alike
    // by hand. The first department gives 1000.00 + 2500.50 + 0.00 = 3500.50 with three servants:
    // Carla counts although her salary is zero.
    const struct {
        const char *matricula, *nome, *lotacao, *salario, *salarioTexto;
    } linhas[] = {{"0000011", "ANA", "001001", "1000.00", "1.000,00"},
                  {"0000022", "BRUNO", "001001", "2500.50", "2.500,50"},
                  {"0000033", "CARLA", "001001", "0.00", "0,00"},
                  {"0000044", "DAVI", "002003", "1234.56", "1.234,56"}};
    for (const auto &l : linhas)
        rel.adiciona({{q("MATRICULA"), q(l.matricula)}, {q("MATRICULA_IMP"), q(l.matricula)},
                      {q("NOME"), q(l.nome)}, {q("LOTACAO"), q(l.lotacao)}, {q("SISTEMA"), q("2")},
                      {q("SALARIO"), q(l.salario)}, {q("SALARIO_TXT"), q(l.salarioTexto)}});
    rel.QRSysData1->enabled = false;
    rel.captureTexts = true;
    comparaComGolden(rel, "tcmsl.txt");
    const QList<QStringList> rodapes = rel.capturedTextsOf(q("QRFoorterBand"));
    ASSERT_EQ(rodapes.size(), 2);
    EXPECT_TRUE(rodapes[0].contains(q("3.500,50")));
    EXPECT_TRUE(rodapes[0].contains(q("3")));
    EXPECT_TRUE(rodapes[1].contains(q("1.234,56")));
    EXPECT_TRUE(rodapes[1].contains(q("1")));
    // A second layout starts its sums again.
    rel.prepare();
    // Sums carried over from the earlier layout would make this amount larger than 3.500,50.
    EXPECT_TRUE(rel.capturedTextsOf(q("QRFoorterBand"))[0].contains(q("3.500,50")));
}

TEST(RelatoriosTribunal, TheAttendanceSheetIsAPagePerServantWithTheDays)
{
    reportstest::ensureApp();
    TRel_FolhaFreq4 rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("FEVEREIRO / 2024"), dados());
    rel.adiciona({{q("MATRICULA"), q("0000011")}, {q("NOME"), q("ANA")}, {q("LOTACAO"), q("001001")},
                  {q("SISTEMA"), q("1")}, {q("LOOK_NOMEFUNC"), q("AGENTE")}, {q("DTADMISSAO"), q("01/02/2020")}});
    // Bruno's row has no position name and no admission date: a row may lack these keys and still
    // gets its sheet.
    rel.adiciona({{q("MATRICULA"), q("0000022")}, {q("NOME"), q("BRUNO")}, {q("LOTACAO"), q("002003")},
                  {q("SISTEMA"), q("2")}});
    rel.QRSysData1->enabled = false;
    comparaComGolden(rel, "folha_freq4.txt");
    EXPECT_EQ(rel.prepare().pageCount(), 2);
}

TEST(RelatoriosTribunal, TheAbsenceListingHasALinePerServant)
{
    reportstest::ensureApp();
    TRel_ListFaltaConc rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("JANEIRO / 2024"));
    rel.adiciona({{q("MATRICULA"), q("0000011")}, {q("NOME"), q("ANA")}, {q("NUMFALTAS"), q("2")},
                  {q("VALFALTAS"), q("120,00")}});
    comparaComGolden(rel, "list_falta_conc.txt");
}

TEST(RelatoriosTribunal, EachKindRunsOnTheDemoFromItsMenu)
{
    reportstest::ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.path());
    // Declared after dir, so the connection is destroyed before the temporary folder is removed.
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    QHash<QString, QList<QStringList>> detalhes, rodapes;
    int servidores = 0;
    // The order matters: the attendance sheet comes right after the personnel list, because
    // servidores still holds the detail count of the kind before it. Put first, it would be
    // compared with zero.
    for (const char *tipo : {kNomeacaoKind, kNomeacao2Kind, kTcmslKind, kFolhaFreq4Kind}) {
        const Kind *k = findKind(QString::fromLatin1(tipo));
        ASSERT_NE(k, nullptr) << tipo;
        EXPECT_TRUE(k->usaSelecao);
        EXPECT_EQ(k->menu, q("Relatórios"));
        Context c = reportstest::contextoDeJaneiro(conexao, demo, tipo);
        int paginas = 0;
        // The bands can be read only after prepare() has laid out the pages. Their texts are
        // stored by kind because the checks below come after run() has returned. The handler
        // refers to locals, so it is taken off right after the run.
        setPreviewHandler([&](report::Report &r) {
            r.captureTexts = true;
            paginas = r.prepare().pageCount();
            detalhes.insert(q(tipo), r.capturedTextsOf(q("DetailBand1")));
            rodapes.insert(q(tipo), r.capturedTextsOf(q("QRFoorterBand")));
        });
        k->run(c);
        setPreviewHandler({});
        EXPECT_GT(paginas, 0) << tipo;
        if (qstrcmp(tipo, kFolhaFreq4Kind) == 0) {
            EXPECT_EQ(paginas, servidores); // a sheet per servant
        }
        servidores = detalhes.value(q(tipo)).size();
    }
    // The demo's servants carry court parameters: their classification is printed.
    int classificados = 0;
    for (const QStringList &d : detalhes.value(q(kNomeacaoKind)))
        classificados += d.contains(q("Nomeação de Cargo Efetivo"));
    EXPECT_GT(classificados, 0);
    EXPECT_EQ(detalhes.value(q(kNomeacaoKind)).size(), detalhes.value(q(kNomeacao2Kind)).size());
    // The department counts add up to the servants listed.
    int soma = 0;
    // The second text of the footer is the servant count. value(1) gives an empty string if it is
    // missing, which counts as 0 and would leave the sum short.
    for (const QStringList &r : rodapes.value(q(kTcmslKind)))
        soma += r.value(1).toInt();
    EXPECT_EQ(soma, detalhes.value(q(kTcmslKind)).size());
}
