// The annual events report: for the chosen pay event, each selected servant's amount in each month of the
// working year, by department, with the leave's name in the months the servant was away, the number of
// servants of each department and, when asked, the managers' signatures.
//
//   auto linhas = eventosDoAno(servidores, meses, "05", "GRATIFICACAO", lotacoes, afastamentos);
//   TRel_AnualEventos rel(empresa, "2024", opcoes); rel.adiciona(linhas); preview(rel);
#pragma once

#include "reports/rel_geral.h"

#include "platform/dataset/memdataset.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <array>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kAnualEventosKind = "EVENTOSANUAIS";

// One row of CDS_Eventos: a servant, the event and a month ("01".."12"). CODSECRETARIA and CODSETOR both
// hold the six-digit department code.
struct LinhaEventoAnual {
    QString MATRICULA, EVENTO, NOME, MES, CODSECRETARIA, CODSETOR, NOMESECRETARIA, NOMESETOR, NOME_EVENTO;
    double VALOR = 0;
    QString AFASTAMENTO;   // "1": on leave that month
    QString NOME_EVE_BACO; // the leave's name
};

// A leave of a servant (the leaves table): from its start to its end (open when invalid).
struct AfastamentoServidor {
    QDate inicio, fim;
    QString motivo;
};

// The rows of the year: for every selected servant (his row of the working month: MATRICULA, NOME, LOTACAO)
// and every month with a payroll table (`meses[m]`: the month's payroll rows by MATRICULA, absent when the
// month has none), the month's value of the event (all its slots added) or, with no value and a leave
// covering part of the month, a leave row. Months with neither give no row. Ordered by department, name.
QList<LinhaEventoAnual> eventosDoAno(const QList<QVariantMap> &servidores,
                                     const std::array<std::optional<QHash<QString, QVariantMap>>, 12> &meses,
                                     int ano, const QString &evento, const QString &nomeEvento,
                                     const QHash<QString, QString> &lotacoes,
                                     const QHash<QString, QList<AfastamentoServidor>> &afastamentos);

struct AssinaturasEventos {
    bool CheckBoxAssGest_EvAnuais = false;
    QString EdLot; // the department filter
    // The secretaria's signatures (null: no secretaria row or ASSINA2B null) and the entity's footers.
    std::optional<std::array<QString, 4>> secretaria; // ASSINA1A, ASSINA1B, ASSINA2A, ASSINA2B
    std::array<QString, 4> entidade;                  // RODAPE1A, RODAPE1B, RODAPE2A, RODAPE2B
};

class TRel_AnualEventos : public TRel_Geral {
public:
    TRel_AnualEventos(const QString &empresa, const QString &ano, const QStringList &condicoes,
                      AssinaturasEventos assinaturas);
    void adiciona(const QList<LinhaEventoAnual> &linhas);

    ds::MemDataSet CDS_Eventos;
    report::Label *QRLabelSecretaria, *QRLabeleVENTO, *QRLabellot, *QRLabelTot;
    std::array<report::Label *, 12> QRLabelMeses; // QRLabelJAN .. QRLabelDEZ
    report::Label *QRLabelNome_E, *QRLabelCargo_E, *QRLabelNome_D, *QRLabelCargo_D;
    report::Shape *QRShape45, *QRShape46;
    report::Band *QRGroup1, *QRGroup2, *QRGroup3, *QRBandMeses, *FooterResumo, *SummaryBand1, *ChildBandAssinatural;

    static void run(kinds::Context &c);

private:
    QString campo(const char *nome) const;
    void ChildBandAssinaturalBeforePrint(bool &imprime);

    QStringList m_condicoes;
    AssinaturasEventos m_assinaturas;
    std::array<double, 12> m_valores{};
    std::array<QString, 12> m_afastamentos;
    int m_contador = 0;
};

} // namespace krd::reports
