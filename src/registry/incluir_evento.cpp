/*
 * Dialog that enters or alters one payroll event. carregaEvento copies a row into the dialog's own
 * dataset and selects the tab that suits it; at showing, FormShow hides the other tabs, fills the
 * combos and locks the value fields. Most controls are bound to the dataset, while the combos and
 * the days and hours of absence are carried by hand. Bt_IncluirClick delivers the result by Tag: 1
 * adds to the servant's list, 2 replaces there, 3 fills edits of Selecao, 4 goes to the servant's
 * totals. Tag and the event must therefore be set before the dialog is shown.
 */
#include "registry/incluir_evento.h"

#include "payroll/codigos.h"
#include "payroll/eventosservidor.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/campos_catalogo.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/frm_pai.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Used here only to name the table to addCatalogFields; the event itself comes in through
// carregaEvento.
const QString kEventos = QStringLiteral("KRDD9910.DBF");

// Columns of an event that travel between the catalogue, the dialog and the servant's list.
const char *const kColunasEvento[] = {"CODIGO",   "DESCRICAO",  "ABREVIA",   "NATUREZA", "TIPO",
                                      "PERMANEN", "VALOR",      "QTD",       "TEMPO",    "PERC",
                                      "INCIDE",   "INCIDEIRRF", "INCIDEADI", "OBS",      "FORMA_CALC"};

// A column the dataset lacks reads as empty. Trimming lets codes be compared without their
// padding.
QString texto(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.findField(QLatin1String(campo));
    return f ? f->asString().trimmed() : QString();
}

double numero(const ds::DataSet &d, const char *campo)
{
    const ds::Field *f = d.findField(QLatin1String(campo));
    return f ? f->asFloat() : 0;
}

// A missing column is skipped, so one column list can serve datasets with different columns. The
// caller must already have the row in edit or insert.
void grava(ds::DataSet &d, const char *campo, const QVariant &v)
{
    if (ds::Field *f = d.findField(QLatin1String(campo)))
        f->setValue(v);
}

bool editando(const ds::DataSet &d)
{
    return d.state() == ds::State::Edit || d.state() == ds::State::Insert;
}

// A whole number typed in a plain edit; 0 when blank.
int inteiro(const QLineEdit *e)
{
    // toInt also gives 0 for text that is not a number.
    return e->text().trimmed().toInt();
}

} // namespace

// The dataset is complete before monta() runs, because the controls bind to its columns. servidor
// is not owned; when it is null, confirming with Tag 1, 2 or 4 returns without closing the dialog.
TFrm_IncluirEvento::TFrm_IncluirEvento(krd::EventosDoServidor *servidor, QWidget *parent)
    : QDialog(parent), CDS_Eventos(QStringLiteral("CDS_Eventos")), DS_Eventos(&CDS_Eventos),
      m_servidor(servidor)
{
    // Every name in kColunasEvento needs a column here: Bt_IncluirClick takes each one with
    // fieldByName and uses the result unchecked.
    krd::addCatalogFields(CDS_Eventos, kEventos, {"CODIGO", "DESCRICAO", "ABREVIA", "TIPO"});
    CDS_Eventos.addField(QStringLiteral("QTD"), ds::FieldType::Float);
    CDS_Eventos.addField(QStringLiteral("TEMPO"), ds::FieldType::Float);
    CDS_Eventos.addField(QStringLiteral("PERC"), ds::FieldType::Float);
    CDS_Eventos.addField(QStringLiteral("VALOR"), ds::FieldType::Float);
    krd::addCatalogFields(CDS_Eventos, kEventos, {"NATUREZA"});
    // One character is enough, as escolheForma stores just the first one of the chosen item.
    CDS_Eventos.addField(QStringLiteral("FORMA_CALC"), ds::FieldType::String, 1);
    krd::addCatalogFields(CDS_Eventos, kEventos, {"INCIDE", "INCIDEIRRF", "OBS", "PERMANEN", "INCIDEADI"});
    CDS_Eventos.createDataSet();
    monta();
}

