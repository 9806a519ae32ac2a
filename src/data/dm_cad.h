// TDM_Cad: the datasets of the maintained records and what happens on their life-cycle events.
//
// The maintenance windows, the login, the calculation and the closing reach these datasets through DM_Cad:
// they set the SQL text (or the table name), open, move, edit and close them. The module itself only
// re-points the details that follow a master (the agreements of a bank agency, the payroll row of a vacation
// month) and gives every query a default text on its own table, which a window may replace.
//
//   TDM_Cad cad(db);                       // db: the session's connection (DB_KRD)
//   cad.Qry_Bancos.open();                 // the agreements of the first agency open with it
//   cad.Qry_Bancos.remove(); cad.Qry_Bancos.tag = 1;
//   cad.Qry_Bancos.close();                // packs KRDD9911.DBF, the mark goes back to 0
//
// Data fields are made from the columns of whatever a dataset reads; the translations of coded columns, the
// masks and formats are attached when the dataset opens (calculated fields are defined once, here). Table
// templates ("KRDDXX01.MMM") in a query's text are expanded by Frm_Principal->AjustaNomeTabelas when it
// opens.
#pragma once

#include "platform/dataset/datasource.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace xbase {
class SequenceLock;
}

class TDM_Cad {
public:
    explicit TDM_Cad(sql::Connection &db);
    ~TDM_Cad();
    TDM_Cad(const TDM_Cad &) = delete;
    TDM_Cad &operator=(const TDM_Cad &) = delete;

    sql::Connection &DB_KRD;

    // Management and budget units typed in the departments window (seven digits or blank). For entities of
    // "PA" the organ-data post writes them into NUMCONTAB; every organ-data post empties them.
    QString ValorUG;
    QString ValorUO;
    // NUMCONTAB of an entity of "PA": "UG=" + ug (ug alone when blank) + " UO=" + uo (a blank and uo when
    // blank).
    static QString MontaNumContab(const QString &ug, const QString &uo);

    // ---- Update objects ----
    sql::UpdateSql Upd_Pessoal, Upd_Cargos, Upd_Lotacoes, Upd_Eventos, Upd_Ferias, Upd_Afastamento,
        Upd_Diarias, Upd_ItemRemuneratorio, Upd_Cliente, Upd_Rescisao, Upd_Cursos, Upd_Bancos, Upd_Convenios,
        Upd_Localidade, Upd_Decimo;

    // ---- Queries on DB_KRD ----
    sql::Query Qry_ConsultaPessoal; // month's 01 with department, position and second-position names
    sql::Query Qry_Pessoal;         // KRDW9915.DBF; cached, written at each post
    sql::Query Qry_Auxiliar;        // scratch
    sql::Query Qry_ConsultaCargos;
    sql::Query Qry_ConsultaLotacoes;
    sql::Query Qry_Cargos;   // KRDW9905.DBF
    sql::Query Qry_Lotacoes; // KRDW9906.DBF
    sql::Query Qry_ConsultaEventos;
    sql::Query Qry_Eventos; // KRDW9910.DBF
    sql::Query Qry_Ferias;  // KRDDXX16.DBF
    sql::Query Qry_ConsPessoal;
    sql::Query Qry_Afastamento; // KRDW9917.DBF
    sql::Query Qry_Diarias;     // KRDW9927.DBF
    sql::Query Qry_ItemRemuneratorio;
    sql::Query Qry_Cliente;
    sql::Query Qry_Rescisao;
    sql::Query Qry_Cursos;
    sql::Query Qry_Folha;        // one payroll row of the working month; cached, written at each post
    sql::Query Qry_folhasFerias; // the payroll row of the current vacation's month
    sql::Query Qry_Bancos;       // KRDD9911.DBF; cached, written at each post
    sql::Query Qry_ConsBancos;
    sql::Query Qry_Convenios; // KRDW9940.DBF of the current bank agency; cached, written at each post
    sql::Query Qry_Localidade;
    sql::Query Qry_Decimo;
    ds::DataSource Ds_Rescisao;

    // ---- Tables of the database folder (record by record) ----
    ds::Table Tab_UsuariosDos, Tab_UsuariosWin;
    ds::Table ApolloTabPessoalDOS, ApolloTabLotacaoDOS, ApolloTabEventosDOS, ApolloTabCargosDOS;
    ds::Table ApolloQry_Eventos; // KRDW9910.DBF
    ds::Table Tab_Dependentes;
    ds::Table ApolloTabINSS, ApolloTabIRRF, ApolloTabValMes, ApolloTabPrev;
    ds::Table ApolloTabFolhaDOS;
    ds::Table Tab_RescisaoDOS;
    ds::Table A, B, C, D, E, F, G_A_L, M_A_Z;

    // One row each with the month's brackets and reference values (filled by the tax-table loading).
    ds::MemDataSet CDS_TabIRRF, CDS_TabINSS, CDS_TabPrev, CDS_TabValMes;

    // Points every table of the module at the database folder (tables with no folder take
    // Frm_Principal->PastaDados() when they open).
    void setPastaDados(const QString &pasta);
    // The working month changed: every query and table is closed, to reopen on the new month when next used.
    void segueMes();

