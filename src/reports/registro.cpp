/*
 * Holds the list of report kinds and fills it with the standard ones. Each entry ties a kind text
 * to a caption, a menu and the routine that runs the report with a Context. registerKind is the
 * way in and keeps kind texts unique, while registeredKinds and findKind read the same static
 * list. registerStandardKinds has to run before the standard kinds can be found. The list has no
 * locking, so registering while another thread reads is not supported.
 */
#include "reports/registro.h"
#include "reports/atos.h"
#include "reports/comparece.h"
#include "reports/contratos.h"
#include "reports/contracheque.h"
#include "reports/contracheque_variantes.h"
#include "reports/folha_decimo.h"
#include "reports/folha_pagamento.h"
#include "reports/gastos_pessoal.h"
#include "reports/declaracao_rendimentos.h"
#include "reports/dependentes.h"
#include "reports/exporta_excel.h"
#include "reports/ferias.h"
#include "reports/anexo_tribunal.h"
#include "reports/ficha_financeira.h"
#include "reports/folha_sintetica.h"
#include "reports/ficha_pessoal.h"
#include "reports/folhas_geradas.h"
#include "reports/lista_quitacao.h"
#include "reports/listagens_funcionarios.h"
#include "reports/anual_eventos.h"
#include "reports/rel_flex.h"
#include "reports/recibos.h"
#include "reports/relatorios_tribunal.h"
#include "reports/resumo_lotacao.h"
#include "reports/termo_rescisao.h"

