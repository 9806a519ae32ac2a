// The Excel export of the selected list: one row of 46 columns per row of the selection query, written into
// "ARQKRD.xlsx" of the documents folder. Row 1 gets the titles only when cell (1, 1) is empty; every run
// writes a fresh list from row 2 (the rows of an earlier, longer run are removed).
#pragma once

#include "reports/documentos_office.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ds {
class DataSet;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTipoExcel = "EXPORTA_EXCEL";
inline constexpr const char *kPlanilhaExcel = "ARQKRD.xls";
inline constexpr const char *kExcelGerado = "O Arquivo foi gerado com Sucessos !!! ";
extern const char *const kTitulosExcel[46];

// What the columns look up: code -> description.
struct TabelasExcel {
    QStringList vinculos;             // NOMEVINC1..NOMEVINC9 of the entity
    QHash<QString, QString> lotacoes; // department CODIGO -> DESCRICAO
    QHash<QString, QString> escolas;  // school CODIGO -> ESCOLA
    QHash<QString, QString> cargos2;  // second position CODIGO -> CARGO2
    QHash<QString, QString> cargos;   // position CODIGO -> CARGO
};

// The 46 values of the selection query's current row.
kinds::LinhaDocumento linhaExcel(const ds::DataSet &pessoal, const TabelasExcel &t);

struct ResultadoExcel {
    bool ok = false;
    QString erro;
    QString planilha;
    int LinhaInicial = 2;
    int LinhaFinal = 1;
};
ResultadoExcel gravaExcel(const QString &pasta, const std::vector<kinds::LinhaDocumento> &linhas);

// The documents folder of the session: the main window's PastaDocumentos (a stored Windows path is mapped),
// or the folder "DOCUMENTOS" of the database folder when none is set; with its trailing separator.
QString pastaDocumentos();

// The registered kind: reads DM->Qry_Pessoal (opened by the selection), the lookup queries and the entity
// register, writes the workbook and tells the operator.
void GerarArqExcel(kinds::Context &c);

} // namespace krd::reports
