/*
 * Builds the options panel for the employee listings and turns what the operator chose into a
 * SelectionState. mostraPara comes first: it records the kind and year, shows the groups that kind
 * uses and prepares their contents. antesDeVisualizar then lets the bank-account listing ask its
 * extra question in a modal dialog, and preenche copies the widgets and that answer into the
 * state. The vacation calculation also reads the events held in the shared dataset
 * DM_FILTRO->CDS_Campos_CalFerias, which the picker extends and the panel lists or empties.
 */
#include "ui/selection/painel_listagens.h"

#include "common/numberformat.h"
#include "data/dm_filtro.h"
#include "registry/frm_proventos.h"
#include "reports/listagens_funcionarios.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rep = krd::reports;
namespace sel = krd::selection;

// Set by the dialog's constructor and cleared by its destructor, so a non-null value points to a
// live dialog that antesDeVisualizar can reuse.
TFrm_OpImpressao *Frm_OpImpressao = nullptr;

namespace {

// Returns the pointer it was given with its own type, so a widget can be created, named and stored
// in one expression. The name goes through QLatin1String, so keep it plain ASCII.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Position plus one is the month number, which preencheDias relies on; mostraPara finds the
// caller's month by comparing it with these texts.
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// The payroll's fixed columns the event listing offers: caption, value column, quantity column.
struct ItemFixo {
    // The captions hold accented letters and are read with fromUtf8, while the column names are
    // ASCII and read as Latin-1. An empty quantidade means the item has no quantity column.
    const char *titulo, *valor, *quantidade;
};
// The order matters: ComboBoxItemFixo is filled from this table and preenche uses the combo's
// index to come back to the row. Add or move entries here only, never in the combo alone.
const ItemFixo kItensFixos[] = {
    {"Salário", "SALARIO", "DIAS"},
    {"Horas extras", "VALEXTRAS", "NUMEXTRAS"},
    {"Horas extras (2ª taxa)", "VALEXTRA1", "NUMEXTRA1"},
    {"Adicional noturno", "VALADNOT", "NUMADNOT"},
    {"Horas aula", "VALAULAS", "HORAULAS"},
    {"Pó de giz", "POGIZ", ""},
    {"Faltas", "VALFALTAS", "NUMFALTAS"},
    {"Adiantamento", "ADIANTA", ""},
    {"Salário família", "SALFAM", ""},
    {"INSS", "INSS", ""},
    {"IRRF", "IRRF", ""},
    {"Previdência municipal", "IMPOSTO", ""},
    {"Vale transporte", "VALVT", ""},
    {"Remuneração total", "REMUNTOT", ""},
    {"Líquido", "LIQUIDO", ""},
};

// The fixed columns of the vacation calculation.
const ItemFixo kColunasCalc[] = {
    {"HORAS EXTRAS", "VALEXTRAS", ""},
    {"HORAS EXTRAS (2ª TAXA)", "VALEXTRA1", ""},
    {"ADICIONAL NOTURNO", "VALADNOT", ""},
    {"PÓ DE GIZ", "POGIZ", ""},
    {"HORAS AULAS", "VALAULAS", ""},
};

} // namespace

