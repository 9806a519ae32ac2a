// The payroll sheet of a 50,000-servant month (200 departments, salary, four events, INSS and IRRF each) laid
// out and written to PDF; then the plain detail report of bench_report (50 rows of 8 texts per page) at the
// same number of pages, in the same run.
//
//   bench_payroll_sheet [--servants N]
//
// The last line is ratio=<seconds of the sheet / seconds of the plain report of as many pages>.
#include "common/numberformat.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "reports/folha_pagamento.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// bench_report's layout: 50 rows of 8 texts per page, page header and footer.
double plainReport(int pages, const QString &pdf)
{
    using namespace report;
    Report rel;
    auto *header = rel.addBand(BandType::PageHeader, 40, QStringLiteral("cab"));
    header->add<Label>(QStringLiteral("ent"), 0, 0, 500, 18)->caption = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    header->add<SysData>(QStringLiteral("pag"), 600, 0, 110, 16)->text = QStringLiteral("Página ");
    header->add<SysData>(QStringLiteral("data"), 600, 18, 110, 16)->data = SysDataKind::Date;
    auto *footer = rel.addBand(BandType::PageFooter, 20, QStringLiteral("rod"));
    footer->add<Label>(QStringLiteral("r"), 0, 2, 300, 16)->caption = QStringLiteral("KRDWin");
    auto *detail = rel.addBand(BandType::Detail, 16, QStringLiteral("det"));
    const double lefts[8] = {0, 50, 260, 320, 390, 470, 550, 630};
    const double widths[8] = {46, 206, 56, 66, 76, 76, 76, 86};
    Label *cells[8];
    for (int i = 0; i < 8; ++i) {
        cells[i] = detail->add<Label>(QStringLiteral("c%1").arg(i), lefts[i], 1, widths[i], 14);
        cells[i]->font.pointSize = 7;
    }
    const int rows = pages * 50;
    int row = 0;
    detail->beforePrint = [&](Band &band, bool &) { band.forceNewPage = row > 1 && (row - 1) % 50 == 0; };
    rel.onNeedData = [&](Report &) {
        if (row >= rows)
            return false;
        ++row;
        cells[0]->caption = QStringLiteral("%1").arg(row % 1000000, 6, 10, QLatin1Char('0'));
        cells[1]->caption = QStringLiteral("SERVIDOR NÚMERO %1").arg(row);
        cells[2]->caption = QStringLiteral("%1").arg(1000 + row % 97, 6, 10, QLatin1Char('0'));
        cells[3]->caption = QStringLiteral("03/2006");
        for (int i = 4; i < 8; ++i)
            cells[i]->caption = krd::formatFloat(u"#,##0.00", 1000.0 + row * 1.25 * i);
        return true;
    };
    QElapsedTimer t;
    t.start();
    Document doc = rel.prepare();
    writePdf(doc, pdf);
    return seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    int servants = 50000;
    if (args.size() == 3 && args[1] == QLatin1String("--servants"))
        servants = args[2].toInt();

    using namespace krd::reports;
    krd::selection::SelectionState estado;
    estado.periodo.NomeMesSelecionado = QStringLiteral("MARÇO");
    estado.periodo.Ano = QStringLiteral("2008");
    DadosRelatorio dados;
    dados.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE");
    ReferenciasFolha ref;
    ref.faixasINSS = {{0, 1000, 8}, {1000.01, 2000, 9}, {2000.01, 99999, 11}};
    ref.faixasIRRF = {{0, 1499.15, 0}, {1499.16, 2246.75, 7.5}, {2246.76, 99999, 15}};
    ref.deducaoPorDependente = 150;
    ref.eventos = {{QStringLiteral("01"), {QStringLiteral("GRATIFICAÇÃO"), QStringLiteral("P"), {}, QStringLiteral("S")}},
                   {QStringLiteral("02"), {QStringLiteral("INSALUBRIDADE"), QStringLiteral("P"), {}, QStringLiteral("S")}},
                   {QStringLiteral("50"), {QStringLiteral("CONSIGNADO"), QStringLiteral("D"), {}, QStringLiteral("N")}},
                   {QStringLiteral("52"), {QStringLiteral("SINDICATO"), QStringLiteral("D"), {}, QStringLiteral("N")}}};
    ref.DescricaoSalario.fill(QStringLiteral("SALÁRIO BASE"));
    for (int d = 0; d < 200; ++d)
        dados.lotacoes.insert(QStringLiteral("%1%2").arg(d / 10 + 1, 3, 10, QLatin1Char('0')).arg(d % 10, 3, 10, QLatin1Char('0')),
                              QStringLiteral("SETOR %1").arg(d));

    QElapsedTimer t;
    t.start();
    TRel_Folha rel(estado, dados, ref);
    for (int i = 0; i < servants; ++i) {
        const int d = i * 200 / servants;
        const double salario = 900 + (i % 37) * 45.5;
        const double inss = salario * 0.09, irrf = salario > 2000 ? salario * 0.05 : 0;
        rel.adiciona({{QStringLiteral("MATRICULA"), QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'))},
                      {QStringLiteral("NOME"), QStringLiteral("SERVIDOR NÚMERO %1").arg(i + 1)},
                      {QStringLiteral("LOTACAO"), QStringLiteral("%1%2").arg(d / 10 + 1, 3, 10, QLatin1Char('0')).arg(d % 10, 3, 10, QLatin1Char('0'))},
                      {QStringLiteral("SISTEMA"), QStringLiteral("1")},
                      {QStringLiteral("DIAS"), 30},
                      {QStringLiteral("SALARIO"), salario},
                      {QStringLiteral("COD1"), QStringLiteral("01")}, {QStringLiteral("VALOR1"), 120.0},
                      {QStringLiteral("COD2"), QStringLiteral("02")}, {QStringLiteral("VALOR2"), 80.0},
                      {QStringLiteral("COD3"), QStringLiteral("50")}, {QStringLiteral("VALOR3"), 60.0},
                      {QStringLiteral("COD4"), QStringLiteral("52")}, {QStringLiteral("VALOR4"), 15.0},
                      {QStringLiteral("INSS"), inss}, {QStringLiteral("IRRF"), irrf},
                      {QStringLiteral("REMUNTOT"), salario + 200}, {QStringLiteral("LIQUIDO"), salario + 200 - inss - irrf - 75},
                      {QStringLiteral("NUMDEPIR"), i % 3}});
    }
    QTemporaryDir dir;
    report::Document doc = rel.prepare();
    report::writePdf(doc, dir.filePath(QStringLiteral("folha.pdf")));
    const double folha = seconds(t);
    const int pages = doc.pageCount();
    std::printf("servants=%d pages=%d sheet_s=%.3f\n", servants, pages, folha);
    std::fflush(stdout);
    const double plano = plainReport(pages, dir.filePath(QStringLiteral("plain.pdf")));
    std::printf("bench_report_pages=%d plain_s=%.3f\n", pages, plano);
    std::printf("ratio=%.3f\n", folha / plano);
    return 0;
}
