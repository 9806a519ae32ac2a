/*
 * Lets the operator calculate, correct and store a servant's termination values, and hooks this
 * into the employee window. AbreRescisao loads the stored values or proposes new ones into
 * valores; mostra copies them to the fields and le reads them back. Bt_GravarClick only accepts
 * the values in memory, while Bt_SairClick leads to GravarDadosRescisao, which writes the
 * termination first and the 13th advance discount in the event list second, undoing the first if
 * the second fails. The code of that discount must be known before the window saves.
 */
#include "registry/frm_cadrescisao.h"

#include "data/texto_erro.h"

#include "common/messages.h"
#include "data/decimo_terceiro.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/texto_erro.h"
#include "payroll/eventosservidor.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Filled by AbreRescisao at each opening. While it is empty, GravarDadosRescisao leaves the event
// list alone.
QString TFrm_CadRescissao::CodigoAdiantamento13Rescisao;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

QString valor(double x)
{
    // Brazilian format with two decimals, so 1234.5 gives "1.234,50". le compares the fields with
    // this same output to find out which ones were typed over, so both sides must go on using this
    // function.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(x, 'f', 2);
}

QString textoData(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

double campo(const ds::DataSet &d, const char *nome)
{
    // A closed or empty dataset and an absent column all give 0, so callers cannot tell a missing
    // value from a real zero.
    const ds::Field *f = d.active() && !d.isEmpty() ? d.findField(QLatin1String(nome)) : nullptr;
    return f ? f->asFloat() : 0;
}

QString texto(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = d.active() && !d.isEmpty() ? d.findField(QLatin1String(nome)) : nullptr;
    return f && !f->isNull() ? f->value().toString().trimmed() : QString();
}

// The first row of a table of the database folder whose column `chave` holds `valorChave` (the first row
// when there is none); an empty list when the table or its rows are missing.
QList<QVariant> linhaDe(const QString &arquivo, const QString &chave, const QString &valorChave,
                        QList<xbase::FieldDef> *campos = nullptr)
{
    const QString caminho = xbase::resolvePath(Frm_Principal->PastaDados(), arquivo);
    if (!xbase::Table::exists(caminho))
        return {};
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    // The column definitions are handed out with the row because the table is closed on return and
    // colunaDe needs them to find a value by name.
    if (campos)
        *campos = t->fields();
    // Record numbers start at 1, so 0 stands for "not found yet".
    int rec = 0;
    if (!chave.isEmpty() && t->hasField(chave)) {
        const QList<int> r = t->find({t->fieldIndex(chave)}, {valorChave});
        if (!r.isEmpty())
            rec = r.first();
    }
    // Runs only when the key gave no record: no key asked for, no such column, or no match. It
    // then stops at the first row that is not deleted.
    for (int i = 1; rec == 0 && i <= t->recordCount(); ++i)
        if (!t->isDeleted(i))
            rec = i;
    return rec ? t->record(rec) : QList<QVariant>();
}

QVariant colunaDe(const QList<QVariant> &linha, const QList<xbase::FieldDef> &campos, const QString &nome)
{
    // Names are compared without regard to case, since callers ask for mixed-case names such as
    // "Vinc" plus a code. An unknown name gives an invalid QVariant, which reads as empty text or
    // 0.
    for (int i = 0; i < campos.size() && i < linha.size(); ++i)
        if (campos[i].name.compare(nome, Qt::CaseInsensitive) == 0)
            return linha[i];
    return {};
}

// The catalogue's code of the advance-of-13th discount (OBS exactly "#ADIANTA13RESC#"), empty when none.
QString codigoAdiantamento()
{
    const QString caminho = xbase::resolvePath(Frm_Principal->PastaDados(), QStringLiteral("KRDD9910.DBF"));
    if (!xbase::Table::exists(caminho))
        return {};
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const int fObs = t->fieldIndex(QStringLiteral("OBS")), fCod = t->fieldIndex(QStringLiteral("CODIGO"));
    if (fObs < 0 || fCod < 0)
        return {};
    // Takes the first row not deleted whose trimmed OBS equals the mark; a longer text that merely
    // contains it does not count.
    for (int i = 1; i <= t->recordCount(); ++i)
        if (!t->isDeleted(i) && t->value(i, fObs).toString().trimmed() == QLatin1String("#ADIANTA13RESC#"))
            return t->value(i, fCod).toString().trimmed();
    return {};
}

krd::LocalRescisao localDoCadastro(TFrm_CadPessoal *cad)
{
    // Fixes the folder, entity, month, year and registration at the moment of the call, so the
    // window goes on working with the servant and month it was opened for.
    return {Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade, Frm_Principal->mes(),
            Frm_Principal->ano(), TPrincipal::MesNumero(Frm_Principal->mes()), cad->ed_MATRICULA->text().trimmed()};
}

// Rebuilds the servant's list from his payroll row, recomputes it and writes it back when the net pay of the
// row is not the computed one.
void refazMes(TFrm_CadPessoal *cad)
{
    cad->Bt_CancelarEventoClick();
    krd::EventosDoServidor *e = cad->eventosDoServidor();
    if (!e || !DM_Cad->ApolloTabFolhaDOS.active() || DM_Cad->ApolloTabFolhaDOS.isEmpty())
        return;
    // The amounts are compared exactly, so even a tiny difference causes a write. When they agree,
    // the row is not written again.
    if (campo(DM_Cad->ApolloTabFolhaDOS, "LIQUIDO") != campo(e->bases(), "CALC_VALORLIQUIDO"))
        cad->Bt_GravarEventoClick();
}

void mostraSituacao(TFrm_CadPessoal *cad)
{
    // Called after the termination has changed on disk: it rereads the payroll row for the
    // situation text and runs the act query again for the servant shown. PopupRescisao decides
    // from that query whether to offer its menu, so a stale result would offer it wrongly.
    DM_Cad->ApolloTabFolhaDOS.refresh();
    cad->Edit_OBSValores->setText(Frm_Principal->ConverteSituacao(texto(DM_Cad->ApolloTabFolhaDOS, "OBS"), 1));
    sql::Query &q = DM_Cad->Qry_Rescisao;
    q.closeIfActive();
    q.setSql(QStringLiteral("SELECT * FROM \"KRDW9928.DBF\" KRDW9928 WHERE MATRICULA = :MATRICULA"));
    q.paramByName(QStringLiteral("MATRICULA")).setValue(cad->ed_MATRICULA->text().trimmed());
    q.open();
}

} // namespace

