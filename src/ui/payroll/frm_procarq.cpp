/*
 * Takes a file of values, checks the operator's choices and hands them to
 * krd::valores::Processamento, which posts the values under one payroll event; a second action
 * checks consignments against a percentage and writes the result to a text file. Both actions run
 * in the GUI thread and pump events through mensagem() to keep the display alive. They therefore
 * lock the window with m_ocupado and setEnabled(false), hold the main window's menus with
 * MenusEmEspera, and undo it all in destructors. One modeless window is kept at a time through
 * Frm_ProcArq, which the constructor sets and the destructor clears.
 */
#include "ui/payroll/frm_procarq.h"

#include "common/errors.h"
#include "common/messages.h"
#include "data/principal.h"
#include "payroll/arquivo_valores.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/field.h"
#include "registry/frm_proventos.h"
#include "ui/base/edit_txt.h"
#include "ui/base/janela_principal.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// Non-null exactly while a window is registered; MostraProcArq relies on it to choose between
// building a window and raising the existing one.
TFrm_ProcArq *Frm_ProcArq = nullptr;

// Also the marker for "no file chosen": Bt_ProcessarClick compares the label's text with it, so
// the label must be set from this constant and not from a copy of the wording.
const char TFrm_ProcArq::kSemArquivo[] = "Selecione o Arquivo no Botão Acima";

namespace {

// Returns the pointer it was given with its own type, so a control can be created, named and
// assigned in one expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The rows of the event catalogue: code and description.
QList<std::pair<QString, QString>> catalogoEventos()
{
    // Reads the whole table at each call and keeps no cache, so a changed catalogue is seen at the
    // next lookup. Both texts are trimmed, which lets them be compared with the trimmed input.
    QList<std::pair<QString, QString>> out;
    ds::Table t;
    t.setDatabaseName(Frm_Principal->PastaDados());
    t.setTableName(QStringLiteral("KRDD9910.DBF"));
    t.setReadOnly(true);
    t.open();
    for (t.first(); !t.eof(); t.next())
        out.append({t.fieldByName(QStringLiteral("CODIGO"))->asString().trimmed(),
                    t.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed()});
    // Pairs sort by code first and by description among equal codes.
    std::sort(out.begin(), out.end());
    return out;
}

// While a run lets pending events through, the main window's menus wait: no other action may touch the
// month's tables meanwhile.
class MenusEmEspera {
public:
    // Takes hold of the menu bar only if it is enabled now. A bar that something else had already
    // disabled is not remembered, so the destructor does not enable it against that other owner's
    // wish.
    MenusEmEspera()
    {
        if (auto *w = qobject_cast<QMainWindow *>(krd::janelaPrincipal()); w && w->menuBar()->isEnabled()) {
            m_menus = w->menuBar();
            m_menus->setEnabled(false);
        }
    }
    ~MenusEmEspera()
    {
        // The QPointer turns null if the menu bar is destroyed while the run pumps events.
        if (m_menus)
            m_menus->setEnabled(true);
    }
    // A copy would enable the menus when it died, while the first object still needs them held.
    MenusEmEspera(const MenusEmEspera &) = delete;
    MenusEmEspera &operator=(const MenusEmEspera &) = delete;

private:
    QPointer<QMenuBar> m_menus;
};

} // namespace

// Registers the window and disables the main window's command panel; the destructor reverses both,
// so the panel stays off for the window's whole life and not just during a run.
TFrm_ProcArq::TFrm_ProcArq(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_ProcArq"));
    setWindowTitle(QStringLiteral("Processamento de Arquivos de Valores"));
    criaControles();
    // FormCreate: the main window's commands wait while this window is open.
    Frm_Principal->setPainelComandosHabilitado(false);
    Frm_Principal->AbreProcArq();
    Frm_ProcArq = this;
    // The default viewer, held in a replaceable function. The editor is a child of the main window
    // and deletes itself on close, so it can outlive this window.
    mostraTexto = [](const QString &arquivo) {
        auto *editor = new TFormEditTxt(krd::janelaPrincipal());
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->abreAoMostrar(arquivo);
        editor->showMaximized();
    };
}

