// The financial record: the year's gathering, the income-tax passes per month and the record's text lines.
#include "reports/ficha_financeira.h"

#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

using Meses = std::array<std::optional<LinhaMes>, 12>;

LinhaMes mes(QVariantMap folha, const QString &obsPessoal = QString())
{
    return LinhaMes{std::move(folha), obsPessoal};
}

QHash<QString, EventoDoCatalogo> catalogo()
{
    return {
        {QStringLiteral("05"), {QStringLiteral("GRATIFICACAO"), QStringLiteral("P"), QStringLiteral("S"), QString()}},
        {QStringLiteral("07"), {QStringLiteral("PENSAO"), QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("/PENSAO")}},
        {QStringLiteral("11"), {QStringLiteral("ABONO"), QStringLiteral("P"), QStringLiteral("S"), QString()}},
    };
}

// The line of the record that starts with the text, or empty.
QStringList linhaQueComeca(const QStringList &linhas, const QString &inicio, int quantas = 2)
{
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(inicio))
            return linhas.mid(i, quantas);
    return {};
}

} // namespace

TEST(FichaFinanceira, MonthRangeAndQuantities)
{
    Meses meses;
    for (auto &m : meses)
        m = mes({{"SALARIO", 1000.0}, {"NUMEXTRAS", 0.05}, {"NUMDEPIR", 2}});
    // MAR..JAN: no month is read; every record stays empty and the passes still give 0.
    {
        const AnoFicha ano = reuneAno(meses, catalogo(), {3, 1}, {});
        for (const MesRegistro &t : ano.meses) {
            EXPECT_EQ(t.SALARIO, 0);
            EXPECT_EQ(t.TextoNUMEXTRAS, QStringLiteral("  -"));
            EXPECT_EQ(t.BaseCalculoIRRF, 0);
        }
        EXPECT_EQ(ano.TotalNUMEXTRAS, 0);
    }
    // March .. April only.
    {
        const AnoFicha ano = reuneAno(meses, catalogo(), {3, 4}, {});
        for (int m = 1; m <= 12; ++m) {
            SCOPED_TRACE(m);
            const bool lido = m == 3 || m == 4;
            EXPECT_EQ(ano.meses[size_t(m - 1)].SALARIO, lido ? 1000 : 0);
            EXPECT_EQ(ano.meses[size_t(m - 1)].TextoNUMEXTRAS, lido ? QStringLiteral(" 50") : QStringLiteral("  -"));
        }
        EXPECT_EQ(ano.TotalNUMEXTRAS, 100);
    }
    // Overtime texts: 0.05 → " 50" and +50; 0.999, 1 and 1.5 → three blanks and nothing added.
    struct Caso {
        double coluna;
        const char *texto;
        double total;
    };
    const Caso casos[] = {{0.05, " 50", 50}, {0.999, "   ", 0}, {1, "   ", 0}, {1.5, "   ", 0}, {0, "   ", 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.coluna);
        Meses um;
        um[0] = mes({{"NUMEXTRAS", c.coluna}, {"NUMEXTRA1", c.coluna}, {"NUMADNOT", c.coluna}});
        const AnoFicha ano = reuneAno(um, catalogo(), {1, 12}, {});
        EXPECT_EQ(ano.meses[0].TextoNUMEXTRAS, QLatin1String(c.texto));
        EXPECT_EQ(ano.meses[0].TextoNUMEXTRA1, QLatin1String(c.texto));
        EXPECT_EQ(ano.meses[0].TextoNUMADNOT, QLatin1String(c.texto));
        EXPECT_EQ(ano.TotalNUMEXTRAS, c.total);
        EXPECT_EQ(ano.TotalNUMADNOT, c.total);
    }
}

