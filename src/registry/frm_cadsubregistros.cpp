/*
 * Lets the user pick one employee and edit that employee's leaves, daily allowances or vacation
 * periods, in three windows built on one shared selection class. The shared part builds the
 * controls, lists the employees on the first show and, on selection, opens two DM_Cad queries
 * filtered by the registration; each derived window adds its bound fields and decides what happens
 * when the user returns with an edit open. The queries outlive the windows, so their SQL texts are
 * saved before the first change, every filter is built from the saved copy, and closing puts the
 * copies back. Posting a leave can also rewrite the OBS text of the employee's payroll row.
 */
#include "registry/frm_cadsubregistros.h"

#include "common/messages.h"
#include "common/text.h"
#include "data/campos_codificados.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"
#include "registry/cadpessoal_regras.h"
#include "registry/controles_cadastro.h"
#include "registry/localizar_registros.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

using krd::CompletaDireita;
using krd::nomeado;

namespace {

// The accented literals are read as UTF-8; read as Latin-1, "Março" would show two wrong
// characters in place of the "ç".
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Six blanks, a dash and a blank: eight characters that count as an edit with nothing filled in.
// Trimmed, it becomes "-", which Bt_SelecionarClick also treats as no registration.
const QString kMatriculaVazia = QStringLiteral("      - ");

// True while a row is being changed or inserted. A closed dataset gives false before its state is
// asked.
bool emEdicao(const ds::DataSet &d)
{
    return d.active() && (d.state() == ds::State::Edit || d.state() == ds::State::Insert);
}

QStringList nomesMeses()
{
    return {u("Janeiro"), u("Fevereiro"), u("Março"), u("Abril"), u("Maio"), u("Junho"),
            u("Julho"), u("Agosto"), u("Setembro"), u("Outubro"), u("Novembro"), u("Dezembro")};
}

// Twenty years either side of the computer's current year, 41 entries: in 2024 the list runs from
// 2004 to 2044. It is computed when a window is built and does not follow the working month.
QStringList anos()
{
    QStringList l;
    const int atual = QDate::currentDate().year();
    for (int a = atual - 20; a <= atual + 20; ++a)
        l << QString::number(a);
    return l;
}

// Keeps the order of the code table, so position n in the list is entry n of the table.
QStringList legendas(const krd::TabelaCodigos &t)
{
    QStringList l;
    for (const krd::CodigoLegenda &c : t)
        l << c.legenda;
    return l;
}

// Names the control, binds it to one field of the data source and returns the same pointer with
// its own type, so creation and binding fit in one expression.
template <class C> C *ligado(C *c, ds::DataSource *fonte, const char *campo, const char *nome)
{
    c->setObjectName(QLatin1String(nome));
    c->setDataSource(fonte);
    c->setDataField(QLatin1String(campo));
    return c;
}

krd::DBComboBox *combo(QWidget *pai, ds::DataSource *fonte, const char *campo, const char *nome,
                       const QStringList &itens)
{
    auto *c = ligado(new krd::DBComboBox(pai), fonte, campo, nome);
    c->setEditable(true);
    c->addItems(itens);
    // A list of long captions (the SEFIP movements) does not widen the window past the screen: the field
    // takes the width its column gives, the open list is as wide as its longest caption.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    // Measured after addItems, because the width hint comes from the items already in the list; 24
    // pixels are added to the widest one.
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
    return c;
}

} // namespace

// ---- The shared selection ----

TFrm_CadSubRegistro::TFrm_CadSubRegistro(QWidget *parent, sql::Query &membro, int tagPesquisa,
                                         const QString &titulo)
    : TFrm_CadPadrao(parent), m_membro(membro), m_tagPesquisa(tagPesquisa)
{
    // Must come first: it creates DBGrid1, used just below, and the m_campos layout that the
    // derived constructors fill through campo().
    montaSelecao(titulo);
    Ds_LocalCad->setDataSet(&m_membro);
    DBGrid1->setDataSource(Ds_LocalCad);
    // The main window's command panel stays disabled for as long as this object lives. The
    // destructor enables it again, so a window that is closed but not deleted keeps it disabled.
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);
}

TFrm_CadSubRegistro::~TFrm_CadSubRegistro()
{
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
}

