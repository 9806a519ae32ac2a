/*
 * Search dialogs for departments, positions, occupations and servants, built on one shared dialog
 * that is driven by a DescricaoPesquisa. The description supplies the table, columns and search
 * fields; from it MontaPesquisa builds the query of the search page and carregaLista the ordered
 * list of the approximate page, and both run through abre on the one query behind the grid.
 * Choosing a row goes through entregaSelecao, which puts the key in Localizada and which some
 * dialogs extend to fill other windows. instalaLocalizadores must run before other windows can
 * open the searches through localizadores().
 */
#include "registry/localizar_registros.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "registry/cadpessoal_regras.h"
#include "registry/frm_cadpessoal.h"
#include "registry/localizadores.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>

namespace krd {

namespace {

// The same character is spelled out as ESCAPE '!' in MontaPesquisa and in the departments'
// restricaoLista; the three must change together.
constexpr QChar kEscape = u'!';

// Puts the escape before LIKE wildcards and before the escape itself, so typed text matches
// literally: "10%_A!" becomes "10!%!_A!!".
QString escapaLike(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        if (c == u'%' || c == u'_' || c == kEscape)
            r += kEscape;
        r += c;
    }
    return r;
}

// Takes the part before the first dot as the table alias: "KRDDXX06.MMM" gives KRDDXX06.
QString alias(const QString &tabela)
{
    return tabela.section(u'.', 0, 0);
}

} // namespace

QString PadraoContem(const QString &texto)
{
    // Upper case pairs with the Upper() that MontaPesquisa puts around columns that are not codes:
    // "ana" becomes "%ANA%".
    return QStringLiteral("%") + escapaLike(texto.toUpper()) + QStringLiteral("%");
}

QString PadraoInicio(const QString &texto)
{
    // Unlike PadraoContem, this keeps the letter case and anchors the text at the start: "012"
    // becomes "012%".
    return escapaLike(texto) + QStringLiteral("%");
}