    // ---- Routines ----

    // Removes the deleted records of a table opened exclusively, leaving it open. Throws ds::Error "A Tabela
    // deve estar Aberta para Compactação" (not open), "A Tabela deve estar aberta em modo exclusivo para
    // compactação" (not exclusive) or "Table must be either of Paradox or dBASE type to pack" (not a table);
    // the table is then left as it was.
    void CompactarTabela(ds::DataSet &tabela);
    // MAX of `coluna` in the file `tabela` of DB_KRD; the integer 0 when there is no non-null value. Both are
    // program constants (a column name that is not a plain identifier throws ds::Error). Query failures
    // propagate.
    QVariant MaiorValor(const QString &tabela, const QString &coluna);
    // Whether a row of `tabela` has every column equal to its value; the values are bound, never written into
    // the text.
    using Condicoes = QList<std::pair<QString, QVariant>>;
    bool ContarRegistros(const QString &tabela, const Condicoes &condicoes);

    // ---- What the employee window shows of the current dependant ----
    // True while the window's dependant source edits or inserts (the ages are then left alone).
    std::function<bool()> dependenteEmEdicao;
    // Receive the age at which the dependant leaves the family allowance / the income-tax deduction.
    std::function<void(const QString &idade)> mostraIdadeSF;
    std::function<void(const QString &idade)> mostraIdadeIR;

    // ---- What the checks read of the employee window (unset while it is closed) ----
    // ed_MATRICULA: the registration of the employee being edited (a dependant's MATRICULA).
    std::function<QString()> matriculaFuncionario;
    // EditIdadeSF / EditIdadeIR: the age limits typed for the dependant being posted.
    std::function<QString()> idadeSF;
    std::function<QString()> idadeIR;

    // Edit_PercAdianta of the employee window: the 13th-salary advance percentage as the operator typed it,
    // and whether it can be typed in. The module sets both when the 13th row opens, enters editing and is
    // posted, then calls percentualAdiantamentoAlterado; the window writes the text as the operator types.
    QString PercentualAdiantamento;
    bool PercentualAdiantamentoEditavel = false;
    std::function<void()> percentualAdiantamentoAlterado;

    // Loads CDS_TabINSS and CDS_TabIRRF for the working month (installed by the payroll layer); the 13th
    // salary's post calls it before it reads the ceiling and the brackets. May stop with a message.
    std::function<void()> carregaTabelasTributos;

    // ---- Checks and completions before a maintained record is written or removed ----
    // A refusal shows its message, puts the focus on the column in fault, then Frm_Principal's
    // AposErroValidacao ends the post or delete (ds::Abort); the record keeps its state and values.
    void Qry_BancosBeforePost(ds::DataSet &d);
    void Qry_BancosBeforeDelete(ds::DataSet &d);
    void Qry_ConveniosBeforePost(ds::DataSet &d);
    void Qry_DiariasBeforePost(ds::DataSet &d);
    void Tab_DependentesBeforePost(ds::DataSet &d);
    void Qry_FeriasBeforePost(ds::DataSet &d);
    void Qry_FeriasBeforeDelete(ds::DataSet &d);
    void Qry_AfastamentoBeforeDelete(ds::DataSet &d);
    // The 13th-salary row.
    void Qry_DecimoCalcFields(ds::DataSet &d);
    void Qry_DecimoAfterOpen(ds::DataSet &d);
    void Qry_DecimoAfterEdit(ds::DataSet &d);
    void Qry_DecimoBeforePost(ds::DataSet &d);

private:
    struct Modelo {
        QString modelo;    // the text with templates
        QString expandido; // what it gave at the last open
        QString expande(const QString &atual);
    };

    void criaConsultas();
    void ligaValidacoes();
    void liberaSequenciaConvenios();
    void mostraPercentual(const QString &texto, bool editavel);
    void criaTabelas();
    void ligaEventos();
    void ligaCamposCodificados();
    void compactaAoFechar(sql::Query &consulta, const QString &arquivo);
    void reabreConsultasDe(const QString &arquivo, const sql::Query *exceto);
    void abreFolhaDasFerias();
    void abreConvenios();
    QList<sql::Query *> consultas();
    QList<ds::Table *> tabelas();

    QHash<const void *, Modelo> m_modelos; // by dataset, or by statement of an update object

    // Held from the check of a new agreement until its row is in the file: no other workstation takes the
    // same IDSEQ or adds the same agreement meanwhile.
    std::unique_ptr<xbase::SequenceLock> m_sequenciaConvenios;
    // The daily allowance being changed, as stored (its own row is not a duplicate of itself).
    QVariant m_diariaMatricula, m_diariaEmpenho;
    // The 13th row as it entered editing: the advance is taken again only when one of its inputs changed.
    struct DecimoLido {
        bool valido = false;
        double salario1 = 0;
        double avos1 = 0;
        QString percentual;
    } m_decimoLido;
};

// The module of the session (nullptr before it exists).
extern TDM_Cad *DM_Cad;
