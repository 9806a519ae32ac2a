// The lookups of the employee record window: the names shown beside the servant's codes (position,
// department, schools, class and level), the behaviour of the position, department and admission edits, the
// pickers its buttons open, the search of servants (Bt_Localizar) and the guard that keeps a dismissed
// servant's position, department, admission date and bond unchanged.
//
// One instance belongs to the window (TFrm_CadPessoal::Consultas), made when the window is built; it adds its
// buttons beside the edits and follows the window's save button: the picker buttons work while a record is
// being edited. Every lookup binds the code as a value of its statement.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QToolButton;
class TFrm_CadPessoal;

class CadPessoalConsultas : public QObject {
    Q_OBJECT
public:
    explicit CadPessoalConsultas(TFrm_CadPessoal &janela);

    QToolButton *SBCargo1, *SBCargo2, *SBCancelarCargo2, *SBLotacao, *SBLocal1, *SBLocal2, *SBCancelarLocal1,
        *SBCancelarLocal2, *SB_Classe, *SB_Nivel;
    QAction *Pes1;

    // ---- Lookups ----
    // The position typed in DBEditFuncao1; false (kind 4 "Cargo não Localizado", focus back) when missing.
    bool Procura_cargo();
    // The secretaria and sector of the department typed; false (kind 4 "Setor não Localizado") when either
    // is missing.
    bool Procura_Lotacao();
    void PegarCargos();
    void PegarLotacao();
    void PegarEscola();
    void PegarClasse();
    void PegarNivel();
    // Every description label from the personnel row.
    void descricoes();

    // ---- Guard ----
    // True when the edit was cancelled because a dismissed servant's key field was changed.
    bool testacampodemitido(const QString &nome);

    // ---- Code edits ----
    void DBEditFuncao1Exit();
    void DBEditFuncao1KeyPress();
    void DBEditLotacaoExit();
    void DBEditLotacaoKeyPress();
    void DBEdit35Exit();
    void DBComboBoxSISTEMAClick();
    void DBComboBoxSISTEMAExit();

    // ---- Pickers ----
    void SBCargo1Click();
    void SBCargo2Click();
    void SBCancelarCargo2Click();
    void SBLotacaoClick();
    void SBLocal1Click();
    void SBLocal2Click();
    void SBLocal3Click();
    void SBCancelarLocal1Click();
    void SBCancelarLocal2Click();
    void SB_ClasseClick();
    void SB_NivelClick();

    // ---- Search ----
    void Bt_LocalizarClick();
    void Pes1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montaBotoes();
    void habilitaBotoes();
    bool gravando() const;
    bool demitido() const;
    void cancelaEdicao();
    void abreCargo(int tag);
    void abreLotacao();
    void abreEscola(int tag);
    void copiaHorasDoCargo();
    // The first value of `coluna` of a statement with its bound values; a null QVariant when no row.
    QVariant valor(const QString &sql, const QList<std::pair<QString, QString>> &parametros,
                   const QString &coluna) const;

    TFrm_CadPessoal &w;
    int m_ocupado = 0; // a picker or an exit handler is running: focus changes are not the operator's
};
