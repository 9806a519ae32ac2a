#include "ui/settings/frm_vinculo.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "ui/base/run_action.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

TFrm_Vinculo *Frm_Vinculo = nullptr;

namespace {

const QString kDonoConfiguracao = QStringLiteral("Frm_ConfImpressao");
const QString kDonoFolha = QStringLiteral("Frm_Folha");
const QString kDonoSelecao = QStringLiteral("Frm_SelecaoRelatorios");

struct Categoria {
    const char *chave;
    const char *controle; // edit of the settings window
    const char *lista;    // the category's own list among ListasOutrasCategorias ("" none)
};

// CategoriaVinculo keys of the settings window.
const std::vector<Categoria> &categorias()
{
    static const std::vector<Categoria> c = {
        {"GA", "ed_ATIVO", "ATIVO"},
        {"GP", "ed_PENSIONISTA", "PENSIONISTA"},
        {"GI", "ed_INATIVO", "INATIVO"},
        {"CALC_ATU_E", "MaskEditVinculoCALC_ATU_E", "ESTATUTÁRIO"},
        {"CALC_ATU_C", "MaskEditVinculoCALC_ATU_C", "CELETISTA"},
        {"CALC_ATU_ME", "MaskEditVinculoCALC_ATU_ME", "M. ELETIVO"},
        {"CALC_ATU_COM", "MaskEditVinculoCALC_ATU_COM", "COMISSIONADO"},
        {"A", "EditEfetivo_Econtas", "EFETIVO"},
        {"V", "EditEfetivo_Econtas", ""},
        {"C", "EditComis_Econtas", "COMISSIONADO"},
        {"I", "EditInativo_Econtas", "INATIVO"},
        {"P", "EditPensionista_Econtas", "PENSIONISTA"},
        {"TCV", "EditTemporarioCV_Econtas", "TEMP. C/VÍNCULO"},
        {"TSV", "EditTemporarioSV_Econtas", "TEMP. S/VÍNCULO"},
        {"GFIP_CEL", "Ed_Celetista", "CELETISTA"},
        {"GFIP_PRES", "Ed_Prestador", "PRESTADOR"},
        {"GFIP_AGE", "Ed_Agente", "AGENTE POLITICO"},
        {"GFIP_COM", "Ed_Comissionado", "COMISSIONADO"},
        {"GFIP_EFE", "Ed_Efetivo", "EFETIVO"},
        {"GFIP_DEMAIS", "Ed_DemaisAg", ""},
        {"GFIP_TRANSP", "Ed_TranspAutonomo", ""},
        {"MANAD_EFETIVO_ESTATUTARIO", "Ed_EfetivoManad", "EFETIVO"},
        {"MANAD_EFETIVO_CELETISTA", "Ed_CelatistaManad", "CELETISTA"},
        {"MANAD_COMISSIONADO", "Ed_ComissionadoManad", "COMISSIONADO"},
        {"MANAD_AGENTE_POLITICO", "Ed_AgPoliticoManad", "AGENTE POLITICO"},
        {"MANAD_OUTROS_AGENTES", "Ed_OutrosVinculos", "OUTROS VINCULOS"},
        {"RAIS_CEL", "Ed_CeletistaRAIS", "CELETISTA"},
        {"RAIS_EFETIVO_INSS", "Ed_EfetivoINSSRAIS", "ESTATUTARIO INSS"},
        {"RAIS_EFETIVO_PREV", "Ed_EfetivoPREVRAIS", "ESTATUTARIO PREV. MUN."},
        {"RAIS_COMISSIONADO", "Ed_ComissionadoRAIS", "COMISSIONADO"},
        {"RAIS_CONTRATADO", "Ed_ContratadoRAIS", "CONTRATADO"},
    };
    return c;
}

const Categoria *categoria(const QString &chave)
{
    for (const Categoria &c : categorias()) {
        if (chave == QLatin1String(c.chave))
            return &c;
    }
    return nullptr;
}

struct Busca {
    const char *lista; // key of ListasOutrasCategorias
    const char *nome;  // the category's name in the refusal
};

// The lists a tick is checked against, in order, for each family.
std::vector<Busca> buscas(int tag)
{
    const Busca ativo{"ATIVO", "ATIVO"}, pens{"PENSIONISTA", "PENSIONISTA"}, inat{"INATIVO", "INATIVO"};
    const Busca estat{"ESTATUTÁRIO", "ESTATUTÁRIO"}, celet{"CELETISTA", "CELETISTA"};
    const Busca eletivo{"M. ELETIVO", "M. ELETIVO"}, comis{"COMISSIONADO", "COMISSIONADO"};
    const Busca efet{"EFETIVO", "EFETIVO"}, tcv{"TEMP. C/VÍNCULO", "TEMP. C/VÍNCULO"};
    const Busca tsv{"TEMP. S/VÍNCULO", "TEMP. S/VÍNCULO"};
    const Busca prest{"PRESTADOR", "PRESTADOR"}, agente{"AGENTE POLITICO", "AGENTE POLITICO"};
    switch (tag) {
    case 21:
        return {pens, inat};
    case 22:
        return {ativo, inat};
    case 23:
        return {ativo, pens};
    case 24:
        return {celet, eletivo, comis};
    case 25:
        return {estat, eletivo, comis};
    case 26:
        return {estat, celet, comis};
    case 27:
        return {estat, celet, eletivo};
    case 28:
        return {comis, inat, pens, tcv, tsv};
    case 29:
        return {efet, inat, pens, tcv, tsv};
    case 30:
        return {efet, comis, pens, tcv, tsv};
    case 31:
        return {efet, comis, inat, tcv, tsv};
    case 32:
        return {efet, comis, inat, pens, tsv};
    case 33:
        return {efet, comis, inat, pens, tcv};
    case 34:
        return {celet, prest, comis, agente, efet};
    case 36:
        return {{"CELETISTA", "EFETIVO CELETISTA"},
                {"OUTROS VINCULOS", "OUTROS VINCULOS"},
                comis,
                agente,
                {"EFETIVO", "EFETIVO ESTATUTARIO"}};
    case 37:
        return {celet,
                comis,
                {"ESTATUTARIO INSS", "ESTATUTARIO INSS"},
                {"ESTATUTARIO PREV. MUN.", "ESTATUTARIO PREV. MUN."},
                {"CONTRATADO", "CONTRATADO"}};
    default:
        return {};
    }
}

// NOMEVINC1..9 of the entity register; the main window's list when the register cannot be read.
QStringList nomesDosVinculos()
{
    QStringList nomes;
    if (!Frm_Principal)
        return nomes;
    const QString pasta = Frm_Principal->PastaDados();
    const QString caminho =
        pasta.isEmpty() ? QString() : xbase::resolvePath(pasta, QStringLiteral("KRDD9903.DBF"));
    if (!caminho.isEmpty() && xbase::Table::exists(caminho)) {
        auto tabela = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= tabela->recordCount(); ++r) {
            if (tabela->isDeleted(r))
                continue;
            for (int n = 1; n <= 9; ++n) {
                const int f = tabela->fieldIndex(QStringLiteral("NOMEVINC%1").arg(n));
                nomes.append(f >= 0 ? tabela->value(r, f).toString().trimmed() : QString());
            }
            return nomes;
        }
    }
    return Frm_Principal->ListaVinculos;
}