TFrm_CadRescissao::TFrm_CadRescissao(TFrm_CadPessoal *cadastro, const krd::LocalRescisao &local)
    : QDialog(cadastro), m_cad(cadastro), m_local(local)
{
    setObjectName(QStringLiteral("Frm_CadRescissao"));
    setWindowTitle(u("Rescisão"));
    auto *lay = new QVBoxLayout(this);
    auto *ref = new QHBoxLayout;
    ref->addWidget(new QLabel(u("Referência:"), this));
    Edit_Referencia = new QLabel(this);
    Edit_Referencia->setObjectName(QStringLiteral("Edit_Referencia"));
    ref->addWidget(Edit_Referencia, 1);
    lay->addLayout(ref);
    auto *g = new QGridLayout;
    lay->addLayout(g);
    // Position of the next field in the grid. Fields go two to a row, each with its label: DtAfast
    // takes columns 0 and 1 of row 0, DtAviso columns 2 and 3, and RemunBase starts row 1. The
    // order of the calls below is therefore the order on screen.
    int linha = 0, coluna = 0;
    const auto edit = [&](const char *nome, const char *rotulo, bool digitado) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        // Marks the fields that estado opens for typing. "Obs" is created with false and so stays
        // read-only even during editing.
        e->setProperty("digitado", digitado);
        g->addWidget(new QLabel(u(rotulo), this), linha, coluna);
        g->addWidget(e, linha, coluna + 1);
        if (coluna == 2) {
            coluna = 0;
            ++linha;
        } else {
            coluna = 2;
        }
        return e;
    };
    DtAfast = edit("DtAfast", "Data do afastamento", true);
    DtAviso = edit("DtAviso", "Data do aviso", true);
    RemunBase = edit("RemunBase", "Remuneração base", true);
    AvisoPrev = edit("AvisoPrev", "Aviso prévio indenizado", true);
    Avos13 = edit("Avos13", "Avos do 13º", true);
    Salario13Proporc = edit("Salario13Proporc", "13º salário proporcional", true);
    AvosFerias = edit("AvosFerias", "Avos de férias", true);
    FeriasProporc = edit("FeriasProporc", "Férias proporcionais", true);
    FeriasVencida = edit("FeriasVencida", "Férias vencidas", true);
    AdicFerias = edit("AdicFerias", "1/3 de férias", true);
    INSS13 = edit("INSS13", "INSS sobre o 13º", true);
    PrevMun13 = edit("PrevMun13", "Previdência sobre o 13º", true);
    IRRF13 = edit("IRRF13", "IRRF sobre o 13º", true);
    IRRFFerias = edit("IRRFFerias", "IRRF sobre férias e aviso", true);
    Adianta13 = edit("Adianta13", "Adiantamento do 13º a descontar", true);
    EdObs = edit("Obs", "Observação", false);
    // With this mask an untouched date reads as "//", not as empty text, which is why le strips
    // the slashes before it tests for a blank date.
    DtAfast->setInputMask(QStringLiteral("99/99/9999;_"));
    DtAviso->setInputMask(QStringLiteral("99/99/9999;_"));

    lay->addStretch(1);
    auto *botoes = new QHBoxLayout;
    lay->addLayout(botoes);
    const auto botao = [&](const char *nome, const char *rotulo, void (TFrm_CadRescissao::*h)()) {
        auto *b = new QPushButton(u(rotulo), this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, h);
        botoes->addWidget(b);
        return b;
    };
    Bt_Calcular = botao("Bt_Calcular", "Calcular", &TFrm_CadRescissao::Bt_CalcularClick);
    Bt_Alterar = botao("Bt_Alterar", "Alterar", &TFrm_CadRescissao::Bt_AlterarClick);
    Bt_Gravar = botao("Bt_Gravar", "Gravar", &TFrm_CadRescissao::Bt_GravarClick);
    Bt_Cancelar = botao("Bt_Cancelar", "Cancelar", &TFrm_CadRescissao::Bt_CancelarClick);
    Bt_Sair = botao("Bt_Sair", "Sair", &TFrm_CadRescissao::Bt_SairClick);
    if (cadastro) {
        resize(cadastro->width(), cadastro->pc_CadPessoal->height() + 32);
    }
    // The window's menu: "Gravar" calculates (while the calculation is offered), "Alterar", "Sair".
    auto *barra = new QMenuBar(this);
    QMenu *opcoes = barra->addMenu(u("&Opções"));
    QAction *gravar1 = opcoes->addAction(u("Gravar"), this, [this] {
        if (Bt_Calcular->isEnabled())
            Bt_Calcular->click();
    });
    gravar1->setObjectName(QStringLiteral("Gravar1"));
    QAction *alterar1 = opcoes->addAction(u("Alterar"), this, [this] {
        if (Bt_Alterar->isEnabled())
            Bt_Alterar->click();
    });
    alterar1->setObjectName(QStringLiteral("Alterar1"));
    QAction *sair1 = opcoes->addAction(u("Sair"), this, [this] { Bt_SairClick(); });
    sair1->setObjectName(QStringLiteral("Sair1"));
    lay->setMenuBar(barra);
    // Comes last because it walks the finished fields and buttons; it sets them to the state
    // outside editing.
    estado();
}