TFrm_IncluirEvento::~TFrm_IncluirEvento()
{
    // No exit handler may run while the controls go, and they go before the dataset they show.
    for (const auto &saida : std::as_const(m_saidas))
        saida.first->removeEventFilter(this);
    m_saidas.clear();
    delete m_teclas;
    // Left to the base class, the children would be deleted after the members, when DS_Eventos and
    // CDS_Eventos are already gone.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void TFrm_IncluirEvento::monta()
{
    setObjectName(QStringLiteral("Frm_IncluirEvento"));
    setWindowTitle(QStringLiteral("Lançamento de Evento"));
    auto *raiz = new QVBoxLayout(this);

    auto *cabecalho = new QHBoxLayout;
    DBText_Codigo = new krd::DBText(this);
    DBText_Codigo->setObjectName(QStringLiteral("DBText_Codigo"));
    DBText_Codigo->setDataSource(&DS_Eventos);
    DBText_Codigo->setDataField(QStringLiteral("CODIGO"));
    DBText_Desc = new krd::DBText(this);
    DBText_Desc->setObjectName(QStringLiteral("DBText_Desc"));
    DBText_Desc->setDataSource(&DS_Eventos);
    DBText_Desc->setDataField(QStringLiteral("DESCRICAO"));
    cabecalho->addWidget(DBText_Codigo);
    cabecalho->addWidget(DBText_Desc, 1);
    raiz->addLayout(cabecalho);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1);

    QFormLayout *formulario = nullptr;
    // Also points formulario at the new tab, so the edit and combo calls that follow add their
    // rows there. The order of the calls decides which tab a control lands on.
    auto aba = [&](QWidget *&tab, const char *nome, const QString &titulo) {
        tab = new QWidget(PageControl1);
        tab->setObjectName(QLatin1String(nome));
        formulario = new QFormLayout(tab);
        PageControl1->addTab(tab, titulo);
    };
    // Created without a parent; addRow gives it to the tab. Several edits share a column, such as
    // VALOR, and so show the same value of the one row.
    auto edit = [&](krd::DBEdit *&e, const char *nome, const char *campo, const QString &rotulo) {
        e = new krd::DBEdit;
        e->setObjectName(QLatin1String(nome));
        e->setDataSource(&DS_Eventos);
        e->setDataField(QLatin1String(campo));
        formulario->addRow(rotulo, e);
    };
    // Plain combos, not bound to the dataset: mostraForma reads the column into them and
    // escolheForma writes the choice back.
    auto combo = [&](QComboBox *&c, const char *nome, const QStringList &itens, const QString &rotulo) {
        c = new QComboBox;
        c->setObjectName(QLatin1String(nome));
        c->addItems(itens);
        formulario->addRow(rotulo, c);
    };
    const QString dias = QStringLiteral("Dias"), valor = QStringLiteral("Valor"),
                  perc = QStringLiteral("Percentual"), horas = QStringLiteral("Horas"),
                  tempo = QStringLiteral("Tempo (meses)"), qtd = QStringLiteral("Quantidade");

    aba(TS_Base, "TS_Base", QStringLiteral("Salário"));
    edit(DBEdit_Dias, "DBEdit_Dias", "QTD", dias + QStringLiteral(" (99 = informar o valor)"));
    edit(DBEdit_ValSalario, "DBEdit_ValSalario", "VALOR", valor);

    aba(TS_Extras, "TS_Extras", QStringLiteral("Horas Extras"));
    // The items are compared whole with PERC written as text, so they must stay bare numbers: 50
    // finds "50", while "50%" would never match.
    combo(DBComboBox_PercExtra, "DBComboBox_PercExtra", {QStringLiteral("50"), QStringLiteral("100")}, perc);
    edit(DBEdit_NumExtra, "DBEdit_NumExtra", "QTD", horas + QStringLiteral(" (999 = informar o valor)"));
    edit(DBEdit_ValExtra, "DBEdit_ValExtra", "VALOR", valor);

    aba(TS_HorasAulas, "TS_HorasAulas", QStringLiteral("Horas Aula"));
    // The first character of each item is the code kept in FORMA_CALC, and a leading 9 opens the
    // value field. Rewording an item is harmless only if that character stays.
    combo(DBComboBox_TipoAulas, "DBComboBox_TipoAulas",
          {QStringLiteral("1 - Calcular Valor"), QStringLiteral("9 - Informar Valor")},
          QStringLiteral("Forma"));
    edit(DBEdit_NumrAulas, "DBEdit_NumrAulas", "QTD", horas);
    edit(DBEdit_ValAulas, "DBEdit_ValAulas", "VALOR", valor);

    aba(TS_AdNoturno, "TS_AdNoturno", QStringLiteral("Adicional Noturno"));
    edit(DBEdit_NumAdNot, "DBEdit_NumAdNot", "QTD", horas + QStringLiteral(" (999 = informar o valor)"));
    edit(DBEdit_PercAdNot, "DBEdit_PercAdNot", "PERC", perc);
    edit(DBEdit_ValAdNot, "DBEdit_ValAdNot", "VALOR", valor);

    aba(TS_PoGiz, "TS_PoGiz", QStringLiteral("Pó de Giz"));
    edit(DBEdit_PercGiz, "DBEdit_PercGiz", "PERC", perc + QStringLiteral(" (999 = informar o valor)"));
    edit(DBEdit_ValGiz, "DBEdit_ValGiz", "VALOR", valor);

    aba(TS_Faltas, "TS_Faltas", QStringLiteral("Faltas"));
    combo(DBComboBox_TipoFalta, "DBComboBox_TipoFalta",
          {QStringLiteral("1 - Sobre o Salário Base"), QStringLiteral("2 - Sobre a Remuneração"),
           QStringLiteral("3 - Sobre o Total de Proventos"), QStringLiteral("9 - Informar Valor")},
          QStringLiteral("Forma"));
    // Days and hours are not bound: FormShow splits QTD into these two edits and Bt_IncluirClick
    // joins them again in the servant's list.
    Edit_NumFaltasDias = new QLineEdit;
    Edit_NumFaltasDias->setObjectName(QStringLiteral("Edit_NumFaltasDias"));
    Edit_NumFaltasDias->setValidator(new QIntValidator(0, 99999, Edit_NumFaltasDias));
    formulario->addRow(dias, Edit_NumFaltasDias);
    // The limit of 999 matters because the hours are divided by 1000: 1000 hours would turn into
    // one more day.
    Edit_NumFaltasHoras = new QLineEdit;
    Edit_NumFaltasHoras->setObjectName(QStringLiteral("Edit_NumFaltasHoras"));
    // Hours travel in the three decimals of the quantity.
    Edit_NumFaltasHoras->setValidator(new QIntValidator(0, 999, Edit_NumFaltasHoras));
    formulario->addRow(horas, Edit_NumFaltasHoras);
    edit(DBEdit_NumFalta, "DBEdit_NumFalta", "QTD", QStringLiteral("Quantidade (dias,horas)"));
    DBEdit_NumFalta->setEnabled(false); // composed from the days and hours above
    edit(DBEdit_ValFalta, "DBEdit_ValFalta", "VALOR", valor);

    aba(TS_EventosValor, "TS_EventosValor", QStringLiteral("Evento Valor"));
    edit(DBEdit_Temp, "DBEdit_Temp", "TEMPO", tempo);
    edit(DBEdit_Quant, "DBEdit_Quant", "QTD", qtd);
    edit(DBEdit_Valor, "DBEdit_Valor", "VALOR", valor);
    aba(TS_EventosPerc, "TS_EventosPerc", QStringLiteral("Evento Percentual"));
    edit(DBEdit_Perc, "DBEdit_Perc", "PERC", perc);

    aba(TS_TempVal, "TS_TempVal", QStringLiteral("Temporário Valor"));
    edit(DBEdit9, "DBEdit9", "TEMPO", tempo);
    // On this tab and the permanent value tab QTD multiplies VALOR at confirmation, so the value
    // typed here is the one for a single unit.
    edit(DBEdit10, "DBEdit10", "QTD", QStringLiteral("Multiplicador"));
    edit(DBEdit11, "DBEdit11", "VALOR", valor);
    aba(TS_PermVal, "TS_PermVal", QStringLiteral("Permanente Valor"));
    edit(DBEdit13, "DBEdit13", "QTD", QStringLiteral("Multiplicador"));
    edit(DBEdit14, "DBEdit14", "VALOR", valor);
    aba(TS_PermPerc, "TS_PermPerc", QStringLiteral("Permanente Percentual"));
    edit(DBEdit17, "DBEdit17", "PERC", perc);
    aba(TS_TempPerc, "TS_TempPerc", QStringLiteral("Temporário Percentual"));
    edit(DBEdit12, "DBEdit12", "TEMPO", tempo);
    edit(DBEdit18, "DBEdit18", "PERC", perc);
    aba(TS_Impostos, "TS_Impostos", QStringLiteral("Impostos"));
    edit(DBEdit16, "DBEdit16", "VALOR", valor);
    aba(TSContSindical, "TSContSindical", QStringLiteral("Contribuição Sindical"));
    formulario->addRow(new QLabel(QStringLiteral("Contribuição sindical calculada na folha.")));

    aba(TsAdiantamentoSal, "TsAdiantamentoSal", QStringLiteral("Adiantamento"));
    DBRadioGroup1 = new krd::DBRadioGroup;
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setTitle(QStringLiteral("Evento"));
    DBRadioGroup1->setDataSource(&DS_Eventos);
    // Bound straight to PERMANEN, storing P or T. The choice does not change the tab, which
    // carregaEvento has already selected.
    DBRadioGroup1->setDataField(QStringLiteral("PERMANEN"));
    DBRadioGroup1->setItems({QStringLiteral("Permanente"), QStringLiteral("Temporário")},
                            {QStringLiteral("P"), QStringLiteral("T")});
    formulario->addRow(DBRadioGroup1);
    edit(DBEdit_PercAdianta, "DBEdit_PercAdianta", "PERC",
         perc + QStringLiteral(" (999 = informar o valor)"));
    edit(DBEditAdiantamento, "DBEditAdiantamento", "VALOR", valor);

    auto *botoes = new QHBoxLayout;
    Bt_Incluir = new QPushButton(QStringLiteral("&Confirmar"), this);
    Bt_Incluir->setObjectName(QStringLiteral("Bt_Incluir"));
    Bt_Cancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    Bt_Cancelar->setObjectName(QStringLiteral("Bt_Cancelar"));
    botoes->addStretch();
    botoes->addWidget(Bt_Incluir);
    botoes->addWidget(Bt_Cancelar);
    raiz->addLayout(botoes);
    krd::noAutoDefault(this);
    connect(Bt_Incluir, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_IncluirClick(); }); });
    connect(Bt_Cancelar, &QPushButton::clicked, this, [this] { Bt_CancelarClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });

    // activated comes only from the operator's choice, not from setCurrentIndex, so filling the
    // combos in mostraForma does not put the dataset into edit.
    for (QComboBox *c : {DBComboBox_PercExtra, DBComboBox_TipoAulas, DBComboBox_TipoFalta})
        connect(c, &QComboBox::activated, this,
                [this, c] { krd::runAction([this, c] { escolheForma(c); }); });

    aoSair(DBEdit_Dias, [this] { DBEdit_DiasExit(); });
    aoSair(DBEdit_NumExtra, [this] { DBEdit_NumExtraExit(); });
    aoSair(DBComboBox_TipoAulas, [this] { DBComboBox_TipoAulasExit(); });
    aoSair(DBEdit_NumAdNot, [this] { DBEdit_NumAdNotExit(); });
    aoSair(DBEdit_PercGiz, [this] { DBEdit_PercGizExit(); });
    aoSair(DBComboBox_TipoFalta, [this] { DBComboBox_TipoFaltaExit(); });
    aoSair(DBEdit_PercAdianta, [this] { DBEdit_PercAdiantaExit(); });
    aoSair(DBEditAdiantamento, [this] { DBEdit_PercAdiantaExit(); });
    // Only the days have a correction on exit; the hours are limited by their validator alone.
    aoSair(Edit_NumFaltasDias, [this] { DBEdit_NumFaltaExit(Edit_NumFaltasDias); });
    // A value field opens as its code is typed, so that Tab from the code lands on it.
    const std::pair<QLineEdit *, void (TFrm_IncluirEvento::*)()> codigos[] = {
        {DBEdit_Dias, &TFrm_IncluirEvento::DBEdit_DiasExit},
        {DBEdit_NumExtra, &TFrm_IncluirEvento::DBEdit_NumExtraExit},
        {DBEdit_NumAdNot, &TFrm_IncluirEvento::DBEdit_NumAdNotExit},
        {DBEdit_PercGiz, &TFrm_IncluirEvento::DBEdit_PercGizExit},
        {DBEdit_PercAdianta, &TFrm_IncluirEvento::DBEdit_PercAdiantaExit}};
    // textChanged also fires when the program sets the text, so the locks follow a newly loaded
    // event as well as typing.
    for (const auto &[edit, abre] : codigos)
        connect(edit, &QLineEdit::textChanged, this, [this, abre] { (this->*abre)(); });
    // Unlike activated, this signal also follows mostraForma, so the lock agrees with the form
    // shown.
    for (const auto &[combo, abre] :
         {std::pair{DBComboBox_TipoAulas, &TFrm_IncluirEvento::DBComboBox_TipoAulasExit},
          std::pair{DBComboBox_TipoFalta, &TFrm_IncluirEvento::DBComboBox_TipoFaltaExit}})
        connect(combo, &QComboBox::currentTextChanged, this, [this, abre] { (this->*abre)(); });

    // Enter moves to the next control instead of confirming.
    m_teclas = new krd::KeyPreview(this, [this](QWidget *, QChar &tecla) {
        if (tecla == QLatin1Char('\r')) {
            tecla = QChar();
            focusNextChild();
        }
    });
    resize(460, 300);
}

