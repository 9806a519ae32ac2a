// The month events page of the employee record window: the servant's event list and the month's totals,
// adding (through the event picker), changing and deleting events, recalculating, writing the list back into
// the payroll row and discarding the changes.
#include "registry/frm_cadpessoal.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/reserva_registro.h"
#include "data/sessao.h"
#include "data/texto_erro.h"
#include "payroll/eventosservidor.h"
#include "registry/eventos_mes.h"
#include "registry/frm_proventos.h"
#include "registry/incluir_evento.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include "platform/xbase/table.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <utility>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The trimmed text of a column, or an empty string when the dataset is closed, lacks the column or
// holds null there, so callers can compare codes without checking first.
QString texto(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.active() ? d.findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->value().toString().trimmed() : QString();
}

// A click on a read-only total.
class CliqueEdit : public QObject {
public:
    // The edit is the QObject parent, so the filter is deleted with it and nobody needs to keep
    // the pointer from `new`.
    CliqueEdit(QWidget *edit, std::function<void()> clique) : QObject(edit), m_clique(std::move(clique))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            m_clique();
        // The event is only observed; false lets the edit handle the release as usual.
        return false;
    }

private:
    std::function<void()> m_clique;
};

// Like `texto`, tolerates a closed dataset or a missing column, here with 0.
double numero(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.active() ? d.findField(QLatin1String(campo)) : nullptr;
    return f ? f->asFloat() : 0;
}

class TeclaApagar : public QObject {
public:
    TeclaApagar(QWidget *grade, std::function<void()> apaga) : QObject(grade), m_apaga(std::move(apaga))
    {
        grade->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The type is tested before the cast, since only a KeyPress event is a QKeyEvent.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Delete)
            return false;
        m_apaga();
        // The key is consumed, so the grid does not act on Delete as well.
        return true;
    }

private:
    std::function<void()> m_apaga;
};

// The window's side of the servant's events, as the event entry dialog and the picker use it: the list and
// the calculation are the payroll cycle's, the buttons the window's.
class EventosDaJanela : public QObject, public krd::EventosDoServidor {
public:
    explicit EventosDaJanela(TFrm_CadPessoal *janela)
        : QObject(janela), m_janela(janela), m_direto(krd::fontesRecalculoDosModulos())
    {
    }
    ds::MemDataSet &eventos() override { return m_direto.eventos(); }
    ds::MemDataSet &bases() override { return m_direto.bases(); }
    // Recalculation and cancel go through the window's handlers, so their checks (a dismissed
    // servant, an empty payroll table) hold for the dialogs too.
    void SpeedButton2Click() override { m_janela->SpeedButton2Click(); }
    void Bt_CancelarEventoClick() override { m_janela->Bt_CancelarEventoClick(); }
    void eventosAlterados() override
    {
        // An enabled Gravar button is also the page's mark of unsaved changes: `reservaFolha` and
        // `soltaFolha` read it. Whoever changes the list must call this, or the row would be let
        // go and the list could be read over the change.
        m_janela->Bt_GravarEvento->setEnabled(true);
        m_janela->Bt_CancelarEvento->setEnabled(true);
        if (m_janela->DBGrid1->isVisible())
            m_janela->DBGrid1->setFocus();
    }
    krd::EventosServidorDireto &direto() { return m_direto; }

