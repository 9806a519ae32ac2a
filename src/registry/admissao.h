// The admission of a new servant into the working month: the next registration number of the entity and the
// servant's three rows (personnel row of table 01, complementary row of KRDW9915.DBF, blank payroll row of
// table 02), written as one step.
//
//   krd::DadosAdmissao d{pasta, "01", "JAN", "2007", valoresPessoal, valoresComplemento};
//   krd::ResultadoAdmissao r = krd::AdmiteFuncionario(d);
//   if (r.situacao == krd::ResultadoAdmissao::Admitido) ... r.matricula
//
// The number is taken while the entity register's row (KRDD9903.DBF) is locked, so two workstations admitting
// at once never get the same one; the sequence SEQMATRIC is raised only when all three rows are written. A
// number already held by a row of any of the three tables (typed in by hand, imported) is a collision:
// nothing is written, and the sequence moves past the used numbers that follow it, so the next admission
// succeeds. A failed write removes the rows already written (all three rows or none) and propagates the
// error.
#pragma once

#include <QString>
#include <QVariantMap>

namespace krd {

struct DadosAdmissao {
    QString pasta;          // the database folder
    QString codigoEntidade; // the XX of the table names
    QString mes;            // the working month's code ("JAN")
    QString ano;            // the working year ("2007")
    QVariantMap pessoal;    // columns of the personnel row by name (MATRICULA is set here)
    QVariantMap complemento;
};

struct ResultadoAdmissao {
    enum Situacao {
        Admitido, // the three rows are written and SEQMATRIC raised
        Colisao,  // `matricula` is in use; nothing written, the sequence moved past the used numbers
        EmUso,    // the register stayed locked by another workstation for the whole wait
        Esgotada, // the four-digit sequence has no number left
    };
    Situacao situacao = Admitido;
    QString matricula;
    int sequencia = 0; // SEQMATRIC after the call
};

// Used numbers looked past at most on a collision.
inline constexpr int kSaltoMaximoMatricula = 100;

ResultadoAdmissao AdmiteFuncionario(const DadosAdmissao &dados, int esperaMs = 15000);

} // namespace krd
