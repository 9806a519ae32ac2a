// The payment lists handed to the bank with a credit file: one line per servant (registration, name, bank,
// agency, account and amount), per group a count and a total, the letter that authorises the bank to process
// the file and the managers' signatures. TRelListPagtoBanco lists the month's net pay (the payroll page's
// controls); TRelListPagtoBanco13A the 13th salary (Tag 7) or its advance (Tag 6) (the bank-list page's).
// The servants are those of the credit files (the same queries), in department order.
//
//   TRelListPagtoBanco13A rel(estado, dados, assinaturas);
//   rel.adiciona(linha);                   // in department order
//   krd::reports::preview(rel);
#pragma once

#include "files/bank/arquivo_banco.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/regras_documentos.h"
#include "reports/rel_geral.h"

#include <QHash>

namespace krd::kinds {
struct Context;
}

namespace krd::files::bank {

inline constexpr const char *kListaPagamentoBancoKind = "LISTPAGTOBANCO";
inline constexpr const char *kListaPagamentoBanco13Kind = "LISTPAGTOBANCO13";

// One servant of the list.
struct LinhaListaBanco {
    QString MATRICULA, NOME, LOTACAO, CPF, CONTABANCO, OBS, SISTEMA;
    double valor = 0; // LIQUIDO; LIQUIDO13 (Tag 7); ADIANTA13 - DESCADIANT (Tag 6)
};

// The signers the list may print: the entity's footers and the departments' rows (KRDDxx06).
struct AssinaturasLista {
    reports::Assinantes entidade;
    QHash<QString, reports::AssinantesLotacao> lotacoes;
    static AssinaturasLista carrega(sql::Connection &db, const QString &entidade, const QString &mes);
};

// The list's controls of the page the form reads.
struct ControlesLista {
    QString banco, agencia, conta, dataArquivo, dataPagamento;
    bool separaLotacao = false, gestor = false, protocolo = false, porCpf = false;
};

class TRelListPagtoBanco : public TRel_Geral {
public:
    TRelListPagtoBanco(const selection::SelectionState &estado, reports::DadosRelatorio dados,
                       AssinaturasLista assinaturas);

    void adiciona(const LinhaListaBanco &linha);

    ds::MemDataSet Qry_Pessoal;
    report::Band *ColumnHeaderBand1, *QRGroup1 = nullptr, *QRfooterBand, *ChildBandProtocolo, *ChildBand2,
                                     *ChildBandAsGestor;
    report::Label *QRLabelEmpresa, *QRLabelMes_Ano, *QRLabelSecretaria, *QRLabelNum_Pag, *QRLabelTitConta,
        *QRLabelTitSalario, *QRLabelBanco1, *QRLabelREMESSA;
    report::Label *QRDBText3, *QRDBText4, *QRDBTextLiquido, *QRLabelBanco, *QRLabelAgencia,
        *QRLabelCONTA_CORRENTE;
    report::Label *QRLabelQtd_Reg, *QRLabelTotalLiq, *QRLabelTodos, *QRLabelNomePref2;
    report::Memo *QRMemo1;
    report::Label *QRLabelNome_E, *QRLabelCargo_E, *QRLabelNome_D, *QRLabelCargo_D;
    report::Shape *QRShape45, *QRShape46;

    // The month's list of the selected servants.
    static void run(kinds::Context &c);

protected:
    TRelListPagtoBanco(const selection::SelectionState &estado, reports::DadosRelatorio dados,
                       AssinaturasLista assinaturas, bool decimo);
    static void executa(kinds::Context &c, bool decimo);

private:
    const LinhaListaBanco &atual() const;
    void SELECAO();
    void preencheAssinaturas(bool &imprime);

    selection::SelectionState m_estado;
    reports::DadosRelatorio m_dados;
    AssinaturasLista m_assinaturas;
    bool m_decimo;
    ControlesLista m_controles;
    QList<LinhaListaBanco> m_linhas;
    double m_pagina = 0;
    QString m_lotacaoCabecalho;
    int m_quantidade = 0;
    double m_total = 0;
    // The figures of the group just closed, for its footer, letter and signatures.
    int m_quantidadeGrupo = 0;
    double m_totalGrupo = 0;
    QString m_subtitulo;
};

class TRelListPagtoBanco13A : public TRelListPagtoBanco {
public:
    TRelListPagtoBanco13A(const selection::SelectionState &estado, reports::DadosRelatorio dados,
                          AssinaturasLista assinaturas);
    // The 13th-salary (Tag 7) or advance (Tag 6) list of the selected servants.
    static void run(kinds::Context &c);
};

// The list's letter: six lines for a group of `quantidade` credits totalling `total`.
QStringList cartaProtocolo(const ControlesLista &c, int quantidade, double total);

} // namespace krd::files::bank
