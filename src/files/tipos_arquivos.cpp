/*
 * Ties each file generator or printed report to its key, title, menu and run function in one
 * static table, and hands the rows to the kinds registry. The keys and run functions come from
 * each generator's own header, so a new kind needs its include and one row here, placed where the
 * menu should show it.
 */
#include "files/tipos_arquivos.h"

#include "files/bank/arquivos_bancarios.h"
#include "files/bank/dirf.h"
#include "files/bank/lista_pagamento_banco.h"
#include "files/court/econtas.h"
#include "files/court/sagres.h"
#include "files/court/siai.h"
#include "files/sim/itens_remuneracao.h"
#include "files/sim/sim_mensal.h"
#include "files/sim/tabelas_sim.h"
#include "files/statutory/manad.h"
#include "files/statutory/rais.h"
#include "files/statutory/sefip.h"
#include "kinds/registro.h"

namespace krd::files {

void registerFileKinds()
{
    static bool feito = false;
    if (feito)
        return;
    // Set before the loop, so a call that arrives while the rows are still being registered
    // returns at once too.
    feito = true;
    // Every one of them reads the selected servants.
    struct Tipo {
        // The key is converted as Latin-1 and must stay plain ASCII; title and menu are read as
        // UTF-8 and may have accents.
        const char *kind, *titulo, *menu;
        // A plain function pointer: the lambdas in the table convert to it only because they
        // capture nothing.
        void (*run)(kinds::Context &);
    };
    static const Tipo tipos[] = {
        {bank::kArquivosBancariosKind, "Arquivos Bancários", "Arquivos", bank::GerarArquivosBancarios},
        {statutory::kSefipKind, "SEFIP", "Arquivos", statutory::GerarSEFIP},
        {kSimKind, "SIM", "Arquivos", GerarSIM},
        {statutory::kManadKind, "MANAD", "Arquivos", statutory::GerarMANAD},
        {statutory::kRaisKind, "RAIS", "Arquivos", statutory::GerarRAIS},
        {court::kSagresKind, "SAGRES", "Arquivos", court::GerarSagres},
        {court::kSiaiKind, "SIAI", "Arquivos", court::GerarSIAI},
        {court::kEContasKind, "eContas", "Arquivos", court::GerarEContas},
        {bank::kDirfKind, "DIRF", "Arquivos", bank::GerarDirf},
        {bank::kListaPagamentoBancoKind, "Listagem de Pagamento por Banco", "Relatórios",
         [](kinds::Context &c) { bank::TRelListPagtoBanco::run(c); }},
        {bank::kListaPagamentoBanco13Kind, "Listagem de Pagamento por Banco do 13º Salário", "Relatórios",
         [](kinds::Context &c) { bank::TRelListPagtoBanco13A::run(c); }},
        {kItensRemunKind, "Itens de Remuneração", "Relatórios", [](kinds::Context &c) { TRel_ItensRemun::run(c); }},
        {kTabelasSimKind, "Tabelas do SIM", "Arquivos", GerarTabelasSIMDoMes},
    };
    for (const Tipo &t : tipos)
        kinds::registerKind({QString::fromLatin1(t.kind), QString::fromUtf8(t.titulo), QString::fromUtf8(t.menu),
                             t.run, true});
}

} // namespace krd::files