void TFrm_IncluirEvento::aoSair(QWidget *controle, std::function<void()> handler)
{
    // The control is kept as a raw pointer and must live until the destructor has removed the
    // filter and cleared the list.
    controle->installEventFilter(this);
    m_saidas.append({controle, std::move(handler)});
}

bool TFrm_IncluirEvento::eventFilter(QObject *watched, QEvent *event)
{
    // The handler runs before the control itself gets the event. The event is then passed on, so
    // the control still does its own work on leaving.
    if (event->type() == QEvent::FocusOut)
        for (const auto &[controle, handler] : std::as_const(m_saidas))
            if (controle == watched)
                krd::runAction(handler);
    return QDialog::eventFilter(watched, event);
}

// ---- Opening ----

QWidget *TFrm_IncluirEvento::abaDoEvento(const QString &codigo, const QString &tipo,
                                         const QString &permanen) const
{
    using namespace krd::CodigoItemFixo;
    // Fixed codes win over type and duration: an event with the code of Faltas opens TS_Faltas
    // whatever its TIPO says. The comparison is exact, so codigo must come trimmed, as texto()
    // delivers it.
    const std::pair<const char *, QWidget *> fixos[] = {{Salario, TS_Base},
                                                        {Aulas, TS_HorasAulas},
                                                        {HorasExtras, TS_Extras},
                                                        {AdicionalNoturno, TS_AdNoturno},
                                                        {PoDeGiz, TS_PoGiz},
                                                        {Adiantamento, TsAdiantamentoSal},
                                                        {Faltas, TS_Faltas},
                                                        {ContribuicaoSindical, TSContSindical},
                                                        {INSS, TS_Impostos},
                                                        {IRRF, TS_Impostos},
                                                        {Previdencia, TS_Impostos},
                                                        {krd::CodigoItemFixo::ISS, TS_Impostos},
                                                        {ValeTransporte, TS_Impostos},
                                                        {SalarioFamilia, TS_Impostos}};
    for (const auto &[c, tab] : fixos)
        if (codigo == QLatin1String(c))
            return tab;
    // Only "T" counts as temporary; an empty or unknown PERMANEN is taken as permanent. TIPO "V"
    // with "T" gives TS_TempVal, and "P" with an empty PERMANEN gives TS_PermPerc.
    const bool temporario = permanen == QLatin1String("T");
    if (tipo == QLatin1String("V"))
        return temporario ? TS_TempVal : TS_PermVal;
    if (tipo == QLatin1String("P"))
        return temporario ? TS_TempPerc : TS_PermPerc;
    // Any TIPO other than V or P, an empty one included, ends here.
    return TS_EventosValor;
}

