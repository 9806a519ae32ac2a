/*
 * Builds the fields of the current dependant on the window's page and moves its dataset between
 * browsing, inserting and editing. The fields are bound to Ds_Dependentes, but the two age limits
 * are plain edits: their values reach the data module through callbacks set in the constructor.
 * The window's own four buttons are connected here, and each handler ends by letting estado()
 * enable or disable save and cancel from the dataset's state. An event filter applies the spouse
 * rule and locks the ages outside an edit.
 */
#include "registry/frm_cadpessoal_dependentes.h"

#include "data/campos_codificados.h"
#include "data/dm_cad.h"
#include "registry/frm_cadpessoal.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Keeps the table's order, so the combo lists the captions as the table does.
QStringList legendas(const krd::TabelaCodigos &t)
{
    QStringList l;
    for (const krd::CodigoLegenda &c : t)
        l << c.legenda;
    return l;
}

} // namespace

DependentesCadastro::DependentesCadastro(TFrm_CadPessoal &janela) : QObject(&janela), m_janela(janela)
{
    setObjectName(QStringLiteral("DependentesCadastro"));
    QWidget *pagina = janela.ts_Dependentes;
    auto *grupo = new QGroupBox(u("Dependente"), pagina);
    grupo->setObjectName(QStringLiteral("GroupBoxDependente"));
    auto *f = new QFormLayout(grupo);
    ds::DataSource *ds = &janela.Ds_Dependentes;
    const auto edit = [&](const char *nome, const char *campo) {
        auto *e = new krd::DBEdit(grupo);
        e->setObjectName(QLatin1String(nome));
        e->setDataSource(ds);
        e->setDataField(QLatin1String(campo));
        return e;
    };
    const auto combo = [&](const char *nome, const char *campo, const QStringList &itens) {
        auto *c = new krd::DBComboBox(grupo);
        c->setObjectName(QLatin1String(nome));
        c->addItems(itens);
        c->setDataSource(ds);
        c->setDataField(QLatin1String(campo));
        return c;
    };
    const auto radio = [&](const char *nome, const char *titulo, const char *campo) {
        auto *r = new krd::DBRadioGroup(grupo);
        r->setObjectName(QLatin1String(nome));
        r->setTitle(u(titulo));
        r->setItems({u("Sim"), u("Não")});
        r->setDataSource(ds);
        r->setDataField(QLatin1String(campo));
        return r;
    };
    // The ages have no data field. Two characters are enough for the highest limit set here, 99,
    // and the event filter decides on each entry whether the text may be changed.
    const auto idade = [&](const char *nome) {
        auto *e = new QLineEdit(grupo);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(2);
        e->installEventFilter(this);
        return e;
    };
    DBEdit92 = edit("DBEdit92", "NOMEDEP");
    DBEditNascDep = edit("DBEditNascDep", "NASCDEP");
    DBComboBoxSexo = combo("DBComboBoxSexo", "SEXO", legendas(krd::TabSexo));
    DBComboBox5 = combo("DBComboBox5", "PARENT", legendas(krd::TabParentesco));
    DBComboBox5->installEventFilter(this);
    DBRadioGroup1 = radio("DBRadioGroup1", "Salário Família", "DEPSF");
    DBRadioGroup2 = radio("DBRadioGroup2", "Imposto de Renda", "DEPIR");
    EditIdadeSF = idade("EditIdadeSF");
    EditIdadeIR = idade("EditIdadeIR");
    f->addRow(u("Nome"), DBEdit92);
    f->addRow(u("Nascimento"), DBEditNascDep);
    f->addRow(u("Sexo"), DBComboBoxSexo);
    f->addRow(u("Parentesco"), DBComboBox5);
    // The two entitlements side by side, each with its age limit: the list of dependants above keeps room for
    // several rows.
    auto *direitos = new QHBoxLayout;
    // Both columns get stretch 1, so they share the row's width equally.
    const auto direito = [&](krd::DBRadioGroup *escolha, const char *rotulo, QLineEdit *idade) {
        auto *coluna = new QVBoxLayout;
        coluna->addWidget(escolha);
        auto *limite = new QFormLayout;
        limite->addRow(u(rotulo), idade);
        coluna->addLayout(limite);
        direitos->addLayout(coluna, 1);
    };
    direito(DBRadioGroup1, "Idade limite do Salário Família", EditIdadeSF);
    direito(DBRadioGroup2, "Idade limite do Imposto de Renda", EditIdadeIR);
    f->addRow(direitos);
    if (QLayout *l = pagina->layout())
        l->addWidget(grupo);

    // The data module has no pointer to this page: it asks whether a dependant is being edited and
    // reads or shows the ages through these functions. They capture this object, so they may be
    // called only while it lives, and a window built later replaces them with its own.
    if (DM_Cad) {
        DM_Cad->dependenteEmEdicao = [this] { return emEdicao(); };
        DM_Cad->mostraIdadeSF = [this](const QString &i) { EditIdadeSF->setText(i); };
        DM_Cad->mostraIdadeIR = [this](const QString &i) { EditIdadeIR->setText(i); };
        DM_Cad->idadeSF = [this] { return EditIdadeSF->text(); };
        DM_Cad->idadeIR = [this] { return EditIdadeIR->text(); };
    }
    const auto liga = [&](QPushButton *b, void (DependentesCadastro::*h)()) {
        b->show();
        connect(b, &QPushButton::clicked, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(janela.Bt_NovoDep, &DependentesCadastro::Bt_NovoDepClick);
    liga(janela.Bt_AlterarDep, &DependentesCadastro::Bt_AlterarDepClick);
    liga(janela.Bt_GravarDep, &DependentesCadastro::Bt_GravarDepClick);
    liga(janela.Bt_CancelarDep, &DependentesCadastro::Bt_CancelarDepClick);
}

// Insert counts as well as Edit, since a new dependant stays in Insert until he is saved. No
// dataset means not editing.
bool DependentesCadastro::emEdicao() const
{
    const ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    return d && (d->state() == ds::State::Edit || d->state() == ds::State::Insert);
}

void DependentesCadastro::estado()
{
    m_janela.Bt_GravarDep->setEnabled(emEdicao());
    m_janela.Bt_CancelarDep->setEnabled(emEdicao());
}

void DependentesCadastro::Bt_NovoDepClick()
{
    ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    if (!d || !d->active())
        return;
    // The row must be in Insert before DEPSF and DEPIR are given values below. Those texts match
    // the captions of the radio groups, which show them as the chosen option.
    d->append();
    EditIdadeSF->setText(QStringLiteral("14"));
    EditIdadeIR->setText(QStringLiteral("21"));
    DBEdit92->setFocus();
    d->fieldByName(QStringLiteral("DEPSF"))->setText(u("Sim"));
    d->fieldByName(QStringLiteral("DEPIR"))->setText(u("Sim"));
    estado();
}

void DependentesCadastro::Bt_AlterarDepClick()
{
    ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    // With a closed or empty dataset nothing is edited, and estado() still brings the buttons in
    // line.
    if (d && d->active() && !d->isEmpty())
        d->edit();
    estado();
}

void DependentesCadastro::Bt_GravarDepClick()
{
    ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    if (d && emEdicao()) {
        // The edits write into the row when they are left; the focus may still be in one.
        if (QWidget *w = m_janela.focusWidget())
            w->clearFocus();
        // Comes after the focus is cleared for one more reason: if it was in DBComboBox5, losing
        // it has already run DBComboBox5Exit, so a spouse's DEPSF and DEPIR are set before the row
        // is saved.
        d->post();
    }
    estado();
}

void DependentesCadastro::Bt_CancelarDepClick()
{
    ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    if (d && emEdicao())
        d->cancel();
    estado();
}

void DependentesCadastro::DBComboBox5Exit()
{
    ds::DataSet *d = m_janela.Ds_Dependentes.dataSet();
    // The comparison is exact, accent and capitals included, so it depends on the caption in
    // TabParentesco. Any other kinship leaves the choices and ages as they are. For a spouse the
    // result is DEPSF Não, DEPIR Sim and 99 in EditIdadeIR, while EditIdadeSF keeps its text.
    if (!d || !emEdicao() || DBComboBox5->currentText() != u("CÔNJUGE"))
        return;
    d->fieldByName(QStringLiteral("DEPSF"))->setText(u("Não"));
    d->fieldByName(QStringLiteral("DEPIR"))->setText(u("Sim"));
    EditIdadeIR->setText(QStringLiteral("99"));
}

void DependentesCadastro::EditIdadeEnter(QLineEdit *edit)
{
    // Decided on entering the edit, so estado() does not have to follow the two ages.
    edit->setReadOnly(!emEdicao());
}

bool DependentesCadastro::eventFilter(QObject *o, QEvent *e)
{
    // The filter only watches: it returns false, so the widgets still get their focus events. The
    // cast holds because o has just been compared with the two QLineEdits.
    if (e->type() == QEvent::FocusOut && o == DBComboBox5)
        krd::runAction([this] { DBComboBox5Exit(); });
    else if (e->type() == QEvent::FocusIn && (o == EditIdadeSF || o == EditIdadeIR))
        EditIdadeEnter(static_cast<QLineEdit *>(o));
    return false;
}

namespace krd {
void LigaDependentes(TFrm_CadPessoal &janela)
{
    // The window becomes the parent and deletes the object, so no pointer is kept.
    new DependentesCadastro(janela);
}
} // namespace krd
