/*
 * Window that collects an employee's data and service dates, splits the service into periods and
 * previews a certificate from them. Leaving a date field stores the parsed date and marks it as
 * taken; generating needs the entry and exit dates taken, then fills FCDS and switches to the grid
 * tab. FCDS is the working data: the grid is redrawn from it, typed counts are written back to it,
 * and the report is built from it. Handlers stop a refused action by showing a message and
 * throwing krd::SilentAbort, which also ends the handler that called them.
 */
#include "ui/selection/frm_tempo_serv.h"

#include "common/dates.h"
#include "common/errors.h"
#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "ui/base/run_action.h"
#include "ui/selection/frm_funcionario.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null whenever no such window
// exists.
TFrm_Tempo_Serv *Frm_Tempo_Serv = nullptr;

namespace {

// The literals hold accented letters in UTF-8, which a Latin-1 conversion would garble.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// With max left at 0 the field keeps Qt's own length limit.
QLineEdit *edit(QWidget *pai, const char *nome, int max = 0)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (max > 0)
        e->setMaxLength(max);
    return e;
}

// The grid's columns: the four typed ones are editable.
const char *const kColunas[] = {"ANO",     "INÍCIO",    "FIM",    "BRUTO", "FALTAS",
                                "LICENÇA", "SUSPENSÃO", "OUTRAS", "SOMA",  "LÍQUIDO"};
// Zero-based column indexes: 4 is FALTAS and 7 is OUTRAS. They decide which cells are editable and
// which edits gradeAlterada accepts, so they must move together with kColunas.
constexpr int kPrimeiraDigitada = 4, kUltimaDigitada = 7;

} // namespace

