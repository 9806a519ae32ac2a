// The main window: created first, freed last. It shows the session's working state (month, year, database
// folder, entity, user) and offers the shared services through TPrincipal; Frm_Principal points at it.
#pragma once

#include "data/principal.h"
#include "ui/base/window_messages.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStatusBar;

class TFrm_Principal : public QMainWindow, public TPrincipal, private krd::FileChooser {
    Q_OBJECT
public:
    explicit TFrm_Principal(QWidget *parent = nullptr);
    ~TFrm_Principal() override;

    // Reads the installation settings ("--unidade L=/folder", "--raiz", "--programa"; "--demo <root>" creates
    // the demo installation on first use and maps its drive C: to <root>); the launcher is then due
    // (acessoPendente): a database is opened only through its login. Returns false after telling the operator
    // when a setting is wrong.
    bool abreLinhaComando(const QStringList &arguments);
    bool acessoPendente() const { return m_acessoPendente; }
    // Shows the launcher over this window; a login there opens its database here, closing it ends the program.
    void mostraAcesso();
    // Sets the report kind and opens the selection window for it.
    void openReportSelection(const QString &tipo);

    void setPainelComandosHabilitado(bool habilitado) override;
    QRect painelTrabalho() const override;

    QFrame *PainelComandos;
    QFrame *PainelPrincipal;
    QLabel *LabelSistema;
    QComboBox *ComboMes;
    QLineEdit *EditAno;
    QLineEdit *EditUF;
    QLineEdit *EditUsuario;
    QFrame *PainelIntegracao;
    QLineEdit *EditMesIntegracao;
    QFrame *PainelTrabalho;
    QLabel *ImageLogo;
    QStatusBar *StatusBarPrincipal;
    QLabel *PaineisStatus[kPaineisStatus];
    // Entries that work on the open database: enabled while a working month is open.
    QList<QAction *> MenuComBanco;
    QAction *MenuRecalculoCompleto = nullptr;
    QAction *MenuSair;

protected:
    void estadoAlterado(Estado estado) override;
    // While a long operation runs the window asks whether to stop it, and closes once it has ended.
    void closeEvent(QCloseEvent *event) override;

private:
    void criaControles();
    void criaMenus();
    void mostraMes();
    void habilitaMenusComBanco();
    // The operator's integration month, kept for the database once it is a month code.
    void alteraMesIntegracao();
    QString openFileName(const QString &folder, const QString &proposedName) override;

    krd::WindowMessages m_mensagens;
    bool m_acessoPendente = false;
    bool m_tabelasDoDecimo = false; // this window installed DM_Cad's tax-table loading
};
