/*
 * Lists a month's servants in a grid and passes the current row to the window that opened the
 * picker. The owner decides the path: the length-of-service window gets its edits filled, while
 * the selection window gets a line added to its memos. The list handlers build a statement and run
 * it through abre(), which replaces the contents of Qry_Func, the query behind the grid.
 * CondicaoAtual and m_busca keep the last condition and its searched text together, because a
 * condition naming :TEXTO cannot be opened without its value. Closing clears the global pointer at
 * once and leaves the deletion to the event loop.
 */
#include "ui/selection/frm_funcionario.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "kinds/consulta_selecao.h"
#include "platform/dataset/datasetmodel.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "registry/localizar_registros.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"
#include "ui/selection/frm_selecao_relatorios.h"
#include "ui/selection/frm_tempo_serv.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>

TFrm_Funcionario *Frm_Funcionario = nullptr;

bool linhaDemitidaRealcada(const QString &obs, bool selecionada)
{
    // The mark is looked for anywhere in OBS and in capitals only. A selected row is left out so
    // that its selection colour shows.
    return !selecionada && obs.contains(QLatin1String("DEMISSAO"));
}

namespace {

// Dismissed servants' rows on silver, unless selected.
class DelegadoDemitidos : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Columns are known by their field's name: the headers show captions.
        const auto *m = qobject_cast<const ds::DataSetModel *>(index.model());
        // With another kind of model m is null and the column -1; OBS then reads as empty, and the
        // cell is painted the ordinary way.
        const int colunaObs = m ? m->columnOf(QStringLiteral("OBS")) : -1;
        const QString obs = colunaObs >= 0 ? m->index(index.row(), colunaObs).data().toString() : QString();
        // The silver goes down before the cell is drawn, otherwise it would cover the text.
        if (linhaDemitidaRealcada(obs, option.state & QStyle::State_Selected))
            p->fillRect(option.rect, QColor(0xc0, 0xc0, 0xc0));
        const bool sexo = m && index.column() == m->columnOf(QStringLiteral("SEXO"));
        if (!sexo) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The sex column shows a sign instead of its code: male "1", female "2".
        QStyleOptionViewItem vazio(option);
        // initStyleOption() loads the cell's text into the copy; clearing it there lets the style
        // draw the background and selection without the code.
        initStyleOption(&vazio, index);
        vazio.text.clear();
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &vazio, p, w);
        const QString codigo = index.data().toString().trimmed();
        const QString sinal = codigo == QLatin1String("1")   ? QString(QChar(0x2642))
                              : codigo == QLatin1String("2") ? QString(QChar(0x2640))
                                                             : QString();
        // A code other than "1" or "2" leaves the cell blank.
        if (sinal.isEmpty())
            return;
        // The painter is shared with the cells drawn next, so the pen colour must not outlast this
        // one.
        p->save();
        p->setPen(codigo == QLatin1String("1") ? QColor(0, 0, 0xa0) : QColor(0xa0, 0, 0x50));
        p->drawText(option.rect.adjusted(16, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, sinal);
        p->restore();
    }
};

} // namespace

TFrm_Funcionario::TFrm_Funcionario(QWidget *owner)
    : TFrm_Grid(owner), Qry_Func(new sql::Query(DM ? &DM->DB_KRD : nullptr, QStringLiteral("Qry_Func")))
{
    setObjectName(QStringLiteral("Frm_Funcionario"));
    setWindowTitle(QString::fromUtf8("Funcionários"));
    // Freeing is left to done(), which calls deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The newest picker owns the global pointer; done() and the destructor clear it only while it
    // still points to their own window.
    Frm_Funcionario = this;
    EditAspas->setText(QStringLiteral("'"));
    CKMatricula = new QCheckBox(QString::fromUtf8("Por Matrícula"), Panel1);
    CKMatricula->setObjectName(QStringLiteral("CKMatricula"));
    CKMatricula->setGeometry(136, 48, 150, 18); // under the search text, clear of the buttons
    BitBtnAdd = new QPushButton(QStringLiteral("Adicionar"), Panel1);
    BitBtnAdd->setObjectName(QStringLiteral("BitBtnAdd"));
    // Three buttons in the base's column: select, add, close.
    BitBtn1->setGeometry(380, 3, 100, 21);
    BitBtnAdd->setGeometry(380, 25, 100, 21);
    BitBtn2->setGeometry(380, 47, 100, 21);
    Ds_pesquisa->setDataSet(Qry_Func);
    DBGrid1->setDataSource(Ds_pesquisa);
    // setItemDelegate() takes no ownership; the grid as parent is what frees the delegate.
    DBGrid1->setItemDelegate(new DelegadoDemitidos(DBGrid1));
    // Connects a signal to a handler without arguments and runs the handler inside
    // krd::runAction(); whatever the signal carries, such as the typed text or the index, is
    // dropped, so handlers read the widgets themselves.
    const auto liga = [this](auto *emissor, auto sinal, void (TFrm_Funcionario::*h)()) {
        connect(emissor, sinal, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(Edit1, &QLineEdit::textChanged, &TFrm_Funcionario::Edit1Change);
    // activated is sent only for the operator's own choice, so setting the index from code does
    // not reopen the list.
    liga(CBForma, &QComboBox::activated, &TFrm_Funcionario::CBFormaChange);
    liga(BitBtnPesq, &QPushButton::clicked, &TFrm_Funcionario::BitBtnPesqClick);
    liga(CKMatricula, &QCheckBox::clicked, &TFrm_Funcionario::CKMatriculaClick);
    liga(BitBtn1, &QPushButton::clicked, &TFrm_Funcionario::BitBtn1Click);
    liga(BitBtnAdd, &QPushButton::clicked, &TFrm_Funcionario::BitBtnAddClick);
    // A double click adds the servant and leaves the picker open for the next one.
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { BitBtnAddClick(); }); });
}