    // The operator's first change of the list: the servant's payroll row is held from now to the save or the
    // cancel, so that no other workstation or window writes it meanwhile; a row another wrote since the list
    // was read is read again first (unless the list has changes not saved yet). False, told naming the
    // holder, when another holds the row.
    bool reservaFolha()
    {
        ds::Table &folha = DM_Cad->ApolloTabFolhaDOS;
        // An active hold counts only if it is on the row the table stands on now; after a move to
        // another servant the row must be reserved anew.
        if (m_reserva.ativa() && folha.heldRecord() == folha.physicalRecNo())
            return true;
        try {
            m_reserva.reserva(folha, Frm_Principal ? Frm_Principal->sessao().usuario() : QString());
        } catch (const xbase::RecordInUse &e) {
            krd::Mensagem(6, krd::TextoErro(e));
            return false;
        }
        // The comparison comes after the reservation, when no other holder can write the row any
        // more. With Gravar enabled the list is ahead of the file, and reading it again would lose
        // the operator's changes.
        if (!m_janela->Bt_GravarEvento->isEnabled() && linhaNoArquivo() != m_lida) {
            folha.refresh();
            m_direto.calculo().FolhaParaEventos();
            m_janela->SpeedButton2Click();
            // The new contents become the reference; without this the next reservation would see a
            // difference again and reload for nothing.
            lembraFolha();
        }
        return true;
    }
    // The row is let go once nothing of the operator's waits to be saved.
    void soltaFolha()
    {
        // Safe to call after every dialog: when the operator changed something, Gravar is enabled
        // and the hold stays until the save or the cancel.
        if (!m_janela->Bt_GravarEvento->isEnabled())
            m_reserva.solta();
    }
    // The payroll row as the list was read from it (or written from it).
    void lembraFolha() { m_lida = linhaNoArquivo(); }

private:
    TFrm_CadPessoal *m_janela;
    krd::EventosServidorDireto m_direto;
    krd::ReservaRegistro m_reserva;
    QList<QVariant> m_lida;

    static QList<QVariant> linhaNoArquivo()
    {
        const ds::Table &folha = DM_Cad->ApolloTabFolhaDOS;
        xbase::Table *t = folha.engine();
        const int registro = folha.physicalRecNo();
        // With no open table or no current row the result is empty, and two empty results compare
        // equal, so no reload is triggered.
        if (!t || registro <= 0)
            return {};
        // Without this the comparison could see the buffered copy instead of what another
        // workstation wrote.
        t->forgetBufferedRecords();
        return t->record(registro);
    }
};

EventosDaJanela *daJanela(krd::EventosDoServidor *e)
{
    // The cast relies on `m_eventos` being the EventosDaJanela that `montaEventos` creates; with
    // another implementation behind the interface the behaviour would be undefined.
    return static_cast<EventosDaJanela *>(e);
}

// The list's current event again after the list was read anew: the same code at the same occurrence. False,
// told, when the file no longer holds it.
bool voltaAoEvento(ds::MemDataSet &lista, const QString &codigo, int ocorrencia)
{
    // Occurrences count from 0, as `ocorrenciaAtual` gives them. For the codes A, B, A and
    // occurrence 1, the first A only raises the count and the second matches. The cursor is left
    // on the match, which the caller then edits or removes.
    int vista = 0;
    for (lista.first(); !lista.eof(); lista.next())
        if (texto(lista, "CODIGO") == codigo && vista++ == ocorrencia)
            return true;
    krd::Mensagem(4, QStringLiteral("O evento ") + codigo +
                         QStringLiteral(" foi alterado em outra estação ou janela. Confira a lista, lida "
                                        "novamente do arquivo."));
    lista.first();
    return false;
}

// Which occurrence of its code the current event is.
int ocorrenciaAtual(ds::MemDataSet &lista)
{
    const QString codigo = texto(lista, "CODIGO");
    // Counts the rows with the same code before the current one: in A, B, A with the cursor on the
    // last row the result is 1. The walk moves the cursor, so the bookmark puts it back.
    const int atual = lista.recNo();
    int n = 0;
    const ds::Bookmark marca = lista.bookmark();
    for (lista.first(); !lista.eof() && lista.recNo() < atual; lista.next())
        n += texto(lista, "CODIGO") == codigo;
    lista.gotoBookmark(marca);
    return n;
}

krd::EventosServidorDireto &direto(krd::EventosDoServidor *e)
{
    return daJanela(e)->direto();
}

} // namespace

