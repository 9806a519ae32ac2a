// TRel_Criticas: the printout of a critique log, the text file the court and federal file generators leave
// with the data problems they found. The heading carries the entity and the working month and year; the body
// is the whole log as plain lines, over as many pages as it needs.
//
//   TRel_Criticas rel(conexao, "01", "MAR", "2024", "/dados/CRITICAS.TXT");
//   rel.Preview();            // a missing or unreadable log stops the layout with krd::FileError
#pragma once

#include "reports/rel_geral.h"

#include <QStringList>

namespace sql {
class Connection;
}

namespace krd::reports {

// The lines of a critique log (Windows-1252; CR LF or LF; a last line without its line end still counts).
// An empty file has no lines. Throws krd::FileError naming the file and the system's reason when it cannot be
// opened or read.
QStringList LinhasArquivoCriticas(const QString &caminho);

} // namespace krd::reports

class TRel_Criticas : public TRel_Geral {
public:
    // `conexao` reaches the entity register of the database folder; `entidade` is the entity's code there;
    // `mes` ("JAN".."DEZ") and `ano` are the working month and year; `caminho` is the log printed.
    TRel_Criticas(sql::Connection &conexao, const QString &entidade, const QString &mes, const QString &ano,
                  const QString &caminho);

    // The heading: entity code and name, working month and year.
    void QuickRepBeforePrint();
    // Loads the log into the body.
    void DetailBand1BeforePrint();

    report::Label *QRLabel2, *QRLabelEmpresa, *qrl_REFERENCIA;
    report::Memo *Rich_Criticas;

private:
    sql::Connection &m_conexao;
    QString m_entidade, m_mes, m_ano, m_caminho;
};
