/*
 * Runs the window in which one servant at a time is chosen, shown, changed and saved across the
 * month's personnel table, the complementary row and the related tables. The constructor builds
 * the controls and FormShow prepares the tables and the name list. Selecting a registration opens
 * the servant's rows in turn and spreads them over the pages. An edit holds the personnel and
 * complementary rows together: they enter it together, are checked and saved by one button, and
 * are compared with the files before writing. Handlers stop by throwing krd::SilentAbort, so the
 * steps after a refused call do not run. The data sets belong to the shared data modules, hence
 * the care taken to close them and restore their texts.
 */
#include "registry/frm_cadpessoal.h"

#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/rotulos_colunas.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"
#include "registry/atualizacao_cadastro.h"
#include "registry/frm_cadpessoal_consultas.h"
#include "registry/frm_cadpessoal_decimo.h"
#include "registry/frm_cadpessoal_dependentes.h"
#include "registry/frm_cadpessoal_marcas.h"
#include "registry/frm_cadrescisao.h"
#include "ui/base/run_action.h"

#include <QAbstractListModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>
#include <vector>

// Points to the window made last. The constructor sets it, and the destructor clears it if it
// still points to the window being destroyed.
TFrm_CadPessoal *Frm_CadPessoal = nullptr;

namespace {

// The servants of the month behind the name list, in its order: their names and registrations, the texts one
// after the other in one block (tens of thousands of servants: no string each).
struct Servidores {
    // One servant of the list. It keeps positions in the shared block and not pointers, because
    // the block may move while it grows during the reading in FormShow.
    struct Linha {
        // Stays zero until ordena() computes it, so it has no use before the sort.
        quint64 inicio = 0; // the name's first four characters, for a quick comparison
        // Positions and lengths count 16-bit characters, not bytes.
        quint32 nome = 0, matricula = 0; // where the texts begin in `textos`
        quint16 nomeN = 0, matriculaN = 0;
    };
    // Names and registrations follow each other with no separator, so a text can be cut out only
    // with the position and length kept in its line.
    std::vector<char16_t> textos;
    std::vector<Linha> linhas;

    // The view points into the block: it is valid until `textos` changes or is destroyed, and
    // nothing is copied.
    std::u16string_view nome(const Linha &l) const { return {textos.data() + l.nome, l.nomeN}; }
    std::u16string_view matricula(const Linha &l) const { return {textos.data() + l.matricula, l.matriculaN}; }
    // By name, then registration, as texts compare (character codes, then length): through a copy of the texts
    // with each character's code high byte first, whose bytes compare in that order.
    void ordena()
    {
        // The byte order matters because memcmp looks at single bytes. The codes 00E7 and 0100
        // compare correctly as 00 E7 against 01 00, whereas a little-endian machine holds them as
        // E7 00 and 00 01 and would put them the wrong way round.
        std::vector<unsigned char> chaves(textos.size() * 2);
        for (size_t i = 0; i < textos.size(); ++i) {
            chaves[2 * i] = static_cast<unsigned char>(textos[i] >> 8);
            chaves[2 * i + 1] = static_cast<unsigned char>(textos[i] & 0xFF);
        }
        // Packs four 16-bit codes into one number, the first character in the highest bits, with
        // zeros for missing characters. "AN" becomes 0x0041004E00000000, which is less than the
        // number of "ANA", so numeric order agrees with text order.
        for (Linha &l : linhas) {
            const std::u16string_view n = nome(l);
            l.inicio = 0;
            for (size_t i = 0; i < 4; ++i)
                l.inicio = l.inicio << 16 | (i < n.size() ? quint64(n[i]) : 0);
        }
        // The comparisons keep this bare pointer, so `chaves` must not change size until the sort
        // has ended.
        const unsigned char *const c = chaves.data();
        // Compares the length both texts share and, if that is equal, puts the shorter one first:
        // "ANA" comes before "ANA MARIA" because 3 - 9 is negative. Positions and lengths are
        // doubled since each character takes two bytes in the copy.
        const auto compara = [c](quint32 a, quint16 na, quint32 b, quint16 nb) {
            const int r = std::memcmp(c + 2 * size_t(a), c + 2 * size_t(b), 2 * size_t(std::min(na, nb)));
            return r != 0 ? r : int(na) - int(nb);
        };
        // The packed number settles the pairs that differ within four characters without touching
        // the texts. Equal numbers prove nothing about the rest of the name, so the whole names
        // are compared next, and then the registrations, which keeps namesakes in a fixed order.
        std::sort(linhas.begin(), linhas.end(), [&compara](const Linha &a, const Linha &b) {
            if (a.inicio != b.inicio)
                return a.inicio < b.inicio;
            if (const int r = compara(a.nome, a.nomeN, b.nome, b.nomeN); r != 0)
                return r < 0;
            return compara(a.matricula, a.matriculaN, b.matricula, b.matriculaN) < 0;
        });
    }
};

// The servants of the month behind the name list: a blank line, then each name filled to 45 characters and
// the registration (46-53), the registration also as the line's data. The lines are made when shown, not
// stored: tens of thousands of stored items make the window slow to open.
class ListaServidores : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Takes the servants by value so that the caller can move them in without copying the block.
    // The change lies between the two reset calls, as Qt requires of a model whose rows are all
    // replaced.
    void substitui(Servidores servidores)
    {
        beginResetModel();
        m_servidores = std::move(servidores);
        // Separates a table that was read and has no servants, which still shows the blank line,
        // from one that was not read, which shows no line.
        m_lida = true;
        endResetModel();
    }
    // No line at all, not even the blank one (the servants could not be read).
    void limpa()
    {
        beginResetModel();
        m_servidores = {};
        m_lida = false;
        endResetModel();
    }
    int rowCount(const QModelIndex &pai = {}) const override
    {
        // The extra one is the blank line, so three servants give four rows. A valid parent gets 0
        // because the list is flat and its rows have no children.
        return pai.isValid() || !m_lida ? 0 : int(m_servidores.linhas.size()) + 1;
    }
    QVariant data(const QModelIndex &indice, int papel) const override
    {
        // Shifts the row past the blank line: row 0 gives -1, row 1 gives the first servant. The
        // test below lets -1 through on purpose and turns away what lies beyond the last servant.
        const int r = indice.row() - 1;
        if (!indice.isValid() || r < -1 || r >= int(m_servidores.linhas.size()))
            return {};
        // QComboBox reads an item's text under the edit role when it is editable and under the
        // display role otherwise, so both give the same line.
        if (papel == Qt::DisplayRole || papel == Qt::EditRole) {
            if (r < 0)
                return QString();
            const auto &l = m_servidores.linhas[size_t(r)];
            // leftJustified pads but does not cut: "ANA" gets 42 blanks, while a name longer than
            // 45 characters would push its registration to the right.
            return texto(m_servidores.nome(l)).leftJustified(45, QLatin1Char(' ')) +
                   texto(m_servidores.matricula(l));
        }
        // This is the role itemData() reads by default. The blank line falls through to an empty
        // value, by which the combo's handler knows that no servant was chosen.
        if (papel == Qt::UserRole && r >= 0)
            return texto(m_servidores.matricula(m_servidores.linhas[size_t(r)]));
        return {};
    }

private:
    // QChar and char16_t are both one 16-bit unit, so the text can be read in place. The QString
    // makes its own copy and does not depend on the block afterwards.
    static QString texto(std::u16string_view t) { return QString(reinterpret_cast<const QChar *>(t.data()), qsizetype(t.size())); }
    Servidores m_servidores;
    bool m_lida = false;
};

// The literals with accents are UTF-8 bytes, so captions and messages go through here to keep
// "Matrícula" readable.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Returns the same pointer with its own type, so that a control can be created, named and assigned
// in one expression. The names are more than labels: montaTela and FormShow find controls by them.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// True for a changed row as well as for a new one. A null data set counts as not being edited, so
// callers may pass a source's data set unchecked.
bool editando(const ds::DataSet *d)
{
    return d && (d->state() == ds::State::Edit || d->state() == ds::State::Insert);
}

// Gives an empty text when the set is closed, the column does not exist or the value is null.
// Callers can therefore read optional columns without checks, but cannot tell these cases apart.
QString texto(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.active() ? d.findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->value().toString() : QString();
}

// Enter in the registration edit selects the servant. Watched from the application, after the base window's
// key preview was installed, so that it sees the key before the preview turns Enter into a move to the next
// control.
class TeclaMatricula : public QObject {
public:
    // The edit is the parent and deletes the filter with itself, which is why montaTela keeps no
    // pointer to it.
    TeclaMatricula(QLineEdit *edit, std::function<void(int)> tecla)
        : QObject(edit), m_edit(edit), m_tecla(std::move(tecla))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // A filter on the application receives the events of all its objects, so everything but a
        // key press on this one edit is passed on untouched.
        if (watched != m_edit || e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_tecla(key);
        // Returning true ends the key's delivery, so neither the edit nor the key preview acts on
        // the same Enter.
        return true;
    }

private:
    QLineEdit *m_edit;
    std::function<void(int)> m_tecla;
};

// Arrow up and down in an edit of the window move to the previous and next control (FormKeyDown decides).
class TeclasSetas : public QObject {
public:
    // The window is the parent and deletes the filter. The function decides by its result whether
    // the arrow is used up.
    TeclasSetas(QWidget *janela, std::function<bool(int)> tecla)
        : QObject(janela), m_janela(janela), m_tecla(std::move(tecla))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The type is tested first because this filter also sees the events of the whole
        // application.
        if (e->type() != QEvent::KeyPress || !qobject_cast<QLineEdit *>(watched))
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // Leaves alone the edits of other windows and the inner edit of an editable combo box,
        // such as the one for the council, where the arrows change the chosen item.
        if (w->window() != m_janela || qobject_cast<QComboBox *>(w->parentWidget()))
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        // The function is called for the two arrows alone. When it answers false, as FormKeyDown
        // does on the payroll page, the key goes on to the edit.
        return (key == Qt::Key_Up || key == Qt::Key_Down) && m_tecla(key);
    }

private:
    QWidget *m_janela;
    std::function<bool(int)> m_tecla;
};

// The position in this list is what the court code is made from: MostraParamTCM selects by index
// and ParamTCMDosCombos hands the index back. Moving or inserting an item would change the meaning
// of codes already stored. The same holds for the lists that follow.
const char *const kItensParamTCM1[] = {"Ativo Efetivo",
                                       "Ativo Comissionado",
                                       "Ativo Agente Político",
                                       "Inativo",
                                       "Pensionista Maior",
                                       "Pensionista Menor",
                                       "Disponibilidade",
                                       "Disposição com Onus",
                                       "Disposição sem Onus",
                                       "Disposição Convênio Saúde",
                                       "Disposição Convênio Educação",
                                       "Temporário sem Vínculo",
                                       "Temporário com Vínculo",
                                       "Ex-Segurado",
                                       "Ex-Agente Público",
                                       "Ex-Agente Político",
                                       "Disponibilizado por Convênio"};
// Takes the place of kItensParamTCM2 when the state is RN. The two lists differ in length and
// order, so an index has a meaning only together with the state, which is why the state also goes
// to the coding functions.
const char *const kItensParamTCM2RN[] = {"Concurso (Efetivo)",
                                         "Sem Concurso (Efetivo)",
                                         "Concursado (Celetista)",
                                         "Sem Concurso (Celetista)",
                                         "Comissionado",
                                         "Substituição de Cargo Comissionado",
                                         "Contratado Temporariamente",
                                         "Mandato Eletivo",
                                         "À Disposição",
                                         "Estagiário",
                                         "Pensionista",
                                         "Outros"};
const char *const kItensParamTCM2[] = {"Nomeação de Cargo Efetivo",
                                       "Nomeação de Emprego Público",
                                       "Nomeação de Cargo Comissionado",
                                       "Contratação por Tempo Determinado",
                                       "Contratação Temporária (autônomo)",
                                       "Eleição",
                                       "Regime Especial",
                                       "Estágio ou Bolsa",
                                       "Beneficiário de Pensão",
                                       "Convênio"};
const char *const kItensParamTCM3[] = {"Cargo Efetivo",   "Emprego Público",     "Cargo Comissionado",
                                       "Cargo Eletivo",   "Estagiário/Bolsista", "Prestação de Serviço",
                                       "Regime Especial", "Pensionista",         "Conveniado"};
const char *const kItensParamTCM4[] = {"Estatutário",
                                       "Celetista",
                                       "Administrativo-Especial",
                                       "Político-Administrativo",
                                       "Regulamentação Municipal",
                                       "Licitatório"};
const char *const kItensParamTCM5[] = {"Regime Geral Federal", "Regime Próprio - Fundo Municipal"};

// The array is taken by reference so that its size comes from its type; adding an item needs no
// count changed elsewhere.
template <size_t N> QStringList lista(const char *const (&itens)[N])
{
    QStringList l;
    for (const char *i : itens)
        l << u(i);
    return l;
}

// Keeps the table's order and takes the captions alone, so an item's index in the combo is also
// its position in the table.
QStringList legendas(const krd::TabelaCodigos &t)
{
    QStringList l;
    for (const krd::CodigoLegenda &c : t)
        l << c.legenda;
    return l;
}

} // namespace

