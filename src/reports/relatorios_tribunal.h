// The court-of-accounts listings of the selected servants, grouped by department with the department's budget
// line ("DOT=" of its note) in the heading and the pages numbered within each department: the appointment acts
// (two arrangements), the personnel list with each department's count and salary sum, and the attendance
// sheet and absence listing. The remuneration items listing (files/itens_remuneracao.h) is built on the same
// base.
//
//   auto rel = std::make_shared<TRel_TCMSL>(empresa, "JANEIRO / 2024", dados);
//   rel->adiciona(linha);                   // one servant's columns, in department order
//   preview(*rel);
#pragma once

#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include "platform/dataset/memdataset.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kNomeacaoKind = "NOMEACAO";
inline constexpr const char *kNomeacao2Kind = "NOMEACAO2";
inline constexpr const char *kTcmslKind = "TCMSL";
inline constexpr const char *kFolhaFreq4Kind = "FOLHAFREQ4";
inline constexpr const char *kListFaltaConcKind = "LISTFALTACONC";

// The court's classification of a servant, from the letters of his PARAMTCM (characters 1 to 5: situation,
// form of entry, relation to the public service, legal regime, pension regime). A blank or a letter outside
// the column's table leaves that column blank; CALC_TIPOEXPED is never filled.
struct ClassificacaoTribunal {
    QString CALC_SITFUNC, CALC_FORMINGRESSO, CALC_RELSERVPUB, CALC_REGJURID, CALC_REGPREV, CALC_TIPOEXPED;
};
ClassificacaoTribunal classificacaoTribunal(const QString &paramTcm);

// An act's type "1".."4": "Ato", "Decreto", "Portaria", "Contrato"; any other value blank.
QString textoTipoAto(const QString &codigo);
// A legal basis' type "1".."4": "Lei Municipal", "Lei Estadual", "Lei Federal", "Decisão Judicial"; else blank.
QString textoTipoAmparo(const QString &codigo);
// The servant's school in CODESC: the first of its characters 1-3, 4-6 and 7-9 that is not blank.
QString codigoEscolaServidor(const QString &codesc);

// What the department listings read besides the servants: the report fields' tables, the departments' notes
// and the positions' descriptions.
struct DadosTribunal {
    DadosRelatorio relatorio;
    QHash<QString, QString> obsLotacoes; // department CODIGO -> OBS
    QHash<QString, QString> cargos2;     // second position CODIGO -> CARGO2
    static DadosTribunal carrega(sql::Connection &db, const QString &entidade, const QString &mes);
};

// A printed column: its caption, the field it shows, where it stands (x, and its line within the detail).
struct ColunaTribunal {
    QString titulo, campo;
    double x = 0, largura = 0;
    int linha = 0;
    bool direita = false;
};

// The base of the department listings: the heading (entity, month, title, secretaria, sector with its budget
// line, page within the department), the column captions, the department group and a detail of one or more
// lines.
class TRel_Tribunal : public TRel_Geral {
public:
    TRel_Tribunal(const QString &nome, const QString &titulo, const QString &empresa, const QString &mesAno,
                  DadosTribunal dados, const QList<ColunaTribunal> &colunas, const QStringList &outrosCampos = {},
                  bool paisagem = false);

    // One row: the columns by name; the report fields (CODSECRETARIA, CODSETOR, SECRETARIA, NOMEVINCULO,
    // LOOKNOMELOT, LookOBSLOT) are filled from LOTACAO and SISTEMA when the row does not bring them.
    void adiciona(const QHash<QString, QString> &valores);
    QString campo(const QString &nome) const;
    const DadosTribunal &dados() const { return m_dados; }

    ds::MemDataSet Qry_Pessoal;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabel18, *QRLabelSecretaria, *QRLabelSetor, *QRLabelNum_Pag;
    report::Band *ColumnHeaderBand1, *QRGroup1;
    CabecalhoAgrupado cabecalho;

    static constexpr double AlturaLinha = 12;

protected:
    // The element that shows a column (null for a column not printed).
    report::DBText *texto(const QString &campo) const { return m_textos.value(campo); }

private:
    void PageHeaderBand1BeforePrint();