void TFrm_CadPessoal::montaEventos(QWidget *rodapeFolha)
{
    // Makes one footer button wired to a handler. `rodapeFolha` must already have a layout. Every
    // button starts disabled: `carregaEventos` enables Recalcular when there is a payroll row,
    // `eventosAlterados` enables Gravar and Cancelar.
    const auto botao = [this, rodapeFolha](const char *nome, const char *rotulo, void (TFrm_CadPessoal::*h)()) {
        auto *b = new QPushButton(u(rotulo), rodapeFolha);
        b->setObjectName(QLatin1String(nome));
        rodapeFolha->layout()->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
        b->setEnabled(false);
        return b;
    };
    Bt_IncluirEvento = botao("Bt_IncluirEvento", "Incluir", &TFrm_CadPessoal::Bt_IncluirEventoClick);
    Bt_AlterarEvento = botao("Bt_AlterarEvento", "Alterar", &TFrm_CadPessoal::Bt_AlterarEventoClick);
    Bt_ApagarEvento = botao("Bt_ApagarEvento", "Apagar", &TFrm_CadPessoal::Bt_ApagarEventoClick);
    Bt_GravarEvento = botao("Bt_GravarEvento", "Gravar", &TFrm_CadPessoal::Bt_GravarEventoClick);
    Bt_CancelarEvento = botao("Bt_CancelarEvento", "Cancelar", &TFrm_CadPessoal::Bt_CancelarEventoClick);
    SpeedButton2 = botao("SpeedButton2", "Recalcular", &TFrm_CadPessoal::SpeedButton2Click);

    // The page must already have a grid layout; the event list takes its row 2 with all the spare
    // height, the totals go into row 3.
    auto *lay = qobject_cast<QGridLayout *>(TS_Folha->layout());
    DBGrid1 = new krd::DBGrid(TS_Folha);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(&DS_FolhaProvDesc);
    lay->addWidget(DBGrid1, 2, 0, 1, 4);
    lay->setRowStretch(2, 1);
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { DBGrid1DblClick(); }); });

    // The month's totals.
    auto *totais = new QGridLayout;
    const std::pair<const char *, const char *> campos[] = {{"TOTALPROVENTOS", "Proventos"},
                                                            {"TOTALDESCONTOS", "Descontos"},
                                                            {"CALC_VALORLIQUIDO", "Líquido"},
                                                            {"REMUNERACAO", "Remuneração"},
                                                            {"SALARIO_BASE", "Salário Base"},
                                                            {"CALC_TOTALBASECAL_INSS", "Base INSS"},
                                                            {"CALC_TOTALBASECAL_IRRF", "Base IRRF"},
                                                            {"CALC_FGTS", "FGTS"},
                                                            {"INSS_OutraFonte", "INSS Outra Fonte"}};
    int n = 0;
    for (const auto &[campo, rotulo] : campos) {
        auto *e = new krd::DBEdit(TS_Folha);
        e->setObjectName(QStringLiteral("DBEditTotal_") + QLatin1String(campo));
        e->setDataSource(&DS_BASES_CALCULOS_FOLHA);
        e->setDataField(QLatin1String(campo));
        e->setReadOnly(true);
        // The one total the operator can set: the edit stays read-only, and a click opens the
        // entry dialog. It gets its own object name in place of the generated one.
        if (QLatin1String(campo) == QLatin1String("INSS_OutraFonte")) {
            e->setObjectName(QStringLiteral("DBEdit28"));
            e->setToolTip(u("Clique para informar o INSS já descontado em outra fonte"));
            new CliqueEdit(e, [this] { krd::runAction([this] { DBEdit28Click(); }); });
        }
        // Three label and edit pairs to a row: the fifth total (n = 4) lands in row 1, columns 2
        // and 3.
        totais->addWidget(new QLabel(u(rotulo), TS_Folha), n / 3, (n % 3) * 2);
        totais->addWidget(e, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    lay->addLayout(totais, 3, 0, 1, 4);

    Apagar1 = new QAction(u("Apagar Evento"), TS_Folha);
    Apagar1->setObjectName(QStringLiteral("Apagar1"));
    TS_Folha->addAction(Apagar1);
    connect(Apagar1, &QAction::triggered, this, [this] { krd::runAction([this] { Apagar1Click(); }); });
    // Delete in the event list deletes the current event.
    new TeclaApagar(DBGrid1, [this] { krd::runAction([this] { Apagar1Click(); }); });

    if (DM_Apollo) {
        // The list's columns as the operator reads them.
        ds::MemDataSet &l = DM_Apollo->CDS_FolhaProvDesc;
        const std::pair<const char *, const char *> rotulos[] = {
            {"CODIGO", "Código"}, {"DESCRICAO", "Descrição"}, {"QTD", "Qtd"},  {"TEMPO", "Tempo"},
            {"PERC", "Perc."},    {"VALOR", "Valor"},         {"NATUREZA", "P/D"}, {"PERMANEN", "P/T"}};
        // Every column is hidden first and only those in the label table are shown again, so a
        // column added to the list later stays hidden until it gets a label here.
        for (const auto &campoLista : l.fields()) {
            ds::Field *f = campoLista.get();
            f->visible = false;
            for (const auto &[campo, rotulo] : rotulos)
                if (f->name() == QLatin1String(campo)) {
                    f->visible = true;
                    f->setDisplayLabel(u(rotulo));
                }
            if (f->name() == QLatin1String("VALOR"))
                f->displayFormat = QStringLiteral("#,##0.00");
        }
        DS_FolhaProvDesc.setDataSet(&DM_Apollo->CDS_FolhaProvDesc);
        for (const auto &[campo, rotulo] : campos)
            if (ds::Field *f = DM_Apollo->CDS_BASES_CALCULOS_FOLHA.findField(QLatin1String(campo)))
                f->displayFormat = QStringLiteral("#,##0.00");
        DS_BASES_CALCULOS_FOLHA.setDataSet(&DM_Apollo->CDS_BASES_CALCULOS_FOLHA);
    }
    // Without the three data modules `m_eventos` is not set here, which is why the handlers below
    // test it before touching the list.
    if (DM_Cad && DM_Apollo && DM)
        m_eventos = new EventosDaJanela(this);
}

bool TFrm_CadPessoal::servidorDemitido() const
{
    // Dismissal is recognised by the text DEMISSAO anywhere in OBS; the search is case-sensitive.
    return DM_Cad && texto(DM_Cad->ApolloTabPessoalDOS, "OBS").contains(QLatin1String("DEMISSAO"));
}

void TFrm_CadPessoal::carregaEventos()
{
    // Gravar is disabled before `soltaFolha` below, which would otherwise take the previous
    // servant's list for unsaved and keep that row held. Changes not saved by now are dropped.
    Bt_GravarEvento->setEnabled(false);
    Bt_CancelarEvento->setEnabled(false);
    if (!m_eventos)
        return;
    daJanela(m_eventos)->soltaFolha();
    ds::Table &folha = DM_Cad->ApolloTabFolhaDOS;
    const QString matricula = texto(DM_Cad->ApolloTabPessoalDOS, "MATRICULA");
    // The payroll table is expected to stand on the servant's row already; nothing is searched
    // here. A different MATRICULA means that the servant has no row.
    if (!folha.active() || folha.isEmpty() || texto(folha, "MATRICULA") != matricula) {
        // No payroll row of the month: no list to show, nothing to add to.
        ds::MemDataSet &lista = m_eventos->eventos();
        if (lista.active())
            lista.emptyDataSet();
        for (QPushButton *b : {Bt_IncluirEvento, Bt_AlterarEvento, Bt_ApagarEvento, SpeedButton2})
            b->setEnabled(false);
        return;
    }
    SpeedButton2->setEnabled(true);
    // The order matters: the list is filled from the row, the totals are calculated from it, and
    // the row as it is in the file is remembered for the comparison in `reservaFolha`.
    direto(m_eventos).calculo().FolhaParaEventos();
    SpeedButton2Click();
    daJanela(m_eventos)->lembraFolha();
    m_eventos->eventos().first();
}

// ---- Recalculation ----

void TFrm_CadPessoal::SpeedButton2Click()
{
    // A dismissed servant's list is shown as read from the row, without a new calculation.
    if (!m_eventos || servidorDemitido())
        return;
    if (DM_Cad->ApolloTabFolhaDOS.isEmpty())
        return;
    direto(m_eventos).SpeedButton2Click();
}

// ---- Add ----

void TFrm_CadPessoal::Bt_IncluirEventoClick()
{
    // The reservation is tested last because it has an effect: it locks the row and may read the
    // list again, so it must not run when the action is refused anyway.
    if (!m_eventos || !Bt_IncluirEvento->isEnabled() || !daJanela(m_eventos)->reservaFolha())
        return;
    // The entry dialog is taken out of the picker and outlives it: the inner block ends the picker
    // before the entry opens.
    std::unique_ptr<TFrm_IncluirEvento> entrada;
    {
        TFrm_Proventos picker(this);
        picker.Tag = 2;
        if (Frm_Principal)
            Frm_Principal->TipoRelatorio.clear();
        picker.exec();
        entrada = picker.tomaEntrada();
    }
    if (DM)
        DM->Qry_Proventos.closeIfActive();
    if (entrada && entrada->Tag == 1)
        entrada->exec();
    // If nothing was added, Gravar is still disabled and the row is let go here; otherwise the
    // hold lasts until the save or the cancel.
    daJanela(m_eventos)->soltaFolha();
}

// ---- Change ----

void TFrm_CadPessoal::DBGrid1DblClick()
{
    // Double-click follows the state of the Alterar button, so it cannot open a change the button
    // would not allow.
    if (Bt_AlterarEvento->isEnabled())
        Bt_AlterarEventoClick();
}

void TFrm_CadPessoal::Bt_AlterarEventoClick()
{
    if (!m_eventos)
        return;
    ds::MemDataSet &lista = m_eventos->eventos();
    if (!lista.active() || lista.isEmpty())
        return;
    if (servidorDemitido()) {
        krd::Mensagem(4, u("Funcionário demitido não pode ter valores mudados"));
        return;
    }
    const QString codigo = texto(lista, "CODIGO");
    const ds::DataSet &comp = DM_Cad->Qry_Pessoal;
    // The servant's own tax switches take part in deciding whether the code may be typed in by
    // hand.
    const krd::ChavesTributos chaves{texto(comp, "CALCINSS"), texto(comp, "CALCIRRF"), texto(comp, "CALCPREV"),
                                     texto(comp, "CALCSALFAM")};
    if (krd::TributoNaoConfigurado(codigo, chaves)) {
        krd::Mensagem(6, u("Evento não configurado para ser informado"));
        return;
    }
    if (krd::EventoDaRescisao(codigo)) {
        krd::Mensagem(6, u("Evento da RESCISÃO não pode ser alterado"));
        return;
    }
    // Code and occurrence are taken before the reservation, because that may rebuild the list from
    // the file and lose the cursor. `voltaAoEvento` then finds the same event again, or the change
    // is given up and the row let go.
    const int ocorrencia = ocorrenciaAtual(lista);
    if (!daJanela(m_eventos)->reservaFolha())
        return;
    if (!voltaAoEvento(lista, codigo, ocorrencia)) {
        daJanela(m_eventos)->soltaFolha();
        return;
    }
    TFrm_IncluirEvento entrada(m_eventos, this);
    entrada.Tag = 2;
    entrada.carregaEvento(lista);
    const int pagina = krd::PaginaDoEvento(codigo, texto(lista, "PERMANEN"), texto(lista, "TIPO"));
    // A negative page means that none was found for the event; the dialog then keeps the page it
    // opened with.
    if (pagina >= 0)
        entrada.PageControl1->setCurrentIndex(pagina);
    entrada.CDS_Eventos.edit();
    entrada.exec();
    daJanela(m_eventos)->soltaFolha();
}

// ---- Delete ----

void TFrm_CadPessoal::Apagar1Click()
{
    // The Delete key and the menu action both end here. Going through the button's own click keeps
    // one path for deletion and respects its disabled state.
    if (pc_CadPessoal->currentWidget() == TS_Folha && Bt_ApagarEvento->isEnabled())
        Bt_ApagarEvento->click();
}

void TFrm_CadPessoal::Bt_ApagarEventoClick()
{
    if (!m_eventos)
        return;
    ds::MemDataSet &lista = m_eventos->eventos();
    if (!lista.active() || lista.isEmpty())
        return;
    const QString codigo = texto(lista, "CODIGO");
    if (codigo == QLatin1String("W5")) {
        krd::Mensagem(6, u("O Evento W5 não pode ser excluido"));
        return;
    }
    // The question comes before the reservation, so the row is not held against other workstations
    // while the operator thinks it over.
    if (krd::Mensagem(1, u("Atenção! Solicitado Exclusão de Registro ! Confirma a sua Exclusão ?")) !=
        krd::mrYes)
        return;
    // As in a change, the event's place is noted first, since the reservation may read the list
    // again; without the way back, `remove` could hit another event.
    const int ocorrencia = ocorrenciaAtual(lista);
    if (!daJanela(m_eventos)->reservaFolha())
        return;
    if (!voltaAoEvento(lista, codigo, ocorrencia)) {
        daJanela(m_eventos)->soltaFolha();
        return;
    }
    lista.remove();
    SpeedButton2Click();
    // This marks the deletion as unsaved. There is no `soltaFolha` on this path: the row stays
    // held until Gravar or Cancelar.
    m_eventos->eventosAlterados();
}

bool TFrm_CadPessoal::reservaFolhaDosEventos()
{
    // False both when the page has no event list and when another holder has the row; only the
    // second case is told to the operator.
    return m_eventos && daJanela(m_eventos)->reservaFolha();
}

void TFrm_CadPessoal::soltaFolhaDosEventos()
{
    if (m_eventos)
        daJanela(m_eventos)->soltaFolha();
}

// ---- Write back and discard ----

void TFrm_CadPessoal::Bt_GravarEventoClick()
{
    // When the write is refused, the exception skips everything below: both buttons stay enabled
    // and the row stays held, so the operator can try again or cancel.
    if (m_eventos && DM_Cad->ApolloTabFolhaDOS.active() && !DM_Cad->ApolloTabFolhaDOS.isEmpty()) {
        // The row is cleared and the list written in one post; a refusal (told) keeps the changes.
        if (!direto(m_eventos).Bt_GravarEventoClick())
            throw krd::SilentAbort();
        // The row just written becomes the reference; otherwise the next reservation would take
        // our own write for another workstation's.
        daJanela(m_eventos)->lembraFolha();
    }
    // Must come before `soltaFolha`, which keeps the hold as long as Gravar is enabled.
    Bt_GravarEvento->setEnabled(false);
    Bt_CancelarEvento->setEnabled(false);
    if (m_eventos)
        daJanela(m_eventos)->soltaFolha();
}

void TFrm_CadPessoal::Bt_CancelarEventoClick()
{
    if (m_eventos && DM_Cad->ApolloTabFolhaDOS.active() && !DM_Cad->ApolloTabFolhaDOS.isEmpty()) {
        // The row is read again from the table before the list is rebuilt from it, so the result
        // shows what is stored now and not the operator's changes.
        DM_Cad->ApolloTabFolhaDOS.refresh();
        direto(m_eventos).calculo().FolhaParaEventos();
        SpeedButton2Click();
        daJanela(m_eventos)->lembraFolha();
    }
    // As after a save, the buttons go first so that the hold is really released.
    Bt_GravarEvento->setEnabled(false);
    Bt_CancelarEvento->setEnabled(false);
    if (m_eventos)
        daJanela(m_eventos)->soltaFolha();
}

// ---- Totals ----

void TFrm_CadPessoal::AlteraCalculos()
{
    if (!m_eventos)
        return;
    ds::MemDataSet &bases = m_eventos->bases();
    ds::MemDataSet &lista = m_eventos->eventos();
    // The totals live in a single row; it is created here when no calculation has made it yet,
    // since `soma` needs a current record to edit.
    if (!bases.active())
        bases.createDataSet();
    if (bases.isEmpty()) {
        bases.append();
        bases.post();
    }
    // Only the difference is applied, so the totals follow without a full recalculation. An
    // earning raised from 100 to 150 adds 50 to TOTALPROVENTOS and REMUNERACAO; a deduction
    // lowered from 80 to 50 takes 30 off TOTALDESCONTOS.
    const double d = ValorNovo - ValorAnterior;
    const QString natureza = texto(lista, "NATUREZA");
    // The income tax bases move only if the events query is open and its current event has
    // INCIDEIRRF "S"; with the query closed they stay as they are.
    const bool irrf = DM && DM->Qry_Proventos.active() && texto(DM->Qry_Proventos, "INCIDEIRRF") == QLatin1String("S");
    // Works on the current record, so it has to be called between `edit` and `post`. A null total
    // counts as whatever `asFloat` gives for it.
    const auto soma = [&](const char *campo) {
        ds::Field *f = bases.fieldByName(QLatin1String(campo));
        f->setValue(f->asFloat() + d);
    };
    if (natureza == QLatin1String("P")) {
        bases.edit();
        soma("TOTALPROVENTOS");
        soma("REMUNERACAO");
        if (irrf)
            soma("REMUNERACAO_IRRF");
        bases.post();
    } else if (natureza == QLatin1String("D")) {
        // For a deduction REMUNERACAO is left alone. An event whose NATUREZA is neither P nor D
        // changes no total.
        bases.edit();
        soma("TOTALDESCONTOS");
        if (irrf)
            soma("DEDUCAO_IRRF");
        bases.post();
    }
}

// ---- INSS paid at another source ----

void TFrm_CadPessoal::DBEdit28Click()
{
    if (!m_eventos || !Bt_Retornar->isEnabled() || servidorDemitido())
        return;
    if (!DM_Cad->ApolloTabFolhaDOS.active() || DM_Cad->ApolloTabFolhaDOS.isEmpty())
        return;
    // Reserved before the dialog is filled: the reservation may read the row again and
    // recalculate, and the value offered below must be the one from after that.
    if (!daJanela(m_eventos)->reservaFolha())
        return;
    TFrm_IncluirEvento entrada(m_eventos, this);
    entrada.Tag = 4;
    entrada.setWindowTitle(u("INSS Descontado em Outra Fonte"));
    entrada.PageControl1->setCurrentWidget(entrada.TS_PermVal);
    // The dialog gets one made-up event that carries the current amount, so the ordinary value
    // page can edit a total that is not an event of the list.
    ds::MemDataSet &e = entrada.CDS_Eventos;
    e.append();
    e.fieldByName(QStringLiteral("DESCRICAO"))->setValue(u("INSS DE OUTRA FONTE"));
    e.fieldByName(QStringLiteral("VALOR"))->setValue(numero(m_eventos->bases(), "INSS_OutraFonte"));
    e.post();
    entrada.exec();
    // Leaves the row held if the dialog reported a change, and lets it go if the operator gave up.
    daJanela(m_eventos)->soltaFolha();
}