TFrm_Tempo_Serv::TFrm_Tempo_Serv(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_Tempo_Serv"));
    setWindowTitle(u("Certidão de Tempo de Serviço"));
    // Closing destroys the object, so an instance has to be created with new, and pointers to it
    // are dead after close.
    setAttribute(Qt::WA_DeleteOnClose);
    Frm_Tempo_Serv = this;
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(false);

    auto *raiz = new QVBoxLayout(this);
    pcGerador = new QTabWidget(this);
    pcGerador->setObjectName(QStringLiteral("pcGerador"));
    raiz->addWidget(pcGerador);

    tsDados = new QWidget(pcGerador);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    auto *form = new QGridLayout(tsDados);
    edFUNCIONARIO = edit(tsDados, "edFUNCIONARIO", 60);
    edMATRICULA = edit(tsDados, "edMATRICULA", 8);
    edCARGO = edit(tsDados, "edCARGO", 60);
    EditIdentidade = edit(tsDados, "EditIdentidade", 20);
    edENTRADA = edit(tsDados, "edENTRADA", 10);
    edSAIDA = edit(tsDados, "edSAIDA", 10);
    edPREFEITURA = edit(tsDados, "edPREFEITURA", 80);
    edFONTEINF = edit(tsDados, "edFONTEINF", 80);
    edLOCAL = edit(tsDados, "edLOCAL", 40);
    edDATA = edit(tsDados, "edDATA", 10);
    edORGAO = edit(tsDados, "edORGAO", 40);
    edCLASSE = edit(tsDados, "edCLASSE", 20);
    edNIVEL = edit(tsDados, "edNIVEL", 20);
    edGRUPO = edit(tsDados, "edGRUPO", 20);
    edQUADRO = edit(tsDados, "edQUADRO", 20);
    // The mask admits digits only, eight of them, and shows underscores in the free places; the
    // handlers strip those before parsing.
    for (QLineEdit *d : {edENTRADA, edSAIDA, edDATA}) {
        d->setInputMask(QStringLiteral("99999999;_"));
        // A click into an empty date puts the cursor on its first digit, where typing fills it.
        connect(d, &QLineEdit::cursorPositionChanged, d, [d](int, int posicao) {
            if (posicao > 0 && d->text().isEmpty())
                d->setCursorPosition(0);
        });
    }
    ComboBoxMes = new QComboBox(tsDados);
    ComboBoxMes->setObjectName(QStringLiteral("ComboBoxMes"));
    ComboBox1 = new QComboBox(tsDados);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Todos"), u("Não"), QStringLiteral("Sim")});
    CK_Imp_Laser = new QCheckBox(u("Impressora laser"), tsDados);
    CK_Imp_Laser->setObjectName(QStringLiteral("CK_Imp_Laser"));
    BtnFuncionario = new QPushButton(u("Funcionário..."), tsDados);
    BtnFuncionario->setObjectName(QStringLiteral("BtnFuncionario"));
    BtnGenarator = new QPushButton(u("Gerar Períodos"), tsDados);
    BtnGenarator->setObjectName(QStringLiteral("BtnGenarator"));

    int l = 0;
    // Each call fills one grid row and advances l, so the order of the calls below is the order on
    // screen and a row can be inserted without renumbering.
    auto linha = [&](const QString &rotulo, QWidget *w, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(rotulo, tsDados), l, 0);
        form->addWidget(w, l, 1);
        if (extra)
            form->addWidget(extra, l, 2);
        ++l;
    };
    linha(u("Mês"), ComboBoxMes, ComboBox1);
    linha(u("Servidor(a)"), edFUNCIONARIO, BtnFuncionario);
    linha(u("Matrícula"), edMATRICULA);
    linha(u("Função"), edCARGO);
    linha(u("Identidade"), EditIdentidade);
    linha(u("Entrada (ddmmaaaa)"), edENTRADA);
    linha(u("Saída (ddmmaaaa)"), edSAIDA);
    linha(u("Entidade"), edPREFEITURA);
    linha(u("Fonte da informação"), edFONTEINF);
    linha(u("Local"), edLOCAL);
    linha(u("Data de emissão (ddmmaaaa)"), edDATA);
    linha(u("Órgão"), edORGAO);
    linha(u("Classe"), edCLASSE);
    linha(u("Nível"), edNIVEL);
    linha(u("Grupo"), edGRUPO);
    linha(u("Quadro"), edQUADRO);
    linha(QString(), CK_Imp_Laser, BtnGenarator);
    form->setColumnStretch(1, 1);
    setMinimumWidth(640);
    pcGerador->addTab(tsDados, u("Dados"));

    tsGera = new QWidget(pcGerador);
    tsGera->setObjectName(QStringLiteral("tsGera"));
    auto *gera = new QVBoxLayout(tsGera);
    DBGrid1 = new QTableWidget(0, int(std::size(kColunas)), tsGera);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList titulos;
    for (const char *c : kColunas)
        titulos << u(c);
    DBGrid1->setHorizontalHeaderLabels(titulos);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gera->addWidget(DBGrid1);
    BtnCert = new QPushButton(u("Imprimir Certidão"), tsGera);
    BtnCert->setObjectName(QStringLiteral("BtnCert"));
    gera->addWidget(BtnCert);
    pcGerador->addTab(tsGera, u("Períodos"));

    BtnFechar = new QPushButton(u("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    raiz->addWidget(BtnFechar, 0, Qt::AlignRight);

    // Binds a signal to a parameterless handler and runs it through krd::runAction, so an
    // exception such as SilentAbort meets that wrapper before it could reach Qt's event loop.
    // Signal arguments, like the index from activated, are dropped.
    auto liga = [this](auto *emissor, auto sinal, void (TFrm_Tempo_Serv::*h)()) {
        connect(emissor, sinal, this, [this, h] { krd::runAction([this, h] { (this->*h)(); }); });
    };
    liga(BtnGenarator, &QPushButton::clicked, &TFrm_Tempo_Serv::BtnGenaratorClick);
    liga(BtnCert, &QPushButton::clicked, &TFrm_Tempo_Serv::BtnCertClick);
    liga(BtnFuncionario, &QPushButton::clicked, &TFrm_Tempo_Serv::BtnFuncionarioClick);
    liga(edENTRADA, &QLineEdit::editingFinished, &TFrm_Tempo_Serv::edENTRADAExit);
    liga(edSAIDA, &QLineEdit::editingFinished, &TFrm_Tempo_Serv::edSAIDAExit);
    liga(edDATA, &QLineEdit::editingFinished, &TFrm_Tempo_Serv::edDATAExit);
    // activated fires only for a choice made by the user, so filling the list in FormShow or
    // stepping back a month in the handler does not start the check again.
    liga(ComboBoxMes, &QComboBox::activated, &TFrm_Tempo_Serv::ComboBoxMesExit);
    connect(BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    // Connected directly because the handler needs the row and column.
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int r, int c) { gradeAlterada(r, c); });
    // Installed after the widgets are built, since FormKeyPress uses DBGrid1 without a null check.
    new krd::KeyPreview(this, [this](QWidget *focado, QChar &tecla) { FormKeyPress(focado, tecla); });
}

