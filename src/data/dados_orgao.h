// The organ data of the month's secretarias (AbrirDadosOrgao): the month's departments whose code ends in
// "000", joined with their row of the organ table KRDW9906, ordered by code. Bank headers, the 13th-salary
// guide and the payslip files write a secretaria's name, CNPJ and address in place of the entity's from here.
//
//   const auto orgaos = krd::AbrirDadosOrgao(db, entidade, "MAR");
//   if (const krd::DadosOrgao *o = krd::localizaOrgao(orgaos, textoDoCombo.left(6))) use(o->CGC);
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sql {
class Connection;
}

namespace krd {

struct DadosOrgao {
    QString CODIGO, DESCRICAO; // of the department
    QString GESTOR, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE, CGC, CGF, TIPOORGAO, CODORGAO, NUMCONTAB,
        TCMDADOS, STATUS, OBSRESERVA; // of the organ table
};

// The secretarias of month `mes` (code "JAN".."DEZ") with organ data, values trimmed. Empty when either table
// is missing.
QList<DadosOrgao> AbrirDadosOrgao(sql::Connection &db, const QString &entidade, const QString &mes);

// The row whose CODIGO equals `codigo` exactly; nullptr when none (the entity's data then stay).
const DadosOrgao *localizaOrgao(const QList<DadosOrgao> &orgaos, const QString &codigo);

// A secretaria's name, CNPJ and address in place of the entity's, in any header data that carries them.
template <class Dados>
void copiaDadosOrgao(const DadosOrgao &o, Dados &d)
{
    d.DESCRICAO = o.DESCRICAO;
    d.CGC = o.CGC;
    d.ENDERECO = o.ENDERECO;
    d.BAIRRO = o.BAIRRO;
    d.CEP = o.CEP;
    d.CIDADE = o.CIDADE;
    d.UF = o.UF;
}

// "001000 - NAME" for each secretaria, as the pages that choose one list them.
QStringList descricoesOrgaos(const QList<DadosOrgao> &orgaos);

} // namespace krd
