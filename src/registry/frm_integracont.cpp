/*
 * Lets the user pick one row from a table of the accounting system and hands its code back to the
 * caller. exec() runs FormShow() first, which builds the file name from the session's parameters,
 * registers that file on the connection and opens the query; the dialog appears only if that
 * succeeded. Double click and Enter both end in DBGrid1DblClick(), whose flag CodigoEscolhido()
 * checks before it reads the current row, so the query stays open after the dialog closes. Tag
 * decides file, statement and code field, and must be set before exec(), as must the organ when
 * units are listed.
 */
#include "registry/frm_integracont.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "registry/estrutura.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The names the accounting files are registered under on the connection.
const QString kTabelaOrgaos = QStringLiteral("ORGAOS_CONTABIL");
const QString kTabelaUnidades = QStringLiteral("UNIDADES_CONTABIL");

// Event filter that turns Return and the keypad's Enter into the given action; other events pass
// through untouched.
class EnterNaGrade : public QObject {
public:
    EnterNaGrade(QObject *parent, std::function<void()> acao) : QObject(parent), m_acao(std::move(acao)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        m_acao();
        // True ends the key's journey here, so the grid does not handle it as well.
        return true;
    }

private:
    std::function<void()> m_acao;
};

} // namespace

// Both the query and m_db refer to the caller's connection, which must therefore outlive the
// window.
TFrm_IntegraCont::TFrm_IntegraCont(sql::Connection &db, QWidget *parent)
    : TFrm_Pai(parent), Qry_Tabelad(&db, QStringLiteral("Qry_Tabelad")), m_db(db)
{
    setObjectName(QStringLiteral("Frm_IntegraCont"));
    montaTela();
}

TFrm_IntegraCont::~TFrm_IntegraCont()
{
    Qry_Tabelad.closeIfActive();
}

void TFrm_IntegraCont::montaTela()
{
    setWindowTitle(QStringLiteral("Integração Contábil"));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    Panel_Titulo = new QLabel(this);
    Panel_Titulo->setObjectName(QStringLiteral("Panel_Titulo"));
    Panel_Titulo->setAlignment(Qt::AlignCenter);
    QFont f = Panel_Titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    Panel_Titulo->setFont(f);
    layout->addWidget(Panel_Titulo);
    DBGrid1 = new krd::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&DS_Tabelas);
    DBGrid1->setReadOnly(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DBGrid1, 1);
    auto *dica = new QLabel(QStringLiteral("Duplo clique ou Enter escolhe; Esc sai sem escolher."), this);
    layout->addWidget(dica);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    // Adding the action to the window too lets Esc work while the popup menu is closed.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(mapToGlobal(p)); });
    connect(Sair1, &QAction::triggered, this, [this] { krd::runAction([this] { Sair1Click(); }); });
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { DBGrid1DblClick(); }); });
    // The filter is a child of the grid and is deleted with it.
    DBGrid1->installEventFilter(
        new EnterNaGrade(DBGrid1, [this] { krd::runAction([this] { DBGrid1DblClick(); }); }));
}

QString TFrm_IntegraCont::NomeArquivo() const
{
    QString prefixo;
    if (Frm_Principal) {
        const auto &p = Frm_Principal->ParametrosAcesso;
        prefixo = krd::estrutura::prefixoContabil(p[4], p[5], Frm_Principal->ano());
    }
    // Both extensions are four characters long, dot included; FormShow() relies on that when it
    // cuts the stem off again.
    return prefixo + (Tag == 1 ? QStringLiteral(".060") : QStringLiteral(".040"));
}

// Can run again on the same window: the old query is closed and Escolhido cleared first, so
// leaving a second run with Esc cannot return the code of the first.
bool TFrm_IntegraCont::FormShow()
{
    Qry_Tabelad.closeIfActive();
    Qry_Tabelad.setSql(QString());
    Escolhido = false;
    const QString nome = NomeArquivo();
    // Only a stem of letters and digits names a file of the folder; anything else cannot be the accounting
    // system's file.
    QString caminho;
    if (krd::estrutura::prefixoValido(nome.left(nome.size() - 4)))
        caminho = xbase::resolvePath(m_db.folder(), nome);
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        krd::Mensagem(6, QStringLiteral("ARQUIVO ") + nome + QStringLiteral(" Não Localizado"));
        setResult(QDialog::Rejected);
        return false;
    }
    if (Tag == 1) {
        // Registration has to come before open(), because the FROM clause names the table by this
        // fixed name and not by its path.
        m_db.registerTable(kTabelaUnidades, caminho);
        Qry_Tabelad.setSql(QStringLiteral("SELECT CDORGAO, CDUNIDADE, NMUNIDADE, DTENVIO FROM \"") +
                           kTabelaUnidades +
                           QStringLiteral("\" UNIDADE WHERE CDORGAO = :ORGAO ORDER BY CDORGAO, CDUNIDADE"));
        Qry_Tabelad.paramByName(QStringLiteral("ORGAO")).setAsString(OrgaoDasUnidades);
    } else {
        m_db.registerTable(kTabelaOrgaos, caminho);
        Qry_Tabelad.setSql(QStringLiteral("SELECT CDORGAO, NMORGAO, DTENVIO FROM \"") + kTabelaOrgaos +
                           QStringLiteral("\" ORGAO ORDER BY CDORGAO"));
    }
    Qry_Tabelad.setReadOnly(true);
    Qry_Tabelad.open();
    struct Titulo {
        const char *campo;
        const char *texto;
    };
    static const Titulo titulos[] = {{"CDORGAO", "Orgão"},
                                     {"NMORGAO", "Nome do Orgão"},
                                     {"CDUNIDADE", "Unidade"},
                                     {"NMUNIDADE", "Nome da Unidade"},
                                     {"DTENVIO", "Envio"}};
    // One list of captions serves both modes: findField gives null for a column the statement did
    // not select. With Tag 0, for example, CDUNIDADE and NMUNIDADE are skipped.
    for (const Titulo &t : titulos)
        if (ds::Field *f = Qry_Tabelad.findField(QLatin1String(t.campo)))
            f->setDisplayLabel(QString::fromUtf8(t.texto));
    return true;
}

void TFrm_IntegraCont::DBGrid1DblClick()
{
    if (!Qry_Tabelad.active() || Qry_Tabelad.isEmpty())
        return;
    Escolhido = true;
    accept();
}

void TFrm_IntegraCont::Sair1Click()
{
    reject();
}

QString TFrm_IntegraCont::CodigoEscolhido() const
{
    // The flag alone is not enough: the code is read from the live row, so a closed or emptied
    // query also gives an empty string.
    if (!Escolhido || !Qry_Tabelad.active() || Qry_Tabelad.isEmpty())
        return QString();
    const ds::Field *f =
        Qry_Tabelad.findField(Tag == 1 ? QStringLiteral("CDUNIDADE") : QStringLiteral("CDORGAO"));
    return f ? f->asString().trimmed() : QString();
}

int TFrm_IntegraCont::exec()
{
    // Stays false unless FormShow() runs to its end and returns true, so an exception there also
    // keeps the dialog from being shown.
    bool pronto = false;
    krd::runAction([&] { pronto = FormShow(); });
    if (!pronto)
        return QDialog::Rejected;
    return TFrm_Pai::exec();
}