// montaTela comes first because it creates the controls that the later steps use, such as
// Edit_PercAdianta. The parts that depend on data are guarded by DM_Cad, so the window can be
// built without the data module.
TFrm_CadPessoal::TFrm_CadPessoal(QWidget *parent) : TFrm_CadPadrao(parent)
{
    setObjectName(QStringLiteral("Frm_CadPessoal"));
    setWindowTitle(u("Cadastro de Funcionários"));
    Frm_CadPessoal = this;
    // The zero timer puts the quit off until control is back in the event loop. FormShow relies on
    // this to finish after asking for the program to end.
    encerraPrograma = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    // With automatic editing off, an edit has to be started explicitly. Bt_AlterarClick does so
    // for both rows at once and takes the copy later used to detect changes by others.
    Ds_PessoalMes.autoEdit = false;
    Ds_LocalCad->autoEdit = false;
    if (DM_Cad) {
        Ds_PessoalMes.setDataSet(&DM_Cad->ApolloTabPessoalDOS);
        Ds_Dependentes.setDataSet(&DM_Cad->Tab_Dependentes);
        Ds_Decimo.setDataSet(&DM_Cad->Qry_Decimo);
        Ds_LocalCad->setDataSet(&DM_Cad->Qry_Pessoal);
        // These queries are shared, and this window gives them texts of its own for one servant.
        // Their present texts are remembered before that, and the destructor puts them back.
        for (sql::Query *q : {&DM_Cad->Qry_Pessoal, &DM_Cad->Qry_Rescisao, &DM_Cad->Qry_Decimo})
            m_textosSalvos.append({q, q->sql()});
    }
    montaTela();
    ligaSaidas();
    Consultas = new CadPessoalConsultas(*this);
    krd::LigaRescisao(*this);
    krd::LigaMarcas(*this);
    krd::LigaDependentes(*this);
    krd::LigaDecimo(*this);
    if (DM_Cad) {
        // The 13th-salary advance percentage: the data module shows it and unlocks it, the operator types it.
        DM_Cad->percentualAdiantamentoAlterado = [this] {
            // Called by the data module, with this window captured. The destructor therefore sets
            // the callback to null, or the module would call into a destroyed window.
            Edit_PercAdianta->setText(DM_Cad->PercentualAdiantamento);
            Edit_PercAdianta->setReadOnly(!DM_Cad->PercentualAdiantamentoEditavel);
        };
        // textEdited reports the operator's typing but not setText, so a value shown by the
        // callback above does not come back as if it had been typed.
        connect(Edit_PercAdianta, &QLineEdit::textEdited, this, [](const QString &texto) {
            if (DM_Cad)
                DM_Cad->PercentualAdiantamento = texto;
        });
    }
    // The record actions of the base act on the complementary row alone: the window saves and cancels
    // both rows with its own buttons.
    for (QToolButton *b : Panel4->findChildren<QToolButton *>())
        b->hide();
    // The actions stay connected although hidden: when one is triggered, the court combos are set
    // back to the code last read.
    for (krd::DataSetAction *a : {DataSetInsertCad, DataSetDeleteCad, DataSetPostCad, DataSetCancelCad,
                                  DataSetFirstCad, DataSetPriorCad, DataSetNextCad, DataSetLastCad}) {
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this] { krd::runAction([this] { ActionListCadExecute(); }); });
    }
    // Holds for the life of the window; the destructor turns the panel on again.
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);
}

TFrm_CadPessoal::~TFrm_CadPessoal()
{
    // Goes first so that the reading ahead on other threads is over before the tables are closed.
    m_indices.reset();
    // An exception leaving a destructor ends the program, so a failure while closing or restoring
    // is dropped here and the steps below still run.
    try {
        fechaDados();
        // A text is put back on a closed query alone. This is why fechaDados runs first.
        for (const auto &[q, texto] : std::as_const(m_textosSalvos))
            if (!q->active())
                q->setSql(texto);
    } catch (...) {
    }
    if (DM_Cad) {
        // The first callback holds a pointer to this window and the second the last servant's
        // registration; neither may outlive it in the shared module.
        DM_Cad->percentualAdiantamentoAlterado = nullptr;
        DM_Cad->matriculaFuncionario = nullptr;
    }
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
    // If another window has been created since, the pointer is that window's and must stay.
    if (Frm_CadPessoal == this)
        Frm_CadPessoal = nullptr;
}

// ---- The controls ----