// Joins one condition per filled text with AND; with no text filled the query lists the whole
// table. For the servants' search with just "silva" in the name, the second field, it yields WHERE
// ( Upper(NOME) Like :P2 ESCAPE '!' ) ORDER BY NOME, with P2 bound to "%SILVA%".
Consulta MontaPesquisa(const DescricaoPesquisa &d, const QStringList &textos)
{
    Consulta c;
    c.sql = QStringLiteral("SELECT ") + d.colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"") +
            d.tabela + QStringLiteral("\" ") + alias(d.tabela);
    // Texts are paired with fields by position, so the caller must pass them in the order of
    // d.campos; the shorter of the two lists ends the loop.
    for (int i = 0; i < d.campos.size() && i < textos.size(); ++i) {
        if (textos[i].isEmpty())
            continue;
        const CampoPesquisa &campo = d.campos[i];
        // Numbered by field position and not by condition, so skipped fields leave gaps but names
        // stay unique.
        const QString nome = QStringLiteral("P%1").arg(i + 1);
        // Typed text is bound as a parameter and never enters the SQL, so it cannot disturb this
        // test for an earlier condition.
        c.sql +=
            c.sql.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND ( ") : QStringLiteral(" WHERE ( ");
        // A code typed to its full width is compared for equality. With a width of 8, eight
        // characters look for that one registration, while seven fall through to the Like search
        // below.
        if (campo.codigo && campo.largura > 0 && textos[i].size() == campo.largura) {
            c.sql += campo.coluna + QStringLiteral(" = :") + nome + QStringLiteral(" )");
            c.parametros.append({nome, textos[i].toUpper()});
            continue;
        }
        c.sql += campo.codigo ? campo.coluna : QStringLiteral("Upper(") + campo.coluna + QLatin1Char(')');
        c.sql += QStringLiteral(" Like :") + nome + QStringLiteral(" ESCAPE '!' )");
        c.parametros.append({nome, PadraoContem(textos[i])});
    }
    c.sql += QStringLiteral(" ORDER BY ") + d.ordem;
    return c;
}

QString TextoContagem(const DescricaoPesquisa &d, int quantidade)
{
    // Pads with zeros to the given digits without cutting larger numbers: with 3 digits, 7 shows
    // as "007" and 1234 as "1234".
    return d.rotuloContagem + QStringLiteral("%1").arg(quantidade, d.digitosContagem, 10, QLatin1Char('0'));
}

const DescricaoPesquisa &PesquisaLotacoes()
{
    // The names in the field list become the object names of the edits, and "edNOME" stands for
    // the edit the base dialog already has; campo finds the edits by these names.
    static const DescricaoPesquisa d{QStringLiteral("KRDDXX06.MMM"),
                                     {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")},
                                     QStringLiteral("DESCRICAO"),
                                     QStringLiteral("CODIGO"),
                                     {{QStringLiteral("ed_CODIGO"), QStringLiteral("CODIGO"), true},
                                      {QStringLiteral("edNOME"), QStringLiteral("DESCRICAO"), false}},
                                     QStringLiteral("DESCRICAO"),
                                     QString::fromUtf8("Total de Lotações Localizadas: "),
                                     3};
    return d;
}

const DescricaoPesquisa &PesquisaCargos()
{
    static const DescricaoPesquisa d{QStringLiteral("KRDDXX05.MMM"),
                                     {QStringLiteral("CODIGO"), QStringLiteral("CARGO"),
                                      QStringLiteral("CBO"), QStringLiteral("SALARIO"),
                                      QStringLiteral("HORATRAB")},
                                     QStringLiteral("CARGO"),
                                     QStringLiteral("CODIGO"),
                                     {{QStringLiteral("ed_CODIGO"), QStringLiteral("CODIGO"), true},
                                      {QStringLiteral("edNOME"), QStringLiteral("CARGO"), false},
                                      {QStringLiteral("ed_CBO"), QStringLiteral("CBO"), false}},
                                     QStringLiteral("CARGO"),
                                     QStringLiteral("Total de Cargos Localizados: "),
                                     3,
                                     25,
                                     319,
                                     3,
                                     70};
    return d;
}

const DescricaoPesquisa &PesquisaCBO()
{
    // Neither field is marked as a code, so a CBO typed in part or in full is searched with Like
    // anywhere in the column.
    static const DescricaoPesquisa d{QStringLiteral("CBOTOTAL.DBF"),
                                     {QStringLiteral("*")},
                                     QStringLiteral("CARGO"),
                                     QStringLiteral("CBO"),
                                     {{QStringLiteral("edNOME"), QStringLiteral("CARGO"), false},
                                      {QStringLiteral("ed_CBO"), QStringLiteral("CBO"), false}},
                                     QStringLiteral("CARGO"),
                                     QStringLiteral("Total de CBO Localizados: "),
                                     3,
                                     25,
                                     319,
                                     6,
                                     70};
    return d;
}

const DescricaoPesquisa &PesquisaFuncionarios()
{
    // OBS and SEXO must stay among the columns, because DesenhoFuncionarios reads them to shade
    // dismissed rows and draw the sex sign. The width of 8 on the registration enables the exact
    // comparison in MontaPesquisa.
    static const DescricaoPesquisa d{QStringLiteral("KRDDXX01.MMM"),
                                     {QStringLiteral("MATRICULA"), QStringLiteral("NOME"),
                                      QStringLiteral("CPF"), QStringLiteral("PISPASEP"),
                                      QStringLiteral("DTADMISSAO"), QStringLiteral("DTNASC"),
                                      QStringLiteral("OBS"), QStringLiteral("SEXO")},
                                     QStringLiteral("NOME"),
                                     QStringLiteral("MATRICULA"),
                                     {{QStringLiteral("Ed_MATRICULA"), QStringLiteral("MATRICULA"), true, 8},
                                      {QStringLiteral("edNOME"), QStringLiteral("NOME"), false},
                                      {QStringLiteral("ed_CPF"), QStringLiteral("CPF"), false},
                                      {QStringLiteral("ed_PISPASEP"), QStringLiteral("PISPASEP"), false}},
                                     QStringLiteral("NOME"),
                                     QString::fromUtf8("Total de Funcionários Localizados: "),
                                     4,
                                     30,
                                     319,
                                     7,
                                     70};
    return d;
}

bool LinhaDemitida(const QString &obs)
{
    // Looks for the word anywhere in the remark, in capitals and without accents.
    return obs.contains(QLatin1String("DEMISSAO"));
}

} // namespace krd

namespace {

// Enter in a watched control runs an action.
class TeclaEnter : public QObject {
public:
    // The watched control is the parent, so the filter is destroyed with it and callers need not
    // keep the pointer.
    TeclaEnter(QWidget *w, std::function<void()> acao) : QObject(w), m_acao(std::move(acao))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad; both must be tested.
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        krd::runAction(m_acao);
        // Consumes the key, so that Enter does not also reach the control or a default button of
        // the dialog.
        return true;
    }

private:
    std::function<void()> m_acao;
};

// The servants' list: a dismissed servant's row on silver, and the sex sign beside the code in SEXO.
class DesenhoFuncionarios : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Null for another kind of model, in which case the cell is painted plainly.
        const auto *modelo = qobject_cast<const ds::DataSetModel *>(index.model());
        QStyleOptionViewItem opcao(option);
        // Selected rows are skipped so that the silver does not compete with the selection colour.
        if (modelo && !(option.state & QStyle::State_Selected)) {
            const int col = modelo->columnOf(QStringLiteral("OBS"));
            // OBS is read from the row being painted, whatever the column, so the whole row gets
            // the shade. It is filled before the base class paints, or it would cover the text.
            if (col >= 0 && krd::LinhaDemitida(modelo->index(index.row(), col).data().toString()))
                painter->fillRect(option.rect, QColor(0xC0, 0xC0, 0xC0));
        }
        QStyledItemDelegate::paint(painter, opcao, index);
        // Drawn after the base class so that it lies over the cell, 16 pixels in to leave room for
        // the code. "1" gives the male sign, "2" the female sign and other values none.
        if (modelo && index.column() == modelo->columnOf(QStringLiteral("SEXO"))) {
            const QString sexo = index.data().toString().trimmed();
            const QString sinal = sexo == QLatin1String("1")   ? QString(QChar(0x2642))
                                  : sexo == QLatin1String("2") ? QString(QChar(0x2640))
                                                               : QString();
            if (!sinal.isEmpty())
                painter->drawText(option.rect.adjusted(16, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, sinal);
        }
    }
};

} // namespace

