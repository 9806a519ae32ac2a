#include "registry/frm_cadpessoal_consultas.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_nivelsalarial.h"
#include "registry/grade_cadastros.h"
#include "registry/localizar_registros.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString campo(const char *nome)
{
    const ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
    const ds::Field *f = p.active() ? p.findField(QLatin1String(nome)) : nullptr;
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

bool emEdicao(const ds::DataSet &d)
{
    return d.active() && (d.state() == ds::State::Edit || d.state() == ds::State::Insert);
}

const QString kNenhumCampo = QStringLiteral("&&&&&");

} // namespace

CadPessoalConsultas::CadPessoalConsultas(TFrm_CadPessoal &janela) : QObject(&janela), w(janela)
{
    montaBotoes();
    // Watched from the application (installed after the window's key preview): Enter in the code edits is
    // seen before the window turns it into a move to the next control; the code edits' exits and the save
    // button's enabling are seen here too.
    qApp->installEventFilter(this);

    // What the operator types marks the key field for the guard; changes made by reading a record do not.
    connect(w.DBEditFuncao1, &QLineEdit::textEdited, this,
            [this] { w.CampoAlterado = QStringLiteral("CARGO"); });
    connect(w.DBEditLotacao, &QLineEdit::textEdited, this, [this] { w.CampoAlterado = u("LOTAÇÃO"); });
    if (auto *admissao = w.findChild<QLineEdit *>(QStringLiteral("DBEditAdmissao")))
        connect(admissao, &QLineEdit::textEdited, this, [this] { w.CampoAlterado = u("ADMISSÃO"); });
    connect(w.DBComboBoxSISTEMA, &QComboBox::activated, this,
            [this] { krd::runAction([this] { DBComboBoxSISTEMAClick(); }); });

    w.DBEditFuncao1->setToolTip(u("Apague o código do cargo\ne tecle enter para abrir a tabela de cargos\nou "
                                  "digite um código para um novo cargo."));
    w.DBEditLotacao->setToolTip(
        u("Apague o código da lotação\ne tecle enter para abrir a tabela de lotações\n"
          "ou digite um código para uma novo lotação."));
    if (auto *ats = w.findChild<QWidget *>(QStringLiteral("EditATS")))
        ats->setToolTip(u("Segunda opção de data para cálculo do Anuênio, \nTriênio ou Quinquênio."));

    w.Bt_Localizar->show();
    connect(w.Bt_Localizar, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { Bt_LocalizarClick(); }); });
    Pes1 = nullptr;
    if (auto *menu = w.findChild<QMenuBar *>()) {
        const QList<QAction *> acoes = menu->actions();
        if (!acoes.isEmpty() && acoes.first()->menu()) {
            Pes1 = acoes.first()->menu()->addAction(QStringLiteral("Pesquisar"));
            Pes1->setObjectName(QStringLiteral("Pes1"));
            Pes1->setShortcut(QKeySequence(Qt::Key_F4));
            connect(Pes1, &QAction::triggered, this, [this] { krd::runAction([this] { Pes1Click(); }); });
        }
    }
    habilitaBotoes();
}

