// Opening one servant's record in the employee record window and finding a servant by registration in the
// employee search dialog, over a demo month (goal: each under 50 ms at 50,000 servants).
//
//   bench_cadastro [servants]     (default 50000 servants)
//
// Servants spread over the table are opened one after another as the operator does (registration typed,
// Selecionar, Retornar) and looked for by registration in the search dialog; the medians are printed, the
// last line is ms=<the larger of the two medians, in milliseconds>.
#include "demo_com_sessao.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "registry/localizar_registros.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int Servants = 12; // looked for in each run, spread over the table

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int servants = argc > 1 ? std::atoi(argv[1]) : 50000;
    DemoComSessao aberta;
    if (!aberta.abre(servants))
        return 1;
    const krd::DemoInstallation &demo = aberta.demo;

    QStringList matriculas;
    {
        auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0101.JAN")),
                                    xbase::OpenMode::ReadOnly);
        const int fm = t->fieldIndex(QStringLiteral("MATRICULA"));
        const int total = t->recordCount();
        for (int i = 0; i < Servants; ++i)
            matriculas << t->value(1 + int(qint64(total - 1) * i / (Servants - 1)), fm).toString();
    }

    std::vector<double> aberturas, buscas;
    QElapsedTimer t;
    try {
        TFrm_CadPessoal cadastro;
        t.start();
        cadastro.show();
        std::printf("record window of %d servants at showing: %.3f s\n", servants, t.nsecsElapsed() / 1e9);
        for (int run = 0; run < Runs; ++run) {
            for (const QString &m : std::as_const(matriculas)) {
                {
                    TFrm_LocalizarFuncionario busca(&cadastro);
                    busca.campo(QStringLiteral("Ed_MATRICULA"))->setText(m);
                    t.restart();
                    busca.completaMatriculaEPesquisa();
                    buscas.push_back(t.nsecsElapsed() / 1e3);
                    if (DM_Cad->Qry_Auxiliar.recordCount() != 1 ||
                        DM_Cad->Qry_Auxiliar.fieldByName(QStringLiteral("MATRICULA"))->asString() != m) {
                        std::fprintf(stderr, "%s: %d rows found\n", qPrintable(m),
                                     DM_Cad->Qry_Auxiliar.recordCount());
                        return 1;
                    }
                    DM_Cad->Qry_Auxiliar.close();
                }
                cadastro.ed_MATRICULA->setText(m);
                t.restart();
                cadastro.Bt_SelecionarClick();
                aberturas.push_back(t.nsecsElapsed() / 1e3);
                if (DM_Cad->ApolloTabPessoalDOS.fieldByName(QStringLiteral("MATRICULA"))->asString() != m) {
                    std::fprintf(stderr, "%s: another servant shown\n", qPrintable(m));
                    return 1;
                }
                cadastro.Bt_RetornarClick();
            }
        }
        cadastro.BitBtn1Click();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Frm_Principal = nullptr;
    if (!aberta.mensagens.log().isEmpty()) {
        std::fprintf(stderr, "messages: %s\n", qPrintable(aberta.mensagens.texts().join(QLatin1Char('\n'))));
        return 1;
    }
    const double abertura = median(aberturas) / 1e3, busca = median(buscas) / 1e3;
    std::printf("servants=%d\n", servants);
    std::printf("opening one record by registration: %.1f ms (median of %d, slowest %.1f ms)\n", abertura,
                int(aberturas.size()), *std::max_element(aberturas.begin(), aberturas.end()) / 1e3);
    std::printf("search of one registration: %.1f ms (median of %d, slowest %.1f ms)\n", busca,
                int(buscas.size()), *std::max_element(buscas.begin(), buscas.end()) / 1e3);
    std::printf("ms=%.1f\n", std::max(abertura, busca));
    return 0;
}