// ---- The shared dialog ----

TFrm_LocalizarRegistro::TFrm_LocalizarRegistro(const krd::DescricaoPesquisa &descricao, sql::Query *consulta,
                                               QWidget *parent)
    : TFrm_LocalizarCadastro(parent), m_descricao(descricao), m_consulta(consulta)
{
    // The query may be null when the data module does not exist; the dialog can still be built,
    // and abre stops any attempt to load.
    Ds_Pesquisa->setDataSet(consulta);
    DBGrid1->setDataSource(Ds_Pesquisa);
    // The search fields: edNOME of the base and, on a row below it, the member's own edits, in the order of
    // the description.
    const auto rotuloDe = [](const QString &edit) {
        if (edit == QLatin1String("Ed_MATRICULA"))
            return QString::fromUtf8("Matrícula");
        if (edit == QLatin1String("ed_CODIGO"))
            return QString::fromUtf8("Código");
        if (edit == QLatin1String("ed_PISPASEP"))
            return QStringLiteral("PIS/PASEP");
        // The other names lose their prefix: "ed_CPF" is labelled "CPF".
        return edit.mid(3);
    };
    // Each created edit is 100 wide with a gap of 6, so they start at 8, 114 and 220; edNOME keeps
    // its own place and does not move x.
    int x = 8;
    for (const krd::CampoPesquisa &c : m_descricao.campos) {
        QLineEdit *e = nullptr;
        if (c.edit == QLatin1String("edNOME")) {
            e = edNOME;
        } else {
            auto *rotulo = new QLabel(rotuloDe(c.edit), TabSheet_Cont);
            rotulo->setGeometry(x, 50, 100, 16);
            e = new QLineEdit(TabSheet_Cont);
            e->setObjectName(c.edit);
            e->setGeometry(x, 66, 100, 22);
            x += 106;
        }
        // The order must remain that of the description, since Btn_PesquisarClick hands the texts
        // to MontaPesquisa by position.
        m_campos.append(e);
    }
    Label9->hide();
    lbNUM_REG->setGeometry(6, 4, 400, 16);
    lbNUM_REG->clear();
    // Enter in the name runs the search; the servants' dialog runs it from the registration and PIS fields.
    if (!campo(QStringLiteral("Ed_MATRICULA")))
        pesquisaComEnter(edNOME);
    // textEdited is emitted for typing and not for the clear() in carregaLista, so resetting the
    // field does not start a locate.
    connect(EditPesquisa, &QLineEdit::textEdited, this,
            [this] { krd::runAction([this] { EditPesquisaChange(); }); });
    // The typed start already moved the list to its row: Enter chooses it.
    new TeclaEnter(EditPesquisa, [this] { Btn_SelecionarClick(); });
    new TeclaEnter(DBGrid1, [this] { Btn_SelecionarClick(); });
    connect(RG_FormaPesq, &krd::RadioGroup::itemClicked, this,
            [this] { krd::runAction([this] { carregaLista(true); }); });
    // A page change before the window is visible loads nothing, because showEvent loads the list
    // itself. Returning to the page reloads without clearing the typed text.
    connect(PageControl_Pesq, &QTabWidget::currentChanged, this, [this] {
        if (PageControl_Pesq->currentWidget() == TabSheet_Aprox && isVisible())
            krd::runAction([this] { carregaLista(false); });
    });
    RG_FormaPesq->setItemIndex(0);
}

