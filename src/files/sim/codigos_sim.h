// The court's codes as the SIM, court personnel and SIAI files write them: the one-letter registry codes
// translated into the court's, the court parameters of a bond and of a servant, the court item code of an
// event and the CPF answer of the court personnel files. Pure: no table is read here (the reference data of a
// run is in referencias_sim.h).
//
//   TraduzirCodigo(TabelaFormaIngresso, "B")                   -> "M"
//   ParametrosTCMAgente(paramTcm, tcmDadosCargo, ParametrosVinculo(memo), sistema)  -> "CJ1EP"-style letters
//   TipoFolha + CodigoItemSIM("K1", codTcm)                    -> "1901"
#pragma once

#include <QString>
#include <QStringList>

namespace krd::files {

// A translation table: the court code of the n-th letter of the alphabet is character n of `codigos`; the
// registry accepts the first codigos.size() letters.
struct TabelaTribunal {
    const char *codigos;
    // The letters the registry may store for this code: "A" up to the table's last letter.
    QString letras() const;
    // `codigo` is one of those letters (its first character, after trimming), or the digit of one of those
    // places ("1" for "A" ...), as the registry's windows store the kinds of acts.
    bool aceita(QStringView codigo) const;
};

inline constexpr TabelaTribunal TabelaFormaIngresso{"CMNTDERGPV"};           // A-J
inline constexpr TabelaTribunal TabelaRelacao{"JMELFHIPV"};                  // A-I
inline constexpr TabelaTribunal TabelaSituacaoFuncional{"11123345555116789"}; // A-Q
inline constexpr TabelaTribunal TabelaRegimeJuridico{"ECAPRL"};              // A-F
inline constexpr TabelaTribunal TabelaRegimePrevidenciario{"GP"};            // A-B
inline constexpr TabelaTribunal TabelaTipoAto{"ADPC"};                       // A-D: decree, ordinance ...
inline constexpr TabelaTribunal TabelaTipoAmparo{"MEFJ"};                    // A-D: the legal basis
// A-O: every court route uses the same fifteen kinds of termination.
inline constexpr TabelaTribunal TabelaTipoDesligamento{"AODEIFXMPTRCBVS"};
inline constexpr TabelaTribunal TabelaTipoReingresso{"ICVRAF"}; // A-F

// Empty for a blank code; otherwise the character of the table at the place of the code's first character: a
// capital letter by its place in the alphabet, a digit 1-9 by its value. A place the table does not have (a
// letter past its end, "0", another character) gives an empty text: callers check the code first.
QString TraduzirCodigo(const TabelaTribunal &tabela, QStringView codigo);

// The bond parameters of the memo's "[VINCn]=" lines: 100 characters, ten per bond 1..9 (bond n at
// 10(n-1)+1), of which the first five are forma de ingresso, relação, situação funcional, regime jurídico and
// regime previdenciário. A line counts when it holds "[VINC" + n + "]=" and has at least 13 characters; a
// letter outside its set is kept as a blank; a later line of the same bond wins.
QString ParametrosVinculo(const QStringList &memoVinculos);

// The five court parameters of a servant, in the order forma de ingresso, relação, situação funcional, regime
// jurídico, regime previdenciário, each from the first source with a non-blank character:
//   the servant's PARAMTCM (characters 2, 3, 1, 4, 5), the position's TCMDADOS (characters 1, 2, 3; none for
//   the two regimes), the bond's group of `parametrosVinculo` (`sistema` "1".."9"; another bond has none).
// A parameter no source gives stays a blank.
QString ParametrosTCMAgente(const QString &paramTcm, const QString &tcmDadosCargo,
                            const QString &parametrosVinculo, const QString &sistema);

// What the item code of an event is when no rule covers its code (and it has no CODTCM): the SIM text files
// write nothing after the payroll type, the SIM tables and the court personnel files keep the event code.
enum class ItemSemRegra { Vazio, CodigoDoEvento };

// The court's three-character item code of an event: its CODTCM when not blank (digits zero-filled to three,
// "12" -> "012"; a CODTCM that is not a number comes back trimmed, for the caller's field check); otherwise
// from the two-character event code: a digit first -> "0" + code, a letter of "ABCDEFGHIJLMNOPQRSTUVXZ" -> its
// place + 9 and the second character (A5 -> 105, Z9 -> 329), K/W/Y -> "90"/"91"/"92" + the second character.
QString CodigoItemSIM(const QString &codigo, const QString &codTcm = QString(),
                      ItemSemRegra semRegra = ItemSemRegra::Vazio);

// The court item code of a servant's remuneration item as the court reports print it: "2" for a municipal
// chamber ("#CAMARA#" in the entity's note), else "1", followed by CodigoItemSIM of the item, an item no rule
// covers keeping its code ("a1" -> "1a1"). No CODTCM and a blank item give a blank code.
QString CodigoItemTribunal(const QString &codItem, const QString &codTcm, const QString &obsEntidade);

// The CPF check of the court personnel files: "Ok", or "ERRO = #" and the reason. `formaSiai` words the first
// reason as the SIAI export does.
QString ValidaCPFFuncionario(const QString &cpf, bool formaSiai = false);
// The critique text of an answer with "ERRO": what follows "#", at most 30 characters; empty for "Ok".
QString MensagemCPFFuncionario(const QString &resposta);

} // namespace krd::files