TEST(FichaFinanceira, IncomeTaxPassesPerMonth)
{
    const ParametrosFicha p{1, 12, 100, 0, true};
    Meses meses;
    // January: 3000 salary, 2 dependants, INSS 300, event 05 (incident earning 200), event 07 (pension, not
    // subtracted), an unknown code keeps its code with value 0.
    meses[0] = mes({{"SALARIO", 3000.0}, {"INSS", 300.0}, {"NUMDEPIR", 2}, {"COD1", "05"}, {"VALOR1", 200.0},
                    {"COD2", "07"}, {"VALOR2", 50.0}, {"COD3", "99"}, {"VALOR3", 70.0}});
    // March: "S/IR" zeroes March only.
    meses[2] = mes({{"SALARIO", 3000.0}}, QStringLiteral("S/IR"));
    meses[3] = mes({{"SALARIO", 3000.0}});
    // May: the termination month.
    meses[4] = mes({{"SALARIO", 1000.0}, {"OBS", "RESCISAO"}});
    meses[5] = mes({{"SALARIO", 1000.0}});
    ValoresRescisao doAno;
    doAno.SAL13PROP = 500;
    doAno.FERIASVEN = 300;
    ValoresRescisao proprio;
    proprio.SAL13PROP = 9000;
    const AnoFicha ano = reuneAno(meses, catalogo(), p, {doAno, proprio});

    // Dependants lower the base by 2 × 100 and leave the taxable income alone.
    EXPECT_DOUBLE_EQ(ano.meses[0].BaseCalculoIRRF, 3000 + 200 - 200 - 300);
    EXPECT_DOUBLE_EQ(ano.meses[0].RendimentosIRRF, 3000 + 200);
    EXPECT_EQ(ano.meses[0].slots[2].COD, QStringLiteral("99"));
    EXPECT_EQ(ano.meses[0].slots[2].VALOR, 0);
    EXPECT_TRUE(ano.meses[0].slots[2].DESCRICAO.isEmpty());
    EXPECT_EQ(ano.meses[0].slots[0].DESCRICAO.size(), 25);
    // "S/IR" zeroes its month only.
    EXPECT_EQ(ano.meses[2].BaseCalculoIRRF, 0);
    EXPECT_EQ(ano.meses[2].RendimentosIRRF, 0);
    EXPECT_EQ(ano.meses[3].BaseCalculoIRRF, 3000);
    EXPECT_EQ(ano.meses[3].RendimentosIRRF, 3000);
    // Termination in May of a year after 2005: the year's row; its bases only in May.
    EXPECT_EQ(ano.MesRescisao, 5);
    EXPECT_EQ(ano.rescisao.SAL13PROP, 500);
    EXPECT_DOUBLE_EQ(ano.meses[4].BaseCalculoIRRF, 1000 + 500 + 300);
    EXPECT_DOUBLE_EQ(ano.meses[5].BaseCalculoIRRF, 1000);
    // Up to 2005 the report's own table.
    ParametrosFicha antigo = p;
    antigo.anoApos2005 = false;
    const AnoFicha ano2005 = reuneAno(meses, catalogo(), antigo, {doAno, proprio});
    EXPECT_EQ(ano2005.rescisao.SAL13PROP, 9000);
    EXPECT_DOUBLE_EQ(ano2005.meses[4].BaseCalculoIRRF, 1000 + 9000);
}

TEST(FichaFinanceira, ExtendedSlotsCountInTheirOwnMonth)
{
    // Slot 11 events in March and April of a servant terminated in May (no later rows): each month's own
    // positions 11-17 enter the base and the taxable income.
    Meses meses;
    meses[2] = mes({{"SALARIO", 1000.0}, {"COD11", "11"}, {"VALOR11", 100.0}});
    meses[3] = mes({{"SALARIO", 1000.0}, {"COD11", "11"}, {"VALOR11", 150.0}});
    meses[4] = mes({{"SALARIO", 1000.0}, {"OBS", "RESCISAO"}, {"COD11", ""}});
    const AnoFicha ano = reuneAno(meses, catalogo(), {1, 12}, {});
    EXPECT_EQ(ano.meses[2].BaseCalculoIRRF, 1100);
    EXPECT_EQ(ano.meses[3].BaseCalculoIRRF, 1150);
    EXPECT_EQ(ano.meses[3].RendimentosIRRF, 1150);
    EXPECT_EQ(ano.meses[4].BaseCalculoIRRF, 1000);
}