// Clears the global only if it still points here, so a window registered later is not lost.
// Frm_Principal is tested because it may already be null when the program ends.
TFrm_ProcArq::~TFrm_ProcArq()
{
    if (Frm_ProcArq == this)
        Frm_ProcArq = nullptr;
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
}

void TFrm_ProcArq::criaControles()
{
    auto *raiz = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    raiz->addLayout(form);

    ComboBoxTipo = nomeado(new QComboBox(this), "ComboBoxTipo");
    // The position in the list is the value passed on as Opcoes::tipo, so entries must keep their
    // order and a new one belongs at the end.
    ComboBoxTipo->addItems({
        QStringLiteral("0 - Consignação (registro \"1\", matrícula nas colunas 63-70)"),
        QStringLiteral("1 - Consignação somada por matrícula (registro \"2\")"),
        QStringLiteral("2 - Consignação localizada pelo CPF (\"3\" na coluna 8)"),
        QStringLiteral("3 - Abono PIS/PASEP"),
        QStringLiteral("4 - Consignação (registro \"1\", matrícula nas colunas 15-21)"),
        QStringLiteral("5 - Retorno bancário do abono PIS/PASEP"),
        QStringLiteral("6 - Consignação com cabeçalho de mês/ano"),
    });
    form->addRow(QStringLiteral("Tipo de arquivo:"), ComboBoxTipo);

    Bt_arquivo = nomeado(new QPushButton(QStringLiteral("Selecionar Arquivo..."), this), "Bt_arquivo");
    Lbl_arquivo = nomeado(new QLabel(QString::fromUtf8(kSemArquivo), this), "Lbl_arquivo");
    Lbl_arquivo->setWordWrap(true);
    form->addRow(QStringLiteral("Arquivo de entrada:"), Bt_arquivo);
    form->addRow(QString(), Lbl_arquivo);

    EditNome = nomeado(new QLineEdit(this), "EditNome");
    EditNome->setMaxLength(60);
    form->addRow(QStringLiteral("Nome do arquivo de retorno:"), EditNome);

    auto *evento = new QHBoxLayout;
    EditCodEvento = nomeado(new QLineEdit(this), "EditCodEvento");
    EditCodEvento->setMaxLength(2);
    EditCodEvento->setFixedWidth(48);
    EditDescEvento = nomeado(new QLineEdit(this), "EditDescEvento");
    EditDescEvento->setReadOnly(true);
    SB_LocalizarEvento = nomeado(new QToolButton(this), "SB_LocalizarEvento");
    SB_LocalizarEvento->setText(QStringLiteral("..."));
    SB_LocalizarEvento->setToolTip(QStringLiteral("Localizar o evento"));
    evento->addWidget(EditCodEvento);
    evento->addWidget(SB_LocalizarEvento);
    evento->addWidget(EditDescEvento, 1);
    form->addRow(QStringLiteral("Evento:"), evento);

    auto *consig = new QHBoxLayout;
    // Addresses of the member pointers, so the loop can create the five fields and assign each to
    // its member: i = 2 fills MECOD3.
    QLineEdit **mecod[] = {&MECOD1, &MECOD2, &MECOD3, &MECOD4, &MECOD5};
    const char *nomes[] = {"MECOD1", "MECOD2", "MECOD3", "MECOD4", "MECOD5"};
    for (int i = 0; i < 5; ++i) {
        *mecod[i] = nomeado(new QLineEdit(this), nomes[i]);
        (*mecod[i])->setMaxLength(2);
        (*mecod[i])->setFixedWidth(48);
        consig->addWidget(*mecod[i]);
    }
    consig->addStretch(1);
    form->addRow(QStringLiteral("Eventos de consignação:"), consig);

    MaskEditPercRemuntot = nomeado(new QLineEdit(this), "MaskEditPercRemuntot");
    // Accepts nothing or up to three digits, so "", "7" and "250" all pass; the text goes on
    // unconverted to the krd::valores code.
    MaskEditPercRemuntot->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), MaskEditPercRemuntot));
    MaskEditPercRemuntot->setFixedWidth(60);
    MaskEditPercRemuntot->setToolTip(QStringLiteral("Percentual da margem consignável (0 = 100%)"));
    form->addRow(QStringLiteral("Percentual consignável (%):"), MaskEditPercRemuntot);

    PanelMensagem = nomeado(new QLabel(this), "PanelMensagem");
    PanelMensagem->setFrameShape(QFrame::Panel);
    PanelMensagem->setFrameShadow(QFrame::Sunken);
    PanelMensagem->setMinimumHeight(24);
    Gauge1 = nomeado(new QProgressBar(this), "Gauge1");
    Gauge1->hide();
    Memo1 = nomeado(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    raiz->addWidget(PanelMensagem);
    raiz->addWidget(Gauge1);
    raiz->addWidget(Memo1, 1);

    auto *botoes = new QHBoxLayout;
    Bt_Processar = nomeado(new QPushButton(QStringLiteral("Processar"), this), "Bt_Processar");
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("Verificar Percentual"), this), "BitBtn1");
    BitBtn1->setToolTip(QStringLiteral("Servidores cujas consignações passam do percentual (VERPERC.TXT)"));
    Bt_Sair = nomeado(new QPushButton(QStringLiteral("Sair"), this), "Bt_Sair");
    botoes->addWidget(Bt_Processar);
    botoes->addWidget(BitBtn1);
    botoes->addStretch(1);
    botoes->addWidget(Bt_Sair);
    raiz->addLayout(botoes);
    krd::noAutoDefault(this);
    resize(720, 560);

    connect(Bt_arquivo, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_arquivoClick(); }); });
    connect(SB_LocalizarEvento, &QToolButton::clicked, this,
            [this] { krd::runAction([this] { SB_LocalizarEventoClick(); }); });
    // editingFinished comes on Enter and on loss of focus, so a code typed by hand gets its
    // description without the picker.
    connect(EditCodEvento, &QLineEdit::editingFinished, this,
            [this] { krd::runAction([this] { mostraDescricaoEvento(); }); });
    connect(Bt_Processar, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_ProcessarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(Bt_Sair, &QPushButton::clicked, this, [this] { Bt_SairClick(); });
}

