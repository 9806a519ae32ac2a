/*
 * Lists positions, schools or departments from the data files, most of them one per month, and
 * writes the chosen code into the window that opened the picker. The shared class builds the
 * SELECT, opens it in a query of DM and handles typing, ordering and searching; the derived
 * classes supply the file name, the first list and what a choice does. Both the list and the
 * target depend on dono(), which goes by the object name of the parent. The queries belong to DM
 * and outlive the picker, so a list stays open after closing and the next opening replaces its
 * statement. A picker deletes itself once it is done.
 */
#include "registry/grade_cadastros.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "payroll/lotacoes_fechamento.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "registry/localizar_registros.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>

// Set by the constructors and cleared when the picker is done or destroyed, so a non-null pointer
// means a picker still in use.
TFrm_Cargo *Frm_Cargo = nullptr;
TFrm_Escola *Frm_Escola = nullptr;
TFrm_Lotacao *Frm_Lotacao = nullptr;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Choices are written to the personnel row only in these two states; otherwise the row is left
// alone.
bool editando(const ds::DataSet &d)
{
    return d.active() && (d.state() == ds::State::Edit || d.state() == ds::State::Insert);
}

} // namespace

// ---- The shared picker ----

TFrm_GradeCadastro::TFrm_GradeCadastro(sql::Query *consulta, const QString &colunaCodigo,
                                       const QString &colunaNome, int tamanhoCodigo, QWidget *owner)
    : TFrm_Grid(owner), m_codigo(colunaCodigo), m_nome(colunaNome), m_tamanhoCodigo(tamanhoCodigo),
      m_consulta(consulta)
{
    CKCodigo = new QCheckBox(u("Por Código"), Panel1);
    CKCodigo->setObjectName(QStringLiteral("CKCodigo"));
    CKCodigo->setGeometry(290, 48, 90, 18);
    EditAspas->setText(QStringLiteral("'"));
    Ds_pesquisa->setDataSet(consulta);
    DBGrid1->setDataSource(Ds_pesquisa);
    // Ties a signal to a handler of the shared class through runAction, so these four connections
    // behave alike.
    const auto liga = [this](auto *emissor, auto sinal, void (TFrm_GradeCadastro::*h)()) {
        connect(emissor, sinal, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(Edit1, &QLineEdit::textChanged, &TFrm_GradeCadastro::Edit1Change);
    liga(CBForma, &QComboBox::activated, &TFrm_GradeCadastro::CBFormaChange);
    liga(BitBtnPesq, &QPushButton::clicked, &TFrm_GradeCadastro::BitBtnPesqClick);
    liga(CKCodigo, &QCheckBox::clicked, &TFrm_GradeCadastro::CKCodigoClick);
    // BitBtn1Click is resolved when the signal comes, so the version of the derived class runs
    // although the connection is made here.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
}

void TFrm_GradeCadastro::done(int result)
{
    TFrm_Grid::done(result);
    // A picker lives until it is closed; the next opener makes a new one.
    esqueceInstancia();
    // Deletion waits for the event loop because done() runs inside the dialog's own handling.
    // Openers must not keep the pointer after that.
    deleteLater();
}

// The parent is recognised by object name, not class. No parent or another name gives Outro, for
// which a choice mostly just closes the picker.
TFrm_GradeCadastro::Dono TFrm_GradeCadastro::dono() const
{
    const QString nome = parentWidget() ? parentWidget()->objectName() : QString();
    if (nome == QLatin1String("Frm_CadPessoal"))
        return Dono::CadPessoal;
    if (nome == QLatin1String("Frm_SelecaoRelatorios"))
        return Dono::Selecao;
    if (nome == QLatin1String("Frm_Folha"))
        return Dono::Fechamento;
    return Dono::Outro;
}

void TFrm_GradeCadastro::showEvent(QShowEvent *event)
{
    TFrm_Grid::showEvent(event);
    // Spontaneous events, such as restoring the window, do not reload the list; nor is anything
    // loaded without DM or a query.
    if (!event->spontaneous() && DM && m_consulta)
        krd::runAction([this] { mostra(); });
}

QString TFrm_GradeCadastro::mesLista(bool mostrando) const
{
    const QString principal = Frm_Principal ? Frm_Principal->mes() : QString();
    switch (dono()) {
    case Dono::Selecao:
        // The selection window has its own month, which wins over the month of the main window
        // when the combo box exists.
        if (auto *c = doDono<QComboBox>("ComboBoxMes"))
            return c->currentText().trimmed();
        return principal;
    case Dono::Fechamento:
        // The month of the closing window counts only for the first list; calls with mostrando
        // false get the month of the main window.
        if (mostrando)
            if (auto *f = dynamic_cast<const krd::DonoLotacoesFechamento *>(parentWidget()))
                return f->mesFechamento();
        return principal;
    default:
        return principal;
    }
}

// The quoted file name is followed by an alias, by default the name up to the dot: with entity 001
// and month 05, positions give SELECT * FROM "KRDD00105.05" KRDD00105. No blank follows, so
// callers begin their clauses with one.
QString TFrm_GradeCadastro::selectDe(const QString &mes, const QString &alias) const
{
    const QString arq = arquivo(mes);
    return QStringLiteral("SELECT * FROM \"") + arq + QStringLiteral("\" ") +
           (alias.isEmpty() ? arq.section(u'.', 0, 0) : alias);
}

void TFrm_GradeCadastro::abre(const QString &sql, const QList<std::pair<QString, QString>> &parametros)
{
    // The exception ends the whole action, so callers need not test whether the list was opened.
    if (!m_consulta) // no database open
        throw krd::SilentAbort();
    m_consulta->closeIfActive();
    m_consulta->setSql(sql);
    // Parameters belong to the statement, so they are set after setSql and before open.
    for (const auto &[nome, valor] : parametros)
        m_consulta->paramByName(nome).setAsString(valor);
    m_consulta->open();
}

// Looks for the exact code. On a miss the user is told, the list goes to its first row and false
// is returned.
bool TFrm_GradeCadastro::posiciona(const QString &codigo)
{
    if (m_consulta->locate(m_codigo, codigo))
        return true;
    krd::Mensagem(3, u("Registro não Encontrado"));
    m_consulta->first();
    return false;
}

// A closed or empty list or an unknown column gives an empty string, so callers need no checks of
// their own.
QString TFrm_GradeCadastro::campoAtual(const QString &coluna) const
{
    const ds::Field *f =
        m_consulta->active() && !m_consulta->isEmpty() ? m_consulta->findField(coluna) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

void TFrm_GradeCadastro::verificarPes() const
{
    if (QWidget *d = parentWidget())
        QMetaObject::invokeMethod(d, "VerificarPes");
}

// Qt keeps the focus child of a window while another window is active, so this names the control
// from which the picker was opened.
QString TFrm_GradeCadastro::focoDono() const
{
    QWidget *d = parentWidget();
    QWidget *f = d ? d->focusWidget() : nullptr;
    return f ? f->objectName() : QString();
}

void TFrm_GradeCadastro::Edit1Change()
{
    // Typing moves the list only in the first mode. Empty text is skipped, so clearing the box
    // leaves the row where it is.
    if (CBForma->currentIndex() != 0 || Edit1->text().isEmpty() || !m_consulta || !m_consulta->active())
        return;
    m_consulta->locate(CKCodigo->isChecked() ? m_codigo : m_nome, Edit1->text(),
                       ds::CaseInsensitive | ds::PartialKey);
}

void TFrm_GradeCadastro::listaCompleta()
{
    abre(selectDe(mesLista(false)) + QStringLiteral(" ORDER BY ") + m_nome);
}

void TFrm_GradeCadastro::CBFormaChange()
{
    if (CBForma->currentIndex() == 0) {
        CKCodigo->show();
        listaCompleta();
    } else {
        CKCodigo->hide();
        // Searching goes by name only, so the code option is hidden and also unticked. The rows on
        // screen stay until BitBtnPesq is pressed.
        CKCodigo->setChecked(false);
        modoPesquisa();
    }
}

// The % put in front lets the text stand anywhere in the name, and ESCAPE '!' names the character
// that makes a wildcard literal.
void TFrm_GradeCadastro::BitBtnPesqClick()
{
    // The typed text is looked for as typed (the comparison keeps its case), bound as a value.
    abre(selectDe(mesLista(false)) + QStringLiteral(" WHERE ") + m_nome +
             QStringLiteral(" LIKE :TEXTO ESCAPE '!' ORDER BY ") + m_nome,
         {{QStringLiteral("TEXTO"), QStringLiteral("%") + krd::PadraoInicio(Edit1->text())}});
}

void TFrm_GradeCadastro::CKCodigoClick()
{
    Edit1->clear();
    Edit1->setFocus();
    const bool codigo = CKCodigo->isChecked();
    // The list is sorted by the column that Edit1Change searches, so a partial match falls on the
    // first fitting row.
    abre(selectDe(mesLista(false)) + QStringLiteral(" ORDER BY ") + (codigo ? m_codigo : m_nome));
    // By code the box is limited to the code length given to the constructor: 3 for positions and
    // schools, 6 for departments.
    Edit1->setMaxLength(codigo ? m_tamanhoCodigo : 32767);
}

// ---- Positions ----

TFrm_Cargo::TFrm_Cargo(QWidget *owner)
    : TFrm_GradeCadastro(DM ? &DM->Qry_Cargo : nullptr, QStringLiteral("CODIGO"), QStringLiteral("CARGO"), 3,
                         owner)
{
    setObjectName(QStringLiteral("Frm_Cargo"));
    setWindowTitle(QStringLiteral("Cargos"));
    Frm_Cargo = this;
}

void TFrm_Cargo::esqueceInstancia()
{
    // A newer picker may already hold the global; its pointer must not be cleared by an older one
    // that is still waiting for deletion.
    if (Frm_Cargo == this)
        Frm_Cargo = nullptr;
}

TFrm_Cargo::~TFrm_Cargo()
{
    // Closes the table that mostra() opened.
    if (DM)
        DM->Tab_Prefeituras.closeIfActive();
    if (Frm_Cargo == this)
        Frm_Cargo = nullptr;
}

// The file is named after the entity and the month: 05 before the dot stands for positions, 06 for
// departments.
QString TFrm_Cargo::arquivo(const QString &mes) const
{
    return QStringLiteral("KRDD") + (Frm_Principal ? Frm_Principal->CodigoEntidade : QString()) +
           QStringLiteral("05.") + mes;
}

// Unlike the first list, the one reloaded on returning to the first mode has no ORDER BY.
void TFrm_Cargo::listaCompleta()
{
    abre(selectDe(mesLista(false)));
}

void TFrm_Cargo::mostra()
{
    DM->Tab_Prefeituras.open();
    if (dono() == Dono::Selecao) {
        const QString mes = mesLista(true);
        LabelContrato->setText(QStringLiteral("Cargos Mês ") + mes);
        abre(selectDe(mes) + QStringLiteral(" ORDER BY CARGO"));
        auto *ed = doDono<QLineEdit>("EdCargo");
        // The list starts on the code the opener already holds, if there is one; a code that is
        // not found is reported by posiciona.
        if (ed && !ed->text().trimmed().isEmpty())
            posiciona(ed->text().trimmed());
    } else if (Tag == 2 && consulta()->active()) {
        // The second position lists what the record last opened.
    } else {
        abre(selectDe(mesLista(true)) + QStringLiteral(" ORDER BY CARGO"));
    }
}

void TFrm_Cargo::BitBtn1Click()
{
    if (!consulta() || !consulta()->active() || consulta()->isEmpty())
        return;
    const QString codigo = campoAtual(QStringLiteral("CODIGO"));
    switch (dono()) {
    case Dono::CadPessoal: {
        ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
        // If the row is not being edited nothing is written, yet the picker still closes.
        if (editando(p)) {
            if (Tag == 2) {
                p.fieldByName(QStringLiteral("FUNCAO2"))->setValue(codigo);
            } else {
                // The first position also brings its working hours into the row; the second,
                // above, changes FUNCAO2 alone. An empty hours field in the position is copied as
                // an empty text.
                p.fieldByName(QStringLiteral("FUNCAO"))->setValue(codigo);
                p.fieldByName(QStringLiteral("HORTRAB"))->setValue(campoAtual(QStringLiteral("HORATRAB")));
                p.fieldByName(QStringLiteral("HORBASE"))->setValue(campoAtual(QStringLiteral("HORABASE")));
            }
        }
        break;
    }
    case Dono::Selecao: {
        // The selection window can open the picker from two controls, and the focused one tells
        // which edit receives the code.
        const QString foco = focoDono();
        if (foco == QLatin1String("CKCargo")) {
            if (auto *e = doDono<QLineEdit>("EdCargo"))
                e->setText(codigo);
            verificarPes();
        } else if (foco == QLatin1String("ComboBox_Field")) {
            if (auto *e = doDono<QLineEdit>("ED_VALOR"))
                e->setText(codigo);
        }
        break;
    }
    default:
        break;
    }
    close();
}

// ---- Schools ----

TFrm_Escola::TFrm_Escola(QWidget *owner)
    : TFrm_GradeCadastro(DM ? &DM->Qry_Escolas : nullptr, QStringLiteral("CODIGO"), QStringLiteral("ESCOLA"),
                         3, owner)
{
    setObjectName(QStringLiteral("Frm_Escola"));
    setWindowTitle(QStringLiteral("Escolas"));
    Frm_Escola = this;
}

void TFrm_Escola::esqueceInstancia()
{
    if (Frm_Escola == this)
        Frm_Escola = nullptr;
}

TFrm_Escola::~TFrm_Escola()
{
    if (Frm_Escola == this)
        Frm_Escola = nullptr;
}

void TFrm_Escola::mostra()
{
    // Schools are listed without a month, so the month argument is empty.
    abre(selectDe(QString()) + QStringLiteral(" ORDER BY ESCOLA"));
    // With tags 1 to 3 the list stays on its first row; otherwise it moves to the school already
    // in EditEscola.
    if (Tag != 1 && Tag != 2 && Tag != 3)
        if (auto *ed = doDono<QLineEdit>("EditEscola"); ed && !ed->text().trimmed().isEmpty())
            posiciona(ed->text().trimmed());
}

void TFrm_Escola::BitBtn1Click()
{
    if (!consulta() || !consulta()->active() || consulta()->isEmpty())
        return;
    const QString codigo = campoAtual(QStringLiteral("CODIGO"));
    const QString escola = campoAtual(QStringLiteral("ESCOLA"));
    if (dono() == Dono::CadPessoal && (Tag == 1 || Tag == 2)) {
        // Tag tells which of the two school fields is being filled; the other is fetched for
        // comparison.
        auto *este = doDono<QLineEdit>(Tag == 1 ? "EditLocal1" : "EditLocal2");
        auto *outro = doDono<QLineEdit>(Tag == 1 ? "EditLocal2" : "EditLocal1");
        auto *rotulo = doDono<QLabel>(Tag == 1 ? "ST_Local1" : "ST_Local2");
        // Tested before anything is written: with 012 in EditLocal1, choosing 012 for EditLocal2
        // is refused and the picker stays open.
        if (outro && outro->text().trimmed() == codigo) {
            krd::Mensagem(6, u("Funcionário já cadastrado com essa localidade"));
            return;
        }
        if (este)
            este->setText(codigo);
        if (rotulo)
            rotulo->setText(escola);
    } else if (dono() == Dono::Selecao) {
        if (auto *e = doDono<QLineEdit>("EditEscola"))
            e->setText(codigo);
        if (auto *l = doDono<QLabel>("LabelEsc"))
            l->setText(escola);
        verificarPes();
    }
    close();
}

// ---- Departments ----

TFrm_Lotacao::TFrm_Lotacao(QWidget *owner)
    : TFrm_GradeCadastro(DM ? &DM->Qry_Lotacao : nullptr, QStringLiteral("CODIGO"),
                         QStringLiteral("DESCRICAO"), 6, owner)
{
    setObjectName(QStringLiteral("Frm_Lotacao"));
    setWindowTitle(u("Lotações"));
    Frm_Lotacao = this;
}

void TFrm_Lotacao::esqueceInstancia()
{
    if (Frm_Lotacao == this)
        Frm_Lotacao = nullptr;
}

TFrm_Lotacao::~TFrm_Lotacao()
{
    if (DM)
        DM->Tab_Prefeituras.closeIfActive();
    if (Frm_Lotacao == this)
        Frm_Lotacao = nullptr;
}

QString TFrm_Lotacao::arquivo(const QString &mes) const
{
    return QStringLiteral("KRDD") + (Frm_Principal ? Frm_Principal->CodigoEntidade : QString()) +
           QStringLiteral("06.") + mes;
}

void TFrm_Lotacao::listaDoCadastro()
{
    // The alias is fixed to LOTACAO because the condition below names its columns by it.
    const QString sql = selectDe(mesLista(false), QStringLiteral("LOTACAO"));
    auto *ed = doDono<QLineEdit>("DBEditLotacao");
    const QString secretaria = ed ? ed->text().trimmed() : QString();
    // Tag 9 narrows the list to the sectors of the secretaria in the record: with 012 typed there,
    // 012001 and 012002 are listed but 012000 is not. An empty field lists all departments.
    if (Tag == 9 && !secretaria.isEmpty())
        abre(sql + QStringLiteral(" WHERE LOTACAO.CODIGO LIKE :SECRETARIA ESCAPE '!' AND LOTACAO.CODIGO NOT "
                                  "LIKE \"%000\" ORDER BY DESCRICAO"),
             {{QStringLiteral("SECRETARIA"), krd::PadraoInicio(secretaria)}});
    else
        abre(sql + QStringLiteral(" ORDER BY DESCRICAO"));
}

void TFrm_Lotacao::listaCompleta()
{
    // The selection window gets the plain list of its month; the other openers get the list of the
    // record, with its Tag 9 restriction.
    if (dono() == Dono::Selecao)
        TFrm_GradeCadastro::listaCompleta();
    else
        listaDoCadastro();
    Edit1->setMaxLength(6);
    Label1->setText(u("Localize o Código"));
}

void TFrm_Lotacao::modoPesquisa()
{
    // Names may be longer than the six characters of a code, so the limit is lifted here and set
    // again by listaCompleta.
    Edit1->setMaxLength(32767);
    Label1->setText(u("Digite o Nome a Ser Pesquisado"));
}

void TFrm_Lotacao::mostra()
{
    DM->Tab_Prefeituras.open();
    switch (dono()) {
    case Dono::Selecao: {
        const QString mes = mesLista(true);
        LabelContrato->setText(u("Lotações Mês ") + mes);
        abre(selectDe(mes) + QStringLiteral(" ORDER BY DESCRICAO"));
        auto *ed = doDono<QLineEdit>("EdLot");
        if (ed && !ed->text().trimmed().isEmpty() && !posiciona(ed->text().trimmed()))
            return;
        break;
    }
    case Dono::Fechamento:
        abre(selectDe(mesLista(true)) + QStringLiteral(" ORDER BY CODIGO"));
        break;
    default:
        listaDoCadastro();
        break;
    }
    // Departments start in code mode. setChecked does not emit clicked, so the list just opened
    // keeps its order.
    CKCodigo->setChecked(true);
    Edit1->setMaxLength(6);
}

void TFrm_Lotacao::escolheParaFechamento(krd::DonoLotacoesFechamento &fechamento)
{
    const QString codigo = campoAtual(QStringLiteral("CODIGO"));
    krd::LotacoesFechamento &escolhidas = fechamento.lotacoesEscolhidas();
    // Pads the number with three zeros: 01 becomes 00001, and an empty answer or a missing main
    // window gives 00000.
    const auto orgaoUnidade = [](const QString &c, int tipo) {
        const QString v = Frm_Principal ? Frm_Principal->CodigoOrgaoUnidade(c, tipo).trimmed() : QString();
        return v.isEmpty() ? QStringLiteral("00000") : QStringLiteral("000") + v;
    };
    const auto adiciona = [&](const QString &c, const QString &descricao) {
        escolhidas.adiciona(c, descricao, orgaoUnidade(c, 0), orgaoUnidade(c, 1),
                            fechamento.orgaoFechamento(), fechamento.unidadeFechamento());
    };
    // The last three digits tell a sector from a whole secretaria: 012003 is added alone, while
    // 012000 stands for its sectors.
    if (codigo.mid(3, 3) != QLatin1String("000")) {
        adiciona(codigo, campoAtual(QStringLiteral("DESCRICAO")));
    } else {
        // Every sector of the secretaria, in the order of their names.
        sql::Query setores(&DM->DB_KRD, QStringLiteral("Qry_ConSecretario"));
        // A query of its own is used, so the list on screen keeps its rows and its current one.
        setores.setSql(selectDe(fechamento.mesFechamento()) +
                       QStringLiteral(" WHERE CODIGO LIKE :PREFIXO ESCAPE '!' ORDER BY DESCRICAO"));
        // Only the first three digits are matched, so 012000 finds all codes that begin with 012.
        setores.paramByName(QStringLiteral("PREFIXO")).setAsString(krd::PadraoInicio(codigo.left(3)));
        setores.open();
        for (setores.first(); !setores.eof(); setores.next()) {
            const QString c = setores.fieldByName(QStringLiteral("CODIGO"))->asString().trimmed();
            // The prefix also finds the secretaria's own row, such as 012000, which is not a
            // sector and is left out.
            if (c.mid(3, 3) != QLatin1String("000"))
                adiciona(c, setores.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed());
        }
    }
    // The opener is told once, after all the additions, not for each sector.
    fechamento.lotacoesAlteradas();
}

void TFrm_Lotacao::BitBtn1Click()
{
    if (!consulta() || !consulta()->active() || consulta()->isEmpty())
        return;
    const QString codigo = campoAtual(QStringLiteral("CODIGO"));
    switch (dono()) {
    case Dono::CadPessoal: {
        // The record accepts only a sector, so a code such as 012000 is refused before anything is
        // written and the picker stays open.
        if (codigo.mid(3, 3) == QLatin1String("000")) {
            krd::Mensagem(6, u("Lotação Inválida, Selecione um SETOR"));
            return;
        }
        ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
        if (editando(p))
            p.fieldByName(QStringLiteral("LOTACAO"))->setValue(codigo);
        break;
    }
    case Dono::Selecao: {
        const QString foco = focoDono();
        if (foco == QLatin1String("CKLotacao")) {
            if (auto *e = doDono<QLineEdit>("EdLot"))
                e->setText(codigo);
        } else if (foco == QLatin1String("ComboBox_Field")) {
            if (auto *e = doDono<QLineEdit>("ED_VALOR"))
                e->setText(codigo);
        }
        // Runs whichever control had the focus, even when no edit received the code.
        verificarPes();
        break;
    }
    case Dono::Fechamento:
        // The name of the parent alone is not enough: it must also provide the interface for the
        // chosen departments, or the choice has no effect.
        if (auto *f = dynamic_cast<krd::DonoLotacoesFechamento *>(parentWidget()))
            escolheParaFechamento(*f);
        return; // the picker stays open for the next choice
    default:
        break;
    }
    close();
}