TEST(FichaFinanceira, RecordTextMergesEventsAndMarksSituations)
{
    Meses meses;
    meses[0] = mes({{"SALARIO", 1000.0}, {"LIQUIDO", 900.0}, {"OBS", "FERIAS"}, {"COD1", "05"}, {"VALOR1", 100.0},
                    {"COD2", "05"}, {"VALOR2", 20.0}});
    meses[2] = mes({{"SALARIO", 12345.67}, {"COD4", "05"}, {"VALOR4", 150.0}, {"COD5", "11"}, {"VALOR5", 200.0}});
    meses[6] = mes({{"OBS", "FERIAS"}});
    meses[7] = mes({{"OBS", "FERIAS NOVAS"}});
    AnoFicha ano = reuneAno(meses, catalogo(), {1, 12}, {});
    const QStringList l = linhasFicha(ano, {});

    // Event "05": one row, January 120, March 150, total 270.
    const QStringList ev = linhaQueComeca(l, QStringLiteral("05  "), 3);
    ASSERT_EQ(ev.size(), 3) << l.join('\n').toStdString();
    // margin and code (4), description (25), January, March, May .. November as "  " + 8, four blanks, total
    EXPECT_EQ(ev[0].toStdString(), QStringLiteral("05  GRATIFICACAO             ").toStdString() +
                                       "    120,00    150,00      0,00      0,00      0,00      0,00      270,00");
    EXPECT_EQ(ev[1].toStdString(), std::string(29, ' ') + "      0,00      0,00      0,00      0,00      0,00      0,00");
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^05  "))).size(), 1);
    // Event "11" starts in March: January shows 0.
    const QStringList ev11 = linhaQueComeca(l, QStringLiteral("11  "));
    ASSERT_EQ(ev11.size(), 2);
    EXPECT_TRUE(ev11[0].startsWith(QStringLiteral("11  ABONO                    ") + QStringLiteral("      0,00") +
                                   QStringLiteral("    200,00")));
    // A 9-character value pushes the rest of its line one place right.
    const QStringList sal = linhaQueComeca(l, QStringLiteral("    SALÁRIO"));
    ASSERT_EQ(sal.size(), 2);
    // (the total 13.345,67 is nine characters too)
    EXPECT_EQ(sal[0].size(), linhaQueComeca(l, QStringLiteral("    L Í Q U I D O"))[0].size() + 2);
    EXPECT_EQ(sal[1].size(), linhaQueComeca(l, QStringLiteral("    L Í Q U I D O"))[1].size());
    EXPECT_TRUE(sal[0].contains(QStringLiteral("  12.345,67")));
    // Items of twelve zeros print nothing, except the four always printed.
    EXPECT_TRUE(linhaQueComeca(l, QStringLiteral("    ADIANTAMENTO")).isEmpty());
    for (const char *c : {"    REMUNERAÇÃO TOTAL", "    BASE CÁLCULO I.R.R.F.", "    RENDIMENTOS I.R.R.F.", "    L Í Q U I D O"})
        EXPECT_EQ(linhaQueComeca(l, QString::fromUtf8(c)).size(), 2) << c;
    // "FERIAS" in January and July; "FERIAS NOVAS" is no situation.
    EXPECT_TRUE(l.contains(QStringLiteral(" F É R I A S             - *JAN**JUL*"))) << l.join('\n').toStdString();
    EXPECT_EQ(l.last(), QStringLiteral(
        "+------------------------------------------------------------------->>FIM DE PROCESSAMENTO DO REGISTRO"));
    // No quantities were read: no quantities block.
    EXPECT_TRUE(l.filter(QStringLiteral("QUANTIDADES ANUAIS")).isEmpty());
}

TEST(FichaFinanceira, QuantitiesBlockAndEmptyYear)
{
    Meses meses;
    meses[1] = mes({{"NUMEXTRAS", 0.05}, {"NUMFALTAS", 2}});
    AnoFicha ano = reuneAno(meses, catalogo(), {1, 12}, {});
    const QStringList l = linhasFicha(ano, {});
    const QStringList q = l.filter(QStringLiteral("HORAS EXTRAS 50%"));
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].toStdString(), (QStringLiteral("HORAS EXTRAS 50%").leftJustified(47) + QStringLiteral("  -  50   -   -   -   -   -   -   -   -   -   -      50")).toStdString());
    EXPECT_EQ(l.filter(QStringLiteral("FALTAS")).size(), 1); // the quantity line (the absences item has no value)
    EXPECT_TRUE(l.filter(QStringLiteral("HORAS EXTRAS 100%")).isEmpty());

    // A servant with no month read: the four rows, the heading and the closing line.
    AnoFicha vazio = reuneAno({}, catalogo(), {1, 12}, {});
    const QStringList v = linhasFicha(vazio, {});
    EXPECT_EQ(v.size(), 4 * 3 + 2);
}