void TFrm_CadSubRegistro::montaSelecao(const QString &titulo)
{
    setWindowTitle(titulo);
    resize(900, 600);
    auto *raiz = new QVBoxLayout(this);
    // The top margin of 44 keeps the layout clear of the strip with the options button, which is
    // placed by coordinates and ends at 8 + 26 = 34.
    raiz->setContentsMargins(4, 44, 4, 4);

    auto *selecao = new QGridLayout;
    selecao->addWidget(new QLabel(u("Matrícula"), this), 0, 0);
    ed_MATRICULA = nomeado(new QLineEdit(this), "ed_MATRICULA");
    // Eight characters is also the length that is cut from the combo text and the length below
    // which a typed registration is completed.
    ed_MATRICULA->setMaxLength(8);
    ed_MATRICULA->setMaximumWidth(110);
    // Enter in the edit selects before the window's own Enter handling moves the focus.
    qApp->installEventFilter(this);
    selecao->addWidget(ed_MATRICULA, 0, 1);
    selecao->addWidget(new QLabel(u("Funcionário"), this), 0, 2);
    Combo_FUNCIONARIO = nomeado(new QComboBox(this), "Combo_FUNCIONARIO");
    Combo_FUNCIONARIO->setEditable(false);
    Combo_FUNCIONARIO->setMinimumContentsLength(45);
    selecao->addWidget(Combo_FUNCIONARIO, 0, 3);
    Bt_Selecionar = nomeado(new QPushButton(u("Selecionar"), this), "Bt_Selecionar");
    Bt_Localizar = nomeado(new QPushButton(u("Localizar"), this), "Bt_Localizar");
    Bt_Retornar = nomeado(new QPushButton(u("Retornar"), this), "Bt_Retornar");
    BitBtn1 = nomeado(new QPushButton(u("Fechar"), this), "BitBtn1");
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {Bt_Selecionar, Bt_Localizar, Bt_Retornar, BitBtn1})
        botoes->addWidget(b);
    selecao->addLayout(botoes, 0, 4);
    Edit_Nome = nomeado(new QLineEdit(this), "Edit_Nome");
    Edit_Nome->setReadOnly(true);
    Edit_Nome->setFocusPolicy(Qt::NoFocus);
    selecao->addWidget(new QLabel(u("Nome"), this), 1, 0);
    selecao->addWidget(Edit_Nome, 1, 1, 1, 3);
    st_VINCULO = nomeado(new QLabel(this), "st_VINCULO");
    selecao->addWidget(st_VINCULO, 1, 4);
    st_SECRETARIA = nomeado(new QLabel(this), "st_SECRETARIA");
    selecao->addWidget(new QLabel(u("Secretaria"), this), 2, 0);
    selecao->addWidget(st_SECRETARIA, 2, 1, 1, 4);
    raiz->addLayout(selecao);

    m_campos = new QGridLayout;
    raiz->addLayout(m_campos);
    DBGrid1 = nomeado(new krd::DBGrid(this), "DBGrid1");
    DBGrid1->setReadOnly(true);
    raiz->addWidget(DBGrid1, 1);

    connect(Bt_Selecionar, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_SelecionarClick(); }); });
    connect(Bt_Localizar, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_LocalizarClick(); }); });
    connect(Bt_Retornar, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_RetornarClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    // Returning makes sense only with an employee selected; Bt_SelecionarClick enables the button
    // and Bt_RetornarClick disables it again.
    Bt_Retornar->setEnabled(false);

    // The window's menu beside the record bar; its items act when their button or action is enabled.
    auto *opcoes = new QMenu(this);
    opcoes->setObjectName(QStringLiteral("MenuOpcoes"));
    auto *botaoOpcoes = new QToolButton(this);
    botaoOpcoes->setText(u("Opções"));
    botaoOpcoes->setMenu(opcoes);
    botaoOpcoes->setPopupMode(QToolButton::InstantPopup);
    botaoOpcoes->setFocusPolicy(Qt::NoFocus);
    botaoOpcoes->setGeometry(650, 8, 90, 26);
    Gravar1 = nomeado(opcoes->addAction(u("Gravar")), "Gravar1");
    Cancelar1 = nomeado(opcoes->addAction(u("Cancelar")), "Cancelar1");
    Localizar1 = nomeado(opcoes->addAction(u("Localizar")), "Localizar1");
    Retornar1 = nomeado(opcoes->addAction(u("Retornar")), "Retornar1");
    Localizar1->setShortcut(Qt::Key_F4);
    Retornar1->setShortcut(Qt::Key_Escape);
    // The actions are added to the window as well as to the menu, so that F4 and Escape work while
    // the menu is closed.
    for (QAction *a : {Gravar1, Cancelar1, Localizar1, Retornar1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Gravar1, &QAction::triggered, this, [this] {
        if (DataSetPostCad->isEnabled())
            DataSetPostCad->execute();
    });
    connect(Cancelar1, &QAction::triggered, this, [this] {
        if (DataSetCancelCad->isEnabled())
            DataSetCancelCad->execute();
    });
    connect(Localizar1, &QAction::triggered, this, [this] {
        if (Bt_Localizar->isEnabled())
            Bt_Localizar->click();
    });
    connect(Retornar1, &QAction::triggered, this, [this] { krd::runAction([this] { Retornar1Click(); }); });
}

// Each field takes a label column and then `colunas` columns for the control, so a row of plain
// fields uses columns 0, 2 and 4. With column 0 and a span of 2, the label is in 0 and the control
// in 1 and 2, which leaves 3 for the next label.
void TFrm_CadSubRegistro::campo(int linha, int coluna, const char *rotulo, QWidget *w, int colunas)
{
    m_campos->addWidget(new QLabel(u(rotulo), this), linha, coluna);
    m_campos->addWidget(w, linha, coluna + 1, 1, colunas);
}

// A window gets a show event each time it is shown again. FormShow must run only once: a second
// run would save the already filtered SQL as the original text and throw away the current
// selection.
void TFrm_CadSubRegistro::showEvent(QShowEvent *event)
{
    TFrm_CadPadrao::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        krd::runAction([this] { FormShow(); });
    }
}

