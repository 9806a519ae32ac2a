// The rules of the position and department windows that need no window: codes, remarks with their mark,
// the salary adjustment, the court flags of a position, the court tags of a position's remark, the
// department codes, the management and budget units of NUMCONTAB and the stem of the accounting system's
// files. The windows (frm_cadcargos.h, frm_cadlotacoes.h, frm_integracont.h) call these; tests call them
// directly.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace krd::estrutura {

// ---- Codes and remarks ----

// The code proposed for a new position: the greatest numeric code + 1 as three digits; "001" when there is
// none. Codes that are not numbers are left out.
QString proximoCodigoCargo(const QStringList &codigos);
// A three-digit code of what the operator typed ("7" -> "007"); empty when it is not made of digits only.
QString codigoTresDigitos(const QString &texto);
// The stored remark: `texto` cut or filled with blanks to `largura` characters, followed by the mark.
QString obsComMarca(const QString &texto, const QString &marca, int largura);
// The remark part (characters 1..largura, trailing blanks dropped) and the mark (character largura + 1).
QString textoDaObs(const QString &obs, int largura);
QString marcaDaObs(const QString &obs, int largura);
// Positions keep 99 characters of remark and the mark in character 100; departments 29 and 30.
constexpr int kLarguraObsCargo = 99;
constexpr int kLarguraObsLotacao = 29;

// The salary after an adjustment of p percent typed in `ajuste` ("10", "2,5"); the salary unchanged when the
// text is blank or not a number.
double salarioAjustado(double salario, const QString &ajuste);

// ---- Court flags of a position (TCMDADOS) ----

// Flag n (0..3) is the letter at ItemIndex + 2 of its alphabet.
const QString &alfabetoFlag(int flag);
const QStringList &itensFlag(int flag);
// The item of flag n that TCMDADOS holds; -1 for a blank, a missing character or a letter not in the
// alphabet.
int indiceFlag(const QString &tcmdados, int flag);
// The four characters of TCMDADOS for the items (-1 gives a blank).
QString montaTcmDados(const std::array<int, 4> &indices);

// ---- Court tags of a position's remark (the e-Contas remark import) ----

struct DadosCargoObs {
    QString tipoCargo;  // the kind letter ("10" -> "A" ...)
    int vagas = 0;      // VAG=, 0 when absent
    QString leiCriacao; // NATO=, replaced by LEI=
    QDate dataCriacao;  // DATO=, replaced by DLEI=
};
struct LeituraObs {
    std::optional<DadosCargoObs> dados;
    QString erro; // the kind 6 message when dados is empty
};
// Reads the tags of one remark. Errors, in the order they are found: a VAG= value that is not a whole number
// "Número de Vagas Inválido!!!", a missing or invalid date "Data da Lei Inválida!!!", a missing kind or one
// that is not a whole number or does not fit the one-letter column "Tipo do Cargo Inválido!!!".
LeituraObs lerObsCargo(const QString &obs);
// "10" A, "20" B, "31" C, "32" D, "33" E, "34" F, "50" G, "60" H, "70" I, "40" J; another number as its two
// digits.
QString letraTipoCargo(int codigo);

// ---- Departments ----

// The six-character code: sector mode the secretaria's number (the first three characters of the combo's
// text) + the sector; secretaria mode the number + "000".
QString codigoLotacao(bool modoSetor, const QString &textoSecretaria, const QString &numero);
// The secretaria row of a department code: its first three characters + "000".
QString codigoSecretaria(const QString &codigo);
// A sector or secretaria number as the operator may store it: exactly three characters, not "000".
bool numeroLotacaoValido(const QString &numero);
// "nnn - description" of the secretaria combo and "nnn.sss description" of the department list.
QString itemSecretaria(const QString &codigo, const QString &descricao);
QString itemLotacao(const QString &codigo, const QString &descricao);

// (NUMCONTAB is written by TDM_Cad::MontaNumContab when the organ-data row is posted.)
// The seven characters after `marca` ("UG=", "UO="); blank when the tag is absent.
QString valorNumContab(const QString &numcontab, const QString &marca);
// A non-blank unit rewritten as seven digits ("123" -> "0000123"); blank stays blank, digits only.
QString seteDigitos(const QString &valor);

// ---- Accounting system's files ----

// The eight-character stem: characters 3-6 of the municipality folder, 3-4 of the entity folder and 3-4 of
// the working year ("MU1234", "EN01", "2007" -> "12340107").
QString prefixoContabil(const QString &municipio, const QString &entidade, const QString &ano);
// A stem fit to name a file of the database folder: letters and digits only, eight of them.
bool prefixoValido(const QString &prefixo);

} // namespace krd::estrutura

namespace krd {
// UF of the working entity's row in the entity register (DM->Tab_Prefeituras, opened when closed); the main
// window's state when the register cannot be read.
QString ufCadastroEntidade();
} // namespace krd
