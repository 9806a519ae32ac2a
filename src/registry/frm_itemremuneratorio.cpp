/*
 * Edits the remuneration items of one employee and runs the build that checks the items of a whole
 * list of employees. The items window binds its fields to the base window's data source and
 * replaces the post action with its own check. Its check button detaches the grid, opens the build
 * dialog and then reads the selected employee's rows again. The dialog collects the registrations
 * when it is constructed and passes them, with the session's parameters, to krd::ConstrucaoItens.
 * That build runs in the window's own thread and calls back for stage texts, progress and the
 * abort flag, so the dialog stays responsive only through those callbacks.
 */
#include "registry/frm_itemremuneratorio.h"

#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "platform/sql/query.h"
#include "registry/controles_cadastro.h"
#include "registry/itens_remuneratorios.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTime>
#include <QVBoxLayout>

using krd::nomeado;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Names a data control and binds it to a column, then returns it with its own type, so that
// creating and binding fit in one assignment.
template <class C> C *ligado(C *c, ds::DataSource *fonte, const char *campo, const char *nome)
{
    c->setObjectName(QLatin1String(nome));
    c->setDataSource(fonte);
    c->setDataField(QLatin1String(campo));
    return c;
}

} // namespace

// ---- The items of one employee ----

TFrm_CadItemRemuneratorio::TFrm_CadItemRemuneratorio(QWidget *parent)
    : TFrm_CadSubRegistro(parent, DM_Cad->Qry_ItemRemuneratorio, 1, u(".: KRD :. Itens Remuneratórios"))
{
    setObjectName(QStringLiteral("Frm_CadItemRemuneratorio"));
    ds::DataSource *f = Ds_LocalCad;
    DBEditCODITEM = ligado(new krd::DBEdit(this), f, "CODITEM", "DBEditCODITEM");
    DBEditCODITEM->setMaxLength(2);
    LOOK_EVENTO = ligado(new krd::DBText(this), f, "LOOK_EVENTO", "LOOK_EVENTO");
    const auto combo = [&](const char *campo, const char *nome) {
        auto *c = ligado(new krd::DBComboBox(this), f, campo, nome);
        // Editable, so a text outside ListaTipoAto can be shown and typed.
        c->setEditable(true);
        c->addItems(krd::ListaTipoAto);
        return c;
    };
    Combo_CONCESSAO = combo("TIPEXPCON", "Combo_CONCESSAO");
    Combo_SUSPENSAO = combo("TIPEXPSUSP", "Combo_SUSPENSAO");
    EditNUMEXPCON = ligado(new krd::DBEdit(this), f, "NUMEXPCON", "EditNUMEXPCON");
    EditDATEXPCON = ligado(new krd::DBEdit(this), f, "DATEXPCON", "EditDATEXPCON");
    EditPUBEXPCON = ligado(new krd::DBEdit(this), f, "PUBEXPCON", "EditPUBEXPCON");
    EditNUMEXPSUSP = ligado(new krd::DBEdit(this), f, "NUMEXPSUSP", "EditNUMEXPSUSP");
    EditDATEXPSUSP = ligado(new krd::DBEdit(this), f, "DATEXPSUSP", "EditDATEXPSUSP");
    EditPUBEXPSUSP = ligado(new krd::DBEdit(this), f, "PUBEXPSUSP", "EditPUBEXPSUSP");
    MemoOBS = ligado(new krd::DBMemo(this), f, "OBS", "MemoOBS");
    MemoOBS->setMaximumHeight(50);
    Bt_Checar = nomeado(new QPushButton(u("Checar Itens"), this), "Bt_Checar");
    Button1 = nomeado(new QPushButton(u("Excluir Itens Indefinidos"), this), "Button1");

    QGridLayout *g = campos();
    campo(0, 0, "Item", DBEditCODITEM);
    g->addWidget(LOOK_EVENTO, 0, 2, 1, 3);
    campo(1, 0, "Concessão", Combo_CONCESSAO);
    campo(1, 2, "Número", EditNUMEXPCON);
    campo(1, 4, "Data", EditDATEXPCON);
    campo(1, 6, "Publicação", EditPUBEXPCON);
    campo(2, 0, "Suspensão", Combo_SUSPENSAO);
    campo(2, 2, "Número", EditNUMEXPSUSP);
    campo(2, 4, "Data", EditDATEXPSUSP);
    campo(2, 6, "Publicação", EditPUBEXPSUSP);
    // The memo spans five columns, 1 to 5, which leaves columns 6 and 7 of this row free for the
    // two buttons.
    campo(3, 0, "Observação", MemoOBS, 5);
    g->addWidget(Bt_Checar, 3, 6);
    g->addWidget(Button1, 3, 7);
    // Both buttons act on the selected employee, so they stay disabled until primeiroCampo() or a
    // click on the selection buttons finds one selected.
    Bt_Checar->setEnabled(false);
    Button1->setEnabled(false);

    // Posting through the base window's action now passes the check in DataSetPostCadExecute().
    DataSetPostCad->OnExecute = [this] { DataSetPostCadExecute(); };
    connect(Bt_Checar, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_ChecarClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { krd::runAction([this] { Button1Click(); }); });
    connect(Bt_Retornar, &QPushButton::clicked, this, [this] {
        Bt_Checar->setEnabled(selecionado());
        Button1->setEnabled(selecionado());
    });
    connect(Bt_Selecionar, &QPushButton::clicked, this, [this] {
        Bt_Checar->setEnabled(selecionado());
        Button1->setEnabled(selecionado());
    });
}

