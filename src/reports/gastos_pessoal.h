// The personnel expenditure report: the selected servants of the month with their remuneration, INSS,
// municipal pension, income tax and family allowance, the month's changes (admissions and terminations whose
// dates fall in the month) and the income-tax deductions of the servants who pay income tax.
//
//   TRel_Gastos_Pessoal rel(estado, dados, sqlConnection);
//   rel.DeducaoPorDependente = 150;
//   rel.adiciona(servidor);              // per selected servant, in name order
//   krd::reports::preview(rel);
//
// As a report kind ("GASTOS_PESSOAL", menu Relatórios) it reads the selected servants and the month's
// deduction per dependant.
#pragma once

#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include <QDate>
#include <QVariantMap>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kExpenditureKind = "GASTOS_PESSOAL";

// The first and last day of the selected month (its item index 0..11) of `ano`.
struct LimitesMes {
    QDate inicio, fim;
};
LimitesMes limitesDoMes(int indiceMes, const QString &ano);

// The terminations joined with the personnel table of `mesImp`, without condition.
QString sqlDemitidos(const QString &sqlColunasPessoal, const QString &entidade, const QString &mesImp);

struct ConsultaAlteracoes {
    QString sql;
    QVariantMap parametros;
};
// The month's admissions among the selected servants: the selection's own text, with its admission period
// bound to the month when both day edits are filled, or restricted to admissions in the month (with the
// department conditions when `comLotacao`). A selection without a condition gets its WHERE here.
ConsultaAlteracoes consultaAdmissoes(const selection::SelectionState &s, const LimitesMes &l, bool comLotacao);
// The month's terminations in the selected departments, by termination date.
ConsultaAlteracoes consultaDemissoes(const QString &sqlDemitidos, const selection::SelectionState &s,
                                     const LimitesMes &l);

// The bond name of SISTEMA "1".."9"; empty for any other value.
QString nomeVinculo(const std::array<QString, 9> &nomes, const QString &sistema);
// A line of the list of changes, fields separated by "|".
QString linhaAdmissao(const QString &matricula, const QString &funcao, const QString &vinculo, const QDate &admissao);
QString linhaDemissao(const QString &matricula, const QString &funcao, const QString &vinculo,
                      const QString &codafast, const QString &causafast, const QDate &afastamento);
// NUMDEPIR × deduction per dependant + SALFAM + INSS; a null value counts as 0.
double calcDeducao(const QVariant &numdepir, double deducaoPorDependente, const QVariant &salfam,
                   const QVariant &inss);

class TRel_Gastos_Pessoal : public TRel_Geral {
public:
    TRel_Gastos_Pessoal(const selection::SelectionState &estado, DadosRelatorio dados, sql::Connection &db,
                        QString entidade);

    // One selected servant, every column by name.
    void adiciona(const QVariantMap &linha);

    double DeducaoPorDependente = 0;
    QString SQLDemitidos;

    ds::MemDataSet Qry_Pessoal;
    QList<QVariantMap> QRY_Adm_Dem, Qry_Demissao; // the month's changes, as prepared
    qsizetype posAdmissao = 0, posDemissao = 0;    // their current rows

    report::Label *QRLabelEmpresa, *QRLabelNomePref, *QRLabelMES, *QRLabelANO, *QRLabelOrgao, *QRLabelSECRETARIA,
        *QRLabelUnidOrc, *QRLabelSetor, *QRLabelRemumtot, *QRLabelinss, *QRLabelimposto, *QRLabelirrf,
        *QRLabelsalfam, *QRLabelqtd;
    report::Band *TitleBand1, *QRGroup1, *SummaryBand1, *QRChildBand1, *QRBand3;
    report::Memo *mmALTERACAO, *QRMemoIRRF;

    // Prepares the month's admissions and terminations (again with the department conditions when
    // `comLotacao`).
    void preparaAlteracoes(bool comLotacao);
    // The list of changes from the current rows of the two queries to their ends.
    QStringList listaAlteracoes();
    // The income-tax lines: the servants with income tax, their deduction computed.
    QStringList linhasIRRF() const;

    static void run(kinds::Context &c);

private:
    void QuickRepBeforePrint();
    void DetailBand1BeforePrint();
    void DetailBand1AfterPrint();

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    sql::Connection &m_db;
    QString m_entidade;
    QList<QVariantMap> m_servidores;
    report::Label *m_det[8];
};

} // namespace krd::reports
