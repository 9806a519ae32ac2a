// The rules of the employee record that need no window: the court parameter code and its combos, the default
// code of a bond, the composite columns of the personnel row and their edits, the registration number, the
// tax tags of the month's payroll OBS, the name clean-up and the dismissed test.
//
//   auto itens = krd::DecodificaParamTCM("CA L ", "RN");   // {2, 0, -1, ...}: one item index per combo
//   QString codigo = krd::CodificaParamTCM(itens, "RN");    // back to the five letters
//   QStringList partes = krd::DivideComposta(krd::kContaBanco, "001123450000000012345");
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace krd {

// ---- Court parameter code (PARAMTCM of KRDW9915.DBF) ----

// One item index per combo Combo_ParamTCM1..5; -1 means no choice.
using ItensParamTCM = std::array<int, 5>;

// The alphabet of position 1..5: item i is stored as the character at index i + 1, a blank means no choice.
// Position 2 has two more items for the state "RN".
QString AlfabetoParamTCM(int posicao, const QString &uf);
// The item index of each combo for a stored code; a character outside its alphabet, a blank and a code
// shorter than five characters give -1.
ItensParamTCM DecodificaParamTCM(const QString &codigo, const QString &uf);
// The five characters of the chosen items; a combo without choice (or an index its alphabet has no letter
// for) gives a blank.
QString CodificaParamTCM(const ItensParamTCM &itens, const QString &uf);
// The default code of a servant's bond from the lines "[VINCn]=c1c2c3c4c5" of the bond settings: c3, c1, c2,
// c4 and c5, each kept only when its position's alphabet (the one outside "RN") holds it. A line shorter than
// 13 characters is ignored and a later line of the same bond wins. Five blanks for a blank or unknown bond.
QString CodigoPadraoParamTCM(const QStringList &memoVinculos, const QString &sistema);

// ---- Composite columns of the personnel row ----

struct ParteComposta {
    const char *controle; // the window's edit
    int inicio;           // 1-based character position in the column
    int tamanho;
};
struct ColunaComposta {
    const char *coluna;
    QList<ParteComposta> partes;
};

extern const ColunaComposta kContaBanco; // EditBanco 1-3, EditAgencia 4-8, EditConta 9-20
extern const ColunaComposta kEndereco;   // EditEndereco 1-30, EditNumEnd 31-35
extern const ColunaComposta kCartProf;   // EditNumCTPS 1-7, EditSerieCTPS 8-11, EditUfCTPS 12-13
extern const ColunaComposta kTitEleitor; // EditTitulo 1-14, EditZona 15-17, EditSecao 18-20
extern const ColunaComposta kCodEsc;     // EditLocal1 1-3, EditLocal2 4-6
extern const ColunaComposta kObs;        // EditOBS 1-28, EditMarca 29-30
const QList<const ColunaComposta *> &ColunasCompostas();

// The parts of a stored value, each without its trailing blanks.
QStringList DivideComposta(const ColunaComposta &coluna, const QString &valor);
// The stored value with each part written at its place (blank-filled or cut to its width); characters of the
// old value outside every part stay. Trailing blanks are dropped.
QString JuntaComposta(const ColunaComposta &coluna, const QStringList &partes, const QString &anterior = {});

// ---- Registration number ----

// What Enter in the selection edit makes of the typed text: a text shorter than 8 characters (hyphens
// removed) is read as a number and becomes its six digits, "-" and the mod-11 digit ("123" -> "000123-6"); a
// full text, and a text that is not a number, come back as typed (trimmed). Empty when nothing was typed.
QString CompletaMatricula(const QString &digitado);
// The registration of a new record: the year's last two digits, the entity's sequence + 1 as four digits, "-"
// and the check digit (2006 and 41 -> "060042-3").
QString NovaMatricula(const QString &ano, int seqMatric);

// ---- Tax tags of the month's payroll OBS ----

// The switches CalcINSS, CalcIRRF, CalcPrev, CalcSalfam ("S" = the value is typed and kept).
struct ChavesCalculo {
    QString inss, irrf, prev, salfam;
};
// The payroll OBS with a tag ("/1", "/2", "/3", "/5") for each switch "S" and without the tag of each other
// switch: a missing tag is appended (in that order, after the text), a tag no longer wanted loses its first
// occurrence. "/2RESCISAO" with only CalcINSS "S" gives "RESCISAO/1".
QString AjustaMarcasImposto(const QString &obs, const ChavesCalculo &chaves);

// ---- Other rules ----

// Every run of blanks reduced to one blank, then one leading blank removed.
QString LimpaNome(const QString &nome);
// Whether the personnel OBS says the servant left: it contains "DEMISSAO" or "RESCICAO".
bool FuncionarioDemitido(const QString &obsPessoal);
// The photograph of a servant: `pastaFotos` + the first six characters of the registration + ".jpg"; empty
// when those six are not all digits (nothing else is ever looked up).
QString ArquivoFoto(const QString &pastaFotos, const QString &matricula);

} // namespace krd