// Key is passed by reference: a key acted on here is replaced by a null character, any other is
// left as it came.
void TFrm_Tempo_Serv::FormKeyPress(QWidget *focado, QChar &Key)
{
    // Enter moves to the next control (the grid keeps it for its cells), Ctrl+Enter to the previous one,
    // Escape closes the window.
    if (Key == QChar(13) && focado != DBGrid1 && !(focado && DBGrid1->isAncestorOf(focado))) {
        Key = QChar();
        focusNextChild();
    } else if (Key == QChar(10)) {
        Key = QChar();
        focusPreviousChild();
    } else if (Key == QChar(27)) {
        Key = QChar();
        close();
    }
}

TFrm_Tempo_Serv::~TFrm_Tempo_Serv()
{
    // The comparison keeps a newer instance's pointer intact if this one is destroyed later.
    if (Frm_Tempo_Serv == this)
        Frm_Tempo_Serv = nullptr;
    if (Frm_Principal)
        Frm_Principal->setPainelComandosHabilitado(true);
}

void TFrm_Tempo_Serv::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Running FormShow for them would reset the dates' taken marks, the month and the
    // issue date in the middle of the work.
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_Tempo_Serv::closeEvent(QCloseEvent *event)
{
    // Only a staff window opened from here is closed along with this one; one with another parent
    // stays open.
    if (Frm_Funcionario && Frm_Funcionario->parentWidget() == this)
        Frm_Funcionario->close();
    TFrm_Pai::closeEvent(event);
}