// Prepares the choosing state: takes the place of the work panel, saves both SQL texts, fills the
// employee list and leaves the editing panel disabled until a selection succeeds.
void TFrm_CadSubRegistro::FormShow()
{
    if (Frm_Principal) {
        const QRect painel = Frm_Principal->painelTrabalho();
        // A panel of 100 pixels or less in either direction is ignored and the window keeps the
        // size given in montaSelecao.
        if (painel.height() > 100 && painel.width() > 100)
            setGeometry(x(), painel.top() + 50, painel.width() - 5, painel.height());
    }
    Combo_FUNCIONARIO->clear();
    sql::Query &pessoal = DM_Cad->Qry_ConsPessoal;
    // Both texts are saved before anything changes them. Bt_SelecionarClick builds its filters
    // from these copies and FormClose restores them.
    m_sqlConsultaSalva = pessoal.sql();
    m_sqlMembroSalvo = m_membro.sql();
    pessoal.closeIfActive();
    pessoal.open();
    // Each item is the name filled to 45 characters followed by the registration, which therefore
    // starts at index 45. Bt_SelecionarClick cuts it out with mid(45, 8), so the two widths must
    // change together.
    for (pessoal.first(); !pessoal.eof(); pessoal.next())
        Combo_FUNCIONARIO->addItem(CompletaDireita(pessoal.fieldByName(QStringLiteral("NOME"))->asString(), 45) +
                                   pessoal.fieldByName(QStringLiteral("MATRICULA"))->asString());
    pessoal.close();
    // Qt selects the first item added to an empty combo. Without this reset, Bt_SelecionarClick
    // would take that first employee in place of the registration typed by the user.
    Combo_FUNCIONARIO->setCurrentIndex(-1);
    st_VINCULO->clear();
    // With no employees there is nothing to choose, so the selection controls are disabled.
    const bool vazio = Combo_FUNCIONARIO->count() == 0;
    for (QWidget *w : std::initializer_list<QWidget *>{ed_MATRICULA, Combo_FUNCIONARIO, Bt_Selecionar, Bt_Localizar})
        w->setEnabled(!vazio);
    Panel4->setEnabled(false);
    ed_MATRICULA->setFocus();
}

// The filter is installed on the application and sees the events of every object, hence the test
// on `watched`. Returning true consumes the Enter key; everything else goes on to the base class.
bool TFrm_CadSubRegistro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ed_MATRICULA && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            krd::runAction([this, key] { ed_MATRICULAKeyDown(key); });
            return true;
        }
    }
    // The edit is emptied whenever it receives the focus, also when the code gives it back after a
    // failed search, so the next registration is typed from scratch.
    if (watched == ed_MATRICULA && event->type() == QEvent::FocusIn)
        ed_MATRICULA->clear();
    return TFrm_CadPadrao::eventFilter(watched, event);
}

// Completes a short registration before selecting: one with fewer than eight characters after
// trimming goes through CompletaMatricula, a longer one and the blank pattern stay as they are.
void TFrm_CadSubRegistro::ed_MATRICULAKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString texto = ed_MATRICULA->text();
    if (texto != kMatriculaVazia && texto.trimmed().size() < 8)
        ed_MATRICULA->setText(krd::CompletaMatricula(texto));
    Bt_SelecionarClick();
}

