// The state court's annual personnel annex ("Anexo e Quadro de Pessoal da Prefeitura"): for every selected
// servant the year's financial record, January to December, then a line with his name, position and yearly
// total, and at the end the grand total, under the heading that names the law approving the annex.
//
//   double t = totalAnualAnexo(ano);      // the servant's yearly total (earnings only)
//   TRel_TribMaran_AneoI rel(empresa, cabecalhoLei("123", "10", "MARÇO", "2024"));
//   rel.adiciona(nome, cargo, linhasFicha(ano, legendas), t);
#pragma once

#include "reports/ficha_financeira.h"

namespace krd::reports {

inline constexpr const char *kAnexoTribunalKind = "DEMO_ANUAIS_TRIBMARAN";

// The yearly total of a servant: each month's SALARIO, SALFAM, POGIZ and VALAULAS and the earning events
// (nature "P") of every slot read; deductions are not pay.
double totalAnualAnexo(const AnoFicha &ano);

// "     Anexo e Quadro de Pessoal da Prefeitura, aprovado conforme Lei nº " + law + " de " + day + "      de
// " + month + " de " + year.
QString cabecalhoLei(const QString &lei, const QString &dia, const QString &mes, const QString &ano);

class TRel_TribMaran_AneoI : public TRel_Geral {
public:
    TRel_TribMaran_AneoI(const QString &empresa, const QString &lei);
    ~TRel_TribMaran_AneoI() override;
    // One servant: his record's lines, then his name, position and yearly total.
    void adiciona(const QString &nome, const QString &cargo, const QStringList &linhas, double total);
    report::Label *QRLabelEmpresa, *QRLabel_LEI, *QRLNOME, *QRLCARGO, *QRLTOTAL, *QRLTOTALGERAL;
    report::Memo *QRMemoValores;
    report::Band *QRBand_Total, *SummaryBand1;

    // Reads the selected servants and the year's twelve month tables and previews the annex; the report is
    // kept until the selection window closes.
    static void run(kinds::Context &c);

private:
    struct Servidor {
        QString nome, cargo;
        QStringList linhas;
        double total = 0;
    };
    std::unique_ptr<ds::MemDataSet> m_dados;
    QList<Servidor> m_servidores;
    int m_atual = 0;
    double m_totalGeral = 0;
};

} // namespace krd::reports
