// The payroll summary workbook: while the payroll sheet is laid out, its summaries are copied into a copy of
// the installation's template "RESFOLHA.xlsx", one row per printed summary and/or one row per secretaria
// (gross pay, INSS base, INSS, IRRF, net pay, servants, net pay to bank accounts and in cash with their
// counts). The workbook is saved in the documents folder and handed to the desktop at the end of the layout.
//
//   PlanilhaResumoFolha p({porResumo, porSecretaria, modelo, destino, "FOLHA DE PAGAMENTOMAR/2008"});
//   if (!p.inicia(&aviso)) Mensagem(3, aviso);        // missing template: the sheet prints without it
//   p.resumo(valores);                                 // per summary, in printing order
//   p.grava(&erro);                                    // at the end of the run
//
// Summary rows start at row 2; secretaria rows follow the summary rows (from row 2 when they are the only
// kind), so neither kind overwrites the other, and the last secretaria's row is always written.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

class TRel_Folha;
// The template of the installation (stored form) and the file written in the documents folder.
inline constexpr const char *kModeloResumoFolha = "C:\\SISTEMAS\\RESFOLHA.xlsx";

// What one printed summary gives the workbook.
struct ValoresResumoPlanilha {
    QString legenda; // the summary's secretaria caption
    double TotRemuneracao = 0, TotBaseINSS = 0, TotGuiaINSS = 0, TotLiquido = 0;
    std::optional<double> irrf; // the total of the summary's IRRF item, when it has one
    int QtdRemuneracao = 0;
    double TotBancoPlanilha = 0, TotCaixaPlanilha = 0;
    int QtdLiqBanco = 0, QtdLiqCaixa = 0;
    QString secretaria;         // CODSECRETARIA + " - " + SECRETARIA of the summary's last servant
    bool fimSecretaria = false; // the next servant belongs to another secretaria, or there is none
};

class PlanilhaResumoFolha {
public:
    struct Opcoes {
        bool porResumo = false;     // one row per printed summary
        bool porSecretaria = false; // one row per secretaria
        QString modelo;             // the template, a local path
        QString destino;            // the workbook written, a local path
        QString titulo;             // column 1 of row 1: "FOLHA DE PAGAMENTO" + month code + "/" + year
    };
    explicit PlanilhaResumoFolha(Opcoes opcoes);

    // Starts a run (each layout starts again). False, with the operator's message in `aviso`, when the template
    // does not exist; the workbook then stays off for this run.
    bool inicia(QString *aviso);
    bool ativa() const { return m_ativa; }
    const QString &destino() const { return m_op.destino; }
    void resumo(const ValoresResumoPlanilha &v);
    // Writes the pending secretaria row and the workbook. False with `erro` when the template cannot be read
    // or the file cannot be written (then nothing is written).
    bool grava(QString *erro);

    // The cells of the run so far, row by row from row 1 (an empty QVariant is an empty cell).
    std::vector<std::vector<QVariant>> linhas() const;

private:
    void fechaSecretaria();

    Opcoes m_op;
    bool m_ativa = false;
    std::vector<std::vector<QVariant>> m_resumos, m_secretarias;
    QString m_secretaria;
    std::vector<double> m_somas; // the ten sums of the current secretaria
    bool m_pendente = false;
};

// The template's local path (the stored path through the drive mapping) and the folder the operator is told.
QString modeloResumoFolha();

// Listens to the payroll sheet of a run when the selection asks for either kind of row: starts the workbook
// with each layout, copies each summary, writes and opens the workbook when the layout ends. nullptr when
// neither option is ticked. Keep the result alive while the sheet is laid out.
std::unique_ptr<PlanilhaResumoFolha> ligaPlanilhaResumo(TRel_Folha &rel, const kinds::Context &c);

} // namespace krd::reports