// Moves the window from choosing to editing: settles the registration, opens the employee query,
// then the window's own query, fills the labels and enables the panel. Every early exit comes
// before m_selecionado is set, so a failed search leaves the window in choosing.
void TFrm_CadSubRegistro::Bt_SelecionarClick()
{
    // A name chosen in the combo wins over whatever is typed in the edit. Code that wants the
    // typed value used must first set the combo index to -1.
    if (Combo_FUNCIONARIO->currentIndex() >= 0 && !Combo_FUNCIONARIO->currentText().isEmpty())
        ed_MATRICULA->setText(Combo_FUNCIONARIO->currentText().mid(45, 8));
    const QString matricula = ed_MATRICULA->text().trimmed();
    if (matricula.isEmpty() || matricula == QStringLiteral("-")) {
        // The message appears only when the focus is on a combo or a button. From the edit itself,
        // an empty registration just keeps the cursor there.
        QWidget *foco = focusWidget();
        if (qobject_cast<QComboBox *>(foco) || qobject_cast<QPushButton *>(foco))
            krd::Mensagem(3, u("Informe MATRÍCULA ou NOME para Pesquisa!"));
        ed_MATRICULA->setFocus();
        return;
    }
    // The registration travels as a bound value; the designed text is given back when the window closes.
    sql::Query &pessoal = DM_Cad->Qry_ConsPessoal;
    // Starts from the saved text on each selection, so conditions do not pile up. The ORDER BY is
    // cut because the condition must come before it: "... WHERE X ORDER BY Y" becomes "... WHERE X
    // AND P.MATRICULA = :MATRICULA". Both searches are case-sensitive, and the designed text must
    // use the alias P.
    QString t = m_sqlConsultaSalva;
    const qsizetype ordem = t.lastIndexOf(QLatin1String(" ORDER BY"));
    if (ordem >= 0)
        t.truncate(ordem);
    t += t.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND P.MATRICULA = :MATRICULA")
                                            : QStringLiteral(" WHERE P.MATRICULA = :MATRICULA");
    pessoal.closeIfActive();
    pessoal.setSql(t);
    pessoal.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
    pessoal.open();
    if (pessoal.eof()) {
        pessoal.close();
        krd::Mensagem(3, u("Funcionário não Encontrado! Tente Novamente"));
        ed_MATRICULA->setFocus();
        return;
    }
    m_membro.closeIfActive();
    // A text that already has the :MATRICULA parameter is used as it stands. One without it gets a
    // WHERE appended at its end, so it must have neither a WHERE nor an ORDER BY of its own.
    QString tm = m_sqlMembroSalvo;
    if (!tm.contains(QLatin1String(":MATRICULA"), Qt::CaseInsensitive))
        tm += QStringLiteral(" WHERE MATRICULA = :MATRICULA");
    m_membro.setSql(tm);
    m_membro.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
    try {
        m_membro.open();
    } catch (...) {
        // The window stays in choosing and the error is shown; nothing is restructured, the program goes on.
        pessoal.closeIfActive();
        throw;
    }

    Edit_Nome->setText(pessoal.fieldByName(QStringLiteral("NOME"))->asString());
    const QString lotacao = pessoal.fieldByName(QStringLiteral("LOTACAO"))->asString();
    st_SECRETARIA->clear();
    if (Frm_Principal) {
        sql::Query &aux = DM_Cad->Qry_Auxiliar;
        aux.closeIfActive();
        aux.setSql(Frm_Principal->AjustaNomeTabelas(
            QStringLiteral("SELECT KRDDXX06.DESCRICAO FROM \"KRDDXX06.MMM\" KRDDXX06 WHERE KRDDXX06.CODIGO = :CODIGO")));
        // The first three characters of the LOTACAO code, followed by "000", give the code of the
        // row whose description is shown: "012345" looks up "012000". When no row is found the
        // label stays empty.
        aux.paramByName(QStringLiteral("CODIGO")).setAsString(lotacao.left(3) + QStringLiteral("000"));
        aux.open();
        if (!aux.eof())
            st_SECRETARIA->setText(aux.fieldByName(QStringLiteral("DESCRICAO"))->asString());
        aux.close();
        bool ok = false;
        // SISTEMA counts from 1 and the list from 0, so "1" shows the first entry. Text that is
        // not a number, zero, or a value past the end of the list leaves the label blank.
        const int vinculo = pessoal.fieldByName(QStringLiteral("SISTEMA"))->asString().trimmed().toInt(&ok);
        st_VINCULO->setText(ok && vinculo >= 1 && vinculo <= Frm_Principal->ListaVinculos.size()
                                ? QStringLiteral(" ") + Frm_Principal->ListaVinculos.at(vinculo - 1)
                                : QString());
    }
    m_selecionado = true;
    Bt_Retornar->setEnabled(true);
    Panel4->setEnabled(true);
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_FUNCIONARIO, ed_MATRICULA, false);
    if (QWidget *w = primeiroCampo())
        w->setFocus();
}

