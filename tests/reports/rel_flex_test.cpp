// The user-defined listing: each kind of cell as printed and as written into the workbook, the titles, the
// breaking of the cells into lines, the laid-out pages with their group headings and totals against a golden
// text, and the workbook read back by an independent reader.
#include "reports/rel_flex.h"

#include "apoio_relatorios.h"

#include <QFile>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <gtest/gtest.h>

using namespace krd::reports;

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// The first argument becomes CAMPO, the title printed above the column, and the second becomes
// NOME_CAMPO, the key looked up in the servant's map. An event column leaves the second one empty
// and gives cod instead.
ColunaFlex coluna(const char *campo, const char *nome, int tamanho, const char *tipo, const char *cod = "",
                  const char *totalizador = "N", const char *formato = "")
{
    ColunaFlex c;
    c.COD = q(cod);
    c.CAMPO = q(campo);
    c.NOME_CAMPO = q(nome);
    c.TAMANHO = tamanho;
    c.TIPO = q(tipo);
    c.FORMATO = q(formato);
    c.TOTALIZADOR = q(totalizador);
    return c;
}

// SISTEMA picks from nomesVinculo by position counted from one, so "2" gives COMISSIONADO. The
// naturezas decide where an event goes: 05 counts into the gross pay and 07 into the deductions.
TabelasFlex tabelas()
{
    TabelasFlex t;
    t.lotacoes = {{q("001000"), q("SECRETARIA DE ADMINISTRAÇÃO")}, {q("001001"), q("GABINETE")},
                  {q("002000"), q("SECRETARIA DE EDUCAÇÃO")},       {q("002003"), q("ENSINO FUNDAMENTAL")}};
    t.obsLotacoes = {{q("001001"), q("DOT=02.01.04")}};
    t.escolas = {{q("017"), q("ESCOLA CENTRAL")}};
    t.cargos = {{q("004"), q("AGENTE")}};
    t.nomesVinculo = {q("EFETIVO"), q("COMISSIONADO")};
    t.naturezas = {{q("05"), q("P")}, {q("07"), q("D")}};
    return t;
}

// Event 05 sits in slots 2 and 12, so it is worth 100.00 + 50.50 = 150.50, and the gross pay is
// 1234.56 + 150.50 = 1385.06. Deductions are INSS 120.00 plus 30.00 of event 07, or 150.00. The
// date 30/12/1899 stands for an empty one. The expected cells, totals, golden text and workbook
// rows below all rest on these values.
QVariantMap servidor()
{
    return {{q("MATRICULA"), q("0000011")}, {q("NOME"), q("ANA LIMA")},  {q("LOTACAO"), q("001001")},
            {q("SISTEMA"), q("2")},         {q("SEXO"), q("2")},          {q("FUNCAO"), q("004")},
            {q("CODESC"), q("017002")},     {q("SALARIO"), 1234.56},      {q("NUMEXTRAS"), 0.5},
            {q("NUMFALTAS"), 12.0},         {q("DTADMISSAO"), QDate(2020, 2, 3)}, {q("DTNASC"), QDate(1899, 12, 30)},
            {q("COD2"), q("05")},           {q("VALOR2"), 100.0},         {q("COD12"), q("05")},
            {q("VALOR12"), 50.5},           {q("COD3"), q("07")},         {q("VALOR3"), 30.0},
            {q("INSS"), 120.0},             {q("DIASUT"), 22.0}};
}

} // namespace

