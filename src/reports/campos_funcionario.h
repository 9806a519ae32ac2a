// What the employee reports share: the report employee fields every employee query carries (the two halves
// of the department code, the secretaria's name, the bond's name), the filter description that titles the
// listings, the grouped listing header (by department, by school or general, pages numbered per group) and
// the employee sheet header (registration, bank account masks, schools). Each report keeps its own variant;
// the variants are named here so one implementation serves them all.
//
//   auto dados = krd::reports::DadosRelatorio::carrega(db, entidade, "JAN");
//   auto c = krd::reports::camposFuncionario(lotacao, sistema, dados);          // c.SECRETARIA ...
//   krd::reports::CabecalhoAgrupado cab;                                        // one per report run
//   auto l = cab.antesDaPagina(ordem, linha, descricao, filtro, dados, VarianteCabecalho::Comparece);
#pragma once

#include "selection/estado_selecao.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <array>

namespace sql {
class Connection;
}

namespace krd::reports {

// The tables the employee fields and headers read: the month's departments, the schools, the entity's bond
// names and notes, and the dismissals.
struct DadosRelatorio {
    QHash<QString, QString> lotacoes;    // department CODIGO -> DESCRICAO
    QHash<QString, QString> cargos;      // position CODIGO -> CARGO
    QHash<QString, QString> escolas;     // school CODIGO -> ESCOLA
    std::array<QString, 9> nomesVinculo; // NOMEVINC1 .. NOMEVINC9 of the entity
    QString nomeEntidade;                // DESCRICAO of the entity
    QString obsEntidade;                 // OBS of the entity (markers such as "#MAT=00#")
    QString nomeImpost;                  // NOMEIMPOST: the entity's own pension fund
    QString textoEntidade;               // TEXTO of the entity (tags such as "[DES_IR_AP]")
    struct Demissao {
        QDate data;
        QString codigo, causa;
    };
    QHash<QString, Demissao> demissoes; // by MATRICULA

    // Reads them for the entity and the month code ("JAN" ...). Tables that do not exist leave their part
    // empty.
    static DadosRelatorio carrega(sql::Connection &db, const QString &entidade, const QString &mes);
};

// The extended event slots 11-17 (COD, PERC, TEMPO, QUANT, VALOR) of the month's payroll by MATRICULA, for the
// installations whose payroll table has them; none when the month's payroll does not exist.
QHash<QString, QVariantMap> eventosEstendidosDoMes(sql::Connection &db, const QString &entidade, const QString &mes);

// How a report form varies the fields.
enum class VarianteCampos {
    Padrao,
    SecretariaComZeros, // CODSECRETARIA is the secretaria part + "000" ("001000")
    VinculoComDigito,   // NOMEVINCULO is the bond digit, "-" and the name ("3-" + NOMEVINC3)
    SemVinculo,         // no NOMEVINCULO
};

struct CamposFuncionario {
    QString CODSECRETARIA, CODSETOR, SECRETARIA, NOMEVINCULO;
};

// The report employee fields of one row. The secretaria is the department row of the secretaria part + "000"
// (exact match), empty when there is none; the bond name is NOMEVINC of SISTEMA "1".."9", empty otherwise.
CamposFuncionario camposFuncionario(const QString &lotacao, const QString &sistema, const DadosRelatorio &d,
                                    VarianteCampos v = VarianteCampos::Padrao);

// The filter description of the selection's filters: department, " " school, "-" position, then each mark
// filter as "-(" + operator + ")" + its label. `tracoNaLotacao`: the department part starts with "-".
QString descricaoFiltro(const selection::FiltroSelecao &f, bool tracoNaLotacao = false);

// How a listing varies the grouped header.
enum class VarianteCabecalho {
    Padrao,                // vacation listing
    EscolaDaPrimeiraBusca, // salary listing: the whole-secretaria setor line takes the first search's school
    SemTesteDeBranco,      // account listing: the second school search runs on a blank code too
    Critica,               // as the salary listing, and the general order keeps the band height
    Comparece,             // attendance list (see antesDaPagina)
};

// The columns of the current row the grouped header reads.
struct LinhaAgrupada {
    QString LOTACAO, CODESC, LOOKNOMELOT;
    CamposFuncionario campos;
};

// The grouped listing header: the remembered group key and the page counter of one report run.
struct CabecalhoAgrupado {
    QString chave;
    int contador = 0;

    struct Legendas {
        QString secretaria, setor, numPag;
        double alturaBanda = -1;       // the page header's new height; -1 leaves it
        bool numPagInalterado = false; // the page-number label keeps its caption
    };
    // Before each page header: order 0 by department, 1 by school, 2 general (any other: both lines empty
    // and, in the attendance list, the page number unchanged).
    Legendas antesDaPagina(int ordem, const LinhaAgrupada &linha, const QString &descricaoFiltro,
                           const selection::FiltroSelecao &f, const DadosRelatorio &d, VarianteCabecalho v);
};

// The registration printed for an employee: characters 2-6 of MATRICULA when the entity's OBS holds
// "#MAT=00#", else MATRICULA, or CODIGOFUN with the swap switch on.
QString textoMatricula(const QString &matricula, const QString &codigofun, const QString &obsEntidade,
                       bool trocaMatricula = false);

// An edit mask applied to a value the way the class library's FormatMaskText does ("0000\-0;0;_": the value
// holds no literals, the mask inserts them; missing characters print as the blank character).
QString formataMascara(const QString &mascara, const QString &valor);

// CONTABANCO (bank 3, agency 5, account 12, run together), each part trimmed and masked: "000;0;_",
// "0000\-0;0;_", "00000000000\-0;0;_".
struct ContaBancaria {
    QString banco, agencia, conta;
};
ContaBancaria contaBancaria(const QString &contabanco);
// The other documents' account texts: characters 12-20 trimmed through "00000000\-0;0;_" (payroll and
// 13th-salary sheets), and the whole CONTABANCO through "000.0000-0*00000000000\-0;0;_" (bank lists, payslip).
QString contaCorrenteCurta(const QString &contabanco);
QString contaBancoCompleta(const QString &contabanco);
// Paid in cash or by cheque: CONTABANCO empty (null) or twenty zeros.
bool semContaBancaria(const QString &contabanco);

// The employee sheet header: one per report run (remembers the registration for the page number).
struct CabecalhoFicha {
    QString matriculaAnterior;
    int pagina = 0;

    struct Legendas {
        QString codSecretaria, secretaria, codSetor, setor, funcionario, numPag;
        ContaBancaria conta;
        std::array<QString, 3> localidades;
    };
    struct Linha {
        QString MATRICULA, CODIGOFUN, NOME, CONTABANCO, CODESC, LOOKNOMELOT;
        CamposFuncionario campos;
    };
    Legendas antesDaPagina(const Linha &linha, const DadosRelatorio &d, bool trocaMatricula);
};

} // namespace krd::reports
