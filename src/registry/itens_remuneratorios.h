// The build of the remuneration items of the year (KRDW9933): every item code an employee received in the
// year's payroll tables (normal and complementary), the termination table and the 13th-salary table becomes
// one row of the employee, with the acts carried over from the previous year's item table.
//
//   krd::ConstrucaoItens c;
//   c.abortado = [&] { return botaoAbortar; };     // polled between employees and payroll rows
//   const krd::ResultadoItens r = c.executa(parametros);
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace krd {

struct ParametrosItens {
    QString pasta;            // the database folder (the year's)
    QString entidade;         // the XX of the table names
    int ano = 0;              // working year
    int mesTrabalho = 1;      // working month number
    int meses = 12;           // months scanned
    bool eventosEstendidos = false;
    bool integracaoAtiva = false; // months scanned from the month control table
    QStringList matriculas;   // the employees, in order
};

struct ResultadoItens {
    int adicionados = 0;
    int alterados = 0;
    bool abortado = false;
    bool abortadoNaFolha = false; // stopped inside an employee's payroll rows
    QStringList log;              // the DBUG lines
};

class ConstrucaoItens {
public:
    std::function<bool()> abortado;         // true stops the run
    std::function<void(int feitos)> progresso; // after each employee
    std::function<void(const QString &texto)> etapa; // " abrindo folhas.", then " aguarde o final do processo."
    ResultadoItens executa(const ParametrosItens &p);
};

} // namespace krd
