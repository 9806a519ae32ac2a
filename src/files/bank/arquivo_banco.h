// What every bank file shares: the generation inputs of one run (ParametrosArquivoBanco), taken from the
// selection state's bank page and checked before any file exists; the paying account of the page per
// variant; the entity's (or a secretaria's) data for the headers; the servants' queries
// Qry_Pessoal_PagtoOnline (the month) and Qry_Auxpagto13 (the 13th salary); the amount and date forms and the
// completion message.
//
//   using namespace krd::files::bank;
//   const ParametrosArquivoBanco p = parametrosArquivoBanco(ctx.selection.banco, VarianteCredito::Mensal);
//   sql::Query q(ctx.connection, "Qry_Pessoal_PagtoOnline");
//   abreServidores(q, ctx, VarianteCredito::Mensal);        // the generator's own query, never the session's
//
// Statements (the same for every bank format; AMOUNT is LIQUIDO, LIQUIDO13 or ADIANTA13 - DESCADIANT, a blank
// DESCADIANT counting as 0):
//   Qry_Pessoal_PagtoOnline  the month's payroll rows (KRDDxx02) with a net pay other than zero, joined with
//                            the month's personnel (KRDDxx01) and their position's name (KRDDxx05,
//                            LOOKFUNCAO), restricted by the selection's condition and admission period,
//                            ordered by NOME and MATRICULA; every personnel column and the payroll's amounts
//                            and event slots.
//   Qry_Auxpagto13           the year's 13th-salary rows (KRDDxx14.Dyy) whose amount of the run is not zero,
//                            joined with the month's personnel and position and (left) the month's payroll so
//                            that the selection's condition applies, in the same order; the 13th-salary
//                            columns, personnel columns and AMOUNT as VALORCREDITO.
#pragma once

#include "common/torvantxt.h"
#include "files/contexto.h"
#include "files/layout.h"
#include "selection/estado_selecao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace sql {
class Query;
class StoredRows;
}