void TFrm_CadRescissao::mostra()
{
    const krd::ValoresRescisao &v = valores;
    DtAfast->setText(textoData(v.dtAfast));
    DtAviso->setText(textoData(v.dtAviso));
    const std::pair<QLineEdit *, double> numeros[] = {
        {AvisoPrev, v.avisoPrev},   {RemunBase, v.remunBase},         {Salario13Proporc, v.salario13Proporc},
        {FeriasVencida, v.feriasVencida}, {FeriasProporc, v.feriasProporc}, {AdicFerias, v.adicFerias},
        {PrevMun13, v.prevMun13},   {INSS13, v.inss13},               {IRRF13, v.irrf13},
        {IRRFFerias, v.irrfFerias}, {Adianta13, v.adianta13}};
    for (const auto &[e, x] : numeros)
        e->setText(valor(x));
    // The twelfths are shown as plain numbers, 7 as "7" and not "7,00". le makes the same
    // distinction for these two fields when it looks for changes.
    Avos13->setText(QString::number(v.avos13));
    AvosFerias->setText(QString::number(v.avosFerias));
    EdObs->setText(Obs);
}

bool TFrm_CadRescissao::le()
{
    // Everything is read into a copy, and valores is replaced only once all fields have passed, so
    // a refused field leaves the stored values untouched.
    krd::ValoresRescisao v = valores;
    const auto leData = [](QLineEdit *e, QDate &d) {
        QString t = e->text();
        // A date with nothing but slashes is accepted and becomes an invalid QDate, which
        // textoData shows as blank again.
        if (t.remove(QLatin1Char('/')).trimmed().isEmpty()) {
            d = QDate();
            return true;
        }
        const QDate lida = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
        if (!lida.isValid() || !TPrincipal::ValidaData(e->text())) {
            krd::Mensagem(6, u("Data Inválida!"));
            e->setText(textoData(d)); // the field keeps its value
            e->setFocus();
            return false;
        }
        d = lida;
        return true;
    };
    if (!leData(DtAfast, v.dtAfast) || !leData(DtAviso, v.dtAviso))
        return false;
    // A value shown as it is stored keeps its unrounded figure; a typed one is read.
    const std::pair<QLineEdit *, double *> numeros[] = {
        {AvisoPrev, &v.avisoPrev},   {RemunBase, &v.remunBase},   {Salario13Proporc, &v.salario13Proporc},
        {FeriasVencida, &v.feriasVencida}, {FeriasProporc, &v.feriasProporc}, {AdicFerias, &v.adicFerias},
        {PrevMun13, &v.prevMun13},   {INSS13, &v.inss13},         {IRRF13, &v.irrf13},
        {IRRFFerias, &v.irrfFerias}, {Adianta13, &v.adianta13},   {Avos13, &v.avos13},
        {AvosFerias, &v.avosFerias}};
    for (const auto &[e, x] : numeros) {
        // A stored 1234.5678 is shown as "1.234,57". If the field still holds that text, the
        // figure stays 1234.5678; reading it back would turn it into 1234.57 and shift later sums.
        const QString mostrado = (e == Avos13 || e == AvosFerias) ? QString::number(*x) : valor(*x);
        if (e->text().trimmed() == mostrado)
            continue;
        // No value means the text is not a number. The field then keeps its text and takes the
        // focus, so the operator can correct what was typed.
        const std::optional<double> lido = krd::LeNumeroDigitado(e->text().trimmed());
        if (!lido) {
            krd::Mensagem(6, u("\"%1\" não é um valor válido").arg(e->text().trimmed()));
            e->setFocus();
            return false;
        }
        *x = *lido;
    }
    valores = v;
    return true;
}

