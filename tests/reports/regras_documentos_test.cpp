// The rules the payroll documents share, as tables of cases per variant.
#include "reports/regras_documentos.h"

#include <gtest/gtest.h>

using namespace krd::reports;

// marcador tells whether the marker was found and valido whether a number follows it, so a marker
// with unusable text can be told from no marker. The marker is case-sensitive, blanks around the
// "=" and the number are accepted, and the decimal separator is a comma.
TEST(RegrasDocumentos, DeductionWrittenAfterTheEntityMarker)
{
    struct Caso {
        const char *texto;
        bool marcador, valido;
        double valor;
    };
    const Caso casos[] = {
        {"", false, false, 0},
        {"OUTRO TEXTO=10", false, false, 0},
        {"LINHA 1\n[DES_IR_AP]=150,50\nOUTRA=3", true, true, 150.5},
        {"[DES_IR_AP] = 200 ", true, true, 200},
        {"[DES_IR_AP]=1500.50", true, false, 0}, // decimal point: not the class library's number
        {"[DES_IR_AP]=abc", true, false, 0},
        {"[DES_IR_AP]\r\n=5", true, false, 0}, // the "=" of another line does not count
        {"[DES_IR_AP]=", true, false, 0},
        {"[des_ir_ap]=5", false, false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        const DeducaoIrAp d = deducaoIrAp(QString::fromLatin1(c.texto));
        EXPECT_EQ(d.marcador, c.marcador);
        EXPECT_EQ(d.valido, c.valido);
        EXPECT_DOUBLE_EQ(d.valor, c.valor);
    }
    // The text after the "=" is kept even when it is not a valid number.
    EXPECT_EQ(deducaoIrAp(QStringLiteral("[DES_IR_AP]=1500.50")).texto, QStringLiteral("1500.50"));
    // At most 99 characters follow the "=".
    const DeducaoIrAp longo = deducaoIrAp(QStringLiteral("[DES_IR_AP]=") + QString(120, QLatin1Char('1')));
    EXPECT_EQ(longo.texto.size(), 99);
}

// Starts from one plain case and adds one rule at a time, each on a copy of e, so the expected
// values all build on 2370.
TEST(RegrasDocumentos, IncomeTaxBase)
{
    EntradaBaseIRRF e;
    e.SALARIO = 3000;
    e.INSS = 330;
    e.NUMDEPIR = 2;
    e.deducaoPorDependente = 150;
    // 3000 - 330 - 2 × 150 = 2370.
    EXPECT_DOUBLE_EQ(baseIRRF(e), 2370);

    EntradaBaseIRRF sem = e;
    sem.deducaoPorDependente.reset(); // no "DEDUCAO POR DEP.IRRF" row
    // Without an amount per dependant the two dependants deduct nothing: 3000 - 330.
    EXPECT_DOUBLE_EQ(baseIRRF(sem), 2670);

    EntradaBaseIRRF t = e;
    t.eventosIncidentes = 100;
    t.VALAULAS = 10;
    t.VALEXTRAS = 20;
    t.VALEXTRA1 = 30;
    t.VALADNOT = 40;
    t.POGIZ = 50;
    t.VALFALTAS = 200;
    t.IMPOSTO = 90;
    // 100 is the incident events and 150 the sum of the five extra earnings (10 + 20 + 30 + 40 +
    // 50); absences and IMPOSTO are subtracted, giving 2330.
    EXPECT_DOUBLE_EQ(baseIRRF(t), 2370 + 100 + 150 - 200 - 90);
    t.obsPessoal = QStringLiteral("#N/PREV#");
    // With "#N/PREV#" in the servant's note, the 90 of IMPOSTO is no longer subtracted.
    EXPECT_DOUBLE_EQ(baseIRRF(t), 2370 + 100 + 150 - 200);

    EntradaBaseIRRF irap = e;
    irap.deducaoIrAp = deducaoIrAp(QStringLiteral("[DES_IR_AP]=100,25"));
    EXPECT_DOUBLE_EQ(baseIRRF(irap), 2370); // without "D/IRAP" in the servant's note
    irap.obsPessoal = QStringLiteral("D/IRAP");
    // The deduction needs both the entity's marker and the servant's "D/IRAP": 2370 - 100.25.
    EXPECT_DOUBLE_EQ(baseIRRF(irap), 2269.75);
    irap.deducaoIrAp = deducaoIrAp(QStringLiteral("[DES_IR_AP]=xyz"));
    EXPECT_DOUBLE_EQ(baseIRRF(irap), 2370); // no number: nothing deducted
}

TEST(RegrasDocumentos, BracketOfTheFirstFourRowsBoundsIncluded)
{
    // The fifth row would match a base of 5000, which shows that rows after the fourth are not
    // searched.
    const QList<FaixaImposto> tabela{{0, 1000, 7.5},       {1000.01, 2000, 9},  {2000.01, 3000, 12},
                                     {3000.01, 4000, 14}, {4000.01, 99999, 99}};
    struct Caso {
        double base;
        int faixa;
    };
    // The result is a zero-based index. A base that fits none of the four rows gets the last of
    // them: 5000, the negative -1, and 1000.005, which falls in the gap between 1000 and 1000.01.
    for (const Caso c : {Caso{500, 0}, Caso{1000, 0}, Caso{2000, 1}, Caso{2500, 2}, Caso{4000, 3},
                         Caso{5000, 3}, Caso{-1, 3}, Caso{1000.005, 3}})
        EXPECT_EQ(faixaDasQuatroPrimeiras(tabela, c.base), c.faixa) << c.base;
    // An empty table gives -1, so the result must be checked before it is used as an index. A
    // table shorter than four rows falls back to its own last row, here index 1.
    EXPECT_EQ(faixaDasQuatroPrimeiras({}, 10), -1);
    EXPECT_EQ(faixaDasQuatroPrimeiras(tabela.mid(0, 2), 9999), 1);
}

TEST(RegrasDocumentos, OvertimeHoursPerDocument)
{
    using V = VarianteHorasExtras;
    struct Caso {
        double coluna;
        V v;
        const char *texto;
    };
    const Caso casos[] = {
        {0.5, V::FolhaPagamento, "500"},     {1.2, V::FolhaPagamento, "1,2"},
        {0.9995, V::FolhaPagamento, "0"},    {0.012, V::FolhaPagamento, "12"},
        {0.012, V::Contracheque, "12"},      {12, V::Contracheque, "12"},
        {0.05, V::FichaFinanceira, " 50"},   {0.999, V::FichaFinanceira, "   "},
        {1, V::FichaFinanceira, "   "},      {1.5, V::FichaFinanceira, "   "},
        {0.998, V::FichaFinanceira, "998"},  {0.010, V::ListaEventos, "10"},
        {999.999, V::ListaEventos, ""},      {0, V::ListaEventos, ""},
        {2, V::Rescisao, "2"},               {0.5, V::Rescisao, "500"},
        {10.6, V::DecimoTerceiro, "11"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(horasExtras(c.coluna, c.v).toStdString(), c.texto) << c.coluna << " " << int(c.v);
    // 0.999, which FichaFinanceira prints as blanks, is also left out of the total.
    EXPECT_TRUE(horasExtrasEntramNoTotal(0.05));
    EXPECT_FALSE(horasExtrasEntramNoTotal(0.999));
}

// The due date is the 2nd of the following month, so December moves into the next year. The month
// must be two digits from 01 to 12; anything else, or an empty year, gives an empty string.
TEST(RegrasDocumentos, GuideDueDate)
{
    struct Caso {
        const char *mes, *ano, *vencimento;
    };
    const Caso casos[] = {{"12", "2008", "02/01/2009"}, {"01", "2008", "02/02/2008"}, {"11", "2008", "02/12/2008"},
                          {"13", "2008", ""},           {"1", "2008", ""},           {"", "2008", ""},
                          {"12", "", ""}};
    for (const Caso &c : casos)
        EXPECT_EQ(vencimentoGuia(c.mes, c.ano).toStdString(), c.vencimento) << c.mes;
}

// Each side is resolved on its own: the department's row, then the secretaria's (first three
// digits plus 000), then the entity. A row overrides a side only when that side's second line is
// filled, so a title without a name is passed over.
TEST(RegrasDocumentos, GroupSignersAndSignatureLines)
{
    // The first pair signs on the left, the second on the right; the rows below list their four
    // texts in that order.
    const Assinantes entidade{{"PREFEITO", "JOSE"}, {"TESOUREIRO", "MARIA"}};
    const QHash<QString, AssinantesLotacao> lotacoes{
        {"001000", {"SECRETARIO", "PEDRO", "", ""}},
        {"001002", {"", "", "CHEFE", "ANA"}},
        {"002003", {"DIRETOR", "", "GERENTE", ""}}, // second lines empty: nothing overridden
    };
    struct Caso {
        const char *lotacao, *esq1, *esq2, *dir1, *dir2;
    };
    const Caso casos[] = {
        {"001002", "SECRETARIO", "PEDRO", "CHEFE", "ANA"}, // department over secretaria over entity
        {"001005", "SECRETARIO", "PEDRO", "TESOUREIRO", "MARIA"}, // no own row: the secretaria's
        {"002003", "PREFEITO", "JOSE", "TESOUREIRO", "MARIA"},
        {"009001", "PREFEITO", "JOSE", "TESOUREIRO", "MARIA"},
    };
    for (const Caso &c : casos) {
        const Assinantes a = assinantesDoGrupo(QString::fromLatin1(c.lotacao), entidade, lotacoes);
        EXPECT_EQ(a.esquerda.linha1.toStdString(), c.esq1) << c.lotacao;
        EXPECT_EQ(a.esquerda.linha2.toStdString(), c.esq2) << c.lotacao;
        EXPECT_EQ(a.direita.linha1.toStdString(), c.dir1) << c.lotacao;
        EXPECT_EQ(a.direita.linha2.toStdString(), c.dir2) << c.lotacao;
    }
    EXPECT_EQ(reguaAssinatura(), QString(5, ' ') + QString(30, '_') + QString(5, ' '));
    // The name is cut to 35 characters, so with the margin the line is 40 wide, as is the ruler
    // above.
    EXPECT_EQ(linhaAssinatura(QString(40, 'N')), QString(5, ' ') + QString(35, 'N'));
    // A 40-character extra signer: no blanks after the five-blank margin; a 10-character one: 10 more.
    EXPECT_EQ(linhaAssinaturaCentrada(QString(40, 'N')), QString(5, ' ') + QString(40, 'N'));
    // The extra blanks are half of what the name leaves of the ruler's 30 underscores, rounded
    // down: (30 - 10) / 2 = 10, while 29 characters give 0.
    EXPECT_EQ(linhaAssinaturaCentrada(QString(10, 'N')), QString(15, ' ') + QString(10, 'N'));
    EXPECT_EQ(linhaAssinaturaCentrada(QString(29, 'N')), QString(5, ' ') + QString(29, 'N'));
}

// Unlike the group rule, one row supplies both sides: the first among department and secretaria
// that names a signer, otherwise the entity. A side that is blank in the chosen row stays blank
// and is not filled from the next level.
TEST(RegrasDocumentos, ThirteenthSalarySignersFallBackToTheEntity)
{
    const Assinantes entidade{{"PREFEITO", "JOSE"}, {"TESOUREIRO", "MARIA"}};
    const QHash<QString, AssinantesLotacao> lotacoes{
        {"001000", {"SECRETARIO", "PEDRO", "", ""}},
        {"001002", {"", "", "CHEFE", "ANA"}},
        {"001003", {"X", "", "Y", ""}}, // names no signer: the secretaria's
        {"002000", {"", "", "", ""}},
        {"002001", {"", "", "", ""}}, // neither names one: the entity's
        {"003001", {"", "", "", ""}}, // no secretaria row: the entity's
    };
    struct Caso {
        const char *lotacao, *esq1, *esq2, *dir1, *dir2;
    };
    const Caso casos[] = {
        {"001002", "", "", "CHEFE", "ANA"}, // both sides from the department's row
        {"001003", "SECRETARIO", "PEDRO", "", ""},
        {"002001", "PREFEITO", "JOSE", "TESOUREIRO", "MARIA"},
        {"003001", "PREFEITO", "JOSE", "TESOUREIRO", "MARIA"},
        {"009009", "PREFEITO", "JOSE", "TESOUREIRO", "MARIA"}, // no row: never the previous group's
    };
    for (const Caso &c : casos) {
        const Assinantes a = assinantesDecimoTerceiro(QString::fromLatin1(c.lotacao), entidade, lotacoes);
        EXPECT_EQ(a.esquerda.linha1.toStdString(), c.esq1) << c.lotacao;
        EXPECT_EQ(a.esquerda.linha2.toStdString(), c.esq2) << c.lotacao;
        EXPECT_EQ(a.direita.linha1.toStdString(), c.dir1) << c.lotacao;
        EXPECT_EQ(a.direita.linha2.toStdString(), c.dir2) << c.lotacao;
    }
}

TEST(RegrasDocumentos, FinancialRecordIncomeTaxPassesOfAMonth)
{
    // Blanks around the number are ignored; text without a number, or no text, counts as no
    // dependants.
    EXPECT_EQ(dependentesDoTexto(QStringLiteral(" 2 ")), 2);
    EXPECT_EQ(dependentesDoTexto(QStringLiteral("  -")), 0);
    EXPECT_EQ(dependentesDoTexto(QString()), 0);

    const QList<EventoMes> eventos{
        {100, "P", "S", ""},        {50, "P", "S", "/DECIMO"}, // 13th-salary earning: left out
        {30, "D", "S", ""},         {20, "D", "S", "/INSS"},   // INSS-like deduction: left out
        {10, "D", "S", "/PENSAO"},  {500, "P", "N", ""},       // not incident
    };
    // Only the first and third events count, earnings added and deductions subtracted: 100 - 30 =
    // 70.
    EXPECT_DOUBLE_EQ(eventosIncidentesFicha(eventos), 70);

    MesFicha t;
    t.SALARIO = 3000;
    t.VALEXTRAS = 100;
    t.VALFALTAS = 50;
    t.INSS = 330;
    t.IMPOSTO = 20;
    t.dependentesIR = 2;
    t.eventos = eventos;
    // 70 + 3100 − (300 + 20 + 50 + 330)
    EXPECT_DOUBLE_EQ(baseIRRFFicha(t, 150, 0), 2470);
    // Taxable income: 3100 − 50 + 70.
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(t, 0), 3120);

    MesFicha irap = t;
    irap.ObsFuncionario = QStringLiteral("D/IRAP");
    // The third argument is the IRAP deduction, applied because the note has "D/IRAP"; it lowers
    // the base and the income by 100 each.
    EXPECT_DOUBLE_EQ(baseIRRFFicha(irap, 150, 100), 2370);
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(irap, 100), 3020);
    // "S/IR" zeroes the base before the IRAP deduction (then 0 when negative) and the income entirely.
    MesFicha isento = t;
    isento.ObsFuncionario = QStringLiteral("S/IR D/IRAP");
    // The zeroed base less 100 would be -100, hence the final clamp to 0.
    EXPECT_DOUBLE_EQ(baseIRRFFicha(isento, 150, 100), 0);
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(isento, 100), 0);

    // Termination month: the 13th-salary and vacation bases are added; the taxable income takes the vacation
    // amounts when the payroll note says "RESCISAO".
    const BasesRescisao b = basesRescisao(1000, 80, 20, 500, 300, 100, 2, 150);
    EXPECT_DOUBLE_EQ(b.base13, 600);
    EXPECT_DOUBLE_EQ(b.baseFerias, 600);
    // 100 - 80 - 20 - 300 is negative, so the base stops at 0 and cannot reduce the month's base
    // when added to it.
    EXPECT_DOUBLE_EQ(basesRescisao(100, 80, 20, 0, 0, 0, 2, 150).base13, 0);
    EXPECT_DOUBLE_EQ(baseIRRFFicha(t, 150, 0, &b), 2470 + 1200);
    MesFicha resc = t;
    resc.ObsFolha = QStringLiteral("#RESCISAO#");
    // The 900 is the vacation amounts before the dependants' deduction (500 + 300 + 100), giving
    // 3120 + 900.
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(resc, 0, 900), 4020);
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(t, 0, 900), 3120); // no "RESCISAO": nothing added

    // Negative results print 0.
    MesFicha faltas;
    faltas.SALARIO = 100;
    faltas.VALFALTAS = 300;
    EXPECT_DOUBLE_EQ(baseIRRFFicha(faltas, 0, 0), 0);
    EXPECT_DOUBLE_EQ(rendimentosIRRFFicha(faltas, 0), 0);
}

