// The employee record window: the checks made when leaving document and bank fields, and the admission of a
// new servant (his number and three rows through AdmiteFuncionario, then his salary event and month).
#include "registry/frm_cadpessoal.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/reserva_registro.h"
#include "data/texto_erro.h"
#include "payroll/eventosservidor.h"
#include "platform/xbase/table.h"
#include "registry/admissao.h"
#include "registry/cadpessoal_campos.h"
#include "registry/cadpessoal_regras.h"
#include "registry/gravacao_conjunta.h"
#include "ui/base/run_action.h"

#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <map>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A missing dataset counts as not editing; a row being inserted counts as editing.
bool editando(const ds::DataSet *d)
{
    return d && (d->state() == ds::State::Edit || d->state() == ds::State::Insert);
}

// Runs the window's handlers when its edits take or lose the focus.
class SaidasCampos : public QObject {
public:
    using Acao = std::function<void()>;
    explicit SaidasCampos(QObject *pai) : QObject(pai) {}
    // Either action may be empty, and a null widget is skipped, so a field absent from the window
    // needs no test by the caller. Registering the same widget again replaces its actions.
    void liga(QWidget *w, Acao entrada, Acao saida)
    {
        if (!w)
            return;
        m_acoes[w] = {std::move(entrada), std::move(saida)};
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
            return false;
        // Another window or a popup taking the focus for a while is no entering or leaving of the edit.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return false;
        // One flag serves all the registered edits: while one handler runs, no other edit's entry
        // or exit handler starts.
        const auto it = m_acoes.find(o);
        if (it == m_acoes.end() || m_ocupado)
            return false;
        const Acao &acao = e->type() == QEvent::FocusIn ? it->second.first : it->second.second;
        if (acao) {
            m_ocupado = true; // a message shown by the handler moves the focus too
            krd::runAction(acao);
            // Handlers refuse a value by throwing SilentAbort, so clearing the flag depends on
            // runAction returning instead of passing the exception on. If the flag stayed set, no
            // later entry or exit would be handled.
            m_ocupado = false;
        }
        // The edit still gets its own focus event.
        return false;
    }

private:
    std::map<QObject *, std::pair<Acao, Acao>> m_acoes;
    bool m_ocupado = false;
};

// Every data column of the row being edited, blank ones included: the save writes the whole row.
QVariantMap colunasDe(const ds::DataSet &d)
{
    // Keys are in capitals. A null field goes in as an empty QVariant, so a value the operator
    // cleared is blanked in the file too; fields that are not data columns are left out.
    QVariantMap v;
    for (const auto &f : d.fields())
        if (f->kind() == ds::FieldKind::Data)
            v.insert(f->name().toUpper(), f->isNull() ? QVariant() : f->value());
    return v;
}

// Unlike colunasDe, this leaves null fields out and takes every kind of field. It feeds the
// admission, where a column missing from the map reads as empty text.
QVariantMap valoresDe(const ds::DataSet &d)
{
    QVariantMap v;
    for (const auto &f : d.fields())
        if (!f->isNull())
            v.insert(f->name().toUpper(), f->value());
    return v;
}

// The new servant's payroll row held while his tags and salary event are written, as the events page holds
// it; false, told naming the holder, when another holds it (his rows are admitted; the event is entered later).
bool reservaNova(ds::Table &folha, krd::ReservaRegistro &reserva)
{
    try {
        // Only RecordInUse becomes false; any other exception goes on to the caller. Without the
        // main window the row is held under an empty user name.
        reserva.reserva(folha, Frm_Principal ? Frm_Principal->sessao().usuario() : QString());
    } catch (const xbase::RecordInUse &e) {
        krd::Mensagem(6, krd::TextoErro(e));
        return false;
    }
    return true;
}

} // namespace