TEST(FichaFinanceira, TerminationBox)
{
    Meses meses;
    meses[2] = mes({{"SALARIO", 1000.0}, {"OBS", "RESCISAO"}});
    ValoresRescisao v;
    v.REMUNBASE = 1234.5;
    v.AVOSFER = 3;
    v.SAL13PROP = 250;
    AnoFicha ano = reuneAno(meses, {}, {1, 12}, {v, {}});
    const QStringList l = linhasFicha(ano, {});
    const qsizetype i = l.indexOf(QStringLiteral("                  *********    MES RESCISÃO MARCO   *********                  "));
    ASSERT_GE(i, 0) << l.join('\n').toStdString();
    EXPECT_EQ(l[i].size(), 79);
    EXPECT_EQ(l[i + 2], QStringLiteral(" REMUNERACAO BASE           1.234,50   | AVISO PREVIO              0,00"));
    EXPECT_EQ(l[i + 3], QStringLiteral(" FERIAS PROP AVOS              03/12   | FERIAS PORP. VALOR        0,00"));
    EXPECT_EQ(l[i + 5], QStringLiteral(" 13o SALARIO AVOS              00/12   | VALOR 13o SALARIO       250,00"));
    EXPECT_EQ(l[i + 8], l[i + 1]);
    // Without a termination no box.
    Meses sem;
    sem[2] = mes({{"SALARIO", 1000.0}});
    AnoFicha a2 = reuneAno(sem, {}, {1, 12}, {v, {}});
    EXPECT_TRUE(linhasFicha(a2, {}).filter(QStringLiteral("MES RESCISÃO")).isEmpty());
}

TEST(FichaFinanceira, ThirteenthSalaryBox)
{
    Meses meses;
    meses[0] = mes({{"SALARIO", 1000.0}});
    AnoFicha ano = reuneAno(meses, {}, {1, 12}, {});
    // The year without a 13th-salary table: no box.
    EXPECT_TRUE(linhasFicha(ano, {}).filter(QStringLiteral("13º S A L Á R I O")).isEmpty());

    ValoresDecimo d;
    d.SALARIO1 = 1500;
    d.AVOS1 = 6;
    d.ADIANTA13 = 750;
    d.SALARIO2 = 1500;
    d.AVOS2 = 12;
    d.SALARIO13 = 12345.67; // nine characters: pushes the rest of its line one place
    d.IMPOSTO13 = 45;
    d.LIQUIDO13 = 600.5;
    ano.decimo = d;
    LegendasFicha lg;
    lg.imposto = QStringLiteral("PREVIDENCIA MUNICIPAL DE SAO JOSE"); // cut to 17 in the box
    const QStringList l = linhasFicha(ano, lg);
    const qsizetype i = l.indexOf(QStringLiteral(
        "                             *********    13º S A L Á R I O    *********                              "));
    ASSERT_GE(i, 0) << l.join('\n').toStdString();
    const QStringList esperado = {
        "+---------PRIMEIRA PARCELA---------+-----------SEGUNDA PARCELA---------+-----------RESULTADO---------+",
        " BASE DE CÁLCULO          1.500,00 | BASE CALCULO             1.500,00 | OUTRAS VANTAGENS        0,00",
        " AVOS                        06/12 | AVOS                        12/12 | PREVIDENCIA MUNIC      45,00",
        " ADIANTAMENTO               750,00 | 13º SALÁRIO              12.345,67 | INSS                    0,00",
        " FGTS                         0,00 | FGTS                         0,00 | IRRF                    0,00",
        " DESC. PENSÃO ALIMENTÍCIA     0,00 | DESC. PENSÃO ALIMENTÍCIA     0,00 | LÍQUIDO               600,50",
        "+----------------------------------+-----------------------------------+-----------------------------+",
    };
    for (int k = 0; k < esperado.size(); ++k)
        EXPECT_EQ(l.value(i + 1 + k).toStdString(), esperado[k].toStdString()) << k;
    // The box comes after the fixed rows and before the observation heading.
    auto primeira = [&](const QString &texto) {
        for (qsizetype k = 0; k < l.size(); ++k)
            if (l[k].contains(texto))
                return k;
        return qsizetype(-1);
    };
    EXPECT_GE(primeira(QStringLiteral("    L Í Q U I D O")), 0);
    EXPECT_LT(primeira(QStringLiteral("    L Í Q U I D O")), i);
    EXPECT_GT(primeira(QStringLiteral("O B S E R V A Ç Ã O")), i);

    // A servant without a row in a year that has the table: the box with zeros; the pension caption
    // "IMPOSTO" padded to 17.
    ano.decimo = ValoresDecimo{};
    const QStringList z = linhasFicha(ano, {});
    EXPECT_EQ(z.filter(QStringLiteral(" AVOS                        00/12 | AVOS                        00/12 | ") +
                       QStringLiteral("IMPOSTO").leftJustified(17) + QStringLiteral("       0,00"))
                  .size(),
              1)
        << z.join('\n').toStdString();
}