void TFrm_LocalizarRegistro::pesquisaComEnter(QLineEdit *edit)
{
    new TeclaEnter(edit, [this] { Btn_PesquisarClick(); });
}

// Returns null when the description has no edit of that name; the constructor uses this to
// recognise the servants' dialog.
QLineEdit *TFrm_LocalizarRegistro::campo(const QString &nome) const
{
    for (QLineEdit *e : m_campos)
        if (e->objectName() == nome)
            return e;
    return nullptr;
}

void TFrm_LocalizarRegistro::showEvent(QShowEvent *event)
{
    TFrm_LocalizarCadastro::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window, and must not reload the list and lose the current row.
    if (!event->spontaneous())
        krd::runAction([this] { carregaLista(m_dimensionaAoMostrar); });
}

// Both pages share this query, so each call replaces the rows that the grid showed before.
void TFrm_LocalizarRegistro::abre(const krd::Consulta &c)
{
    if (!m_consulta) // no database open
        throw krd::SilentAbort();
    // The query is closed before its text changes, and the parameters are set after setSql, since
    // their names come from the new text.
    m_consulta->closeIfActive();
    m_consulta->setSql(TDM::expandeModelos(c.sql));
    for (const auto &[nome, valor] : c.parametros)
        m_consulta->paramByName(nome).setAsString(valor);
    m_consulta->open();
}

// Loads the complete list, ordered by code when the second option is chosen and by name otherwise.
// With dimensiona it also empties the typed start and fits the edit to the chosen column.
void TFrm_LocalizarRegistro::carregaLista(bool dimensiona)
{
    const bool porCodigo = RG_FormaPesq->itemIndex() == 1;
    // At first c.sql holds just the bare condition of the dialog. It is saved and replaced by the
    // full SELECT, while c.parametros stays in place for abre to bind.
    krd::Consulta c = restricaoLista();
    const QString restricao = c.sql;
    c.sql = QStringLiteral("SELECT ") + m_descricao.colunas.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM \"") + m_descricao.tabela + QStringLiteral("\" ") +
            m_descricao.tabela.section(u'.', 0, 0);
    if (!restricao.isEmpty())
        c.sql += QStringLiteral(" WHERE ") + restricao;
    c.sql += QStringLiteral(" ORDER BY ") + (porCodigo ? m_descricao.colunaCodigo : m_descricao.colunaNome);
    abre(c);
    // Descriptions without a size for the name leave the edit as it is, typed text included.
    if (dimensiona && m_descricao.tamanhoNome > 0) {
        EditPesquisa->clear();
        EditPesquisa->setMaxLength(porCodigo ? m_descricao.tamanhoCodigo : m_descricao.tamanhoNome);
        EditPesquisa->resize(porCodigo ? m_descricao.larguraCodigo : m_descricao.larguraNome,
                             EditPesquisa->height());
    }
}