void TFrm_CadSubRegistro::Bt_LocalizarClick()
{
    MatriculaLocalizada.clear();
    {
        TFrm_LocalizarFuncionario busca(this);
        busca.Tag = m_tagPesquisa;
        busca.exec();
        MatriculaLocalizada = busca.Localizada;
    }
    if (!MatriculaLocalizada.isEmpty()) {
        ed_MATRICULA->setText(MatriculaLocalizada);
        // Without this, a name still chosen in the combo would replace the registration just
        // found.
        Combo_FUNCIONARIO->setCurrentIndex(-1);
        Bt_SelecionarClick();
    }
}

// Goes back to choosing. With an edit open the derived window decides first, and a false answer
// leaves everything as it was; otherwise labels are cleared, both queries closed and the selection
// controls given back.
void TFrm_CadSubRegistro::Bt_RetornarClick()
{
    if (emEdicao(m_membro) && !confirmaRetornoComEdicao())
        return;
    st_SECRETARIA->clear();
    st_VINCULO->clear();
    Edit_Nome->clear();
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_FUNCIONARIO, ed_MATRICULA, true);
    m_membro.closeIfActive();
    DM_Cad->Qry_ConsPessoal.closeIfActive();
    m_selecionado = false;
    Bt_Retornar->setEnabled(false);
    Panel4->setEnabled(false);
    Combo_FUNCIONARIO->setCurrentIndex(-1);
    ed_MATRICULA->setFocus();
}

// Escape works in two steps: the first press leaves the employee, the next one, with the query
// closed, closes the window.
void TFrm_CadSubRegistro::Retornar1Click()
{
    if (m_membro.active())
        Bt_RetornarClick();
    else
        close();
}

void TFrm_CadSubRegistro::FormClose()
{
    TFrm_CadPadrao::FormClose();
    // Only this window's own datasets are closed and given their designed texts back.
    m_membro.closeIfActive();
    // An empty saved text means FormShow never got to save it, so the query keeps the text it has.
    if (!m_sqlMembroSalvo.isEmpty())
        m_membro.setSql(m_sqlMembroSalvo);
    DM_Cad->Qry_ConsPessoal.closeIfActive();
    if (!m_sqlConsultaSalva.isEmpty())
        DM_Cad->Qry_ConsPessoal.setSql(m_sqlConsultaSalva);
}

// Closing a QDialog ends here, whichever way it was asked for. `permitido` becomes true only when
// FormClose finishes without an exception; otherwise the window stays open.
void TFrm_CadSubRegistro::done(int result)
{
    bool permitido = false;
    krd::runAction([&] {
        FormClose();
        permitido = true;
    });
    if (permitido)
        QDialog::done(result);
}

// ---- Leaves of absence ----

namespace krd {

// Works out the payroll OBS text for a leave. The old word is replaced, while the marks "/1" to
// "/5" are kept, once each and in rising order: "FERIAS/4/2" with the word "LICENCA" gives
// "LICENCA/2/4". A text holding RESCISAO or DEMISSAO is never rewritten: it is kept when the leave
// is itself a termination, and any other leave is refused.
ObsAfastamento ObsComAfastamento(const QString &obs, const QString &palavra, bool rescisao)
{
    if (obs.contains(QLatin1String("RESCISAO")) || obs.contains(QLatin1String("DEMISSAO")))
        return {rescisao ? ObsAfastamento::Acao::Mantem : ObsAfastamento::Acao::Recusa, obs};
    QString marcas;
    for (const char *m : {"/1", "/2", "/3", "/4", "/5"})
        if (obs.contains(QLatin1String(m)))
            marcas += QLatin1String(m);
    return {ObsAfastamento::Acao::Grava, palavra + marcas};
}

// Compares the whole trimmed code, with case: "I1 " matches, "I2" and "i1" do not. The leaves
// window does not ask for the three dates with these movements.
bool MovimentoDeRescisao(const QString &codigo)
{
    static const QStringList rescisao = {QStringLiteral("H"), QStringLiteral("I1"), QStringLiteral("I3"),
                                         QStringLiteral("J"), QStringLiteral("L")};
    return rescisao.contains(codigo.trimmed());
}

// Tells whether anything was typed besides the slashes and blanks of a date. "  /  /    " is
// empty, but "3 /  /    " counts as filled: this is no check of the date itself.
bool TextoDataPreenchido(const QString &texto)
{
    return !QString(texto).remove(u'/').trimmed().isEmpty();
}

} // namespace krd