void TFrm_CadPessoal::montaTela()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Panel4->setFixedHeight(40);
    raiz->addWidget(Panel4);

    auto *menu = new QMenuBar(this);
    QMenu *opcoes = menu->addMenu(u("&Opções"));
    Incluir1 = nomeado(opcoes->addAction(u("Incluir")), "Incluir1");
    Alterar1 = nomeado(opcoes->addAction(u("Alterar")), "Alterar1");
    Gravar1 = nomeado(opcoes->addAction(u("Gravar")), "Gravar1");
    Cancelar1 = nomeado(opcoes->addAction(u("Cancelar")), "Cancelar1");
    Retornar1 = nomeado(opcoes->addAction(u("Retornar")), "Retornar1");
    Incluir1->setShortcut(QKeySequence(Qt::Key_F2));
    Alterar1->setShortcut(QKeySequence(Qt::Key_F3));
    Gravar1->setShortcut(QKeySequence(Qt::Key_F5));
    Cancelar1->setShortcut(QKeySequence(Qt::Key_F6));
    Retornar1->setShortcut(QKeySequence(Qt::Key_F10));
    raiz->setMenuBar(menu);
    // Handlers stop by throwing, and an exception must not travel through Qt's signal delivery.
    // Each menu action therefore runs its method inside runAction.
    const auto liga = [this](QAction *a, void (TFrm_CadPessoal::*h)()) {
        connect(a, &QAction::triggered, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(Incluir1, &TFrm_CadPessoal::Incluir1Click);
    liga(Alterar1, &TFrm_CadPessoal::Alterar1Click);
    liga(Gravar1, &TFrm_CadPessoal::Gravar1Click);
    liga(Cancelar1, &TFrm_CadPessoal::Cancelar1Click);
    liga(Retornar1, &TFrm_CadPessoal::Retornar1Click);

    // The handler is optional: buttons created without one are connected elsewhere, as those of
    // the termination act are, further down, to data set actions.
    const auto botao = [this](QWidget *pai, const char *nome, const char *texto,
                              void (TFrm_CadPessoal::*h)() = nullptr) {
        auto *b = nomeado(new QPushButton(u(texto), pai), nome);
        if (h)
            connect(b, &QPushButton::clicked, this,
                    [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
        return b;
    };

    // Selection bar.
    auto *barra = new QWidget(this);
    auto *lb = new QHBoxLayout(barra);
    lb->addWidget(new QLabel(u("Matrícula"), barra));
    ed_MATRICULA = nomeado(new QLineEdit(barra), "ed_MATRICULA");
    // Eight characters is the width the registration has in the name list, columns 46 to 53.
    ed_MATRICULA->setMaxLength(8);
    ed_MATRICULA->setFixedWidth(90);
    new TeclaMatricula(ed_MATRICULA,
                       [this](int k) { krd::runAction([this, k] { ed_MATRICULAKeyDown(k); }); });
    // The lambda passes on FormKeyDown's answer, so the arrow is used up only where the focus
    // really moved.
    new TeclasSetas(this, [this](int k) { return FormKeyDown(k); });
    lb->addWidget(ed_MATRICULA);
    Bt_Selecionar = botao(barra, "Bt_Selecionar", "Selecionar", &TFrm_CadPessoal::Bt_SelecionarClick);
    lb->addWidget(Bt_Selecionar);
    Combo_FUNCIONARIO = nomeado(new QComboBox(barra), "Combo_FUNCIONARIO");
    Combo_FUNCIONARIO->setMinimumWidth(360);
    // Sized by the line's length, not by measuring every servant's line.
    Combo_FUNCIONARIO->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // 45 characters of name plus 8 of registration.
    Combo_FUNCIONARIO->setMinimumContentsLength(53);
    // The combo owns the model. FormShow casts the combo's model back to ListaServidores without a
    // check, so a model of another type must not be set here.
    Combo_FUNCIONARIO->setModel(new ListaServidores(Combo_FUNCIONARIO));
    // Lets the view measure one row and use that height for the rest, instead of asking for the
    // size of tens of thousands of rows.
    if (auto *vista = qobject_cast<QListView *>(Combo_FUNCIONARIO->view()))
        vista->setUniformItemSizes(true);
    // activated comes from the operator's choice and not from setCurrentIndex, so clearing the
    // combo in Bt_RetornarClick selects nobody. The chosen registration goes through the edit,
    // because Bt_SelecionarClick reads it from there.
    connect(Combo_FUNCIONARIO, &QComboBox::activated, this, [this](int i) {
        const QString m = Combo_FUNCIONARIO->itemData(i).toString();
        if (m.isEmpty())
            return;
        ed_MATRICULA->setText(m);
        krd::runAction([this] { Bt_SelecionarClick(); });
    });
    lb->addWidget(Combo_FUNCIONARIO, 1);
    // The search of servants belongs to the lookups (CadPessoalConsultas).
    Bt_Localizar = botao(barra, "Bt_Localizar", "Localizar");
    lb->addWidget(Bt_Localizar);
    Label_FUNCIONARIO = nomeado(new QLabel(barra), "Label_FUNCIONARIO");
    lb->addWidget(Label_FUNCIONARIO);
    Image1 = nomeado(new QLabel(barra), "Image1");
    Image1->setFixedSize(60, 30);
    Image1->setScaledContents(true);
    lb->addWidget(Image1);
    raiz->addWidget(barra);

    PanelDEMITIDO = nomeado(new QFrame(this), "PanelDEMITIDO");
    PanelDEMITIDO->setFrameShape(QFrame::Panel);
    PanelDEMITIDO->setStyleSheet(QStringLiteral("background:#c00000;color:white;font-weight:bold"));
    auto *ld = new QHBoxLayout(PanelDEMITIDO);
    ld->addWidget(new QLabel(u("FUNCIONÁRIO DEMITIDO"), PanelDEMITIDO), 0, Qt::AlignCenter);
    PanelDEMITIDO->hide();
    raiz->addWidget(PanelDEMITIDO);

    pc_CadPessoal = nomeado(new QTabWidget(this), "pc_CadPessoal");
    raiz->addWidget(pc_CadPessoal, 1);
    // Pages appear in the order of the calls below. The page names, not the tab positions, are
    // what the rest of the class compares, so reordering tabs does not disturb it.
    const auto pagina = [this](const char *nome, const char *titulo) {
        auto *p = nomeado(new QWidget(pc_CadPessoal), nome);
        pc_CadPessoal->addTab(p, u(titulo));
        return p;
    };
    ts_DadosFUNC = pagina("ts_DadosFUNC", "Dados Funcionais");
    ts_DadosPES = pagina("ts_DadosPES", "Dados Pessoais");
    ts_DadosCOMP = pagina("ts_DadosCOMP", "Dados Complementares");
    ts_Dependentes = pagina("ts_Dependentes", "Dependentes");
    TS_Folha = pagina("TS_Folha", "Folha do Mês");
    ts_Rescisao = pagina("ts_Rescisao", "Rescisão");
    TS_Parametros = pagina("TS_Parametros", "Parâmetros");
    TS_Decimo = pagina("TS_Decimo", "13º Salário");

    // A grid of labelled controls per page, two columns of pairs.
    struct Grade {
        // Lays pairs of label and control two to a row. The counter n runs over half rows: n / 2
        // is the row and n % 2 the side, so n = 5 means row 2, with the label in column 2 and the
        // control in column 3.
        QGridLayout *g;
        int n = 0;
        // A control asked to take two halves gets the full width when it starts on the left: with
        // n = 0 it covers columns 1 to 3 and n becomes 2. On the right there is no room for that,
        // so with n = 3 it takes the single cell and n becomes 4.
        void add(const QString &rotulo, QWidget *w, int colunas = 1)
        {
            const int linha = n / 2, col = (n % 2) * 2;
            g->addWidget(new QLabel(rotulo), linha, col);
            g->addWidget(w, linha, col + 1, 1, colunas == 2 && col == 0 ? 3 : 1);
            n += colunas == 2 && col == 0 ? 2 : 1;
        }
        // A code and its description on a row of their own.
        void codigo(const QString &rotulo, QWidget *edit, QWidget *descricao)
        {
            // Moves on to the next left side: n = 3 becomes 4, leaving the right half of row 1
            // empty. The code then takes column 1 and its description columns 2 and 3.
            n += n % 2;
            const int linha = n / 2;
            g->addWidget(new QLabel(rotulo), linha, 0);
            g->addWidget(edit, linha, 1);
            g->addWidget(descricao, linha, 2, 1, 2);
            n += 2;
        }
    };
    // The column name is looked up in the source's data set. The source may be null, as on the
    // termination page when there is no data module.
    const auto dbEdit = [](QWidget *pai, ds::DataSource *fonte, const char *nome, const char *campo) {
        auto *e = nomeado(new krd::DBEdit(pai), nome);
        e->setDataSource(fonte);
        e->setDataField(QLatin1String(campo));
        return e;
    };
    const auto dbCombo = [](QWidget *pai, ds::DataSource *fonte, const char *nome, const char *campo,
                            const QStringList &itens) {
        auto *c = nomeado(new krd::DBComboBox(pai), nome);
        c->addItems(itens);
        c->setDataSource(fonte);
        c->setDataField(QLatin1String(campo));
        return c;
    };
    // An edit tied to no column, so code has to fill it and read it. Many of these hold one part
    // of a composite column, and the end of this method finds those by the name given here.
    const auto plano = [this](QWidget *pai, const char *nome) {
        auto *e = nomeado(new QLineEdit(pai), nome);
        return e;
    };
    // Shows the text that belongs to a code. It is a label, so the operator can change it only by
    // changing the code.
    const auto descricao = [](QWidget *pai, const char *nome) {
        auto *l = nomeado(new QLabel(pai), nome);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(160);
        return l;
    };

    // Functional data.
    {
        Grade g{new QGridLayout(ts_DadosFUNC)};
        QWidget *p = ts_DadosFUNC;
        DBEditNOME = dbEdit(p, &Ds_PessoalMes, "DBEditNOME", "NOME");
        g.add(u("Nome"), DBEditNOME, 2);
        // Not tied to the data set, despite its name: pegarVinculo selects the item from the
        // record, and the handler below writes the operator's choice to it.
        DBComboBoxSISTEMA = nomeado(new QComboBox(p), "DBComboBoxSISTEMA");
        connect(DBComboBoxSISTEMA, &QComboBox::activated, this, [this](int) {
            if (!DM_Cad || !editando(&DM_Cad->ApolloTabPessoalDOS))
                return;
            // The items read like "3 - name", so the first character is the code to store. This
            // works because preencheVinculos numbers them from 1 to 9, a single digit.
            DM_Cad->ApolloTabPessoalDOS.fieldByName(QStringLiteral("SISTEMA"))
                ->setValue(DBComboBoxSISTEMA->currentText().left(1));
        });
        g.add(u("Vínculo"), DBComboBoxSISTEMA);
        g.add(u("Admissão"), dbEdit(p, &Ds_PessoalMes, "DBEditAdmissao", "DTADMISSAO"));
        DBEditFuncao1 = dbEdit(p, &Ds_PessoalMes, "DBEditFuncao1", "FUNCAO");
        ST_Cargo1 = descricao(p, "ST_Cargo1");
        g.codigo(u("Cargo 1"), DBEditFuncao1, ST_Cargo1);
        DBEditFuncao2 = dbEdit(p, &Ds_PessoalMes, "DBEditFuncao2", "FUNCAO2");
        ST_Cargo2 = descricao(p, "ST_Cargo2");
        g.codigo(u("Cargo 2"), DBEditFuncao2, ST_Cargo2);
        DBEditLotacao = dbEdit(p, &Ds_PessoalMes, "DBEditLotacao", "LOTACAO");
        ST_Setor = descricao(p, "ST_Setor");
        g.codigo(u("Lotação"), DBEditLotacao, ST_Setor);
        st_SECRETARIA = descricao(p, "st_SECRETARIA");
        g.add(u("Secretaria"), st_SECRETARIA, 2);
        g.add(u("Horas Trabalho"), dbEdit(p, &Ds_PessoalMes, "DBEditHorTrab", "HORTRAB"));
        g.add(u("Horas Base"), dbEdit(p, &Ds_PessoalMes, "DBEditHorBase", "HORBASE"));
        ST_Classe = descricao(p, "ST_Classe");
        g.codigo(u("Classe"), dbEdit(p, &Ds_PessoalMes, "DBEditClasse", "CLASSE"), ST_Classe);
        ST_Nivel = descricao(p, "ST_Nivel");
        g.codigo(u("Nível"), dbEdit(p, &Ds_PessoalMes, "DBEditNivel", "NIVEL"), ST_Nivel);
        ST_Local1 = descricao(p, "ST_Local1");
        g.codigo(u("Escola 1"), plano(p, "EditLocal1"), ST_Local1);
        ST_Local2 = descricao(p, "ST_Local2");
        g.codigo(u("Escola 2"), plano(p, "EditLocal2"), ST_Local2);
        g.add(u("Banco"), plano(p, "EditBanco"));
        g.add(u("Agência"), plano(p, "EditAgencia"));
        g.add(u("Conta"), plano(p, "EditConta"));
        g.add(u("Conta FGTS"), dbEdit(p, &Ds_PessoalMes, "DBEditContaFGTS", "CONTAFGTS"));
        g.add(u("Opção FGTS"), dbEdit(p, &Ds_PessoalMes, "DBEditDtOpcao", "DTOPCAO"));
        g.add(u("Código Funcional"), dbEdit(p, &Ds_PessoalMes, "DBEditCodigoFun", "CODIGOFUN"));
        g.add(u("Observação"), plano(p, "EditOBS"));
        auto *fotos = new QWidget(p);
        auto *lf = new QHBoxLayout(fotos);
        Foto = nomeado(new QLabel(fotos), "Foto");
        Foto->setFixedSize(90, 110);
        Foto->setScaledContents(true);
        Foto->hide();
        Label_SEMFOTO = nomeado(new QLabel(u("SEM FOTO"), fotos), "Label_SEMFOTO");
        lf->addWidget(Foto);
        lf->addWidget(Label_SEMFOTO);
        // Column 4 lies to the right of the two pairs, which use columns 0 to 3. The photo spans
        // the first four rows there.
        g.g->addWidget(fotos, 0, 4, 4, 1);
        // A row below the last control takes up the spare height, which keeps the rows above close
        // together.
        g.g->setRowStretch(g.n / 2 + 1, 1);
    }
    // Personal data.
    {
        // Most of these edits write straight to the personnel row. Those made with `plano` wait
        // for juntaCompostos at saving time.
        Grade g{new QGridLayout(ts_DadosPES)};
        QWidget *p = ts_DadosPES;
        g.add(u("Pai"), dbEdit(p, &Ds_PessoalMes, "DBEditPai", "NOMEPAI"), 2);
        g.add(u("Mãe"), dbEdit(p, &Ds_PessoalMes, "DBEditMae", "NOMEMAE"), 2);
        g.add(u("Nascimento"), dbEdit(p, &Ds_PessoalMes, "DBEditDtNasc", "DTNASC"));
        g.add(u("Sexo"), dbCombo(p, &Ds_PessoalMes, "DBComboBoxSexo", "SEXO", legendas(krd::TabSexo)));
        g.add(u("Naturalidade"), dbEdit(p, &Ds_PessoalMes, "DBEditCidNasc", "CIDNASC"));
        g.add(u("UF Nasc."), dbEdit(p, &Ds_PessoalMes, "DBEditUfNasc", "UFNASC"));
        g.add(u("Endereço"), plano(p, "EditEndereco"));
        g.add(u("Número"), plano(p, "EditNumEnd"));
        g.add(u("Bairro"), dbEdit(p, &Ds_PessoalMes, "DBEditBairro", "BAIRRO"));
        g.add(u("CEP"), dbEdit(p, &Ds_PessoalMes, "DBEditCEP", "CEP"));
        g.add(u("Cidade"), dbEdit(p, &Ds_PessoalMes, "DBEditCidade", "CIDADE"));
        g.add(u("UF"), dbEdit(p, &Ds_PessoalMes, "DBEditUF", "UF"));
        g.add(u("Fone"), dbEdit(p, &Ds_PessoalMes, "DBEditFone", "FONE"));
        g.add(u("Estado Civil"),
              dbCombo(p, &Ds_PessoalMes, "DBComboBoxEstCivil", "ESTCIVIL", legendas(krd::TabEstadoCivil)));
        g.add(u("Grau de Instrução"),
              dbCombo(p, &Ds_PessoalMes, "DBComboBoxGrInstr", "GRINSTR", legendas(krd::TabGrauInstrucao)));
        DBEdit51 = dbEdit(p, &Ds_PessoalMes, "DBEdit51", "CPF");
        g.add(u("CPF"), DBEdit51);
        DBEdit64 = dbEdit(p, &Ds_PessoalMes, "DBEdit64", "PISPASEP");
        g.add(u("PIS/PASEP"), DBEdit64);
        g.add(u("Identidade"), dbEdit(p, &Ds_PessoalMes, "DBEditIdentidade", "IDENTIDADE"));
        g.add(u("Órgão"), dbEdit(p, &Ds_PessoalMes, "DBEditOrgaoIdent", "ORGAOIDENT"));
        g.add(u("Emissão"), dbEdit(p, &Ds_PessoalMes, "DBEditDtIdent", "DTIDENT"));
        g.add(u("CTPS"), plano(p, "EditNumCTPS"));
        g.add(u("Série"), plano(p, "EditSerieCTPS"));
        g.add(u("UF CTPS"), plano(p, "EditUfCTPS"));
        g.add(u("Título"), plano(p, "EditTitulo"));
        g.add(u("Zona"), plano(p, "EditZona"));
        g.add(u("Seção"), plano(p, "EditSecao"));
        g.add(u("Dep. Sal. Família"), dbEdit(p, &Ds_PessoalMes, "DBEditNumDepSF", "NUMDEPSF"));
        g.add(u("Dep. IR"), dbEdit(p, &Ds_PessoalMes, "DBEditNumDepIR", "NUMDEPIR"));
        g.g->setRowStretch(g.n / 2 + 1, 1);
    }
    // Complementary and court data.
    {
        auto *lay = new QVBoxLayout(ts_DadosCOMP);
        auto *dados = new QWidget(ts_DadosCOMP);
        Grade g{new QGridLayout(dados)};
        QWidget *p = dados;
        // This page edits the servant's complementary row, a different record from that of the
        // first two pages. This is why an edit has to cover two data sets.
        ds::DataSource *c = Ds_LocalCad;
        g.add(u("Nacionalidade"), dbEdit(p, c, "DBEditNacionalid", "NACIONALID"));
        g.add(u("Posse"), dbEdit(p, c, "DBEditDtPosse", "DTPOSSE"));
        g.add(u("Tipo de Admissão"),
              dbCombo(p, c, "Combo_TIPOADMISSAO", "TIPOADMIS", krd::ListaTipoAdmissao));
        g.add(u("Tipo do Ato"), dbCombo(p, c, "Combo_DECRETO", "TIPDECRETO", krd::ListaTipoAto));
        DBEdit14 = dbEdit(p, c, "DBEdit14", "NUMDECRETO");
        g.add(u("Número do Ato"), DBEdit14);
        g.add(u("Data do Ato"), dbEdit(p, c, "ed_DTDECRETO", "DTDECRETO"));
        g.add(u("Amparo Legal"), dbCombo(p, c, "Combo_AMPARO", "TIPAMPARO", krd::ListaAmparoLegal));
        g.add(u("Número do Amparo"), dbEdit(p, c, "DBEditNumAmparo", "NUMAMPARO"));
        g.add(u("Raça/Cor"), dbCombo(p, c, "Combo_RAISCOR", "RAISCOR", krd::ListaRacaCor));
        g.add(u("Tipo de Salário"), dbCombo(p, c, "Combo_TIPOSALARIO", "RAISTRAB", krd::ListaTipoSalario));
        g.add(u("Reingresso (Ato)"), dbCombo(p, c, "Combo_EXREINGRES", "EXREINGRES", krd::ListaTipoAto));
        g.add(u("Reingresso (Amparo)"),
              dbCombo(p, c, "Combo_EXAMPREING", "EXAMPREING", krd::ListaAmparoLegal));
        g.add(u("Matrícula Funcional"), dbEdit(p, c, "DBEditMatricFun", "MATRICFUN"));
        g.add(u("E-mail"), dbEdit(p, c, "DBEditEmail", "EMAIL"));
        // The empty first item lets the operator take the council out again. Saving demands that
        // council and number be both filled or both blank.
        DBComboBoxConselho =
            dbCombo(p, c, "DBComboBoxConselho", "REGCONS",
                    {QString(), QStringLiteral("CRM"), QStringLiteral("COREN"), QStringLiteral("CRO"),
                     QStringLiteral("CREA"), QStringLiteral("CRC"), QStringLiteral("OAB"),
                     QStringLiteral("CRP"), QStringLiteral("CRF"), QStringLiteral("CRN"),
                     QStringLiteral("CREFITO"), QStringLiteral("CRESS")});
        // Makes it possible to type a council that is not in the list. Bt_GravarClick reads the
        // current text and not the index for the same reason.
        DBComboBoxConselho->setEditable(true);
        g.add(u("Conselho"), DBComboBoxConselho);
        DBEditNumConselho = dbEdit(p, c, "DBEditNumConselho", "NUMCONS");
        g.add(u("Número do Conselho"), DBEditNumConselho);
        for (const auto &[nome, campo, rotulo] :
             {std::tuple{"DBCheckCalcINSS", "CALCINSS", "INSS informado"},
              std::tuple{"DBCheckCalcIRRF", "CALCIRRF", "IRRF informado"},
              std::tuple{"DBCheckCalcPrev", "CALCPREV", "Previdência informada"},
              std::tuple{"DBCheckCalcSalFam", "CALCSALFAM", "Salário Família informado"}}) {
            // The column holds the letter "S" or "N", which these two values translate to and from
            // the tick.
            auto *k = nomeado(new krd::DBCheckBox(p), nome);
            k->setText(u(rotulo));
            k->ValueChecked = QStringLiteral("S");
            k->ValueUnchecked = QStringLiteral("N");
            k->setDataSource(c);
            k->setDataField(QLatin1String(campo));
            g.add(QString(), k);
        }
        lay->addWidget(dados);
        GroupBoxInfTCM = nomeado(new QGroupBox(u("Parâmetros do Tribunal"), ts_DadosCOMP), "GroupBoxInfTCM");
        auto *gt = new QGridLayout(GroupBoxInfTCM);
        const char *const rotulos[5] = {"Situação Funcional", "Forma de Ingresso", "Tipo de Cargo",
                                        "Regime Jurídico", "Regime Previdenciário"};
        // The object names count from 1 and the array from 0: index 0 is "Combo_ParamTCM1". The
        // items are added in carregaListas, because the second list depends on the state.
        for (int i = 0; i < 5; ++i) {
            Combo_ParamTCM[i] = new QComboBox(GroupBoxInfTCM);
            Combo_ParamTCM[i]->setObjectName(QStringLiteral("Combo_ParamTCM%1").arg(i + 1));
            gt->addWidget(new QLabel(u(rotulos[i]), GroupBoxInfTCM), i, 0);
            gt->addWidget(Combo_ParamTCM[i], i, 1);
        }
        lay->addWidget(GroupBoxInfTCM);
        lay->addStretch();
    }
    // Dependants.
    {
        auto *lay = new QVBoxLayout(ts_Dependentes);
        auto *grade = nomeado(new krd::DBGrid(ts_Dependentes), "DBGridDependentes");
        grade->setDataSource(&Ds_Dependentes);
        // The grid shows the rows. Changing them goes through the dependants' own buttons in the
        // footer.
        grade->setReadOnly(true);
        lay->addWidget(grade, 1);
        auto *l = new QHBoxLayout;
        l->addWidget(new QLabel(u("Cônjuge"), ts_Dependentes));
        Edit_Conjuge = nomeado(new QLineEdit(ts_Dependentes), "Edit_Conjuge");
        Edit_Conjuge->setReadOnly(true);
        l->addWidget(Edit_Conjuge, 1);
        lay->addLayout(l);
    }
    // The month's payroll row.
    {
        auto *lay = new QGridLayout(TS_Folha);
        lay->addWidget(new QLabel(u("Situação"), TS_Folha), 0, 0);
        Edit_OBSValores = nomeado(new QLineEdit(TS_Folha), "Edit_OBSValores");
        // Shows the payroll row's situation as text, set by abreFolha; it is not written back.
        Edit_OBSValores->setReadOnly(true);
        lay->addWidget(Edit_OBSValores, 0, 1);
        lay->addWidget(new QLabel(u("% Adiantamento"), TS_Folha), 1, 0);
        Edit_PercAdianta = nomeado(new QLineEdit(TS_Folha), "Edit_PercAdianta");
        Edit_PercAdianta->setReadOnly(true);
        lay->addWidget(Edit_PercAdianta, 1, 1);
    }
    // Termination act.
    {
        auto *lay = new QVBoxLayout(ts_Rescisao);
        Panel_Rescisao = nomeado(new QFrame(ts_Rescisao), "Panel_Rescisao");
        Grade g{new QGridLayout(Panel_Rescisao)};
        QWidget *p = Panel_Rescisao;
        // Without the data module the controls are still created, with no source, so that code
        // using them finds valid pointers.
        ds::DataSource *r = DM_Cad ? &DM_Cad->Ds_Rescisao : nullptr;
        QStringList anos;
        // The four lists of this page start empty and are filled by carregaListas at showing time,
        // since they depend on the current year and on the entity's state.
        Combo_ANO = dbCombo(p, r, "Combo_ANO", "ANORESC", {});
        g.add(u("Ano"), Combo_ANO);
        Combo_MESES = dbCombo(p, r, "Combo_MESES", "MESRESC", {});
        g.add(u("Mês"), Combo_MESES);
        Combo_TIPODESLIG = dbCombo(p, r, "Combo_TIPODESLIG", "TIPDESLIG", {});
        g.add(u("Tipo de Desligamento"), Combo_TIPODESLIG);
        Combo_EXPDESLIG = dbCombo(p, r, "Combo_EXPDESLIG", "EXPDESLIG", {});
        g.add(u("Expediente"), Combo_EXPDESLIG);
        g.add(u("Número"), dbEdit(p, r, "DBEditNumDeslig", "NUMDESLIG"));
        // A group box and not a plain label, because FormShow gives it another title for one of
        // the states.
        GroupBox16 = nomeado(new QGroupBox(u("Data do Desligamento"), p), "GroupBox16");
        auto *l16 = new QHBoxLayout(GroupBox16);
        l16->addWidget(dbEdit(GroupBox16, r, "DBEditDatDeslig", "DATDESLIG"));
        g.add(QString(), GroupBox16);
        g.add(u("Publicação"), dbEdit(p, r, "DBEditPubDeslig", "PUBDESLIG"));
        g.add(u("CPF do Pensionista"), dbEdit(p, r, "DBEditCpfPension", "CPFPENSION"));
        g.add(u("Observação"), dbEdit(p, r, "DBEditObsReserva", "OBSRESERVA"), 2);
        lay->addWidget(Panel_Rescisao);
        lay->addStretch();
    }
    // Marks, second and third registrations.
    {
        auto *lay = new QGridLayout(TS_Parametros);
        lay->addWidget(new QLabel(u("Marca"), TS_Parametros), 0, 0);
        lay->addWidget(plano(TS_Parametros, "EditMarca"), 0, 1);
        lay->setRowStretch(1, 1);
    }
    // 13th salary of the year.
    {
        Grade g{new QGridLayout(TS_Decimo)};
        // One read-only edit for each column, named and labelled from the column name itself, so a
        // further column needs just its name in this list.
        for (const char *campo : {"SALARIO1", "SALARIO2", "AVOS1", "AVOS2", "SALARIO13", "INSS13", "IRRF13",
                                  "IMPOSTO13", "ADIANTA13", "OUTROSDESC", "OUTRASVANT", "LIQUIDO13",
                                  "FGTS13A", "FGTS13B", "DESCADIANT", "MESADIANT"}) {
            auto *e = new krd::DBEdit(TS_Decimo);
            e->setObjectName(QStringLiteral("DBEditDecimo_") + QLatin1String(campo));
            e->setDataSource(&Ds_Decimo);
            e->setDataField(QLatin1String(campo));
            e->setReadOnly(true);
            g.add(krd::RotuloColuna(QLatin1String(campo)), e);
        }
        g.g->setRowStretch(g.n / 2 + 1, 1);
    }

    // Footer panels, one shown at a time.
    auto *rodape = new QWidget(this);
    auto *lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(4, 0, 4, 4);
    // Gives the panel its layout at once: the code below adds the buttons through the panel's
    // layout() and would meet a null pointer without it.
    const auto painel = [&](const char *nome) {
        auto *f = nomeado(new QFrame(rodape), nome);
        auto *l = new QHBoxLayout(f);
        l->setContentsMargins(0, 0, 0, 0);
        lr->addWidget(f);
        return f;
    };
    Panel_Bt_Cadastro = painel("Panel_Bt_Cadastro");
    Bt_Admissao = botao(Panel_Bt_Cadastro, "Bt_Admissao", "Admissão", &TFrm_CadPessoal::Bt_AdmissaoClick);
    Bt_Alterar = botao(Panel_Bt_Cadastro, "Bt_Alterar", "Alterar", &TFrm_CadPessoal::Bt_AlterarClick);
    Bt_Gravar = botao(Panel_Bt_Cadastro, "Bt_Gravar", "Gravar", &TFrm_CadPessoal::Bt_GravarClick);
    Bt_Cancelar = botao(Panel_Bt_Cadastro, "Bt_Cancelar", "Cancelar", &TFrm_CadPessoal::Bt_CancelarClick);
    Bt_Retornar = botao(Panel_Bt_Cadastro, "Bt_Retornar", "Retornar", &TFrm_CadPessoal::Bt_RetornarClick);
    for (QPushButton *b : {Bt_Admissao, Bt_Alterar, Bt_Gravar, Bt_Cancelar, Bt_Retornar})
        Panel_Bt_Cadastro->layout()->addWidget(b);
    // Until a servant is chosen there is nothing to change or to return from (the state a return leaves).
    Bt_Alterar->setEnabled(false);
    Bt_Retornar->setEnabled(false);
    // The dependants' and the events' commands belong to their own pages' work: hidden here, shown by the
    // pages' handlers, in their footer panels.
    Panel_Dependentes = painel("Panel_Dependentes");
    // Created without a handler, like the other three of this panel, and hidden and disabled a few
    // lines below.
    Bt_NovoDep = botao(Panel_Dependentes, "Bt_NovoDep", "Novo");
    Bt_AlterarDep = botao(Panel_Dependentes, "Bt_AlterarDep", "Alterar");
    Bt_GravarDep = botao(Panel_Dependentes, "Bt_GravarDep", "Gravar");
    Bt_CancelarDep = botao(Panel_Dependentes, "Bt_CancelarDep", "Cancelar");
    for (QPushButton *b : {Bt_NovoDep, Bt_AlterarDep, Bt_GravarDep, Bt_CancelarDep})
        Panel_Dependentes->layout()->addWidget(b);
    Panel_Rodape_folha = painel("Panel_Rodape_folha");
    montaEventos(Panel_Rodape_folha);
    for (QPushButton *b : {Bt_NovoDep, Bt_AlterarDep, Bt_GravarDep, Bt_CancelarDep}) {
        b->hide();
        b->setEnabled(false);
    }
    Panel_Bt_Rescisao = painel("Panel_Bt_Rescisao");
    Bt_GravaRescisao = botao(Panel_Bt_Rescisao, "Bt_GravaRescisao", "Gravar");
    Bt_CancelaRescisao = botao(Panel_Bt_Rescisao, "Bt_CancelaRescisao", "Cancelar");
    Panel_Bt_Rescisao->layout()->addWidget(Bt_GravaRescisao);
    Panel_Bt_Rescisao->layout()->addWidget(Bt_CancelaRescisao);
    if (DM_Cad) {
        // The termination act is saved and cancelled by data set actions, apart from the Gravar
        // and Cancelar of the two main rows. The buttons trigger the actions.
        auto *post = new krd::DataSetAction(krd::DataSetAction::Post, u("Gravar"), this);
        post->setObjectName(QStringLiteral("DataSetPost1"));
        post->setDataSource(&DM_Cad->Ds_Rescisao);
        auto *cancela = new krd::DataSetAction(krd::DataSetAction::Cancel, u("Cancelar"), this);
        cancela->setObjectName(QStringLiteral("DataSetCancel1"));
        cancela->setDataSource(&DM_Cad->Ds_Rescisao);
        connect(Bt_GravaRescisao, &QPushButton::clicked, post, &QAction::trigger);
        connect(Bt_CancelaRescisao, &QPushButton::clicked, cancela, &QAction::trigger);
        // A button does not follow an action it merely triggers, so its enabled state is copied
        // whenever the action reports a change.
        connect(post, &QAction::changed, Bt_GravaRescisao,
                [b = Bt_GravaRescisao, post] { b->setEnabled(post->isEnabled()); });
        connect(cancela, &QAction::changed, Bt_CancelaRescisao,
                [b = Bt_CancelaRescisao, cancela] { b->setEnabled(cancela->isEnabled()); });
    }
    Panel_Decimo = painel("Panel_Decimo");
    lr->addStretch();
    BitBtn1 = botao(rodape, "BitBtn1", "Fechar", &TFrm_CadPessoal::BitBtn1Click);
    lr->addWidget(BitBtn1);
    raiz->addWidget(rodape);

    // Hidden labels that FormShow fills with the same picture as Image1.
    Image2 = nomeado(new QLabel(this), "Image2");
    Image3 = nomeado(new QLabel(this), "Image3");
    Image2->hide();
    Image3->hide();

    // The composite edits, in the order of their columns.
    for (const krd::ColunaComposta *c : krd::ColunasCompostas())
        for (const krd::ParteComposta &p : c->partes) {
            // Finds the edit of each part by name, so an edit renamed above stops a debug build
            // here. The list gets the order of the columns and, within each, of the parts;
            // divideCompostos and juntaCompostos walk the same two loops with a running index and
            // depend on that order.
            auto *e = findChild<QLineEdit *>(QLatin1String(p.controle));
            Q_ASSERT(e);
            // Limits typing to the part's width, so that the parts joined again fit into the
            // column.
            e->setMaxLength(p.tamanho);
            m_compostos << e;
        }

    // Connected after the pages have been added, since adding the first tab already changes the
    // current page. m_mostrando silences the handler when code, and not the operator, changes the
    // page. The previous page is noted after the handler, which may itself have gone back to
    // another page.
    connect(pc_CadPessoal, &QTabWidget::currentChanged, this, [this] {
        if (m_mostrando)
            return;
        krd::runAction([this] { pc_CadPessoalChange(); });
        m_paginaAnterior = pc_CadPessoal->currentWidget();
    });
    m_paginaAnterior = ts_DadosFUNC;
    pc_CadPessoal->setCurrentWidget(ts_DadosFUNC);
    // Leaves the registration panel alone on view, which is the one painelDaPagina gives for the
    // first page.
    for (QWidget *p : {Panel_Dependentes, Panel_Rodape_folha, Panel_Bt_Rescisao, Panel_Decimo})
        p->hide();
    // With nothing in edit yet, this makes the composite edits read-only and turns off the court
    // combos, Gravar and Cancelar.
    estadoBotoes();
    resize(900, 640);
}

// Searches the composite edits by object name and gives null if none has it, so the caller has to
// check.
QLineEdit *TFrm_CadPessoal::editComposto(const QString &nome) const
{
    for (QLineEdit *e : m_compostos)
        if (e->objectName() == nome)
            return e;
    return nullptr;
}

// Fills the lists that depend on the date or on the entity's state. It runs from FormShow, where
// the main window can supply the state, and leaves the combos with nothing selected.
void TFrm_CadPessoal::carregaListas()
{
    const int ano = QDate::currentDate().year();
    QStringList anos;
    // Covers 41 years around the current one: in 2030, from 2010 to 2050. They are written with
    // four digits.
    for (int a = ano - 20; a <= ano + 20; ++a)
        anos << QStringLiteral("%1").arg(a, 4, 10, QLatin1Char('0'));
    const auto enche = [](QComboBox *c, const QStringList &itens) {
        // Without this, emptying and filling a combo would send change signals as if a new choice
        // had been made.
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(itens);
        // Qt selects the first item when items enter an empty combo. Setting -1 keeps that item
        // from passing for the servant's value.
        c->setCurrentIndex(-1);
    };
    enche(Combo_ANO, anos);
    enche(Combo_MESES, krd::ListaMeses);
    enche(Combo_EXPDESLIG, krd::ListaTipoAto);
    enche(Combo_TIPODESLIG, legendas(krd::tabTipoDesligamento(uf())));
    enche(Combo_ParamTCM[0], lista(kItensParamTCM1));
    enche(Combo_ParamTCM[1], uf() == QLatin1String("RN") ? lista(kItensParamTCM2RN) : lista(kItensParamTCM2));
    enche(Combo_ParamTCM[2], lista(kItensParamTCM3));
    enche(Combo_ParamTCM[3], lista(kItensParamTCM4));
    enche(Combo_ParamTCM[4], lista(kItensParamTCM5));
}

// Trimmed and in capitals, so that the comparisons with "RN", "PB" and "PA" need no further care.
// Without the main window it is empty, which leads to the general arrangement.
QString TFrm_CadPessoal::uf() const
{
    return Frm_Principal ? Frm_Principal->uf().trimmed().toUpper() : QString();
}

// "KRDD" + entity + number + "." + the working month's code.
QString TFrm_CadPessoal::tabelaMes(const QString &numero) const
{
    // With entity E and month M, the number "01" gives "KRDDE01.M", the personnel table, and "02"
    // the payroll table. Without the main window the name is empty.
    return Frm_Principal ? QStringLiteral("KRDD") + Frm_Principal->CodigoEntidade + numero +
                               QLatin1Char('.') + Frm_Principal->mes()
                         : QString();
}

// ---- Showing ----

void TFrm_CadPessoal::showEvent(QShowEvent *event)
{
    // Runs FormShow when the program shows the window. Spontaneous events come from the window
    // system, for instance after the window was minimized, and must not load everything again.
    TFrm_CadPadrao::showEvent(event);
    if (event->spontaneous())
        return;
    bool mostrada = false;
    // runAction does not let the exception out, so the flag is the sign of success: it stays false
    // if FormShow stopped half way.
    krd::runAction([&] {
        FormShow();
        mostrada = true;
    });
    // The window is still being shown at this point, so closing it waits for the event loop.
    if (!mostrada)
        QTimer::singleShot(0, this, [this] { reject(); });
}

// Prepares the tables before anything is selected: upgrades first, then the reading ahead, the
// state's arrangement, the lists and last the names. A failure in the upgrades throws, and
// showEvent then closes the window.
void TFrm_CadPessoal::FormShow()
{
    if (!Frm_Principal || !DM || !DM_Cad)
        throw krd::SilentAbort();
    TopoPaineis = 395;
    const QString pasta = Frm_Principal->PastaDados();
    // Stays open until the end of the method; preencheVinculos reads the names of the employment
    // links from it on the way.
    DM->Tab_Prefeituras.open();

    // Structure upgrades: nothing of ours may hold the tables while they are rewritten.
    DM->ApolloTab_Pessoal.closeIfActive();
    DM_Cad->Qry_Pessoal.closeIfActive();
    DM_Cad->ApolloTabPessoalDOS.closeIfActive();
    // Comes after the data sets have been closed, so that none of them still uses a table the
    // connection is to release.
    DM->DB_KRD.releaseTables();
    // A failed upgrade stops the showing. A completed one asks for the end of the program, which
    // the timer in encerraPrograma delays until this method has returned.
    switch (krd::AtualizaComplementoPessoal(pasta)) {
    case krd::ResultadoAtualizacao::Falhou:
        throw krd::SilentAbort();
    case krd::ResultadoAtualizacao::Atualizada:
        // The showing goes on to its end; the program ends afterwards.
        if (encerraPrograma)
            encerraPrograma();
        break;
    case krd::ResultadoAtualizacao::EmDia:
        break;
    }
    // Unlike the complement's upgrade, a completed upgrade here does not end the program; a
    // failure alone stops the showing.
    if (krd::AtualizaPessoalDoMes(pasta, tabelaMes(QStringLiteral("01"))) ==
        krd::ResultadoAtualizacao::Falhou)
        throw krd::SilentAbort();
    // Must follow the upgrades: indexes read before would describe tables that were then
    // rewritten, and the reading would hold the files meanwhile.
    preparaIndices(pasta);

    // The arrangement of the entity's state.
    const QString estado = uf();
    if (estado == QLatin1String("RN")) {
        // These controls have no member variable, so they are looked up by the names montaTela
        // gave them. A name that is not found is passed over.
        for (const char *nome : {"Combo_DECRETO", "Combo_EXREINGRES", "Combo_EXAMPREING", "Combo_EXPDESLIG"})
            if (auto *w = findChild<QWidget *>(QLatin1String(nome)))
                w->hide();
        // For this state two court combos remain: the second, with its own list, and the first,
        // which is shown but disabled. estadoBotoes repeats that exception, or the next edit would
        // enable the first one again.
        Combo_ParamTCM[4]->hide();
        Combo_ParamTCM[3]->hide();
        Combo_ParamTCM[2]->hide();
        Combo_ParamTCM[0]->setEnabled(false);
        GroupBox16->setTitle(u("Data de Afastamento"));
    } else if (estado == QLatin1String("PB")) {
        for (const char *nome : {"Combo_DECRETO", "Combo_EXREINGRES", "Combo_EXAMPREING"})
            if (auto *w = findChild<QWidget *>(QLatin1String(nome)))
                w->hide();
        // The whole group of court parameters disappears, while its combos still exist and are
        // still filled and read.
        GroupBoxInfTCM->hide();
        DBEdit14->setMaxLength(8);
    }
    for (QLabel *l : {Image1, Image2, Image3})
        if (!Image4->pixmap().isNull())
            l->setPixmap(Image4->pixmap());
    ed_MATRICULA->setFocus();
    carregaListas();

    Frm_Principal->AbreCadastroFuncionario();
    // Closed and opened again so that the rows are read anew each time the window is shown.
    DM->Qry_Cargo.closeIfActive();
    DM->Qry_Cargo.open();
    DM->Qry_Lotacao.closeIfActive();
    DM->Qry_Lotacao.open();
    // Changing the page from code would otherwise start pc_CadPessoalChange, which may ask
    // questions and save.
    m_mostrando = true;
    pc_CadPessoal->setCurrentWidget(ts_DadosFUNC);
    m_mostrando = false;
    m_paginaAnterior = ts_DadosFUNC;
    // Has to come before the municipal table is closed at the end, although preencheVinculos can
    // also open it for itself.
    preencheVinculos();

    const QRect trabalho = Frm_Principal->painelTrabalho();
    // Fits the window to the main window's work area if that has a useful size. On a screen 1280
    // wide, an area 1200 wide with its top at 80 gives a width of 1195, x = 640 - 597 = 43 and y =
    // 130.
    if (trabalho.height() > 200 && trabalho.width() > 400) {
        resize(trabalho.width() - 5, trabalho.height());
        const QRect tela = QGuiApplication::primaryScreen()->geometry();
        move(tela.width() / 2 - width() / 2, trabalho.top() + 50);
    }

    Ds_LocalCad->setDataSet(&DM_Cad->Qry_Pessoal);
    Bt_Admissao->setEnabled(true);
    // The tables get their names and folder here but are not opened. Bt_SelecionarClick opens the
    // personnel table and abreFolha the payroll.
    DM_Cad->ApolloTabPessoalDOS.setTableName(tabelaMes(QStringLiteral("01")));
    DM_Cad->ApolloTabFolhaDOS.setTableName(tabelaMes(QStringLiteral("02")));
    for (ds::Table *t : {&DM_Cad->ApolloTabPessoalDOS, &DM_Cad->ApolloTabFolhaDOS})
        t->setDatabaseName(pasta);

    // The servants of the month for the name list: name, then the registration at 46-53. Read by the typed
    // readers and handed to the list in one step.
    auto *lista = static_cast<ListaServidores *>(Combo_FUNCIONARIO->model());
    // Emptied first, so that a failed reading does not leave the names of an earlier showing in
    // the list.
    lista->limpa();
    try {
        auto t = xbase::Table::open(xbase::resolvePath(pasta, tabelaMes(QStringLiteral("01"))),
                                    xbase::OpenMode::ReadOnly);
        const xbase::TextReader fm(*t, t->fieldIndex(QStringLiteral("MATRICULA")));
        const xbase::TextReader fn(*t, t->fieldIndex(QStringLiteral("NOME")));
        Servidores servidores;
        const int n = t->recordCount();
        servidores.linhas.reserve(size_t(n));
        // An estimate of 40 characters per servant, which spares most of the regrowth. A larger
        // total makes the block grow as usual.
        servidores.textos.reserve(size_t(n) * 40);
        t->readInBlocks(true); // one pass over the whole file
        // Record numbers in the table start at 1, unlike the rows of the list.
        for (int r = 1; r <= n; ++r) {
            const char *registro = t->recordData(r);
            // In a dBase file the first byte of a record is its deletion mark, and an asterisk
            // means deleted.
            if (registro[0] == '*')
                continue;
            Servidores::Linha l;
            const int nn = fn.size(registro), nm = fm.size(registro);
            // The positions are taken before the block grows. With 100 characters in it, a name of
            // 12 and a registration of 8 begin at 100 and 112, and the block ends at 120.
            l.nome = quint32(servidores.textos.size());
            l.nomeN = quint16(nn);
            l.matricula = l.nome + quint32(nn);
            l.matriculaN = quint16(nm);
            servidores.textos.resize(servidores.textos.size() + size_t(nn + nm));
            // The address is asked for after the resize, because growing may have moved the block.
            fn.read(registro, nn, servidores.textos.data() + l.nome);
            fm.read(registro, nm, servidores.textos.data() + l.matricula);
            servidores.linhas.push_back(l);
        }
        // Sorted before it is handed over, since the model shows the lines in the order they come
        // in.
        servidores.ordena();
        lista->substitui(std::move(servidores));
    } catch (const xbase::Error &) {
        // The list is a convenience: the registration edit still works.
    }
    DM->Tab_Prefeituras.close();
}

// The first servant looked up reads the key indexes of his tables (tens of milliseconds each for tens of thousands
// of servants): they are read on other threads while the window is being made, and kept for the look-ups.
void TFrm_CadPessoal::preparaIndices(const QString &pasta)
{
    // Ends an earlier preparation before another begins, in case the window is shown again.
    m_indices.reset();
    const QStringList matricula {QStringLiteral("MATRICULA")};
    const QString entidade = Frm_Principal->CodigoEntidade;
    QList<xbase::IndexPreparation::Indexes> tabelas;
    // Adds a table to the work if its file exists; a missing one, such as the 13th-salary table of
    // a new year, is passed over. The last argument tells the tables whose records are located
    // among all the rows from those looked up otherwise.
    const auto tabela = [&](const QString &nome, bool vivos) {
        const QString caminho = xbase::resolvePath(pasta, nome);
        if (xbase::Table::exists(caminho))
            tabelas.append({caminho, {matricula}, vivos});
    };
    try {
        tabela(tabelaMes(QStringLiteral("01")), true); // personnel and payroll: located among all their rows
        tabela(tabelaMes(QStringLiteral("02")), true);
        tabela(QStringLiteral("KRDW9915.DBF"), false);
        tabela(QStringLiteral("KRDD9912.DBF"), false);
        tabela(QStringLiteral("KRDW9928.DBF"), false);
        tabela(QStringLiteral("KRDD") + entidade + QStringLiteral("28.DBF"), false);
        // The extension carries the last two digits of the year, so 2031 gives ".D31". abreDecimo
        // builds the same name, and the two must agree for the index to be of use.
        tabela(QStringLiteral("KRDD") + entidade + QStringLiteral("14.D") + Frm_Principal->ano().right(2), false);
    } catch (const xbase::Error &) {
        return; // a name that is no file name: the look-up says what is wrong
    }
    // The reading starts with the complete list. Bt_SelecionarClick, the closing of the window and
    // the destructor end it by resetting this pointer.
    m_indices = std::make_unique<xbase::IndexPreparation>(tabelas);
}

// Fills the combo with the entity's employment links as "number - name", and leaves the municipal
// table open or closed as it found it.
void TFrm_CadPessoal::preencheVinculos()
{
    DBComboBoxSISTEMA->clear();
    ds::Table &p = DM->Tab_Prefeituras;
    const bool aberta = p.active();
    if (!aberta)
        p.open();
    p.first();
    // The names are in the columns NOMEVINC1 to NOMEVINC9, and blank ones are skipped. If the
    // second is blank, the second item is "3 - ...", so the number must be taken from the text and
    // not from the index.
    for (int n = 1; n <= 9; ++n) {
        const QString nome = texto(p, QStringLiteral("NOMEVINC%1").arg(n).toLatin1().constData()).trimmed();
        if (!nome.isEmpty())
            DBComboBoxSISTEMA->addItem(QStringLiteral("%1 - ").arg(n) + nome);
    }
    if (!aberta)
        p.close();
    DBComboBoxSISTEMA->setCurrentIndex(-1);
}

// Selects the item whose text starts with the record's code and the separator: "3" finds "3 -
// ...". A blank or unknown code selects nothing, and Bt_GravarClick then refuses to save until a
// link is chosen.
void TFrm_CadPessoal::pegarVinculo()
{
    const QString sistema = texto(DM_Cad->ApolloTabPessoalDOS, "SISTEMA").trimmed();
    int indice = -1;
    for (int i = 0; i < DBComboBoxSISTEMA->count(); ++i)
        if (!sistema.isEmpty() && DBComboBoxSISTEMA->itemText(i).startsWith(sistema + QStringLiteral(" - ")))
            indice = i;
    DBComboBoxSISTEMA->setCurrentIndex(indice);
}

// Brings the texts beside the codes into line with the current rows. It is called after a
// selection, a cancel and while saving, when the codes may have changed.
void TFrm_CadPessoal::descricoes()
{
    Consultas->descricoes();
    pegarVinculo();
}

// ---- Court parameter combos ----

void TFrm_CadPessoal::MostraParamTCM(const QString &codigo)
{
    // Splits the code into five indexes, by the rules of the state. An index beyond the end of its
    // list leaves that combo with no choice: in a list of 17 items, 16 is the last one accepted.
    const krd::ItensParamTCM itens = krd::DecodificaParamTCM(codigo, uf());
    for (int i = 0; i < 5; ++i) {
        const int item = itens[size_t(i)];
        Combo_ParamTCM[i]->setCurrentIndex(item < Combo_ParamTCM[i]->count() ? item : -1);
    }
}

// The reverse of MostraParamTCM. A combo with nothing chosen contributes -1, and it is for the
// coding function to represent that.
QString TFrm_CadPessoal::ParamTCMDosCombos() const
{
    krd::ItensParamTCM itens;
    for (int i = 0; i < 5; ++i)
        itens[size_t(i)] = Combo_ParamTCM[i]->currentIndex();
    return krd::CodificaParamTCM(itens, uf());
}

// Shows again the code last read or saved, dropping what the operator has chosen in the combos
// since.
void TFrm_CadPessoal::ActionListCadExecute()
{
    MostraParamTCM(m_paramTcmLido);
}

// ---- Selection ----

void TFrm_CadPessoal::ed_MATRICULAKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // A blank or a lone dash names no servant, so the focus stays in the edit and no error is
    // shown.
    if (ed_MATRICULA->text().trimmed() == QLatin1String("-") || ed_MATRICULA->text().trimmed().isEmpty()) {
        ed_MATRICULA->setFocus();
        return;
    }
    // The completed registration goes back to the edit because Bt_SelecionarClick takes it from
    // there and looks up exactly that text.
    ed_MATRICULA->setText(krd::CompletaMatricula(ed_MATRICULA->text()));
    // Throws if the servant is not found, so the focus moves below are reached only after a
    // successful selection.
    Bt_SelecionarClick();
    QWidget *pagina = pc_CadPessoal->currentWidget();
    if (pagina == TS_Folha)
        Edit_OBSValores->setFocus();
    else if (pagina != ts_Dependentes && pagina != ts_Rescisao && pagina != TS_Decimo &&
             Bt_Alterar->isEnabled())
        Bt_Admissao->setFocus();
}

// Opens everything about the servant in the edit and fills the pages. The order counts: the
// personnel row is found first, because the composite edits, the complement and the descriptions
// are taken from it. A failure half way leaves by exception.
void TFrm_CadPessoal::Bt_SelecionarClick()
{
    // The indexes read ahead serve the first look-up; the reads end with it, so that nothing of them runs
    // beside what the window does next.
    const auto fimDosIndices = qScopeGuard([this] { m_indices.reset(); });
    const QString matricula = ed_MATRICULA->text().trimmed();
    DM->Tab_Prefeituras.open();
    ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    if (editando(&pessoal) || editando(&DM_Cad->Qry_Pessoal))
        throw krd::SilentAbort(); // a record being edited is saved or cancelled first
    // Closing and opening again makes the look-up work on what the file holds now.
    pessoal.closeIfActive();
    pessoal.open();
    // The registration is tested for being empty before the search, so locate is not called
    // without a key. On failure the tables are closed again and the main window is told that no
    // servant is shown.
    if (matricula.isEmpty() || !pessoal.locate(QStringLiteral("MATRICULA"), matricula)) {
        krd::Mensagem(3, u("Funcionário não Encontrado! Tente Novamente"));
        pessoal.close();
        DM->Tab_Prefeituras.close();
        ed_MATRICULA->setFocus();
        Frm_Principal->SaidaFuncionario();
        throw krd::SilentAbort();
    }
    Frm_Principal->ExibeFuncionario();
    divideCompostos();
    // Dismissal is read from the personnel row's OBS column. It decides the red panel here and the
    // available buttons below.
    const bool demitido = krd::FuncionarioDemitido(texto(pessoal, "OBS"));
    PanelDEMITIDO->setVisible(demitido);
    Label_FUNCIONARIO->setText(texto(pessoal, "NOME").trimmed());

    abreComplemento(matricula);
    // Follows the complement; both set the text of a shared query again for this servant.
    abreRescisao(matricula);
    descricoes();
    // Needs the code that abreComplemento has just stored in m_paramTcmLido.
    MostraParamTCM(m_paramTcmLido);
    mostraFoto(matricula);

    Bt_Alterar->setEnabled(true);
    Bt_Retornar->setEnabled(true);
    // A dismissed servant can be viewed, but the commands for dependants and payroll events are
    // turned off. For the others they are turned on and the selection bar is switched, which
    // Bt_RetornarClick reverses by passing true.
    if (demitido) {
        for (QPushButton *b :
             {Bt_Localizar, Bt_AlterarDep, Bt_NovoDep, Bt_IncluirEvento, Bt_AlterarEvento, Bt_ApagarEvento})
            b->setEnabled(false);
    } else {
        for (QPushButton *b :
             {Bt_AlterarDep, Bt_NovoDep, Bt_IncluirEvento, Bt_AlterarEvento, Bt_ApagarEvento})
            b->setEnabled(true);
        SetBarra(Bt_Selecionar, Bt_Localizar, Combo_FUNCIONARIO, ed_MATRICULA, false);
    }
    abreDependentes(matricula);
    abreFolha(matricula);
    // Comes after abreFolha, which has placed the payroll table on the servant's row.
    carregaEventos();
    abreDecimo(matricula);
    // The table opened at the start is kept until the last step that may read it is done.
    DM->Tab_Prefeituras.close();
    Panel_Rescisao->setContextMenuPolicy(Qt::NoContextMenu);
    estadoBotoes();
}

// Opens the servant's complementary row and remembers its court code. If there is no row, one is
// created and saved at once with the default code of his employment link, so that there is always
// a row to edit afterwards. Bt_AlterarClick calls it again to start from the file's present
// content.
void TFrm_CadPessoal::abreComplemento(const QString &matricula)
{
    sql::Query &q = DM_Cad->Qry_Pessoal;
    q.closeIfActive();
    q.setSql(QStringLiteral("SELECT * FROM \"KRDW9915.DBF\" KRDW9915 WHERE MATRICULA = :MATRICULA"));
    q.paramByName(QStringLiteral("MATRICULA")).setValue(matricula);
    q.open();
    if (q.isEmpty()) {
        // The default depends on the employment link in the personnel row, so that table must
        // already be placed on the servant.
        const QString codigo = krd::CodigoPadraoParamTCM(Frm_Principal->MemoVinculos,
                                                         texto(DM_Cad->ApolloTabPessoalDOS, "SISTEMA"));
        q.append();
        q.fieldByName(QStringLiteral("MATRICULA"))->setValue(matricula);
        q.fieldByName(QStringLiteral("PARAMTCM"))->setValue(codigo);
        q.post();
        m_paramTcmLido = codigo;
    } else {
        const QString lido = texto(q, "PARAMTCM");
        // A null code comes out of texto() as an empty string. Like a blank one it becomes five
        // spaces, so the decoding gets a text of that length instead of an empty one.
        m_paramTcmLido = lido.trimmed().isEmpty() ? QString(5, QLatin1Char(' ')) : lido;
    }
}

// Opens the servant's termination act. If the common table has none, the entity's own table is
// searched and its registration, year and month are copied to a new row. If neither has one, the
// query is left closed, which shows that there is no act.
void TFrm_CadPessoal::abreRescisao(const QString &matricula)
{
    sql::Query &q = DM_Cad->Qry_Rescisao;
    q.closeIfActive();
    q.setSql(QStringLiteral("SELECT * FROM \"KRDW9928.DBF\" KRDW9928 WHERE MATRICULA = :MATRICULA"));
    q.paramByName(QStringLiteral("MATRICULA")).setValue(matricula);
    q.open();
    if (!q.isEmpty())
        return;
    const QString arquivo = QStringLiteral("KRDD") + Frm_Principal->CodigoEntidade + QStringLiteral("28.DBF");
    const QString caminho = xbase::resolvePath(Frm_Principal->PastaDados(), arquivo);
    QVariantList valores;
    // The entity's table may not exist, and opening it unchecked would turn a servant without
    // termination into an error.
    if (xbase::Table::exists(caminho)) {
        auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        // Gives the record numbers with this registration; the first one is used.
        const QList<int> achados = t->find({t->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
        if (!achados.isEmpty())
            valores = {matricula, t->value(achados.first(), t->fieldIndex(QStringLiteral("ANORESC"))),
                       t->value(achados.first(), t->fieldIndex(QStringLiteral("MESRESC")))};
    }
    // An empty list means that nothing was found in either table, so no row is created.
    if (valores.isEmpty()) {
        q.close();
        return;
    }
    q.append();
    q.fieldByName(QStringLiteral("MATRICULA"))->setValue(valores[0]);
    q.fieldByName(QStringLiteral("ANORESC"))->setValue(valores[1]);
    q.fieldByName(QStringLiteral("MESRESC"))->setValue(valores[2]);
    q.post();
}

// Limits the shared dependants table to this servant and finds the spouse. The registration must
// come without outer blanks, since the filter compares it with the trimmed column.
void TFrm_CadPessoal::abreDependentes(const QString &matricula)
{
    ds::Table &d = DM_Cad->Tab_Dependentes;
    d.closeIfActive();
    d.setDatabaseName(Frm_Principal->PastaDados());
    // Keeps its own copy of the registration, because it goes on being called long after this
    // method has returned.
    d.onFilterRecord = [matricula](ds::DataSet &t) {
        return t.fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed() == matricula;
    };
    d.setFiltered(true);
    // His rows are found by key; the filter still decides on each of them.
    d.setRange(QStringLiteral("MATRICULA"), {matricula});
    // A dependant posted now belongs to this employee.
    DM_Cad->matriculaFuncionario = [matricula] { return matricula; };
    d.open();
    Edit_Conjuge->clear();
    // Reads by row number and so leaves the current record where it is. PARENT is treated as
    // optional. A row with the code "C" fills the spouse's name, and if there were several the
    // last would remain.
    for (int r = 0; r < d.recordCount(); ++r) {
        const int parent =
            d.findField(QStringLiteral("PARENT")) ? d.findField(QStringLiteral("PARENT"))->index() : -1;
        if (parent >= 0 && d.valueAt(r, parent).toString().trimmed() == QLatin1String("C"))
            Edit_Conjuge->setText(d.valueAt(r, d.fieldByName(QStringLiteral("NOMEDEP"))->index()).toString());
    }
}

// Opens the month's payroll and places it on the servant's row. Having no row is not an error: the
// situation simply stays blank.
void TFrm_CadPessoal::abreFolha(const QString &matricula)
{
    ds::Table &f = DM_Cad->ApolloTabFolhaDOS;
    f.closeIfActive();
    f.open();
    Edit_OBSValores->clear();
    if (f.locate(QStringLiteral("MATRICULA"), matricula))
        Edit_OBSValores->setText(Frm_Principal->ConverteSituacao(texto(f, "OBS"), 1));
}

// Opens the servant's 13th-salary row of the year, adding an empty one if he has none, so that the
// query returns a row to show.
void TFrm_CadPessoal::abreDecimo(const QString &matricula)
{
    const QString arquivo = QStringLiteral("KRDD") + Frm_Principal->CodigoEntidade + QStringLiteral("14.D") +
                            Frm_Principal->ano().right(2);
    const QString caminho = xbase::resolvePath(Frm_Principal->PastaDados(), arquivo);
    if (!QFileInfo::exists(caminho))
        return; // no 13th-salary table for the year: nothing is opened or created
    {
        // The inner block closes this table before the query opens the same file, and by then the
        // added row has been handed to the file.
        auto t = xbase::Table::open(caminho, xbase::OpenMode::Shared);
        const int fm = t->fieldIndex(QStringLiteral("MATRICULA"));
        if (t->find({fm}, {matricula}).isEmpty()) {
            // One value for each column of the table, null except for the registration.
            QList<QVariant> linha(t->fields().size());
            linha[fm] = matricula;
            t->append(linha);
        }
    }
    sql::Query &q = DM_Cad->Qry_Decimo;
    q.closeIfActive();
    // The file name goes in double quotes because it contains a dot and an extension.
    q.setSql(QStringLiteral("SELECT * FROM \"%1\" DECIMO WHERE MATRICULA = :MATRICULA").arg(arquivo));
    q.paramByName(QStringLiteral("MATRICULA")).setValue(matricula);
    q.open();
}

// Builds the photo's path: under the new structure in the IMG folder of the configured root, or of
// the main root if none is configured, and otherwise in the data folder. An empty result means
// that there is no place to look.
QString TFrm_CadPessoal::arquivoFoto(const QString &matricula) const
{
    if (!Frm_Principal)
        return {};
    QString pasta;
    if (Frm_Principal->NovaEstrutura) {
        const QString raiz = Frm_Principal->ParametrosAcesso[3];
        // A configured root is written for another file system, so it is first translated to a
        // local path.
        pasta = raiz.isEmpty() ? Frm_Principal->PastaRaiz : shell::pathMap().toLocal(raiz);
        if (pasta.isEmpty())
            return {};
        pasta += QStringLiteral("/IMG");
    } else {
        pasta = Frm_Principal->PastaDados();
    }
    const QString arquivo = krd::ArquivoFoto(pasta, matricula);
    return arquivo.isEmpty() ? QString() : shell::resolveCase(arquivo);
}

// Starts from the state without a photo, so each early return leaves that state and not the
// previous servant's picture.
void TFrm_CadPessoal::mostraFoto(const QString &matricula)
{
    Label_SEMFOTO->show();
    Foto->hide();
    Foto->clear();
    const QString arquivo = arquivoFoto(matricula);
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return;
    QPixmap imagem;
    // A file that exists but is not a readable image counts as no photo.
    if (!imagem.load(arquivo))
        return;
    Foto->setPixmap(imagem);
    Foto->show();
    Label_SEMFOTO->hide();
}

// ---- Composite columns ----

void TFrm_CadPessoal::divideCompostos()
{
    // The index runs on from column to column: with a first column of two parts and a second of
    // three, they use edits 0 to 1 and 2 to 4. The division must give as many texts as the column
    // has parts, or the following columns would be shifted.
    int i = 0;
    for (const krd::ColunaComposta *c : krd::ColunasCompostas()) {
        const QStringList partes = krd::DivideComposta(*c, texto(DM_Cad->ApolloTabPessoalDOS, c->coluna));
        for (const QString &p : partes)
            m_compostos[i++]->setText(p);
    }
}

// The reverse of divideCompostos: joins the edits' texts and writes them to the personnel row,
// which must be in edit. It relies on the same order of edits.
void TFrm_CadPessoal::juntaCompostos()
{
    ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
    int i = 0;
    for (const krd::ColunaComposta *c : krd::ColunasCompostas()) {
        QStringList partes;
        for (qsizetype k = 0; k < c->partes.size(); ++k)
            partes << m_compostos[i++]->text();
        const QString anterior = texto(p, c->coluna);
        // The text stored before goes along, so the joining can take it into account as well as
        // the parts.
        const QString novo = krd::JuntaComposta(*c, partes, anterior);
        // Columns whose text is unchanged and has no outer blanks are left alone. An empty result
        // is stored as null, not as an empty text.
        if (novo != anterior.trimmed() || novo != anterior)
            p.fieldByName(QLatin1String(c->coluna))->setValue(novo.isEmpty() ? QVariant() : QVariant(novo));
    }
}

// Empties the edits alone. The record is not touched, because they are not tied to it.
void TFrm_CadPessoal::limpaCompostos()
{
    for (QLineEdit *e : std::as_const(m_compostos))
        e->clear();
}

// ---- Buttons ----

bool TFrm_CadPessoal::emEdicao() const
{
    // One of the two rows in edit is enough, so that a half-finished state also counts as an edit
    // to be saved or cancelled.
    return DM_Cad && (editando(&DM_Cad->ApolloTabPessoalDOS) || editando(&DM_Cad->Qry_Pessoal));
}

// Derives the buttons and the controls not tied to data from emEdicao(), so it is to be called
// after every start or end of an edit.
void TFrm_CadPessoal::estadoBotoes()
{
    const bool edicao = emEdicao();
    Bt_Gravar->setEnabled(edicao);
    Bt_Cancelar->setEnabled(edicao);
    // The button may not exist, hence the test.
    if (Bt_Novo)
        Bt_Novo->setEnabled(!edicao);
    // Alterar is turned off here but not on again: outside an edit it also depends on a servant
    // being selected, so the callers that know this enable it themselves.
    if (edicao)
        Bt_Alterar->setEnabled(false);
    for (QLineEdit *e : std::as_const(m_compostos))
        e->setReadOnly(!edicao);
    DBComboBoxSISTEMA->setEnabled(edicao);
    // The first court combo stays disabled for RN even in an edit, as FormShow arranged it.
    for (QComboBox *c : Combo_ParamTCM)
        c->setEnabled(edicao && !(c == Combo_ParamTCM[0] && uf() == QLatin1String("RN")));
}

// Starts the edit of the personnel and complementary rows together, after making sure that the
// month may be changed and that a servant is open.
void TFrm_CadPessoal::Bt_AlterarClick()
{
    // Only the last open month may be changed. With five open months, the indexes run from 0 to 4,
    // so index 3 is refused and index 4 accepted.
    if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
        krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
        throw krd::SilentAbort();
    }
    if (!DM_Cad->ApolloTabPessoalDOS.active() || DM_Cad->ApolloTabPessoalDOS.isEmpty())
        throw krd::SilentAbort();
    // The edit starts from what the files hold now.
    const QString matricula = texto(DM_Cad->ApolloTabPessoalDOS, "MATRICULA");
    abreComplemento(matricula);
    DM_Cad->ApolloTabPessoalDOS.edit();
    // If the second row cannot enter the edit, the first one leaves it again: no save may find
    // just one of them prepared. The error then goes on to the caller.
    try {
        DM_Cad->Qry_Pessoal.edit();
    } catch (...) {
        DM_Cad->ApolloTabPessoalDOS.cancel();
        throw;
    }
    // A copy of both rows as the files hold them now. Bt_GravarClick reads them again and
    // compares, to notice a save made elsewhere in the meantime.
    m_lidoNaEdicao = leituraAtual();
    // The controls not tied to data are filled again, since the complement has just been reopened
    // and may differ from what was shown.
    divideCompostos();
    MostraParamTCM(m_paramTcmLido);
    Frm_Principal->InicioEdicaoFuncionario();
    pegarVinculo();
    estadoBotoes();
    DBEditNOME->setFocus();
    if (AncoramentoAtivo())
        FocarComponente();
}

// Sends the menu item and its key to the command of the current page; on the payroll page it does
// nothing. The enabled state is tested because the key works even when the button is disabled.
void TFrm_CadPessoal::Alterar1Click()
{
    QWidget *p = pc_CadPessoal->currentWidget();
    if (p == ts_Dependentes) {
        if (Bt_AlterarDep->isEnabled())
            Bt_AlterarDep->click();
    } else if (p != TS_Folha && Bt_Alterar->isEnabled()) {
        Bt_AlterarClick();
    }
}

// Has two outcomes. An existing servant being changed goes back to his stored data and stays on
// view. In other cases, such as a new servant, the tables are closed and the window goes back to
// having nobody selected.
void TFrm_CadPessoal::Bt_CancelarClick()
{
    ds::DataSet *base = Ds_LocalCad->dataSet();
    if (base && base->state() == ds::State::Edit) {
        MostraParamTCM(m_paramTcmLido);
        // Both rows are cancelled before anything is shown again: the descriptions and the
        // composite edits below are taken from the personnel row and would otherwise repeat the
        // dropped values.
        DM_Cad->Qry_Pessoal.cancel();
        DM_Cad->ApolloTabPessoalDOS.cancel();
        descricoes();
        Frm_Principal->FimEdicaoFuncionario();
        Frm_Principal->ExibeFuncionario();
        divideCompostos();
        estadoBotoes();
        // estadoBotoes does not turn this button on, and here a servant is still selected.
        Bt_Alterar->setEnabled(true);
        Bt_Alterar->setFocus();
        return;
    }
    for (ds::DataSet *d :
         std::initializer_list<ds::DataSet *>{&DM_Cad->ApolloTabPessoalDOS, &DM_Cad->Qry_Pessoal}) {
        // A pending row is dropped explicitly before its set is closed.
        if (editando(d))
            d->cancel();
        d->closeIfActive();
    }
    DM_Cad->ApolloTabFolhaDOS.closeIfActive();
    Frm_Principal->FimEdicaoFuncionario();
    Frm_Principal->SaidaFuncionario();
    ed_MATRICULA->setEnabled(true);
    ed_MATRICULA->clear();
    for (QPushButton *b :
         {Bt_Gravar, Bt_Cancelar, Bt_Alterar, Bt_IncluirEvento, Bt_AlterarEvento, Bt_ApagarEvento})
        b->setEnabled(false);
    // With nobody selected, admission is the command left available in the registration panel.
    Bt_Admissao->setEnabled(true);
    for (QLabel *l :
         {ST_Setor, st_SECRETARIA, ST_Cargo1, ST_Cargo2, ST_Nivel, ST_Classe, ST_Local1, ST_Local2})
        l->clear();
    limpaCompostos();
    estadoBotoes();
}

// Sends the command to the current page's own cancel button, so that pending dependants or a
// termination act are not mixed up with the two main rows. On the payroll page it does nothing.
void TFrm_CadPessoal::Cancelar1Click()
{
    QWidget *p = pc_CadPessoal->currentWidget();
    if (p == ts_Dependentes) {
        if (Bt_CancelarDep->isEnabled())
            Bt_CancelarDep->click();
    } else if (p == ts_Rescisao) {
        if (Bt_CancelaRescisao->isEnabled())
            Bt_CancelaRescisao->click();
    } else if (p != TS_Folha && Bt_Cancelar->isEnabled()) {
        Bt_CancelarClick();
    }
}

// Reads the servant's rows straight from the files and not from the data sets, whose values the
// operator may already have changed. The result holds a record number and its values for the
// personnel row, then the same pair for each complementary row, for instance 57, its row, 12, its
// row. As the numbers are included, a row that was added, removed or moved also counts as a
// difference.
QList<QVariant> TFrm_CadPessoal::leituraAtual() const
{
    QList<QVariant> lido;
    const ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    {
        auto t = xbase::Table::open(pessoal.path(), xbase::OpenMode::ReadOnly);
        const int recno = pessoal.physicalRecNo();
        // A record number outside the table gives a null instead of a reading beyond its end.
        lido << recno << (recno > 0 && recno <= t->recordCount() ? QVariant(t->record(recno)) : QVariant());
    }
    const QString matricula = texto(pessoal, "MATRICULA");
    auto c =
        xbase::Table::open(xbase::resolvePath(Frm_Principal->PastaDados(), QStringLiteral("KRDW9915.DBF")),
                           xbase::OpenMode::ReadOnly);
    for (int r : c->find({c->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula}))
        lido << r << QVariant(c->record(r));
    return lido;
}

// Checks, completes and saves the edit. The order is fixed: checks on the controls, transfer to
// the fields, the question about a repeated CPF, the comparison with the files, and then the
// writing. A refusal throws, which also stops callers such as Bt_RetornarClick before they close
// the data.
void TFrm_CadPessoal::Bt_GravarClick()
{
    ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    sql::Query &comp = DM_Cad->Qry_Pessoal;
    if (!emEdicao()) {
        // Only the termination act may be pending (a return asks to save it).
        if (editando(&DM_Cad->Qry_Rescisao))
            DM_Cad->Qry_Rescisao.post();
        return;
    }
    // Shows the message, takes the operator to the control concerned and leaves the method by
    // exception, so the checks below need no branches.
    const auto recusa = [](int tipo, const QString &mensagem, QWidget *foco) {
        krd::Mensagem(tipo, mensagem);
        if (foco)
            foco->setFocus();
        throw krd::SilentAbort();
    };
    const auto vazio = [](const QString &t) { return t.trimmed().isEmpty(); };
    // The checks read the controls and not the fields, because what is still being typed has not
    // reached the fields yet.
    const QString cpf = DBEdit51->text();
    if (!vazio(cpf) && !TPrincipal::ConfereCPF(cpf))
        recusa(6, QLatin1Char('<') + cpf + u("> CPF inválido"), DBEdit51);
    // A new servant's registration is generated when he is saved.
    if (!novoFuncionario() && vazio(ed_MATRICULA->text()))
        recusa(4, u("MATRICULA não informada"), ed_MATRICULA);
    if (vazio(DBEditNOME->text()))
        recusa(4, u("NOME não informado"), DBEditNOME);
    if (vazio(DBComboBoxSISTEMA->currentText()))
        recusa(4, u("VÍNCULO não informado"), DBComboBoxSISTEMA);
    if (vazio(DBEditFuncao1->text()))
        recusa(4, u("CARGO 1 não informado"), DBEditFuncao1);
    if (vazio(DBEditLotacao->text()))
        recusa(4, u("LOTAÇÃO não informada"), DBEditLotacao);
    // Together with the next test: council and number must be both given or both blank.
    if (!vazio(DBComboBoxConselho->currentText()) && vazio(DBEditNumConselho->text()))
        recusa(4, u("Número do Conselho não informado"), DBEditNumConselho);
    if (vazio(DBComboBoxConselho->currentText()) && !vazio(DBEditNumConselho->text()))
        recusa(4, u("Tipo de Conselho não informado"), DBComboBoxConselho);

    // What the operator is still typing reaches the fields before anything is computed from them.
    Q_EMIT Ds_PessoalMes.updateData();
    Q_EMIT Ds_LocalCad->updateData();
    // Comes after the two updates above, which cover the edits tied to a column; the composite
    // edits have to be joined by hand.
    juntaCompostos();
    Frm_Principal->GravacaoFuncionario();
    Frm_Principal->FimEdicaoFuncionario();
    Frm_Principal->ExibeFuncionario();
    // The codes may have changed in the edit, so their texts are looked up again from the new
    // values.
    descricoes();

    const QString codigo = ParamTCMDosCombos();
    // The court combos are not tied to the column either, so their code is put into the
    // complementary row here, before it is saved.
    comp.fieldByName(QStringLiteral("PARAMTCM"))->setValue(codigo);
    ds::Field *nome = pessoal.fieldByName(QStringLiteral("NOME"));
    nome->setValue(krd::LimpaNome(nome->asString()));

    // Duplicate CPF in the month's personnel table.
    const QString cpfGravado = texto(pessoal, "CPF").trimmed();
    const QString matricula = ed_MATRICULA->text().trimmed();
    // A blank CPF is not compared, or servants without one would count as repeating each other.
    if (!cpfGravado.isEmpty()) {
        auto t = xbase::Table::open(pessoal.path(), xbase::OpenMode::ReadOnly);
        const int fm = t->fieldIndex(QStringLiteral("MATRICULA"));
        for (int r : t->find({t->fieldIndex(QStringLiteral("CPF"))}, {cpfGravado})) {
            const QString outra = t->value(r, fm).toString().trimmed();
            // The servant's own row naturally carries the same CPF and is passed over.
            if (outra == matricula)
                continue;
            // A repeated CPF is a question and not a refusal. The answer no cancels the whole
            // edit. Otherwise the loop ends, so the question comes once even if several servants
            // share the number.
            if (krd::Mensagem(1, u("Já existe funcionário com o mesmo CPF na matrícula ") + outra +
                                     u(". Deseja confirmar?")) == krd::mrNo) {
                Bt_CancelarClick();
                throw krd::SilentAbort();
            }
            break;
        }
    }

    // A new servant has no earlier state to compare with, so he goes his own way through
    // admiteNovo.
    if (novoFuncionario()) {
        admiteNovo();
        return;
    }

    // Another workstation saved this servant since the edit began: nothing of either is overwritten.
    if (leituraAtual() != m_lidoNaEdicao) {
        krd::Mensagem(4,
                      u("O cadastro do funcionário ") + matricula +
                          u(" foi alterado em outra estação enquanto era editado aqui. Nada foi gravado; o "
                            "funcionário será mostrado como está gravado agora."));
        // Both rows must leave the edit before the servant is selected again, because
        // Bt_SelecionarClick refuses to run while one is being edited.
        comp.cancel();
        pessoal.cancel();
        estadoBotoes();
        Bt_SelecionarClick();
        throw krd::SilentAbort();
    }

    // The personnel row, the complement and the payroll tags: all of them or, the window still in edit, none.
    const bool comFolha = gravaExistente(matricula);
    // Reached only if the writing did not throw, so after a failure the code last read and the
    // copy of the rows still describe the files.
    m_paramTcmLido = codigo;
    m_lidoNaEdicao.clear();
    pegarVinculo();
    divideCompostos();
    Label_FUNCIONARIO->setText(texto(pessoal, "NOME").trimmed());
    estadoBotoes();
    // The servant is still selected, so he can be changed again; estadoBotoes leaves this to its
    // caller.
    Bt_Alterar->setEnabled(true);
    // The month follows the saved record.
    if (comFolha)
        SpeedButton2Click();
}

// Like the other menu items, it follows the current page: dependants and termination act have
// their own save buttons, the payroll page is left out, and the remaining pages save the two main
// rows.
void TFrm_CadPessoal::Gravar1Click()
{
    QWidget *p = pc_CadPessoal->currentWidget();
    if (p == ts_Dependentes) {
        if (Bt_GravarDep->isEnabled())
            Bt_GravarDep->click();
    } else if (p == ts_Rescisao) {
        if (Bt_GravaRescisao->isEnabled())
            Bt_GravaRescisao->click();
    } else if (p != TS_Folha && Bt_Gravar->isEnabled()) {
        Bt_GravarClick();
    }
}

// ---- Return and close ----

void TFrm_CadPessoal::Bt_RetornarClick()
{
    // Settles what is pending and then empties the window for the next servant. The questions come
    // first because fechaDados drops whatever is still in edit. If the save is refused, its
    // exception ends the return and the servant stays on view.
    if (editando(Ds_LocalCad->dataSet()) || editando(&DM_Cad->Qry_Rescisao) ||
        editando(&DM_Cad->ApolloTabPessoalDOS)) {
        if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) ==
            krd::mrNo) {
            if (editando(&DM_Cad->Qry_Rescisao))
                DM_Cad->Qry_Rescisao.cancel();
            if (emEdicao())
                Bt_CancelarClick();
        } else {
            // The termination act is a separate record, so it is saved by itself, before the two
            // main rows and whether or not those are in edit.
            if (editando(&DM_Cad->Qry_Rescisao))
                DM_Cad->Qry_Rescisao.post();
            if (emEdicao())
                Bt_GravarClick();
        }
    }
    // The enabled save button is the sign that payroll events are waiting to be saved.
    if (Bt_GravarEvento->isEnabled()) {
        if (krd::Mensagem(1, u("Existem alterações na tela de valores da folha. Deseja confirmar as "
                               "alterações!!!")) == krd::mrNo)
            Bt_CancelarEventoClick();
        else
            Bt_GravarEventoClick();
    }
    Panel_Rescisao->setContextMenuPolicy(Qt::NoContextMenu);
    Frm_Principal->SaidaFuncionario();
    for (QLabel *l :
         {st_SECRETARIA, ST_Setor, ST_Cargo1, ST_Cargo2, ST_Classe, ST_Nivel, ST_Local1, ST_Local2})
        l->clear();
    for (QLineEdit *e : {Edit_Conjuge, Edit_OBSValores, Edit_PercAdianta})
        e->clear();
    for (QComboBox *c : Combo_ParamTCM)
        c->setCurrentIndex(-1);
    SetBarra(Bt_Selecionar, Bt_Localizar, Combo_FUNCIONARIO, ed_MATRICULA, true);
    // Closing the data sets does not empty the controls that are not tied to them, so these are
    // cleared one by one around this call.
    fechaDados();
    Label_FUNCIONARIO->clear();
    Combo_FUNCIONARIO->setCurrentIndex(-1);
    ed_MATRICULA->clear();
    ed_MATRICULA->setReadOnly(false);
    ed_MATRICULA->setFocus();
    for (QPushButton *b :
         {Bt_IncluirEvento, Bt_AlterarEvento, Bt_ApagarEvento, Bt_NovoDep, Bt_Retornar, Bt_Alterar})
        b->setEnabled(false);
    PanelDEMITIDO->hide();
    Label_SEMFOTO->show();
    Foto->hide();
    limpaCompostos();
    DBComboBoxSISTEMA->setCurrentIndex(-1);
    estadoBotoes();
}

// Closes the servant's data sets and drops whatever is in edit, so questions have to be asked
// before. The destructor calls it too, possibly without a data module.
void TFrm_CadPessoal::fechaDados()
{
    if (!DM_Cad)
        return;
    for (ds::DataSet *d : std::initializer_list<ds::DataSet *>{
             &DM_Cad->Qry_Pessoal, &DM_Cad->Qry_Rescisao, &DM_Cad->Tab_Dependentes, &DM_Cad->Qry_Folha,
             &DM_Cad->ApolloTabPessoalDOS, &DM_Cad->ApolloTabFolhaDOS, &DM_Cad->Qry_Decimo}) {
        if (editando(d))
            d->cancel();
        d->closeIfActive();
    }
    // The shared table must not keep the last servant's filter and range, or its next user would
    // see his dependants alone.
    DM_Cad->Tab_Dependentes.setFiltered(false);
    DM_Cad->Tab_Dependentes.clearRange();
    DM_Cad->Tab_Dependentes.onFilterRecord = nullptr;
    if (DM_Apollo) {
        ds::MemDataSet &bases = DM_Apollo->CDS_BASES_CALCULOS_FOLHA;
        // The rows of calculation bases are kept and their totals set to zero, and a column that
        // does not exist is passed over. The events below are removed altogether.
        if (bases.active()) {
            for (bases.first(); !bases.eof(); bases.next()) {
                bases.edit();
                for (const char *c : {"TOTALPROVENTOS", "TOTALDESCONTOS", "REMUNERACAO_IRRF", "DEDUCAO_IRRF",
                                      "SALARIO_BASE", "INSS_OutraFonte", "REMUNERACAO"})
                    if (ds::Field *f = bases.findField(QLatin1String(c)))
                        f->setValue(0.0);
                bases.post();
            }
        }
        ds::MemDataSet &eventos = DM_Apollo->CDS_FolhaProvDesc;
        if (eventos.active())
            while (!eventos.isEmpty()) {
                eventos.first();
                eventos.remove();
            }
    }
}

// An open complementary row means that a servant is on view: the first use lets go of him, and
// with nobody selected the window closes.
void TFrm_CadPessoal::Retornar1Click()
{
    if (Ds_LocalCad->dataSet() && Ds_LocalCad->dataSet()->active())
        Bt_RetornarClick();
    else
        close();
}

// Closes in one step, letting go of the servant first. If a pending save is refused, the exception
// leaves this method before the window closes.
void TFrm_CadPessoal::BitBtn1Click()
{
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    close();
}

// Moves the focus along the tab order and answers true so that the key ends there. On the payroll
// page, and for other keys, it answers false and leaves the key to the control.
bool TFrm_CadPessoal::FormKeyDown(int key)
{
    if (pc_CadPessoal->currentWidget() == TS_Folha || (key != Qt::Key_Up && key != Qt::Key_Down))
        return false;
    if (key == Qt::Key_Down)
        focusNextChild();
    else
        focusPreviousChild();
    return true;
}

void TFrm_CadPessoal::done(int result)
{
    TFrm_CadPadrao::done(result);
    // The clean-up waits until the window is really hidden, in case the base class keeps it open.
    if (!isVisible())
        FormCloseCad();
}

// Ends the reading ahead and closes the look-up sets, but not the servant's own data, which
// fechaDados handles.
void TFrm_CadPessoal::FormCloseCad()
{
    m_indices.reset();
    if (DM_Cad)
        DM_Cad->Qry_ConsultaPessoal.closeIfActive();
    if (DM)
        DM->ApolloTab_Pessoal.closeIfActive();
    setProperty("HelpContext", 0);
}

// ---- Admission and pages ----

void TFrm_CadPessoal::Bt_AdmissaoClick()
{
    // Throws after the message, so a caller does not go on as if an admission had begun.
    krd::Mensagem(6, u("Opção não disponível"));
    throw krd::SilentAbort();
}

// The menu item works on the three data pages alone and under the same condition as the button.
void TFrm_CadPessoal::Incluir1Click()
{
    QWidget *p = pc_CadPessoal->currentWidget();
    if ((p == ts_DadosPES || p == ts_DadosCOMP || p == ts_DadosFUNC) && Bt_Admissao->isEnabled())
        Bt_AdmissaoClick();
}

// Gives the footer panel of a page. The functional, personal, complementary and parameters pages
// share the registration panel, since they all work with the same Gravar and Cancelar.
QWidget *TFrm_CadPessoal::painelDaPagina(QWidget *pagina) const
{
    if (pagina == ts_Dependentes)
        return Panel_Dependentes;
    if (pagina == TS_Folha)
        return Panel_Rodape_folha;
    if (pagina == ts_Rescisao)
        return Panel_Bt_Rescisao;
    if (pagina == TS_Decimo)
        return Panel_Decimo;
    return Panel_Bt_Cadastro;
}

// Runs after the tab has already changed, so refusing the change means going back to another page.
// Pending data is settled first, and then the footer and the help number are set for the new page.
void TFrm_CadPessoal::pc_CadPessoalChange()
{
    QWidget *nova = pc_CadPessoal->currentWidget();
    const auto volta = [this](QWidget *pagina) {
        // Going back changes the tab once more; the flag keeps that change from calling this
        // method again.
        m_mostrando = true;
        pc_CadPessoal->setCurrentWidget(pagina);
        m_mostrando = false;
    };
    // Dependants in edit are neither saved nor dropped here: the operator is taken back to their
    // page to decide.
    if (DM_Cad && editando(&DM_Cad->Tab_Dependentes)) {
        krd::Mensagem(4, u("Existem alterações no cadastro de dependentes que não foram gravadas!!!"));
        volta(ts_Dependentes);
        throw krd::SilentAbort();
    }
    try {
        // The question comes only when moving to a page with records of its own. Between the pages
        // of the registration itself, the edit simply goes on.
        if (Bt_Gravar->isEnabled() &&
            (nova == ts_Dependentes || nova == TS_Folha || nova == ts_Rescisao || nova == TS_Decimo)) {
            if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) ==
                krd::mrNo)
                Bt_CancelarClick();
            else
                Bt_GravarClick();
        }
    } catch (...) {
        // A refused save keeps the operator on the record he is editing.
        volta(m_paginaAnterior);
        // The exception goes on so that the footer and the help number are not set for the page
        // that was refused.
        throw;
    }
    if (Bt_GravarEvento->isEnabled()) {
        if (krd::Mensagem(1, u("Existem alterações na tela de valores da folha. Deseja confirmar as "
                               "alterações!!!")) == krd::mrNo)
            Bt_CancelarEventoClick();
        else
            Bt_GravarEventoClick();
    }
    if (AncoramentoAtivo())
        Desancorar1Click();
    Panel_Bt_Rescisao->hide();
    if (DM)
        DM->Qry_aux3.closeIfActive();
    QWidget *painel = painelDaPagina(nova);
    // Exactly one of the five panels stays visible.
    for (QWidget *p : {static_cast<QWidget *>(Panel_Bt_Cadastro), static_cast<QWidget *>(Panel_Dependentes),
                       static_cast<QWidget *>(Panel_Rodape_folha), static_cast<QWidget *>(Panel_Bt_Rescisao),
                       static_cast<QWidget *>(Panel_Decimo)})
        p->setVisible(p == painel);
    // Stays at -1 for the termination and 13th-salary pages, which therefore leave the help number
    // as it was.
    int ajuda = -1;
    if (nova == ts_DadosFUNC)
        ajuda = 4040;
    else if (nova == ts_DadosPES)
        ajuda = 4041;
    else if (nova == ts_DadosCOMP)
        ajuda = uf() == QLatin1String("PA") ? 1020 : uf() == QLatin1String("PB") ? 1010 : 4045;
    else if (nova == ts_Dependentes)
        ajuda = 2110;
    else if (nova == TS_Folha)
        ajuda = 4046;
    else if (nova == TS_Parametros)
        ajuda = 4047;
    if (ajuda >= 0)
        setProperty("HelpContext", ajuda);
}
