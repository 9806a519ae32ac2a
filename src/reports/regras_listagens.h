// The computations of the employee listings, the event listing, the attendance sheets and the vacation
// reports that need no report: each takes plain values and gives the texts those reports print.
#pragma once

#include "selection/opcoes_listagens.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace krd::reports {

// The birthday listing's age column: the calendar age in years with the fraction of the year under way
// (a birthday not reached yet this year counts nothing of it), or REMUNTOT when the remuneration is chosen;
// nothing when neither.
std::optional<double> idadeAniversario(const QDate &nascimento, double remuntot, bool idade, bool remuneracao,
                                       const QDate &hoje);

// The FGTS listing's position name split into its name (characters 1-33) and reference (34-40).
struct FuncaoReferencia {
    QString funcao, referencia;
};
FuncaoReferencia funcaoEReferencia(const QString &nomeFuncao);

// The event listing's value and quantity of one row: `coluna` gives a column of the row by name.
struct ValorItem {
    QString valor, quantidade;
};
ValorItem valorItemListagem(const std::function<QVariant(const QString &)> &coluna,
                            const selection::OpcoesListagens &o);
// The department-and-school caption: "001.002 012-ESCOLA X" (the first school code that is not blank).
QString calcNovoCampo(const QString &lotacao, const QString &codesc, const QHash<QString, QString> &escolas);

// The employee's current vacation row (the last of his rows in the vacations table), if any.
struct FeriasAtuais {
    bool existe = false;
    QDate AQUIS2, GOZO1, GOZO2;
};

// The vacation listing's period text (option 0 the period, 1 the admission date).
QString periodoListaFerias(const QDate &admissao, const FeriasAtuais &ferias, int opcao);

// The attendance sheet of one employee: the 31 day captions and the notes.
struct EntradaFolhaFreq {
    bool marcaFerias = false;    // CheckBoxFerias
    QStringList diasDoMes;       // MemoFeriado
    QString mesFolhaFreq;        // "JAN".."DEZ"
    QString numeroMesFolhaFreq;  // "01".."12"
    QString anoTrabalho;         // the working year
    QString anoLimite;           // ComboBoxAno: periods ending that year or earlier are left out
    QDate admissao;
    FeriasAtuais ferias;
};
struct FolhaFreqCalculada {
    std::array<QString, 31> dias;
    std::optional<QStringList> observacoes; // empty: the notes are left as designed
};
FolhaFreqCalculada folhaFrequencia(const EntradaFolhaFreq &e);

// The vacation calculation of one employee. A month holds its payroll row, if the employee had one.
struct MesCalcFerias {
    bool temLinha = false;
    double VALEXTRAS = 0, VALEXTRA1 = 0, VALADNOT = 0, POGIZ = 0, VALAULAS = 0;
    std::array<QString, 9> cod;
    std::array<double, 9> valor{};
};
struct CalcFerias {
    QStringList linhas;
    double soma = 0;
};
// `catalogo`: the codes of the event catalogue (an event missing from it counts 0); N is at least 1.
CalcFerias calculaFerias(const std::vector<selection::ItemCalcFerias> &itens, const std::array<MesCalcFerias, 12> &meses,
                         int N, const QSet<QString> &catalogo);
// The averaging note of the sheet's header.
QString notaMediaFerias(int N);

} // namespace krd::reports
