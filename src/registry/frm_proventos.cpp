/*
 * Shows the shared catalogue query DM->Qry_Proventos as a list, narrowed by a filter and sorted by
 * one index column, and passes the current row to the window that owns the picker. Showing,
 * ticking the code box, changing the mode and searching lead to ordena, which opens, filters,
 * sorts and rewinds the list. A choice goes through escolheParaCadastro or escolheParaOutros,
 * picked by the class of the parent; true closes the window and false keeps it open. Tag and
 * FinalidadeEvento must be set before the picker is shown. As the query outlives the picker, the
 * destructor takes its filter and order off again.
 */
#include "registry/frm_proventos.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/dm_filtro.h"
#include "data/principal.h"
#include "payroll/eventosservidor.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "registry/eventos_mes.h"
#include "registry/frm_cadpessoal.h"
#include "registry/incluir_evento.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QShowEvent>
#include <QTabWidget>

TFrm_Proventos *Frm_Proventos = nullptr;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A closed dataset, a missing column and a null all give an empty string, so callers can compare
// codes without checking first.
QString texto(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.active() ? d.findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->value().toString().trimmed() : QString();
}

// Gives 0 when the dataset is closed or lacks the column, which the callers' "greater than 0"
// tests treat as no value.
double numero(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.active() ? d.findField(QLatin1String(campo)) : nullptr;
    return f ? f->asFloat() : 0;
}

// A column the dataset lacks is skipped silently, so one column list can serve datasets with
// different fields.
void grava(ds::DataSet &d, const char *campo, const QVariant &v)
{
    if (ds::Field *f = d.findField(QLatin1String(campo)))
        f->setValue(v);
}

// A named edit or label of the opener receives a text.
void poe(QWidget *dono, const char *nome, const QString &valor)
{
    if (!dono)
        return;
    // An edit is tried before a label, and a name that fits neither is ignored, so an opener may
    // lack some of the fields.
    if (auto *e = dono->findChild<QLineEdit *>(QLatin1String(nome)))
        e->setText(valor);
    else if (auto *l = dono->findChild<QLabel *>(QLatin1String(nome)))
        l->setText(valor);
}

// Returns -1 without an owner or radio group, so neither the test for item 0 nor the one for item
// 1 holds.
int itemDoTipoProcesso(QWidget *dono)
{
    if (dono)
        if (auto *r = dono->findChild<krd::RadioGroup *>(QStringLiteral("RadioGroup_TipoProcesso")))
            return r->itemIndex();
    return -1;
}

// The catalogue columns an entry row takes from the chosen event.
const char *const kColunasEntrada[] = {"CODIGO", "DESCRICAO", "ABREVIA",    "NATUREZA",  "TIPO",
                                       "PERMANEN", "INCIDE",  "INCIDEIRRF", "INCIDEADI", "OBS"};
// The columns a list row takes from the entry row.
const char *const kColunasLista[] = {"CODIGO", "DESCRICAO", "ABREVIA", "NATUREZA",  "TIPO",
                                     "PERMANEN", "VALOR",   "QTD",     "TEMPO",     "PERC",
                                     "INCIDE",  "INCIDEIRRF", "INCIDEADI", "OBS", "FORMA_CALC"};

// The page of a common event by PERMANEN and TIPO, with the catalogue VALOR as the value default of the
// value pages.
void paginaComum(TFrm_IncluirEvento &entrada, const ds::DataSet &evento)
{
    const QString p = texto(evento, "PERMANEN"), t = texto(evento, "TIPO");
    // The code is passed empty, so the page depends on PERMANEN and TIPO alone, unlike the call in
    // escolheParaCadastro.
    const int pagina = krd::PaginaDoEvento(QString(), p, t);
    if (pagina < 0)
        return;
    entrada.PageControl1->setCurrentIndex(pagina);
    const double valor = numero(evento, "VALOR");
    // Pages 8 and 9 are the value pages. A catalogue VALOR of 150 is copied to the entry row,
    // while 0 leaves the row as it is.
    if ((pagina == 8 || pagina == 9) && valor > 0)
        grava(entrada.CDS_Eventos, "VALOR", valor);
}

// Rows of fixed events are painted on silver unless selected.
class PinturaFixos : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *modelo = qobject_cast<const ds::DataSetModel *>(index.model());
        // The column is looked up by name on each paint; with another kind of model it stays -1
        // and the cell is painted plainly.
        const int coluna = modelo ? modelo->columnOf(QStringLiteral("ABREVIA")) : -1;
        if (coluna >= 0 && !(option.state & QStyle::State_Selected) &&
            krd::EventoFixo(index.sibling(index.row(), coluna).data().toString()))
            painter->fillRect(option.rect, QColor(0xC0, 0xC0, 0xC0));
        // The base paints last, so the text lies over the silver; the other order would cover it.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