void TFrm_IncluirEvento::carregaEvento(const ds::DataSet &origem)
{
    // Emptied first, so the dialog holds one event at a time and nothing of the previous one
    // remains.
    CDS_Eventos.emptyDataSet();
    CDS_Eventos.append();
    // A column missing from origem is left unset in the new row rather than treated as an error.
    for (const char *campo : kColunasEvento)
        if (const ds::Field *f = origem.findField(QLatin1String(campo)))
            grava(CDS_Eventos, campo, f->value());
    const QString codigo = texto(CDS_Eventos, "CODIGO");
    // The advance is always a discount of the net pay, whatever the catalogue says.
    if (codigo == QLatin1String(krd::CodigoItemFixo::Adiantamento)) {
        grava(CDS_Eventos, "NATUREZA", QStringLiteral("D"));
        grava(CDS_Eventos, "INCIDE", QStringLiteral("L"));
        grava(CDS_Eventos, "INCIDEIRRF", QStringLiteral("N"));
    }
    CDS_Eventos.post();
    PageControl1->setCurrentWidget(
        abaDoEvento(codigo, texto(CDS_Eventos, "TIPO"), texto(CDS_Eventos, "PERMANEN")));
    // Lets the next showing prepare the new event; without it a reused dialog would keep the
    // preparation of the earlier one.
    m_mostrado = false;
}