void TFrm_CadRescissao::estado()
{
    // Derives the access to the fields and three of the buttons from m_editando, so it must be
    // called after each change of that flag. Bt_Calcular is not covered here; the methods that
    // start, finish or calculate set it themselves.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->property("digitado").toBool())
            e->setReadOnly(!m_editando);
    Bt_Gravar->setEnabled(m_editando);
    Bt_Cancelar->setEnabled(m_editando);
    Bt_Alterar->setEnabled(!m_editando);
}

void TFrm_CadRescissao::entraEdicao()
{
    // Keeps the values as they were before editing, for Bt_CancelarClick to put back.
    m_lidos = valores;
    m_editando = true;
    Bt_Calcular->setEnabled(true); // CDS_RescisaoAfterEdit
    mostra();
    estado();
}

void TFrm_CadRescissao::Bt_AlterarClick()
{
    // Entering again during editing would overwrite m_lidos with values already changed, and
    // Bt_CancelarClick could no longer return to the earlier ones.
    if (!m_editando)
        entraEdicao();
}

void TFrm_CadRescissao::Bt_GravarClick()
{
    // If le refuses a field, editing goes on. Bt_CalcularClick relies on this method to end the
    // editing once it has its results.
    if (!m_editando || !le())
        return;
    m_editando = false;
    Bt_Calcular->setEnabled(false); // CDS_RescisaoAfterPost
    mostra();
    estado();
}

void TFrm_CadRescissao::Bt_CancelarClick()
{
    if (!m_editando)
        return;
    // le or a calculation step may already have changed valores, so the copy is restored and
    // mostra then overwrites whatever was typed in the fields.
    valores = m_lidos;
    m_editando = false;
    mostra();
    estado();
}