// Does more than return a widget: it also opens the event catalogue if needed and enables the two
// item buttons. An override that leaves this out would lose both effects.
QWidget *TFrm_CadItemRemuneratorio::primeiroCampo()
{
    // The event descriptions of the items come from the catalogue.
    if (!DM_Cad->Qry_ConsultaEventos.active())
        DM_Cad->Qry_ConsultaEventos.open();
    Bt_Checar->setEnabled(true);
    Button1->setEnabled(true);
    return Combo_CONCESSAO;
}

// Answering No drops the edit and lets the return go on. Any other answer tries to post, and the
// state is tested as well because DataSetPostCadExecute() can leave without posting: the row is
// then still being edited and the return must stop.
bool TFrm_CadItemRemuneratorio::confirmaRetornoComEdicao()
{
    if (krd::Mensagem(1, u("Existem dados não gravados. Deseja confirmar as alterações!!!")) == krd::mrNo) {
        membro().cancel();
        return true;
    }
    return DataSetPostCad->execute() && membro().state() == ds::State::Browse;
}

void TFrm_CadItemRemuneratorio::DataSetPostCadExecute()
{
    sql::Query &q = membro();
    ds::Field *evento = q.findField(QStringLiteral("LOOK_EVENTO"));
    // An item without an event description is not posted; the row stays in its edit state with the
    // user's entries. A missing LOOK_EVENTO field counts as an empty description.
    if (!evento || evento->asString().trimmed().isEmpty()) {
        krd::Mensagem(6, u("A Checagem dos Itens não foi feita !"));
        return;
    }
    q.post();
}

void TFrm_CadItemRemuneratorio::Bt_ChecarClick()
{
    // The grid is detached while the build writes the items.
    DBGrid1->setEnabled(false);
    Ds_LocalCad->setDataSet(nullptr);
    {
        // The block makes the dialog end, destructor included, before the items are read again.
        TFrm_ChecarItemRemuneratorio checar(this);
        // When set, aoChecar receives the dialog in place of exec(), so the caller decides how it
        // is run.
        if (aoChecar)
            aoChecar(checar);
        else
            checar.exec();
    }
    // The items are read again for the employee selected here, whatever employee the build ended on.
    sql::Query &q = membro();
    q.closeIfActive();
    // The parameter is set while the query is closed, and the data source gets the query back only
    // after open(), so the grid meets the finished result.
    q.paramByName(QStringLiteral("MATRICULA")).setAsString(ed_MATRICULA->text().trimmed());
    q.open();
    Ds_LocalCad->setDataSet(&q);
    DBGrid1->setEnabled(true);
}

void TFrm_CadItemRemuneratorio::Button1Click()
{
    const QString matricula = ed_MATRICULA->text().trimmed();
    // Shared by the count and the delete, so the number the user confirms is taken with the same
    // condition as the rows removed. It covers both a null and an empty CODITEM.
    const QString condicao = QStringLiteral(" WHERE MATRICULA = :MATRICULA AND (CODITEM IS NULL OR CODITEM = '')");
    sql::Query &aux = DM_Cad->Qry_Auxiliar;
    aux.closeIfActive();
    aux.setSql(QStringLiteral("SELECT COUNT(*) TOTAL FROM \"KRDW9933.DBF\"") + condicao);
    aux.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
    aux.open();
    const int total = aux.eof() ? 0 : aux.fieldByName(QStringLiteral("TOTAL"))->asString().toInt();
    aux.close();
    if (total == 0) {
        krd::Mensagem(3, u("Não Existem Itens Remuneratórios Indefinidos Para Este Funcionário!"));
        return;
    }
    // The count is padded to three digits: 7 is shown as 007. Any answer but OK leaves the rows as
    // they are.
    if (krd::Mensagem(5, u("Deseja Excluir ") + QStringLiteral("%1").arg(total, 3, 10, QLatin1Char('0')) +
                             u(" Item(ns) Remuneratorio(s) Indefinido(s) neste Funcionário?")) != krd::mrOk)
        return;
    // A pending edit is discarded, not posted, and the items query is closed before the delete
    // changes the table under it.
    if (membro().active() && membro().state() != ds::State::Browse)
        membro().cancel();
    membro().closeIfActive();
    aux.setSql(QStringLiteral("DELETE FROM \"KRDW9933.DBF\"") + condicao);
    aux.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
    aux.execSQL();
    membro().tag = 1;
    Bt_RetornarClick();
    // Bt_RetornarClick() is called directly here, so the button's clicked signal is not sent and
    // the handlers connected to it in the constructor do not update these two buttons.
    Bt_Checar->setEnabled(false);
    Button1->setEnabled(false);
}