TFrm_CadAfastamento::TFrm_CadAfastamento(QWidget *parent)
    : TFrm_CadSubRegistro(parent, DM_Cad->Qry_Afastamento, 4, u(".: KRD :. Afastamentos"))
{
    setObjectName(QStringLiteral("Frm_CadAfastamento"));
    ds::DataSource *f = Ds_LocalCad;
    DBComboBox1 = combo(this, f, "CODAFAST", "DBComboBox1", legendas(krd::TabTipoAfastamento));
    Combo_ANO = combo(this, f, "ANOREF", "Combo_ANO", anos());
    Combo_MESES = combo(this, f, "MESREF", "Combo_MESES", nomesMeses());
    DBEdit7 = ligado(new krd::DBEdit(this), f, "DTINICIO", "DBEdit7");
    DBEdit8 = ligado(new krd::DBEdit(this), f, "DTFIM", "DBEdit8");
    DBEdit9 = ligado(new krd::DBEdit(this), f, "DTRETORNO", "DBEdit9");
    DBEdit2 = ligado(new krd::DBEdit(this), f, "NUMDECRETO", "DBEdit2");
    DBComboBox2 = combo(this, f, "CODTPOATO", "DBComboBox2", legendas(krd::TabTipoAtoAfastamento));
    DBComboBox3 = combo(this, f, "AFASTGFIP", "DBComboBox3", legendas(krd::TabMovimentoGfip));
    DBMemo1 = ligado(new krd::DBMemo(this), f, "MOTIVO", "DBMemo1");
    DBMemo2 = ligado(new krd::DBMemo(this), f, "OBS", "DBMemo2");
    DBMemo1->setMaximumHeight(50);
    DBMemo2->setMaximumHeight(50);

    campo(0, 0, "Tipo de Afastamento", DBComboBox1);
    campo(0, 2, "Ano", Combo_ANO);
    campo(0, 4, "Mês", Combo_MESES);
    campo(1, 0, "Data do Afastamento", DBEdit7);
    campo(1, 2, "Data Final", DBEdit8);
    campo(1, 4, "Data do Retorno", DBEdit9);
    campo(2, 0, "Número do Ato", DBEdit2);
    campo(2, 2, "Tipo do Ato", DBComboBox2);
    campo(2, 4, "Movimentação SEFIP", DBComboBox3);
    campo(3, 0, "Motivo", DBMemo1, 2);
    campo(3, 3, "Observação", DBMemo2, 2);

    // Saving goes through the checks and the payroll update below, whether it starts from the menu
    // item or from the action itself.
    DataSetPostCad->OnExecute = [this] { DataSetPostCadExecute(); };
    connect(DBEdit2, &QLineEdit::editingFinished, this, [this] { krd::runAction([this] { DBEdit2Exit(); }); });
}

// The focus goes to the year, although the type of leave is the first field in the grid.
QWidget *TFrm_CadAfastamento::primeiroCampo()
{
    return Combo_ANO;
}

// Always refuses: the user has to save or cancel the leave before returning to the selection.
bool TFrm_CadAfastamento::confirmaRetornoComEdicao()
{
    krd::Mensagem(4, u("Existem Dados Não Gravados "));
    return false;
}

// Applies only where the state is PB and a row is being edited. Only the length is checked:
// "00012004" has 8 characters and passes, "1/2004" has 6, so the message appears and the focus
// returns to the field.
bool TFrm_CadAfastamento::DBEdit2Exit()
{
    if (!Frm_Principal || Frm_Principal->uf() != QStringLiteral("PB") || !emEdicao(membro()))
        return true;
    if (DBEdit2->text().trimmed().size() >= 8)
        return true;
    krd::Mensagem(6, u("Campo deve ser preenchido com 8 digitos 4 para NÚMERO e 4 para o ANO Ex.:0001/2004"));
    DBEdit2->setFocus();
    return false;
}

