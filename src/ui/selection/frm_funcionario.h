// TFrm_Funcionario: the employee picker. A grid of the month's servants, browsed (the grid moves to the first
// name or registration beginning with the typed text) or searched (the names containing it). It serves two
// owners, told apart by the owner's name:
//   - "Frm_Tempo_Serv" (the length-of-service window): the picked servant fills that window's edits (name,
//     registration, position, identity, admission as entry date and the dismissal date, or today, as exit);
//     its dismissal filter ("Todos", "Não", "Sim") restricts the list;
//   - any other owner, in practice the selection window: "Adicionar" adds the servant to the typed
//     registrations (MemoCondicoes, MemoMat, RadioGroupMatUnica, CBQTDInd).
// The picker reads its own queries (the month's personnel, positions and the dismissals), never the data
// modules' shared ones. The typed text is a bound pattern.
//
//   if (!Frm_Funcionario) new TFrm_Funcionario(owner);   // one at a time; closing frees it
//   Frm_Funcionario->show();
#pragma once

#include "ui/base/frm_grid.h"

#include <QHash>
#include <QVariantMap>

class QCheckBox;
class QImage;

namespace sql {
class Query;
}

class TFrm_Funcionario : public TFrm_Grid {
    Q_OBJECT
public:
    explicit TFrm_Funcionario(QWidget *owner = nullptr);
    ~TFrm_Funcionario() override;

    enum class Dono { TempoServico, Outro };
    Dono dono() const;

    void FormShow();
    void CBFormaChange();
    void Edit1Change();
    void BitBtnPesqClick();
    void CKMatriculaClick();
    void BitBtn1Click();
    void BitBtnAddClick();

    // The statement and the condition of the last list (the condition survives between rebuilds).
    QString sqlAtual() const;
    QString CondicaoAtual;

    sql::Query *Qry_Func;
    QCheckBox *CKMatricula;
    QPushButton *BitBtnAdd;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString mesDono() const;
    QString arquivoPessoal(const QString &mes) const;
    QString condicaoFiltro(const QString &condicaoNome) const;
    void abre(const QString &sql);
    void carregaCargos(const QString &mes);
    QString campo(const char *nome) const;
    void preencheTempoServico();
    void adicionaSelecao();

    QHash<QString, QString> m_cargos; // position CODIGO -> CARGO of the listed month
    QString m_busca;                  // the searched text, bound as :TEXTO while the condition names it
};

// Whether a row of the picker's grid is painted on silver: a dismissed servant's row that is not selected.
bool linhaDemitidaRealcada(const QString &obs, bool selecionada);

// The picker while it exists.
extern TFrm_Funcionario *Frm_Funcionario;