void CadPessoalConsultas::montaBotoes()
{
    const auto botao = [this](const char *nome, const char *texto, const char *dica,
                              void (CadPessoalConsultas::*h)()) {
        auto *b = new QToolButton(&w);
        b->setObjectName(QLatin1String(nome));
        b->setText(u(texto));
        b->setToolTip(u(dica));
        connect(b, &QToolButton::clicked, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
        return b;
    };
    SBCargo1 = botao("SBCargo1", "...", "Tabela de cargos", &CadPessoalConsultas::SBCargo1Click);
    SBCargo2 = botao("SBCargo2", "...", "Tabela de cargos", &CadPessoalConsultas::SBCargo2Click);
    SBCancelarCargo2 =
        botao("SBCancelarCargo2", "X", "Retirar o cargo 2", &CadPessoalConsultas::SBCancelarCargo2Click);
    SBLotacao = botao("SBLotacao", "...", "Tabela de lotações", &CadPessoalConsultas::SBLotacaoClick);
    SBLocal1 = botao("SBLocal1", "...", "Tabela de escolas", &CadPessoalConsultas::SBLocal1Click);
    SBLocal2 = botao("SBLocal2", "...", "Tabela de escolas", &CadPessoalConsultas::SBLocal2Click);
    SBCancelarLocal1 =
        botao("SBCancelarLocal1", "X", "Retirar a escola 1", &CadPessoalConsultas::SBCancelarLocal1Click);
    SBCancelarLocal2 =
        botao("SBCancelarLocal2", "X", "Retirar a escola 2", &CadPessoalConsultas::SBCancelarLocal2Click);
    SB_Classe = botao("SB_Classe", "...", "Classes do cargo", &CadPessoalConsultas::SB_ClasseClick);
    SB_Nivel = botao("SB_Nivel", "...", "Níveis da classe", &CadPessoalConsultas::SB_NivelClick);

    // Each edit's cell of the page's grid becomes the edit followed by its buttons.
    const auto junta = [this](QWidget *edit, std::initializer_list<QToolButton *> botoes) {
        auto *grade = qobject_cast<QGridLayout *>(edit ? edit->parentWidget()->layout() : nullptr);
        if (!grade)
            return;
        auto *celula = new QWidget(edit->parentWidget());
        auto *linha = new QHBoxLayout;
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(2);
        delete grade->replaceWidget(edit, celula);
        celula->setLayout(linha);
        linha->addWidget(edit, 1);
        for (QToolButton *b : botoes) {
            b->setParent(celula);
            linha->addWidget(b);
        }
    };
    junta(w.DBEditFuncao1, {SBCargo1});
    junta(w.DBEditFuncao2, {SBCargo2, SBCancelarCargo2});
    junta(w.DBEditLotacao, {SBLotacao});
    junta(w.findChild<QLineEdit *>(QStringLiteral("EditLocal1")), {SBLocal1, SBCancelarLocal1});
    junta(w.findChild<QLineEdit *>(QStringLiteral("EditLocal2")), {SBLocal2, SBCancelarLocal2});
    junta(w.findChild<QLineEdit *>(QStringLiteral("DBEditClasse")), {SB_Classe});
    junta(w.findChild<QLineEdit *>(QStringLiteral("DBEditNivel")), {SB_Nivel});
    for (const char *nome : {"EditLocal1", "EditLocal2"})
        if (auto *e = w.findChild<QLineEdit *>(QLatin1String(nome)))
            e->setReadOnly(true); // filled by the school picker only
}

bool CadPessoalConsultas::gravando() const
{
    return w.Bt_Gravar->isEnabled();
}

void CadPessoalConsultas::habilitaBotoes()
{
    for (QToolButton *b : {SBCargo1, SBCargo2, SBCancelarCargo2, SBLotacao, SBLocal1, SBLocal2,
                           SBCancelarLocal1, SBCancelarLocal2, SB_Classe, SB_Nivel})
        b->setEnabled(gravando());
}

bool CadPessoalConsultas::demitido() const
{
    return !w.PanelDEMITIDO->isHidden();
}

void CadPessoalConsultas::cancelaEdicao()
{
    w.Bt_CancelarClick();
}

bool CadPessoalConsultas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == w.Bt_Gravar) {
        if (event->type() == QEvent::EnabledChange)
            habilitaBotoes();
        return false;
    }
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &w)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && gravando()) {
            if (watched == w.DBEditFuncao1) {
                krd::runAction([this] { DBEditFuncao1KeyPress(); });
                return true;
            }
            if (watched == w.DBEditLotacao) {
                krd::runAction([this] { DBEditLotacaoKeyPress(); });
                return true;
            }
        }
        return false;
    }
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_ocupado)
        return false;
    // Run once the edit has written what it holds and the focus has settled.
    void (CadPessoalConsultas::*saida)() = nullptr;
    if (watched == w.DBEditFuncao1)
        saida = &CadPessoalConsultas::DBEditFuncao1Exit;
    else if (watched == w.DBEditLotacao)
        saida = &CadPessoalConsultas::DBEditLotacaoExit;
    else if (watched == w.DBComboBoxSISTEMA)
        saida = &CadPessoalConsultas::DBComboBoxSISTEMAExit;
    else if (watched->objectName() == QLatin1String("DBEditAdmissao"))
        saida = &CadPessoalConsultas::DBEdit35Exit;
    // What the handler itself does with the focus (a refusal brings it back to its edit) is no exit of the
    // control the operator only passed through.
    if (saida)
        QTimer::singleShot(0, this, [this, saida] {
            ++m_ocupado;
            krd::runAction([this, saida] { (this->*saida)(); });
            --m_ocupado;
        });
    return false;
}

