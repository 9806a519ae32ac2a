// The employee record window over a demo month (goals at 50,000 servants: the window open from the menu under
// 150 ms, its first look-up under 50 ms, each later one too):
//   open_ms   the window made and shown as the menu does it, the first of the process (what the operator meets
//             after a login);
//   first_ms  the first servant opened in it (registration typed, Selecionar);
// then servants spread over the table opened one after another as the operator does (registration typed,
// Selecionar, Retornar) and looked for by registration in the search dialog, and, last, ms=<the larger of
// the two medians, in milliseconds>. A second and a third window, opened and closed the same way, give their
// open and first look-up too (printed, not judged).
//
//   bench_cadastro [servants]     (default 50000 servants)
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
#include <memory>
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
    double abreJanela = 0, primeira = 0;
    QElapsedTimer t;
    // A window opened and its first servant shown: the milliseconds of each.
    auto janela = [&](TFrm_CadPessoal *&cadastro, const QString &matricula, double &abre, double &busca) {
        t.start();
        cadastro = new TFrm_CadPessoal();
        cadastro->show();
        QCoreApplication::processEvents();
        abre = t.nsecsElapsed() / 1e6;
        cadastro->ed_MATRICULA->setText(matricula);
        t.restart();
        cadastro->Bt_SelecionarClick();
        busca = t.nsecsElapsed() / 1e6;
        if (DM_Cad->ApolloTabPessoalDOS.fieldByName(QStringLiteral("MATRICULA"))->asString() != matricula) {
            std::fprintf(stderr, "%s: another servant shown\n", qPrintable(matricula));
            std::exit(1);
        }
        cadastro->Bt_RetornarClick();
    };
    try {
        TFrm_CadPessoal *primeiraJanela = nullptr;
        janela(primeiraJanela, matriculas[Servants / 2], abreJanela, primeira);
        std::unique_ptr<TFrm_CadPessoal> dona(primeiraJanela);
        TFrm_CadPessoal &cadastro = *primeiraJanela;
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
        dona.reset();
        for (int i = 0; i < 2; ++i) {
            TFrm_CadPessoal *outra = nullptr;
            double abre = 0, busca = 0;
            janela(outra, matriculas[i * 5 + 1], abre, busca);
            outra->BitBtn1Click();
            delete outra;
            std::printf("window %d: open %.1f ms, first look-up %.1f ms\n", i + 2, abre, busca);
        }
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
    std::printf("open_ms=%.1f\n", abreJanela);
    std::printf("first_ms=%.1f\n", primeira);
    std::printf("opening one record by registration: %.1f ms (median of %d, slowest %.1f ms)\n", abertura,
                int(aberturas.size()), *std::max_element(aberturas.begin(), aberturas.end()) / 1e3);
    std::printf("search of one registration: %.1f ms (median of %d, slowest %.1f ms)\n", busca,
                int(buscas.size()), *std::max_element(buscas.begin(), buscas.end()) / 1e3);
    std::printf("ms=%.1f\n", std::max(abertura, busca));
    return 0;
}