QLineEdit *edit(QWidget *dono, const QString &nome)
{
    return dono ? dono->findChild<QLineEdit *>(nome) : nullptr;
}

void substitui(QLineEdit *e, const QString &texto)
{
    if (!e)
        return;
    e->clear();
    e->setText(texto);
}

} // namespace

QString ControleDaCategoria(const QString &chave)
{
    const Categoria *c = categoria(chave);
    return c ? QString::fromLatin1(c->controle) : QString();
}

TFrm_Vinculo::TFrm_Vinculo(QWidget *dono) : TFrm_Pai(dono), m_dono(dono)
{
    setObjectName(QStringLiteral("Frm_Vinculo"));
    setAttribute(Qt::WA_DeleteOnClose);
    montaTela();
}

TFrm_Vinculo::~TFrm_Vinculo()
{
    if (Frm_Vinculo == this)
        Frm_Vinculo = nullptr;
}

TFrm_Vinculo *TFrm_Vinculo::instancia(QWidget *dono)
{
    if (!Frm_Vinculo)
        Frm_Vinculo = new TFrm_Vinculo(dono);
    return Frm_Vinculo;
}

void TFrm_Vinculo::mostra()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

void TFrm_Vinculo::montaTela()
{
    setWindowTitle(QStringLiteral("Vínculos"));
    resize(486, 302);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    BitBtn1 = new QPushButton(QStringLiteral("&Selecionar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Fechar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckListBox1);
    layout->addLayout(botoes);

    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_porCodigo || item->checkState() != Qt::Checked)
            return;
        const int linha = CheckListBox1->row(item);
        CheckListBox1->setCurrentRow(linha);
        krd::runAction([&] { CheckListBox1ClickCheck(linha); });
    });
    krd::noAutoDefault(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn2Click(); }); });
}

void TFrm_Vinculo::marca(int item, bool marcado)
{
    QListWidgetItem *it = CheckListBox1->item(item);
    if (!it)
        return;
    m_porCodigo = true;
    it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_porCodigo = false;
}

