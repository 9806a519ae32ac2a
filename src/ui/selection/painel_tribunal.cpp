/*
 * Edits the options of two report kinds and copies them into the selection state. mostraPara picks
 * the visible group from the kind. The column definitions live in a dataset of DM_FILTRO, not in
 * the grid: the buttons and cell edits change the dataset, and atualizaCampos then rebuilds the
 * grid from it. Grid row n stands for record n + 1, a link that deleting, editing and refilling
 * share. preenche reads the dataset and the remaining controls into the state.
 */
#include "ui/selection/painel_tribunal.h"

#include "data/dm_filtro.h"
#include "registry/frm_proventos.h"
#include "reports/anual_eventos.h"
#include "reports/rel_flex.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rep = krd::reports;
namespace sel = krd::selection;

namespace {

// Names a freshly created widget and returns it with its own type, so that creation, naming and
// assignment fit in one expression.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The servant's columns the listing offers: caption, column, width, kind, mask.
struct CampoFixo {
    // The caption is UTF-8 text with accents and is read with fromUtf8, as is the mask; the column
    // name and the kind are plain ASCII and are read as Latin-1.
    const char *titulo, *nome;
    int tamanho;
    const char *tipo, *formato;
};
// The combo box is filled from this table in this order, and its current index is used directly as
// the index here. Sorting or filtering the combo alone would add the wrong column.
const CampoFixo kCampos[] = {
    {"MATRÍCULA", "MATRICULA", 8, "S", ""},
    {"NOME", "NOME", 35, "S", ""},
    {"LOTAÇÃO", "LOTACAO", 35, "S", ""},
    {"ESCOLA", "CODESC", 30, "S", ""},
    {"CARGO", "FUNCAO", 30, "S", ""},
    {"CARGO II", "FUNCAO2", 30, "S", ""},
    {"VÍNCULO", "SISTEMA", 20, "S", ""},
    {"C.P.F.", "CPF", 14, "S", "000\\.000\\.000\\-00;0;_"},
    {"PIS/PASEP", "PISPASEP", 11, "S", ""},
    {"SEXO", "SEXO", 11, "S", ""},
    {"ESTADO CIVIL", "ESTCIVIL", 13, "S", ""},
    {"GRAU DE INSTRUÇÃO", "GRINSTR", 21, "S", ""},
    {"BRASILEIRO", "BRASILEIRO", 15, "S", ""},
    {"ADMISSÃO", "DTADMISSAO", 10, "D", ""},
    {"NASCIMENTO", "DTNASC", 10, "D", ""},
    {"SALÁRIO", "SALARIO", 15, "F", ""},
    {"SALÁRIO BRUTO", "SALBRUTO", 15, "F", ""},
    {"TOTAL DE DESCONTOS", "TOTDESC", 15, "F", ""},
    {"REMUNERAÇÃO TOTAL", "REMUNTOT", 15, "F", ""},
    {"LÍQUIDO", "LIQUIDO", 15, "F", ""},
    {"INSS", "INSS", 15, "F", ""},
    {"IRRF", "IRRF", 15, "F", ""},
    {"HORAS EXTRAS", "NUMEXTRAS", 15, "N", ""},
    {"ADICIONAL NOTURNO", "NUMADNOT", 15, "N", ""},
    {"FALTAS", "NUMFALTAS", 15, "N", ""},
    {"DIAS", "DIAS", 15, "N", ""},
};

// Grid column numbers. They must follow the order of the header labels and of the values listed in
// atualizaCampos, since alteraCampo uses them to decide which field an edited cell belongs to.
enum Coluna { Titulo, Campo, Tamanho, Tipo, Totaliza };

// Gives the dataset of column definitions, creating it on first use so that callers can walk or
// append to it at once. The result is null while DM_FILTRO does not exist, and the callers test
// for that.
ds::MemDataSet *definicoes()
{
    if (!DM_FILTRO)
        return nullptr;
    ds::MemDataSet &c = DM_FILTRO->CDS_Campos_Personalizados;
    if (!c.active())
        c.createDataSet();
    return &c;
}

QString texto(ds::DataSet &d, const char *campo)
{
    return d.fieldByName(QLatin1String(campo))->asString();
}

} // namespace

