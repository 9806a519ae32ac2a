// TFrm_Acesso: the launcher, the first window the operator works with. It lists the installation's databases
// from the database map as a tree (municipality, year, entry), filters them by state, finds an entry by text,
// refreshes and sorts the map, and hands the chosen entry to the login.
//
//   TFrm_Acesso *a = new TFrm_Acesso(janelaPrincipal);
//   a->loginRequested = [](const TFrm_Acesso::Entrada &e) { return abre(e.linhaComando); };
//   a->show();   // every show rebuilds KRDMAP.TMP and reads the map again
//
// Closing the launcher without a login ends the program (encerraAplicacao). The map logic is in mapa_banco.h.
#pragma once

#include "startup/mapa_banco.h"
#include "ui/base/frm_pai.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QWidget;
class QBoxLayout;
class QMenu;
class TFormEditTxt;

class TFrm_Acesso : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_Acesso(QWidget *parent = nullptr);
    ~TFrm_Acesso() override;

    // The entry handed to the login.
    struct Entrada {
        int numero = -1;      // index among the map's lines with "="
        QString titulo;       // text before its "="
        QString linhaComando; // text after it, stored form
    };
    // Runs the login for the chosen entry; true when it succeeded, and the launcher then closes and hands
    // over.
    std::function<bool(const Entrada &)> loginRequested;
    // Ends the program; by default the application quits (also when asked before its event loop runs).
    std::function<void()> encerraAplicacao;
    // Shows the text-file editor opened by the editor password (default: modally).
    std::function<void(TFormEditTxt &)> mostraEditor;
    // Minimises the program (default: the launcher and the main window are minimised).
    std::function<void()> minimizaAplicacao;
    // 1: opened again to change the database while the program runs; 0: the start-up launcher.
    int Tag = 0;

    // ---- Controls ----
    QLabel *PanelTitulo;
    QStackedWidget *PageControlOPCOES;
    QWidget *TSPesquisa, *TSCAESSO, *TSOpcoes, *TSBACKUP, *TSRestore, *TSCRIARPASTA, *TSALTCONFIG;
    QTreeWidget *TW_Items;
    QListWidget *ListItems, *ListPath; // hidden
    QComboBox *ComboBoxEstado;
    QLineEdit *EditLoc;
    QPushButton *SBExp, *SBAtualiza, *SBPesquisa;
    // Backup and restore of the selected database; hidden until their pages are installed (backup_acesso.h).
    QPushButton *SBBackup, *SBRestore;
    QAction *OrdenarMapa1, *SelecionarBanco1;
    QLabel *LabeltotInstal;
    QLabel *StatusBarMensagem;
    QWidget *PanelInforma;
    QPlainTextEdit *MemoInforma;
    QPushButton *ImageContinua, *SButtonCancelar;
    // Option pages and their commands.
    QPushButton *SBCriarPasta, *SBOpcoes, *SBAtualizaConfig, *SBAjuda, *SpeedButton1, *SpeedButton2;
    QLineEdit *EditNomePasta;
    QPushButton *BitBtn6;
    QPushButton *BitBtnKRD, *BitBtn3;
    QLineEdit *edSenha;
    QPushButton *BitBtn10;
    QAction *FazerEncerramentoAnual1, *Ajuda1, *Sar1;

    // ---- State ----
    QString TituloSelecionado;
    QString MunicipioSelecionado;
    QString CodigoMunicipio; // typed in TFrm_CodMunicipio by a restore with no database chosen
    bool ArvoreExpandida = false;
    bool NoExpandido = true;
    bool AcessoConcluido = false;
    struct {
        QString FileName;
    } OpenDialogKrd;
    QStringList Memo_Adap_NovaEstrutura;
    int RegistrosOrdena = 0; // records of CDS_ORDENA

    // ---- Handlers ----
    void FormShow();
    void KRDMAP_TMP();
    void LeArquivo();
    void SBAtualizaClick();
    void Bt_OrdenaMapaClick();
    void OrdenarMapa1Click();
    void AdaptaPastasCamara();
    void TW_ItemsChange();
    void TW_ItemsClick();
    void TW_ItemsDblClick();
    void SBExpClick();
    void SBPesquisaClick();
    void SelecionarBanco1Click();
    void ComboBoxEstadoChange();
    // Enter handling; any other key passes. `focused` is the control with the focus.
    void FormKeyPress(QWidget *focused, QChar &key);
    void AtualizaMemo();
    void ImageContinuaClick();
    void SButtonCancelarClick();
    // Option pages (frm_acesso_opcoes.cpp).
    void SBCriarPastaClick();
    void SBAtualizaConfigClick();
    void SBOpcoesClick();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtnKRDClick();
    void BitBtn10Click();
    void Ajuda1Click();
    void SBAjudaClick();
    void Sar1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void FazerEncerramentoAnual1Click();

    // The selected entry (numero -1 when the selection is not an entry).
    Entrada entradaSelecionada() const;
    // Shows a page of PageControlOPCOES under its title, with its hint.
    void ativaPagina(QWidget *pagina, const QString &titulo);

    // Hover colours: every command button in the main window's CorBotao and the login buttons in
    // CorDesmarcado; the button under the mouse then in CorRealce (commands) or CorMarcado (login).
    void AtualizaCoresdoFoco();
    void BotaoMouseMove(QPushButton *botao);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window button (and nothing else: Esc is swallowed) closes without a login: the program ends.
    void reject() override;

private:
    void montaTela();
    void montaOpcoes(QBoxLayout *botoes, QMenu *banco, QMenu *ajuda);
    void focaProximo(QWidget *atual);
    void encerra();
    bool ehEntrada(const QTreeWidgetItem *item) const;
    // Shows a warning once per launcher: the same problem is not repeated at every refresh.
    void avisaUmaVez(int tipo, const QString &texto);

    QStringList m_avisados;
    bool m_ocupado = false; // a long command runs: no other starts
};

// The launcher while it exists.
extern TFrm_Acesso *Frm_Acesso;