void TFrm_IncluirEvento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window also gets a show event when it is restored from minimised. The flag keeps that from
    // resetting the combos and the focus in the middle of an entry.
    if (!m_mostrado)
        krd::runAction([this] { FormShow(); });
}

void TFrm_IncluirEvento::FormShow()
{
    QWidget *aba = PageControl1->currentWidget();
    // The tab chosen by carregaEvento stays alone, so the operator cannot fill fields that belong
    // to another kind of event.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, PageControl1->widget(i) == aba);

    // This part changes the data and may run only once per event: a second pass would divide the
    // value again. With no event loaded the flag stays down and the next showing tries again.
    if (!m_mostrado && !CDS_Eventos.isEmpty()) {
        m_mostrado = true;
        // An altered event shows its value per unit: the multiplier is applied again on confirmation.
        const double multiplicador = numero(CDS_Eventos, "QTD");
        // A stored 300 with QTD 3 is shown as 100, and Bt_IncluirClick makes it 300 again. A new
        // event (Tag 1) has not been multiplied yet and is left alone, and a zero quantity is
        // skipped because it cannot divide.
        if (Tag == 2 && (aba == TS_TempVal || aba == TS_PermVal) && multiplicador != 0) {
            CDS_Eventos.edit();
            grava(CDS_Eventos, "VALOR", numero(CDS_Eventos, "VALOR") / multiplicador);
            CDS_Eventos.post();
        }
        if (aba == TS_Faltas) {
            // The three fixed decimals keep the hours in place: 2.004 becomes "2,004", split into
            // 2 days and "004", that is 4 hours. Without them 2.1 would read as 1 hour instead of
            // 100.
            const QString qtd = krd::formatFloat(u"0.000", numero(CDS_Eventos, "QTD"));
            const qsizetype virgula = qtd.indexOf(QLatin1Char(','));
            Edit_NumFaltasDias->setText(QString::number(qtd.left(virgula).toInt()));
            Edit_NumFaltasHoras->setText(QString::number(qtd.mid(virgula + 1).toInt()));
        }
    }
    for (QComboBox *c : {DBComboBox_PercExtra, DBComboBox_TipoAulas, DBComboBox_TipoFalta})
        mostraForma(c);
    // Comes after the combos are filled, since two of the locks read their text.
    travaValores();

    // The first input of each tab. A tab without a pair here, such as TSContSindical, leaves the
    // focus as it was.
    const std::pair<QWidget *, QWidget *> foco[] = {{TS_Base, DBEdit_Dias},
                                                    {TS_Extras, DBComboBox_PercExtra},
                                                    {TS_HorasAulas, DBComboBox_TipoAulas},
                                                    {TS_AdNoturno, DBEdit_NumAdNot},
                                                    {TS_PoGiz, DBEdit_PercGiz},
                                                    {TS_Faltas, DBComboBox_TipoFalta},
                                                    {TS_TempVal, DBEdit9},
                                                    {TS_PermVal, DBEdit13},
                                                    {TS_PermPerc, DBEdit17},
                                                    {TS_TempPerc, DBEdit12},
                                                    {TS_Impostos, DBEdit16},
                                                    {TsAdiantamentoSal, DBEdit_PercAdianta}};
    for (const auto &[tab, controle] : foco)
        if (tab == aba)
            controle->setFocus();
}

