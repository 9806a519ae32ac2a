// The fourteen monthly personnel files of the court's SAGRES system ("PB" + mm + yy + nn + ".TXT"): the laws of
// the legal regime, the pension regime and the staff table (01-06), positions (07), servants (08), their
// position acts (09), their departments (10), the earnings and deduction item types (11, 12) and the items paid
// to each servant (13, 14). Fixed-width lines; columns 1-6 and the last six hold "000000".
//
//   GeradorSagres g(ctx, memoVinculos, matriculasSelecionadas);   // ctx.criticas open
//   g.GerarArquivoCAR(pasta + "PB030907.TXT");
//
// Files 01-12 keep a key of every line they write in the line store (KRDW9935, C1 = the key): a line whose
// key was sent in any other month, or already written in this run, is not written again; generating a month
// again first removes that month's keys, so it writes the same lines. Keys are held in memory for the run and
// compared whole. Files 13 and 14 keep no key. A record with an error goes to the critique log and stays out;
// a file of no line is removed, its critique block still shows the totals.
#pragma once

#include "files/contexto.h"
#include "files/sim/referencias_sim.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace krd::kinds {
struct Context;
}

namespace krd::files {
class ArmazemLinhas;
}

namespace krd::files::court {

inline constexpr const char *kSagresKind = "GERASAGRES";

// One of the fourteen files: its number (1..14), ID, record length.
struct ArquivoSagres {
    int numero;
    const char *id; // "" for the item files 13 and 14
    int tamanho;
};
extern const std::array<ArquivoSagres, 14> kArquivosSagres;

// The OBS condition of the page's choice (0: every row not marked "#N/TCM#"; 1: besides, only rows marked
// "/SAGRES"; another value: none) on the column `obs`, wrapped whole in parentheses; empty for none.
QString CondicaoSelecaoSagres(int rgSelecao, const QString &obs);

// The four-digit court code of an event: its CODTCM (at least three digits) when not blank, otherwise the
// letter/digit/K-W-Y rule of its code; an empty text when that is not a whole number.
QString CodigoItemSagres(const QString &codigo, const QString &codTcm);

class GeradorSagres {
public:
    // `memoVinculos` the entity's court lines (the laws "[41]=" .. "[46]="); `selecionados` the registrations
    // of the selection, in its order (the servants of files 08-10, 13 and 14).
    GeradorSagres(const Context &c, const QStringList &memoVinculos, const QStringList &selecionados);
    ~GeradorSagres();

    void GerarArquivoLRJ(const QString &arquivo);
    void GerarArquivoARJ(const QString &arquivo);
    void GerarArquivoLRP(const QString &arquivo);
    void GerarArquivoARP(const QString &arquivo);
    void GerarArquivoLQS(const QString &arquivo);
    void GerarArquivoAQS(const QString &arquivo);
    void GerarArquivoCAR(const QString &arquivo);
    void GerarArquivoSER(const QString &arquivo);
    void GerarArquivoSCA(const QString &arquivo);
    void GerarArquivoLOT(const QString &arquivo);
    void GerarArquivoTPR(const QString &arquivo);
    void GerarArquivoTDE(const QString &arquivo);
    void GerarArquivoProventos(const QString &arquivo);
    void GerarArquivoDescontos(const QString &arquivo);
    // The generator of file `numero` (1..14).
    void gera(int numero, const QString &arquivo);

    // What the last run counted (its critique block's footer).
    struct Totais {
        int erros = 0, avisos = 0, registros = 0;
    };
    const Totais &totais() const { return m_totais; }

    class Execucao;

private:
    void gerarLei(int indice, const QString &arquivo);
    void gerarTipos(bool proventos, const QString &arquivo);
    void gerarItens(bool proventos, const QString &arquivo);
    // The payroll and personnel rows the item files read (both files of a run read them once).
    struct DadosItens;
    static DadosItens leDadosItens(const Context &c, const QString &mesDados, const QString &condicao,
                                   qsizetype servidores);
    ReferenciasSIM &referencias();
    // The line store, read once for all the files of the generator.
    ArmazemLinhas &armazem();

    const Context &m_c;
    QStringList m_memo;
    QStringList m_selecionados;
    QSet<QString> m_selecionado;
    std::unique_ptr<ReferenciasSIM> m_referencias;
    std::unique_ptr<ArmazemLinhas> m_armazem;
    std::shared_ptr<DadosItens> m_itens;
    Totais m_totais;
};

// What a run of the page produced.
struct ResultadoSagres {
    QStringList gerados;      // the files written
    QStringList semLinhas;    // the files of no line (removed)
    int erros = 0, avisos = 0;
    QString criticas;         // the critique log
};

// The page's run: the names checked (plain names in the page's folder, never the database folder) before any
// file exists, then the ticked files in their order into one critique log (CRITICAS/SAGRES_<AM>.TXT). Throws
// Recusa for names or a folder a file cannot be written with.
ResultadoSagres GerarArquivosSagres(const Context &c, const QStringList &memoVinculos,
                                    const QStringList &selecionados);

// The kind "GERASAGRES" of the Arquivos menu (the selection window's SAGRES page), and its run.
void GerarSagres(kinds::Context &c);

} // namespace krd::files::court