void TFrm_LocalizarRegistro::EditPesquisaChange()
{
    if (!m_consulta || !m_consulta->active()) {
        krd::Mensagem(4, QString::fromUtf8("Pesquisa não selecionada"));
        return;
    }
    if (EditPesquisa->text().isEmpty())
        return;
    // The same choice as the ordering in carregaLista, so the row found is the first match in the
    // order on screen.
    const QString coluna = RG_FormaPesq->itemIndex() == 1 ? m_descricao.colunaCodigo : m_descricao.colunaNome;
    // PartialKey matches the start of the value, so "mar" can stop at "MARIA".
    m_consulta->locate(coluna, EditPesquisa->text(), ds::CaseInsensitive | ds::PartialKey);
}

void TFrm_LocalizarRegistro::Btn_PesquisarClick()
{
    QStringList textos;
    for (QLineEdit *e : std::as_const(m_campos)) {
        QString t = e->text();
        // A lone hyphen in the registration counts as empty and adds no condition.
        if (e->objectName() == QLatin1String("Ed_MATRICULA") && t.trimmed() == QLatin1String("-"))
            t.clear();
        textos << t.trimmed();
    }
    // abre throws when there is no query, so m_consulta can be used without a test below.
    abre(krd::MontaPesquisa(m_descricao, textos));
    lbNUM_REG->setText(krd::TextoContagem(m_descricao, m_consulta->recordCount()));
    aposPesquisa();
}