TEST(RelFlex, EachKindOfCellAsPrintedAndAsWrittenIntoTheWorkbook)
{
    const TabelasFlex t = tabelas();
    // texto is the printed cell with its closing blank; planilha is the workbook value, where an
    // invalid QVariant means an empty cell. Amounts take at least 15 characters, so size 8 gives
    // 15 + 1 = 16 and size 20 gives 21, while a date of size 20 is held to 16. Text is cut only in
    // print: the department of size 10 prints 001.001-GA but reaches the workbook whole.
    const struct {
        const char *caso;
        ColunaFlex coluna;
        QString texto;
        QVariant planilha;
    } casos[] = {
        {"amount of 8 takes 16", coluna("SAL", "SALARIO", 8, "F"), q("       1.234,56 "), 1234.56},
        {"amount of 20 takes 21", coluna("SAL", "SALARIO", 20, "F"), q("            1.234,56 "), 1234.56},
        {"event in slots 2 and 12", coluna("GRAT", "", 15, "F", "05"), q("         150,50 "), 150.5},
        {"absent event", coluna("HE", "", 18, "F", "09"), QString(19, u' '), QVariant()},
        {"half an hour", coluna("HE", "NUMEXTRAS", 15, "N"), QString(12, u' ') + q("500 "), 500.0},
        {"twelve hours", coluna("FALTAS", "NUMFALTAS", 15, "N"), QString(13, u' ') + q("12 "), 12.0},
        {"a number", coluna("DIAS", "DIASUT", 15, "N"), QString(13, u' ') + q("22 "), QVariant()},
        {"a date", coluna("ADM", "DTADMISSAO", 10, "D"), q("03/02/2020 "), q("03/02/2020")},
        {"a date of 20", coluna("ADM", "DTADMISSAO", 20, "D"), q("     03/02/2020 "), q("03/02/2020")},
        {"the empty date", coluna("NASC", "DTNASC", 10, "D"), QString(11, u' '), QVariant()},
        {"a missing date", coluna("DEM", "DTDEMISSAO", 10, "D"), QString(11, u' '), QVariant()},
        {"department", coluna("LOT", "LOTACAO", 20, "S"), q("001.001-GABINETE     "), q("001.001-GABINETE")},
        {"cut text", coluna("LOT", "LOTACAO", 10, ""), q("001.001-GA "), q("001.001-GABINETE")},
        {"school", coluna("ESC", "CODESC", 20, "S"), q("017-ESCOLA CENTRAL   "), q("017-ESCOLA CENTRAL")},
        {"position", coluna("CARGO", "FUNCAO", 12, "S"), q("004-AGENTE   "), q("004-AGENTE")},
        {"bond", coluna("VINC", "SISTEMA", 16, "S"), q("2-COMISSIONADO   "), q("2-COMISSIONADO")},
        {"sex", coluna("SEXO", "SEXO", 12, "S"), q("2-FEMININO   "), q("2-FEMININO")},
        {"masked text", coluna("MAT", "MATRICULA", 9, "S", "", "N", "000000\\-0;0;_"), q("000001-1  "),
         q("000001-1")},
        {"gross pay", coluna("BRUTO", "SALBRUTO", 15, "F", "", "S"), q("       1.385,06 "), 1385.06},
        {"deductions", coluna("DESC", "TOTDESC", 15, "F"), q("         150,00 "), 150.0},
    };
    for (const auto &c : casos) {
        const CelulaFlex r = celulaFlex(c.coluna, servidor(), t);
        EXPECT_EQ(r.texto, c.texto) << c.caso;
        EXPECT_EQ(r.planilha, c.planilha) << c.caso;
    }
    // The computed amounts are never totalled; a totalled event is.
    EXPECT_FALSE(celulaFlex(coluna("BRUTO", "SALBRUTO", 15, "F", "", "S"), servidor(), t).totaliza);
    EXPECT_TRUE(celulaFlex(coluna("GRAT", "", 15, "F", "05", "S"), servidor(), t).totaliza);
    // A department not found: a blank cell of the same width and an empty workbook cell.
    QVariantMap outro = servidor();
    outro.insert(q("LOTACAO"), q("009009"));
    const CelulaFlex vazia = celulaFlex(coluna("LOT", "LOTACAO", 12, "S"), outro, t);
    EXPECT_EQ(vazia.texto, QString(13, u' '));
    EXPECT_FALSE(vazia.planilha.isValid());
}

