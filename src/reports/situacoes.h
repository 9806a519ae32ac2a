// An employee's situation: one word held as the whole content of an OBS column (the personnel row's or the
// month's payroll row's). Reports compare the whole text, case-sensitively: "DISPOSICAO" and "DISPOSICAO2"
// are two words, "ferias" or "FERIAS " are no word at all (ordinary service).
//
// The table here is the attendance list's: its order of tests and its printed texts. Reports that print
// other texts or test in another order keep their own tables.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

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

// The vacation listing's text: the attendance list's, except "COMISSIONADO" and "AGAPOSENTADORIA", which
// print nothing there.
QString textoSituacaoListaFerias(const QString &obs, const DemissaoEncontrada &demissao, const QString &nomeImpost);

// ---- The payroll sheet ----

// The sheet tests the payroll row's OBS (OBS_1), trimmed, against the attendance list's words plus
// "RESCISAO" (after "DEMISSAO"). `linha` is the banner line of the earnings column: " " + the banner fitted to
// 30 characters ("LICENCA": to 26); empty for "DEMISSAO", which prints and counts nothing.
struct SituacaoFolha {
    QString palavra;
    QString linha;
    bool conta = false; // adds to the word's situation count (GESTANTE counts as the maternity count)
};
// Nothing (std::nullopt-like: empty palavra) when the text is no word.
SituacaoFolha situacaoFolha(const QString &obsFolha, const QString &nomeImpost);

// The summary's situation counts, keyed by word; "SEMPROCESSAMENTO", "ADMITIDOS" and "GESTANTE" for the
// sheet's own counts.
using ContagemSituacao = QHash<QString, int>;
// Each count that is not zero, in the summary's order: "000" of the count + its text fitted to `largura`
// (31: entries of 34 characters), the plural text for two or more where there is one. One line.
QString textoSituacoesResumo(const ContagemSituacao &contagem, int largura = 31);

// ---- The financial record ----

// The situation lines of a year: for each word in the record's order whose text equals the payroll OBS of some
// month (whole text), its label followed by the markers "*JAN*" .. "*DEZ*" of those months run together.
// `obsFolha`: the twelve months' payroll OBS, January first (empty for a month not read).
QStringList linhasSituacaoFicha(const std::array<QString, 12> &obsFolha);

} // namespace krd::reports
