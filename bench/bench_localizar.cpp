// The servants' search of the employee search dialog (a name contained anywhere, upper-cased, ordered by
// name, counted) over a demo month, against the floor the table engine sets for the same work in the same
// run: one sequential read of the month's personnel table that keeps the rows whose upper-cased name holds
// the text and sorts them by name.
//
//   bench_localizar [servants]     (default 50000 servants)
//
// Baselines and searches alternate (the machine is shared); prints the medians and ends with
// ratio=<median search time / median baseline time>.
#include "demo_com_sessao.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"
#include "registry/localizar_registros.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

constexpr int Runs = 5;
const char *const Texts[] = {"SILVA", "maria", "ZZZ"};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The floor: every record read once, the matching names kept and sorted; returns how many.
int baseline(const QString &path, const QString &text)
{
    auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
    const int nome = t->fieldIndex(QStringLiteral("NOME"));
    const QString upper = text.toUpper();
    QStringList found;
    for (int r = 1, total = t->recordCount(); r <= total; ++r) {
        if (t->isDeleted(r))
            continue;
        const QString n = t->value(r, nome).toString();
        if (n.toUpper().contains(upper))
            found << n;
    }
    found.sort();
    return int(found.size());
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
    const QString pessoal = xbase::resolvePath(demo.databaseFolder, QStringLiteral("KRDD0101.JAN"));

    std::vector<double> baselines, searches;
    QElapsedTimer t;
    {
        TFrm_LocalizarFuncionario busca;
        t.start();
        busca.show();
        std::printf("browse list of %d servants at showing: %.3f s\n", DM_Cad->Qry_Auxiliar.recordCount(),
                    t.nsecsElapsed() / 1e9);
        for (int run = 0; run < Runs; ++run) {
            for (const char *text : Texts) {
                t.restart();
                const int expected = baseline(pessoal, QString::fromLatin1(text));
                baselines.push_back(t.nsecsElapsed() / 1e9);

                busca.edNOME->setText(QString::fromLatin1(text));
                t.restart();
                busca.Btn_PesquisarClick();
                searches.push_back(t.nsecsElapsed() / 1e9);
                if (DM_Cad->Qry_Auxiliar.recordCount() != expected) {
                    std::fprintf(stderr, "\"%s\": %d rows, the floor found %d\n", text,
                                 DM_Cad->Qry_Auxiliar.recordCount(), expected);
                    return 1;
                }
                if (run == 0)
                    std::printf("\"%s\": %s\n", text, qPrintable(busca.lbNUM_REG->text()));
            }
        }
    }
    Frm_Principal = nullptr;
    const double base = median(baselines), search = median(searches);
    std::printf("search of a name over %d servants: %.3f s (median of %d)\n", servants, search,
                int(searches.size()));
    std::printf("read, match and sort of the personnel table: %.3f s (median of %d)\n", base,
                int(baselines.size()));
    std::printf("ratio=%.2f\n", search / base);
    return 0;
}