// The combos show the event's column: the overtime percentage, or the form whose first character it is.
void TFrm_IncluirEvento::mostraForma(QComboBox *combo)
{
    // PERC is turned into text the way the items are written, so 100 is looked for as "100".
    QString valor = combo == DBComboBox_PercExtra ? krd::floatToStr(numero(CDS_Eventos, "PERC"))
                                                  : texto(CDS_Eventos, "FORMA_CALC");
    // Stays at -1, a blank combo, when nothing matches, as with a PERC of 75. The test for an
    // empty value is needed because every item starts with an empty text, and the first form would
    // appear as chosen.
    int indice = -1;
    for (int i = 0; i < combo->count() && indice < 0 && !valor.isEmpty(); ++i)
        if (combo == DBComboBox_PercExtra ? combo->itemText(i) == valor
                                          : combo->itemText(i).startsWith(valor))
            indice = i;
    combo->setCurrentIndex(indice);
}

void TFrm_IncluirEvento::escolheForma(QComboBox *combo)
{
    // Without an event there is no row to edit.
    if (CDS_Eventos.isEmpty())
        return;
    // The row is left in edit on purpose of further changes; Bt_IncluirClick posts it.
    if (!editando(CDS_Eventos))
        CDS_Eventos.edit();
    // "100" is stored in PERC as the number 100, and "9 - Informar Valor" in FORMA_CALC as "9".
    const QString escolha = combo->currentText();
    if (combo == DBComboBox_PercExtra)
        grava(CDS_Eventos, "PERC", escolha.toDouble());
    else
        grava(CDS_Eventos, "FORMA_CALC", escolha.left(1));
}