    DadosTribunal m_dados;
    QStringList m_campos;
    QHash<QString, report::DBText *> m_textos;
};

// The appointment acts: each servant's entry act, legal basis, competition, swearing-in, re-entry act and
// court classification. TRel_Nomeacao2 lays the same out on a landscape page.
class TRel_Nomeacao : public TRel_Tribunal {
public:
    TRel_Nomeacao(const QString &empresa, const QString &mesAno, DadosTribunal dados, bool segundoModelo = false);
    // The row's columns with its classification and the registration and school captions: `trocaMatricula`
    // is the selection's swap of the registration, `cargoII` the settings' second position instead of the
    // school.
    static QHash<QString, QString> linha(const QVariantMap &servidor, const DadosTribunal &d, bool trocaMatricula,
                                         bool cargoII);
    static void run(kinds::Context &c, bool segundoModelo);
};

class TRel_Nomeacao2 : public TRel_Nomeacao {
public:
    TRel_Nomeacao2(const QString &empresa, const QString &mesAno, DadosTribunal dados)
        : TRel_Nomeacao(empresa, mesAno, std::move(dados), true)
    {
    }
};

// The personnel list by department: each department closes with its number of servants and the sum of their
// base salaries.
class TRel_TCMSL : public TRel_Tribunal {
public:
    TRel_TCMSL(const QString &empresa, const QString &mesAno, DadosTribunal dados);
    report::Band *QRFoorterBand;
    report::Label *QRLabelTotal, *QRLabelQtd;
    // Characters 34 to 40 of the position's description (blank when it is shorter).
    static QString nivelCargo(const QString &descricaoCargo);
    static void run(kinds::Context &c);

private:
    double m_soma = 0;
    int m_quantidade = 0;
};

// The month's attendance sheet: a page per servant with a line for each day.
class TRel_FolhaFreq4 : public TRel_Geral {
public:
    TRel_FolhaFreq4(const QString &empresa, const QString &mesAno, DadosTribunal dados);
    void adiciona(const QHash<QString, QString> &valores);
    ds::MemDataSet Qry_Pessoal;
    report::Label *QRLabelTitulo, *QRLabelEmpresa, *QRLabelmesano, *QRLabelSecretaria;
    static void run(kinds::Context &c);

private:
    DadosTribunal m_dados;
    QStringList m_campos;
};

// The absence listing: the servants of the selection with absences in the month, one line each.
class TRel_ListFaltaConc : public report::Report {
public:
    TRel_ListFaltaConc(const QString &empresa, const QString &mesAno);
    void adiciona(const QHash<QString, QString> &valores);
    ds::MemDataSet Qry_Faltas;
    report::Band *PageHeaderBand1, *DetailBand1, *PageFooterBand1;
    report::Label *QRLabel1, *QRLabel_Titulo;
    static void run(kinds::Context &c);
};

// The selected servants' rows of the month (personnel with payroll), ordered by department then name, each
// with the position's description (LOOK_NOMEFUNC); `extra` adds the servant's columns of another table read
// whole (by MATRICULA), such as the servants' court data.
QList<QVariantMap> servidoresPorLotacao(kinds::Context &c, const DadosTribunal &d,
                                        const QHash<QString, QVariantMap> &extra = {});
// The rows of a table as maps (columns in upper case): every row, or those of `texto` (a SELECT over the
// table with its parameters); none when the table does not exist.
QList<QVariantMap> linhasDaTabela(sql::Connection &db, const QString &tabela, const QString &texto = QString(),
                                  const QVariantMap &parametros = {});
// The rows of a folder table by MATRICULA (empty when the table does not exist).
QHash<QString, QVariantMap> linhasPorMatricula(sql::Connection &db, const QString &tabela);
// A value as the listings print it: a date as dd/mm/yyyy, anything else as its text, trimmed.
QString textoDoCampo(const QVariant &v);

// Registers the kinds above (with the selection).
void registerCourtListingKinds();

} // namespace krd::reports