// ---- Lookups ----

QVariant CadPessoalConsultas::valor(const QString &sql, const QList<std::pair<QString, QString>> &parametros,
                                    const QString &coluna) const
{
    QVariantMap valores;
    for (const auto &[nome, v] : parametros)
        valores.insert(nome, v);
    const sql::Result r = DM_Cad->DB_KRD.select(TDM::expandeModelos(sql), valores);
    const int c = r.columnIndex(coluna);
    return r.rows.isEmpty() || c < 0 ? QVariant() : r.rows.first().at(c);
}

namespace {

QString descricao(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

bool CadPessoalConsultas::Procura_cargo()
{
    const QString codigo = w.DBEditFuncao1->text().trimmed();
    const sql::Result r =
        DM_Cad->DB_KRD.select(TDM::expandeModelos(QStringLiteral(
                                  "SELECT CARGO FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE CODIGO = :CODIGO")),
                              {{QStringLiteral("CODIGO"), codigo}});
    if (r.rows.isEmpty()) {
        w.ST_Cargo1->clear();
        w.DBEditFuncao1->setFocus();
        krd::Mensagem(4, u("Cargo não Localizado"));
        return false;
    }
    w.ST_Cargo1->setText(descricao(r.rows.first().at(0)));
    return true;
}

bool CadPessoalConsultas::Procura_Lotacao()
{
    const QString lotacao = w.DBEditLotacao->text().trimmed();
    const auto procura = [&](const QString &codigo, QLabel *rotulo) {
        const sql::Result r = DM_Cad->DB_KRD.select(
            TDM::expandeModelos(
                QStringLiteral("SELECT DESCRICAO FROM \"KRDDXX06.MMM\" KRDDXX06 WHERE CODIGO = :CODIGO")),
            {{QStringLiteral("CODIGO"), codigo}});
        if (r.rows.isEmpty()) {
            w.st_SECRETARIA->clear();
            w.ST_Setor->clear();
            w.DBEditLotacao->setFocus();
            krd::Mensagem(4, u("Setor não Localizado"));
            return false;
        }
        rotulo->setText(descricao(r.rows.first().at(0)));
        return true;
    };
    return procura(lotacao.left(3) + QStringLiteral("000"), w.st_SECRETARIA) && procura(lotacao, w.ST_Setor);
}

void CadPessoalConsultas::PegarCargos()
{
    const QString codigo = campo("FUNCAO");
    w.ST_Cargo1->setText(
        codigo.isEmpty()
            ? QString()
            : descricao(
                  valor(QStringLiteral("SELECT CARGO FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE CODIGO = :CODIGO"),
                        {{QStringLiteral("CODIGO"), codigo}}, QStringLiteral("CARGO"))));
}

void CadPessoalConsultas::PegarLotacao()
{
    const QString lotacao = campo("LOTACAO");
    if (lotacao.isEmpty())
        return;
    const QString sql =
        QStringLiteral("SELECT DESCRICAO FROM \"KRDDXX06.MMM\" KRDDXX06 WHERE CODIGO = :CODIGO");
    const QVariant secretaria =
        valor(sql, {{QStringLiteral("CODIGO"), lotacao.left(3) + QStringLiteral("000")}},
              QStringLiteral("DESCRICAO"));
    if (secretaria.isValid())
        w.st_SECRETARIA->setText(descricao(secretaria));
    const QVariant setor = valor(sql, {{QStringLiteral("CODIGO"), lotacao}}, QStringLiteral("DESCRICAO"));
    if (setor.isValid())
        w.ST_Setor->setText(descricao(setor));
}

void CadPessoalConsultas::PegarEscola()
{
    auto *e1 = w.findChild<QLineEdit *>(QStringLiteral("EditLocal1"));
    auto *e2 = w.findChild<QLineEdit *>(QStringLiteral("EditLocal2"));
    const QString sql = QStringLiteral("SELECT ESCOLA FROM \"KRDD9924.DBF\" KRDD9924 WHERE CODIGO = :CODIGO");
    for (auto [edit, rotulo] : {std::pair{e1, w.ST_Local1}, std::pair{e2, w.ST_Local2}}) {
        const QString codigo = edit ? edit->text().trimmed() : QString();
        if (codigo.isEmpty())
            continue;
        const QVariant v = valor(sql, {{QStringLiteral("CODIGO"), codigo}}, QStringLiteral("ESCOLA"));
        if (v.isValid())
            rotulo->setText(descricao(v));
    }
}

void CadPessoalConsultas::PegarClasse()
{
    // The first row of the class code, whatever position it belongs to.
    w.ST_Classe->setText(descricao(
        valor(QStringLiteral("SELECT DESCRICAO FROM \"KRDW9936.DBF\" KRDW9936 WHERE CODCLASSE = :CLASSE"),
              {{QStringLiteral("CLASSE"), campo("CLASSE")}}, QStringLiteral("DESCRICAO"))));
}

void CadPessoalConsultas::PegarNivel()
{
    w.ST_Nivel->setText(descricao(
        valor(QStringLiteral("SELECT DESCRICAO FROM \"KRDW9937.DBF\" KRDW9937 WHERE CODNIVEL = :NIVEL AND "
                             "CODCLASSE = :CLASSE"),
              {{QStringLiteral("NIVEL"), campo("NIVEL")}, {QStringLiteral("CLASSE"), campo("CLASSE")}},
              QStringLiteral("DESCRICAO"))));
}

void CadPessoalConsultas::descricoes()
{
    for (QLabel *l : {w.st_SECRETARIA, w.ST_Setor, w.ST_Cargo1, w.ST_Cargo2, w.ST_Classe, w.ST_Nivel,
                      w.ST_Local1, w.ST_Local2})
        l->clear();
    if (!DM_Cad || !DM_Cad->ApolloTabPessoalDOS.active())
        return;
    PegarCargos();
    const QString cargo2 = campo("FUNCAO2");
    if (!cargo2.isEmpty())
        w.ST_Cargo2->setText(descricao(
            valor(QStringLiteral("SELECT CARGO FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE CODIGO = :CODIGO"),
                  {{QStringLiteral("CODIGO"), cargo2}}, QStringLiteral("CARGO"))));
    PegarLotacao();
    PegarEscola();
    // Tables of classes and levels that an older database lacks leave their labels empty.
    try {
        PegarClasse();
        PegarNivel();
    } catch (const std::exception &) {
    }
}

// ---- Guard ----

bool CadPessoalConsultas::testacampodemitido(const QString &nome)
{
    bool cancelado = false;
    if (demitido() && u("CARGO LOTAÇÃO ADMISSÃO VÍNCULO").contains(nome) && nome != kNenhumCampo) {
        krd::Mensagem(4, u("Funcionário demitido não pode ter ") + nome + u(" alterado(a)"));
        cancelaEdicao();
        cancelado = true;
    }
    w.CampoAlterado = kNenhumCampo;
    return cancelado;
}

// ---- Code edits ----

void CadPessoalConsultas::copiaHorasDoCargo()
{
    const QString codigo = campo("FUNCAO");
    if (codigo.isEmpty())
        return;
    const sql::Result r = DM_Cad->DB_KRD.select(
        TDM::expandeModelos(QStringLiteral(
            "SELECT HORATRAB, HORABASE FROM \"KRDDXX05.MMM\" KRDDXX05 WHERE CODIGO = :CODIGO")),
        {{QStringLiteral("CODIGO"), codigo}});
    if (r.rows.isEmpty() || !emEdicao(DM_Cad->ApolloTabPessoalDOS))
        return;
    ds::Table &p = DM_Cad->ApolloTabPessoalDOS;
    p.fieldByName(QStringLiteral("HORTRAB"))->setValue(descricao(r.rows.first().at(0)));
    p.fieldByName(QStringLiteral("HORBASE"))->setValue(descricao(r.rows.first().at(1)));
}

void CadPessoalConsultas::DBEditFuncao1Exit()
{
    if (!gravando())
        return;
    if (testacampodemitido(w.CampoAlterado))
        return;
    w.DBEditFuncao1->dataLink()->updateRecord();
    if (!w.DBEditFuncao1->text().trimmed().isEmpty()) {
        if (!Procura_cargo())
            return;
    } else {
        abreCargo(1);
    }
    copiaHorasDoCargo();
}

void CadPessoalConsultas::DBEditFuncao1KeyPress()
{
    if (!gravando())
        return;
    w.DBEditFuncao1->dataLink()->updateRecord();
    if (!w.DBEditFuncao1->text().trimmed().isEmpty())
        Procura_cargo();
    else
        abreCargo(1);
}

void CadPessoalConsultas::DBEditLotacaoExit()
{
    if (!gravando())
        return;
    if (testacampodemitido(w.CampoAlterado))
        return;
    DBEditLotacaoKeyPress();
}

void CadPessoalConsultas::DBEditLotacaoKeyPress()
{
    if (!gravando())
        return;
    w.DBEditLotacao->dataLink()->updateRecord();
    if (w.DBEditLotacao->text().trimmed().size() < 4)
        abreLotacao();
    else
        Procura_Lotacao();
}

void CadPessoalConsultas::DBEdit35Exit()
{
    if (gravando())
        testacampodemitido(w.CampoAlterado);
}

void CadPessoalConsultas::DBComboBoxSISTEMAClick()
{
    if (gravando() && demitido()) {
        krd::Mensagem(4, u("Funcionário demitido, VÍNCULO não pode ser alterado"));
        cancelaEdicao();
    }
}

void CadPessoalConsultas::DBComboBoxSISTEMAExit()
{
    // The combo shows the bond the row holds.
    const QString sistema = campo("SISTEMA");
    int indice = -1;
    for (int i = 0; i < w.DBComboBoxSISTEMA->count(); ++i)
        if (!sistema.isEmpty() && w.DBComboBoxSISTEMA->itemText(i).left(1) == sistema)
            indice = i;
    if (indice >= 0)
        w.DBComboBoxSISTEMA->setCurrentIndex(indice);
}

// ---- Pickers ----

void CadPessoalConsultas::abreCargo(int tag)
{
    ++m_ocupado;
    if (!Frm_Cargo)
        new TFrm_Cargo(&w);
    Frm_Cargo->Tag = tag;
    Frm_Cargo->exec();
    --m_ocupado;
    PegarCargos();
    if (tag == 2) {
        const QString cargo2 = campo("FUNCAO2");
        w.ST_Cargo2->setText(
            cargo2.isEmpty()
                ? QString()
                : descricao(valor(QStringLiteral("SELECT CARGO FROM \"KRDDXX05.MMM\" "
                                                 "KRDDXX05 WHERE CODIGO = :CODIGO"),
                                  {{QStringLiteral("CODIGO"), cargo2}}, QStringLiteral("CARGO"))));
    }
}

void CadPessoalConsultas::SBCargo1Click()
{
    if (demitido()) {
        krd::Mensagem(4, u("Funcionário demitido, cargo não pode ser alterado"));
        cancelaEdicao();
        throw krd::SilentAbort();
    }
    abreCargo(1);
}

void CadPessoalConsultas::SBCargo2Click()
{
    abreCargo(2);
}

void CadPessoalConsultas::SBCancelarCargo2Click()
{
    if (emEdicao(DM_Cad->ApolloTabPessoalDOS))
        DM_Cad->ApolloTabPessoalDOS.fieldByName(QStringLiteral("FUNCAO2"))->setValue(QString());
    w.ST_Cargo2->clear();
    PegarCargos();
}

void CadPessoalConsultas::abreLotacao()
{
    ++m_ocupado;
    if (!Frm_Lotacao)
        new TFrm_Lotacao(&w);
    if (w.DBEditLotacao->text().trimmed().size() == 3)
        Frm_Lotacao->Tag = 9;
    Frm_Lotacao->exec();
    --m_ocupado;
    if (!campo("LOTACAO").isEmpty() && Procura_Lotacao())
        PegarLotacao();
}

void CadPessoalConsultas::SBLotacaoClick()
{
    if (demitido()) {
        krd::Mensagem(4, u("Funcionário demitido, lotação não pode ser alterada"));
        cancelaEdicao();
        throw krd::SilentAbort();
    }
    abreLotacao();
}

void CadPessoalConsultas::abreEscola(int tag)
{
    ++m_ocupado;
    if (!Frm_Escola)
        new TFrm_Escola(&w);
    Frm_Escola->Tag = tag;
    Frm_Escola->exec();
    --m_ocupado;
}

void CadPessoalConsultas::SBLocal1Click()
{
    abreEscola(1);
}

void CadPessoalConsultas::SBLocal2Click()
{
    abreEscola(2);
}

void CadPessoalConsultas::SBLocal3Click()
{
    abreEscola(3);
}

void CadPessoalConsultas::SBCancelarLocal1Click()
{
    if (auto *e = w.findChild<QLineEdit *>(QStringLiteral("EditLocal1")))
        e->clear();
    w.ST_Local1->clear();
}

void CadPessoalConsultas::SBCancelarLocal2Click()
{
    if (auto *e = w.findChild<QLineEdit *>(QStringLiteral("EditLocal2")))
        e->clear();
    w.ST_Local2->clear();
}

void CadPessoalConsultas::SB_ClasseClick()
{
    {
        TFrm_NivelSalarial picker(&w);
        picker.Tag = 1;
        picker.exec();
    }
    PegarClasse();
}

void CadPessoalConsultas::SB_NivelClick()
{
    auto *classe = w.findChild<QLineEdit *>(QStringLiteral("DBEditClasse"));
    if (!classe || classe->text().trimmed().isEmpty()) {
        krd::Mensagem(6, u("Classe não informada"));
        throw krd::SilentAbort();
    }
    {
        TFrm_NivelSalarial picker(&w);
        picker.Tag = 2;
        picker.exec();
    }
    PegarNivel();
}

// ---- Search ----

void CadPessoalConsultas::Bt_LocalizarClick()
{
    w.MatriculaLocalizada.clear();
    w.Combo_FUNCIONARIO->setCurrentIndex(-1);
    {
        TFrm_LocalizarFuncionario busca(&w);
        busca.Tag = 0;
        busca.exec();
    }
    if (!w.MatriculaLocalizada.isEmpty()) {
        w.ed_MATRICULA->setText(w.MatriculaLocalizada);
        w.Bt_SelecionarClick();
    }
}

void CadPessoalConsultas::Pes1Click()
{
    if (w.Bt_Localizar->isEnabled())
        Bt_LocalizarClick();
}