krd::TabelasRescisao TFrm_CadRescissao::tabelas() const
{
    krd::TabelasRescisao t;
    t.obs = texto(DM_Cad->ApolloTabPessoalDOS, "OBS");
    // The servant's SISTEMA value is part of the column name: with "1", the flags are read from
    // Vinc1INSS and Vinc1PREV. A column that does not exist reads as empty text and so counts as
    // not "S".
    const QString vinculo = texto(DM_Cad->ApolloTabPessoalDOS, "SISTEMA");
    QList<xbase::FieldDef> campos;
    const QList<QVariant> win = linhaDe(QStringLiteral("KRDW9903.DBF"), {}, {}, &campos);
    t.vinculoINSS =
        colunaDe(win, campos, QStringLiteral("Vinc") + vinculo + QStringLiteral("INSS")).toString().trimmed() == "S";
    t.vinculoPrev =
        colunaDe(win, campos, QStringLiteral("Vinc") + vinculo + QStringLiteral("PREV")).toString().trimmed() == "S";
    // linhaDe falls back to the first row that is not deleted when the entity code is not found,
    // so the percentage may come from that row; with no row at all it is 0.
    const QList<QVariant> ent =
        linhaDe(QStringLiteral("KRDD9903.DBF"), QStringLiteral("CODIGO"), m_local.codigoEntidade, &campos);
    t.percImpost = colunaDe(ent, campos, QStringLiteral("PERCIMPOST")).toDouble();

    // The month's brackets.
    krd::EventosServidorDireto tabelasMes(krd::fontesRecalculoDosModulos());
    // The three loads must come before the reads below, which take the brackets from the DM_Cad
    // datasets and would get 0 from one that is closed or empty.
    tabelasMes.calculo().CarregaTabelaINSS();
    tabelasMes.calculo().CarregaTabelaIRRF();
    tabelasMes.calculo().CarregaTabelaPrevidencia();
    t.deduMaxINSS = campo(DM_Cad->CDS_TabINSS, "DeduMax");
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // Columns are numbered from 1 and the arrays from 0, so i = 0 reads "Aliq1". The joined
        // name is a temporary that lives until the call has finished, and campo does not keep the
        // pointer.
        t.aliquotaIRRF[i] = campo(DM_Cad->CDS_TabIRRF, ("Aliq" + n).constData());
        t.deducaoIRRF[i] = campo(DM_Cad->CDS_TabIRRF, ("Deduc" + n).constData());
        t.prev[i] = {campo(DM_Cad->CDS_TabPrev, ("Valinf" + n).constData()),
                     campo(DM_Cad->CDS_TabPrev, (i == 2 ? QByteArray("valsup3") : "Valsup" + n).constData()),
                     campo(DM_Cad->CDS_TabPrev, ("Aliq" + n).constData())};
    }
    // The fourth bracket is passed with a lower limit and a rate but no upper limit, so it has its
    // own members instead of a place in the array.
    t.valinfPrev4 = campo(DM_Cad->CDS_TabPrev, "Valinf4");
    t.aliqPrev4 = campo(DM_Cad->CDS_TabPrev, "Aliq4");
    t.deduMaxPrev = campo(DM_Cad->CDS_TabPrev, "DeduMax");
    // The rates are handed over as functions because they depend on bases that arise only during
    // the calculation. The main window's answer is converted to a number, and one that cannot be
    // read counts as 0.
    t.aliquotaINSS = [](double base) {
        return krd::LeNumeroDigitado(Frm_Principal->AliquotaINSS(base)).value_or(0);
    };
    t.aliquotaIRRFBase = [](double base) {
        return krd::LeNumeroDigitado(Frm_Principal->AliquotaIRRF(base)).value_or(0);
    };
    return t;
}

void TFrm_CadRescissao::Bt_CalcularClick()
{
    if (!m_editando)
        return;
    Bt_Calcular->setEnabled(false);
    if (!le())
        return;
    const int mes = m_local.mesNumero.toInt();
    // The calculation works on a copy, so a refusal or an exception leaves valores as the operator
    // entered them and the window still in editing.
    krd::ValoresRescisao v = valores;
    try {
        // tabelas() is called inside the try because it opens the month's tables and can throw as
        // well. A returned text is a refusal by the calculation, not a failure of the tables.
        if (const auto erro = krd::CalculaRescisao(v, tabelas(), mes)) {
            krd::Mensagem(4, *erro);
            return;
        }
    } catch (const krd::SilentAbort &) {
        // Ends the calculation without a message from here.
        return;
    } catch (const xbase::Error &e) {
        krd::Mensagem(6, u("Tabelas do mês não encontradas (%1)!!!").arg(e.message()));
        return;
    }
    valores = v;
    mostra();
    // Reads the fields just shown once more; as their texts are unchanged, the unrounded results
    // survive. It also clears m_editando, which is how Bt_SairClick knows that the calculation
    // succeeded.
    Bt_GravarClick();
    // From here on Bt_SairClick asks whether to store the values, even though editing has ended.
    ValoresCalculados = true;
}