namespace krd::reports {

namespace {
QList<ReportKind> &tipos()
{
    // Created on first use, so a registration made during static initialisation works whatever the
    // order of the source files.
    static QList<ReportKind> t;
    return t;
}
} // namespace

// Searches by exact kind text and either overwrites the entry in place or appends a new one.
// Registering A, B and then A again leaves the order A, B, with the new A in first position.
void registerKind(const ReportKind &kind)
{
    for (ReportKind &t : tipos())
        if (t.kind == kind.kind) {
            t = kind;
            return;
        }
    // Appending can move the list's storage, so a pointer obtained earlier from findKind must not
    // be used after this.
    tipos().append(kind);
}

// Hands out the live list and not a copy, so later registrations show through a reference the
// caller has kept.
const QList<ReportKind> &registeredKinds()
{
    return tipos();
}

// The pointer refers to an element inside the list and stays good only until the next append; look
// the kind up again instead of storing it.
const ReportKind *findKind(const QString &kind)
{
    for (const ReportKind &t : tipos())
        if (t.kind == kind)
            return &t;
    return nullptr;
}

void registerStandardKinds()
{
    // The guard does more than save time: a second run would overwrite any standard entry that a
    // caller has since replaced through registerKind.
    static bool feito = false;
    if (feito)
        return;
    // Set before the first registration, so a nested call would return at once.
    feito = true;
    registerKind({QString::fromLatin1(kGeneratedPayrollsKind), QStringLiteral("Relação das Folhas Geradas"),
                  QStringLiteral("Relatórios"), [](Context &c) { GeneratedPayrollsReport::run(c); }});
    ReportKind excel{QString::fromLatin1(kTipoExcel), QStringLiteral("Exportação da Seleção para o Excel"),
                     QStringLiteral("Relatórios"), [](Context &c) { GerarArqExcel(c); }};
    excel.usaSelecao = true;
    // registerKind stores a copy, so the flags have to be set on the local variable before this
    // call; a later change would not reach the list.
    registerKind(excel);
    // The closing true is the fifth initialiser and is matched by position. A new member placed
    // ahead of it in ReportKind would shift its meaning in every entry written this way.
    registerKind({QString::fromLatin1(kAttendanceKind), QStringLiteral("Boletim de Frequência"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Comparece::run(c); }, true});
    ReportKind contratos{QString::fromLatin1(kTipoContratos), QStringLiteral("Contratos"),
                         QStringLiteral("Relatórios"), [](Context &c) { GerarContrato(c); }};
    contratos.usaDocumentos = true;
    registerKind(contratos);
    ReportKind aditivos{QString::fromLatin1(kTipoAditivos), QStringLiteral("Aditivos de Contrato"),
                        QStringLiteral("Relatórios"), [](Context &c) { GerarAditivo(c); }};
    aditivos.usaDocumentos = true;
    registerKind(aditivos);
    // GerarRecibos builds its statement from c.selection and returns without a message when
    // c.documentos is unset, so this kind declares both needs.
    ReportKind recibos{QString::fromLatin1(kTipoRecibos), QStringLiteral("Recibos de Eventos"),
                       QStringLiteral("Relatórios"), [](Context &c) { GerarRecibos(c); }};
    recibos.usaSelecao = true; // the selection's condition, built first
    recibos.usaDocumentos = true;
    registerKind(recibos);
    ReportKind ferias{QString::fromLatin1(kTipoFerias), QStringLiteral("Recibos de Férias"),
                      QStringLiteral("Relatórios"), [](Context &c) { GerarFerias(c); }};
    ferias.usaSelecao = true; // the selection's condition and the month's tables, built first
    ferias.usaDocumentos = true;
    registerKind(ferias);
    // These entries differ only in kind text, caption and routine. The outer pair holds the kind
    // text and the inner one the caption and a plain function pointer; a further kind of this sort
    // needs just one more row.
    const std::pair<const char *, std::pair<const char *, void (*)(Context &)>> atos[] = {
        {kTipoPortarias, {"Portarias", GerarPortarias}},
        {kTipoDiarias, {"Portarias de Diárias", GerarDiarias}},
        {kTipoDeclaracao, {"Declarações de Diárias", GerarDeclaracao}},
    };
    for (const auto &[tipo, legenda] : atos) {
        // The captions are plain char literals with accents, so they are decoded as UTF-8;
        // fromLatin1 would turn the "á" of "Diárias" into two wrong characters.
        ReportKind k{QString::fromLatin1(tipo), QString::fromUtf8(legenda.first),
                     QStringLiteral("Relatórios"), legenda.second};
        k.usaDocumentos = true;
        registerKind(k);
    }
    registerKind({QString::fromLatin1(kPayslipKind), QStringLiteral("Contracheque"), QStringLiteral("Relatórios"),
                  [](Context &c) { TRel_ContCheque::run(c); }, true});
    // A free function that takes a Context goes in directly; the static run methods nearby are
    // wrapped in a lambda.
    registerKind({QString::fromLatin1(kPayslip2Kind), QStringLiteral("Contracheque - Formato 2"),
                  QStringLiteral("Relatórios"), runContracheque2, true});
    registerKind({QString::fromLatin1(kPayslip3Kind), QStringLiteral("Contracheque - Formato 3"),
                  QStringLiteral("Relatórios"), runContracheque3, true});
    registerKind({QString::fromLatin1(kReceiptKind), QStringLiteral("Recibo de Contribuinte Individual"),
                  QStringLiteral("Relatórios"), runRecibo, true});
    registerKind({QString::fromLatin1(kPayslip13Kind), QStringLiteral("Contracheque - 13º Salário"),
                  QStringLiteral("Relatórios"), runContracheque13, true});
    registerKind({QString::fromLatin1(kPayrollSheetKind), QStringLiteral("Folha de Pagamento"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Folha::run(c); }, true});
    registerKind({QString::fromLatin1(kExpenditureKind), QStringLiteral("Gastos com Pessoal"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Gastos_Pessoal::run(c); }, true});
    registerKind({QString::fromLatin1(kResumoLotacaoKind), QStringLiteral("Resumo por Lotação"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_ResLotacao::run(c, MembroResumo::Completo); }, true});
    // The same report class as the entry above, told apart by the MembroResumo value. The two kind
    // texts must differ, or this registration would replace the previous one.
    registerKind({QString::fromLatin1(kResumoLotacaoPKind), QStringLiteral("Resumo por Lotação - Vínculos"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_ResLotacao::run(c, MembroResumo::Vinculos); }, true});
    // This kind text is decoded as UTF-8, unlike most around it. A lookup has to decode the
    // constant in the same way, or a character outside ASCII would not match.
    registerKind({QString::fromUtf8(kFolhaSinteticaKind), QStringLiteral("Folha de Pagamento por Dotação"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_FolhaS::run(c); }, true});
    registerKind({QString::fromLatin1(kFolhaDecimoKind), QStringLiteral("Folha do 13º Salário"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Folha13::run(c); }, true});
    registerKind({QString::fromUtf8(kListaQuitacaoKind), QStringLiteral("Lista de Quitação"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_ListQuitfolha::run(c, false); }, true});
    // The true selects the 13th salary form of the list that the entry above runs with false.
    registerKind({QString::fromLatin1(kListaQuitacao13Kind), QStringLiteral("Lista de Quitação do 13º Salário"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_ListQuitfolha::run(c, true); }, true});
    registerKind({QString::fromLatin1(kFinancialRecordKind), QStringLiteral("Ficha Financeira"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Ficha_Financ::run(c); }, true});
    registerKind({QString::fromLatin1(kAnexoTribunalKind), QStringLiteral("Anexo e Quadro de Pessoal"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_TribMaran_AneoI::run(c); }, true});
    registerKind({QString::fromLatin1(kIncomeStatementKind), QStringLiteral("Declaração de Rendimentos"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_DecRendimentos::run(c); }, true});
    registerKind({QString::fromLatin1(kTerminationStatementKind), QStringLiteral("Termo de Rescisão"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_Rescisao2::run(c); }, true});
    // The dependants' documents build their own query from the selection's pieces.
    registerKind({QString::fromLatin1(kDependantsListKind), QStringLiteral("Relação de Dependentes"),
                  QStringLiteral("Relatórios"), GerarListDependentes});
    registerKind({QString::fromLatin1(kDependantsDeclarationKind), QStringLiteral("Declaração de Dependentes"),
                  QStringLiteral("Relatórios"), GerarDecDependentes});
    registerKind({QString::fromLatin1(kDependantsTaxDeclarationKind),
                  QStringLiteral("Declaração de Dependentes para o Imposto de Renda"), QStringLiteral("Relatórios"),
                  GerarDecDependent_IR});
    // No fifth value is given, so that member keeps its default, as in the dependants' entries
    // above.
    registerKind({QString::fromLatin1(kPersonnelCardKind), QStringLiteral("Ficha de Registro de Pessoal"),
                  QStringLiteral("Relatórios"), [](Context &c) { TRel_FichaPes::run(c); }});
    // These two calls add further kinds at this point of the list. Moving them changes the order
    // that registeredKinds returns.
    registerListingKinds();
    registerCourtListingKinds();
    registerKind({QString::fromLatin1(kFlexKind), QStringLiteral("Listagem Personalizada"), QStringLiteral("Relatórios"),
                  [](Context &c) { TRel_Flex::run(c); }, true});
    registerKind({QString::fromLatin1(kAnualEventosKind), QStringLiteral("Eventos Anuais"), QStringLiteral("Relatórios"),
                  [](Context &c) { TRel_AnualEventos::run(c); }, true});
}

} // namespace krd::reports
