/*
 * Fills the kind registry with the entries of the "Relatórios" group. A local table pairs a kind's
 * key and title with the function that runs it and the inputs it needs, and a small lambda turns a
 * row into a kinds::Kind and hands it to registerKind. Two further functions add the listing
 * kinds, and two single rows close the sequence. No report runs here: what is stored is a function
 * pointer taking the Context.
 */
#include "reports/tipos_relatorios.h"

#include "kinds/registro.h"
#include "reports/anexo_tribunal.h"
#include "reports/anual_eventos.h"
#include "reports/atos.h"
#include "reports/comparece.h"
#include "reports/contracheque.h"
#include "reports/contracheque_variantes.h"
#include "reports/contratos.h"
#include "reports/declaracao_rendimentos.h"
#include "reports/dependentes.h"
#include "reports/exporta_excel.h"
#include "reports/ferias.h"
#include "reports/ficha_financeira.h"
#include "reports/ficha_pessoal.h"
#include "reports/folha_decimo.h"
#include "reports/folha_pagamento.h"
#include "reports/folha_sintetica.h"
#include "reports/folhas_geradas.h"
#include "reports/gastos_pessoal.h"
#include "reports/lista_quitacao.h"
#include "reports/listagens_funcionarios.h"
#include "reports/recibos.h"
#include "reports/rel_flex.h"
#include "reports/relatorios_tribunal.h"
#include "reports/resumo_lotacao.h"
#include "reports/termo_rescisao.h"

