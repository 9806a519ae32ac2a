// Vacation pay documents: for every servant of the selection with a vacation record of the chosen year and
// month, one pay statement of the selected payroll month appended to "DADOSPAG" of the documents folder
// (documentos_office.h), with up to twenty fixed-width detail lines, the totals and the vacation periods.
//
//   ConsultaFerias q = consultaFerias(estado, entidade);       // statement and values; q.mensagem when
//   refused DetalheFerias d = detalheFerias(linha, dados);             // the lines and totals of one record
//   kinds::LinhaDocumento l = linhaFerias(entidade, linha, dados, nomes);
#pragma once

#include "reports/documentos_office.h"
#include "reports/regras_documentos.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace krd::selection {
struct SelectionState;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTipoFerias = "FERIAS";
inline constexpr const char *kSemFerias = "Não Existem Colaboradores de Férias no mês selecionados ";
extern const char *const kCamposFerias[65];
inline constexpr int kLinhasDetalheFerias = 20;

struct ConsultaFerias {
    QString sql;
    QVariantMap parametros;
    QString mensagem; // set when the selection cannot give documents (nothing written)
};
// The month's personnel and payroll joined with the entity's vacation records of the year typed and the
// month chosen ("01".."12"; "00" when none), by the selection's condition or the typed registrations. Typed
// values travel as parameters.
ConsultaFerias consultaFerias(const selection::SelectionState &e, const QString &entidade);

// What the detail lines read besides the record: the entity, the month's tables and the catalogue.
struct EventoFerias {
    QString descricao, natureza;
};
struct DadosFerias {
    QString obsEntidade, textoEntidade; // the entity's OBS (salary labels, "HA=", "PO=") and TEXTO
    QString nomeImpost;                 // the entity's NOMEIMPOST; empty: "IMPOSTO"
    double percImpost = 0, percIss = 0;
    QList<FaixaImposto> faixasInss, faixasIrrf;
    std::optional<double> deducaoDependente; // "DEDUCAO POR DEP.IRRF" of the month's values
    QHash<QString, EventoFerias> eventos;    // the event catalogue by code
    QHash<QString, QVariantMap> rescisoes;   // the entity's termination records by registration
    QString mes, ano;                        // the working month's name and the working year
    QDate hoje;
};

struct LinhaDetalhe {
    QString texto;
    double valor = 0;
    bool desconto = false;
};
struct DetalheFerias {
    QList<LinhaDetalhe> linhas; // at most kLinhasDetalheFerias
    double proventos = 0, descontos = 0;
};
// The detail lines of a record in the item order (only items with a value), with the totals of every item.
// Past the twentieth line the rest is folded into an "OUTROS" line of its kind (two lines, earnings then
// deductions, from the nineteenth on when both kinds are folded), so that the lines add up to the totals.
DetalheFerias detalheFerias(const ds::DataSet &linha, const DadosFerias &d);

// The names the documents show for the servant's codes.
struct NomesServidor {
    QString funcao, secretaria, setor;
};
kinds::LinhaDocumento linhaFerias(const ds::DataSet &entidade, const ds::DataSet &linha, const DadosFerias &d,
                                  const NomesServidor &nomes);

// The registered kind: opens DM_FILTRO->Qry_Pagto and reads the entity register and the month's tables.
void GerarFerias(kinds::Context &c);

} // namespace krd::reports
