// The record search dialogs of the registry: departments, positions, occupations (CBO) and servants. All
// four work the same way (TFrm_LocalizarRegistro) and differ only in their table, columns, search fields and
// where the chosen key goes.
//
//   TFrm_LocalizarFuncionario busca(cadPessoal);
//   busca.Tag = 0;                   // 0: the employee record's MatriculaLocalizada (see entregaSelecao)
//   busca.exec();
//   busca.Localizada;               // the chosen key; empty when nothing was chosen
//
// The browse page lists the whole table (the department dialog restricts it) and moves to the first row
// whose name or code begins with the typed text, whatever the case. The search page lists the rows whose
// columns contain the texts typed in its fields: every typed text travels as a bound LIKE pattern,
// upper-cased and with its own "%", "_" and "!" escaped, so a quote or a percent sign typed by the operator
// is looked for as such and never becomes statement text. The month tables are those of the working month.
#pragma once

#include "ui/base/localizar_cadastro.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QLineEdit;

namespace sql {
class Query;
}

namespace krd {

// A field of the search page: its edit, the column it searches and whether the column is a code (compared
// as stored) or a name or document (compared upper-cased). A code typed to the column's whole width (`largura`)
// can only be contained in a value equal to it: it is compared whole, which the key index answers.
struct CampoPesquisa {
    QString edit;
    QString coluna;
    bool codigo = false;
    int largura = 0;
};

// What tells one search dialog from another.
struct DescricaoPesquisa {
    QString tabela; // file name or template ("KRDDXX06.MMM"); the alias is the name before the dot
    QStringList colunas;
    QString colunaNome;   // browse item 0
    QString colunaCodigo; // browse item 1
    QList<CampoPesquisa> campos;
    QString ordem; // order of the search result
    QString rotuloContagem;
    int digitosContagem = 3;
    // EditPesquisa by name and by code: length and width; 0 leaves it as it is.
    int tamanhoNome = 0, larguraNome = 0, tamanhoCodigo = 0, larguraCodigo = 0;
};

// A statement with its bound values, by parameter name.
struct Consulta {
    QString sql;
    QList<std::pair<QString, QString>> parametros;
};

// The LIKE pattern that finds `texto` anywhere, as typed but upper-cased; used with ESCAPE '!'.
QString PadraoContem(const QString &texto);
// The same, for a value that begins with `texto`.
QString PadraoInicio(const QString &texto);

// The search statement for the texts of the search fields (in the order of d.campos; empty ones add no
// condition).
Consulta MontaPesquisa(const DescricaoPesquisa &d, const QStringList &textos);

// The count label: "Total de Cargos Localizados: 003".
QString TextoContagem(const DescricaoPesquisa &d, int quantidade);

// The four descriptions.
const DescricaoPesquisa &PesquisaLotacoes();
const DescricaoPesquisa &PesquisaCargos();
const DescricaoPesquisa &PesquisaCBO();
const DescricaoPesquisa &PesquisaFuncionarios();

} // namespace krd

class TFrm_LocalizarRegistro : public TFrm_LocalizarCadastro {
    Q_OBJECT
public:
    TFrm_LocalizarRegistro(const krd::DescricaoPesquisa &descricao, sql::Query *consulta,
                           QWidget *parent = nullptr);

    int Tag = 0;
    // The key of the row chosen; empty while nothing was chosen.
    QString Localizada;

    const krd::DescricaoPesquisa &descricao() const { return m_descricao; }
    sql::Query *consulta() const { return m_consulta; }
    // The edit of a search field, by name ("edNOME", "ed_CBO" ...).
    QLineEdit *campo(const QString &nome) const;

    // The browse list (showing, the radio group, entering the browse page).
    void carregaLista(bool dimensiona);
    void EditPesquisaChange();
    void Btn_PesquisarClick() override;

protected:
    void showEvent(QShowEvent *event) override;
    void entregaSelecao() override;
    // A condition of the browse list, with its bound values (the department dialog's restriction).
    virtual krd::Consulta restricaoLista() const { return {}; }
    // Called after a search opened its result.
    virtual void aposPesquisa() {}
    // The key of the current row.
    QString chaveAtual() const;
    virtual QString colunaChave() const { return m_descricao.colunaCodigo; }
    // Enter in a search field runs the search.
    void pesquisaComEnter(QLineEdit *edit);
    // The showing also empties and sizes EditPesquisa (the servants' dialog).
    bool m_dimensionaAoMostrar = false;

private:
    void abre(const krd::Consulta &c);

    krd::DescricaoPesquisa m_descricao;
    sql::Query *m_consulta;
    QList<QLineEdit *> m_campos;
};

class TFrm_LocalizarLotacao : public TFrm_LocalizarRegistro {
    Q_OBJECT
public:
    explicit TFrm_LocalizarLotacao(QWidget *parent = nullptr);
    bool ListarSetores = false;
    QString PrefixoSecretaria;

protected:
    krd::Consulta restricaoLista() const override;
};

class TFrm_LocalizarCargos : public TFrm_LocalizarRegistro {
    Q_OBJECT
public:
    explicit TFrm_LocalizarCargos(QWidget *parent = nullptr);
};

// The chosen CBO also goes into the position being edited (DM_Cad->ApolloTabCargosDOS), and the occupation
// query is closed.
class TFrm_LocalizarCBO : public TFrm_LocalizarRegistro {
    Q_OBJECT
public:
    explicit TFrm_LocalizarCBO(QWidget *parent = nullptr);

protected:
    void entregaSelecao() override;
    QString colunaChave() const override { return QStringLiteral("CBO"); }
};

// Tag 0: the employee record's MatriculaLocalizada; 6 and 7: its second and third registration edits
// (EditMAT2, EditMAT3); the other tags leave the key in Localizada for their opener.
class TFrm_LocalizarFuncionario : public TFrm_LocalizarRegistro {
    Q_OBJECT
public:
    explicit TFrm_LocalizarFuncionario(QWidget *parent = nullptr);
    // Enter in Ed_MATRICULA or ed_PISPASEP: the registration completed, then the search.
    void completaMatriculaEPesquisa();

protected:
    void entregaSelecao() override;
    void aposPesquisa() override;
};

namespace krd {
// Whether a servant's row of the search list is painted as dismissed.
bool LinhaDemitida(const QString &obs);
// Installs the position, occupation and department searches for the maintenance windows
// (registry/localizadores.h): each shows its dialog modally over the window that asks.
void instalaLocalizadores();
} // namespace krd