// Builds the dialog and, as its last step, registers it in Frm_OpImpressao. The two buttons end
// exec() as Accepted or Rejected, which is how antesDeVisualizar tells a confirmed choice from a
// cancelled one.
TFrm_OpImpressao::TFrm_OpImpressao(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_OpImpressao"));
    setWindowTitle(QStringLiteral("Opções de Impressão"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = nomeado(new QTabWidget(this), "PageControl1");
    TSGeral = nomeado(new QWidget, "TSGeral");
    TabSheet1 = nomeado(new QWidget, "TabSheet1");
    PageControl1->addTab(TSGeral, QStringLiteral("Geral"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Outras"));
    PageControl1->setTabVisible(1, false); // no options of its own: not offered
    auto *g = new QVBoxLayout(TSGeral);
    CheckBoxTrocaMatricula = nomeado(
        new QCheckBox(QStringLiteral("Imprimir o código funcional no lugar da matrícula"), TSGeral),
        "CheckBoxTrocaMatricula");
    g->addWidget(CheckBoxTrocaMatricula);
    g->addStretch();
    layout->addWidget(PageControl1);
    auto *ok = nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "BitBtnOk");
    auto *cancela = nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "BitBtnCancelar");
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    krd::noAutoDefault(this);
    Frm_OpImpressao = this;
}

TFrm_OpImpressao::~TFrm_OpImpressao()
{
    // Clears the global only if it still points here, so destroying an older dialog does not drop
    // a newer one that has registered since.
    if (Frm_OpImpressao == this)
        Frm_OpImpressao = nullptr;
}

// Places the dialog 50 pixels from the top, with x at half the screen width less half its own:
// 1920 and 400 give 960 - 200 = 760. It runs after the base handler, so this position replaces one
// set there, and it is applied again at each show.
void TFrm_OpImpressao::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    if (const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen())
        move(tela->geometry().width() / 2 - width() / 2, 50);
}

PainelListagens::PainelListagens(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PainelListagens"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Creates a named group box and appends it to the panel's layout, so the order of the calls
    // below is the order of the groups on screen.
    auto grupo = [&](const QString &titulo, const char *nome) {
        auto *g = nomeado(new QGroupBox(titulo, this), nome);
        layout->addWidget(g);
        return g;
    };

    PanelPeriodoLista = grupo(QStringLiteral("Período"), "PanelPeriodoLista");
    auto *fpl = new QFormLayout(PanelPeriodoLista);
    ComboBoxMesInicialLista = nomeado(new QComboBox(PanelPeriodoLista), "ComboBoxMesInicialLista");
    for (const char *m : kMeses)
        ComboBoxMesInicialLista->addItem(QLatin1String(m));
    fpl->addRow(QStringLiteral("Mês inicial"), ComboBoxMesInicialLista);

    PanelOrdem = grupo(QStringLiteral("Listagem"), "PanelOrdem");
    auto *fo = new QFormLayout(PanelOrdem);
    RG_OrdemImp = nomeado(new QComboBox(PanelOrdem), "RG_OrdemImp");
    // The index is what reaches the state: 0 by lotação, 1 by escola, 2 general. Reordering the
    // captions would change the meaning of the stored number.
    RG_OrdemImp->addItems({QStringLiteral("Por lotação"), QStringLiteral("Por escola"), QStringLiteral("Geral")});
    fo->addRow(QStringLiteral("Ordem"), RG_OrdemImp);
    CheckBoxTrocaMatricula = nomeado(
        new QCheckBox(QStringLiteral("Imprimir o código funcional no lugar da matrícula"), PanelOrdem),
        "CheckBoxTrocaMatricula");
    fo->addRow(CheckBoxTrocaMatricula);

    PanelEventos = grupo(QStringLiteral("Item da listagem"), "PanelEventos");
    auto *fe = new QFormLayout(PanelEventos);
    RadioGroupTipoEvento_ListEventos = nomeado(new QComboBox(PanelEventos), "RadioGroupTipoEvento_ListEventos");
    // Index 0 selects a fixed payroll column and 1 an event code; preenche branches on that
    // number.
    RadioGroupTipoEvento_ListEventos->addItems({QStringLiteral("Coluna fixa da folha"), QStringLiteral("Evento")});
    ComboBoxItemFixo = nomeado(new QComboBox(PanelEventos), "ComboBoxItemFixo");
    for (const ItemFixo &i : kItensFixos)
        ComboBoxItemFixo->addItem(QString::fromUtf8(i.titulo));
    EditEvento_ListEventos = nomeado(new QLineEdit(PanelEventos), "EditEvento_ListEventos");
    EditEvento_ListEventos->setMaxLength(2);
    EditSubtitulo = nomeado(new QLineEdit(PanelEventos), "EditSubtitulo");
    fe->addRow(QStringLiteral("Tipo do item"), RadioGroupTipoEvento_ListEventos);
    fe->addRow(QStringLiteral("Coluna da folha"), ComboBoxItemFixo);
    fe->addRow(QStringLiteral("Código do evento"), EditEvento_ListEventos);
    fe->addRow(QStringLiteral("Subtítulo (ordem geral)"), EditSubtitulo);

    PanelAniversario = grupo(QStringLiteral("Aniversariantes"), "PanelAniversario");
    auto *fa = new QVBoxLayout(PanelAniversario);
    CheckBoxIdade = nomeado(new QCheckBox(QStringLiteral("Imprimir a idade"), PanelAniversario), "CheckBoxIdade");
    CheckBoxREMUNERACAO =
        nomeado(new QCheckBox(QStringLiteral("Imprimir a remuneração"), PanelAniversario), "CheckBoxREMUNERACAO");
    // Age is the starting choice. It is set before the handlers below are connected, so it
    // triggers neither of them.
    CheckBoxIdade->setChecked(true);
    fa->addWidget(CheckBoxIdade);
    fa->addWidget(CheckBoxREMUNERACAO);
    // One or the other.
    connect(CheckBoxIdade, &QCheckBox::toggled, this, [this](bool on) {
        // Reacts only to being switched on. Clearing the other box emits toggled(false) there,
        // which does nothing, so the two handlers cannot call each other endlessly, and both boxes
        // may be off together.
        if (on)
            CheckBoxREMUNERACAO->setChecked(false);
    });
    connect(CheckBoxREMUNERACAO, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBoxIdade->setChecked(false);
    });

    PanelFolhaFreq = grupo(QStringLiteral("Folha de frequência"), "PanelFolhaFreq");
    auto *ff = new QFormLayout(PanelFolhaFreq);
    ComboBoxMesFolhaFreq = nomeado(new QComboBox(PanelFolhaFreq), "ComboBoxMesFolhaFreq");
    for (const char *m : kMeses)
        ComboBoxMesFolhaFreq->addItem(QLatin1String(m));
    ComboBoxModeloFolhaFreq = nomeado(new QComboBox(PanelFolhaFreq), "ComboBoxModeloFolhaFreq");
    ComboBoxModeloFolhaFreq->addItems(
        {QStringLiteral("Modelo 1 (dias e férias)"), QStringLiteral("Modelo 2"), QStringLiteral("Modelo 3")});
    ComboBoxAno = nomeado(new QLineEdit(PanelFolhaFreq), "ComboBoxAno");
    ComboBoxAno->setMaxLength(4);
    CheckBoxFerias = nomeado(new QCheckBox(QStringLiteral("Marcar férias e períodos aquisitivos"), PanelFolhaFreq),
                             "CheckBoxFerias");
    MemoFeriado = nomeado(new QPlainTextEdit(PanelFolhaFreq), "MemoFeriado");
    MemoFeriado->setMaximumHeight(120);
    ff->addRow(QStringLiteral("Mês"), ComboBoxMesFolhaFreq);
    ff->addRow(QStringLiteral("Modelo"), ComboBoxModeloFolhaFreq);
    ff->addRow(CheckBoxFerias);
    ff->addRow(QStringLiteral("Omitir períodos até o ano"), ComboBoxAno);
    ff->addRow(QStringLiteral("Dias do mês"), MemoFeriado);
    // Connected after the combo is filled and MemoFeriado exists, so filling the combo does not
    // start preencheDias. From here on, a change of month rewrites the day list and replaces what
    // was typed in it.
    connect(ComboBoxMesFolhaFreq, &QComboBox::currentIndexChanged, this, [this] { preencheDias(); });

    PanelFerias = grupo(QStringLiteral("Férias"), "PanelFerias");
    auto *fv = new QFormLayout(PanelFerias);
    RadioGroupOpFerias = nomeado(new QComboBox(PanelFerias), "RadioGroupOpFerias");
    RadioGroupOpFerias->addItems({QStringLiteral("Período aquisitivo"), QStringLiteral("Data de admissão")});
    fv->addRow(QStringLiteral("Imprimir"), RadioGroupOpFerias);

    PanelCalcFerias = grupo(QStringLiteral("Cálculo de férias"), "PanelCalcFerias");
    auto *fc = new QFormLayout(PanelCalcFerias);
    SpinMesesMedia = nomeado(new QSpinBox(PanelCalcFerias), "SpinMesesMedia");
    SpinMesesMedia->setRange(1, 12);
    SpinMesesMedia->setValue(12);
    ListaColunasCalc = nomeado(new QListWidget(PanelCalcFerias), "ListaColunasCalc");
    // Rows are added in table order, so row r of the list is kColunasCalc[r]; preenche depends on
    // this match and the list must stay unsorted. All columns start checked.
    for (const ItemFixo &i : kColunasCalc) {
        auto *item = new QListWidgetItem(QString::fromUtf8(i.titulo), ListaColunasCalc);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ListaColunasCalc->setMaximumHeight(100);
    EditPercCalc = nomeado(new QLineEdit(QStringLiteral("100"), PanelCalcFerias), "EditPercCalc");
    LabelEventosCalc = nomeado(new QLabel(PanelCalcFerias), "LabelEventosCalc");
    LabelEventosCalc->setWordWrap(true);
    SBEventosCalc = nomeado(new QPushButton(QStringLiteral("Escolher evento..."), PanelCalcFerias), "SBEventosCalc");
    SBLimpaEventosCalc =
        nomeado(new QPushButton(QStringLiteral("Limpar eventos"), PanelCalcFerias), "SBLimpaEventosCalc");
    auto *botoesEventos = new QHBoxLayout;
    botoesEventos->addWidget(SBEventosCalc);
    botoesEventos->addWidget(SBLimpaEventosCalc);
    botoesEventos->addStretch();
    fc->addRow(QStringLiteral("Meses da média"), SpinMesesMedia);
    fc->addRow(QStringLiteral("Colunas da folha"), ListaColunasCalc);
    fc->addRow(QStringLiteral("Percentual das colunas"), EditPercCalc);
    fc->addRow(QStringLiteral("Eventos"), LabelEventosCalc);
    fc->addRow(QString(), botoesEventos);
    connect(SBEventosCalc, &QPushButton::clicked, this, [this] {
        // The picker lives on the stack and is gone when the action ends. The label is refreshed
        // whatever exec() returned, because the chosen events are read from the dataset and not
        // from the dialog.
        krd::runAction([this] {
            // The picker appends the chosen earning to the calculation's events (deductions are refused).
            TFrm_Proventos picker(window());
            picker.Tag = 0;
            picker.exec();
            atualizaEventosCalc();
        });
    });
    connect(SBLimpaEventosCalc, &QPushButton::clicked, this, [this] {
        // Empties the dataset only when it is there and open; the label is rebuilt in either case
        // and then shows "(nenhum)" if no events remain.
        if (DM_FILTRO && DM_FILTRO->CDS_Campos_CalFerias.active())
            DM_FILTRO->CDS_Campos_CalFerias.emptyDataSet();
        atualizaEventosCalc();
    });
    hide();
}

void PainelListagens::atualizaEventosCalc()
{
    QStringList eventos;
    // With no data module or a closed dataset the list stays empty and the label reads "(nenhum)".
    // The loop moves the cursor of the shared dataset and leaves it at the end, so callers must
    // not count on the current record.
    if (DM_FILTRO && DM_FILTRO->CDS_Campos_CalFerias.active()) {
        ds::MemDataSet &c = DM_FILTRO->CDS_Campos_CalFerias;
        for (c.first(); !c.eof(); c.next())
            eventos << c.fieldByName(QStringLiteral("COD"))->asString() + QStringLiteral(" - ") +
                           c.fieldByName(QStringLiteral("CAMPO"))->asString();
    }
    LabelEventosCalc->setText(eventos.isEmpty() ? QStringLiteral("(nenhum)") : eventos.join(QStringLiteral("; ")));
}

void PainelListagens::preencheDias()
{
    // A combo without a selection has index -1, which gives month 0; qMax raises it to January.
    // The year comes from m_ano, so mostraPara must store it before this runs.
    const int mes = ComboBoxMesFolhaFreq->currentIndex() + 1;
    const QDate primeiro(m_ano.toInt(), qMax(1, mes), 1);
    QStringList linhas;
    // A year text that is not a number converts to 0, and QDate has no year 0, so the date is
    // invalid and the memo is cleared instead of filled.
    if (primeiro.isValid())
        for (int d = 1; d <= primeiro.daysInMonth(); ++d) {
            const QDate dia(primeiro.year(), primeiro.month(), d);
            QString texto;
            // QDate counts Monday as 1, so 6 is Saturday and 7 is Sunday.
            if (dia.dayOfWeek() == 6)
                texto = QStringLiteral("SÁBADO");
            else if (dia.dayOfWeek() == 7)
                texto = QStringLiteral("DOMINGO");
            // Two digits and a blank, then the name if it is a weekend: in February 2024 day 3
            // gives "03 SÁBADO" and day 5 gives "05 " with nothing after the blank. The loop
            // yields 29 lines for that month.
            linhas << QStringLiteral("%1 ").arg(d, 2, 10, QLatin1Char('0')) + texto;
        }
    MemoFeriado->setPlainText(linhas.join(u'\n'));
}

void PainelListagens::mostraPara(const QString &tipo, const QString &mes, const QString &ano)
{
    // Stored first, because preencheDias, called further down directly or through the combo's
    // signal, reads m_ano.
    m_tipo = tipo;
    m_ano = ano;
    auto e = [&](const char *k) { return tipo == QLatin1String(k); };
    const bool critica = e(rep::kCriticaEventosKind);
    // These are the listings that offer the order combo; the vacation calculation shares the same
    // group but only for its check box.
    const bool agrupada = critica || e(rep::kListSalariosKind) || e(rep::kListEventosKind) || e(rep::kListFeriasKind) ||
                          e(rep::kListFgtsKind) || e(rep::kListContasKind);
    const bool nosso = agrupada || e(rep::kListAniversariantesKind) || e(rep::kListAdmitidosKind) ||
                       e(rep::kListDemitidosKind) || e(rep::kListRescisoesKind) || e(rep::kFolhaFreqKind) || e(rep::kCalcFeriasKind);
    // Remembered for preenche, which leaves the state untouched when the kind is not one of these.
    m_nosso = nosso;
    setVisible(nosso);
    // The same combo serves two kinds with different meanings, so its caption is changed to match.
    // For the critique it starts one month back: "MAR" is index 2 and selects 1, "FEV", while
    // "JAN" stays at 0. A month text that is not in the list leaves the selection as it was.
    PanelPeriodoLista->setVisible(e(rep::kListRescisoesKind) || critica);
    if (auto *f = qobject_cast<QFormLayout *>(PanelPeriodoLista->layout()))
        if (auto *rotulo = qobject_cast<QLabel *>(f->labelForField(ComboBoxMesInicialLista)))
            rotulo->setText(critica ? QStringLiteral("Mês anterior") : QStringLiteral("Mês inicial"));
    // Terminations from the selected month on; the critique against the month before (within the year).
    if (const int i = ComboBoxMesInicialLista->findText(mes); i >= 0)
        ComboBoxMesInicialLista->setCurrentIndex(critica ? qMax(0, i - 1) : i);
    PanelOrdem->setVisible(agrupada || e(rep::kCalcFeriasKind));
    // Hides the combo together with its caption. This also sets the combo's own hidden flag, which
    // preenche tests to decide whether the order was offered.
    if (auto *f = qobject_cast<QFormLayout *>(PanelOrdem->layout()))
        f->setRowVisible(RG_OrdemImp, agrupada);
    CheckBoxTrocaMatricula->setVisible(e(rep::kListEventosKind) || e(rep::kCalcFeriasKind));
    PanelEventos->setVisible(e(rep::kListEventosKind) || critica);
    PanelAniversario->setVisible(e(rep::kListAniversariantesKind));
    PanelFolhaFreq->setVisible(e(rep::kFolhaFreqKind));
    PanelFerias->setVisible(e(rep::kListFeriasKind));
    PanelCalcFerias->setVisible(e(rep::kCalcFeriasKind));
    // The dataset may have changed since the panel was last shown, so the label is rebuilt from it
    // each time.
    if (e(rep::kCalcFeriasKind))
        atualizaEventosCalc();
    if (e(rep::kFolhaFreqKind)) {
        const int i = ComboBoxMesFolhaFreq->findText(mes);
        // Changing the index makes the combo's signal call preencheDias. When the month is already
        // selected no signal is emitted, so the days are filled by hand; otherwise a new year
        // would keep the old year's weekends.
        if (i >= 0 && i != ComboBoxMesFolhaFreq->currentIndex())
            ComboBoxMesFolhaFreq->setCurrentIndex(i);
        else
            preencheDias();
    }
}

// Kinds other than the bank-account listing pass straight through. The answer is only kept in
// m_trocaOpImpressao here, so preenche has to run afterwards for it to reach the state.
bool PainelListagens::antesDeVisualizar(const QString &tipo)
{
    if (tipo != QLatin1String(rep::kListContasKind))
        return true;
    // The result of new is not stored because the constructor puts it in Frm_OpImpressao. The
    // window is its parent and owns it; if it is destroyed, the global returns to null and the
    // next run builds another.
    if (!Frm_OpImpressao)
        new TFrm_OpImpressao(window());
    // Cancelling leaves the earlier m_trocaOpImpressao as it was and tells the caller not to run.
    if (Frm_OpImpressao->exec() != QDialog::Accepted)
        return false;
    m_trocaOpImpressao = Frm_OpImpressao->CheckBoxTrocaMatricula->isChecked();
    return true;
}

void PainelListagens::preenche(sel::SelectionState &e) const
{
    // For another kind the widgets hold values that do not concern it, so nothing is written.
    if (!m_nosso)
        return;
    sel::OpcoesListagens &o = e.listagens;
    // isHidden looks at the widget's own flag, whereas isVisible would also be false whenever a
    // parent is not on screen. Options that were not offered keep the value the state already has.
    if (!RG_OrdemImp->isHidden())
        e.opcoes.RG_OrdemImp = RG_OrdemImp->currentIndex();
    o.RG_OrdemImp_ListContaCor = RG_OrdemImp->currentIndex();
    o.RG_OrdemImp_EventoValor = RG_OrdemImp->currentIndex();
    if (!CheckBoxTrocaMatricula->isHidden())
        e.opcoes.CheckBoxTrocaMatricula = CheckBoxTrocaMatricula->isChecked();
    o.TrocaMatriculaOpImpressao = m_trocaOpImpressao;
    // Replaces the month in the state only for the kinds that show this group: the first month of
    // the terminations, or the earlier month of the critique.
    if (!PanelPeriodoLista->isHidden())
        e.periodo.ComboBoxMesImp = ComboBoxMesInicialLista->currentText();
    o.RadioGroupTipoEvento_ListEventos = RadioGroupTipoEvento_ListEventos->currentIndex();
    o.SubtituloListagem = EditSubtitulo->text().trimmed();
    if (o.RadioGroupTipoEvento_ListEventos == 0) {
        // The index is clamped to the table, so a combo with no selection (-1) takes row 0. Row 1,
        // for example, gives VALEXTRAS as value, NUMEXTRAS as quantity and "HORAS EXTRAS" as
        // description.
        const ItemFixo &i = kItensFixos[qBound(0, ComboBoxItemFixo->currentIndex(), int(std::size(kItensFixos)) - 1)];
        o.ColunaValorItem = QLatin1String(i.valor);
        o.TipoValorItem = QStringLiteral("V");
        o.ColunaQuantidadeItem = QLatin1String(i.quantidade);
        o.DescricaoItem = QString::fromUtf8(i.titulo).toUpper();
    } else {
        // For an event the typed code takes the place of the column name, and there is no quantity
        // column. DescricaoItem is not touched on this branch.
        o.ColunaValorItem = EditEvento_ListEventos->text().trimmed();
        o.TipoValorItem = QStringLiteral("V");
        o.ColunaQuantidadeItem.clear();
    }
    o.CheckBoxIdade = CheckBoxIdade->isChecked();
    o.CheckBoxREMUNERACAO = CheckBoxREMUNERACAO->isChecked();
    e.periodo.ComboBoxMesFolhaFreq = ComboBoxMesFolhaFreq->currentText();
    e.periodo.NumeroMesFolhaFreq = sel::monthNumber(e.periodo.ComboBoxMesFolhaFreq);
    e.periodo.NomeMesFolhaFreq = sel::monthName(e.periodo.ComboBoxMesFolhaFreq);
    e.periodo.ComboBoxAno = ComboBoxAno->text().trimmed();
    o.CheckBoxFerias = CheckBoxFerias->isChecked();
    o.MemoFeriado = MemoFeriado->toPlainText().split(u'\n');
    // Splitting leaves an empty last element after a final line break, and a single empty element
    // for an empty memo. Dropping it gives no extra day in the first case and an empty list in the
    // second.
    if (!o.MemoFeriado.isEmpty() && o.MemoFeriado.last().isEmpty())
        o.MemoFeriado.removeLast();
    // Models are numbered from 1 in the state, while the combo counts from 0.
    o.ModeloFolhaFreq = ComboBoxModeloFolhaFreq->currentIndex() + 1;
    o.RadioGroupOpFerias = RadioGroupOpFerias->currentIndex();
    o.NumeroMesesMedia = SpinMesesMedia->value();
    o.CamposCalFerias.clear();
    // Reads the percentage the Brazilian way: dots are removed as thousands separators and the
    // comma is the decimal mark, so "1.050,5" becomes 1050.5. Text that is not a number gives 0.
    // The one value applies to all the checked columns.
    const double perc =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(EditPercCalc->text().trimmed().remove(QLatin1Char('.')));
    int indice = 0;
    // indice numbers the checked columns and carries on into the events: with three columns
    // checked, the first event gets 4. Columns have an empty code, which the events fill from COD.
    for (int r = 0; r < ListaColunasCalc->count(); ++r)
        if (ListaColunasCalc->item(r)->checkState() == Qt::Checked)
            o.CamposCalFerias.push_back(
                {++indice, QString(), QString::fromUtf8(kColunasCalc[r].titulo), QLatin1String(kColunasCalc[r].valor), perc});
    // Each event brings its own percentage from PERC_CALC, so the one typed for the columns does
    // not affect it. This loop too leaves the shared dataset's cursor at the end.
    if (DM_FILTRO && DM_FILTRO->CDS_Campos_CalFerias.active()) {
        ds::MemDataSet &c = DM_FILTRO->CDS_Campos_CalFerias;
        for (c.first(); !c.eof(); c.next())
            o.CamposCalFerias.push_back({++indice, c.fieldByName(QStringLiteral("COD"))->asString(),
                                         c.fieldByName(QStringLiteral("CAMPO"))->asString(),
                                         c.fieldByName(QStringLiteral("NOME_CAMPO"))->asString(),
                                         c.fieldByName(QStringLiteral("PERC_CALC"))->asFloat()});
    }
}
