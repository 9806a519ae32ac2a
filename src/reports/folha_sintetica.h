// The compact payroll sheet by budget allocation: one line per servant, grouped by department, the
// department's budget allocation ("DOT=" of its OBS) in the page header, the number of servants closing each
// group, an optional signature column per servant and the department's signers after each group.
//
//   krd::reports::TRel_FolhaS rel(estado, dados, referencias, config);
//   rel.adiciona(linha);          // grouped by department
//   krd::reports::preview(rel);
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/folha_bloco.h"
#include "reports/rel_geral.h"
#include "selection/config_impressao.h"

#include <QVariantMap>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kFolhaSinteticaKind = "SINTÉTICO";

// The no-processing marker: no net pay, no absences and an empty personnel OBS.
bool semProcessamento(const QVariantMap &linha);
// The working hours printed: HORTRAB, or the position's hours when it is blank.
QString cargaHoraria(const QVariantMap &linha, const QString &cargaDoCargo);

class TRel_FolhaS : public TRel_Geral {
public:
    TRel_FolhaS(const selection::SelectionState &estado, DadosRelatorio dados, ReferenciasFolha referencias,
                const PrintSettings &config);

    void adiciona(const QVariantMap &linha);
    // The rows of a selection, in `ordem` (their numbers).
    void adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem);

    QHash<QString, QString> cargaDosCargos; // the positions' working hours (HORATRAB) by CODIGO
    ds::MemDataSet Qry_Pessoal;
    report::Band *ColumnHeaderBand1, *QRGroup1, *QRBand1, *ChildBandAssinatura;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag,
        *QRLImpMunicipal;
    report::Label *QRLabelMatricula, *QRLabelNome, *QRLabelCargo, *QRLabelCARGAHOR, *QRLabelSEMPROC,
        *QRLabel13;
    std::array<report::Label *, 6> valores; // SALARIO, REMUNTOT, INSS, IRRF, IMPOSTO, LIQUIDO
    report::Shape *QRShape37;
    report::Label *QRLabelQTD_REG;
    report::Label *QRLabelNome_E, *QRLabelCargo_E, *QRLabelNome_D, *QRLabelCargo_D, *QRLabelNOMEFixo,
        *QRLabelCARGOFixo;
    report::Shape *QRShape45, *QRShape46, *QRShapeFixo;

    static void run(kinds::Context &c);

private:
    // The map of the servant being printed.
    QVariantMap atual() const;
    void registra(qsizetype linha);

    selection::SelectionState m_estado;
    DadosRelatorio m_dados;
    ReferenciasFolha m_ref;
    PrintSettings m_config;
    kinds::LinhasSelecionadas m_linhas;
    QString m_lotacaoPagina;
    int m_pagina = 0, m_quantidade = 0;
};

} // namespace krd::reports