// Checks the fields, then posts the leave and, when the employee has a payroll row, brings its OBS
// text into line. The checks return before any post, so the row stays in edit mode for correction.
void TFrm_CadAfastamento::DataSetPostCadExecute()
{
    sql::Query &afast = membro();
    const bool pb = Frm_Principal && Frm_Principal->uf() == QStringLiteral("PB");
    const QString todos = u("Todos os Campos devem ser informados!!!");
    // The movement is read as its stored code; the combo shows its description.
    ds::Field *movimento = afast.findField(QStringLiteral("AFASTGFIP"));
    // A missing field gives an empty code, which is no termination movement, so the dates are then
    // required.
    const QString gfip = movimento ? movimento->asString().trimmed() : QString();
    // Outside PB, the three dates, the type and the movement are required, except for a
    // termination movement.
    if (!krd::MovimentoDeRescisao(gfip) && !pb) {
        for (krd::DBEdit *e : {DBEdit7, DBEdit8, DBEdit9})
            if (!krd::TextoDataPreenchido(e->text())) {
                krd::Mensagem(6, todos);
                return;
            }
        if (DBComboBox1->currentText().trimmed().isEmpty() || DBComboBox3->currentText().trimmed().isEmpty()) {
            krd::Mensagem(6, todos);
            return;
        }
    }
    // This check also covers termination movements, which skipped the block above: outside PB they
    // still need a type and a month.
    if (!pb && (DBComboBox1->currentText().trimmed().isEmpty() || Combo_MESES->currentText().trimmed().isEmpty())) {
        krd::Mensagem(6, todos);
        return;
    }

    // The payroll row of the working month, when the employee has one.
    const QString matricula = ed_MATRICULA->text().trimmed();
    const QString tipo = DBComboBox1->currentText().trimmed();
    sql::Query &folha = DM_Cad->Qry_Folha;
    bool temFolha = false;
    // The payroll table may not exist on disk for the month. The query is opened only when its
    // file is there; otherwise the leave is posted alone.
    if (Frm_Principal) {
        const QString tabela = Frm_Principal->AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"));
        temFolha = QFileInfo::exists(xbase::resolvePath(DM_Cad->DB_KRD.folder(), tabela));
    }
    if (temFolha) {
        folha.closeIfActive();
        folha.setSql(QStringLiteral("SELECT * FROM \"KRDDXX02.MMM\" FOLHA WHERE MATRICULA = :MATRICULA"));
        folha.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
        folha.open();
        if (folha.locate(QStringLiteral("MATRICULA"), matricula)) {
            const QString obs = folha.fieldByName(QStringLiteral("OBS"))->asString();
            const krd::ObsAfastamento r =
                krd::ObsComAfastamento(obs, Frm_Principal->ConverteSituacao(tipo, 2), tipo == u("Rescisão"));
            // The employee is already marked as terminated: the leave being edited is cancelled
            // and neither table is written.
            if (r.acao == krd::ObsAfastamento::Acao::Recusa) {
                folha.close();
                krd::Mensagem(6, u("O Funcionario foi DEMITIDO impossivel cadastra afastamento!!!"));
                afast.cancel();
                return;
            }
            // The leave is posted first: a refusal of its own checks leaves the payroll row as it was.
            afast.post();
            // The payroll row is written only when the text really changes; Mantem and an
            // identical result leave it alone.
            if (r.acao == krd::ObsAfastamento::Acao::Grava && r.obs != obs) {
                folha.edit();
                folha.fieldByName(QStringLiteral("OBS"))->setValue(r.obs);
                folha.post(); // written at once
            }
            folha.close();
            return;
        }
        folha.close();
    }
    // Reached when there is no payroll table or no row for this employee; the leave is then posted
    // without touching the payroll.
    afast.post();
}

// ---- Daily allowances ----