// Gives an empty text when the query is missing or closed, or lacks the key column.
QString TFrm_LocalizarRegistro::chaveAtual() const
{
    const ds::Field *f = m_consulta && m_consulta->active() ? m_consulta->findField(colunaChave()) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

void TFrm_LocalizarRegistro::entregaSelecao()
{
    // Overrides call this first and then pass Localizada on.
    Localizada = chaveAtual();
}

// ---- Departments ----

TFrm_LocalizarLotacao::TFrm_LocalizarLotacao(QWidget *parent)
    : TFrm_LocalizarRegistro(krd::PesquisaLotacoes(), DM_Cad ? &DM_Cad->Qry_Auxiliar : nullptr, parent)
{
    setObjectName(QStringLiteral("Frm_LocalizarLotacao"));
    setWindowTitle(QString::fromUtf8("Localizar Lotação"));
}

// Codes ending in 000 are the secretarias and the rest their sectors. With prefix "012" the list
// takes "012001" but not "012000"; without a prefix it takes the sectors of every secretaria.
krd::Consulta TFrm_LocalizarLotacao::restricaoLista() const
{
    if (!ListarSetores)
        return {QStringLiteral("CODIGO LIKE \"%000\""), {}};
    const QString prefixo = PrefixoSecretaria.trimmed();
    if (prefixo.isEmpty())
        return {QStringLiteral("CODIGO NOT LIKE \"%000\""), {}};
    return {QStringLiteral("CODIGO NOT LIKE \"%000\" AND CODIGO LIKE :PREFIXO ESCAPE '!'"),
            {{QStringLiteral("PREFIXO"), krd::PadraoInicio(prefixo)}}};
}

// ---- Positions ----

TFrm_LocalizarCargos::TFrm_LocalizarCargos(QWidget *parent)
    : TFrm_LocalizarRegistro(krd::PesquisaCargos(), DM_Cad ? &DM_Cad->Qry_Auxiliar : nullptr, parent)
{
    setObjectName(QStringLiteral("Frm_LocalizarCargos"));
    setWindowTitle(QStringLiteral("Localizar Cargo"));
}

// ---- Occupations ----

TFrm_LocalizarCBO::TFrm_LocalizarCBO(QWidget *parent)
    : TFrm_LocalizarRegistro(krd::PesquisaCBO(), DM ? &DM->Qry_CBO : nullptr, parent)
{
    setObjectName(QStringLiteral("Frm_LocalizarCBO"));
    setWindowTitle(QStringLiteral("Localizar CBO"));
}

void TFrm_LocalizarCBO::entregaSelecao()
{
    // The key has to be taken before the query is closed at the end, because chaveAtual returns an
    // empty text for a closed query.
    TFrm_LocalizarRegistro::entregaSelecao();
    if (DM_Cad) {
        ds::Table &cargos = DM_Cad->ApolloTabCargosDOS;
        // The code goes straight into the position record only while that record is being edited
        // or inserted; otherwise the caller has just Localizada.
        const bool editando =
            cargos.active() && (cargos.state() == ds::State::Edit || cargos.state() == ds::State::Insert);
        if (editando)
            cargos.fieldByName(QStringLiteral("CBO"))->setValue(Localizada);
    }
    consulta()->closeIfActive();
}

// ---- Servants ----

TFrm_LocalizarFuncionario::TFrm_LocalizarFuncionario(QWidget *parent)
    : TFrm_LocalizarRegistro(krd::PesquisaFuncionarios(), DM_Cad ? &DM_Cad->Qry_Auxiliar : nullptr, parent)
{
    setObjectName(QStringLiteral("Frm_LocalizarFuncionario"));
    setWindowTitle(QString::fromUtf8("Localizar Funcionário"));
    // The field exists because PesquisaFuncionarios lists it; the limit equals the width that
    // triggers the exact comparison.
    campo(QStringLiteral("Ed_MATRICULA"))->setMaxLength(8);
    // Makes the first load on show also set the length and width of the typed start.
    m_dimensionaAoMostrar = true;
    // The base constructor gives edNOME no Enter action here, so these two fields are the ones
    // that start a search by Enter.
    for (const char *nome : {"Ed_MATRICULA", "ed_PISPASEP"})
        new TeclaEnter(campo(QLatin1String(nome)), [this] { completaMatriculaEPesquisa(); });
    DBGrid1->setItemDelegate(new DesenhoFuncionarios(DBGrid1));
}

void TFrm_LocalizarFuncionario::completaMatriculaEPesquisa()
{
    QLineEdit *m = campo(QStringLiteral("Ed_MATRICULA"));
    const QString t = m->text().trimmed();
    // Shorter registrations are completed and written back to the edit, because Btn_PesquisarClick
    // reads its text from there. Empty text and a lone hyphen stay as they are and do not restrict
    // the search.
    if (!t.isEmpty() && t != QLatin1String("-") && t.size() < 8)
        m->setText(krd::CompletaMatricula(t));
    Btn_PesquisarClick();
}

// Runs after each search with the query open; the list of the approximate page does not pass
// through here.
void TFrm_LocalizarFuncionario::aposPesquisa()
{
    if (ds::Field *cpf = consulta()->findField(QStringLiteral("CPF")))
        cpf->editMask = QStringLiteral("999.999.999-99;0");
}

void TFrm_LocalizarFuncionario::entregaSelecao()
{
    TFrm_LocalizarRegistro::entregaSelecao();
    // Tag tells who opened the dialog: 0 hands the registration to the personnel window if it
    // exists, 6 and 7 fill EditMAT2 or EditMAT3 of the parent window. With other values the caller
    // reads Localizada.
    if (Tag == 0) {
        if (Frm_CadPessoal)
            Frm_CadPessoal->MatriculaLocalizada = Localizada;
    } else if (Tag == 6 || Tag == 7) {
        if (QWidget *dono = parentWidget())
            if (auto *e = dono->findChild<QLineEdit *>(Tag == 6 ? QStringLiteral("EditMAT2")
                                                                : QStringLiteral("EditMAT3")))
                e->setText(Localizada);
    }
}

namespace krd {

void instalaLocalizadores()
{
    // Each function runs its dialog modally on the stack and returns a copy of Localizada, which
    // outlives the dialog. The servants' search is not among them.
    Localizadores &l = localizadores();
    l.cargo = [](QWidget *dono) {
        TFrm_LocalizarCargos busca(dono);
        busca.exec();
        return busca.Localizada;
    };
    l.cbo = [](QWidget *dono) {
        TFrm_LocalizarCBO busca(dono);
        busca.exec();
        return busca.Localizada;
    };
    l.lotacao = [](QWidget *dono, bool setores, const QString &secretaria) {
        TFrm_LocalizarLotacao busca(dono);
        // Both settings must be in place before exec, because showing the dialog already builds
        // the list from them.
        busca.ListarSetores = setores;
        busca.PrefixoSecretaria = setores ? secretaria : QString();
        busca.exec();
        return busca.Localizada;
    };
}

} // namespace krd