PainelTribunal::PainelTribunal(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PainelTribunal"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelColunas = nomeado(new QGroupBox(QStringLiteral("Colunas da listagem"), this), "PanelColunas");
    auto *fc = new QVBoxLayout(PanelColunas);
    GridCampos = nomeado(new QTableWidget(0, 5, PanelColunas), "GridCampos");
    GridCampos->setHorizontalHeaderLabels({QStringLiteral("Título"), QStringLiteral("Campo"), QStringLiteral("Tamanho"),
                                           QStringLiteral("Tipo"), QStringLiteral("Totaliza (S/N)")});
    GridCampos->horizontalHeader()->setSectionResizeMode(Titulo, QHeaderView::Stretch);
    GridCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCampos->setMinimumHeight(140);
    fc->addWidget(GridCampos);
    auto *botoes = new QHBoxLayout;
    ComboBoxCampo = nomeado(new QComboBox(PanelColunas), "ComboBoxCampo");
    // The entries go in with the table's own order, which keeps the combo's index valid as an
    // index of kCampos.
    for (const CampoFixo &c : kCampos)
        ComboBoxCampo->addItem(QString::fromUtf8(c.titulo));
    SBIncluirCampo = nomeado(new QPushButton(QStringLiteral("Incluir campo"), PanelColunas), "SBIncluirCampo");
    SBIncluirEvento = nomeado(new QPushButton(QStringLiteral("Incluir evento..."), PanelColunas), "SBIncluirEvento");
    SBExcluirCampo = nomeado(new QPushButton(QStringLiteral("Excluir coluna"), PanelColunas), "SBExcluirCampo");
    botoes->addWidget(ComboBoxCampo, 1);
    botoes->addWidget(SBIncluirCampo);
    botoes->addWidget(SBIncluirEvento);
    botoes->addWidget(SBExcluirCampo);
    fc->addLayout(botoes);
    auto *opcoes = new QFormLayout;
    RadioGroupAgrup = nomeado(new QComboBox(PanelColunas), "RadioGroupAgrup");
    RadioGroupAgrup->addItems({QStringLiteral("Por lotação"), QStringLiteral("Por escola"), QStringLiteral("Geral")});
    CheckBoxExcel = nomeado(new QCheckBox(QStringLiteral("Gerar também a planilha"), PanelColunas), "CheckBoxExcel");
    opcoes->addRow(QStringLiteral("Agrupamento"), RadioGroupAgrup);
    opcoes->addRow(QString(), CheckBoxExcel);
    fc->addLayout(opcoes);
    layout->addWidget(PanelColunas);

    PanelEvAnuais = nomeado(new QGroupBox(QStringLiteral("Eventos anuais"), this), "PanelEvAnuais");
    auto *fe = new QFormLayout(PanelEvAnuais);
    EditEventos_EvAnuais = nomeado(new QLineEdit(PanelEvAnuais), "EditEventos_EvAnuais");
    EditEventos_EvAnuais->setReadOnly(true);
    EditEventos_EvAnuais->setMaximumWidth(60);
    LabelNome_EventosAnuais = nomeado(new QLabel(PanelEvAnuais), "LabelNome_EventosAnuais");
    SBEvento_EvAnuais = nomeado(new QPushButton(QStringLiteral("Escolher evento..."), PanelEvAnuais), "SBEvento_EvAnuais");
    auto *linhaEvento = new QHBoxLayout;
    linhaEvento->addWidget(EditEventos_EvAnuais);
    linhaEvento->addWidget(LabelNome_EventosAnuais, 1);
    linhaEvento->addWidget(SBEvento_EvAnuais);
    CheckBoxAssGest_EvAnuais = nomeado(new QCheckBox(QStringLiteral("Imprimir as assinaturas dos gestores"), PanelEvAnuais),
                                       "CheckBoxAssGest_EvAnuais");
    fe->addRow(QStringLiteral("Evento"), linhaEvento);
    fe->addRow(QString(), CheckBoxAssGest_EvAnuais);
    layout->addWidget(PanelEvAnuais);

    // The early return leaves just the inner action, so the grid is refreshed even when nothing
    // was added. COD and TOTALIZADOR are not set here; a blank COD is what makes atualizaCampos
    // show the column's name instead of an event.
    connect(SBIncluirCampo, &QPushButton::clicked, this, [this] {
        krd::runAction([this] {
            ds::MemDataSet *d = definicoes();
            const int i = ComboBoxCampo->currentIndex();
            if (!d || i < 0)
                return;
            const CampoFixo &c = kCampos[i];
            d->append();
            d->fieldByName(QStringLiteral("CAMPO"))->setValue(QString::fromUtf8(c.titulo));
            d->fieldByName(QStringLiteral("NOME_CAMPO"))->setValue(QLatin1String(c.nome));
            d->fieldByName(QStringLiteral("TAMANHO"))->setValue(c.tamanho);
            d->fieldByName(QStringLiteral("TIPO"))->setValue(QLatin1String(c.tipo));
            d->fieldByName(QStringLiteral("FORMATO"))->setValue(QString::fromUtf8(c.formato));
            d->post();
        });
        atualizaCampos();
    });
    connect(SBIncluirEvento, &QPushButton::clicked, this, [this] {
        krd::runAction([this] {
            // The picker adds the chosen event as a column (an amount of 30 characters).
            TFrm_Proventos picker(window());
            picker.exec();
        });
        // The picker works on the dataset, not on the grid, so the grid has to be read again once
        // it closes.
        atualizaCampos();
    });
    connect(SBExcluirCampo, &QPushButton::clicked, this, [this] {
        krd::runAction([this] {
            ds::MemDataSet *d = definicoes();
            const int linha = GridCampos->currentRow();
            // currentRow is -1 when no row is current, and the upper bound guards against a row
            // without a record.
            if (!d || linha < 0 || linha >= d->recordCount())
                return;
            // Records count from 1 and grid rows from 0: row 0 is record 1.
            d->setRecNo(linha + 1);
            d->remove();
        });
        atualizaCampos();
    });
    connect(GridCampos, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        // Filling the grid also raises cellChanged. Without this test each cell placed by
        // atualizaCampos would be written back to the dataset and would start another refill.
        if (!m_atualizando)
            alteraCampo(linha, coluna);
    });
    connect(SBEvento_EvAnuais, &QPushButton::clicked, this, [this] {
        krd::runAction([this] {
            // The picker writes the chosen event into EditEventos_EvAnuais and its name beside it.
            TFrm_Proventos picker(window());
            picker.exec();
        });
    });
}