TFrm_CadDiarias::TFrm_CadDiarias(QWidget *parent)
    : TFrm_CadSubRegistro(parent, DM_Cad->Qry_Diarias, 2, u(".: KRD :. Diárias"))
{
    setObjectName(QStringLiteral("Frm_CadDiarias"));
    ds::DataSource *f = Ds_LocalCad;
    Combo_ANO = combo(this, f, "ANODIARIAS", "Combo_ANO", anos());
    Combo_MESES = combo(this, f, "MESDIARIAS", "Combo_MESES", nomesMeses());
    EditNUMATO = ligado(new krd::DBEdit(this), f, "NUMATO", "EditNUMATO");
    EditDTATO = ligado(new krd::DBEdit(this), f, "DTATO", "EditDTATO");
    EditDESTINO = ligado(new krd::DBEdit(this), f, "DESTINO", "EditDESTINO");
    EditDTINICIO = ligado(new krd::DBEdit(this), f, "DTINICIO", "EditDTINICIO");
    EditDTFIM = ligado(new krd::DBEdit(this), f, "DTFIM", "EditDTFIM");
    EditVALOR = ligado(new krd::DBEdit(this), f, "VALOR", "EditVALOR");
    EditNUMDIARIAS = ligado(new krd::DBEdit(this), f, "NUMDIARIAS", "EditNUMDIARIAS");
    EditVALDIARIAS = ligado(new krd::DBEdit(this), f, "VALDIARIAS", "EditVALDIARIAS");
    EditDATEMPENHO = ligado(new krd::DBEdit(this), f, "DATEMPENHO", "EditDATEMPENHO");
    EditNUMEMPENHO = ligado(new krd::DBEdit(this), f, "NUMEMPENHO", "EditNUMEMPENHO");
    MemoMOTIVO = ligado(new krd::DBMemo(this), f, "MOTIVO", "MemoMOTIVO");
    MemoMOTIVO->setMaximumHeight(50);

    campo(0, 0, "Ano", Combo_ANO);
    campo(0, 2, "Mês", Combo_MESES);
    campo(0, 4, "Número do Ato", EditNUMATO);
    campo(1, 0, "Data do Ato", EditDTATO);
    campo(1, 2, "Saída", EditDTINICIO);
    campo(1, 4, "Chegada", EditDTFIM);
    campo(2, 0, "Destino", EditDESTINO);
    campo(2, 2, "Quantidade", EditNUMDIARIAS);
    campo(2, 4, "Valor da Diária", EditVALDIARIAS);
    campo(3, 0, "Valor", EditVALOR);
    campo(3, 2, "Data do Pagamento", EditDATEMPENHO);
    campo(3, 4, "Empenho", EditNUMEMPENHO);
    campo(4, 0, "Motivo", MemoMOTIVO, 5);
}

// Escape has one step more here than in the shared version: the first press cancels an open edit,
// the next returns to the selection, the last closes the window. The refusal in
// confirmaRetornoComEdicao is therefore met through the Retornar button.
void TFrm_CadDiarias::Retornar1Click()
{
    if (!membro().active())
        close();
    else if (emEdicao(membro()))
        membro().cancel();
    else
        Bt_RetornarClick();
}

QWidget *TFrm_CadDiarias::primeiroCampo()
{
    return Combo_ANO;
}

bool TFrm_CadDiarias::confirmaRetornoComEdicao()
{
    krd::Mensagem(4, u("Existem Dados Não Gravados no") + windowTitle() + u(" !!!"));
    return false;
}

// ---- Vacation periods ----

TFrm_CadFerias::TFrm_CadFerias(QWidget *parent)
    : TFrm_CadSubRegistro(parent, DM_Cad->Qry_Ferias, 3, u(".: KRD :. Férias"))
{
    setObjectName(QStringLiteral("Frm_CadFerias"));
    ds::DataSource *f = Ds_LocalCad;
    Combo_ANO = combo(this, f, "ANOFERIAS", "Combo_ANO", anos());
    Combo_MESES = combo(this, f, "MESFERIAS", "Combo_MESES", nomesMeses());
    EditAQUIS1 = ligado(new krd::DBEdit(this), f, "AQUIS1", "EditAQUIS1");
    EditAQUIS2 = ligado(new krd::DBEdit(this), f, "AQUIS2", "EditAQUIS2");
    EditGOZO1 = ligado(new krd::DBEdit(this), f, "GOZO1", "EditGOZO1");
    EditGOZO2 = ligado(new krd::DBEdit(this), f, "GOZO2", "EditGOZO2");
    MemoOBS = ligado(new krd::DBMemo(this), f, "OBS", "MemoOBS");
    MemoOBS->setMaximumHeight(50);
    campo(0, 0, "Ano", Combo_ANO);
    campo(0, 2, "Mês", Combo_MESES);
    campo(1, 0, "Período Aquisitivo", EditAQUIS1);
    campo(1, 2, "a", EditAQUIS2);
    campo(2, 0, "Período de Gozo", EditGOZO1);
    campo(2, 2, "a", EditGOZO2);
    campo(3, 0, "Observação", MemoOBS, 3);
}

QWidget *TFrm_CadFerias::primeiroCampo()
{
    return Combo_ANO;
}

// Answering No cancels the edit and lets the return go on. Any other answer tries to save, and the
// return goes on only if the dataset is back in Browse; a row still in edit after a failed save
// keeps the window on the employee, so nothing typed is lost.
bool TFrm_CadFerias::confirmaRetornoComEdicao()
{
    if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) == krd::mrNo) {
        membro().cancel();
        return true;
    }
    return DataSetPostCad->execute() && membro().state() == ds::State::Browse;
}
