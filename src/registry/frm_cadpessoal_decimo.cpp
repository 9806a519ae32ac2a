/*
 * Adds the 13th-salary buttons and the court parameter hint to a window already built, and runs
 * the edit and save of the row held by DM_Cad's Qry_Decimo. The buttons and the data source's
 * signals lead to estado(), which reads the query's state anew, so no editing flag is kept here.
 * The combos are watched through an event filter. The window must have created its panel, group
 * box and combos before LigaDecimo is called.
 */
#include "registry/frm_cadpessoal_decimo.h"

#include "data/dm_cad.h"
#include "platform/dataset/datasource.h"
#include "registry/frm_cadpessoal.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The columns of the 13th-salary row the operator types; the others are computed by its post.
const char *const kDigitados[] = {"SALARIO1", "SALARIO2", "AVOS1", "AVOS2", "IMPOSTO13",
                                  "OUTROSDESC", "OUTRASVANT", "DESCADIANT", "MESADIANT"};

} // namespace

DecimoCadastro::DecimoCadastro(TFrm_CadPessoal &janela) : QObject(&janela), m_janela(janela)
{
    setObjectName(QStringLiteral("DecimoCadastro"));
    const auto botao = [&](const char *nome, const char *texto, void (DecimoCadastro::*h)()) {
        auto *b = new QPushButton(u(texto), janela.Panel_Decimo);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        janela.Panel_Decimo->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
        return b;
    };
    Bt_AlterarDecimo = botao("Bt_AlterarDecimo", "Alterar", &DecimoCadastro::Bt_AlterarDecimoClick);
    Bt_GravarDecimo = botao("Bt_GravarDecimo", "Gravar", &DecimoCadastro::Bt_GravarDecimoClick);
    // The query can also change without these two buttons, so both signals refresh them. Both
    // buttons must exist by now, because estado() dereferences them.
    connect(&janela.Ds_Decimo, &ds::DataSource::stateChanged, this, [this] { estado(); });
    connect(&janela.Ds_Decimo, &ds::DataSource::dataSetChanged, this, [this] { estado(); });
    estado();

    // The court parameter combos: their hint while one has the focus, Delete for no choice.
    Label_TCM = new QLabel(janela.GroupBoxInfTCM);
    Label_TCM->setObjectName(QStringLiteral("Label_TCM"));
    Label_TCM->hide();
    janela.GroupBoxInfTCM->layout()->addWidget(Label_TCM);
    const char *const dicas[5] = {"Situação funcional do servidor", "Forma de ingresso no serviço público",
                                  "Tipo do cargo", "Regime jurídico", "Regime previdenciário"};
    for (int i = 0; i < 5; ++i) {
        QComboBox *c = janela.Combo_ParamTCM[i];
        // A tooltip the window has already set wins; eventFilter shows whichever text is there.
        if (c->toolTip().isEmpty())
            c->setToolTip(u(dicas[i]));
        c->installEventFilter(this);
    }
}

void DecimoCadastro::estado()
{
    // Without a data module or a row, both buttons end disabled and the typed columns read-only.
    // Only Edit counts as editing, so a row being inserted keeps Bt_GravarDecimo disabled.
    const sql::Query *q = DM_Cad ? &DM_Cad->Qry_Decimo : nullptr;
    const bool aberto = q && q->active() && !q->isEmpty();
    const bool editando = aberto && q->state() == ds::State::Edit;
    Bt_AlterarDecimo->setEnabled(aberto && !editando);
    Bt_GravarDecimo->setEnabled(editando);
    // The edits are found by name, such as DBEditDecimo_AVOS1 for AVOS1; a column with no such
    // edit is skipped.
    for (const char *campo : kDigitados)
        if (auto *e = m_janela.TS_Decimo->findChild<krd::DBEdit *>(QStringLiteral("DBEditDecimo_") +
                                                                   QLatin1String(campo)))
            e->setReadOnly(!editando);
}

void DecimoCadastro::Bt_AlterarDecimoClick()
{
    sql::Query &q = DM_Cad->Qry_Decimo;
    if (q.active() && !q.isEmpty())
        q.edit();
    estado();
}

void DecimoCadastro::Bt_GravarDecimoClick()
{
    sql::Query &q = DM_Cad->Qry_Decimo;
    if (q.state() == ds::State::Edit) {
        // Has to come before post(), or the value in the focused edit would miss the saved row.
        if (QWidget *w = m_janela.focusWidget())
            w->clearFocus(); // the edit writes what was typed when it is left
        estado();
        q.post();
    }
    estado();
}

bool DecimoCadastro::eventFilter(QObject *o, QEvent *e)
{
    auto *c = qobject_cast<QComboBox *>(o);
    if (!c)
        return false;
    if (e->type() == QEvent::FocusIn) {
        Label_TCM->setText(c->toolTip());
        Label_TCM->show();
    } else if (e->type() == QEvent::FocusOut) {
        Label_TCM->hide();
    } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
        c->setCurrentIndex(-1);
        // Swallows the key so that the combo does not handle it as well; focus events still go on
        // to it.
        return true;
    }
    return false;
}

namespace krd {
void LigaDecimo(TFrm_CadPessoal &janela)
{
    // The window is the QObject parent and deletes the object.
    new DecimoCadastro(janela);
}
} // namespace krd