// ---- The build ----

TFrm_ChecarItemRemuneratorio::TFrm_ChecarItemRemuneratorio(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_ChecarItemRemuneratorio"));
    setWindowTitle(u("Checagem dos Itens Remuneratórios"));
    auto *raiz = new QVBoxLayout(this);
    auto *botoes = new QHBoxLayout;
    bt_todos = nomeado(new QPushButton(u("Checar Itens de Todos os Funcionários"), this), "bt_todos");
    bit_aborta = nomeado(new QPushButton(u("Abortar"), this), "bit_aborta");
    bbFechar = nomeado(new QPushButton(u("Fechar"), this), "bbFechar");
    for (QPushButton *b : {bt_todos, bit_aborta, bbFechar})
        botoes->addWidget(b);
    raiz->addLayout(botoes);
    pn_rodaper = nomeado(new QWidget(this), "pn_rodaper");
    auto *rodape = new QVBoxLayout(pn_rodaper);
    Lbtempo = nomeado(new QLabel(pn_rodaper), "Lbtempo");
    lb_adicionados = nomeado(new QLabel(pn_rodaper), "lb_adicionados");
    progresso = nomeado(new QProgressBar(pn_rodaper), "progresso");
    DBUG = nomeado(new QListView(pn_rodaper), "DBUG");
    linhasDBUG = new QStringListModel(DBUG);
    DBUG->setModel(linhasDBUG);
    // Lets the view take one row's size for all of them, which keeps a long log quick to lay out.
    DBUG->setUniformItemSizes(true);
    DBUG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBUG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QWidget *w : std::initializer_list<QWidget *>{Lbtempo, lb_adicionados, progresso, DBUG})
        rodape->addWidget(w);
    raiz->addWidget(pn_rodaper);
    resize(635, 79);
    // The dialog starts with only the run button; bt_todosClick() brings up the footer and the
    // abort button.
    bbFechar->hide();
    bit_aborta->hide();
    pn_rodaper->hide();
    connect(bt_todos, &QPushButton::clicked, this, [this] { krd::runAction([this] { bt_todosClick(); }); });
    // This click arrives from processEvents() inside a running bt_todosClick(); it only sets a
    // flag and swaps buttons, and leaves the stopping to the build.
    connect(bit_aborta, &QPushButton::clicked, this, [this] { bit_abortaClick(); });
    connect(bbFechar, &QPushButton::clicked, this, [this] { close(); });

    // The main window's command panel is disabled from construction on; the destructor enables it
    // again unless the items window is the parent.
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);
    if (auto *itens = qobject_cast<TFrm_CadItemRemuneratorio *>(owner)) {
        // The registration is cut out of the combo's text: the name fills positions 0 to 44, so
        // mid(45, 8) takes the eight characters after it, and trimming removes the padding. Empty
        // entries are passed over.
        for (int i = 0; i < itens->Combo_FUNCIONARIO->count(); ++i)
            if (const QString t = itens->Combo_FUNCIONARIO->itemText(i); !t.isEmpty())
                Combo_ChecarItem_Matricula << t.mid(45, 8).trimmed();
    } else if (DM_Cad) {
        // Without the items window as owner, the list comes from the personnel query, reopened so
        // that it is read from its first row and closed again afterwards.
        sql::Query &pessoal = DM_Cad->Qry_ConsPessoal;
        pessoal.closeIfActive();
        pessoal.open();
        for (pessoal.first(); !pessoal.eof(); pessoal.next())
            Combo_ChecarItem_Matricula << pessoal.fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed();
        pessoal.close();
    }
}

TFrm_ChecarItemRemuneratorio::~TFrm_ChecarItemRemuneratorio()
{
    // The items window that opened the build keeps the command panel disabled itself.
    if (Frm_Principal && !qobject_cast<TFrm_CadItemRemuneratorio *>(parent()))
        Frm_Principal->setPainelComandosHabilitado(true);
}

void TFrm_ChecarItemRemuneratorio::bit_abortaClick()
{
    Abortado = true;
    bbFechar->show();
    bit_aborta->hide();
}