// ---- Locks of the value fields ----

void TFrm_IncluirEvento::travaValores()
{
    // Every lock is set, whichever tab is showing, because a text equal to the one already there
    // sends no change signal and its lock would keep the state of the event before.
    DBEdit_DiasExit();
    DBEdit_NumExtraExit();
    DBComboBox_TipoAulasExit();
    DBEdit_NumAdNotExit();
    DBEdit_PercGizExit();
    DBComboBox_TipoFaltaExit();
    DBEdit_PercAdiantaExit();
}

void TFrm_IncluirEvento::DBEdit_DiasExit()
{
    // Reads the text on screen, not the dataset, so the lock reacts while the operator types. The
    // match is exact: 99 opens the value, 9 or 99,5 keeps it closed.
    DBEdit_ValSalario->setEnabled(DBEdit_Dias->text().trimmed() == QLatin1String("99"));
}

void TFrm_IncluirEvento::DBEdit_NumExtraExit()
{
    // The code for hours is 999, so 99 hours remains an ordinary quantity and keeps the value
    // locked.
    DBEdit_ValExtra->setEnabled(DBEdit_NumExtra->text().trimmed() == QLatin1String("999"));
}

void TFrm_IncluirEvento::DBComboBox_TipoAulasExit()
{
    // A blank combo starts with nothing, so the value stays locked until a form is chosen.
    DBEdit_ValAulas->setEnabled(DBComboBox_TipoAulas->currentText().startsWith(QLatin1Char('9')));
}

void TFrm_IncluirEvento::DBEdit_NumAdNotExit()
{
    DBEdit_ValAdNot->setEnabled(DBEdit_NumAdNot->text().trimmed() == QLatin1String("999"));
}

void TFrm_IncluirEvento::DBEdit_PercGizExit()
{
    // Here the code is typed in the percentage, as this tab has no quantity.
    DBEdit_ValGiz->setEnabled(DBEdit_PercGiz->text().trimmed() == QLatin1String("999"));
}

void TFrm_IncluirEvento::DBComboBox_TipoFaltaExit()
{
    // Forms 1 to 3 name a base for the discount and keep the value locked; 9 opens it.
    DBEdit_ValFalta->setEnabled(DBComboBox_TipoFalta->currentText().startsWith(QLatin1Char('9')));
}

void TFrm_IncluirEvento::DBEdit_PercAdiantaExit()
{
    // Called on leaving either the percentage or the value, but the percentage alone decides.
    DBEditAdiantamento->setEnabled(DBEdit_PercAdianta->text().trimmed() == QLatin1String("999"));
}

void TFrm_IncluirEvento::DBEdit_NumFaltaExit(QLineEdit *sender)
{
    // A blank stays blank and counts as 0 days on confirmation.
    const QString t = sender->text().trimmed();
    if (t.isEmpty())
        return;
    bool ok = false;
    const double dias = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // 31 to 98 are cut to 30, so 45 becomes 30; 99 and above stay as typed.
    if (ok && dias > 30 && dias < 99)
        sender->setText(QStringLiteral("30"));
}

// ---- Buttons ----

void TFrm_IncluirEvento::Bt_CancelarClick()
{
    // Nothing has to be undone: until confirmation the changes live only in the dialog's own
    // dataset.
    reject();
}

void TFrm_IncluirEvento::Sair1Click()
{
    // Goes through the button, so the menu and the button share one path.
    Bt_Cancelar->click();
}

