/*
 * Lets the operator choose a salary class or a salary level for the employee record being edited.
 * Tag selects the mode: 1 lists the classes of the employee's position, any other value lists the
 * levels of that position and class. FormShow reads the filter values from the personnel table and
 * runs the query, and BitBtn1Click copies the chosen code back into the same table. Tag must
 * therefore be set before the window is shown.
 */
#include "registry/frm_nivelsalarial.h"

#include "data/dm.h"
#include "data/dm_cad.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Trimmed text of a field in the current personnel record. A closed table or an unknown field
// gives an empty string, which the queries then use as their filter value.
QString campoPessoal(const char *nome)
{
    const ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
    const ds::Field *f = p.active() ? p.findField(QLatin1String(nome)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

} // namespace

// Without the data module the queries are built with no database; FormShow returns early in that
// case and never opens them.
TFrm_NivelSalarial::TFrm_NivelSalarial(QWidget *owner)
    : TFrm_Grid(owner), Qry_Classe(DM ? &DM->DB_KRD : nullptr, QStringLiteral("Qry_Classe")),
      Qry_Nivel(DM ? &DM->DB_KRD : nullptr, QStringLiteral("Qry_Nivel")), DS_Classe(&Qry_Classe),
      DS_Nivel(&Qry_Nivel)
{
    setObjectName(QStringLiteral("Frm_NivelSalarial"));
    setWindowTitle(QString::fromUtf8("Classe e Nível Salarial"));
    DBGrid_Classe = new krd::DBGrid(this);
    DBGrid_Classe->setObjectName(QStringLiteral("DBGrid_Classe"));
    // Both grids take the same place and start hidden; FormShow shows the one that matches Tag.
    DBGrid_Classe->setGeometry(DBGrid1->geometry());
    DBGrid_Classe->setReadOnly(true);
    DBGrid_Classe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_Classe->setDataSource(&DS_Classe);
    DBGrid_Classe->hide();
    DBGrid1->setDataSource(&DS_Nivel);
    DBGrid1->hide();
    // The list is chosen from, not searched.
    for (QWidget *w : {static_cast<QWidget *>(CBForma), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2)})
        w->hide();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    for (krd::DBGrid *g : {DBGrid1, DBGrid_Classe})
        connect(g, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
}

void TFrm_NivelSalarial::showEvent(QShowEvent *event)
{
    TFrm_Grid::showEvent(event);
    // Window system events, such as a restore after minimising, must not run the query again and
    // lose the selected row.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_NivelSalarial::FormShow()
{
    if (!DM || !DM_Cad)
        return;
    if (Tag == 1) {
        LabelContrato->setText(QStringLiteral("CLASSES"));
        DBGrid_Classe->move(5, DBGrid_Classe->y());
        DBGrid_Classe->show();
        // Closed before the SQL changes, because the window may be shown more than once.
        Qry_Classe.closeIfActive();
        Qry_Classe.setSql(QStringLiteral("SELECT * FROM \"KRDW9936.DBF\" KRDW9936 WHERE CODCARGO = :cargo"));
        Qry_Classe.paramByName(QStringLiteral("cargo")).setAsString(campoPessoal("FUNCAO"));
        Qry_Classe.open();
        DBGrid_Classe->setFocus();
    } else {
        LabelContrato->setText(QStringLiteral("NIVEL"));
        DBGrid1->move(5, DBGrid1->y());
        DBGrid1->show();
        Qry_Nivel.closeIfActive();
        Qry_Nivel.setSql(QStringLiteral(
            "SELECT * FROM \"KRDW9937.DBF\" KRDW9937 WHERE CODCARGO = :cargo AND CODCLASSE = :CLASSE"));
        Qry_Nivel.paramByName(QStringLiteral("cargo")).setAsString(campoPessoal("FUNCAO"));
        // The levels depend on the class already stored in the record, so the class has to be
        // chosen first for the list to match it.
        Qry_Nivel.paramByName(QStringLiteral("CLASSE")).setAsString(campoPessoal("CLASSE"));
        Qry_Nivel.open();
        DBGrid1->setFocus();
    }
}

void TFrm_NivelSalarial::BitBtn1Click()
{
    ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
    // The code is written only when the record is already in edit or insert; otherwise the choice
    // is dropped and the window just closes.
    const bool editando = p.active() && (p.state() == ds::State::Edit || p.state() == ds::State::Insert);
    sql::Query &lista = Tag == 1 ? Qry_Classe : Qry_Nivel;
    const char *origem = Tag == 1 ? "CODCLASSE" : "CODNIVEL";
    // An empty list gives an empty code.
    const QString codigo = lista.active() && !lista.isEmpty()
                               ? lista.fieldByName(QLatin1String(origem))->asString().trimmed()
                               : QString();
    // An empty code is written as well, so confirming an empty list clears the class or level held
    // by the record.
    if (editando)
        p.fieldByName(Tag == 1 ? QStringLiteral("CLASSE") : QStringLiteral("NIVEL"))->setValue(codigo);
    close();
}
