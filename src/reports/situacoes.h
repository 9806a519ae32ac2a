// An employee's situation: one word held as the whole content of an OBS column (the personnel row's or the
// month's payroll row's). Reports compare the whole text, case-sensitively: "DISPOSICAO" and "DISPOSICAO2"
// are two words, "ferias" or "FERIAS " are no word at all (ordinary service).
//
// The table here is the attendance list's: its order of tests and its printed texts. Reports that print
// other texts or test in another order keep their own tables.
#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace krd::reports {

struct PalavraSituacao {
    const char *palavra;
    const char *texto; // UTF-8; empty for "DEMISSAO" (the dismissal line) and "AUXFUNDO" (+ the fund's name)
};

// The 23 words in the attendance list's order, with its texts.
const std::array<PalavraSituacao, 23> &palavrasSituacao();

// The index in palavrasSituacao() of the word that equals `obs` exactly; -1 for none.
int indiceSituacao(const QString &obs);

// "DEMISSÃO / EXONERAÇÃO  EM " + date + " MOTIVO *** " + code + "-" + cause + " ***" (a missing date prints
// nothing for it).
QString linhaDemissao(const QDate &data, const QString &codigo, const QString &causa);

// The situation text the attendance list prints for `obs`: the table's text, the dismissal line with the
// dismissal found (or empty pieces), "AUXILIO DOENCA " + the entity's pension fund name; empty for none.
struct DemissaoEncontrada {
    bool achou = false;
    QDate data;
    QString codigo, causa;
};
QString textoSituacaoComparece(const QString &obs, const DemissaoEncontrada &demissao, const QString &nomeImpost);

} // namespace krd::reports