TFrm_Funcionario::~TFrm_Funcionario()
{
    // The data source belongs to the base class and outlives this body, so it must let go of the
    // query before the query is deleted.
    Ds_pesquisa->setDataSet(nullptr);
    delete Qry_Func;
    if (Frm_Funcionario == this)
        Frm_Funcionario = nullptr;
}

void TFrm_Funcionario::done(int result)
{
    TFrm_Grid::done(result);
    // Cleared now and not at deletion, so a new picker can be created before the event loop frees
    // this one. The destructor's own test then leaves the new picker's pointer alone.
    if (Frm_Funcionario == this)
        Frm_Funcionario = nullptr;
    deleteLater();
}

TFrm_Funcionario::Dono TFrm_Funcionario::dono() const
{
    // The owner is known by its object name alone: renaming that window's object, or opening the
    // picker without a parent, gives Dono::Outro.
    return parentWidget() && parentWidget()->objectName() == QLatin1String("Frm_Tempo_Serv")
               ? Dono::TempoServico
               : Dono::Outro;
}

void TFrm_Funcionario::showEvent(QShowEvent *event)
{
    TFrm_Grid::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; they must not rebuild the list and lose the operator's place.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

QString TFrm_Funcionario::mesDono() const
{
    // The month chosen in the owner's ComboBoxMes wins; a missing or blank box falls back to the
    // main window's month, and without a main window the result is empty.
    if (parentWidget())
        if (auto *c = parentWidget()->findChild<QComboBox *>(QStringLiteral("ComboBoxMes")))
            if (!c->currentText().trimmed().isEmpty())
                return c->currentText().trimmed();
    return Frm_Principal ? Frm_Principal->mes() : QString();
}

QString TFrm_Funcionario::arquivoPessoal(const QString &mes) const
{
    // The month serves as the file's extension: entity code "123" and month text "MAR" give
    // KRDD12301.MAR.
    return QStringLiteral("KRDD") + (Frm_Principal ? Frm_Principal->CodigoEntidade : QString()) +
           QStringLiteral("01.") + mes;
}

// The dismissal filter of the length-of-service owner, joined with a name condition (empty: none). Any other
// filter text keeps the condition as it was.
QString TFrm_Funcionario::condicaoFiltro(const QString &condicaoNome) const
{
    const QString filtro =
        Frm_Tempo_Serv && dono() == Dono::TempoServico ? Frm_Tempo_Serv->ComboBox1->currentText() : QString();
    // The null test is needed because in SQL a null OBS compared with <> is not true, which would
    // drop servants without any remark from the "Não" list.
    const QString naoDemitido = QStringLiteral("((OBS is null)or(OBS<>'DEMISSAO'))");
    const QString demitido = QStringLiteral("(OBS='DEMISSAO')");
    if (dono() == Dono::Outro || filtro == QLatin1String("Todos"))
        return condicaoNome.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicaoNome;
    // The outer parentheses hold both conditions together. A name search under "Não" gives
    // WHERE(((OBS is null)or(OBS<>'DEMISSAO'))and(NOME LIKE :TEXTO ESCAPE '!')).
    if (filtro == QString::fromUtf8("Não"))
        return condicaoNome.isEmpty() ? QStringLiteral(" WHERE") + naoDemitido
                                      : QStringLiteral(" WHERE(") + naoDemitido + QStringLiteral("and(") +
                                            condicaoNome + QStringLiteral("))");
    if (filtro == QLatin1String("Sim"))
        return condicaoNome.isEmpty() ? QStringLiteral(" WHERE") + demitido
                                      : QStringLiteral(" WHERE(") + demitido + QStringLiteral("and(") +
                                            condicaoNome + QStringLiteral("))");
    return CondicaoAtual;
}

QString TFrm_Funcionario::sqlAtual() const
{
    return Qry_Func->sql();
}

void TFrm_Funcionario::abre(const QString &texto)
{
    if (!DM) // no database open
        throw krd::SilentAbort();
    Qry_Func->closeIfActive();
    Qry_Func->setSql(texto);
    // The parameter belongs to the statement just set, so it is bound after setSql() and before
    // open(). Statements that do not name :TEXTO skip the binding.
    if (texto.contains(QLatin1String(":TEXTO")))
        Qry_Func->paramByName(QStringLiteral("TEXTO")).setAsString(krd::PadraoContem(m_busca));
    Qry_Func->open();
}

void TFrm_Funcionario::carregaCargos(const QString &mes)
{
    // Emptied before the checks, so when the month has no positions file the position comes out
    // blank instead of being taken from an earlier month.
    m_cargos.clear();
    if (!DM || !Frm_Principal)
        return;
    const QString arq = QStringLiteral("KRDD") + Frm_Principal->CodigoEntidade + QStringLiteral("05.") + mes;
    if (!krd::kinds::existeArquivo(Frm_Principal->PastaDados(), arq))
        return;
    const sql::Result r = DM->DB_KRD.select(QStringLiteral("SELECT CODIGO, CARGO FROM \"%1\" C").arg(arq));
    // Codes are trimmed here and again in campo(), so padding in either table does not spoil the
    // match. A repeated code keeps its last position.
    for (const QVariantList &l : r.rows)
        m_cargos.insert(l.value(0).toString().trimmed(), l.value(1).toString().trimmed());
}

void TFrm_Funcionario::FormShow()
{
    resize(500, 318);
    const QString mes = mesDono();
    carregaCargos(mes);
    LabelContrato->setText(QString::fromUtf8("Funcionários Mês ") + mes);
    const QString base =
        QStringLiteral("SELECT * FROM \"") + arquivoPessoal(mes) + QStringLiteral("\" PESSOAL");
    if (dono() == Dono::TempoServico) {
        CondicaoAtual = condicaoFiltro(QString());
        // The searched text is dropped only when the condition no longer names :TEXTO; a kept
        // condition still needs it in abre().
        if (!CondicaoAtual.contains(QLatin1String(":TEXTO")))
            m_busca.clear();
    }
    abre(base + CondicaoAtual + QStringLiteral(" order by nome"));
}

void TFrm_Funcionario::CBFormaChange()
{
    // Index 0 browses and reopens the list; any other entry leaves the present rows until the
    // search button is pressed.
    if (CBForma->currentIndex() == 0) {
        CKMatricula->show();
        const QString base =
            QStringLiteral("SELECT * FROM \"") + arquivoPessoal(mesDono()) + QStringLiteral("\" PESSOAL");
        abre(dono() == Dono::TempoServico ? base + QStringLiteral(" order by nome") : base);
    } else {
        CKMatricula->hide();
        // setChecked() does not emit clicked, so CKMatriculaClick() is not run and the list is not
        // reopened.
        CKMatricula->setChecked(false);
    }
}

void TFrm_Funcionario::Edit1Change()
{
    if (CBForma->currentIndex() != 0 || Edit1->text().isEmpty() || !Qry_Func->active())
        return;
    // Only moves the current row, hiding nothing: typing "mar" goes to a name beginning with
    // "MAR", since case is ignored and the start of the value is enough.
    Qry_Func->locate(CKMatricula->isChecked() ? QStringLiteral("MATRICULA") : QStringLiteral("NOME"),
                     Edit1->text(), ds::CaseInsensitive | ds::PartialKey);
}

void TFrm_Funcionario::BitBtnPesqClick()
{
    // The button works only in search mode, where names containing the text are listed; in browse
    // mode Edit1Change() already follows the typing.
    if (CBForma->currentIndex() != 1)
        return;
    // The typed text is bound (a quote or "%" is looked for as such).
    m_busca = Edit1->text();
    const QString nome = QStringLiteral("NOME LIKE :TEXTO ESCAPE '!'");
    CondicaoAtual = condicaoFiltro(nome);
    abre(QStringLiteral("SELECT * from \"") + arquivoPessoal(mesDono()) + QStringLiteral("\" PESSOAL") +
         CondicaoAtual + QStringLiteral("\n order by nome"));
}

void TFrm_Funcionario::CKMatriculaClick()
{
    // Clearing sends textChanged, but Edit1Change() ignores an empty text, so nothing is looked up
    // while the list changes order.
    Edit1->clear();
    Edit1->setFocus();
    const bool matricula = CKMatricula->isChecked();
    abre(QStringLiteral("SELECT * from \"") +
         arquivoPessoal(Frm_Principal ? Frm_Principal->mes() : QString()) +
         QStringLiteral("\" PESSOAL ORDER BY ") +
         (matricula ? QStringLiteral("MATRICULA") : QStringLiteral("NOME")));
    // The edit is already empty, so the shorter limit cuts nothing; 32767 is the usual limit of a
    // QLineEdit.
    Edit1->setMaxLength(matricula ? 8 : 32767);
}

QString TFrm_Funcionario::campo(const char *nome) const
{
    // A closed or empty query and an unknown field all give an empty string, so callers can put
    // the result straight into an edit.
    const ds::Field *f =
        Qry_Func->active() && !Qry_Func->isEmpty() ? Qry_Func->findField(QLatin1String(nome)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

void TFrm_Funcionario::preencheTempoServico()
{
    TFrm_Tempo_Serv *t = Frm_Tempo_Serv;
    if (!t || !Frm_Principal || !DM || !Qry_Func->active() || Qry_Func->isEmpty())
        return;
    const QString matricula = campo("MATRICULA");
    t->edFUNCIONARIO->setText(campo("NOME"));
    t->edMATRICULA->setText(matricula);
    t->edCARGO->setText(m_cargos.value(campo("FUNCAO")));
    t->EditIdentidade->setText(campo("IDENTIDADE"));
    const QDate admissao = Qry_Func->fieldByName(QStringLiteral("DTADMISSAO"))->asDate();
    // Dates are written as eight digits without separators: 5 March 2020 becomes 05032020. An
    // invalid admission date empties the edit.
    t->edENTRADA->setText(admissao.isValid() ? admissao.toString(QStringLiteral("ddMMyyyy")) : QString());
    // The dismissal date of the entity's terminations; today when the servant has none.
    QDate saida = QDate::currentDate();
    const QString arq = QStringLiteral("KRDD") + Frm_Principal->CodigoEntidade + QStringLiteral("28.DBF");
    if (krd::kinds::existeArquivo(Frm_Principal->PastaDados(), arq)) {
        const sql::Result r = DM->DB_KRD.select(
            QStringLiteral("SELECT DTAFAST FROM \"%1\" Qry_Demissao WHERE MATRICULA = :MATRICULA").arg(arq),
            {{QStringLiteral("MATRICULA"), matricula}});
        // Only the first row found counts; without a valid date in it, today's date stays.
        if (!r.rows.isEmpty() && r.rows.first().value(0).toDate().isValid())
            saida = r.rows.first().value(0).toDate();
    }
    t->edSAIDA->setText(saida.toString(QStringLiteral("ddMMyyyy")));
    // The window takes the dates again when it next uses them.
    t->EntradaTomada = t->SaidaTomada = false;
}

void TFrm_Funcionario::adicionaSelecao()
{
    // The cast gives null for any other kind of owner, and then nothing is added.
    TFrm_SelecaoRelatorios *s = qobject_cast<TFrm_SelecaoRelatorios *>(parentWidget());
    if (!s || !Qry_Func->active() || Qry_Func->isEmpty())
        return;
    const QString matricula = campo("MATRICULA");
    // Text that is not a number counts as 0, so a blank count becomes 1 after the first servant
    // and "3" becomes 4.
    const int quantidade = s->CBQTDInd->text().trimmed().toInt();
    // A memo whose first line is blank is treated as empty and cleared, so that the new entry does
    // not land below a blank line.
    const QString primeiraCond = s->MemoCondicoes->toPlainText().section(QLatin1Char('\n'), 0, 0);
    if (primeiraCond.trimmed().isEmpty())
        s->MemoCondicoes->clear();
    const QString primeiraMat = s->MemoMat->toPlainText().section(QLatin1Char('\n'), 0, 0);
    if (primeiraMat.isEmpty())
        s->MemoMat->clear();
    // Both memos receive one line for the same servant and the count rises by one, which keeps the
    // three in step; adding a servant again repeats the lines and counts again.
    s->MemoCondicoes->appendPlainText(matricula + QLatin1Char(' ') + campo("NOME"));
    s->MemoMat->appendPlainText(matricula);
    s->RadioMatDigitadas->setChecked(true);
    s->CBQTDInd->setText(QString::number(quantidade + 1));
}

void TFrm_Funcionario::BitBtn1Click()
{
    // The current row is handed over before the picker closes. For other owners this button only
    // closes, and adding is left to BitBtnAddClick().
    if (dono() == Dono::TempoServico)
        preencheTempoServico();
    close();
}

void TFrm_Funcionario::BitBtnAddClick()
{
    if (dono() == Dono::TempoServico)
        preencheTempoServico();
    else
        adicionaSelecao();
}
