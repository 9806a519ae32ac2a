// The termination statement: per terminated servant of the selection, the earnings and the deductions of the
// termination month as two columns of fixed-width lines (each ending in its total) and the net amount. The
// values come from the servant's payroll row of the month and his row of the entity's termination table.
//
//   TermoRescisao t = composeTermoRescisao(pessoal, folha, rescisao, dados);   // t.proventos, t.descontos
//   krd::reports::TRel_Rescisao2::run(context);                                 // kind "TERMO_RESCISAO"
#pragma once

#include "reports/contracheque.h"
#include "reports/rel_geral.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace ds {
class MemDataSet;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kTerminationStatementKind = "TERMO_RESCISAO";

struct TermoRescisao {
    QStringList proventos; // the earnings lines, the total line last
    QStringList descontos; // the deductions lines, the total line last
    double totalProventos = 0, totalDescontos = 0;
    QString liquido;   // the net, "###,##0.00" right-aligned in 10
    QString matricula; // "MATRICULA : 123456-7"
    QString lotacao;   // " LOTAÇÃO : 001.002"
};

// The statement of one servant. `pessoal` is his personnel row, `folha` his payroll row of the month and
// `rescisao` his termination row (column names in upper case; a missing column reads as 0 or empty). The
// entity's texts, the tax tables and the event catalogue come from `dados`.
TermoRescisao composeTermoRescisao(const QVariantMap &pessoal, const QVariantMap &folha,
                                   const QVariantMap &rescisao, const DadosContracheque &dados);

// The registration as printed: six digits, a hyphen and the check digit.
QString matriculaComDigito(const QString &matricula);

class TRel_Rescisao2 : public TRel_Geral {
public:
    explicit TRel_Rescisao2(const DadosContracheque &dados);
    ~TRel_Rescisao2() override;

    struct Servidor {
        QVariantMap pessoal, folha, rescisao;
        QString nomeCargo;
    };
    void adiciona(const Servidor &s);
    int quantidade() const { return int(m_servidores.size()); }

    report::Label *QRLabelPREF, *QRLabelCNPJ_PREF, *QRLabelENDERECO_PREF, *QRLabelMUNICIPIO_PREF,
        *QRLabelUF_PREF;
    report::Label *QRLabelTitulo, *QRLabelMATRICULA, *QRLabelSETOR, *QRLabelNOMELOT, *QRLabelSECRETARIA,
        *QRLabelNome, *QRLabelCargo, *QRLabelDatas, *QRLabelCausa, *QRLiquido;
    report::Memo *QRMemoP, *QRMemoD;

    // The terminated servants of the selection with their termination rows, previewed.
    static void run(kinds::Context &c);

private:
    void DetailBand1BeforePrint();

    DadosContracheque m_dados;
    std::unique_ptr<ds::MemDataSet> m_linhas;
    QList<Servidor> m_servidores;
};

} // namespace krd::reports