// Adds the button for a new servant and connects the entry and exit handlers of the fields. Most
// edits are looked up by object name, so renaming one silently disconnects its handlers: findChild
// then gives null, and liga skips it.
void TFrm_CadPessoal::ligaSaidas()
{
    Bt_Novo = new QPushButton(u("Novo"), Panel_Bt_Cadastro);
    Bt_Novo->setObjectName(QStringLiteral("Bt_Novo"));
    Bt_Novo->setToolTip(u("Cadastra um novo funcionário; a matrícula é gerada ao gravar"));
    // Index 0 puts the button before the others. The cast requires the panel's layout to be a
    // QHBoxLayout.
    static_cast<QHBoxLayout *>(Panel_Bt_Cadastro->layout())->insertWidget(0, Bt_Novo);
    connect(Bt_Novo, &QPushButton::clicked, this, [this] { krd::runAction([this] { Bt_NovoClick(); }); });
    // The insert action runs the same handler as the button, so both pass the same checks.
    DataSetInsertCad->OnExecute = [this] { Bt_NovoClick(); };

    auto *saidas = new SaidasCampos(this);
    const auto h = [this](void (TFrm_CadPessoal::*m)()) -> SaidasCampos::Acao {
        return [this, m] { (this->*m)(); };
    };
    // Entering these edits trims their text.
    const auto apara = [this](const char *nome) -> SaidasCampos::Acao {
        return [this, nome] {
            // Read-only edits are left alone, because setText would change their text all the
            // same.
            if (QLineEdit *e = findChild<QLineEdit *>(QLatin1String(nome)); e && !e->isReadOnly())
                e->setText(e->text().trimmed());
        };
    };
    const auto w = [this](const char *nome) { return findChild<QWidget *>(QLatin1String(nome)); };
    saidas->liga(DBEdit51, {}, h(&TFrm_CadPessoal::DBEdit51Exit));
    saidas->liga(DBEdit64, {}, h(&TFrm_CadPessoal::DBEdit64Exit));
    saidas->liga(w("EditTitulo"), apara("EditTitulo"), h(&TFrm_CadPessoal::EditTituloExit));
    saidas->liga(w("EditZona"), apara("EditZona"), h(&TFrm_CadPessoal::EditZonaExit));
    saidas->liga(w("EditSecao"), apara("EditSecao"), h(&TFrm_CadPessoal::EditSecaoExit));
    saidas->liga(w("EditNumCTPS"), apara("EditNumCTPS"), h(&TFrm_CadPessoal::EditNumCTPSExit));
    saidas->liga(w("EditSerieCTPS"), apara("EditSerieCTPS"), h(&TFrm_CadPessoal::EditSerieCTPSExit));
    // The three bank edits have entry handlers of their own instead of the trimming, and these
    // change the text only while the record is edited.
    saidas->liga(w("EditBanco"), h(&TFrm_CadPessoal::EditBancoEnter), h(&TFrm_CadPessoal::EditBancoExit));
    saidas->liga(w("EditAgencia"), h(&TFrm_CadPessoal::EditAgenciaEnter),
                 h(&TFrm_CadPessoal::EditAgenciaExit));
    saidas->liga(w("EditConta"), h(&TFrm_CadPessoal::EditContaEnter), h(&TFrm_CadPessoal::EditContaExit));
    saidas->liga(w("EditOBS"), apara("EditOBS"), {});
    saidas->liga(w("EditEndereco"), apara("EditEndereco"), {});
    saidas->liga(w("ed_DTDECRETO"), {}, h(&TFrm_CadPessoal::ed_DTDECRETOExit));
    saidas->liga(DBEdit14, {}, h(&TFrm_CadPessoal::DBEdit14Exit));
}