TEST(FichaFinanceira, DismissalLine)
{
    DemissaoFicha dem{QDate(2026, 5, 14), QStringLiteral("J"), QStringLiteral("PEDIDO")};
    struct Caso {
        const char *obs; // the payroll OBS of May
        bool temDemissao;
        const char *linha; // empty: no line
    };
    const Caso casos[] = {
        {"RESCISAO", true, " DEMISSÃO / EXONERAÇÃO  EM 14/05/2026 MOTIVO *** J-PEDIDO ***"},
        {"DEMISSAO", true, " DEMISSÃO / EXONERAÇÃO  EM 14/05/2026 MOTIVO *** J-PEDIDO ***"},
        {"RESCISAO COMPLEMENTAR", true, ""}, // the whole text must match
        {"RESCISAO", false, ""},             // no termination or dismissal row
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.obs);
        Meses meses;
        meses[4] = mes({{"SALARIO", 1000.0}, {"OBS", QString::fromUtf8(c.obs)}});
        AnoFicha ano = reuneAno(meses, {}, {1, 12}, {});
        if (c.temDemissao)
            ano.demissao = dem;
        const QStringList l = linhasFicha(ano, {});
        const QStringList achadas = l.filter(QStringLiteral("DEMISSÃO / EXONERAÇÃO"));
        if (*c.linha) {
            ASSERT_EQ(achadas.size(), 1);
            EXPECT_EQ(achadas[0].toStdString(), c.linha);
            EXPECT_EQ(l.indexOf(achadas[0]), l.size() - 2); // just before the closing line
        } else {
            EXPECT_TRUE(achadas.isEmpty());
        }
    }
    // A row without a date.
    Meses meses;
    meses[4] = mes({{"OBS", "DEMISSAO"}});
    AnoFicha ano = reuneAno(meses, {}, {1, 12}, {});
    ano.demissao = DemissaoFicha{QDate(), QStringLiteral("K"), QString()};
    EXPECT_EQ(linhasFicha(ano, {}).filter(QStringLiteral("DEMISSÃO")).value(0),
              QStringLiteral(" DEMISSÃO / EXONERAÇÃO  EM XX/XX/XXXX  MOTIVO *** K- ***"));
}