// The grid is refilled when the listing's group appears, which picks up columns added to the
// dataset while the panel showed something else.
void PainelTribunal::mostraPara(const QString &tipo)
{
    const bool flex = tipo == QLatin1String(rep::kFlexKind), anual = tipo == QLatin1String(rep::kAnualEventosKind);
    setVisible(flex || anual);
    PanelColunas->setVisible(flex);
    PanelEvAnuais->setVisible(anual);
    if (flex)
        atualizaCampos();
}

// Rebuilds the grid from the dataset, with m_atualizando set so that the cells placed here are not
// taken for the operator's edits. Rows are inserted in record order, which keeps row n on record n
// + 1.
void PainelTribunal::atualizaCampos()
{
    m_atualizando = true;
    GridCampos->setRowCount(0);
    if (ds::MemDataSet *d = definicoes()) {
        int linha = 0;
        for (d->first(); !d->eof(); d->next(), ++linha) {
            GridCampos->insertRow(linha);
            // A column with an event code is shown by that code, so COD 012 reads "Evento 012";
            // the others show their field name.
            const QString nome = texto(*d, "COD").trimmed().isEmpty() ? texto(*d, "NOME_CAMPO")
                                                                       : QStringLiteral("Evento ") + texto(*d, "COD");
            const QStringList valores = {texto(*d, "CAMPO"), nome, texto(*d, "TAMANHO"), texto(*d, "TIPO"),
                                         texto(*d, "TOTALIZADOR")};
            for (int c = 0; c < valores.size(); ++c) {
                auto *item = new QTableWidgetItem(valores[c]);
                // These two cells are read-only because alteraCampo has no field to write for
                // them.
                if (c == Campo || c == Tipo)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                GridCampos->setItem(linha, c, item);
            }
        }
    }
    m_atualizando = false;
}

// Writes one edited cell to its record and reloads the grid, so the operator sees the value as it
// was stored, not as it was typed.
void PainelTribunal::alteraCampo(int linha, int coluna)
{
    ds::MemDataSet *d = definicoes();
    if (!d || linha >= d->recordCount())
        return;
    // The text is copied before the refill at the end, which deletes the cell's item.
    const QString valor = GridCampos->item(linha, coluna)->text().trimmed();
    krd::runAction([&] {
        d->setRecNo(linha + 1);
        d->edit();
        try {
            if (coluna == Titulo)
                d->fieldByName(QStringLiteral("CAMPO"))->setValue(valor);
            else if (coluna == Tamanho)
                d->fieldByName(QStringLiteral("TAMANHO"))->setValue(qMax(1, valor.toInt()));
            else if (coluna == Totaliza)
                d->fieldByName(QStringLiteral("TOTALIZADOR"))->setValue(valor.toUpper() == QLatin1String("S")
                                                                             ? QStringLiteral("S")
                                                                             : QStringLiteral("N"));
            d->post();
        } catch (...) {
            d->cancel(); // a refused value leaves the column as it was
            throw;
        }
    });
    atualizaCampos();
}

// Copies the panel into the state. The list is cleared first so that a second call does not repeat
// the columns, and the walk moves the dataset's current record although the method is const.
// Without a dataset the list stays empty and the other options are still copied.
void PainelTribunal::preenche(sel::SelectionState &e) const
{
    e.listagens.CamposPersonalizados.clear();
    if (ds::MemDataSet *d = definicoes())
        for (d->first(); !d->eof(); d->next()) {
            sel::ColunaPersonalizada c;
            c.COD = texto(*d, "COD");
            c.CAMPO = texto(*d, "CAMPO");
            c.NOME_CAMPO = texto(*d, "NOME_CAMPO");
            c.TAMANHO = d->fieldByName(QStringLiteral("TAMANHO"))->asInteger();
            c.TIPO = texto(*d, "TIPO");
            c.FORMATO = texto(*d, "FORMATO");
            c.TOTALIZADOR = texto(*d, "TOTALIZADOR");
            e.listagens.CamposPersonalizados.push_back(c);
        }
    // The index follows the order of the combo's entries: 0 by lotação, 1 by escola, 2 for Geral.
    e.listagens.RadioGroupAgrup = RadioGroupAgrup->currentIndex();
    e.listagens.ExportarExcel = CheckBoxExcel->isChecked();
    e.listagens.EditEventos_EvAnuais = EditEventos_EvAnuais->text();
    e.listagens.CheckBoxAssGest_EvAnuais = CheckBoxAssGest_EvAnuais->isChecked();
}