void TFrm_ProcArq::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them keeps the size and position the operator has given the window.
    if (!event->spontaneous())
        FormShow();
}

// Takes the height of the main window's work area, if it has one, and keeps its own width.
void TFrm_ProcArq::FormShow()
{
    const QRect trabalho = Frm_Principal->painelTrabalho();
    if (trabalho.height() > 0)
        resize(width(), trabalho.height());
    if (const QScreen *tela = screen())
        move(tela->geometry().width() / 2 - width() / 2, 50);
    PanelMensagem->clear();
    Frm_Principal->AtivaProcArq();
}

// Events pumped during a run can include a close. Letting it through would delete a window opened
// by MostraProcArq, which has WA_DeleteOnClose, while its own click handler is still using it.
void TFrm_ProcArq::closeEvent(QCloseEvent *event)
{
    if (m_ocupado) {
        event->ignore();
        return;
    }
    TFrm_Pai::closeEvent(event);
}

void TFrm_ProcArq::Bt_SairClick()
{
    close();
}

// The label goes back to the marker first, so cancelling the dialog also drops an earlier choice.
// The dialog starts in its InitialDir or, when that is empty, in the data folder.
void TFrm_ProcArq::Bt_arquivoClick()
{
    Lbl_arquivo->setText(QString::fromUtf8(kSemArquivo));
    const QString pasta = Frm_Principal->OpenDialogArquivo.InitialDir.isEmpty()
                              ? Frm_Principal->PastaDados()
                              : Frm_Principal->OpenDialogArquivo.InitialDir;
    if (!Frm_Principal->SelecionaArquivo(pasta, QString()).isEmpty())
        Lbl_arquivo->setText(Frm_Principal->OpenDialogArquivo.FileName);
}

