// The payslip: for every selected servant of the month, two identical copies with the entity, the servant's
// identification, one 84-column text line per earning and deduction, the totals and the net pay.
//
//   DadosContracheque d = DadosContracheque::carrega(db, entidade, "JAN");
//   Contracheque c = compoeContracheque(linha, d);       // linha: the servant's selection row by column name
//   c.linhas[0] == "     SALARIO ...                30      1.500,00"
//
// As a report kind ("CONTRACHEQUE") it reads the servants the selection chose and previews the payslips.
#pragma once

#include "kinds/linhas_selecao.h"
#include "platform/dataset/memdataset.h"
#include "reports/campos_funcionario.h"
#include "reports/linhas_da_consulta.h"
#include "reports/regras_documentos.h"
#include "reports/rel_geral.h"

#include <QVariantMap>

#include <functional>

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kPayslipKind = "CONTRACHEQUE";

// What the payslip reads besides the servant's row.
struct DadosContracheque {
    DadosRelatorio rel;
    QString cgc, texto;                 // the entity's CGC and TEXTO
    QString cidade, endereco, uf;       // the entity's CIDADE, ENDERECO, UF
    double percImpost = 0, percIss = 0; // the entity's rates
    bool nomeImpostNulo = true;
    struct Faixa {
        double inf = 0, sup = 0, taxa = 0;
    };
    QList<Faixa> faixasInss, faixasIrrf;
    double tetoInss = 0; // VALMAX of the month's highest INSS bracket (the contribution ceiling)
    struct Evento {
        QString descricao, natureza, incideIrrf;
    };
    QHash<QString, Evento> eventos;           // event catalogue by CODIGO
    QHash<QString, QVariantMap> rescisoes;     // termination rows by MATRICULA
    QHash<QString, QVariantMap> novosEventos;  // extended slots 11-17 by MATRICULA
    bool eventosEstendidos = false;
    bool temDeducaoDependente = false;
    double deducaoDependente = 0;              // "DEDUCAO POR DEP.IRRF" of the monthly values
    std::array<QString, 9> descricaoSalario;   // the salary line's caption per bond "1".."9"
    QHash<QString, QString> cbos;              // position CODIGO -> CBO
    QString mensagem;                          // the payslip's message (the settings' payslip text)
    Assinantes assinaturasEntidade;            // RODAPE1A/1B, RODAPE2A/2B of the entity
    QHash<QString, AssinantesLotacao> assinantesLotacao; // ASSINA1A.. of the departments
    QString nomeMes, ano, mesAniversario;      // "JANEIRO", "2007", "01"

    static DadosContracheque carrega(sql::Connection &db, const QString &entidade, const QString &mes);
    // The rate of the bracket holding the base (bounds included; above the last row its rate; else 0).
    static double aliquota(const QList<Faixa> &faixas, double base);
};

// One item line: code field (5), description (42), quantity or rate with its marker, then the value in
// columns 60-69 (earning) or 75-84 (deduction). `quantidade` is the text of columns 48-55 (wider pushes).
QString linhaItem(const QString &codigo, const QString &descricao, const QString &quantidade, double valor,
                  bool desconto);

struct ItemContracheque {
    QString codigo, descricao, quantidade;
    double valor = 0;
    bool desconto = false;
    bool semEvento = false; // a slot whose code the catalogue lacks: printed, never totalled
};

struct Contracheque {
    QStringList linhas;
    QList<ItemContracheque> itens; // the printed items, in order, before the line layout
    double proventos = 0, descontos = 0;
    double baseIRRF = 0; // the income-tax base (when IRRF is not 0)
    QString prefeitura, cnpj, mesAno, secretaria, funcao, cbo, cargaHoraria, vinculo, localidade, matII,
        aniversario, documento, contaCorrente, afastamento, vantagens, descontosTexto, liquido;
    QString avisoDeducao; // the entity's "[DES_IR_AP]" text when it is not a number
};

Contracheque compoeContracheque(const QVariantMap &linha, const DadosContracheque &d);
// The termination earnings of a servant's payslip (13th salary, vacations, notice), from his row of the
// month's terminations: each non-zero one given to `linha` with its description, twelfths text and value.
void proventosDeRescisao(const QVariantMap &rescisao,
                         const std::function<void(const QString &descricao, const QString &quantidade, double valor)> &linha);

// The head texts every payslip shares (entity, month, department, position and CBO, school, 2nd
// registration, birthday, document, account).
void cabecalhoContracheque(Contracheque &c, const QVariantMap &linha, const DadosContracheque &d);

// The reference data of the selected month with the selection's month, year and birthday month.
DadosContracheque dadosDoContexto(kinds::Context &c);

class TRel_ContCheque : public TRel_Geral {
public:
    TRel_ContCheque(DadosContracheque dados, bool mostraConta);

    void adiciona(const QVariantMap &linha);
    // Every row of the selection, in its order.
    void adiciona(kinds::LinhasSelecionadas linhas);
    // The servants read while the payslips are laid out, each one's row by position (instead of rows added).
    void adiciona(std::shared_ptr<FonteLinhas> fonte);
    // What composes a servant's payslip (the month's payslip unless set).
    std::function<Contracheque(const QVariantMap &)> compoe;

    ds::MemDataSet CDS_Pessoal;
    report::Memo *QR_MemoLanc, *QRMemo1;
    report::Band *ChildBand1;
    // First copy's labels by name and their twins in the second copy.
    QHash<QString, report::Label *> rotulos, rotulos2;

    static void run(kinds::Context &c);

private:
    bool DetailBand1BeforePrint();
    void ChildBand1BeforePrint();

    DadosContracheque m_dados;
    kinds::LinhasSelecionadas m_linhas; // a servant's map is made when he is printed
    std::shared_ptr<FonteLinhas> m_fonte;
    std::unique_ptr<LinhasPorPosicao> m_posicoes; // the data set of the source's positions
    Contracheque m_atual;
    QStringList m_avisos;
};

} // namespace krd::reports
