// The small code pickers of the registry: positions of a month (TFrm_Cargo), schools (TFrm_Escola) and
// departments of a month (TFrm_Lotacao). Each lists its table in a shared dataset of DM and hands the chosen
// code to the window that opened it, recognised by the owner's name:
//   - "Frm_CadPessoal" (the employee record, modal; Tag says which field is filled);
//   - "Frm_SelecaoRelatorios" (the selection window, beside it): the chosen code goes into its filter edit
//     (EdCargo, EdLot, EditEscola/LabelEsc, or ED_VALOR while ComboBox_Field has the focus) and its
//     VerificarPes runs;
//   - "Frm_Folha" (the payroll closing window, beside it; it implements krd::DonoLotacoesFechamento): every
//     department chosen is added to the closing's selection and the picker stays open.
//
//   if (!Frm_Lotacao) new TFrm_Lotacao(this);   // one instance at a time, made with new: it frees itself
//                                               // (deleteLater) when closed
//   Frm_Lotacao->Tag = 9;                       // only the sectors of the secretaria typed in the record
//   Frm_Lotacao->exec();
//
// Browse mode moves to the first row whose code (CKCodigo ticked) or name begins with the typed text; search
// mode lists the rows whose name contains it (a bound LIKE pattern: a quote or "%" is looked for as such).
#pragma once

#include "ui/base/frm_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QCheckBox;

namespace sql {
class Query;
}

namespace krd {
class DonoLotacoesFechamento;
}

class TFrm_GradeCadastro : public TFrm_Grid {
    Q_OBJECT
public:
    enum class Dono { CadPessoal, Selecao, Fechamento, Outro };

    int Tag = 0;
    QCheckBox *CKCodigo;

    Dono dono() const;
    sql::Query *consulta() const { return m_consulta; }

    void Edit1Change();
    void CBFormaChange();
    void BitBtnPesqClick();
    void CKCodigoClick();
    virtual void BitBtn1Click() = 0;

public Q_SLOTS:
    void done(int result) override;

protected:
    TFrm_GradeCadastro(sql::Query *consulta, const QString &colunaCodigo, const QString &colunaNome,
                       int tamanhoCodigo, QWidget *owner);
    void showEvent(QShowEvent *event) override;
    virtual void mostra() = 0;
    // Empties the class's instance reference (Frm_Cargo ...) that points at this picker.
    virtual void esqueceInstancia() = 0;
    // The file listed for a month ("" for a table without months).
    virtual QString arquivo(const QString &mes) const = 0;
    // The whole list in browse mode (after choosing mode 0).
    virtual void listaCompleta();
    // Search mode was chosen.
    virtual void modoPesquisa() {}
    // The month of the list: at showing, or for later reloads.
    QString mesLista(bool mostrando) const;
    void abre(const QString &sql, const QList<std::pair<QString, QString>> &parametros = {});
    QString selectDe(const QString &mes, const QString &alias = QString()) const;
    // Positions the list exactly on the code; kind 3 "Registro não Encontrado" when it is missing.
    bool posiciona(const QString &codigo);
    QString campoAtual(const QString &coluna) const;
    // A child control of the owner, by name.
    template <typename T> T *doDono(const char *nome) const
    {
        return parentWidget() ? parentWidget()->findChild<T *>(QLatin1String(nome)) : nullptr;
    }
    // Runs the owner's VerificarPes (the selection window's summary).
    void verificarPes() const;
    QString focoDono() const;

    QString m_codigo, m_nome;
    int m_tamanhoCodigo;

private:
    sql::Query *m_consulta;
};

class TFrm_Cargo : public TFrm_GradeCadastro {
    Q_OBJECT
public:
    explicit TFrm_Cargo(QWidget *owner = nullptr);
    ~TFrm_Cargo() override;
    void BitBtn1Click() override;

protected:
    void esqueceInstancia() override;
    void mostra() override;
    QString arquivo(const QString &mes) const override;
    void listaCompleta() override;
};

class TFrm_Escola : public TFrm_GradeCadastro {
    Q_OBJECT
public:
    explicit TFrm_Escola(QWidget *owner = nullptr);
    ~TFrm_Escola() override;
    void BitBtn1Click() override;

protected:
    void esqueceInstancia() override;
    void mostra() override;
    QString arquivo(const QString &) const override { return QStringLiteral("KRDD9924.DBF"); }
};

class TFrm_Lotacao : public TFrm_GradeCadastro {
    Q_OBJECT
public:
    explicit TFrm_Lotacao(QWidget *owner = nullptr);
    ~TFrm_Lotacao() override;
    void BitBtn1Click() override;

protected:
    void esqueceInstancia() override;
    void mostra() override;
    QString arquivo(const QString &mes) const override;
    void listaCompleta() override;
    void modoPesquisa() override;

private:
    // The employee record's list: under the alias LOTACAO, with tag 9 the sectors of its secretaria.
    void listaDoCadastro();
    void escolheParaFechamento(krd::DonoLotacoesFechamento &fechamento);
};

// The pickers on screen (nullptr when none).
extern TFrm_Cargo *Frm_Cargo;
extern TFrm_Escola *Frm_Escola;
extern TFrm_Lotacao *Frm_Lotacao;