void TFrm_ProcArq::SB_LocalizarEventoClick()
{
    // The picker writes the chosen event into EditCodEvento and EditDescEvento of its owner.
    Frm_Principal->TipoRelatorio.clear();
    {
        TFrm_Proventos picker(this);
        picker.Tag = 2;
        picker.exec();
    }
    Frm_Principal->TipoRelatorio.clear();
}

// Empties the description first, so an unknown or blank code leaves it empty; Bt_ProcessarClick
// uses that as its test for a registered event. The comparison is exact: "7" does not find "07".
void TFrm_ProcArq::mostraDescricaoEvento()
{
    const QString codigo = EditCodEvento->text().trimmed();
    EditDescEvento->clear();
    if (codigo.isEmpty())
        return;
    // The loop runs to the end, so among rows with the same code the last in sort order supplies
    // the description.
    for (const auto &[c, d] : catalogoEventos())
        if (c == codigo)
            EditDescEvento->setText(d);
}

// Blank fields are kept, so the list always has five entries in the order of the controls.
QStringList TFrm_ProcArq::codigosConsignacao() const
{
    return {MECOD1->text(), MECOD2->text(), MECOD3->text(), MECOD4->text(), MECOD5->text()};
}

// processEvents() makes the text visible during a run, but it also delivers clicks, closes and
// timers. Call it in a run only after m_ocupado is set, or the same action could start again
// inside itself.
void TFrm_ProcArq::mensagem(const QString &texto)
{
    PanelMensagem->setText(texto);
    QCoreApplication::processEvents();
}

// Every check that can refuse the input comes before the window is locked, so those early returns
// have nothing to undo and can put the focus on the field concerned.
void TFrm_ProcArq::Bt_ProcessarClick()
{
    if (m_ocupado)
        return;
    Memo1->clear();
    const QString arquivo = Lbl_arquivo->text();
    if (arquivo.isEmpty() || arquivo == QString::fromUtf8(kSemArquivo)) {
        Frm_Principal->Mensagem(3, QStringLiteral("Necessário selecionar arquivo !!!"));
        return;
    }
    const QString nome = EditNome->text();
    if (!krd::valores::nomeArquivoValido(nome)) {
        Frm_Principal->Mensagem(
            4, QStringLiteral("Informe no nome do arquivo de retorno apenas o nome, sem pasta "
                              "nem caracteres especiais !!!"));
        EditNome->setFocus();
        return;
    }
    // Looks the code up again instead of relying on the description on display, which may belong
    // to an earlier code. An empty description afterwards means the code is not in the catalogue.
    mostraDescricaoEvento();
    if (EditCodEvento->text().trimmed().isEmpty() || EditDescEvento->text().isEmpty()) {
        Frm_Principal->Mensagem(4, QStringLiteral("Informe um evento cadastrado para lançar os valores !!!"));
        EditCodEvento->setFocus();
        return;
    }

    // A snapshot of the choices, month and time, taken before any event is pumped, so later
    // changes on screen do not reach the run.
    krd::valores::Opcoes o;
    o.tipo = ComboBoxTipo->currentIndex();
    o.codigoEvento = EditCodEvento->text().trimmed();
    o.codigosConsignacao = codigosConsignacao();
    o.percentual = MaskEditPercRemuntot->text();
    o.mes = Frm_Principal->mes();
    o.ano = Frm_Principal->ano();
    o.estendidos = Frm_Principal->EventosEstendidos;
    o.agora = QDateTime::currentDateTime();
    krd::valores::Processamento run(o);
    run.progresso = [this](int feitos, int total, const QString &matricula) {
        // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a busy
        // animation instead of a position.
        Gauge1->setMaximum(std::max(total, 1));
        Gauge1->setValue(feitos);
        mensagem(QStringLiteral(" Criando Arquivo ... Aguarde!!!  ") + matricula);
    };

    // Set before the first mensagem() below, which already lets events through.
    m_ocupado = true;
    setEnabled(false);
    const MenusEmEspera menus;
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->show();
    mensagem(QStringLiteral(" Iniciando Criação do Arquivo ... Aguarde!!!"));
    // Undoes the lock on every way out of the function, by return or by exception. It is declared
    // after menus and so destroyed before it: the window is usable again first, then the menus.
    // The message boxes and the viewer below still open while the lock holds.
    struct Fim {
        TFrm_ProcArq *w;
        ~Fim()
        {
            w->m_ocupado = false;
            w->setEnabled(true);
            w->PanelMensagem->clear();
            w->Gauge1->setRange(0, 100);
            w->Gauge1->setValue(0);
            w->Gauge1->hide();
        }
    } fim{this};
    mensagem(QStringLiteral("PROCESSANDO ARQUIVO Aguarde !!!!"));
    const krd::valores::Resultado r =
        run.executa(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade, arquivo, nome);
    // A stopped run shows only its reason; the memo stays empty and no criticism file is opened.
    if (r.parado) {
        Frm_Principal->Mensagem(4, r.mensagem);
        return;
    }
    Memo1->setPlainText(r.memo.join(QLatin1Char('\n')));
    // Servants whose payroll could not be written are listed together with the payrolls that were,
    // so the operator can tell a partial posting from one that changed nothing.
    if (!r.naoGravadas.isEmpty())
        Frm_Principal->Mensagem(
            6, QStringLiteral(
                   "Não foi possível lançar os valores na folha destes servidores (recusados no arquivo "
                   "de críticas):\n") +
                   r.naoGravadas.join(QLatin1Char('\n')) +
                   (r.gravadas.isEmpty()
                        ? QStringLiteral("\nNenhuma folha foi alterada.")
                        : QStringLiteral("\nFolhas gravadas: ") + r.gravadas.join(QStringLiteral(", "))));
    if (mostraTexto)
        mostraTexto(r.arquivoCritica);
}