void TFrm_IncluirEvento::Bt_IncluirClick()
{
    // Input still pending in a control must reach the row before it is posted and read below.
    krd::updateRecord(&DS_Eventos);
    // escolheForma, among others, can leave the row in edit.
    if (editando(CDS_Eventos))
        CDS_Eventos.post();
    if (CDS_Eventos.isEmpty())
        return;
    const QString codigo = texto(CDS_Eventos, "CODIGO");

    if (Tag == 1 || Tag == 2) {
        if (!m_servidor)
            return;
        ds::MemDataSet &lista = m_servidor->eventos();
        if (!lista.active())
            lista.createDataSet();
        // Altering is removing and adding again. The row removed is the current one, so the list
        // must still be standing on the event that was opened.
        if (Tag == 2 && !lista.isEmpty())
            lista.remove();

        lista.append();
        for (const char *campo : kColunasEvento)
            grava(lista, campo, CDS_Eventos.fieldByName(QLatin1String(campo))->value());
        // Replaces the QTD just copied, because the days and hours edits never write to
        // CDS_Eventos.
        if (codigo == QLatin1String(krd::CodigoItemFixo::Faltas)) {
            // Days and hours travel as one quantity: 2 days and 4 hours are 2,004.
            grava(lista, "QTD", inteiro(Edit_NumFaltasDias) + inteiro(Edit_NumFaltasHoras) / 1000.0);
        }
        QWidget *aba = PageControl1->currentWidget();
        // 99 days is the code for a typed salary value, and such an event is marked with form 1.
        if (aba == TS_Base && krd::floatToStr(numero(lista, "QTD")) == QLatin1String("99"))
            grava(lista, "FORMA_CALC", QStringLiteral("1"));
        // Only the two tabs with a multiplier get one; on the others VALOR goes out as typed.
        const krd::DBEdit *multiplicador = aba == TS_TempVal   ? DBEdit10
                                           : aba == TS_PermVal ? DBEdit13
                                                               : nullptr;
        if (multiplicador) {
            const QString t = multiplicador->text().trimmed();
            // Quantity and value are read from the dialog's row, where VALOR is still per unit:
            // 100 with 3 gives 300 in the list. A blank or zero multiplier leaves the value alone
            // instead of wiping it out.
            const double n = numero(CDS_Eventos, "QTD");
            if (!t.isEmpty() && t != QLatin1String("0") && n != 0)
                grava(lista, "VALOR", numero(CDS_Eventos, "VALOR") * n);
        }
        lista.post();

        // The event must be posted before this call, because the net pay tested next is the result
        // of the calculation with it included.
        m_servidor->SpeedButton2Click();
        if (numero(m_servidor->bases(), "CALC_VALORLIQUIDO") < 0) {
            krd::Mensagem(
                4, QStringLiteral(
                       "O Cálculo da folha gerou um valor de líquido negativo!!! Atualização cancelada"));
            // After the cancellation the flow goes on: the list is announced as changed and the
            // dialog closes as accepted.
            m_servidor->Bt_CancelarEventoClick();
        }
        // The calculation or the cancellation may have moved the list, so the event is found again
        // by its code, taken from the dialog's row at the start.
        lista.locate(QStringLiteral("CODIGO"), codigo);
        m_servidor->eventosAlterados();
    } else if (Tag == 4) {
        // INSS already paid at another source: the amount goes into the totals and the servant is recomputed.
        if (!m_servidor)
            return;
        ds::MemDataSet &bases = m_servidor->bases();
        if (!bases.active())
            bases.createDataSet();
        // The totals are kept in a single row here: it is created the first time and edited
        // afterwards.
        if (bases.isEmpty())
            bases.append();
        else
            bases.edit();
        // The amount replaces the earlier one and is not added to it: 200 followed by 150 leaves
        // 150.
        grava(bases, "INSS_OutraFonte", numero(CDS_Eventos, "VALOR"));
        bases.post();
        m_servidor->SpeedButton2Click();
        m_servidor->eventosAlterados();
    } else if (Tag == 3 && Selecao) {
        // The edits are found by object name, so renaming one in the selection window breaks the
        // link silently: a name not found is skipped.
        auto escreve = [&](const char *nome, const QString &valor) {
            if (auto *e = Selecao->findChild<QLineEdit *>(QLatin1String(nome)))
                e->setText(valor);
        };
        escreve("EditProcEventoCodigo", codigo);
        escreve("EditProcEventoDesc", texto(CDS_Eventos, "DESCRICAO"));
        // The value carries two fixed decimals, while the quantity, time and percentage below are
        // written without padding, so 3 stays "3".
        escreve("EditProcEventoValor", krd::formatFloat(u"0.00", numero(CDS_Eventos, "VALOR")));
        escreve("EditProcEventoQtd", krd::floatToStr(numero(CDS_Eventos, "QTD")));
        escreve("EditProcEventoTemp", krd::floatToStr(numero(CDS_Eventos, "TEMPO")));
        escreve("EditProcEventoPerc", krd::floatToStr(numero(CDS_Eventos, "PERC")));
    }
    // Reached by any Tag once the delivery is done, and also by Tag 3 without a Selecao; the early
    // returns above leave the dialog open.
    accept();
}