// Exit handlers call this after their message and before throwing SilentAbort, since nothing after
// the throw would run. The timer is tied to the widget, so the second call is dropped if the
// widget is destroyed first.
void TFrm_CadPessoal::devolveFoco(QWidget *w)
{
    w->setFocus();
    // The focus may still be on its way to the next control.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// ---- Document fields ----

void TFrm_CadPessoal::DBEdit51Exit()
{
    // A blank field is accepted, so the operator can leave it without a number. The text is tested
    // as typed, whether or not the record is being edited.
    const QString t = DBEdit51->text();
    if (t.trimmed().isEmpty() || TPrincipal::ConfereCPF(t))
        return;
    krd::Mensagem(6, QLatin1Char('<') + t + u("> CPF inválido"));
    devolveFoco(DBEdit51);
    throw krd::SilentAbort();
}

void TFrm_CadPessoal::DBEdit64Exit()
{
    const QString t = DBEdit64->text();
    // Follows the same course as the CPF check: blank passes, and a refused number brings the
    // focus back.
    if (t.trimmed().isEmpty() || TPrincipal::ValidaPISPASEP(t))
        return;
    krd::Mensagem(6, u("< ") + t + u(" > PASEP inválido"));
    devolveFoco(DBEdit64);
    throw krd::SilentAbort();
}

void TFrm_CadPessoal::EditTituloExit()
{
    QLineEdit *e = editComposto(QStringLiteral("EditTitulo"));
    // The number is completed before it is checked, so the check and the message both use the text
    // now in the edit. An invalid one only brings a message: unlike CPF and PASEP, the focus moves
    // on and nothing is aborted.
    e->setText(krd::CompletaComZeros(e->text(), 14));
    if (!e->text().trimmed().isEmpty() && !TPrincipal::ValidaTituloEleitor(e->text()))
        krd::Mensagem(6, QLatin1Char('<') + e->text() + u("> TÍTULO inválido"));
}

void TFrm_CadPessoal::EditZonaExit()
{
    // This handler and the three after it differ only in the edit and the width they pass: 3 for
    // zone and section, 7 for the CTPS number, 4 for its series.
    QLineEdit *e = editComposto(QStringLiteral("EditZona"));
    e->setText(krd::CompletaComZeros(e->text(), 3));
}

void TFrm_CadPessoal::EditSecaoExit()
{
    QLineEdit *e = editComposto(QStringLiteral("EditSecao"));
    e->setText(krd::CompletaComZeros(e->text(), 3));
}

void TFrm_CadPessoal::EditNumCTPSExit()
{
    QLineEdit *e = editComposto(QStringLiteral("EditNumCTPS"));
    e->setText(krd::CompletaComZeros(e->text(), 7));
}

void TFrm_CadPessoal::EditSerieCTPSExit()
{
    QLineEdit *e = editComposto(QStringLiteral("EditSerieCTPS"));
    e->setText(krd::CompletaComZeros(e->text(), 4));
}

// ---- Bank fields (only while the record is edited) ----

void TFrm_CadPessoal::EditBancoExit()
{
    // Outside an edit the bank handlers do nothing, so moving through a record that is only shown
    // leaves its text as it was read.
    if (!editando(Ds_LocalCad->dataSet()))
        return;
    QLineEdit *e = editComposto(QStringLiteral("EditBanco"));
    bool ok = false;
    const QString novo = krd::SaidaBanco(e->text(), &ok);
    // The new text is set only after this test, so a refused entry stays in the edit as typed.
    if (!ok) {
        krd::Mensagem(6, QLatin1Char('"') + e->text() + u("\" não é um número inteiro válido"));
        throw krd::SilentAbort();
    }
    e->setText(novo);
}

void TFrm_CadPessoal::EditAgenciaExit()
{
    if (editando(Ds_LocalCad->dataSet()))
        editComposto(QStringLiteral("EditAgencia"))
            ->setText(krd::SaidaAgencia(editComposto(QStringLiteral("EditAgencia"))->text()));
}

void TFrm_CadPessoal::EditContaExit()
{
    if (editando(Ds_LocalCad->dataSet()))
        editComposto(QStringLiteral("EditConta"))
            ->setText(krd::SaidaConta(editComposto(QStringLiteral("EditConta"))->text()));
}

void TFrm_CadPessoal::EditBancoEnter()
{
    // The counterpart of EditBancoExit: EntradaBancaria changes the text on entering, and
    // SaidaBanco works on the result when the edit is left. The agency and account edits follow
    // the same pair.
    if (QLineEdit *e = editComposto(QStringLiteral("EditBanco")); editando(Ds_LocalCad->dataSet()))
        e->setText(krd::EntradaBancaria(e->text()));
}

void TFrm_CadPessoal::EditAgenciaEnter()
{
    if (QLineEdit *e = editComposto(QStringLiteral("EditAgencia")); editando(Ds_LocalCad->dataSet()))
        e->setText(krd::EntradaBancaria(e->text()));
}

void TFrm_CadPessoal::EditContaEnter()
{
    if (QLineEdit *e = editComposto(QStringLiteral("EditConta")); editando(Ds_LocalCad->dataSet()))
        e->setText(krd::EntradaBancaria(e->text()));
}

// ---- Appointment ----

void TFrm_CadPessoal::ed_DTDECRETOExit()
{
    const ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    auto *e = findChild<QLineEdit *>(QStringLiteral("ed_DTDECRETO"));
    // Nothing is compared while Bt_Alterar is enabled or the personnel table is closed.
    if (!e || Bt_Alterar->isEnabled() || !pessoal.active())
        return;
    const QString nomeacao = e->text().trimmed();
    // An empty date mask still holds its slashes, so they are removed first: "  /  /    " becomes
    // blanks and is treated as no date.
    if (QString(nomeacao).remove(QLatin1Char('/')).trimmed().isEmpty())
        return;
    const ds::Field *f = pessoal.findField(QStringLiteral("DTADMISSAO"));
    const QDate data = f && !f->isNull() ? f->value().toDate() : QDate();
    const QString admissao = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // The dates are compared as text, so an admission on 5 March 2004 matches only "05/03/2004". A
    // record without an admission date also counts as different. This is a warning: the typed date
    // stays and the focus moves on.
    if (nomeacao != admissao)
        krd::Mensagem(3,
                      u("Data de Nomeação ") + nomeacao + u(" é DIFERENTE da data de Admissão! ") + admissao);
}

void TFrm_CadPessoal::DBEdit14Exit()
{
    // Applies only when uf() is PB and the record is being edited. The length alone is tested:
    // "00012004" has 8 characters and "0001/2004" has 9, so both pass, while "0001/04" has 7 and
    // is refused. An empty field is refused too.
    if (uf() != QLatin1String("PB") || !editando(Ds_LocalCad->dataSet()) || DBEdit14->text().size() >= 8)
        return;
    krd::Mensagem(6, u("Campo deve ser preenchido com 8 digitos 4 para NÚMERO e 4 para o ANO Ex.:0001/2004"));
    devolveFoco(DBEdit14);
    throw krd::SilentAbort();
}

// ---- New servant ----

bool TFrm_CadPessoal::novoFuncionario() const
{
    // The Insert state of Qry_Pessoal is the mark of a servant not yet admitted, so no separate
    // flag has to be kept in step. It ends when that insert is cancelled.
    return DM_Cad && DM_Cad->Qry_Pessoal.state() == ds::State::Insert;
}

void TFrm_CadPessoal::Bt_NovoClick()
{
    if (!DM_Cad || !Frm_Principal || emEdicao())
        throw krd::SilentAbort();
    // New servants are entered only in the last open month. With three open months the indexes are
    // 0 to 2: index 1 is less than 2 and is refused, index 2 goes on.
    if (Frm_Principal->indiceMes() < int(Frm_Principal->mesesAbertos().size()) - 1) {
        krd::Mensagem(6, u("Existência de Arquivo do Mês Posterior"));
        throw krd::SilentAbort();
    }
    if (Bt_Retornar->isEnabled())
        Bt_RetornarClick();
    pc_CadPessoal->setCurrentWidget(ts_DadosFUNC);
    ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    sql::Query &comp = DM_Cad->Qry_Pessoal;
    pessoal.closeIfActive();
    pessoal.open();
    comp.closeIfActive();
    // The query has to be open before a row can be appended, and this select gives that row the
    // columns of KRDW9915.
    comp.setSql(QStringLiteral("SELECT * FROM \"KRDW9915.DBF\" KRDW9915 WHERE MATRICULA = :MATRICULA"));
    comp.paramByName(QStringLiteral("MATRICULA")).setValue(QString());
    comp.open();
    pessoal.append();
    try {
        comp.append();
    } catch (...) {
        // The two inserts go together: if the second cannot start, the first is undone and the
        // error goes on, so the personnel table is not left inserting alone.
        pessoal.cancel();
        throw;
    }
    // Five blanks, one for each court parameter combo. With the list below cleared as well,
    // nothing read for the servant shown before carries over to the new one.
    m_paramTcmLido = QString(5, QLatin1Char(' '));
    m_lidoNaEdicao.clear();
    ed_MATRICULA->clear();
    limpaCompostos();
    MostraParamTCM(m_paramTcmLido);
    DBComboBoxSISTEMA->setCurrentIndex(-1);
    Frm_Principal->InicioEdicaoFuncionario();
    estadoBotoes();
    DBEditNOME->setFocus();
}

// Hands the typed values to AdmiteFuncionario, which generates the number and writes the rows,
// then shows the servant and enters his salary event. The two datasets in Insert only collect the
// typing and are never posted here.
void TFrm_CadPessoal::admiteNovo()
{
    ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    sql::Query &comp = DM_Cad->Qry_Pessoal;
    // Copies of the typed values, taken while both rows are still in Insert. The complement's copy
    // is read again further down, after the inserts have been cancelled.
    const krd::DadosAdmissao dados{Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade,
                                   Frm_Principal->mes(),        Frm_Principal->ano(),
                                   valoresDe(pessoal),          valoresDe(comp)};
    const krd::ResultadoAdmissao r = krd::AdmiteFuncionario(dados);
    switch (r.situacao) {
    case krd::ResultadoAdmissao::EmUso:
        // The typed record stays, so that the operator saves it again.
        krd::Mensagem(6, u("Outra estação está admitindo um funcionário neste momento. Grave novamente em "
                           "instantes."));
        throw krd::SilentAbort();
    case krd::ResultadoAdmissao::Esgotada:
        krd::Mensagem(6, u("Não há mais matrículas disponíveis para o ano ") + Frm_Principal->ano() +
                             u(". Admissão cancelada!"));
        throw krd::SilentAbort();
    case krd::ResultadoAdmissao::Colisao:
        krd::Mensagem(6, u("Erro na geração da matricula \"") + r.matricula + u("\"!! Admissão cancelada!"));
        // The cancel handler has to run before the throw, because nothing after it is reached.
        Bt_CancelarClick();
        throw krd::SilentAbort();
    case krd::ResultadoAdmissao::Admitido:
        break;
    }

    // The rows are in the files: the window now shows the servant as any other.
    comp.cancel();
    // Cancelled, not posted: the admission has already written these rows, and a post would write
    // them a second time. It also ends the Insert state, so novoFuncionario() is false before the
    // servant is selected.
    pessoal.cancel();
    Bt_Admissao->setEnabled(true);
    ed_MATRICULA->setText(r.matricula);
    Bt_SelecionarClick();

    // The tax switches as tags of the new payroll row, then his salary event and the month's calculation.
    ds::Table &folha = DM_Cad->ApolloTabFolhaDOS;
    krd::ReservaRegistro reserva;
    // The order counts: locate() must stand on the servant's row before it is held. If any of the
    // three fails, tags and event are skipped and the admission stands. The reservation is
    // declared outside the condition, so it lasts through all the writes below.
    if (folha.active() && folha.locate(QStringLiteral("MATRICULA"), r.matricula) && reservaNova(folha, reserva)) {
        const auto chave = [&](const char *c) {
            return dados.complemento.value(QLatin1String(c)).toString();
        };
        // The payroll row is new, so the tags are built from an empty text instead of a stored
        // OBS; when no tag results, the row is not written.
        const QString tags = krd::AjustaMarcasImposto(
            QString(), {chave("CALCINSS"), chave("CALCIRRF"), chave("CALCPREV"), chave("CALCSALFAM")});
        if (!tags.isEmpty()) {
            folha.edit();
            folha.fieldByName(QStringLiteral("OBS"))->setValue(tags);
            folha.post();
        }
        // Created after the tags are posted, so they are already in the row. The event is added
        // once FolhaParaEventos has run, and Bt_GravarEventoClick comes last so that it saves with
        // the event included.
        krd::EventosServidorDireto eventos(krd::fontesRecalculoDosModulos());
        eventos.calculo().FolhaParaEventos();
        eventos.calculo().AdicionaEvento(QStringLiteral("K1"), QStringLiteral("0"), 0, 0, 30, 0);
        eventos.SpeedButton2Click();
        eventos.Bt_GravarEventoClick();
    }
    Bt_NovoDep->setEnabled(true);
    pc_CadPessoal->setCurrentWidget(TS_Folha);
}

// ---- Saving a shown servant ----

bool TFrm_CadPessoal::gravaExistente(const QString &matricula)
{
    // Gathers the changed rows of the personnel, complement and payroll files in one
    // GravacaoConjunta and writes them with a single grava(), instead of posting each dataset. The
    // result tells whether the servant has a payroll row, not whether the save worked: a failed
    // save leaves by an exception.
    ds::Table &pessoal = DM_Cad->ApolloTabPessoalDOS;
    sql::Query &comp = DM_Cad->Qry_Pessoal;
    const auto textoDe = [](const ds::DataSet &d, const char *c) {
        const ds::Field *f = d.findField(QLatin1String(c));
        return f && !f->isNull() ? f->asString() : QString();
    };

    krd::GravacaoConjunta g;
    // The row is named by its physical record number, so the table must still stand on the servant
    // being saved.
    g.linha(*pessoal.engine(), pessoal.physicalRecNo(), colunasDe(pessoal));
    auto complemento = xbase::Table::open(
        xbase::resolvePath(Frm_Principal->PastaDados(), QStringLiteral("KRDW9915.DBF")));
    // The complement is shown through an SQL query, so its row number is looked up in the file
    // itself. The first match is used; without one, nothing is queued for this file.
    const QList<int> linhasComp = complemento->find({complemento->fieldIndex(QStringLiteral("MATRICULA"))}, {matricula});
    if (!linhasComp.isEmpty())
        g.linha(*complemento, linhasComp.first(), colunasDe(comp));
    // The tax switches as tags of the month's payroll OBS, from the OBS as stored when the row is held.
    ds::Table &folha = DM_Cad->ApolloTabFolhaDOS;
    // For a servant shown as dismissed the month's payroll row is left untouched.
    if (!PanelDEMITIDO->isVisible()) {
        if (!folha.active())
            folha.open();
        if (folha.locate(QStringLiteral("MATRICULA"), matricula)) {
            const krd::ChavesCalculo chaves{textoDe(comp, "CALCINSS"), textoDe(comp, "CALCIRRF"),
                                            textoDe(comp, "CALCPREV"), textoDe(comp, "CALCSALFAM")};
            const int fObs = folha.engine()->fieldIndex(QStringLiteral("OBS"));
            // A function is passed here instead of a set of columns, so only OBS is changed and
            // the rest of the payroll row keeps its values. The column index and switches are
            // captured by value.
            g.linha(*folha.engine(), folha.physicalRecNo(), [fObs, chaves](QList<QVariant> &v) {
                const QString obs = v[fObs].toString();
                const QString nova = krd::AjustaMarcasImposto(obs, chaves);
                // An unchanged OBS is not assigned again, and one left with no text is stored as
                // null.
                if (nova != obs)
                    v[fObs] = nova.isEmpty() ? QVariant() : QVariant(nova);
            });
        }
    }
    try {
        g.grava();
    } catch (const krd::ValorRecusado &e) {
        krd::Mensagem(6, e.mensagem);
        // The personnel row is searched before the complement, and the first field with the
        // refused column's name gets the focus. Neither dataset has been cancelled yet, so the
        // typed values stay for correction.
        for (ds::DataSet *d : std::initializer_list<ds::DataSet *>{&pessoal, &comp})
            if (ds::Field *f = d->findField(e.coluna)) {
                f->focusControl();
                break;
            }
        throw krd::SilentAbort();
    } catch (const xbase::RecordInUse &) {
        throw; // its own message names the file and the row; nothing was written
    } catch (const xbase::Error &e) {
        krd::Mensagem(6, u("O funcionário não foi gravado; os arquivos ficaram como estavam.\n") + krd::TextoErro(e));
        throw krd::SilentAbort();
    }

    // The rows are in the files: the window shows them as stored.
    comp.cancel();
    // Ends the edit without a post, since grava() has already written the row; refresh() then
    // reads it back from the file.
    pessoal.cancel();
    pessoal.refresh();
    abreComplemento(matricula);
    // The table may still be closed here, because the step above opens it only for servants not
    // shown as dismissed.
    if (!folha.active())
        folha.open();
    folha.refresh();
    return folha.locate(QStringLiteral("MATRICULA"), matricula);
}
