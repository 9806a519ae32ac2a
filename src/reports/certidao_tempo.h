// The length-of-service certificate: the interval between entry and exit split into one period per calendar
// year, each with its gross days, the days not counted (absences, leave, suspension, other) and its net days,
// and the total of net days as years (365 days), months (31 days) and days.
//
//   auto g = krd::reports::geraPeriodos(entrada, saida);   // g.mensagem: the refusal, else g.periodos
//   auto t = krd::reports::totaisCertidao(g.periodos);     // t.anos, t.meses, t.dias
//   krd::reports::TRelPeriodo rel(g.periodos, dadosDoCabecalho); krd::reports::preview(rel);
#pragma once

#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace ds {
class MemDataSet;
}

namespace krd::reports {

struct PeriodoCertidao {
    int ANO = 0;
    QDate DTINI, DTFIM;
    int FALTAS = 0, LICENCA = 0, SUSPENSAO = 0, OUTRAS = 0;

    // The days from DTINI to DTFIM, the first not counted; a difference of 364 counts 365 (a whole year).
    double tempobruto() const;
    int soma() const { return FALTAS + LICENCA + SUSPENSAO + OUTRAS; }
    double tempoliquido() const { return tempobruto() - soma(); }
};

struct GeracaoPeriodos {
    QString mensagem; // the refusal (message kind 3); empty when the periods were made
    QList<PeriodoCertidao> periodos;
};

// One period per calendar year from the entry to the exit date. Refuses equal dates, an entry after the exit
// and more than 38 calendar-year steps between them.
GeracaoPeriodos geraPeriodos(const QDate &entrada, const QDate &saida);

struct TotaisCertidao {
    int total = 0; // the net days, each period's taken as a whole number
    int anos = 0, meses = 0, dias = 0;
};
TotaisCertidao totaisCertidao(const QList<PeriodoCertidao> &periodos);

// The height of the period table's vertical rules for n periods (report units).
int alturaReguas(int n);

inline constexpr const char *kTextoLegalCertidao =
    "Certidão emitida para os fins previstos na Lei nº8.213, de 24 de julho de 1991";

// What the certificate's heading and closing print.
struct CabecalhoCertidao {
    QDate entrada, saida, emissao;
    QString servidor, matricula, identidade, cargo, entidade, fonte, local;
    bool laser = false; // thicker rules
};

class TRelPeriodo : public report::Report {
public:
    TRelPeriodo(const QList<PeriodoCertidao> &periodos, const CabecalhoCertidao &c);
    ~TRelPeriodo() override;

    report::Label *lbDATAINI, *lbDATAFIM, *lbSERVIDOR, *lbMATRICULA, *QRLIdent, *lbCARGO, *lbPREFEITURA,
        *lbFONTEINF, *lbLOCALDATA, *lbDATA, *lbano, *lbmes, *lbdias, *lbndias, *lbTOTAL;
    report::Memo *QRRichText3;
    QList<report::Shape *> reguas; // the nine vertical rules of the period table
    TotaisCertidao totais;
    int alturaRegua = 0; // the rules' height (report units) for the number of periods

private:
    void QuickRepBeforePrint();

    std::unique_ptr<ds::MemDataSet> FCDS;
    QList<PeriodoCertidao> m_periodos;
};

} // namespace krd::reports