bool TFrm_CadRescissao::GravarDadosRescisao()
{
    // Holds what GravaRescisao replaced, so that RestauraRescisao can put it back if the event
    // list cannot be written.
    krd::CopiaRescisao antes;
    try {
        antes = krd::GravaRescisao(m_local, valores);
    } catch (const xbase::RecordInUse &err) {
        krd::Mensagem(6, u("Não foi possível gravar a RESCISÃO: ") + krd::TextoErro(err));
        return false;
    } catch (const xbase::Error &err) {
        krd::Mensagem(6, u("Não foi possível gravar a RESCISÃO: ") + err.message());
        return false;
    }
    NovaRescisao = false;
    mostraSituacao(m_cad);

    // The advance-of-13th discount of the month goes into the servant's event list as a change of the events
    // page: his payroll row held first (and the list read again when another wrote the row meanwhile).
    krd::EventosDoServidor *e = m_cad->eventosDoServidor();
    // The discount is handled only with an event list, a known code and a payroll row. Without
    // them the next line counts the events as written, and the termination alone is kept.
    const bool desconto = e && !CodigoAdiantamento13Rescisao.isEmpty() && !DM_Cad->ApolloTabFolhaDOS.isEmpty();
    bool gravouEventos = !desconto || m_cad->reservaFolhaDosEventos();
    if (desconto && gravouEventos) {
        ds::MemDataSet &lista = e->eventos();
        // locate also moves the list to the row found, and the edit and remove below act on that
        // row.
        const bool existe = lista.locate(QStringLiteral("CODIGO"), CodigoAdiantamento13Rescisao);
        bool mudou = false;
        // An advance above 0 changes the existing row or adds one; an advance of 0 removes the row
        // if there is one and otherwise changes nothing. So storing 500 and later 0 leaves no
        // discount behind.
        if (valores.adianta13 > 0) {
            if (existe) {
                lista.edit();
            } else {
                lista.append();
                const std::pair<const char *, QVariant> novos[] = {
                    {"CODIGO", CodigoAdiantamento13Rescisao}, {"DESCRICAO", u("DESC.ADIANT. 13º SALÁRIO")},
                    {"ABREVIA", u("DESC.ADIANT. 13")}, {"NATUREZA", "D"}, {"TIPO", "V"}, {"PERMANEN", "T"},
                    {"INCIDE", "L"}, {"INCIDEIRRF", "N"}, {"INCIDEADI", "N"}};
                // Columns the list does not have are skipped here, whereas VALOR below is written
                // in either case, to a new row or an existing one.
                for (const auto &[c, x] : novos)
                    if (ds::Field *f = lista.findField(QLatin1String(c)))
                        f->setValue(x);
            }
            lista.fieldByName(QStringLiteral("VALOR"))->setValue(valores.adianta13);
            lista.post();
            mudou = true;
        } else if (existe) {
            lista.remove();
            mudou = true;
        }
        if (mudou) {
            m_cad->SpeedButton2Click();
            m_cad->Bt_GravarEventoClick();
            // The write reports its result only through the button: still enabled means the change
            // is still waiting and was not written.
            gravouEventos = !m_cad->Bt_GravarEvento->isEnabled();
        }
        m_cad->soltaFolhaDosEventos(); // when nothing was changed
    }
    if (!gravouEventos) {
        // The events could not be written: the termination is not kept either.
        try {
            // Termination and discount must agree, so the earlier termination comes back. If that
            // fails too, the operator is told, and the method still returns false.
            krd::RestauraRescisao(m_local, antes);
        } catch (const xbase::Error &err) {
            krd::Mensagem(6, u("Não foi possível desfazer a RESCISÃO: ") + err.message());
        }
        // The screen already showed the new termination, so the situation is read again and the
        // event list rebuilt without the discount that was not written.
        mostraSituacao(m_cad);
        m_cad->Bt_CancelarEventoClick();
        return false;
    }
    refazMes(m_cad);
    return true;
}

void TFrm_CadRescissao::Bt_SairClick()
{
    bool grava = false;
    if (m_editando) {
        // Any answer but No goes on to calculate; No closes the window and stores nothing.
        if (krd::Mensagem(1, u("Deseja calcular e gravar os valores da RESCISÃO?")) != krd::mrNo) {
            Bt_Calcular->setEnabled(true);
            Bt_CalcularClick();
            if (m_editando)
                return; // the calculation refused: the window stays for the values to be corrected
            grava = true;
        }
    } else if (ValoresCalculados) {
        grava = krd::Mensagem(1, u("Deseja gravar os valores da RESCISÃO?")) != krd::mrNo;
    }
    if (grava) {
        // A failed write has already shown its message; the window stays open so that the operator
        // can try again.
        if (!GravarDadosRescisao())
            return;
        m_cad->SpeedButton2Click();
    }
    accept();
}

