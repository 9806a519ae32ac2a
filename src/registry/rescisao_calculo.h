// The termination of a servant in the working month: the values computed from the leaving date, the notice
// date, the base remuneration and the twelfths (indemnified notice, proportional 13th salary and vacations,
// the vacation third and the deductions on the 13th salary and on vacations), and the small rules of the
// employee record's calculation marks and second and third registrations. Pure: the rates and the month's
// tables come as arguments.
//
//   krd::ValoresRescisao v;  v.remunBase = 1200; v.avos13 = 6; v.avosFerias = 6; v.dtAfast = ...;
//   krd::TabelasRescisao t{...};
//   if (auto erro = krd::CalculaRescisao(v, t, mes)) ...   // the operator's message, values untouched
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace krd {

struct ValoresRescisao {
    QDate dtAfast;             // leaving date
    QDate dtAviso;             // notice date (null when not given)
    double avisoPrev = 0;      // indemnified notice
    double remunBase = 0;      // base remuneration
    double avos13 = 0;         // twelfths of the 13th salary
    double salario13Proporc = 0;
    double feriasVencida = 0;  // vacations due (typed)
    double avosFerias = 0;     // twelfths of vacations
    double feriasProporc = 0;
    double adicFerias = 0;     // vacation third
    double prevMun13 = 0;      // municipal pension on the 13th salary
    double inss13 = 0;
    double irrf13 = 0;
    double irrfFerias = 0;     // income tax on vacations and notice
    double adianta13 = 0;      // advance of the 13th salary to discount
    QString anoResc, mesResc;  // the month of a stored termination ("2007", "01")
};

// One bracket of the municipal-pension table.
struct FaixaPrev {
    double valinf = 0, valsup = 0, aliq = 0;
};

// What the calculation reads of the servant, the entity and the month's tables.
struct TabelasRescisao {
    bool vinculoINSS = false; // the bond's "Vinc<bond>INSS" flag is "S"
    bool vinculoPrev = false; // the bond's "Vinc<bond>PREV" flag is "S"
    QString obs;              // the servant's personnel OBS
    double deduMaxINSS = 0;   // DeduMax of the social-security brackets
    double percImpost = 0;    // PERCIMPOST of the entity register
    FaixaPrev prev[3];        // municipal-pension brackets 1..3
    double valinfPrev4 = 0, aliqPrev4 = 0, deduMaxPrev = 0;
    double aliquotaIRRF[3] = {}; // income-tax brackets 1..3: rate
    double deducaoIRRF[3] = {};  // and fixed deduction
    std::function<double(double base)> aliquotaINSS;
    std::function<double(double base)> aliquotaIRRFBase;
};

// The social-security and municipal-pension deductions the servant's bond flags and OBS call for.
bool DescontaINSS(const TabelasRescisao &t);
bool DescontaPrev(const TabelasRescisao &t);

// The notice is indemnified unless it was given at least 30 days before leaving.
double AvisoIndenizado(const QDate &dtAfast, const QDate &dtAviso, double remunBase);

// Income tax of a base by the month's three brackets: the last bracket whose rate equals the base's rate
// gives base × rate % − its deduction; none gives 0 (not bounded below).
double ImpostoRendaRescisao(double base, const TabelasRescisao &t);

// The calculation. Refuses, with the operator's message and the values untouched, an empty leaving date and
// a leaving date of another month than the working one (its year is not looked at). No value is rounded.
std::optional<QString> CalculaRescisao(ValoresRescisao &v, const TabelasRescisao &t, int mesTrabalho);

// The defaults of a new termination in the working month (leaving on its first day, notice 30 days before,
// twelfths = the month number, the base and the advance as given, the rest 0).
ValoresRescisao NovaRescisaoPadrao(int mesTrabalho, int anoTrabalho, double remuneracao, double adianta13);

// ---- Calculation marks and registrations of the employee record ----

// The code of a check-list item "code - description": the text before " -" (the whole text without "-").
QString CodigoMarca(const QString &item);
// Which items are ticked for a personnel OBS: the item's code occurs in it.
QList<bool> MarcasDoObs(const QStringList &itens, const QString &obs);
// The marks text of the ticked items: their codes joined in item order, with the first "##" reduced to "#".
QString TextoMarcas(const QStringList &itens, const QList<bool> &marcados);
// A typed character refused in the mark letter.
bool CaracterRecusadoMarca(QChar c);
// The OBS without the marker "#MAT2#"/"#MAT3#" (15 characters from its first occurrence); unchanged without.
QString RemoveMarcadorMatricula(const QString &obs, int numero);
// The refusal of a chosen second (numero 2) or third (3) registration, or nothing when it is accepted.
std::optional<QString> RecusaMatricula(int numero, const QString &escolhida, const QString &matricula1,
                                       const QString &matricula2);

// A situation word added to / removed from a payroll OBS, leaving the tax tags and other words as they are.
QString AdicionaSituacao(const QString &obs, const QString &palavra);
QString RemoveSituacao(const QString &obs, const QString &palavra);

} // namespace krd