TFrm_Proventos::TFrm_Proventos(QWidget *owner) : TFrm_Grid(owner)
{
    setObjectName(QStringLiteral("Frm_Proventos"));
    setWindowTitle(QStringLiteral("Eventos"));
    LabelContrato->setText(QStringLiteral("Selecione o Evento"));
    CKCodigo = new QCheckBox(u("Por Código"), Panel1);
    CKCodigo->setObjectName(QStringLiteral("CKCodigo"));
    CKCodigo->setGeometry(290, 48, 90, 18);
    Frm_Proventos = this;
    DBGrid1->setItemDelegate(new PinturaFixos(DBGrid1));

    connect(Edit1, &QLineEdit::textChanged, this, [this] { krd::runAction([this] { Edit1Change(); }); });
    connect(CKCodigo, &QCheckBox::clicked, this, [this] { krd::runAction([this] { CKCodigoClick(); }); });
    // After the base's own handling of the mode.
    connect(CBForma, &QComboBox::activated, this, [this] { krd::runAction([this] { CBFormaChange(); }); });
    connect(BitBtnPesq, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtnPesqClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
}

TFrm_Proventos::~TFrm_Proventos()
{
    // The catalogue goes back to its designed order, unfiltered, and is closed, as every opener expects.
    if (DM) {
        // The query is closed first, so the filter and the index are then reset on a closed
        // dataset.
        DM->Qry_Proventos.closeIfActive();
        DM->Qry_Proventos.setFiltered(false);
        DM->Qry_Proventos.onFilterRecord = nullptr;
        DM->Qry_Proventos.setIndexFieldNames(QString());
    }
    // A picker made later may already have taken the global, which must then stay.
    if (Frm_Proventos == this)
        Frm_Proventos = nullptr;
}

// Ownership moves out, so a second call gives null. A dialog nobody takes is destroyed with the
// picker.
std::unique_ptr<TFrm_IncluirEvento> TFrm_Proventos::tomaEntrada()
{
    return std::move(m_entrada);
}

void TFrm_Proventos::showEvent(QShowEvent *event)
{
    TFrm_Grid::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window,
    // and must not reset the list and the search.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_Proventos::FormShow()
{
    if (!DM)
        return;
    Ds_pesquisa->setDataSet(&DM->Qry_Proventos);
    DBGrid1->setDataSource(Ds_pesquisa);
    CondicaoEventos.clear();
    m_codigosLista.clear();
    m_pesquisa.clear();
    // Only the employee record with Tag 2 to 4 restricts the list; any other opener or tag sees
    // the whole catalogue.
    if (auto *cad = qobject_cast<TFrm_CadPessoal *>(parentWidget()); cad && Tag >= 2 && Tag <= 4) {
        // The call also fills m_excluiLista, which tells whether the codes are the ones to show or
        // the ones to hide.
        m_codigosLista = krd::CodigosDaLista(Tag, &m_excluiLista);
        CondicaoEventos = krd::CondicaoDaLista(Tag);
        // The record remembers the order of the last choice. setChecked does not emit clicked, so
        // it is the ordena call below that applies the tick.
        CKCodigo->setChecked(cad->EventoPorCodigo);
    }
    ordena();
    Edit1->setFocus();
}

// The list under CondicaoEventos and the search, read as a filter of the catalogue (the typed text never
// becomes statement text).
void TFrm_Proventos::aplicaCondicao()
{
    sql::Query &q = DM->Qry_Proventos;
    // With neither a code list nor a search there is nothing to test, so the filter is taken off
    // altogether.
    if (m_codigosLista.isEmpty() && m_pesquisa.isEmpty()) {
        q.setFiltered(false);
        q.onFilterRecord = nullptr;
        return;
    }
    // The filter gets copies, not the members, because the query that holds it lives longer than
    // the picker.
    const QStringList codigos = m_codigosLista;
    const bool exclui = m_excluiLista;
    const QString pesquisa = m_pesquisa;
    q.onFilterRecord = [codigos, exclui, pesquisa](ds::DataSet &d) {
        const QString codigo = texto(d, "CODIGO");
        // With the codes K1 and K2 and exclui false, K1 passes (true against false) and W3 is
        // dropped (false against false); with exclui true the result is reversed.
        if (!codigos.isEmpty() && codigos.contains(codigo) == exclui)
            return false;
        // The search is a case-sensitive match anywhere in the code: 3 finds both K3 and W3, but k
        // finds neither.
        return pesquisa.isEmpty() || codigo.contains(pesquisa);
    };
    if (q.filtered())
        q.refilter();
    else
        q.setFiltered(true);
}

// The query is opened if needed, then filtered and sorted, and the move to the first row comes
// last so that it lands on the top of the final list.
void TFrm_Proventos::ordena()
{
    sql::Query &q = DM->Qry_Proventos;
    if (!q.active())
        q.open();
    aplicaCondicao();
    q.setIndexFieldNames(CKCodigo->isChecked() ? QStringLiteral("CODIGO") : QStringLiteral("DESCRICAO"));
    // By code the box takes two characters, the length of codes such as K3; 32767 is the normal
    // limit of a QLineEdit.
    Edit1->setMaxLength(CKCodigo->isChecked() ? 2 : 32767);
    q.first();
}

void TFrm_Proventos::Edit1Change()
{
    // Typing moves the list only in the first mode; in the other the text waits for BitBtnPesq.
    // Empty text is ignored, so clearing the box does not move the row.
    if (!DM || !DM->Qry_Proventos.active() || Edit1->text().isEmpty() || CBForma->currentIndex() != 0)
        return;
    // The column searched is the one ordena sorts by, so the match found is the first one in the
    // order on screen.
    DM->Qry_Proventos.locate(CKCodigo->isChecked() ? QStringLiteral("CODIGO") : QStringLiteral("DESCRICAO"),
                             Edit1->text(), ds::CaseInsensitive | ds::PartialKey);
}

void TFrm_Proventos::CKCodigoClick()
{
    Edit1->clear();
    Edit1->setFocus();
    // A search made before the change is dropped too, so the list goes back to its full
    // restriction in the new order.
    m_pesquisa.clear();
    if (DM)
        ordena();
}

void TFrm_Proventos::CBFormaChange()
{
    Edit1->clear();
    Edit1->setFocus();
    m_pesquisa.clear();
    if (DM)
        ordena();
}

void TFrm_Proventos::BitBtnPesqClick()
{
    if (!DM)
        return;
    // Searching with an empty box removes the search condition and shows the whole restricted list
    // again.
    m_pesquisa = Edit1->text();
    ordena();
}

void TFrm_Proventos::BitBtn1Click()
{
    if (!DM || !DM->Qry_Proventos.active() || DM->Qry_Proventos.recordCount() == 0)
        return;
    const bool escolhido = qobject_cast<TFrm_CadPessoal *>(parentWidget()) ? escolheParaCadastro()
                                                                           : escolheParaOutros();
    if (escolhido)
        close();
}

// The employee record's month: checks, then the entry dialog on its page (or W3 added at once).
bool TFrm_Proventos::escolheParaCadastro()
{
    // The cast relies on BitBtn1Click having checked the class of the parent, so this method must
    // not be called from elsewhere without that check.
    auto *cad = static_cast<TFrm_CadPessoal *>(parentWidget());
    const sql::Query &q = DM->Qry_Proventos;
    const QString codigo = texto(q, "CODIGO");
    // Stored before the checks, so the order is remembered even when the event is refused.
    cad->EventoPorCodigo = CKCodigo->isChecked();
    krd::EventosDoServidor *servidor = cad->eventosDoServidor();
    if (!servidor)
        return false;
    ds::MemDataSet &lista = servidor->eventos();

    // Fixed events are recognised by ABREVIA but duplicates by CODIGO, and K3 may be repeated. A
    // match also leaves the month's list on the row already there.
    if (krd::EventoFixo(texto(q, "ABREVIA")) && codigo != QLatin1String("K3") && lista.active() &&
        lista.locate(QStringLiteral("CODIGO"), codigo)) {
        krd::Mensagem(4, u("Eventos FIXOS não podem ser duplicados"));
        return false;
    }
    krd::ChavesTributos chaves;
    if (DM_Cad) {
        const ds::DataSet &p = DM_Cad->Qry_Pessoal;
        // The values are assigned by position, so their order must follow the fields of
        // ChavesTributos.
        chaves = {texto(p, "CALCINSS"), texto(p, "CALCIRRF"), texto(p, "CALCPREV"), texto(p, "CALCSALFAM")};
    }
    if (krd::TributoNaoConfigurado(codigo, chaves) || krd::EventoReservado(codigo)) {
        krd::Mensagem(6, u("Evento não configurado para ser informado"));
        return false;
    }

    // The dialog stays local until all is prepared, so an exception on the way destroys it and
    // leaves m_entrada as it was.
    auto entrada = std::make_unique<TFrm_IncluirEvento>(servidor);
    entrada->Tag = 1;
    ds::MemDataSet &e = entrada->CDS_Eventos;
    e.emptyDataSet();
    e.append();
    for (const char *campo : kColunasEntrada)
        if (const ds::Field *f = q.findField(QLatin1String(campo)))
            grava(e, campo, f->value());
    // These values replace the ones just copied from the catalogue, so this must stay after the
    // loop. D marks a deduction.
    if (codigo == QLatin1String("K6")) {
        grava(e, "NATUREZA", QStringLiteral("D"));
        grava(e, "INCIDE", QStringLiteral("L"));
        grava(e, "INCIDEIRRF", QStringLiteral("N"));
    }

    if (codigo == QLatin1String("W3")) {
        // Added to the month at once; no entry dialog is left for the record to show.
        grava(e, "FORMA_CALC", QStringLiteral("1"));
        e.post();
        if (!lista.active())
            lista.createDataSet();
        lista.append();
        for (const char *campo : kColunasLista)
            grava(lista, campo, e.fieldByName(QLatin1String(campo))->value());
        lista.post();
        // The dialog owns the dataset behind e, so it may go only now that the values are copied;
        // e must not be used below.
        entrada.reset();
        cad->SpeedButton2Click();
        // The row is looked up again so that the new event is the current one when the change is
        // announced.
        lista.locate(QStringLiteral("CODIGO"), codigo);
        servidor->eventosAlterados();
        return true;
    }

    const int pagina = krd::PaginaDoEvento(codigo, texto(q, "PERMANEN"), texto(q, "TIPO"));
    if (codigo == QLatin1String("W4")) {
        grava(e, "FORMA_CALC", QStringLiteral("1"));
    } else if (codigo == QLatin1String("K1")) {
        grava(e, "QTD", 30.0);
    } else if (codigo == QLatin1String("K2")) {
        entrada->DBComboBox_TipoAulas->clear();
        entrada->DBComboBox_TipoAulas->addItems({u("1 - Calcular Valor"), u("9 - Informar Valor")});
    } else if (codigo == QLatin1String("K4")) {
        // K4 starts at 20 percent unless the entity has its own PERCADNOT: 25 gives 25, an empty
        // field keeps 20, and a stored 0 counts as filled in and gives 0.
        double perc = 20;
        if (DM_Apollo) {
            ds::Table &w = DM_Apollo->Tab_PrefeituraWIN;
            // The table is left as it was found: opened here only if it was closed, and closed
            // again only in that case.
            const bool aberta = w.active();
            if (!aberta && w.databaseName().isEmpty() && Frm_Principal)
                w.setDatabaseName(Frm_Principal->PastaDados());
            if (!aberta)
                w.open();
            // The first row serves when there is no entity code or no CODIGO column to look it up
            // by.
            w.first();
            if (Frm_Principal && !Frm_Principal->CodigoEntidade.isEmpty() && w.findField(QStringLiteral("CODIGO")))
                w.locate(QStringLiteral("CODIGO"), Frm_Principal->CodigoEntidade);
            if (!texto(w, "PERCADNOT").isEmpty())
                perc = numero(w, "PERCADNOT");
            if (!aberta)
                w.close();
        }
        grava(e, "PERC", perc);
    }
    // A negative page means that none suits the event, and the dialog keeps its current one.
    if (pagina >= 0)
        entrada->PageControl1->setCurrentIndex(pagina);
    if (pagina == 8 || pagina == 9) {
        const double valor = numero(q, "VALOR");
        if (valor > 0)
            grava(e, "VALOR", valor);
    }
    e.post();
    // The row goes back into edit state after the post, so the dialog starts on a stored row that
    // can be changed at once.
    e.edit();
    // This also destroys a dialog left from an earlier choice that was not taken.
    m_entrada = std::move(entrada);
    return true;
}

// The other openers and the report kinds of the selection.
bool TFrm_Proventos::escolheParaOutros()
{
    // The blocks below do not exclude each other: one matches the name of the owner, the others
    // the report kind, so a single choice can pass through several.
    const sql::Query &q = DM->Qry_Proventos;
    const QString codigo = texto(q, "CODIGO");
    const QString descricao = texto(q, "DESCRICAO");
    QWidget *dono = parentWidget();
    const QString nomeDono = dono ? dono->objectName() : QString();
    const QString tipo = Frm_Principal ? Frm_Principal->TipoRelatorio : QString();

    if (nomeDono == QLatin1String("Frm_AtualizacaoEvento")) {
        if (krd::EventoFixoDaAtualizacao(codigo)) {
            krd::Mensagem(6, u("Evento não configurado para ser informado"));
            return false;
        }
        poe(dono, "EditCodEvento", codigo);
        poe(dono, "EditDescEvento", descricao);
    }
    if (nomeDono == QLatin1String("Frm_ProcArq")) {
        poe(dono, "EditCodEvento", codigo);
        poe(dono, "EditDescEvento", descricao);
    }
    if (tipo == QLatin1String("PROCESSAR_EVENTO") && Tag == 1) {
        // The dialog is shown without waiting and outlives the picker, so it belongs to the opener
        // and deletes itself on closing.
        auto *entrada = new TFrm_IncluirEvento(nullptr, dono);
        entrada->setAttribute(Qt::WA_DeleteOnClose);
        entrada->Tag = 3;
        entrada->Selecao = dono;
        ds::MemDataSet &e = entrada->CDS_Eventos;
        e.emptyDataSet();
        e.append();
        grava(e, "CODIGO", codigo);
        grava(e, "DESCRICAO", descricao);
        paginaComum(*entrada, q);
        // Item 1 of the process type overrides the page that paginaComum has just set, so the
        // order matters.
        if (itemDoTipoProcesso(dono) == 1)
            entrada->PageControl1->setCurrentWidget(entrada->TS_PermPerc);
        e.post();
        entrada->show();
    }
    if (tipo == QLatin1String("PROCESSAR_EVENTO") && Tag == 2) {
        poe(dono, "EditProcEventoCodigo", codigo);
        poe(dono, "EditProcEventoDesc", descricao);
        if (itemDoTipoProcesso(dono) == 0)
            poe(dono, "EditProcEventoPerc", QStringLiteral("33,33"));
    }
    if (tipo == QLatin1String("GERAR_CONTRATOS")) {
        const QString obs = q.findField(QStringLiteral("OBS")) ? q.fieldByName(QStringLiteral("OBS"))->asString()
                                                               : QString();
        // The mark must be the first seven characters of OBS, in capitals: "/PENSAO 30" passes, "
        // /PENSAO" with a leading space does not.
        if (FinalidadeEvento == QLatin1String("PENSAO") && obs.left(7) != QLatin1String("/PENSAO")) {
            krd::Mensagem(3, u("O Provento não é Pensão Alimentícia, ou não existe a MARCA /PENSAO"));
            return false;
        }
        poe(dono, "EditEvento_GerarArqWord", codigo);
        poe(dono, "LabelNomeEvento_GerarArqWord", descricao);
    }
    if (tipo == QLatin1String("EVENTOSANUAIS")) {
        poe(dono, "EditEventos_EvAnuais", codigo);
        poe(dono, "LabelNome_EventosAnuais", descricao);
        poe(dono, "LabelSelecao_EventosAnuais", u("Apagar Evento Selecionado"));
    }
    if (tipo == QLatin1String("PERSONALIZADO") && DM_FILTRO) {
        ds::MemDataSet &c = DM_FILTRO->CDS_Campos_Personalizados;
        if (!c.active())
            c.createDataSet();
        // Each choice adds a row to the list, which is created on first use, so choices from
        // several pickers add up.
        c.append();
        grava(c, "COD", codigo);
        grava(c, "CAMPO", descricao);
        grava(c, "TIPO", QStringLiteral("F"));
        grava(c, "TAMANHO", 30);
        c.post();
    }
    if (tipo == QLatin1String("EVENTOVALOR")) {
        poe(dono, "EditEvento_EventosValor", codigo);
        poe(dono, "LabelNomeEvento_EventosValor", descricao);
    }
    if (tipo == QLatin1String("CALCULOFERIAS")) {
        // Only D is refused; any other NATUREZA, even an empty one, is accepted.
        if (texto(q, "NATUREZA") == QLatin1String("D")) {
            krd::Mensagem(3, u("Para Cálculo de Médias de Férias o Evento deve ser PROVENTO e não DESCONTO "));
            return false;
        }
        if (DM_FILTRO) {
            ds::MemDataSet &c = DM_FILTRO->CDS_Campos_CalFerias;
            if (!c.active())
                c.createDataSet();
            c.append();
            grava(c, "COD", codigo);
            grava(c, "CAMPO", descricao);
            grava(c, "PERC_CALC", 100);
            c.post();
        }
    }
    if (tipo == QLatin1String("Rateio")) {
        poe(dono, "MaskEditCodEvento", codigo);
        poe(dono, "LabelDescricaoEvento", descricao);
    }
    // An opener that matches no block also ends here, so the picker closes without having passed
    // anything on.
    return true;
}