namespace krd {

void AbreRescisao(TFrm_CadPessoal *cad, const std::function<void(TFrm_CadRescissao &)> &depois)
{
    if (!cad || !Frm_Principal || !DM_Cad || cad->ed_MATRICULA->text().trimmed().isEmpty() ||
        DM_Cad->ApolloTabPessoalDOS.isEmpty())
        return;
    // Read from the catalogue at each opening, before the window exists. Without the event the
    // window is not opened, because the discount could not be stored.
    TFrm_CadRescissao::CodigoAdiantamento13Rescisao = codigoAdiantamento();
    if (TFrm_CadRescissao::CodigoAdiantamento13Rescisao.isEmpty()) {
        Mensagem(4, u("Evento de Adiantamento do 13º da Rescissão não esta criado!!"));
        return;
    }
    const LocalRescisao local = localDoCadastro(cad);
    // The window lives only until this function returns, so a function passed as depois must not
    // keep the reference.
    TFrm_CadRescissao janela(cad, local);
    ValoresRescisao v;
    QString obs;
    bool existe = false;
    try {
        existe = LeRescisao(local, v, obs);
    } catch (const xbase::Error &e) {
        Mensagem(6, u("Não foi possível ler a RESCISÃO: ") + e.message());
        return;
    }
    EventosDoServidor *e = cad->eventosDoServidor();
    if (existe) {
        janela.NovaRescisao = false;
        janela.Edit_Referencia->setText(TPrincipal::NomeMes(v.mesResc.toInt()) + QLatin1Char('/') + v.anoResc);
        // For a stored termination the advance is taken from the servant's event list, where the
        // discount actually stands, and is 0 when the event is not there.
        v.adianta13 = 0;
        if (e && e->eventos().active() &&
            e->eventos().locate(QStringLiteral("CODIGO"), TFrm_CadRescissao::CodigoAdiantamento13Rescisao))
            v.adianta13 = campo(e->eventos(), "VALOR");
        janela.valores = v;
        janela.Obs = obs;
        janela.mostra();
    } else {
        // Without a stored termination the window starts in editing with proposed values, based on
        // the month, the REMUNERACAO of the event bases and the 13th advance already recorded.
        // Missing sources count as 0.
        janela.NovaRescisao = true;
        janela.Edit_Referencia->setText(local.mes + QLatin1Char('/') + local.ano);
        const double remuneracao = e ? campo(e->bases(), "REMUNERACAO") : 0;
        janela.valores = NovaRescisaoPadrao(local.mesNumero.toInt(), local.ano.toInt(), remuneracao,
                                            campo(DM_Cad->Qry_Decimo, "ADIANTA13"));
        janela.entraEdicao();
    }
    // A stored termination opens outside editing, so calculating is offered only after Bt_Alterar.
    janela.Bt_Calcular->setEnabled(janela.emEdicao());
    cad->pc_CadPessoal->setCurrentWidget(cad->TS_Folha);
    // With depois the window is shown without waiting and handed to that function; otherwise exec
    // holds the caller until the operator leaves.
    if (depois) {
        janela.show();
        depois(janela);
    } else {
        janela.exec();
    }
}

void CancelarRescisao(TFrm_CadPessoal *cad)
{
    if (!cad || !Frm_Principal || !DM_Cad || cad->ed_MATRICULA->text().trimmed().isEmpty())
        return;
    if (Mensagem(1, u("Deseja cancelar a RESCISÃO? ")) == 7)
        return;
    const LocalRescisao local = localDoCadastro(cad);
    try {
        // The termination goes first; if this fails, the function stops before the event list is
        // touched.
        CancelaRescisao(local);
    } catch (const xbase::Error &e) {
        Mensagem(6, u("Não foi possível cancelar a RESCISÃO: ") + e.message());
        return;
    }
    mostraSituacao(cad);
    // The termination's own discount of the 13th advance goes with it.
    const QString codigo = codigoAdiantamento();
    // Rebuilds the list first, so that the discount is looked for among the events of the payroll
    // row and not in a list with pending changes.
    cad->Bt_CancelarEventoClick();
    EventosDoServidor *e = cad->eventosDoServidor();
    if (e && !codigo.isEmpty() && e->eventos().active() && e->eventos().locate(QStringLiteral("CODIGO"), codigo)) {
        e->eventos().remove();
        cad->SpeedButton2Click();
        cad->Bt_GravarEventoClick();
    }
    // Checks the net pay once more against the list without the discount; it also covers the case
    // where no discount was found to remove.
    refazMes(cad);
    cad->Edit_OBSValores->clear();
    mostraSituacao(cad);
    Mensagem(3, u("RESCISÃO cancelada com sucesso "));
}

} // namespace krd