// Pay less absences is held at 0 before the events are added, but the month's result may be
// negative, unlike rendimentosIRRFFicha above.
TEST(RegrasDocumentos, IncomeStatementTaxableAmountOfAMonth)
{
    MesFicha t;
    t.SALARIO = 1000;
    t.VALFALTAS = 1200; // pay below zero: 0
    t.eventos = {{300, "P", "S", ""}, {500, "D", "S", ""}};
    // 1000 - 1200 counts as 0, and the events add 300 - 500 = -200.
    EXPECT_DOUBLE_EQ(rendimentoTributavelDeclaracao(t, 0, false), -200); // the year's total is clamped
    t.VALFALTAS = 0;
    t.ObsFuncionario = QStringLiteral("D/IRAP");
    // 1000 - 200 for the events - 100 for the IRAP deduction.
    EXPECT_DOUBLE_EQ(rendimentoTributavelDeclaracao(t, 100, false), 700);
    t.ObsFuncionario = QStringLiteral("S/IR");
    EXPECT_DOUBLE_EQ(rendimentoTributavelDeclaracao(t, 100, false), 0);
    // With the last argument true, "S/IR" no longer zeroes the month. The 100 is not deducted,
    // since the note has no "D/IRAP": 1000 - 200 = 800.
    EXPECT_DOUBLE_EQ(rendimentoTributavelDeclaracao(t, 100, true), 800);
}