// Uses the same lock as Bt_ProcessarClick, so neither action can start while the other runs. It
// needs no input file or event, only the consignment codes and the percentage.
void TFrm_ProcArq::BitBtn1Click()
{
    if (m_ocupado)
        return;
    m_ocupado = true;
    setEnabled(false);
    const MenusEmEspera menus;
    struct Fim {
        TFrm_ProcArq *w;
        ~Fim()
        {
            w->m_ocupado = false;
            w->setEnabled(true);
            w->PanelMensagem->clear();
        }
    } fim{this};
    mensagem(QStringLiteral("Processando Tabela Aguarde !!!!"));
    const QString arquivo = Frm_Principal->PastaDados() + QStringLiteral("VERPERC.TXT");
    const krd::valores::DadosMes dados =
        krd::valores::carregaDadosMes(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade,
                                      Frm_Principal->mes(), Frm_Principal->EventosEstendidos);
    // The check works on the month's data loaded just before. Its progress texts go through
    // mensagem(), so events are pumped here too and the lock is needed.
    const krd::valores::Verificacao v = krd::valores::verificaPercentual(
        dados, codigosConsignacao(), MaskEditPercRemuntot->text(), Frm_Principal->EventosEstendidos,
        Frm_Principal->mes(), Frm_Principal->ano(), QDateTime::currentDateTime(),
        [this](int, const QString &texto) { mensagem(texto); });
    // Written before the viewer opens, as the viewer is given only the path.
    krd::valores::gravaTexto(arquivo, v.linhas);
    mensagem(QStringLiteral("Concluída, Aruqivo Gerado :") + arquivo);
    if (mostraTexto)
        mostraTexto(arquivo);
}

namespace krd {

// The constructor stores the new window in Frm_ProcArq, so w is not needed after the block.
// Closing deletes the window and its destructor clears the pointer, so the next call builds a
// fresh one; while it is open, a call just brings it to the front.
void MostraProcArq()
{
    if (!Frm_ProcArq) {
        auto *w = new TFrm_ProcArq(janelaPrincipal());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowFlag(Qt::Window);
        w->setModal(false);
    }
    Frm_ProcArq->show();
    Frm_ProcArq->raise();
    Frm_ProcArq->activateWindow();
}

} // namespace krd