// Titles share the alignment of their cells as well: SALÁRIO over an amount of size 8 is set right
// in 15 characters plus a blank, while a text title starts at the left and is cut. Date titles are
// 10 + 1 = 11 wide for size 8 and 15 + 1 = 16 for size 20.
TEST(RelFlex, TitlesAreAsWideAsTheirCells)
{
    EXPECT_EQ(tituloFlex(coluna("SALÁRIO", "SALARIO", 8, "F")), QString(8, u' ') + q("SALÁRIO "));
    EXPECT_EQ(tituloFlex(coluna("NOME DO SERVIDOR", "NOME", 10, "S")), q("NOME DO SE "));
    EXPECT_EQ(tituloFlex(coluna("UM TÍTULO MUITO MAIS LONGO", "SALARIO", 15, "F")), q("UM TÍTULO MUITO "));
    EXPECT_EQ(tituloFlex(coluna("ADM", "DTADMISSAO", 8, "D")).size(), 11);
    EXPECT_EQ(tituloFlex(coluna("ADM", "DTADMISSAO", 20, "D")).size(), 16);
}

// A cell that would pass the width opens a new line, and the line it leaves is filled with blanks:
// 75 + 30 = 105 is over 100, so 25 blanks follow the 75. Reaching 100 exactly still fits and adds
// no empty line. A cell of 120 stays whole on its own line, and the last line is not filled.
TEST(RelFlex, CellsAreBrokenIntoLinesOfTheWidth)
{
    const QString a75(75, u'a'), b30(30, u'b'), c25(25, u'c'), d10(10, u'd');
    const struct {
        const char *caso;
        QStringList celulas;
        QStringList linhas;
    } casos[] = {
        {"30 after 75 moves on", {a75, b30}, {a75 + QString(25, u' '), b30}},
        {"ending at the width", {a75, c25, d10}, {a75 + c25, d10}},
        {"the last line ends exactly", {a75, c25}, {a75 + c25}},
        {"all in one line", {d10, d10}, {d10 + d10}},
        {"wider than the line", {QString(120, u'x'), d10}, {QString(120, u'x'), d10}},
        {"nothing", {}, {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(montaLinhas(c.celulas, 100), c.linhas) << c.caso;
}

namespace {

// With their closing blanks the first six cells take 9 + 31 + 16 + 16 + 16 + 11 = 99 characters,
// and LOTAÇÃO needs 31 more. At the line width of 100 set in the page test it therefore moves to a
// second line.
std::vector<ColunaFlex> colunasDoRelatorio()
{
    return {coluna("MATRÍCULA", "MATRICULA", 8, "S"), coluna("NOME", "NOME", 30, "S"),
            coluna("SALÁRIO", "SALARIO", 15, "F", "", "S"), coluna("GRATIFICAÇÃO", "", 15, "F", "05", "S"),
            coluna("INSS", "INSS", 15, "F", "", "S"), coluna("ADMISSÃO", "DTADMISSAO", 10, "D"),
            coluna("LOTAÇÃO", "LOTACAO", 30, "S")};
}

// Ana and Bruno share department 001001 and Carla is in 002003, in that order, so the group
// changes once. Bruno's codes in slots 2 and 12 are emptied while the amounts stay, which leaves
// him without event 05.
QList<QVariantMap> servidores()
{
    QVariantMap ana = servidor();
    QVariantMap bruno = servidor();
    bruno.insert(q("MATRICULA"), q("0000022"));
    bruno.insert(q("NOME"), q("BRUNO COSTA"));
    bruno.insert(q("SALARIO"), 2000.0);
    bruno.insert(q("COD2"), QString());
    bruno.insert(q("COD12"), QString());
    QVariantMap carla = servidor();
    carla.insert(q("MATRICULA"), q("0000033"));
    carla.insert(q("NOME"), q("CARLA DIAS"));
    carla.insert(q("LOTACAO"), q("002003"));
    carla.insert(q("INSS"), 0.0);
    return {ana, bruno, carla};
}

} // namespace

TEST(RelFlex, ThePagesGroupedByDepartmentWithTheirTotals)
{
    reportstest::ensureApp();
    TRel_Flex rel(q("01 - PREFEITURA MUNICIPAL DE TESTE"), q("JANEIRO / 2024"), colunasDoRelatorio(), tabelas(), 0, {});
    rel.LarguraLinha = 100;
    for (const QVariantMap &s : servidores())
        rel.adiciona(s);
    rel.QRSysData1->enabled = false;
    rel.captureTexts = true;
    const QString nome = QStringLiteral(KRD_TEST_SOURCE_DIR "/reports/golden/rel_flex.txt");
    const QString texto = reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n';
    // Setting KRD_GRAVA_GOLDEN rewrites the golden file, so that run compares the text with
    // itself. The inner QFile closes at the end of its block, which writes the bytes out before
    // the file is opened again for reading.
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(texto.toUtf8());
    }
    QFile g(nome);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto, QString::fromUtf8(g.readAll()));

    const QList<QStringList> totais = rel.capturedTextsOf(q("QRBand2"));
    ASSERT_EQ(totais.size(), 2);
    // A total line is 62 characters long: six for the word and its blank, 40 for the title and 16
    // for the amount, set right.
    const auto total = [](const char *titulo, const char *valor) {
        return q("TOTAL ") + q(titulo).leftJustified(40) + q(valor).rightJustified(16);
    };
    // Salaries are 1234.56 + 2000.00, the event comes from Ana alone, and INSS is 120.00 twice.
    EXPECT_EQ(totais[0], (QStringList{total("SALÁRIO", "3.234,56"), total("GRATIFICAÇÃO", "150,50"),
                                      total("INSS", "240,00")}));
    // The second department's INSS adds up to nothing: no line for it.
    EXPECT_EQ(totais[1], (QStringList{total("SALÁRIO", "1.234,56"), total("GRATIFICAÇÃO", "150,50")}));
    QStringList paginas;
    // value(0) gives an empty string when no text of the header names GABINETE, so the second
    // department shows up as "|01". The last text of the header is the page number, which starts
    // again at 01 there.
    for (const QStringList &h : rel.capturedTextsOf(q("PageHeaderBand1")))
        paginas << h.filter(q("GABINETE")).value(0) + q("|") + h.last();
    EXPECT_EQ(paginas, (QStringList{q("001. GABINETE - Dotação: 02.01.04|01"), q("|01")}));
    // Laid out again, the same pages.
    EXPECT_EQ(reportstest::textosDasPaginas(rel.prepare()).join(u'\n') + u'\n', texto);
}

TEST(RelFlex, TheWorkbookHoldsTitlesNumbersAndEmptyCells)
{
    TRel_Flex rel(q("01 - PREFEITURA"), q("JANEIRO / 2024"), colunasDoRelatorio(), tabelas(), 2, {});
    for (const QVariantMap &s : servidores())
        rel.adiciona(s);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(q("lista.xlsx"));
    QString erro;
    ASSERT_TRUE(gravaPlanilhaFlex(arquivo, rel.linhasPlanilha(), &erro)) << erro.toStdString();
    int rc = 0;
    // The script puts the type before the value, so a number stored as text would differ from a
    // true number, and it prints nothing for an empty cell.
    const QString saida = reportstest::python(
        q("import sys, openpyxl\n"
          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
          "for row in ws.iter_rows(min_row=1, max_row=4, max_col=7, values_only=True):\n"
          "    print('|'.join('' if v is None else type(v).__name__ + ':' + str(v) for v in row))\n"),
        {arquivo}, &rc);
    ASSERT_EQ(rc, 0) << saida.toStdString();
    // Bruno has no event 05 and gets an empty cell, while Carla's INSS of zero is a real 0. Whole
    // amounts come back as int, so 120.0 reads as int:120, and dates are text. SkipEmptyParts
    // drops the empty piece after the last line end.
    EXPECT_EQ(saida.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{q("str:MATRÍCULA|str:NOME|str:SALÁRIO|str:GRATIFICAÇÃO|str:INSS|str:ADMISSÃO|str:LOTAÇÃO"),
                           q("str:0000011|str:ANA LIMA|float:1234.56|float:150.5|int:120|str:03/02/2020|str:001.001-GABINETE"),
                           q("str:0000022|str:BRUNO COSTA|int:2000||int:120|str:03/02/2020|str:001.001-GABINETE"),
                           q("str:0000033|str:CARLA DIAS|float:1234.56|float:150.5|int:0|str:03/02/2020|"
                             "str:002.003-ENSINO FUNDAMENTAL")}));
}
