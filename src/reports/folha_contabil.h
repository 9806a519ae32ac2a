// The payroll sheet's accounting classification (accounting integration on, working years after 2006): every
// pay item of a servant's block classed by the accounting system's link table into budget / extra-budget
// earnings and deductions per account, and the accounting summary that follows each group summary.
//
//   krd::reports::ReferenciasContabeis r = krd::reports::carregaReferenciasContabeis(db, pasta, "01", "JAN",
//                                                                                   prefixo, "2007", true);
//   krd::reports::ClassificacaoContabil c(r);
//   c.Acumula_totais(linha, rescisao, "SALARIO", "K1");       // per printed item of the block
//   QStringList memo = krd::reports::compoeResumoContabil(c.tabelas, r, lotacao, true);   // per group
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace sql {
class Connection;
}

namespace krd::reports {

// A row of the accounting system's link table (<prefix>.240).
struct LigacaoItemContabil {
    QString CLASSIITEM, CDCEDPORCA, CDCERCORCA, CDCTAEXTRA;
};
// The family-allowance and maternity-pay accounts of a bond (<prefix>.180).
struct ContasVinculoContabil {
    QString CDCEDPSF, CDCTAEXTSF, CDCEDPSM, CDCTAEXTSM;
};
// An active event of the catalogue with its legal data (no extinction act registered).
struct EventoContabil {
    QString FLAGS, NATUREZA;
};

// What the classification and the accounting summary read, once per run. An accounting file missing from the
// database folder leaves its part absent (never the data of an earlier run).
struct ReferenciasContabeis {
    bool IntegracaoAtiva = false;
    QString Ano; // the working year: after "2006" the items are classified
    QHash<QString, EventoContabil> eventos;
    QHash<QString, QString> obsSetores;               // the month's departments: OBS by CODIGO
    QHash<QString, LigacaoItemContabil> ligacoes;     // by chaveLigacao()
    QHash<QString, ContasVinculoContabil> vinculos;   // by CDVINCULO
    QHash<QString, QString> orgaos;                   // KRDW9906: CODORGAO by department CODIGO
    // Names by code; nullopt when the file is not in the folder.
    std::optional<QHash<QString, QString>> Qry_140, Qry_150, Qry_160; // budget earnings, deductions, extra
    std::optional<QHash<QString, QString>> Qry_040;                   // organs: NMORGAO by CDORGAO
    std::optional<QHash<QString, QString>> Qry_060;                   // units: NMUNIDADE by CDORGAO + "|" + CDUNIDADE
    std::optional<QHash<QString, QString>> Qry_220;                   // CDPROJATIV by CDLOTACAO
    std::optional<QHash<QString, QString>> Qry_120;                   // NMPROJATIV by CDPROJATIV

    static QString chaveLigacao(const QString &lotacao, const QString &vinculo, const QString &item);
    bool classifica() const { return IntegracaoAtiva && Ano > QLatin1String("2006"); }
    // kind 0: the organ code of the department's secretaria; kind 1: the budget-unit code of the department.
    QString CodigoOrgaoUnidade(const QString &lotacao, int tipo) const;
};

// Reads the references of the month. With the integration off only the flag and the year are set. The
// accounting files are <prefixo> + ".120", ".140" ... in the database folder; a prefix that is not a plain
// name of letters and digits reads none of them.
ReferenciasContabeis carregaReferenciasContabeis(sql::Connection &db, const QString &pasta, const QString &entidade,
                                                 const QString &mes, const QString &prefixo, const QString &ano,
                                                 bool integracaoAtiva);

// One account of a class table with the value it gathered and its catalogue description.
struct ContaClassificada {
    QString CODIGO, DESCRICAO;
    double valor = 0;
};

// The class tables of the servants since the last accounting summary, in the order the accounts first came.
struct ClassificacaoFolha {
    QList<ContaClassificada> CDS_CLASSE_ECONOMICA_ORC;      // budget earnings
    QList<ContaClassificada> CDS_CLASSE_ECONOMICA_DESORC;   // budget deductions
    QList<ContaClassificada> CDS_CLASSE_ECONOMICA_EXT;      // extra-budget earnings
    QList<ContaClassificada> CDS_CLASSE_ECONOMICA_DESEXTRA; // extra-budget deductions
    QList<ContaClassificada> CDS_CLASSE_ECONOMICA_OUT;      // items of any other class
    void limpa() { *this = ClassificacaoFolha{}; }
    // No account in the four budget / extra-budget tables.
    bool semContas() const;
};

class ClassificacaoContabil {
public:
    explicit ClassificacaoContabil(const ReferenciasContabeis &r) : m_ref(r) {}

    // A fixed column of the servant row (`linha`: the selection's columns; `rescisao`: his termination row).
    // "VALEXTRAS" covers both overtime columns.
    void Acumula_totais(const QVariantMap &linha, const QVariantMap &rescisao, const QString &campo,
                        const QString &item);
    // An event slot of the servant row.
    void Acumula_totais_Criados(const QVariantMap &linha, const QString &evento, double valor);
    // The class letter, a blank and the account ("X X" when the link table has no row; " " with the
    // integration off); the value goes into its class table.
    QString Retorna_ClasseItem(const QVariantMap &linha, const QString &lotacao, const QString &vinculo,
                               const QString &item, double valor, const QString &natureza);
    void Acumula_ClasseEconomica(const QString &conta, const QString &classe, double valor, const QString &natureza);

    ClassificacaoFolha tabelas;
    QStringList mensagens; // "Item <..> Código INCORRETO."

private:
    QString natureza(const QString &codigo, bool *achado) const;
    const ReferenciasContabeis &m_ref;
};

// Whether each group summary is followed by the accounting summary: the integration on, and one department
// filtered, the report kind "RES_POR_SETOR" or the sheet by department.
bool imprimeResumoContabil(bool integracaoAtiva, bool filtroLotacao, const QString &lotacaoFiltrada,
                           const QString &tipoRelatorio, int tipoFolha);

// The accounting summary of the group whose department is `lotacao`: organ, unit and project, then the
// earnings and deductions per account and the net; every value counted once, under the table it entered.
// The class tables are emptied whether or not it prints. Empty when `imprime` is false.
QStringList compoeResumoContabil(ClassificacaoFolha &tabelas, const ReferenciasContabeis &r, const QString &lotacao,
                                 bool imprime);

} // namespace krd::reports