void TFrm_Vinculo::FormShow()
{
    const QStringList nomes = nomesDosVinculos();
    m_porCodigo = true;
    CheckListBox1->clear();
    for (int n = 1; n <= 9; ++n) {
        const QString nome = n - 1 < nomes.size() ? nomes[n - 1].trimmed() : QString();
        auto *item = new QListWidgetItem(
            QStringLiteral("%1 - %2").arg(n).arg(nome.isEmpty() ? QStringLiteral("Não utilizado") : nome),
            CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_porCodigo = false;
    if (m_dono && m_dono->objectName() == kDonoSelecao) {
        const QLineEdit *filtro = edit(m_dono, QStringLiteral("EditVinculo"));
        const QString texto = filtro ? filtro->text() : QString();
        if (!texto.isEmpty()) {
            VinculosEscolhidos = texto;
            for (QChar c : texto) {
                if (c >= u'1' && c <= u'9')
                    marca(c.unicode() - u'1', true);
            }
        }
    }
}

void TFrm_Vinculo::CheckListBox1ClickCheck(int item)
{
    QListWidgetItem *it = CheckListBox1->item(item);
    if (!it)
        return;
    const QString texto = it->text();
    if (texto.mid(4, 13) == QStringLiteral("Não utilizado")) {
        marca(item, false);
        krd::Mensagem(3, QStringLiteral("Este VÍNCULO não pode ser utilizado"));
        return;
    }
    const QChar digito = texto.isEmpty() ? QChar() : texto[0];
    const Categoria *propria = categoria(ChaveCategoria);
    for (const Busca &b : buscas(Tag)) {
        const QString lista = QString::fromUtf8(b.lista);
        // The category being edited may hold its own bonds again.
        if (propria && lista == QString::fromUtf8(propria->lista))
            continue;
        if (ListasOutrasCategorias.value(lista).contains(digito)) {
            marca(item, false);
            krd::Mensagem(3, QStringLiteral("Este VÍNCULO Já foi utilizado para o ") +
                                 QString::fromUtf8(b.nome));
            return;
        }
    }
    if (Tag == 35) {
        int marcados = 0;
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            if (CheckListBox1->item(i)->checkState() != Qt::Checked)
                continue;
            if (++marcados == 2) {
                marca(i, false);
                krd::Mensagem(3, QStringLiteral("Já existe um VÍNCULO selecionado"));
                return;
            }
        }
    }
}

void TFrm_Vinculo::BitBtn1Click()
{
    QString lista;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *it = CheckListBox1->item(i);
        if (it->checkState() == Qt::Checked && !it->text().isEmpty())
            lista += it->text()[0];
    }
    if (lista.size() > 8) {
        krd::Mensagem(3, QStringLiteral("Todos os Ítens estão Selecionados"));
        return;
    }
    VinculosEscolhidos = lista;
    entrega(lista);
    close();
}

void TFrm_Vinculo::entrega(const QString &lista)
{
    if (!m_dono)
        return;
    const QString nomeDono = m_dono->objectName();
    if (nomeDono == kDonoConfiguracao) {
        substitui(edit(m_dono, ControleDaCategoria(ChaveCategoria)), lista);
    } else if (nomeDono == kDonoFolha) {
        static const QMap<QString, QString> daFolha = {
            {QStringLiteral("I"), QStringLiteral("EditVinculo")},
            {QStringLiteral("GA"), QStringLiteral("ed_ATIVO")},
            {QStringLiteral("GP"), QStringLiteral("ed_PENSIONISTA")},
            {QStringLiteral("GI"), QStringLiteral("ed_INATIVO")},
        };
        if (daFolha.contains(ChaveCategoria))
            substitui(edit(m_dono, daFolha.value(ChaveCategoria)), lista);
    } else if (nomeDono == kDonoSelecao) {
        if (Tag == 99) {
            const QWidget *ativo = m_dono->focusWidget();
            if (ativo && ativo->objectName() == QStringLiteral("ComboBox_Field"))
                substitui(edit(m_dono, QStringLiteral("ED_VALOR")), lista);
        } else if (lista != m_dono->property("VinculoFiltroAnterior").toString()) {
            substitui(edit(m_dono, QStringLiteral("EditVinculo")), lista);
        }
        QMetaObject::invokeMethod(m_dono, "VerificarPes");
    }
}

void TFrm_Vinculo::BitBtn2Click()
{
    if (m_dono && m_dono->objectName() == kDonoSelecao) {
        if (QLineEdit *e = edit(m_dono, QStringLiteral("EditVinculo")))
            e->setText(m_dono->property("VinculoFiltroAnterior").toString());
    }
    close();
}

void TFrm_Vinculo::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    krd::runAction([this] { FormShow(); });
}

void TFrm_Vinculo::closeEvent(QCloseEvent *event)
{
    if (Frm_Vinculo == this)
        Frm_Vinculo = nullptr;
    // Not the dialog's own close handling: it would reject, and reject closes.
    QWidget::closeEvent(event);
}

void TFrm_Vinculo::reject()
{
    close();
}

void TFrm_Vinculo::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && CheckListBox1->hasFocus()) {
        krd::runAction([this] { BitBtn1Click(); });
        return;
    }
    TFrm_Pai::keyPressEvent(event);
}
