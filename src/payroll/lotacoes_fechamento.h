// The departments chosen for a payroll closing, kept by the closing window and filled by the department picker
// of the registry, which knows the window only through DonoLotacoesFechamento.
#pragma once

#include <QString>
#include <QStringList>

namespace krd {

// The departments chosen for a payroll closing. Every pick adds its lines to the three memos and raises the
// count; the condition always holds every chosen sector, as one parenthesised " AND(" ... ")" (empty while
// nothing was chosen), so that picking a second department, or a secretaria after a sector, never loses a
// pick or breaks the statement.
class LotacoesFechamento {
public:
    // One sector: its code (six digits; anything else is refused with false), its description, its organ
    // and unit codes as the closing compares them ("000" + code, or "00000"), and the closing's own.
    bool adiciona(const QString &codigo, const QString &descricao, const QString &orgao,
                  const QString &unidade, const QString &orgaoFechamento, const QString &unidadeFechamento);
    void limpa();

    // " AND(LOTACAO="012003")" for one sector, " AND((LOTACAO="012001")or(LOTACAO="012002"))" for more.
    QString condicao() const;
    // CBLotacao: "99" while nothing was chosen, then the count of picks.
    QString quantidade() const;

    QStringList MemoCondicoes, MemoLotacoes, MemoFinaliza;
    QStringList codigos; // the sectors of the condition, each once, in the order chosen

private:
    int m_picks = -1;
};

// The payroll closing window's side of the department picker.
class DonoLotacoesFechamento {
public:
    virtual ~DonoLotacoesFechamento() = default;
    virtual QString mesFechamento() const = 0;     // ComboBoxMes
    virtual QString orgaoFechamento() const = 0;   // EdOrgao
    virtual QString unidadeFechamento() const = 0; // EdUnidade
    virtual LotacoesFechamento &lotacoesEscolhidas() = 0;
    // The selection changed (the window shows the memos, CBLotacao and keeps CondicaoLotacao).
    virtual void lotacoesAlteradas() = 0;
};

// A code of `tamanho` digits.
bool CodigoValido(const QString &codigo, int tamanho);

} // namespace krd
