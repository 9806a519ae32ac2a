// The servants' dependants: the listing of servants with their dependants (TRel_ListDependentes), the
// declaration of dependants with their standing for family allowance and income tax (TRel_Dependentes), the
// declaration for income tax with the servant's address (TRel_Dependent_IR), the codes they print decoded,
// and the query of the month's servants with their complement and one row per dependant.
//
//   auto q = krd::reports::consultaDependentes(state, db, ambiente, opcoes);   // q.sql, q.parametros
//   krd::reports::LinhaDependente l = krd::reports::linhaDependente(row);      // the decoded captions
//   // kinds "LIST_DEPENDENTES", "DEC_DEPENDENTES", "DEC_DEPENDENTES_IR"
#pragma once

#include "kinds/consulta_selecao.h"
#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace ds {
class MemDataSet;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kDependantsListKind = "LIST_DEPENDENTES";
inline constexpr const char *kDependantsDeclarationKind = "DEC_DEPENDENTES";
inline constexpr const char *kDependantsTaxDeclarationKind = "DEC_DEPENDENTES_IR";

// The captions of the servant's and the dependant's codes (empty for any other code).
QString CALCESTCIVEL(const QString &estcivil);
QString CALCESCOLARIDADE(const QString &grinstr);
QString CALCSEXO(const QString &sexo);
QString CALCNACIONALIDADE(const QString &brasileiro);
// The kinship from character 40 of the dependant's name.
QString CALCPARENTESCO(const QString &nomedep);
// The dependant's standing from DEPSF and DEPIR (a null counts as false; both false: one blank).
QString CALCSIT_DEP(const QVariant &depsf, const QVariant &depir);
// The record card's variant: both null print nothing, both false (at least one not null) "FORA DE FAIXA ".
QString CALCSIT_DEPFicha(const QVariant &depsf, const QVariant &depir);
// The street (characters 1-30) and the house number (31-35) of ENDERECO.
QString ruaDoEndereco(const QString &endereco);
QString numeroDoEndereco(const QString &endereco);

// The caption and column of the servant's document the declaration shows, by the option's text; false for
// any other text (the design's own is kept).
struct DocumentoDeclaracao {
    QString legenda, coluna;
};
bool documentoDeclaracao(const QString &opcao, DocumentoDeclaracao *d);

struct OpcoesConsultaDependentes {
    bool somenteComDependentes = true; // inner join (false: servants without dependants have one row)
    bool ordemLotacao = true;          // ORDER BY LOTACAO,NOME (else by name and registration, always)
    QString condicaoDependentes;       // an extra condition beginning with "and", or empty
    const char *pergunta = "Existe Seleção Individual, Continuar?";
};

struct ConsultaDependentes {
    QString mensagem; // a stop (message kind 4); empty when the query was made
    QString pergunta; // a yes/no question to answer before the query is used
    QString sql;
    QVariantMap parametros;
    bool ok() const { return mensagem.isEmpty(); }
};

// The month's servants (personnel table of ComboBoxMes, alias PESSOAL) left-joined with their complement and
// joined with their dependants, restricted by the selection's own pieces on the personnel columns (the
// payroll-side pieces are left out: the payroll table is not in this query) or by the typed registrations.
ConsultaDependentes consultaDependentes(selection::SelectionState &s, sql::Connection &db,
                                        const kinds::AmbienteSelecao &a, const OpcoesConsultaDependentes &o);

// The rows of the query, column names in upper case (repeated names as the dialect names them: OBS, OBS_1,
// OBS_2).
QList<QVariantMap> linhasConsulta(sql::Connection &db, const QString &sql, const QVariantMap &parametros);

class TRel_DependentesBase : public TRel_Geral {
public:
    enum class Forma { Listagem, Declaracao, DeclaracaoIR };
    TRel_DependentesBase(Forma forma, const DadosRelatorio &dados);
    ~TRel_DependentesBase() override;

    void adiciona(const QVariantMap &linha);
    int quantidade() const { return int(m_linhas.size()); }
    // The caption and column of the servant's document (declaration only).
    void documento(const DocumentoDeclaracao &d);

    int EspessuraLinhas = 1; // 2 for a laser printer
    report::Band *QRGroup1, *GroupFooterBand1;
    report::Label *QRLabelEmpresa, *QRLabelData, *QRLabelTitulo, *QRLabelNome, *QRLabelMatricula,
        *QRLabelDadosPessoais, *QRLabelLotacao, *QRLabel15 = nullptr, *QRDBText5 = nullptr,
                                                *QRLabelEndereco = nullptr, *QRLabelnUMERO = nullptr,
                                                *QRLabelAss = nullptr;
    report::Label *QRLabelNomeDep, *QRLabelNascDep, *QRLabelParentesco, *QRLabelSituacao;
    report::Shape *QRShape10 = nullptr, *QRShape12 = nullptr, *QRShapeLinha1 = nullptr,
                  *QRShapeLinha2 = nullptr;

protected:
    void QuickRepBeforePrint();
    void QRGroup1BeforePrint();
    void DetailBand1BeforePrint();
    const QVariantMap &atual() const;

    Forma m_forma;
    DadosRelatorio m_dados;
    std::unique_ptr<ds::MemDataSet> m_indice;
    QList<QVariantMap> m_linhas;
    QString m_colunaDocumento = QStringLiteral("IDENTIDADE");
};

class TRel_ListDependentes : public TRel_DependentesBase {
public:
    explicit TRel_ListDependentes(const DadosRelatorio &d) : TRel_DependentesBase(Forma::Listagem, d) {}
};
class TRel_Dependentes : public TRel_DependentesBase {
public:
    explicit TRel_Dependentes(const DadosRelatorio &d) : TRel_DependentesBase(Forma::Declaracao, d) {}
};
class TRel_Dependent_IR : public TRel_DependentesBase {
public:
    explicit TRel_Dependent_IR(const DadosRelatorio &d) : TRel_DependentesBase(Forma::DeclaracaoIR, d) {}
};

// The selection window's commands.
void GerarDecDependentes(kinds::Context &c);
void GerarDecDependent_IR(kinds::Context &c);
void GerarListDependentes(kinds::Context &c);

} // namespace krd::reports