// A month's payroll table read by the typed readers gives, registration by registration, the row a query of the
// whole table gives (the last row of a registration, deleted rows left out), with or without positions 11-17.
TEST(FichaFinanceira, MonthTableReadAsAQueryReadsIt)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const int posicoes : {9, 17}) {
        SCOPED_TRACE(posicoes);
        QList<xbase::FieldDef> campos{{QStringLiteral("MATRICULA"), xbase::FieldType::Character, 8, 0},
                                      {QStringLiteral("SALARIO"), xbase::FieldType::Numeric, 12, 2},
                                      {QStringLiteral("NUMDEPIR"), xbase::FieldType::Numeric, 2, 0},
                                      {QStringLiteral("OBS"), xbase::FieldType::Character, 40, 0}};
        for (int n = 1; n <= posicoes; ++n) {
            campos.append({QStringLiteral("COD%1").arg(n), xbase::FieldType::Character, 3, 0});
            campos.append({QStringLiteral("VALOR%1").arg(n), xbase::FieldType::Numeric, 12, 2});
        }
        const QString nome = QStringLiteral("FOLHA%1.JAN").arg(posicoes);
        {
            auto t = xbase::Table::create(pasta.filePath(nome), campos);
            auto linha = [&](const QString &mat, const QVariant &salario, const QString &obs, const QString &cod1,
                             double valor1) {
                QList<QVariant> v(campos.size());
                v[0] = mat;
                v[1] = salario;
                v[2] = 2.0;
                v[3] = obs;
                v[4] = cod1;
                v[5] = valor1;
                if (posicoes == 17) {
                    v[campos.size() - 2] = QStringLiteral("11");
                    v[campos.size() - 1] = 9.5;
                }
                return t->append(v);
            };
            linha(QStringLiteral("000010-1"), 1000.0, QStringLiteral("FERIAS"), QStringLiteral(" 05"), 100.0);
            linha(QStringLiteral("000020-2"), 500.0, QString(), QStringLiteral("07"), 10.0);
            linha(QStringLiteral(" 000030"), QVariant(), QStringLiteral("RESCISAO"), QString(), 0);
            linha(QStringLiteral("000020-2"), 700.25, QStringLiteral("2A LINHA"), QString(), 20.0);
            t->setDeleted(linha(QStringLiteral("000040-4"), 1.0, QString(), QStringLiteral("05"), 1.0), true);
        }
        const FolhaDoMesAno folha = FolhaDoMesAno::le(pasta.filePath(nome));
        EXPECT_EQ(folha.matriculas(),
                  (QStringList{QStringLiteral("000010-1"), QStringLiteral("000020-2"), QStringLiteral("000030")}));
        EXPECT_FALSE(folha.contains(QStringLiteral("000040-4")));

        sql::Connection db(pasta.path());
        const sql::Result r = db.select(QStringLiteral("SELECT * FROM \"%1\"").arg(nome));
        QHash<QString, QVariantMap> consulta;
        for (const QVariantList &l : r.rows) {
            QVariantMap m;
            for (int i = 0; i < r.columns.size(); ++i)
                m.insert(r.columns[i].name.toUpper(), l.value(i));
            consulta.insert(m.value(QStringLiteral("MATRICULA")).toString().trimmed(), m);
        }
        ASSERT_EQ(consulta.size(), 3);
        for (auto it = consulta.cbegin(); it != consulta.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const std::optional<LinhaFolhaAno> lida = folha.linha(it.key());
            ASSERT_TRUE(lida);
            EXPECT_TRUE(*lida == LinhaFolhaAno::deMapa(*it));
            EXPECT_EQ(lida->estendidos, posicoes == 17);
            // The financial record's map gives the same row again.
            EXPECT_TRUE(LinhaFolhaAno::deMapa(folha.mapa(it.key(), *lida)) == *lida);
        }
        const std::optional<LinhaFolhaAno> segunda = folha.linha(QStringLiteral("000020-2"));
        EXPECT_EQ(segunda->numero(LinhaFolhaAno::SALARIO), 700.25);
        EXPECT_EQ(segunda->valor(1), 20.0);
        EXPECT_EQ(segunda->COD[0], QString());
        EXPECT_EQ(segunda->OBS, QStringLiteral("2A LINHA"));
        EXPECT_EQ(folha.linha(QStringLiteral("000010-1"))->COD[0], QStringLiteral("05"));
    }
}