void TFrm_ChecarItemRemuneratorio::closeEvent(QCloseEvent *event)
{
    // The abort button is visible from the start of a run until it is aborted or ends, so its
    // visibility serves as the sign that closing must be refused.
    if (bit_aborta->isVisible()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Runs the whole build inside the click handler. It resets the counters, the log and the abort
// flag first, so the button can be used for another run in the same dialog.
void TFrm_ChecarItemRemuneratorio::bt_todosClick()
{
    pn_rodaper->show();
    progresso->setValue(0);
    bbFechar->hide();
    bit_aborta->show();
    const QString inicio = u("Inicio em :") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    Lbtempo->setText(inicio);
    linhasDBUG->setStringList({});
    Abortado = false;
    Adicionados = Alterados = 0;

    // Without a main window the parameters keep their default values and only the registrations
    // are filled in.
    krd::ParametrosItens p;
    if (Frm_Principal) {
        p.pasta = Frm_Principal->PastaDados();
        p.entidade = Frm_Principal->CodigoEntidade;
        p.ano = Frm_Principal->ano().toInt();
        p.mesTrabalho = TPrincipal::MesNumero(Frm_Principal->mes()).toInt();
        p.eventosEstendidos = Frm_Principal->EventosEstendidos;
        p.integracaoAtiva = Frm_Principal->IntegracaoAtiva;
    }
    p.matriculas = Combo_ChecarItem_Matricula;
    // With 200 employees the maximum is 199. It is kept at 1 or more because a Qt progress bar
    // whose minimum and maximum are both 0 shows a busy indicator instead of progress.
    progresso->setMaximum(std::max<int>(1, int(p.matriculas.size()) - 1));

    krd::ConstrucaoItens c;
    c.etapa = [this, inicio](const QString &texto) {
        Lbtempo->setText(inicio + texto);
        // The build occupies the window's thread, so the new text is painted only if events are
        // handled here.
        QCoreApplication::processEvents();
    };
    // Pending events run and the progress shows at most every 50 ms: often enough for the abort button and the
    // eye, not once per row.
    QElapsedTimer pausa;
    pausa.start();
    int feitos = 0;
    // The bar's maximum is one less than the servants, so the last one fills it.
    const auto mostraProgresso = [&] { progresso->setValue(std::min(feitos, progresso->maximum())); };
    // The build asks this for permission to go on, and the same call keeps the window alive. A
    // click on the abort button is handled inside processEvents(), so the flag returned just below
    // already reflects it. The lambda captures locals by reference, which holds because the build
    // object does not outlive this method.
    c.abortado = [&] {
        if (pausa.elapsed() >= 50) {
            mostraProgresso();
            QCoreApplication::processEvents();
            pausa.restart();
        }
        return Abortado;
    };
    // Only notes the count; the bar is redrawn from the abort check, at its slower pace.
    c.progresso = [&](int n) { feitos = n; };
    krd::ResultadoItens r;
    try {
        r = c.executa(p);
    } catch (...) {
        // Without this the abort button would stay visible after a failure and closeEvent() would
        // keep refusing to close the dialog. The exception then goes on to runAction.
        bbFechar->show();
        bit_aborta->hide();
        throw;
    }
    // The last count may have arrived within the 50 ms pause, so the bar is brought up to date
    // once more. With a maximum of 199, a count of 200 is shown as 199.
    mostraProgresso();
    Adicionados = r.adicionados;
    Alterados = r.alterados;
    linhasDBUG->setStringList(r.log);
    if (Adicionados > 0)
        lb_adicionados->setText(u("Adicionados ") + QString::number(Adicionados) + u(" eventos"));
    if (Alterados > 0)
        lb_adicionados->setText(u("Alterados ") + QString::number(Alterados) + u(" eventos"));
    if (r.abortadoNaFolha)
        krd::ShowMessage(u("Processo foi abortado pelo Usuário"));
    Lbtempo->setText(inicio + u("  final em :") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    if (r.abortado && !r.abortadoNaFolha) {
        // An abort between employees ends the run silently.
    } else if (Abortado) {
        // Reached when the user's flag is set but the result does not report an abort between
        // employees, for example after the message for abortadoNaFolha above.
        krd::Mensagem(3, QString::number(Adicionados) + u(" abortado pelo usuário. Processo Incompleto."));
    } else {
        krd::Mensagem(3, u("Final do Processo. Com ") + QString::number(Adicionados) + u(" evento(s) Adicionado(s)!"));
        krd::Mensagem(3, u("Final do Processo. Com ") + QString::number(Alterados) + u(" evento(s) Alterados(s)!"));
    }
    // All the endings above meet here, the silent one included, so the dialog can be closed again.
    bbFechar->show();
    bit_aborta->hide();
}