namespace krd::files::bank {

// Monthly net pay, 13th salary, 13th-salary advance: which query and amount a credit file takes, and whether
// the page's "13" twins hold the paying account.
enum class VarianteCredito { Mensal, Decimo, Adiantamento };

// The inputs of one generation, filled by the caller for that run only. Dates DDMMYYYY.
struct ParametrosArquivoBanco {
    qint64 CodigoConvenio = 0;
    qint64 NumeroRemessa = 0;
    qint64 AgenciaEmpresa = 0;
    QString DigitoAgenciaEmpresa;
    qint64 ContaEmpresa = 0;
    QString DigitoContaEmpresa;
    QString DataArquivo, DataPagamento;
    qint64 CodigoCompromisso = 0;
    qint64 ParametroTransmissao = 0;
    qint64 NumeroProcesso = 0;                              // registration files
    QString VinculosGrupo1, VinculosGrupo2, VinculosGrupo3; // registration files: bond codes "1".."9"
    int AnoReferencia = 0, MesReferencia = 0, ComplementoReferencia = 0; // payslip data file
    // The page's paying account of the run's variant, as typed.
    QString CodigoBanco, ContaCorrente, NomeBanco;
    QString Tipo;          // ComboBoxTipo's text
    QString TipoCreditoBB; // "1": the Banco do Brasil file's alternative credit codes
    int TipoPagamento = 0; // the 120-column 13th-salary files' payment kind
};

// The inputs of a credit file from the bank page: the agency "99999-D" (digit optional), the account (its
// last character is the check digit), the agreement, remittance, commitment and transmission numbers, the
// file and payment dates. Throws Recusa with the operator's message for a bank code that is not three digits,
// a date that does not exist, a number that is no number or too wide for its field, or a value the format
// needs left empty (the agreement, the remittance, the agency, the account; for bank 104 the commitment, the
// transmission parameter and the account digit).
ParametrosArquivoBanco parametrosArquivoBanco(const selection::OpcoesArquivosBanco &o, VarianteCredito v);

// Typed inputs, shared by the formats' checks: a required number of at most `maximo` digits (`nome` says
// what it is, "o código do convênio"); a DDMMYYYY date that exists ("/" allowed); the paying agency
// "99999-D" (digit optional; without the hyphen, one character more than `maximoAgencia` ends in the digit)
// and account (its last character the check digit) into `p`. Each throws Recusa with the operator's
// message.
qint64 numeroDigitado(const QString &valor, int maximo, const QString &nome);
QString dataDigitada(const QString &valor, const QString &nome);
void agenciaPagadora(const QString &agencia, int maximoAgencia, ParametrosArquivoBanco &p);
void contaPagadora(const QString &conta, int maximoConta, ParametrosArquivoBanco &p);

// The header data of the files: the entity register's row of the run's entity, or, with
// CheckBoxDadosSercretarias ticked, the secretaria of ComboBoxSecretarias where the organ data have it.
struct DadosEmpresa {
    QString DESCRICAO, CGC, ENDERECO, BAIRRO, CEP, CIDADE, UF;
};
DadosEmpresa dadosEmpresa(const Context &c);
// The header's CNPJ with its check digits: throws Recusa naming the register it came from.
void confereCNPJEmpresa(const Context &c, const DadosEmpresa &d);

// The statement of the run's servants and its parameters (see the header comment).
struct ConsultaServidores {
    QString sql;
    QVariantMap parametros;
    QString coluna; // the column of the amount credited
};
ConsultaServidores consultaServidores(const Context &c, VarianteCredito v);
// The tables of that statement must exist: Recusa otherwise ("Mês não inicializado !!!", the 13th-salary table).
void verificaTabelasServidores(const Context &c, VarianteCredito v);
// Opens `q` on that statement. Throws Recusa when a table of the run is missing.
void abreServidores(sql::Query &q, const Context &c, VarianteCredito v);

// The same rows with only the personnel columns named (PESSOAL.<name>) and the amount credited, read
// straight from the result, without a dataset over it: a month's result is stored whole before its first
// row, so a generator that reads a few columns asks for no more. Per row the named columns as texts (a blank
// one empty) and the amount. Throws Recusa when a table of the run is missing.
class ServidoresDoCredito {
public:
    ServidoresDoCredito(const Context &c, VarianteCredito v, const QStringList &colunas);
    ~ServidoresDoCredito();
    qsizetype size() const;
    // Row `linha`'s column `coluna` (its place in `colunas`) and amount.
    QString texto(qsizetype linha, int coluna) const;
    double valor(qsizetype linha) const;

private:
    std::shared_ptr<sql::StoredRows> m_linhas;
    int m_colunas = 0;
    mutable std::vector<const char *> m_celulas;
    mutable qsizetype m_linha = -1; // the row m_celulas hold
    const char *celula(qsizetype linha, int coluna) const;
};

// A file written servant by servant: a servant's records go in only when the layouts hold every value of
// them; else he is left out, and the operator is told at the end (avisaFora, kind 4).
class EscritaPorServidor {
public:
    EscritaPorServidor(const QString &arquivo, int tamanho); // the file under its temporary name
    void grava(const files::Registro &r);                     // a record outside the servants'
    bool gravaServidor(const QString &servidor, const std::vector<const files::Registro *> &registros);
    void deixaFora(const QString &servidor, const QString &motivo);
    void fecha(const Context &c); // the file complete under its name, the progress idle
    void avisaFora() const;

private:
    TTorvanTXT m_txt;
    QStringList m_fora;
    std::vector<QString> m_linhas; // a servant's records, built before any is written
};

// Amounts: the value in cents, rounded half away from zero (every written form rounds first, so a detail
// and the total always agree); the total as the messages show it ("#,##0.00").
qint64 centavos(double valor);
QString totalEmReais(qint64 centavos);
// A DDMMYYYY text that names a real date.
bool dataValida(const QString &ddmmyyyy);

// Why a servant cannot be credited, empty when he can: CONTABANCO's bank (columns 1-3), agency (4-7) and
// account (9-19; 10-19 not all zeros, column 9 being some formats' mark) must each be present and digits
// only. A credit file never pays into bank, agency or account zero nor reduces a typed account to digits.
QString motivoSemCredito(const QString &contaBanco);

// The servants a credit file leaves out, named in its completion message with their net.
class ForaDoCredito {
public:
    void acrescenta(const QString &servidor, const QString &motivo, qint64 centavos);
    bool vazio() const { return m_linhas.isEmpty(); }
    int quantidade() const { return int(m_linhas.size()); }
    // "\n\nServidores não creditados (N, líquido total R$ ...):\n000012-3 ANA: conta não informada - líquido 987,65"
    QString texto() const;

private:
    QStringList m_linhas;
    qint64 m_total = 0;
};

// "Gerados = 2 RegistrosValor Total de = 1.234,56" (the pieces joined as they are) and, given the file
// written, its name and folder on lines of their own; without "Gerados = " when `semGerados`.
QString mensagemConclusao(int registros, qint64 totalCentavos, bool semGerados = false,
                          const QString &arquivo = QString());
// "\nArquivo: NOME\nPasta: PASTA" of a file written, for the completion messages of the generators.
QString ondeGravado(const QString &arquivo);

} // namespace krd::files::bank