namespace {

// The act panel's popup, offered while the shown servant has a termination act.
class PopupRescisao : public QObject {
public:
    // The window is the parent, so the filter is deleted with it and the reference in m_cad stays
    // valid for the filter's whole life.
    PopupRescisao(TFrm_CadPessoal &cad, QAction *cancelar) : QObject(&cad), m_cad(cad), m_cancelar(cancelar)
    {
        cad.Panel_Rescisao->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning false hands the event on to the panel, so other events, and a right click with
        // no act loaded, keep their usual effect.
        if (e->type() != QEvent::ContextMenu)
            return false;
        const sql::Query &q = DM_Cad->Qry_Rescisao;
        if (!q.active() || q.isEmpty())
            return false;
        QMenu menu(&m_cad);
        menu.addAction(m_cancelar);
        // exec waits for the choice; the cancellation itself runs through the triggered signal of
        // the shared action, connected in LigaRescisao.
        menu.exec(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    }

private:
    TFrm_CadPessoal &m_cad;
    QAction *m_cancelar;
};

} // namespace

namespace krd {

void LigaRescisao(TFrm_CadPessoal &cad)
{
    // The data module must exist before this is called, because the act's delete action is tied to
    // its data source. Without it, nothing is added to the window.
    if (!DM_Cad)
        return;
    auto *valores = new QPushButton(u("Valores da Rescisão"), cad.Panel_Bt_Rescisao);
    valores->setObjectName(QStringLiteral("Bt_ValoresRescisao"));
    valores->setAutoDefault(false);
    cad.Panel_Bt_Rescisao->layout()->addWidget(valores);
    // The button itself stays enabled; the test on Bt_Retornar is made at each click. The window
    // is given as context, so the connection ends with it and the captured reference is not used
    // after its destruction.
    QObject::connect(valores, &QPushButton::clicked, &cad, [&cad] {
        if (cad.Bt_Retornar->isEnabled())
            runAction([&cad] { AbreRescisao(&cad); });
    });
    auto *cancelar = new QAction(u("Cancelar Rescisão"), &cad);
    cancelar->setObjectName(QStringLiteral("CancelarRescisao"));
    QObject::connect(cancelar, &QAction::triggered, &cad, [&cad] { runAction([&cad] { CancelarRescisao(&cad); }); });
    new PopupRescisao(cad, cancelar);

    // The act's own delete (ActionList1Execute for DataSetDelete1): confirmed first, Cancel keeps the act.
    auto *apaga = new DataSetAction(DataSetAction::Delete, u("Excluir"), &cad);
    apaga->setObjectName(QStringLiteral("DataSetDelete1"));
    apaga->setDataSource(&DM_Cad->Ds_Rescisao);
    apaga->OnExecute = [] {
        if (Mensagem(5, u("Atenção! Solicitado Exclusão de Registro!  Confirma a sua Exclusão ?")) == mrCancel)
            return;
        sql::Query &q = DM_Cad->Qry_Rescisao;
        // The query is tested again after the question, so confirming with no act loaded removes
        // nothing.
        if (q.active() && !q.isEmpty())
            q.remove();
    };
    auto *excluir = new QPushButton(u("Excluir"), cad.Panel_Bt_Rescisao);
    excluir->setObjectName(QStringLiteral("Bt_ExcluiRescisao"));
    excluir->setAutoDefault(false);
    cad.Panel_Bt_Rescisao->layout()->addWidget(excluir);
    QObject::connect(excluir, &QPushButton::clicked, apaga, &QAction::trigger);
    // The button copies its enabled state from the action each time the action reports a change.
    // The signal tells nothing about the state at the start, so it is copied once below as well.
    QObject::connect(apaga, &QAction::changed, excluir, [excluir, apaga] { excluir->setEnabled(apaga->isEnabled()); });
    excluir->setEnabled(apaga->isEnabled());

    // Combo_MESESKeyDown: the act's month is cleared with Delete (the act enters editing first).
    cad.Combo_MESES->OnKeyDown = [](QWidget *, int &key) {
        sql::Query &q = DM_Cad->Qry_Rescisao;
        if (!q.active())
            return;
        // This comes before the test for Delete, so any key pressed in the list puts an open act
        // into editing.
        if (q.state() != ds::State::Edit && q.state() != ds::State::Insert)
            q.edit();
        if (key == Qt::Key_Delete) {
            q.fieldByName(QStringLiteral("MESRESC"))->clear();
            // The key is passed by reference, so the caller gets 0 back instead of Delete.
            key = 0;
        }
    };
}

} // namespace krd