namespace krd::reports {

// The sequence of calls in the body fixes the registration order, so the place of a new kind
// depends on where its row or call is inserted, not on its key.
void registerStandardKinds()
{
    static bool feito = false;
    if (feito)
        return;
    // Set before the registrations, so a second call made during them, or after one of them threw,
    // returns at once instead of registering the first rows again.
    feito = true;
    using kinds::Context;
    // Bit values, so that one row can ask for both inputs: Selecao | Documentos is 3. A further
    // input needs the next free bit, 4. The enum is unscoped with an unsigned base so that the
    // combined value fits `usa` without a cast.
    enum : unsigned { Nada = 0, Selecao = 1, Documentos = 2 };
    // An aggregate filled by braces: the order of the fields is the order of the values in a row,
    // and a row that omits the fourth value gets Nada. Since `run` is a plain function pointer, a
    // lambda in a row must not capture anything; fixed arguments such as MembroResumo::Vinculos
    // are written inside its body.
    struct Tipo {
        const char *kind, *titulo;
        void (*run)(Context &);
        unsigned usa = Nada; // the selection (run first) and the Office documents' options
    };
    // In the order the Relatórios menu offers them; the listings and court listings come after the personnel
    // record card.
    static const Tipo tipos[] = {
        {kGeneratedPayrollsKind, "Relação das Folhas Geradas", [](Context &c) { GeneratedPayrollsReport::run(c); }},
        {kTipoExcel, "Exportação da Seleção para o Excel", GerarArqExcel, Selecao},
        {kAttendanceKind, "Boletim de Frequência", [](Context &c) { TRel_Comparece::run(c); }, Selecao},
        {kTipoContratos, "Contratos", GerarContrato, Documentos},
        {kTipoAditivos, "Aditivos de Contrato", GerarAditivo, Documentos},
        // Receipts and vacations build the selection's condition (and the month's tables) first.
        {kTipoRecibos, "Recibos de Eventos", GerarRecibos, Selecao | Documentos},
        {kTipoFerias, "Recibos de Férias", GerarFerias, Selecao | Documentos},
        {kTipoPortarias, "Portarias", GerarPortarias, Documentos},
        {kTipoDiarias, "Portarias de Diárias", GerarDiarias, Documentos},
        {kTipoDeclaracao, "Declarações de Diárias", GerarDeclaracao, Documentos},
        {kPayslipKind, "Contracheque", [](Context &c) { TRel_ContCheque::run(c); }, Selecao},
        {kPayslip2Kind, "Contracheque - Formato 2", runContracheque2, Selecao},
        {kPayslip3Kind, "Contracheque - Formato 3", runContracheque3, Selecao},
        {kReceiptKind, "Recibo de Contribuinte Individual", runRecibo, Selecao},
        {kPayslip13Kind, "Contracheque - 13º Salário", runContracheque13, Selecao},
        {kPayrollSheetKind, "Folha de Pagamento", [](Context &c) { TRel_Folha::run(c); }, Selecao},
        {kExpenditureKind, "Gastos com Pessoal", [](Context &c) { TRel_Gastos_Pessoal::run(c); }, Selecao},
        {kResumoLotacaoKind, "Resumo por Lotação",
         [](Context &c) { TRel_ResLotacao::run(c, MembroResumo::Completo); }, Selecao},
        {kResumoLotacaoPKind, "Resumo por Lotação - Vínculos",
         [](Context &c) { TRel_ResLotacao::run(c, MembroResumo::Vinculos); }, Selecao},
        {kFolhaSinteticaKind, "Folha de Pagamento por Dotação", [](Context &c) { TRel_FolhaS::run(c); }, Selecao},
        {kFolhaDecimoKind, "Folha do 13º Salário", [](Context &c) { TRel_Folha13::run(c); }, Selecao},
        {kListaQuitacaoKind, "Lista de Quitação", [](Context &c) { TRel_ListQuitfolha::run(c, false); }, Selecao},
        {kListaQuitacao13Kind, "Lista de Quitação do 13º Salário",
         [](Context &c) { TRel_ListQuitfolha::run(c, true); }, Selecao},
        {kFinancialRecordKind, "Ficha Financeira", [](Context &c) { TRel_Ficha_Financ::run(c); }, Selecao},
        {kAnexoTribunalKind, "Anexo e Quadro de Pessoal", [](Context &c) { TRel_TribMaran_AneoI::run(c); },
         Selecao},
        {kIncomeStatementKind, "Declaração de Rendimentos", [](Context &c) { TRel_DecRendimentos::run(c); },
         Selecao},
        {kTerminationStatementKind, "Termo de Rescisão", [](Context &c) { TRel_Rescisao2::run(c); }, Selecao},
        // The dependants' documents build their own query from the selection's pieces.
        {kDependantsListKind, "Relação de Dependentes", GerarListDependentes},
        {kDependantsDeclarationKind, "Declaração de Dependentes", GerarDecDependentes},
        {kDependantsTaxDeclarationKind, "Declaração de Dependentes para o Imposto de Renda", GerarDecDependent_IR},
        {kPersonnelCardKind, "Ficha de Registro de Pessoal", [](Context &c) { TRel_FichaPes::run(c); }},
    };
    // Takes one row rather than walking the table, so that the rows registered after the listings
    // go through the same conversion. The key and title are decoded as UTF-8 because the titles
    // carry accented letters.
    const auto registra = [](const Tipo &t) {
        kinds::Kind k{QString::fromUtf8(t.kind), QString::fromUtf8(t.titulo), QStringLiteral("Relatórios"), t.run};
        k.usaSelecao = t.usa & Selecao;
        k.usaDocumentos = t.usa & Documentos;
        kinds::registerKind(k);
    };
    for (const Tipo &t : tipos)
        registra(t);
    // Called after the loop, so the listings follow kPersonnelCardKind, the last row of the table.
    // A row appended to the table still comes before them.
    registerListingKinds();
    registerCourtListingKinds();
    // Kept out of the table because these two come after the listings; the braces build a
    // temporary row that lives until the call ends.
    registra({kFlexKind, "Listagem Personalizada", [](Context &c) { TRel_Flex::run(c); }, Selecao});
    registra({kAnualEventosKind, "Eventos Anuais", [](Context &c) { TRel_AnualEventos::run(c); }, Selecao});
}

} // namespace krd::reports
