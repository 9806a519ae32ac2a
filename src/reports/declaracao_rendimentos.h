// The yearly income statement for income tax: per servant the year's taxable income, the social-security and
// municipal-pension contributions, alimony, income tax withheld, expense allowances, the 13th salary and other
// income, gathered month by month from the payroll of each month; and its text file, one 306-character line
// per statement (Windows-1252, CR LF).
//
//   std::array<MesDeclaracao, 12> meses;          // per month: acumulaMesDeclaracao(meses[m], folha, catalogo)
//   TotaisDeclaracao t = totaisDeclaracao(meses, p);
//   QByteArray linha = *linhaArquivoDeclaracao(d); // none when an amount does not fit its field
#pragma once

#include "reports/ficha_financeira.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

// One month of a servant (and of the registrations declared with it): sums of the payroll columns and of each
// event slot (positions 1-9 and 11-17 as slots[0..8] and slots[10..16]).
struct MesDeclaracao {
    std::array<SlotFicha, 17> slots;
    double SALARIO = 0, VALEXTRAS = 0, VALEXTRA1 = 0, VALADNOT = 0, POGIZ = 0, VALAULAS = 0, VALFALTAS = 0,
           INSS = 0, IRRF = 0, IMPOSTO = 0;
    int NUMDEPIR = 0; // income-tax dependants of the latest row added
    QString obsPessoal, obsFolha;
    bool encontrado = false;
};

// Adds a payroll row of the month into the month: sums, the row's OBS, the slot codes, and for codes the
// catalogue knows the values and the catalogue's fields.
void acumulaMesDeclaracao(MesDeclaracao &mes, const LinhaFolhaAno &folha, const QHash<QString, EventoDoCatalogo> &catalogo);
// Only the sums, the row's OBS and the dependants (the slots untouched), for a caller that reads the events itself.
void acumulaSomasMes(MesDeclaracao &mes, const LinhaFolhaAno &folha);
// The same of a row by column name in upper case.
void acumulaMesDeclaracao(MesDeclaracao &mes, const QVariantMap &folha, const QHash<QString, EventoDoCatalogo> &catalogo);

// The other registration of the same person after "#MAT2#" or "#MAT3#" in the personnel OBS (the 8 characters
// after the marker, trimmed); empty when there is none.
QString matriculaAgregada(const QString &obsPessoal, const QString &marcador);

struct TotaisDeclaracao {
    double tributavel = 0, inss = 0, imposto = 0, pensao = 0, irrf = 0, diarias = 0, decimo = 0, outros = 0,
           indenizacao = 0;
    QString nomesOutros; // the names of the "/OUTROS" events, once per month, ", " between them, "." at the end
};

struct ParametrosDeclaracao {
    double deducaoIRAP = 0;
    bool descontaMatriculasAgregadas = false; // CK_DescMatAgrg: the other registrations are not added
    std::optional<ValoresRescisao> rescisao;  // the servant's termination row (table 28), if any
    std::optional<double> decimoTerceiro;     // LIQUIDO13 + ADIANTA13 of the year's 13th-salary row, if any
};

TotaisDeclaracao totaisDeclaracao(const std::array<MesDeclaracao, 12> &meses, const ParametrosDeclaracao &p);

// A statement as the text file writes it.
struct LinhaDeclaracao {
    QString CGC, FONE, DESCRICAO, ENDERECO, CIDADE, UF; // the entity's
    QString CPF, NOME, MATRICULA;                        // the servant's
    double TOTALREMUNTOT = 0, TOTALINSS = 0, TOTALIMPOSTO = 0, TOTALPENSAO = 0, TOTALIRRF = 0, TOTALDIARIAS = 0,
           TOTALOUTROS = 0, TOTAL13 = 0;
};

// The 306-character line with CR LF, in Windows-1252; none when an amount is negative or 1,000,000.00 or more
// (it would not fit its 8 digits and would shift the rest of the line).
std::optional<QByteArray> linhaArquivoDeclaracao(const LinhaDeclaracao &d);

struct ResultadoArquivoDeclaracao {
    bool gravado = false;
    QString mensagem;         // why nothing was written ("" when already told or the operator declined)
    QStringList recusados;    // registrations left out because an amount does not fit
    int linhas = 0;
};

// Writes the statements into `pasta`/`nomeArquivo` (a plain file name, no folder part) under a temporary name
// renamed at the end, one line per registration (a registration prepared again replaces its earlier line, in
// its first place). Statements whose amounts do not fit are left out and listed. The file is one the operator
// names (common/arquivo_operador.h): never inside `pastaBanco`, an existing one replaced only after he confirms.
ResultadoArquivoDeclaracao gravaArquivoDeclaracao(const QString &pasta, const QString &nomeArquivo,
                                                  const QList<LinhaDeclaracao> &declaracoes,
                                                  const QString &pastaBanco);

} // namespace krd::reports

namespace krd::reports {

inline constexpr const char *kIncomeStatementKind = "DECLARACAO_RENDIMENTOS";

// A servant as the selection chose it.
struct ServidorDeclaracao {
    QString MATRICULA, NOME, CPF;
};

// The year's statement of a servant from the year's tables: each month the servant's own payroll row and,
// unless declared apart, the rows of the registrations after "#MAT2#" and "#MAT3#" of that month's personnel
// OBS.
TotaisDeclaracao declaracaoDoServidor(const TabelasDoAno &tabelas, const QString &matricula,
                                      ParametrosDeclaracao p);

// The paying source every statement names: the entity's name and CNPJ, the person responsible for the
// information and the place and date of the statement.
struct FontePagadora {
    QString nome, cnpj, responsavel, localData;
};

// One statement a page: the payer's name, CNPJ and year head the page, the servant's figures follow, and the
// responsible person with the place and date close it.
class TRel_DecRendimentos : public TRel_Geral {
public:
    TRel_DecRendimentos(const FontePagadora &fonte, const QString &ano);
    ~TRel_DecRendimentos() override;
    void adiciona(const ServidorDeclaracao &s, const TotaisDeclaracao &t, double diariasDaSelecao);
    report::Label *QRLabelTitulo, *QRLabelNOME_EMP, *QRLabelCNPJ_EMP, *QRLabelResp, *QRLabelData;
    report::Memo *QRMemoDeclaracao;

    // Reads the selected servants and the year's month tables, previews the statements and, when asked,
    // writes the text file.
    static void run(kinds::Context &c);

private:
    std::unique_ptr<ds::MemDataSet> m_dados;
    QList<QStringList> m_blocos;
};

} // namespace krd::reports