// A month read with the month before it as a hint gives what it gives read alone, whether the hint has the same
// registrations in the same order, fewer, more or others; the personnel OBS of a registration is its last row's.
TEST(FichaFinanceira, MonthReadAfterAnotherGivesTheSameRows)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QList<xbase::FieldDef> campos{{QStringLiteral("MATRICULA"), xbase::FieldType::Character, 8, 0},
                                        {QStringLiteral("SALARIO"), xbase::FieldType::Numeric, 12, 2},
                                        {QStringLiteral("COD1"), xbase::FieldType::Character, 3, 0},
                                        {QStringLiteral("VALOR1"), xbase::FieldType::Numeric, 12, 2},
                                        {QStringLiteral("OBS"), xbase::FieldType::Character, 40, 0}};
    auto cria = [&](const QString &nome, const QStringList &matriculas) {
        auto t = xbase::Table::create(pasta.filePath(nome), campos);
        double v = 1;
        for (const QString &m : matriculas) {
            t->append({m, 100 * v, v > 2 ? QStringLiteral("05") : QString(), v, m == QLatin1String("B") ? QStringLiteral("X") : QString()});
            ++v;
        }
        return pasta.filePath(nome);
    };
    const QString mes = cria(QStringLiteral("MES.DBF"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral(" C"),
                                                         QStringLiteral("B"), QStringLiteral("D")});
    const FolhaDoMesAno so = FolhaDoMesAno::le(mes);
    ASSERT_EQ(so.matriculas(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    const QList<QStringList> anteriores{{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                                        {QStringLiteral("A"), QStringLiteral("B")},
                                        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                         QStringLiteral("E")},
                                        {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")},
                                        {}};
    for (qsizetype i = 0; i < anteriores.size(); ++i) {
        SCOPED_TRACE(anteriores[i].join(u',').toStdString());
        const FolhaDoMesAno anterior = FolhaDoMesAno::le(cria(QStringLiteral("ANT%1.DBF").arg(i), anteriores[i]));
        for (const FolhaDoMesAno &f : {FolhaDoMesAno::le(mes, &anterior), FolhaDoMesAno::le(mes, &so)}) {
            EXPECT_EQ(f.matriculas(), so.matriculas());
            for (const QString &m : so.matriculas() + QStringList{QStringLiteral("E"), QStringLiteral(" C")}) {
                EXPECT_EQ(f.contains(m), so.contains(m)) << m.toStdString();
                EXPECT_EQ(f.linha(m), so.linha(m)) << m.toStdString();
            }
        }
    }
    // A month of exactly the registrations of the one before, in its order.
    const QString igual = cria(QStringLiteral("IGUAL.DBF"), so.matriculas());
    const FolhaDoMesAno igualSo = FolhaDoMesAno::le(igual), igualDepois = FolhaDoMesAno::le(igual, &so);
    EXPECT_EQ(igualDepois.matriculas(), igualSo.matriculas());
    for (const QString &m : so.matriculas() + QStringList{QStringLiteral("E")})
        EXPECT_EQ(igualDepois.linha(m), igualSo.linha(m)) << m.toStdString();
    // The second row of B (salary 400, code 05, OBS "X") is the one kept.
    EXPECT_EQ(so.linha(QStringLiteral("B"))->numero(LinhaFolhaAno::SALARIO), 400.0);
    EXPECT_EQ(so.linha(QStringLiteral("B"))->COD[0], QStringLiteral("05"));

    // The personnel OBS of the month: a later blank row of a registration blanks it, a later filled one sets it.
    const QList<xbase::FieldDef> pessoal{{QStringLiteral("MATRICULA"), xbase::FieldType::Character, 8, 0},
                                         {QStringLiteral("OBS"), xbase::FieldType::Character, 40, 0}};
    {
        auto t = xbase::Table::create(pasta.filePath(QStringLiteral("KRDD0101.JAN")), pessoal);
        t->append({QStringLiteral("A"), QString()});
        t->append({QStringLiteral("B"), QStringLiteral("N/PREV")});
        t->append({QStringLiteral("B"), QString()});
        t->append({QStringLiteral("C"), QString()});
        t->append({QStringLiteral("C"), QStringLiteral("#MAT2#A")});
        t->append({QStringLiteral("D"), QStringLiteral("X")});
    }
    QFile::copy(mes, pasta.filePath(QStringLiteral("KRDD0102.JAN")));
    sql::Connection db(pasta.path());
    const TabelasDoAno t = TabelasDoAno::carrega(db, pasta.path() + QLatin1Char('/'), QStringLiteral("01"),
                                                 QStringLiteral("2007"), 1, 1);
    const QHash<QString, QString> &obs = t.obsPessoal[0];
    EXPECT_EQ(obs.value(QStringLiteral("A")), QString());
    EXPECT_EQ(obs.value(QStringLiteral("B")), QString());
    EXPECT_EQ(obs.value(QStringLiteral("C")), QStringLiteral("#MAT2#A"));
    EXPECT_EQ(obs.value(QStringLiteral("D")), QStringLiteral("X"));
}