void TFrm_Tempo_Serv::FormShow()
{
    // Beside the main window's work area, centred across the screen, 50 pixels from the top.
    if (auto *principal =
            parentWidget() ? parentWidget()->findChild<QWidget *>(QStringLiteral("PainelTrabalho")) : nullptr)
        resize(width(), std::max(principal->height(), sizeHint().height()));
    // With a screen 1920 pixels wide and a window of 640, x is 960 - 320 = 640.
    if (const QScreen *tela = screen())
        move(tela->geometry().width() / 2 - width() / 2, 50);
    // The issue date set below is only text so far; EmissaoTomada stays false until edDATAExit
    // parses it, at the latest when the periods are generated.
    EntradaTomada = SaidaTomada = EmissaoTomada = false;
    edORGAO->setText(QStringLiteral("Sim"));
    edDATA->setText(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    if (!Frm_Principal)
        return;
    edPREFEITURA->setText(Frm_Principal->painelStatus(1));
    edFONTEINF->setText(Frm_Principal->painelStatus(1));
    ComboBoxMes->clear();
    ComboBoxMes->addItems(Frm_Principal->mesesAbertos());
    ComboBoxMes->setCurrentIndex(Frm_Principal->indiceMes());
    // The table file is looked for before the query, so a data folder without it simply leaves
    // edLOCAL as it was, as does an entity code with no row.
    if (DM && DM->DB_KRD.isOpen() &&
        krd::kinds::existeArquivo(Frm_Principal->PastaDados(), QStringLiteral("KRDD9903.DBF"))) {
        const sql::Result r =
            DM->DB_KRD.select(QStringLiteral("SELECT CIDADE FROM \"KRDD9903.DBF\" E WHERE CODIGO = :CODIGO"),
                              {{QStringLiteral("CODIGO"), Frm_Principal->CodigoEntidade}});
        if (!r.rows.isEmpty())
            edLOCAL->setText(r.rows.first().value(0).toString().trimmed());
    }
}

// Accepts the chosen month only if its data file exists. The month text is the file extension:
// entity code 12 and month text ABC give krdd1201.ABC. Otherwise it warns, steps back one entry
// unless already on the first, and throws, which also stops BtnFuncionarioClick.
void TFrm_Tempo_Serv::ComboBoxMesExit()
{
    if (!Frm_Principal)
        return;
    const QString arquivo = QStringLiteral("krdd") + Frm_Principal->CodigoEntidade + QStringLiteral("01.") +
                            ComboBoxMes->currentText();
    if (krd::kinds::existeArquivo(Frm_Principal->PastaDados(), arquivo))
        return;
    krd::Mensagem(3, QString::fromUtf8(krd::kinds::kMesNaoInicializado));
    if (ComboBoxMes->currentIndex() != 0)
        ComboBoxMes->setCurrentIndex(ComboBoxMes->currentIndex() - 1);
    throw krd::SilentAbort();
}

// Shared by the three date fields. An empty field is accepted silently and changes neither data
// nor tomada; an invalid one throws before either is touched, so an earlier valid date survives.
void TFrm_Tempo_Serv::saiData(QLineEdit *e, QDate &data, bool &tomada, const QString &nome)
{
    const QString texto = e->text().remove(QLatin1Char('_')).trimmed();
    if (texto.isEmpty())
        return;
    const QDate d = krd::DataDigitada(texto);
    if (!d.isValid()) {
        krd::Mensagem(3, QStringLiteral("A data da ") + nome + QString::fromUtf8(" não é válida "));
        e->setFocus();
        throw krd::SilentAbort();
    }
    // The field is rewritten in the full eight-digit form, so 5 March 2020 reads 05032020.
    e->setText(d.toString(QStringLiteral("ddMMyyyy")));
    data = d;
    tomada = true;
}

void TFrm_Tempo_Serv::edENTRADAExit()
{
    saiData(edENTRADA, DataEntrada, EntradaTomada, QStringLiteral("ENTRADA"));
}

void TFrm_Tempo_Serv::edSAIDAExit()
{
    saiData(edSAIDA, DataSaida, SaidaTomada, u("SAÍDA"));
}

void TFrm_Tempo_Serv::edDATAExit()
{
    saiData(edDATA, DataEmissao, EmissaoTomada, u("EMISSÃO"));
}

void TFrm_Tempo_Serv::BtnGenaratorClick()
{
    // A date typed but not yet taken (the default issue date) is checked first.
    if (!EntradaTomada)
        edENTRADAExit();
    if (!SaidaTomada)
        edSAIDAExit();
    if (!EmissaoTomada)
        edDATAExit();
    // The emptiness test is needed besides the taken marks, because clearing a field leaves its
    // mark and old date in place.
    auto vazio = [](QLineEdit *e) { return e->text().remove(QLatin1Char('_')).trimmed().isEmpty(); };
    if (vazio(edFUNCIONARIO) || vazio(edCARGO) || vazio(edMATRICULA) || vazio(edENTRADA) || vazio(edSAIDA) ||
        !EntradaTomada || !SaidaTomada) {
        krd::Mensagem(3, u("Para Gerar a Certidão é Necessário\nNome, Matrícula, Função e Datas"));
        edFUNCIONARIO->setFocus();
        throw krd::SilentAbort();
    }
    const krd::reports::GeracaoPeriodos g = krd::reports::geraPeriodos(DataEntrada, DataSaida);
    if (!g.mensagem.isEmpty()) {
        krd::Mensagem(3, g.mensagem);
        // The choice of focus depends on the wording of the message: one beginning with "O
        // intervalo" leaves the focus alone, any other sends it to the employee's name. Rewording
        // it in geraPeriodos changes this.
        if (!g.mensagem.startsWith(u("O intervalo")))
            edFUNCIONARIO->setFocus();
        throw krd::SilentAbort();
    }
    // Reached only on success, so a refused run keeps the previous periods. A successful one
    // replaces them, including the counts typed in the grid.
    FCDS = g.periodos;
    mostraPeriodos();
    pcGerador->setCurrentWidget(tsGera);
}

void TFrm_Tempo_Serv::mostraPeriodos()
{
    // setItem emits cellChanged; without this flag each cell written here would enter
    // gradeAlterada, which calls this method again.
    m_mostrando = true;
    DBGrid1->setRowCount(int(FCDS.size()));
    for (int r = 0; r < FCDS.size(); ++r) {
        const krd::reports::PeriodoCertidao &p = FCDS[r];
        // Must keep the order and number of kColunas, as values are placed by position.
        const QString valores[] = {QString::number(p.ANO),
                                   p.DTINI.toString(QStringLiteral("dd/MM/yyyy")),
                                   p.DTFIM.toString(QStringLiteral("dd/MM/yyyy")),
                                   QString::number(p.tempobruto()),
                                   QString::number(p.FALTAS),
                                   QString::number(p.LICENCA),
                                   QString::number(p.SUSPENSAO),
                                   QString::number(p.OUTRAS),
                                   QString::number(p.soma()),
                                   QString::number(p.tempoliquido())};
        for (int c = 0; c < int(std::size(valores)); ++c) {
            auto *item = new QTableWidgetItem(valores[c]);
            if (c < kPrimeiraDigitada || c > kUltimaDigitada)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(r, c, item);
        }
    }
    m_mostrando = false;
}

// Writes a typed count into its period, then redraws the whole grid so that the sum and net time
// follow.
void TFrm_Tempo_Serv::gradeAlterada(int linha, int coluna)
{
    if (m_mostrando || linha < 0 || linha >= FCDS.size() || coluna < kPrimeiraDigitada ||
        coluna > kUltimaDigitada)
        return;
    bool ok = false;
    const int v = DBGrid1->item(linha, coluna)->text().trimmed().toInt(&ok);
    krd::reports::PeriodoCertidao &p = FCDS[linha];
    // Listed in column order from kPrimeiraDigitada: an edit in column 5 gives index 1, LICENCA.
    int *alvo[] = {&p.FALTAS, &p.LICENCA, &p.SUSPENSAO, &p.OUTRAS};
    if (ok)
        *alvo[coluna - kPrimeiraDigitada] = v;
    // A text that is not a whole number is not taken: the grid shows the period's value again.
    mostraPeriodos();
}

// The header texts are read at the click, so corrections to name or post made after generating are
// printed, while the periods come from FCDS with the typed counts.
void TFrm_Tempo_Serv::BtnCertClick()
{
    krd::reports::CabecalhoCertidao c;
    c.entrada = DataEntrada;
    c.saida = DataSaida;
    c.emissao = DataEmissao;
    c.servidor = edFUNCIONARIO->text();
    c.matricula = edMATRICULA->text();
    c.identidade = EditIdentidade->text();
    c.cargo = edCARGO->text();
    c.entidade = edPREFEITURA->text();
    c.fonte = edFONTEINF->text();
    c.local = edLOCAL->text();
    c.laser = CK_Imp_Laser->isChecked();
    krd::reports::TRelPeriodo rel(FCDS, c);
    krd::reports::preview(rel);
}

void TFrm_Tempo_Serv::BtnFuncionarioClick()
{
    ComboBoxMesExit();
    // The result of new is not kept: the next lines rely on the constructor setting
    // Frm_Funcionario, as this window's constructor does for its own pointer. An existing window
    // is reused and brought to the front.
    if (!Frm_Funcionario)
        new TFrm_Funcionario(this);
    Frm_Funcionario->show();
    Frm_Funcionario->raise();
}
