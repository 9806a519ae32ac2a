/*
 * Lets the operator choose month, filters and options for one report kind, then runs that kind
 * with those choices. The constructor builds all controls, and FormShow fills them from the
 * entity's record and shows the panels of the kind. A run goes from BitBtnVisualizarClick to
 * visualiza, which re-points the month's queries, builds the selection with GerarFiltro or
 * Selecao, copies the controls into a SelectionState and hands a Context to the kind. The queries
 * in DM and DM_FILTRO are shared, so they must be re-pointed before they are read. A refused step
 * throws SilentAbort, and handlers run inside krd::runAction.
 */
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/arquivo_operador.h"
#include "common/dates.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "common/text.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/dm_filtro.h"
#include "data/principal.h"
#include "files/sim/itens_remuneracao.h"
#include "files/sim/sim_mensal.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"
#include "registry/grade_cadastros.h"
#include "registry/legenda.h"
#include "reports/anexo_tribunal.h"
#include "reports/atos.h"
#include "reports/contratos.h"
#include "reports/exporta_excel.h"
#include "reports/ferias.h"
#include "reports/preview.h"
#include "reports/recibos.h"
#include "reports/rel_flex.h"
#include "reports/relatorios_tribunal.h"
#include "reports/retidos.h"
#include "ui/base/comportamento_janelas.h"
#include "ui/base/frm_grid_diversos.h"
#include "ui/base/run_action.h"
#include "ui/base/vcl_color.h"
#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_caminho_arquivo.h"
#include "ui/selection/frm_funcionario.h"
#include "ui/selection/painel_listagens.h"
#include "ui/selection/painel_tribunal.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

// Set at the end of the constructor and cleared by FormClose or the destructor, whichever comes
// first.
TFrm_SelecaoRelatorios *Frm_SelecaoRelatorios = nullptr;

namespace {

namespace sel = krd::selection;

// These codes are also the extensions of the monthly tables, so "MAR" selects files ending in
// .MAR. Their order gives the combo index, 0 for JAN to 11 for DEZ.
const char *const kMeses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Answer 6 means yes and puts "= " before the mark's description; another answer puts "<> ".
const QString kPerguntaMarca = QStringLiteral("SIM - COM A MARCA   e NÃO - SEM A MARCA    ");
const QString kPerguntaConta = QStringLiteral("Selecionar os servidores que têm conta corrente (conta bancária)?\n"
                                              "SIM - COM CONTA CORRENTE e NÃO - SEM CONTA CORRENTE");
const QString kDataInvalida = QStringLiteral("A data não é válida ");

// Returns the same pointer, so a control is created, named and stored in one expression. The names
// matter at run time: ajustaAoConteudo finds the scroll area by its name.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// Extensions of files that run something when "opened": never handed to the desktop.
bool ehPrograma(const QFileInfo &info)
{
    // Kept in lower case because the suffix is lowered before the search: "A.EXE" is looked up as
    // "exe". suffix() takes what follows the last dot, so "nota.pdf.sh" counts as "sh".
    static const QStringList extensoes = {"exe",     "com", "bat", "cmd", "sh",       "bash",
                                          "desktop", "py",  "pl",  "jar", "appimage", "run",
                                          "bin",     "msi", "vbs", "ps1", "lnk",      "scr"};
    // The execute permission alone is enough to refuse a file, whatever its extension.
    return info.isExecutable() || extensoes.contains(info.suffix().toLower());
}

// Callers spell the same table both as "krdd" and "KRDD", so the name goes through
// xbase::resolvePath before its existence is tested.
bool existeNaPasta(const QString &pasta, const QString &nome)
{
    return QFileInfo::exists(xbase::resolvePath(pasta, nome));
}

// The month's own tables a report reads that the folder lacks (the month list and the folder may disagree).
QStringList tabelasAusentesDoMes(const QString &pasta, const QString &codigo, const QString &mes)
{
    // Collects the missing names instead of stopping at the first, so that visualiza can tell them
    // in one message. An empty list means the run may go on.
    QStringList faltam;
    // Entity tables carry the entity code in their names: with code 001 and month MAR, "05"
    // becomes KRDD00105.MAR.
    for (const char *n : {"01", "02", "05", "06", "25"})
        if (const QString a = QStringLiteral("KRDD") + codigo + QLatin1String(n) + u'.' + mes; !existeNaPasta(pasta, a))
            faltam << a;
    // These three names have no entity code, just the month as extension.
    for (const char *n : {"KRDD9907.", "KRDD9908.", "KRDD9909."})
        if (const QString a = QLatin1String(n) + mes; !existeNaPasta(pasta, a))
            faltam << a;
    return faltam;
}

} // namespace

// montaTela comes first because the rest works on the controls it creates. TipoRelatorio is then
// taken from the main window, and it decides which rows of the documents panel stay visible. The
// window is registered in the global pointer and in DM_FILTRO at the end, when it is complete.
TFrm_SelecaoRelatorios::TFrm_SelecaoRelatorios(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_SelecaoRelatorios"));
    setAttribute(Qt::WA_DeleteOnClose);
    montaTela();
    if (Frm_Principal)
        TipoRelatorio = Frm_Principal->TipoRelatorio;
    // An unknown kind gives a null pointer, and the documents panel then stays hidden as montaTela
    // left it.
    if (const krd::kinds::Kind *k = krd::kinds::findKind(TipoRelatorio); k && k->usaDocumentos) {
        // Only the options the kind reads: the contract's period for contracts, the event for receipts.
        auto *fd = static_cast<QFormLayout *>(PanelDocumentos->layout());
        const bool contrato = TipoRelatorio == QLatin1String(krd::reports::kTipoContratos);
        const bool recibo = TipoRelatorio == QLatin1String(krd::reports::kTipoRecibos);
        // setRowVisible hides the label together with the field, which setVisible on the field
        // would not do.
        for (QWidget *c : {static_cast<QWidget *>(RadioGroupOpcao), static_cast<QWidget *>(MaskEditDias)})
            fd->setRowVisible(c, contrato);
        for (QWidget *c : {EditEvento_GerarArqWord, EditMarca, MaskEditDataRec})
            fd->setRowVisible(c, recibo);
        const bool ferias = TipoRelatorio == QLatin1String(krd::reports::kTipoFerias);
        for (QWidget *c : {static_cast<QWidget *>(EditAno), static_cast<QWidget *>(ComboBoxMes_Ferias)})
            fd->setRowVisible(c, ferias);
        // Acts, daily allowances and declarations share the number, date and reason fields; the
        // quantity, value and total below are for the last two.
        const bool ato = TipoRelatorio == QLatin1String(krd::reports::kTipoPortarias) ||
                         TipoRelatorio == QLatin1String(krd::reports::kTipoDiarias) ||
                         TipoRelatorio == QLatin1String(krd::reports::kTipoDeclaracao);
        for (QWidget *c :
             {static_cast<QWidget *>(EditNo_Port), static_cast<QWidget *>(MaskEditIniSaidaPort),
              static_cast<QWidget *>(MaskEditIniSaidaDiarias), static_cast<QWidget *>(MaskEditRetornoDiarias),
              static_cast<QWidget *>(MemoMot_Diaria)})
            fd->setRowVisible(c, ato);
        for (QWidget *c : {static_cast<QWidget *>(MemoQtd), static_cast<QWidget *>(Memo_ValDiaria),
                           static_cast<QWidget *>(LabelTotal)})
            fd->setRowVisible(c, ato && TipoRelatorio != QLatin1String(krd::reports::kTipoPortarias));
        if (TipoRelatorio != QLatin1String(krd::reports::kTipoPortarias))
            EditNo_Port->setPlaceholderText(QString()); // only the acts fall back to the servant's own act
        if (ferias && Frm_Principal) {
            EditAno->setText(Frm_Principal->ano());
            // The combo counts from zero: month number 3 gives index 2, "Março". A number that
            // cannot be read converts to 0 and gives -1, which leaves no month chosen.
            ComboBoxMes_Ferias->setCurrentIndex(sel::monthNumber(Frm_Principal->mes()).toInt() - 1);
        }
        PanelDocumentos->show();
    }
    // showList, endProgram and openDocument are replaceable functions, and their callers test them
    // for being set before the call. This default shows the list of marks modally, so escolheMarca
    // can read the choice as soon as it returns.
    showList = [](TFrm_GridDiversos &lista) { lista.exec(); };
    endProgram = [] {
        // Takes effect when the current event has returned to the loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    };
    // fromLocalFile builds the URL from a plain path, so characters such as "#" in a file name are
    // not taken for parts of an address.
    openDocument = [](const QString &caminho) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    };
    Frm_SelecaoRelatorios = this;
    if (DM_FILTRO)
        DM_FILTRO->Selecao = this;
}

// Both pointers are cleared only if they still name this window, because another one may have
// registered itself since.
TFrm_SelecaoRelatorios::~TFrm_SelecaoRelatorios()
{
    if (DM_FILTRO && DM_FILTRO->Selecao == this)
        DM_FILTRO->Selecao = nullptr;
    if (Frm_SelecaoRelatorios == this)
        Frm_SelecaoRelatorios = nullptr;
}

// Called once by the constructor, before the kind is known. It therefore creates the controls of
// all kinds and hides the kind-specific panels; FormShow and, for documents, the constructor show
// what is needed. Because every control exists from the start, fillSelectionState can read them
// all without null tests.
void TFrm_SelecaoRelatorios::montaTela()
{
    setWindowTitle(QStringLiteral("Seleção de Relatórios"));
    resize(760, 620);
    // The filters and the kind's options scroll when they are taller than the screen; the progress and the
    // commands stay in sight under them.
    auto *externo = new QVBoxLayout(this);
    auto *rolagem = new QScrollArea(this);
    // ajustaAoConteudo looks the scroll area up by this name.
    rolagem->setObjectName(QStringLiteral("ScrollOpcoes"));
    // Lets the content follow the viewport's width; without it the widget would keep its own size
    // inside the scroll area.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    auto *conteudo = new QWidget(rolagem);
    auto *layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(0, 0, 0, 0);

    // Month and period.
    auto *mes = new QHBoxLayout;
    Label6 = nomeado(new QLabel(QStringLiteral("Mês:"), this), "Label6");
    ComboBoxMes = nomeado(new QComboBox(this), "ComboBoxMes");
    ComboBoxMesImp = nomeado(new QComboBox(this), "ComboBoxMesImp");
    // Both combos get the same items in the same order. The first item added becomes current, so
    // ComboBoxMesImp stands on JAN until something changes it.
    for (const char *m : kMeses) {
        ComboBoxMes->addItem(QLatin1String(m));
        ComboBoxMesImp->addItem(QLatin1String(m));
    }
    ComboBoxMesImp->hide(); // shown by the kinds that compare two months
    ComboResc_Folha = nomeado(new QComboBox(this), "ComboResc_Folha");
    ComboResc_Folha->hide();
    ComboBox_Field = nomeado(new QComboBox(this), "ComboBox_Field");
    ComboBox_Field->hide();
    ED_VALOR = nomeado(new QLineEdit(this), "ED_VALOR");
    ED_VALOR->hide();
    lb_valor_busca = nomeado(new QLabel(this), "lb_valor_busca");
    mes->addWidget(Label6);
    mes->addWidget(ComboBoxMes);
    mes->addWidget(ComboBoxMesImp);
    mes->addWidget(lb_valor_busca);
    mes->addStretch();
    layout->addLayout(mes);

    // Filters.
    Panel_Contratos = nomeado(new QGroupBox(QStringLiteral("Filtros"), this), "Panel_Contratos");
    // Without tracking, move events arrive only while a button is pressed, and eventFilter would
    // not see the pointer merely passing over the panel.
    Panel_Contratos->setMouseTracking(true);
    Panel_Contratos->installEventFilter(this);
    auto *g = new QGridLayout(Panel_Contratos);
    int linha = 0;
    // Places a box in column 0 of the current row. It reads linha by reference, so the callers
    // advance the row themselves. Tracking and the event filter are needed for the colouring that
    // eventFilter does when the pointer enters.
    auto caixa = [&](const char *nome, const QString &texto) {
        auto *c = nomeado(new QCheckBox(texto, Panel_Contratos), nome);
        c->setMouseTracking(true);
        c->installEventFilter(this);
        g->addWidget(c, linha, 0);
        return c;
    };
    // largura is the maximum number of characters, not pixels. The event filter gives the field
    // its check on leaving and the Enter key that moves on to the next control.
    auto edit = [&](const char *nome, int largura, int coluna = 1) {
        auto *e = nomeado(new QLineEdit(Panel_Contratos), nome);
        e->setMaxLength(largura);
        e->installEventFilter(this);
        g->addWidget(e, linha, coluna);
        return e;
    };
    auto rotulo = [&](const char *nome, int coluna = 3) {
        auto *l = nomeado(new QLabel(Panel_Contratos), nome);
        g->addWidget(l, linha, coluna);
        return l;
    };
    CheckBoxEscola = caixa("CheckBoxEscola", QStringLiteral("Escola"));
    EditEscola = edit("EditEscola", 3);
    LabelEsc = rotulo("LabelEsc");
    ++linha;
    CKVinculo = caixa("CKVinculo", QStringLiteral("Vínculo(s)"));
    EditVinculo = edit("EditVinculo", 9);
    ++linha;
    CKLotacao = caixa("CKLotacao", QStringLiteral("Lotação"));
    // Six characters: the first three are the secretaria and the last three the sector, as
    // alternaFiltro splits them.
    EdLot = edit("EdLot", 6);
    ++linha;
    CKCargo = caixa("CKCargo", QStringLiteral("Cargo"));
    EdCargo = edit("EdCargo", 3);
    ++linha;
    // Builds one whole row for a mark filter, with box, code, "..." button and description in
    // columns 0 to 3. The pointers are passed by reference so that the window's members are
    // filled, and the row is advanced here.
    auto marca = [&](QCheckBox *&ck, const char *nomeCk, const QString &texto, QLineEdit *&e,
                     const char *nomeE, QPushButton *&b, const char *nomeB, QLabel *&l, const char *nomeL) {
        ck = caixa(nomeCk, texto);
        e = edit(nomeE, 2);
        b = nomeado(new QPushButton(QStringLiteral("..."), Panel_Contratos), nomeB);
        g->addWidget(b, linha, 2);
        l = rotulo(nomeL);
        ++linha;
    };
    marca(CKBoxFunc, "CKBoxFunc", QStringLiteral("Servidores marcados"), CBFunM1, "CBFunM1", SBFuncMarc,
          "SBFuncMarc", LabelFuncMarcados, "LabelFuncMarcados");
    marca(CKLotMarc, "CKLotMarc", QStringLiteral("Lotações marcadas"), CBLotM1, "CBLotM1", SBLotMarc,
          "SBLotMarc", LabelLotacoesMarcados, "LabelLotacoesMarcados");
    marca(CKCarMarc, "CKCarMarc", QStringLiteral("Cargos marcados"), CBCarM1, "CBCarM1", SBCarMarc,
          "SBCarMarc", LabelCargosMarcados, "LabelCargosMarcados");
    CkContaCorrente = caixa("CkContaCorrente", QStringLiteral("Conta corrente"));
    CBContaCor = edit("CBContaCor", 2);
    // The field holds a comparison sign, "<>" or "=", written by CkContaCorrenteClick from the
    // operator's answer, so it is not open to typing.
    CBContaCor->setReadOnly(true);
    LabelContaCor = rotulo("LabelContaCor");
    ++linha;
    CheckBoxDemissao = caixa("CheckBoxDemissao", QStringLiteral("Incluir demitidos"));
    ++linha;
    g->addWidget(new QLabel(QStringLiteral("Admissão de / até (ddmmaaaa)"), Panel_Contratos), linha, 0);
    // Ten characters leave room for a date typed with separators; on leaving, saiDataDia rewrites
    // it as eight digits.
    MaskEditDiaINI = edit("MaskEditDiaINI", 10);
    MaskEditDiaFIM = edit("MaskEditDiaFIM", 10, 2);
    ++linha;
    CheckBoxFunc_Indiv = caixa("CheckBoxFunc_Indiv", QStringLiteral("Matrículas digitadas"));
    CBQTDInd = edit("CBQTDInd", 4);
    // The count follows MemoMat through the textChanged connection below and is not typed.
    CBQTDInd->setReadOnly(true);
    SBFuncionario = nomeado(new QPushButton(QString::fromUtf8("Funcionários..."), Panel_Contratos), "SBFuncionario");
    g->addWidget(SBFuncionario, linha, 3);
    ++linha;
    MemoMat = nomeado(new QPlainTextEdit(Panel_Contratos), "MemoMat");
    MemoMat->setMaximumHeight(60);
    g->addWidget(MemoMat, linha, 0, 1, 2);
    RadioMatFiltros =
        nomeado(new QRadioButton(QStringLiteral("Pelos filtros"), Panel_Contratos), "RadioMatFiltros");
    RadioMatDigitadas =
        nomeado(new QRadioButton(QStringLiteral("Pelas matrículas"), Panel_Contratos), "RadioMatDigitadas");
    RadioGroupMatUnica = new QButtonGroup(this);
    RadioGroupMatUnica->setObjectName(QStringLiteral("RadioGroupMatUnica"));
    // The ids 0 and 1 are what filtroDosControles passes on as RadioGroupMatUnica.
    RadioGroupMatUnica->addButton(RadioMatFiltros, 0);
    RadioGroupMatUnica->addButton(RadioMatDigitadas, 1);
    RadioMatFiltros->setChecked(true);
    g->addWidget(RadioMatFiltros, linha, 2);
    g->addWidget(RadioMatDigitadas, linha, 3);
    ++linha;
    MemoCondicoes = nomeado(new QPlainTextEdit(Panel_Contratos), "MemoCondicoes");
    // Shows the conditions in words; VerificarPes rewrites the whole text each time a filter
    // changes.
    MemoCondicoes->setReadOnly(true);
    MemoCondicoes->setMaximumHeight(80);
    g->addWidget(MemoCondicoes, linha, 0, 1, 4);
    layout->addWidget(Panel_Contratos);
    // The value fields and "..." buttons start hidden, in step with their unticked boxes.
    // alternaFiltro and CkContaCorrenteClick show them when the box is ticked.
    for (QWidget *w :
         {static_cast<QWidget *>(EditEscola), static_cast<QWidget *>(EditVinculo),
          static_cast<QWidget *>(EdLot), static_cast<QWidget *>(EdCargo), static_cast<QWidget *>(CBFunM1),
          static_cast<QWidget *>(CBLotM1), static_cast<QWidget *>(CBCarM1),
          static_cast<QWidget *>(SBFuncMarc), static_cast<QWidget *>(SBLotMarc),
          static_cast<QWidget *>(SBCarMarc), static_cast<QWidget *>(CBContaCor)})
        w->hide();

    MemoLEG_VINCULOS = nomeado(new QPlainTextEdit(this), "MemoLEG_VINCULOS");
    MemoLEG_VINCULOS->setReadOnly(true);
    MemoLEG_VINCULOS->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // names padded to 25
    MemoLEG_VINCULOS->setMaximumHeight(60);
    layout->addWidget(MemoLEG_VINCULOS);

    // Options of the file kinds; each kind shows its own panel.
    montaPainelSagres();
    PanelSIM = nomeado(new QGroupBox(QStringLiteral("SIM"), this), "PanelSIM");
    auto *fsim = new QFormLayout(PanelSIM);
    EditCodMunicipio = nomeado(new QLineEdit(PanelSIM), "EditCodMunicipio");
    EditVERSAOORCAMENTO = nomeado(new QLineEdit(PanelSIM), "EditVERSAOORCAMENTO");
    Radio_TIPOFOLHA = nomeado(new QComboBox(PanelSIM), "Radio_TIPOFOLHA");
    // The index is the value used: CarregaPadroesSIM sets it from tipoFolha and fillSelectionState
    // passes it on, so the order must stay.
    Radio_TIPOFOLHA->addItems({QStringLiteral("Prefeitura"), QStringLiteral("Câmara")});
    fsim->addRow(QStringLiteral("Município (TCM)"), EditCodMunicipio);
    fsim->addRow(QStringLiteral("Versão do orçamento"), EditVERSAOORCAMENTO);
    fsim->addRow(QStringLiteral("Entidade"), Radio_TIPOFOLHA);
    Check_ERROS = nomeado(new QCheckBox(QStringLiteral("Listar erros nas críticas"), PanelSIM), "Check_ERROS");
    Check_AVISOS = nomeado(new QCheckBox(QStringLiteral("Listar avisos nas críticas"), PanelSIM), "Check_AVISOS");
    Check_ERROS->setChecked(true);
    Check_AVISOS->setChecked(true);
    Check_ULTDIA = nomeado(new QCheckBox(QStringLiteral("Emissão da folha no último dia do mês"), PanelSIM),
                           "Check_ULTDIA");
    Check_FOLHANORMAL =
        nomeado(new QCheckBox(QStringLiteral("Declarar toda folha como normal"), PanelSIM), "Check_FOLHANORMAL");
    fsim->addRow(QString(), Check_ERROS);
    fsim->addRow(QString(), Check_AVISOS);
    fsim->addRow(QString(), Check_ULTDIA);
    fsim->addRow(QString(), Check_FOLHANORMAL);
    Bt_VisualizarCriticas =
        nomeado(new QPushButton(QStringLiteral("Visualizar Críticas"), PanelSIM), "Bt_VisualizarCriticas");
    fsim->addRow(QString(), Bt_VisualizarCriticas);
    montaBotoesSIM(fsim);
    PanelEContas = nomeado(new QGroupBox(QStringLiteral("eContas"), this), "PanelEContas");
    auto *fe = new QFormLayout(PanelEContas);
    MaskEditDataPagtoEcontas3 = nomeado(new QLineEdit(PanelEContas), "MaskEditDataPagtoEcontas3");
    MaskEditDataPagtoEcontas4 = nomeado(new QLineEdit(PanelEContas), "MaskEditDataPagtoEcontas4");
    // The event filter brings these two dates to saiDataEcontas when the focus leaves them.
    for (QLineEdit *e : {MaskEditDataPagtoEcontas3, MaskEditDataPagtoEcontas4}) {
        e->setMaxLength(10);
        e->installEventFilter(this);
    }
    fe->addRow(QStringLiteral("Data de pagamento 3"), MaskEditDataPagtoEcontas3);
    fe->addRow(QStringLiteral("Data de pagamento 4"), MaskEditDataPagtoEcontas4);
    PanelPersonalizado =
        nomeado(new QGroupBox(QStringLiteral("Listagem personalizada"), this), "PanelPersonalizado");
    auto *fp = new QFormLayout(PanelPersonalizado);
    RadioGroupTipo_Personalizado = nomeado(new QComboBox(PanelPersonalizado), "RadioGroupTipo_Personalizado");
    // Both this index and that of the font go to calclula_qtdcarc, which works out the line width
    // from the pair.
    RadioGroupTipo_Personalizado->addItems({QStringLiteral("Normal"), QStringLiteral("Comprimida")});
    ComboBoxFonte_Personalizado = nomeado(new QComboBox(PanelPersonalizado), "ComboBoxFonte_Personalizado");
    ComboBoxFonte_Personalizado->addItems({QStringLiteral("Fonte 6"), QStringLiteral("Fonte 8"),
                                           QStringLiteral("Fonte 10"), QStringLiteral("Fonte 12")});
    Labelqtdcarac = nomeado(new QLabel(PanelPersonalizado), "Labelqtdcarac");
    Labelqtdlcartgrid = nomeado(new QLabel(PanelPersonalizado), "Labelqtdlcartgrid");
    fp->addRow(QStringLiteral("Tipo"), RadioGroupTipo_Personalizado);
    fp->addRow(QStringLiteral("Fonte"), ComboBoxFonte_Personalizado);
    fp->addRow(QStringLiteral("Caracteres por linha"), Labelqtdcarac);
    fp->addRow(QStringLiteral("Caracteres das colunas"), Labelqtdlcartgrid);
    PanelDocumentos = nomeado(new QGroupBox(QStringLiteral("Documentos"), this), "PanelDocumentos");
    auto *fd = new QFormLayout(PanelDocumentos);
    EditNomeArq = nomeado(new QLineEdit(PanelDocumentos), "EditNomeArq");
    EditNomeArq->setPlaceholderText(QStringLiteral("modelo na pasta de documentos"));
    RadioGroupOpcao = nomeado(new QComboBox(PanelDocumentos), "RadioGroupOpcao");
    RadioGroupOpcao->addItems({QStringLiteral("Período informado (Admissão de / até)"),
                               QStringLiteral("A partir da admissão (ou de hoje), com os dias informados")});
    MaskEditDias = nomeado(new QLineEdit(PanelDocumentos), "MaskEditDias");
    MaskEditDias->setMaxLength(4);
    fd->addRow(QStringLiteral("Modelo do documento"), EditNomeArq);
    fd->addRow(QStringLiteral("Período do contrato"), RadioGroupOpcao);
    fd->addRow(QStringLiteral("Dias do contrato"), MaskEditDias);
    EditEvento_GerarArqWord = nomeado(new QLineEdit(PanelDocumentos), "EditEvento_GerarArqWord");
    EditEvento_GerarArqWord->setMaxLength(3);
    EditMarca = nomeado(new QLineEdit(PanelDocumentos), "EditMarca");
    EditMarca->setMaxLength(2);
    MaskEditDataRec = nomeado(new QLineEdit(PanelDocumentos), "MaskEditDataRec");
    MaskEditDataRec->setMaxLength(10);
    fd->addRow(QStringLiteral("Evento do recibo"), EditEvento_GerarArqWord);
    fd->addRow(QStringLiteral("Marca do dependente"), EditMarca);
    fd->addRow(QStringLiteral("Data do recibo"), MaskEditDataRec);
    EditAno = nomeado(new QLineEdit(PanelDocumentos), "EditAno");
    EditAno->setMaxLength(4);
    ComboBoxMes_Ferias = nomeado(new QComboBox(PanelDocumentos), "ComboBoxMes_Ferias");
    ComboBoxMes_Ferias->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"),
                                  QStringLiteral("Março"), QStringLiteral("Abril"), QStringLiteral("Maio"),
                                  QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
                                  QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                                  QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    fd->addRow(QStringLiteral("Ano das férias"), EditAno);
    fd->addRow(QStringLiteral("Mês das férias"), ComboBoxMes_Ferias);
    EditNo_Port = nomeado(new QLineEdit(PanelDocumentos), "EditNo_Port");
    EditNo_Port->setMaxLength(10);
    // Holds for the appointment acts; the constructor clears this hint for the other kinds.
    EditNo_Port->setPlaceholderText(QStringLiteral("vazio: o ato de nomeação de cada servidor"));
    MaskEditIniSaidaPort = nomeado(new QLineEdit(PanelDocumentos), "MaskEditIniSaidaPort");
    MaskEditIniSaidaDiarias = nomeado(new QLineEdit(PanelDocumentos), "MaskEditIniSaidaDiarias");
    MaskEditRetornoDiarias = nomeado(new QLineEdit(PanelDocumentos), "MaskEditRetornoDiarias");
    for (QLineEdit *d : {MaskEditIniSaidaPort, MaskEditIniSaidaDiarias, MaskEditRetornoDiarias}) {
        d->setMaxLength(10);
        d->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    }
    MemoQtd = nomeado(new QLineEdit(PanelDocumentos), "MemoQtd");
    Memo_ValDiaria = nomeado(new QLineEdit(PanelDocumentos), "Memo_ValDiaria");
    LabelTotal = nomeado(new QLabel(PanelDocumentos), "LabelTotal");
    MemoMot_Diaria = nomeado(new QPlainTextEdit(PanelDocumentos), "MemoMot_Diaria");
    MemoMot_Diaria->setFixedHeight(60);
    // Recomputed at each change of either field. When totalDiarias gives no value, the label is
    // emptied, so an old total never stands beside new figures.
    auto total = [this] {
        const std::optional<double> t = krd::reports::totalDiarias(MemoQtd->text(), Memo_ValDiaria->text());
        LabelTotal->setText(t ? krd::reports::formataValor(*t) : QString());
    };
    connect(MemoQtd, &QLineEdit::textChanged, this, total);
    connect(Memo_ValDiaria, &QLineEdit::textChanged, this, total);
    fd->addRow(QStringLiteral("Número da portaria"), EditNo_Port);
    fd->addRow(QStringLiteral("Data da portaria"), MaskEditIniSaidaPort);
    fd->addRow(QStringLiteral("Data de saída"), MaskEditIniSaidaDiarias);
    fd->addRow(QStringLiteral("Data de retorno"), MaskEditRetornoDiarias);
    fd->addRow(QStringLiteral("Quantidade de diárias"), MemoQtd);
    fd->addRow(QStringLiteral("Valor da diária"), Memo_ValDiaria);
    fd->addRow(QStringLiteral("Valor total"), LabelTotal);
    fd->addRow(QStringLiteral("Motivo"), MemoMot_Diaria);
    // PanelSagres is created by montaPainelSagres, which therefore has to run before this loop.
    for (QGroupBox *p : {PanelSagres, PanelSIM, PanelEContas, PanelPersonalizado, PanelDocumentos}) {
        layout->addWidget(p);
        p->hide(); // shown for their kinds
    }
    PanelBoletimFreq = nomeado(new QGroupBox(QStringLiteral("Boletim de frequência"), this), "PanelBoletimFreq");
    auto *fb = new QFormLayout(PanelBoletimFreq);
    RadioGroupordem_boletimfreq =
        nomeado(new QComboBox(PanelBoletimFreq), "RadioGroupordem_boletimfreq");
    RadioGroupordem_boletimfreq->addItems(
        {QStringLiteral("Por lotação"), QStringLiteral("Por escola"), QStringLiteral("Geral")});
    fb->addRow(QStringLiteral("Ordem"), RadioGroupordem_boletimfreq);
    layout->addWidget(PanelBoletimFreq);
    PanelBoletimFreq->hide(); // shown for its kind
    PanelFolha = nomeado(new QGroupBox(QStringLiteral("Folha de pagamento"), this), "PanelFolha");
    auto *ff = new QFormLayout(PanelFolha);
    RG_TipoResumo_Folha = nomeado(new QComboBox(PanelFolha), "RG_TipoResumo_Folha");
    // fillSelectionState hands on the index, not the text: "Resumo geral" travels as 2.
    RG_TipoResumo_Folha->addItems({QStringLiteral("Folha por lotação"), QStringLiteral("Folha geral"),
                                   QStringLiteral("Resumo geral"), QStringLiteral("Resumo por lotação"),
                                   QStringLiteral("Guia de recolhimento")});
    ff->addRow(QStringLiteral("Tipo"), RG_TipoResumo_Folha);
    RG_OrdemImp_ListPagtoQuit = nomeado(new QComboBox(PanelFolha), "RG_OrdemImp_ListPagtoQuit");
    RG_OrdemImp_ListPagtoQuit->addItems({QStringLiteral("Por lotação"), QStringLiteral("Por escola")});
    ff->addRow(QStringLiteral("Agrupamento"), RG_OrdemImp_ListPagtoQuit);
    ComboBoxEdicaoFolha = nomeado(new QComboBox(PanelFolha), "ComboBoxEdicaoFolha");
    ComboBoxEdicaoFolha->addItems({QStringLiteral("Folha de pagamento"), QStringLiteral("Adiantamento de salário")});
    ff->addRow(QStringLiteral("Edição"), ComboBoxEdicaoFolha);
    Ck_ArqExcel_Folha = nomeado(new QCheckBox(QStringLiteral("Planilha com uma linha por resumo"), PanelFolha),
                                "Ck_ArqExcel_Folha");
    Ck_ArqExcelSec_Folha = nomeado(new QCheckBox(QStringLiteral("Planilha com uma linha por secretaria"), PanelFolha),
                                   "Ck_ArqExcelSec_Folha");
    ff->addRow(QString(), Ck_ArqExcel_Folha);
    ff->addRow(QString(), Ck_ArqExcelSec_Folha);
    layout->addWidget(PanelFolha);
    PanelFolha->hide(); // shown for its kind
    // Has to come after PanelFolha and its layout, because this call also adds the text-mode
    // summary button to that panel.
    montaPainelContracheque(layout);
    FichaFinanc = nomeado(new QGroupBox(QStringLiteral("Ficha financeira"), this), "FichaFinanc");
    auto *ffi = new QFormLayout(FichaFinanc);
    ComboBoxMesInicial = nomeado(new QComboBox(FichaFinanc), "ComboBoxMesInicial");
    ComboBoxMesFinal = nomeado(new QComboBox(FichaFinanc), "ComboBoxMesFinal");
    for (QComboBox *c : {ComboBoxMesInicial, ComboBoxMesFinal})
        for (const char *m : {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"})
            c->addItem(QLatin1String(m));
    // With the initial month left on JAN, index 0, the range proposed is the whole year.
    ComboBoxMesFinal->setCurrentIndex(11);
    ffi->addRow(QStringLiteral("Mês inicial"), ComboBoxMesInicial);
    ffi->addRow(QStringLiteral("Mês final"), ComboBoxMesFinal);
    layout->addWidget(FichaFinanc);
    FichaFinanc->hide(); // shown for its kind
    PanelTribMaran = nomeado(new QGroupBox(QStringLiteral("Lei que aprovou o anexo"), this), "PanelTribMaran");
    auto *lei = new QFormLayout(PanelTribMaran);
    // Pairs the address of each member with its object name, so that one loop can create the
    // field, store it in the member and add its row. The order must match rotulosLei: number, day,
    // month, year.
    const std::pair<QLineEdit **, const char *> leis[] = {
        {&MaskEdit_TRIBMARANH_LEI, "MaskEdit_TRIBMARANH_LEI"}, {&MaskEdit_TRIBMARANH_LEI_1, "MaskEdit_TRIBMARANH_LEI_1"},
        {&MaskEdit_TRIBMARANH_LEI_2, "MaskEdit_TRIBMARANH_LEI_2"}, {&MaskEdit_TRIBMARANH_LEI_3, "MaskEdit_TRIBMARANH_LEI_3"}};
    const char *const rotulosLei[] = {"Lei nº", "Dia", "Mês", "Ano"};
    for (size_t i = 0; i < 4; ++i) {
        *leis[i].first = nomeado(new QLineEdit(PanelTribMaran), leis[i].second);
        lei->addRow(QString::fromUtf8(rotulosLei[i]), *leis[i].first);
    }
    layout->addWidget(PanelTribMaran);
    PanelTribMaran->hide(); // shown for its kind
    PanelDecRendimentos =
        nomeado(new QGroupBox(QStringLiteral("Declaração de rendimentos"), this), "PanelDecRendimentos");
    auto *fdr = new QFormLayout(PanelDecRendimentos);
    CheckBoxArquivo = nomeado(new QCheckBox(QStringLiteral("Gerar arquivo texto"), PanelDecRendimentos), "CheckBoxArquivo");
    EditPastaArquivoDec = nomeado(new QLineEdit(PanelDecRendimentos), "EditPastaArquivoDec");
    EditNomeArquivoDec = nomeado(new QLineEdit(QStringLiteral("DECREND.TXT"), PanelDecRendimentos), "EditNomeArquivoDec");
    CK_DescMatAgrg = nomeado(new QCheckBox(QStringLiteral("Declarar matrículas agregadas em separado"), PanelDecRendimentos),
                             "CK_DescMatAgrg");
    // Written in the Brazilian form, with a decimal comma, as fillSelectionState expects when it
    // converts it.
    EditValorDiarias = nomeado(new QLineEdit(QStringLiteral("0,00"), PanelDecRendimentos), "EditValorDiarias");
    fdr->addRow(CheckBoxArquivo);
    fdr->addRow(QStringLiteral("Pasta do arquivo"), EditPastaArquivoDec);
    fdr->addRow(QStringLiteral("Nome do arquivo"), EditNomeArquivoDec);
    fdr->addRow(CK_DescMatAgrg);
    fdr->addRow(QStringLiteral("Valor de diárias"), EditValorDiarias);
    layout->addWidget(PanelDecRendimentos);
    PanelDecRendimentos->hide(); // shown for its kind
    montaPainelResumos(layout);
    montaPainelBanco(layout);
    montaPainelSEFIP(layout);
    montaPainelMANADRAIS(layout);
    montaPainelSIAI(layout);
    montaPainelEContas();
    montaPainelListaBanco(layout);
    // Dependants declarations and the personnel record card: the document shown, the rules' width and the
    // registration printed.
    PanelDependentes = nomeado(new QGroupBox(QStringLiteral("Opções de impressão"), this), "PanelDependentes");
    auto *fdp = new QFormLayout(PanelDependentes);
    ComboBoxCampos = nomeado(new QComboBox(PanelDependentes), "ComboBoxCampos");
    ComboBoxCampos->addItems({QStringLiteral("Carteira de Trabalho"), QStringLiteral("C.P.F."),
                              QStringLiteral("Identidade"), QString::fromUtf8("Título de eleitor")});
    CK_Imp_Laser = nomeado(new QCheckBox(QStringLiteral("Impressora laser"), PanelDependentes), "CK_Imp_Laser");
    CheckBoxTrocaMatricula_FichaPessoal = nomeado(
        new QCheckBox(QString::fromUtf8("Imprimir o código do funcionário no lugar da matrícula"), PanelDependentes),
        "CheckBoxTrocaMatricula_FichaPessoal");
    fdp->addRow(QStringLiteral("Documento"), ComboBoxCampos);
    fdp->addRow(CK_Imp_Laser);
    fdp->addRow(CheckBoxTrocaMatricula_FichaPessoal);
    layout->addWidget(PanelDependentes);
    PanelDependentes->hide(); // shown for its kinds
    PanelListagens = new PainelListagens(this); // shown for its kinds
    layout->addWidget(PanelListagens);
    PanelTribunal = new PainelTribunal(this); // shown for its kinds
    layout->addWidget(PanelTribunal);
    // Working values of the file kinds (filled on showing, shown by those kinds).
    MaskEditAno = nomeado(new QLineEdit(this), "MaskEditAno");
    MaskEditAno_Calendario = nomeado(new QLineEdit(this), "MaskEditAno_Calendario");
    MaskEditNomeArquivo = nomeado(new QLineEdit(this), "MaskEditNomeArquivo");
    EditFraseVerso = nomeado(new QLineEdit(this), "EditFraseVerso");
    MemoDirf = nomeado(new QPlainTextEdit(this), "MemoDirf");
    // Hidden by default, yet still filled by FormShow; fillSelectionState reads MemoDirf from here
    // whether it is seen or not.
    for (QWidget *w : {static_cast<QWidget *>(MaskEditAno), static_cast<QWidget *>(MaskEditAno_Calendario),
                       static_cast<QWidget *>(MaskEditNomeArquivo), static_cast<QWidget *>(EditFraseVerso),
                       static_cast<QWidget *>(MemoDirf)})
        w->hide();
    montaPainelDirf(layout);
    montaPainelTabelasSIM(layout);

    // Progress and commands.
    PanelMensagem = nomeado(new QLabel(this), "PanelMensagem");
    Gauge1 = nomeado(new QProgressBar(this), "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->hide();
    // Takes up the spare height, so the visible panels stay together at the top.
    layout->addStretch();
    rolagem->setWidget(conteudo);
    // The stretch factor gives extra height to the scroll area alone; the message, gauge and
    // buttons keep their own.
    externo->addWidget(rolagem, 1);
    externo->addWidget(PanelMensagem);
    externo->addWidget(Gauge1);
    auto *botoes = new QHBoxLayout;
    BitBtnVisualizar = nomeado(new QPushButton(QStringLiteral("&Visualizar"), this), "BitBtnVisualizar");
    BitBtnFechar = nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BitBtnFechar");
    // The critique logs of earlier runs can be read whatever the kind.
    SBVisualizarCriticas = nomeado(new QPushButton(QStringLiteral("C&ríticas"), this), "SBVisualizarCriticas");
    SBVisualizarCriticas->setToolTip(QStringLiteral("Visualizar um arquivo de críticas"));
    botoes->addWidget(SBVisualizarCriticas);
    botoes->addStretch();
    botoes->addWidget(BitBtnVisualizar);
    botoes->addWidget(BitBtnFechar);
    externo->addLayout(botoes);

    // Turns a member function into a slot that runs inside krd::runAction. The handlers stop
    // themselves by throwing SilentAbort, and an exception must not pass through Qt's signal
    // delivery.
    auto acao = [this](auto membro) {
        return [this, membro] { krd::runAction([this, membro] { (this->*membro)(); }); };
    };
    // activated is sent for the operator's choice only. With currentIndexChanged, the index set by
    // FormShow would reload the tables a second time.
    connect(ComboBoxMes, &QComboBox::activated, this, acao(&TFrm_SelecaoRelatorios::ComboBoxMesChange));
    // clicked is not sent by setChecked, so the boxes that VerificarPes and
    // Panel_ContratosMouseMove change in code do not start these handlers again.
    connect(CheckBoxEscola, &QCheckBox::clicked, this, acao(&TFrm_SelecaoRelatorios::CheckBoxEscolaClick));
    connect(CKVinculo, &QCheckBox::clicked, this, acao(&TFrm_SelecaoRelatorios::CKVinculoClick));
    connect(CKLotacao, &QCheckBox::clicked, this, acao(&TFrm_SelecaoRelatorios::CKLotacaoClick));
    connect(CKCargo, &QCheckBox::clicked, this, acao(&TFrm_SelecaoRelatorios::CKCargoClick));
    connect(CkContaCorrente, &QCheckBox::clicked, this, acao(&TFrm_SelecaoRelatorios::CkContaCorrenteClick));
    connect(CKBoxFunc, &QCheckBox::clicked, this,
            [this] { krd::runAction([this] { alternaFiltro(CKBoxFunc, CBFunM1); }); });
    connect(CKLotMarc, &QCheckBox::clicked, this,
            [this] { krd::runAction([this] { alternaFiltro(CKLotMarc, CBLotM1); }); });
    connect(CKCarMarc, &QCheckBox::clicked, this,
            [this] { krd::runAction([this] { alternaFiltro(CKCarMarc, CBCarM1); }); });
    connect(CheckBoxFunc_Indiv, &QCheckBox::clicked, this,
            [this] { krd::runAction([this] { VerificarPes(); }); });
    connect(SBFuncMarc, &QPushButton::clicked, this, acao(&TFrm_SelecaoRelatorios::SBFuncMarcClick));
    connect(SBLotMarc, &QPushButton::clicked, this, acao(&TFrm_SelecaoRelatorios::SBLotMarcClick));
    connect(SBCarMarc, &QPushButton::clicked, this, acao(&TFrm_SelecaoRelatorios::SBCarMarcClick));
    connect(SBFuncionario, &QPushButton::clicked, this, acao(&TFrm_SelecaoRelatorios::SBFuncionarioClick));
    // Blank lines are not counted: "101", an empty line and "102" give 2. Clearing the memo also
    // passes here and gives 0.
    connect(MemoMat, &QPlainTextEdit::textChanged, this, [this] {
        CBQTDInd->setText(QString::number(MemoMat->toPlainText().split(u'\n', Qt::SkipEmptyParts).size()));
    });
    // Here currentIndexChanged is right, since the width must follow the choice however it was
    // changed.
    connect(RadioGroupTipo_Personalizado, &QComboBox::currentIndexChanged, this,
            [this] { calclula_qtdcarc(); });
    connect(ComboBoxFonte_Personalizado, &QComboBox::currentIndexChanged, this,
            [this] { calclula_qtdcarc(); });
    connect(BitBtnVisualizar, &QPushButton::clicked, this,
            acao(&TFrm_SelecaoRelatorios::BitBtnVisualizarClick));
    connect(BitBtnFechar, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {Bt_VisualizarCriticas, SBVisualizarCriticas})
        connect(b, &QPushButton::clicked, this, acao(&TFrm_SelecaoRelatorios::Bt_VisualizarCriticasClick));
    krd::noAutoDefault(this);

    // A text field is never squeezed below what a few of its characters take: a page wider than the window
    // scrolls sideways instead of cutting its right column down.
    const int digito = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (QLineEdit *e : conteudo->findChildren<QLineEdit *>()) {
        // A width set on purpose is kept, and the line edits living inside combos and spin boxes
        // are left to their owners.
        if (e->minimumWidth() > 0 || qobject_cast<QComboBox *>(e->parentWidget()) ||
            qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            continue;
        // The limit is held between 4 and 24 characters. A field of 3 is given 4, so with digits 8
        // pixels wide it gets 8 * 5 + 12 = 52; a field without a limit of its own has Qt's 32767,
        // is held at 24 and gets 8 * 25 + 12 = 212.
        const int caracteres = std::clamp(e->maxLength(), 4, 24);
        e->setMinimumWidth(digito * (caracteres + 1) + 12);
    }
}

// ---- Showing and closing ----

void TFrm_SelecaoRelatorios::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    // A window can receive several show events, for instance after being hidden. The set-up must
    // happen once, or the operator's choices would be replaced by defaults.
    if (m_mostrado)
        return;
    // Set before FormShow runs, because the message boxes it may open let further events in.
    m_mostrado = true;
    krd::runAction([this] { FormShow(); });
    // As wide and tall as the kind's options need, within the screen, once the window has its first geometry.
    QTimer::singleShot(0, this, [this] { ajustaAoConteudo(); });
}

// Grows the window to fit the kind's options without scrolling, as far as the screen allows. It
// runs from a zero timer after the first show, because the viewport's size is meaningful only once
// the window has been laid out.
void TFrm_SelecaoRelatorios::ajustaAoConteudo()
{
    auto *rolagem = findChild<QScrollArea *>(QStringLiteral("ScrollOpcoes"));
    if (!rolagem || !rolagem->widget())
        return;
    QWidget *conteudo = rolagem->widget();
    // The pages shown for the kind are laid out before their size is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Read after the pending layout requests were delivered; before that the hint could still be
    // that of the panels shown earlier.
    const QSize precisa = conteudo->minimumSizeHint();
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Window minus viewport is what surrounds the scrolled content. With a window of 760, a
    // viewport of 740, content needing 800 and a bar of 16, the width becomes 760 - 740 + 800 + 16
    // = 836. The bar's width is added so that a vertical bar does not force a horizontal one.
    int largura = std::max(760, width() - rolagem->viewport()->width() + precisa.width() + barra);
    // Same sum without a bar, and never under the starting height: 620 - 520 + 700 gives 800,
    // while content needing 400 stays at 620.
    int altura = std::max(620, height() - rolagem->viewport()->height() + precisa.height());
    if (const QScreen *tela = screen()) {
        // The frame around the window (known once it was mapped; a title bar's height before).
        QMargins moldura;
        if (const QWindow *nativa = windowHandle())
            moldura = nativa->frameMargins();
        // A null margin means that the frame is not known yet, so an estimate of 4 pixels and a
        // title bar stands in.
        if (moldura.isNull())
            moldura = QMargins(4, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 4, 4);
        const QRect area = tela->availableGeometry();
        // resize sets the size without the frame, so the frame is taken off the free area: 1024
        // wide with 4 on each side leaves 1016. This limit comes last and wins over the minimum of
        // 760.
        largura = std::min(largura, area.width() - moldura.left() - moldura.right());
        altura = std::min(altura, area.height() - moldura.top() - moldura.bottom());
    }
    resize(largura, altura);
    krd::encaixaNaTela(this);
}

// Runs once, from the first show event. The month combo is set first because the legend file, the
// table names and the defaults of the file kinds depend on it. The kind's panels are shown after
// the values are loaded.
void TFrm_SelecaoRelatorios::FormShow()
{
    ComboResc_Folha->clear();
    ComboResc_Folha->addItems({QStringLiteral("Sem rescisões"), QStringLiteral("Com rescisões"),
                               QStringLiteral("Somente rescisões")});
    ComboResc_Folha->setCurrentIndex(0);
    lb_valor_busca->clear();
    // Without the main window or the data module just the fixed lists above are filled, and the
    // panels stay as montaTela left them.
    if (!Frm_Principal || !DM)
        return;
    const QString pasta = Frm_Principal->PastaDados();
    if (ComboBoxMes->findText(Frm_Principal->mes()) >= 0)
        ComboBoxMes->setCurrentIndex(ComboBoxMes->findText(Frm_Principal->mes()));
    // Remembered as the month to return to when ComboBoxMesExit refuses another one.
    m_mesValido = ComboBoxMes->currentText();

    DM->Tab_Prefeituras.closeIfActive();
    DM->Tab_Prefeituras.open();
    // Leaves the cursor on the entity's row. The link names, EditFraseVerso and CarregaPadroesSIM
    // read from the current row, so nothing in between may move it.
    DM->Tab_Prefeituras.locate(QStringLiteral("CODIGO"), Frm_Principal->CodigoEntidade);

    ComboBox_Field->clear();
    ComboBox_Field->addItems({QStringLiteral("CARGO"), QStringLiteral("LOTACAO"), QStringLiteral("ESCOLA")});
    // No field is chosen at the start; adding items would otherwise leave the first one current.
    ComboBox_Field->setCurrentIndex(-1);

    krd::imp::AtualizaArquivo(pasta, Frm_Principal->MemoConfiguracoes);
    // These are the settings that visualiza and ImpressaoModoTexto pass to a run as its config.
    Frm_Principal->printSettings = krd::PrintSettings::read(Frm_Principal->MemoConfiguracoes);
    // The legend file is ensured before it is read into MemoLEG, the text from which escolheMarca
    // later lists the marks.
    krd::legenda::garanteArquivo(pasta, Frm_Principal->CodigoEntidade, ComboBoxMes->currentText());
    MemoLEG = krd::imp::leArquivo(krd::legenda::caminhoArquivo(pasta));
    // Needs ComboBoxMes already set, since the file names are made from its text. It also reopens
    // Tab_Prefeituras and locates the entity again, so the reads below still find the right row.
    RECARREGATABELAS();

    NomeMesSelecionado = sel::monthName(ComboBoxMes->currentText());
    NumeroMesSelecionado = sel::monthNumber(ComboBoxMes->currentText());
    NomeMesImpSelecionado = sel::monthName(ComboBoxMesImp->currentText());
    NumeroMesImpSelecionado = sel::monthNumber(ComboBoxMesImp->currentText());

    for (int i = 0; i < 9; ++i) {
        // The numbered name is the fallback. It gives way to the entity's own name when the column
        // NOMEVINC1 to NOMEVINC9 exists and is not blank.
        NomesVinculos[size_t(i)] = QStringLiteral("VÍNCULO %1").arg(i + 1);
        if (DM->Tab_Prefeituras.active() && !DM->Tab_Prefeituras.eof()) {
            const ds::Field *f = DM->Tab_Prefeituras.findField(QStringLiteral("NOMEVINC%1").arg(i + 1));
            if (f && !f->asString().trimmed().isEmpty())
                NomesVinculos[size_t(i)] = f->asString();
        }
    }
    QStringList linhas;
    for (int l = 0; l < 3; ++l) {
        QString texto;
        for (int c = 0; c < 3; ++c) {
            const int i = l * 3 + c;
            texto += krd::CompletaDireita(QStringLiteral("%1-").arg(i + 1) + NomesVinculos[size_t(i)], 25);
        }
        linhas << texto;
    }
    MemoLEG_VINCULOS->setPlainText(linhas.join(u'\n'));

    for (QLabel *l : {LabelFuncMarcados, LabelLotacoesMarcados, LabelCargosMarcados, LabelContaCor})
        l->clear();
    DM->Qry_Bancos.closeIfActive();
    DM->Qry_Bancos.open();
    MaskEditAno->setText(Frm_Principal->ano());
    MaskEditAno_Calendario->setText(Frm_Principal->ano());
    MaskEditNomeArquivo->setText(QStringLiteral("ARQKRD.TXT"));
    MemoDirf->setPlainText(pasta);
    if (DM->Tab_Prefeituras.active() && !DM->Tab_Prefeituras.eof())
        EditFraseVerso->setText(DM->Tab_Prefeituras.fieldByName(QStringLiteral("DESCRICAO"))->asString());
    if (TipoRelatorio == QLatin1String("GERASAGRES"))
        MONTA_SAGRES();
    // Comes after the entity was located, because the SIM defaults use its description.
    if (TipoRelatorio == QLatin1String(krd::files::kSimKind)) {
        PanelSIM->show();
        CarregaPadroesSIM();
    }
    PanelBoletimFreq->setVisible(TipoRelatorio == QLatin1String("BOLETIMFREQ"));
    PanelFolha->setVisible(TipoRelatorio == QLatin1String("FOLHA"));
    FichaFinanc->setVisible(TipoRelatorio == QLatin1String("FICHA_FINANCEIRA"));
    PanelTribMaran->setVisible(TipoRelatorio == QLatin1String(krd::reports::kAnexoTribunalKind));
    // The panels below are set with setVisible for each kind, so those of other kinds are hidden
    // by the same line.
    PanelDecRendimentos->setVisible(TipoRelatorio == QLatin1String("DECLARACAO_RENDIMENTOS"));
    mostraPainelContracheque();
    mostraPainelResumos();
    mostraPainelBanco();
    mostraPainelSEFIP();
    mostraPainelMANADRAIS();
    mostraPainelSagres();
    mostraPaineisSIAIEContas();
    mostraPainelDirf();
    mostraPainelListaBanco();
    mostraPainelTabelasSIM();
    {
        // One panel serves two groups: the dependants' kinds see the document and laser options,
        // and the kinds in trocaMatricula see the code-for-registration box. FICHA_PESSOAL belongs
        // to both.
        const bool declaracao = TipoRelatorio == QLatin1String("DEC_DEPENDENTES");
        const bool ficha = TipoRelatorio == QLatin1String("FICHA_PESSOAL");
        const bool dependentes = declaracao || ficha || TipoRelatorio == QLatin1String("DEC_DEPENDENTES_IR") ||
                                 TipoRelatorio == QLatin1String("LIST_DEPENDENTES");
        // The record card, the appointment acts, the servants with their allocation and the remuneration items
        // print the functional code in place of the registration when asked.
        const bool trocaMatricula =
            ficha || QStringList{QLatin1String(krd::reports::kNomeacaoKind), QLatin1String(krd::reports::kNomeacao2Kind),
                                 QLatin1String(krd::reports::kTcmslKind), QLatin1String(krd::files::kItensRemunKind)}
                         .contains(TipoRelatorio);
        PanelDependentes->setVisible(dependentes || trocaMatricula);
        auto *opcoes = static_cast<QFormLayout *>(PanelDependentes->layout());
        opcoes->setRowVisible(ComboBoxCampos, dependentes);
        opcoes->setRowVisible(CK_Imp_Laser, dependentes);
        // The other dependants' kinds see the combo but cannot change it.
        ComboBoxCampos->setEnabled(declaracao);
        opcoes->setRowVisible(CheckBoxTrocaMatricula_FichaPessoal, trocaMatricula);
    }
    PanelListagens->mostraPara(TipoRelatorio, ComboBoxMes->currentText(), Frm_Principal->ano());
    PanelTribunal->mostraPara(TipoRelatorio);
    PanelPersonalizado->setVisible(TipoRelatorio == QLatin1String(krd::reports::kFlexKind));
    // Asked relative to this window, so that the answer depends on the panel's own state and not
    // on whether the window is already on screen.
    if (PanelPersonalizado->isVisibleTo(this))
        calclula_qtdcarc(); // the line's width for the choices shown
    // The statement's file is the operator's: it goes to his own folder, never the database's.
    if (EditPastaArquivoDec->text().isEmpty())
        EditPastaArquivoDec->setText(krd::pastaPropostaArquivos());
}

void TFrm_SelecaoRelatorios::closeEvent(QCloseEvent *event)
{
    // Another close event may come before the window is deleted, and the packing and closing in
    // FormClose must not be repeated. The flag is set before the call for the same reason.
    if (!m_fechado) {
        m_fechado = true;
        krd::runAction([this] { FormClose(); });
    }
    TFrm_Pai::closeEvent(event);
}

void TFrm_SelecaoRelatorios::SBFuncionarioClick()
{
    // The new window is not stored here; the next lines use the global pointer, so they count on
    // the constructor to register it. An existing window is brought to the front instead of being
    // created twice.
    if (!Frm_Funcionario)
        new TFrm_Funcionario(this);
    Frm_Funcionario->show();
    Frm_Funcionario->raise();
}

// Also called from the criticas callback in visualiza, which uses Frm_VisualizarCriticas straight
// afterwards; the window must therefore exist when this returns.
void TFrm_SelecaoRelatorios::Bt_VisualizarCriticasClick()
{
    if (!Frm_VisualizarCriticas)
        new TFrm_VisualizarCriticas(this);
    Frm_VisualizarCriticas->show();
    Frm_VisualizarCriticas->raise();
    Frm_VisualizarCriticas->activateWindow();
}

// Closes the helper windows first, then packs the SIM line store when that kind was open, releases
// the held reports and finally puts the shared datasets back on the working month. The pointers
// tested here may be null when the program is itself closing.
void TFrm_SelecaoRelatorios::FormClose()
{
    // A helper window with another parent is left open.
    if (Frm_Funcionario && Frm_Funcionario->parentWidget() == this)
        Frm_Funcionario->close();
    if (Frm_VisualizarCriticas && Frm_VisualizarCriticas->parentWidget() == this)
        Frm_VisualizarCriticas->close();
    if (TipoRelatorio == QLatin1String("GERASIM") && DM && DM_Cad) {
        // The line store is packed under an exclusive open; a few attempts while others still use it.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            // Success leaves the loop by break. An exception, such as a refused exclusive open,
            // closes the table, returns the data module to its month and asks the operator; the
            // answer 1 gives up, another answer tries again, up to three times in all.
            try {
                DM->segueMes();
                DM->abreExclusiva(QStringLiteral("KRDW9935.DBF"));
                DM_Cad->CompactarTabela(DM->Tab_Fechamento);
                DM->Tab_Fechamento.closeIfActive();
                break;
            } catch (const std::exception &) {
                DM->Tab_Fechamento.closeIfActive();
                DM->segueMes();
                if (krd::Mensagem(6, QStringLiteral("Necessário Abertura Exclusiva!")) == 1)
                    break;
            }
        }
    }
    // Releases by kind and Tag, the pair that identifies what this window ran.
    krd::reports::heldReports().releaseForKind(TipoRelatorio, Tag);
    if (DM) {
        // The session keeps its connection; the shared datasets go back to the working month.
        DM->Tab_Prefeituras.closeIfActive();
        DM->segueMes();
    }
    if (DM_FILTRO)
        for (sql::Query *q : {&DM_FILTRO->Qry_Cargos, &DM_FILTRO->Qry_Secretaria, &DM_FILTRO->Qry_Func})
            q->closeIfActive();
    // Done here as well as in the destructor: deletion follows the close later, and until then the
    // global pointer must not lead others to a closed window.
    if (Frm_SelecaoRelatorios == this)
        Frm_SelecaoRelatorios = nullptr;
}

// ---- Month ----

bool TFrm_SelecaoRelatorios::RECARREGATABELAS()
{
    // Points the shared queries at the files of the month in ComboBoxMes and tests that the files
    // exist. Most queries are left closed, to be opened by whoever needs them. The result is false
    // when the modules are absent or a tested file is missing, and in the second case the end of
    // the program has also been requested.
    if (!Frm_Principal || !DM || !DM_FILTRO)
        return false;
    const QString pasta = Frm_Principal->PastaDados();
    const QString codigo = Frm_Principal->CodigoEntidade;
    const QString mes = ComboBoxMes->currentText();
    const QString dq = QStringLiteral("\"");
    // With code 001 and month MAR, "06" gives KRDD00106.MAR.
    auto mensal = [&](const char *n) {
        return QStringLiteral("KRDD") + codigo + QLatin1String(n) + u'.' + mes;
    };
    // Closes the query before changing its text and does not open it again. The file name is
    // quoted because it holds a dot.
    auto reaponta = [&](sql::Query &q, const QString &arquivo, const QString &resto = QString()) {
        q.closeIfActive();
        q.setSql(QStringLiteral("Select * from ") + dq + arquivo + dq + resto);
    };
    bool faltou = false;
    bool fechaJanela = false;
    // Reports a missing file and lets the run of tests go on, so the operator learns of the others
    // too. faltou gathers the result for the end.
    auto confere = [&](const QString &arquivo, const char *aviso) {
        if (existeNaPasta(pasta, arquivo))
            return true;
        krd::Mensagem(4, QString::fromUtf8(aviso));
        faltou = true;
        return false;
    };

    DM->Tab_Prefeituras.closeIfActive();
    DM->Tab_Prefeituras.open();
    DM->Tab_Prefeituras.locate(QStringLiteral("CODIGO"), codigo);
    // The school table is opened straight away, and only if it is there; its name has no month, so
    // its text needs no change.
    if (confere(QStringLiteral("KRDD9924.dbf"), "Tabela de ESCOLA não encontrada.  Verifique as tabelas")) {
        DM->Qry_Escolas.closeIfActive();
        DM->Qry_Escolas.open();
    }
    confere(mensal("05"), "Tabela de CARGOS não encontrada. Verifique as tabelas");
    reaponta(DM_FILTRO->Qry_Cargos, mensal("05"));
    confere(mensal("06"), "Tabela de SECRETARIAS não encontrada. Verifique as tabelas");
    reaponta(DM_FILTRO->Qry_Secretaria, mensal("06"));
    confere(mensal("01"), "Tabela de FUNCIONÁRIOS não encontrada. Verifique as tabelas");
    reaponta(DM_FILTRO->Qry_Func, mensal("01"));
    // Of the tables tested, the positions table is the one whose absence also closes this window.
    if (!confere(mensal("05"), "Tabela de CARGOS não encontrada. Verifique as tabelas"))
        fechaJanela = true;
    reaponta(DM->Qry_Cargo, mensal("05"));
    // The second positions are table 25: that is the file tested.
    confere(mensal("25"), "Tabela de cargos2s2 não encontrada. Verifique as tabelas");
    reaponta(DM->Qry_Cargos2, mensal("25"));
    confere(mensal("06"), "Tabela de LOTAÇÕES não encontrada. Verifique as tabelas");
    // Ordered by code, unlike the other re-pointed queries, which keep the order of the table.
    reaponta(DM->Qry_Lotacao, mensal("06"), QStringLiteral(" order by codigo"));
    confere(QStringLiteral("krdd9907.") + mes, "Tabela de INSS não encontrada. Verifique as tabelas");
    reaponta(DM->Qry_INSS, QStringLiteral("KRDD9907.") + mes);
    confere(QStringLiteral("krdd9908.") + mes, "Tabela de IR não encontrada. Verifique as tabelas");
    reaponta(DM->Qry_IR, QStringLiteral("KRDD9908.") + mes);
    confere(QStringLiteral("krdd9909.") + mes,
            "Tabela de VALORES MENSAIS não encontrada. Verifique as tabelas");
    reaponta(DM->Qry_ValMensal, QStringLiteral("KRDD9909.") + mes);
    confere(mensal("06"), "Tabela de SECRETARIAS não encontrada. Verifique as tabelas");
    // Table 06 serves three queries, each with its own cursor, so moving through one does not
    // disturb the others.
    reaponta(DM->Qry_ConSecretario, mensal("06"));
    // A missing table has already ended the run: its opens would only add the engine's errors.
    if (!faltou) {
        DM->Qry_Proventos.closeIfActive();
        DM->Qry_Proventos.open();
        // VerificarPes looks departments up here; it opens the query itself when it finds it
        // closed.
        DM->Qry_Lotacao.open();
    }
    // This name takes the fixed extension DBF, so the file does not change with the month.
    confere(QStringLiteral("KRDD") + codigo + QStringLiteral("28.DBF"),
            "Tabela de RESCISÃO não encontrada. Verifique as tabelas");
    // The work tables are just tested here; no query is pointed at them.
    confere(QStringLiteral("KRDW9905.DBF"), "Tabela \"W\" de CARGOS não encontrada. Verifique as tabelas");
    confere(QStringLiteral("KRDW9906.DBF"), "Tabela \"W\" de LOTAÇÕES não encontrada. Verifique as tabelas");
    confere(QStringLiteral("KRDW9910.DBF"), "Tabela \"W\" de EVENTOS não encontrada. Verifique as tabelas");
    confere(QStringLiteral("KRDW9915.DBF"),
            "Tabela \"W\" de COMPLEMENTO CADASTRO não encontrada. Verifique as tabelas");
    if (faltou) {
        if (fechaJanela)
            close();
        // The default endProgram queues the quit, so this call returns and the caller still
        // receives false and must stop by itself.
        if (endProgram)
            endProgram();
    }
    return !faltou;
}

// Brings the tables and the month's name and number to the combo's month together, so that the
// members never describe another month than the open files.
void TFrm_SelecaoRelatorios::recarregaMes()
{
    RECARREGATABELAS();
    NomeMesSelecionado = sel::monthName(ComboBoxMes->currentText());
    NumeroMesSelecionado = sel::monthNumber(ComboBoxMes->currentText());
}

void TFrm_SelecaoRelatorios::ComboBoxMesChange()
{
    // A month not opened yet is refused before its tables are re-pointed (their absence would end the run).
    ComboBoxMesExit();
    // The SAGRES file names are made from the month, so they are rebuilt. This line is reached
    // only for an accepted month, as ComboBoxMesExit leaves by exception otherwise.
    if (TipoRelatorio == QLatin1String("GERASAGRES"))
        MONTA_SAGRES();
    if (TipoRelatorio == QLatin1String(krd::files::kSimKind)) {
        PanelSIM->show();
        CarregaPadroesSIM();
    }
}

// Accepts the month when its table 01 exists. Otherwise it warns, goes back to a usable month,
// reloads that one and throws SilentAbort, so that the caller does not carry on with the refused
// choice.
void TFrm_SelecaoRelatorios::ComboBoxMesExit()
{
    if (!Frm_Principal)
        return;
    const QString pasta = Frm_Principal->PastaDados();
    auto existe = [&](const QString &mes) {
        return existeNaPasta(pasta, QStringLiteral("krdd") + Frm_Principal->CodigoEntidade +
                                        QStringLiteral("01.") + mes);
    };
    if (!existe(ComboBoxMes->currentText())) {
        krd::Mensagem(4, QStringLiteral("Mês não inicializado !!!"));
        {
            // Keeps the combo from sending its change signals while the index is being put back.
            const QSignalBlocker bloqueio(ComboBoxMes);
            // First tries the month before: if JUN is refused and MAI exists, MAI is chosen. If
            // SET is refused and AGO does not exist either, the combo returns to m_mesValido. On
            // JAN there is no earlier index to try.
            if (ComboBoxMes->currentIndex() > 0)
                ComboBoxMes->setCurrentIndex(ComboBoxMes->currentIndex() - 1);
            // One month back may not be opened either: the last month the window had then.
            if (!existe(ComboBoxMes->currentText()) && !m_mesValido.isEmpty())
                ComboBoxMes->setCurrentIndex(ComboBoxMes->findText(m_mesValido));
        }
        // The queries must match the month now shown before the abort leaves this method.
        recarregaMes();
        ComboBoxMes->setFocus();
        throw krd::SilentAbort();
    }
    // Updated after the test alone, so it always holds a month that was accepted or the one
    // FormShow began with.
    m_mesValido = ComboBoxMes->currentText();
    recarregaMes();
}

void TFrm_SelecaoRelatorios::MONTA_SAGRES()
{
    // Returns the names in the order of EditsSagres, which needs at least as many fields as there
    // are names.
    const auto nomes = sel::MONTA_SAGRES(sel::monthNumber(ComboBoxMes->currentText()),
                                         Frm_Principal ? Frm_Principal->ano() : QString());
    for (size_t i = 0; i < nomes.size(); ++i)
        EditsSagres[i]->setText(nomes[i]);
}

void TFrm_SelecaoRelatorios::CarregaPadroesSIM()
{
    // A code already there, typed or loaded before, is kept. This also makes the repeated calls
    // from ComboBoxMesChange harmless to the operator's entries.
    if (!EditCodMunicipio->text().isEmpty() || !DM)
        return;
    // The SIM kind is chosen without the month combo, so the label and the combo are taken away;
    // the combo's current month still names the tables.
    Label6->hide();
    ComboBoxMes->hide();
    DM->Qry_Aux.closeIfActive();
    DM->Qry_Aux.setSql(QStringList{QStringLiteral("SELECT CODIGO, DESCRICAO, ENDERECO, OBS"),
                                   QStringLiteral("FROM \"KRDD9903.DBF\" Krdd9903")});
    DM->Qry_Aux.open();
    // Reads the first row alone. An empty table gives an empty observation instead of a field read
    // past the end.
    const QString obs =
        DM->Qry_Aux.eof() ? QString() : DM->Qry_Aux.fieldByName(QStringLiteral("OBS"))->asString();
    DM->Qry_Aux.close();
    QString descricao;
    if (DM->Tab_Prefeituras.active() && !DM->Tab_Prefeituras.eof())
        descricao = DM->Tab_Prefeituras.fieldByName(QStringLiteral("DESCRICAO"))->asString();
    const sel::SimDefaults p =
        sel::CarregaPadroesSIM(obs, descricao, Frm_Principal ? Frm_Principal->ano() : QString());
    EditCodMunicipio->setText(p.codigoMunicipio);
    EditVERSAOORCAMENTO->setText(p.versaoOrcamento);
    Radio_TIPOFOLHA->setCurrentIndex(p.tipoFolha);
    // The defaults are filled in all the same; the message asks for the one value that the
    // observation could not supply.
    if (p.semMarcador)
        krd::Mensagem(4, QStringLiteral("A observação da entidade não tem o código do município (TCM=). "
                                        "Informe o código do município."));
}

// ---- Progress and small services ----

void TFrm_SelecaoRelatorios::InteracaoVisual(const QString &Texto, int Modo, int Valor)
{
    // The rules of the modes live in sel::InteracaoVisual, which works on a plain copy of the
    // gauge and the message. The copy is written back to the controls afterwards. isHidden is
    // asked because it tells the gauge's own state, whatever the state of the window.
    sel::Progress p{!Gauge1->isHidden(), Gauge1->maximum(), Gauge1->value(), PanelMensagem->text()};
    sel::InteracaoVisual(p, Texto, Modo, Valor, QtdRegistrosSelecao);
    // A mode outside 0 to 5 leaves the controls untouched, but the pending events are still
    // handled.
    if (Modo >= 0 && Modo <= 5) {
        // The maximum goes first: QProgressBar ignores a value outside its range, so a position
        // above the old maximum would be lost.
        Gauge1->setMaximum(p.maximo);
        Gauge1->setValue(p.posicao);
        Gauge1->setVisible(p.visivel);
        PanelMensagem->setText(p.mensagem);
        Gauge1->repaint();
    }
    // Lets the screen refresh during long work. Clicks and other events are delivered too, so
    // window code may run in the middle of a caller.
    QCoreApplication::processEvents();
}

void TFrm_SelecaoRelatorios::Mensagem_Acompanha_Relat(const QString &texto)
{
    PanelMensagem->setText(texto);
    QCoreApplication::processEvents();
}

void TFrm_SelecaoRelatorios::calclula_qtdcarc()
{
    const int n = sel::calclula_qtdcarc(RadioGroupTipo_Personalizado->currentIndex(),
                                        ComboBoxFonte_Personalizado->currentIndex());
    // A negative result means there is no width for the pair of choices, and the label keeps its
    // last number.
    if (n >= 0)
        Labelqtdcarac->setText(QString::number(n));
}

void TFrm_SelecaoRelatorios::ExecFile(const QString &arquivo)
{
    // Opens a document with the desktop's own program, after turning away what is missing, a
    // folder or a program. Each refusal is told to the operator and returns normally, so the
    // caller cannot tell it from success.
    const QFileInfo info(arquivo);
    if (!info.exists()) {
        // Code 2 is used when the folder exists and just the file is missing, code 3 when the
        // folder is missing as well.
        krd::ShowMessage(sel::execFileErrorText(info.dir().exists() ? 2 : 3));
        return;
    }
    if (info.isDir() || ehPrograma(info)) {
        krd::ShowMessage(QStringLiteral("O arquivo não é um documento e não será aberto: ") +
                         info.fileName());
        return;
    }
    // Passed as an absolute path, so the result does not depend on the current directory. An unset
    // function and a failed opening give the same message.
    if (!openDocument || !openDocument(info.absoluteFilePath()))
        krd::ShowMessage(sel::execFileErrorText(31));
}

void TFrm_SelecaoRelatorios::setLabelqtdlcartgrid(const QString &caption)
{
    Labelqtdlcartgrid->setText(caption);
}

void TFrm_SelecaoRelatorios::setPanelMensagem(const QString &caption)
{
    PanelMensagem->setText(caption);
}

void TFrm_SelecaoRelatorios::setGauge1(int maximo, int progresso)
{
    Gauge1->setMaximum(maximo);
    Gauge1->setValue(progresso);
}

// ---- Dates ----

void TFrm_SelecaoRelatorios::saiDataDia(QLineEdit *edit, QDate &data)
{
    // Common check for the date fields on leaving them. An empty field is accepted. A wrong date
    // is reported, gets the focus back and ends the handler with SilentAbort, before the text or
    // data is changed.
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty())
        return;
    const QDate d = krd::DataDigitada(texto);
    if (!d.isValid()) {
        krd::Mensagem(4, kDataInvalida);
        edit->setFocus();
        throw krd::SilentAbort();
    }
    // Stored in one form whatever was typed: 5 March 2024 becomes 05032024.
    edit->setText(d.toString(QStringLiteral("ddMMyyyy")));
    data = d;
}

void TFrm_SelecaoRelatorios::MaskEditDiaINIExit()
{
    saiDataDia(MaskEditDiaINI, DataDiaINI);
}

void TFrm_SelecaoRelatorios::MaskEditDiaFIMExit()
{
    saiDataDia(MaskEditDiaFIM, DataDiaFIM);
}

void TFrm_SelecaoRelatorios::saiDataEcontas(QLineEdit *edit)
{
    // The eContas dates need the check and the uniform text; the parsed date is dropped, as the
    // text stays in the field for later reading.
    QDate ignorada;
    saiDataDia(edit, ignorada);
}

void TFrm_SelecaoRelatorios::MaskEditDataPagtoEcontas3Exit()
{
    saiDataEcontas(MaskEditDataPagtoEcontas3);
}

void TFrm_SelecaoRelatorios::MaskEditDataPagtoEcontas4Exit()
{
    saiDataEcontas(MaskEditDataPagtoEcontas4);
}

// ---- Filters ----

void TFrm_SelecaoRelatorios::pintaCaixa(QCheckBox *caixa, bool marcado)
{
    // The two colours come from the main window's settings, so without it the box keeps its look.
    if (!Frm_Principal)
        return;
    QPalette p = caixa->palette();
    p.setColor(QPalette::Window,
               krd::vclColor(marcado ? Frm_Principal->CorMarcado : Frm_Principal->CorDesmarcado));
    // A check box does not paint its background by default; without this the palette's Window
    // colour would not be seen.
    caixa->setAutoFillBackground(true);
    caixa->setPalette(p);
}

// Common step for ticking and unticking a filter. Ticking shows the value field, and the "..."
// button where there is one, and opens the picker; unticking hides them and empties the value.
// Either way VerificarPes then rebuilds the conditions, so it must stay the last call.
void TFrm_SelecaoRelatorios::alternaFiltro(QCheckBox *caixa, QWidget *valor)
{
    // Null for the filters without a mark button; the tests below allow for that.
    QPushButton *botao = caixa == CKBoxFunc   ? SBFuncMarc
                         : caixa == CKLotMarc ? SBLotMarc
                         : caixa == CKCarMarc ? SBCarMarc
                                              : nullptr;
    if (caixa->isChecked()) {
        valor->show();
        if (botao)
            botao->show();
        pintaCaixa(caixa, true);
        if (caixa == CKVinculo) {
            EditVinculo->setFocus();
            // Keeps the links as they were when the filter was ticked; filtroDosControles passes
            // them on as VinculosAnteriores.
            VinculosAnteriores = EditVinculo->text();
        }
        if (caixa == CKLotacao && CKLotMarc->isChecked()) {
            // For "012000" the secretaria is "012" and the sector "000", which stands for the
            // whole secretaria, so the marks may stay. For "012003" the sector is "003" and the
            // marks box is unticked.
            CodigoSecretariaFiltro = EdLot->text().mid(0, 3);
            CodigoSetorFiltro = EdLot->text().mid(3, 3);
            // Department marks combine only with a whole secretaria.
            if (CodigoSetorFiltro != QLatin1String("000"))
                CKLotMarc->setChecked(false);
        }
        mostraPicker(caixa);
    } else {
        valor->hide();
        // The value is emptied along with the box, so a hidden code does not come back when the
        // filter is ticked again.
        if (auto *e = qobject_cast<QLineEdit *>(valor))
            e->clear();
        if (botao)
            botao->hide();
        QLabel *rotulo = caixa == CKBoxFunc   ? LabelFuncMarcados
                         : caixa == CKLotMarc ? LabelLotacoesMarcados
                         : caixa == CKCarMarc ? LabelCargosMarcados
                                              : nullptr;
        if (rotulo)
            rotulo->clear();
        pintaCaixa(caixa, false);
    }
    VerificarPes();
}

// Schools, departments and positions have a registry window to pick from; for the other boxes
// picker stays null and nothing opens. An open registry window is reused, otherwise one is created
// with this window as parent.
void TFrm_SelecaoRelatorios::mostraPicker(QCheckBox *caixa)
{
    TFrm_GradeCadastro *picker = nullptr;
    if (caixa == CheckBoxEscola)
        picker = Frm_Escola ? static_cast<TFrm_GradeCadastro *>(Frm_Escola) : new TFrm_Escola(this);
    else if (caixa == CKLotacao)
        picker = Frm_Lotacao ? static_cast<TFrm_GradeCadastro *>(Frm_Lotacao) : new TFrm_Lotacao(this);
    else if (caixa == CKCargo)
        picker = Frm_Cargo ? static_cast<TFrm_GradeCadastro *>(Frm_Cargo) : new TFrm_Cargo(this);
    if (!picker)
        return;
    // show alone would leave a minimised window minimised.
    if (picker->isMinimized())
        picker->showNormal();
    picker->show();
    // Placed 4 pixels to the right of this window's frame and level with its top, so that the
    // filters stay in view while picking.
    picker->move(frameGeometry().right() + 4, y());
    picker->raise();
}

void TFrm_SelecaoRelatorios::CheckBoxEscolaClick()
{
    // The school's description is not among the labels alternaFiltro clears, so it is emptied
    // here.
    if (!CheckBoxEscola->isChecked())
        LabelEsc->clear();
    alternaFiltro(CheckBoxEscola, EditEscola);
}

void TFrm_SelecaoRelatorios::CKVinculoClick()
{
    alternaFiltro(CKVinculo, EditVinculo);
}

void TFrm_SelecaoRelatorios::CKLotacaoClick()
{
    alternaFiltro(CKLotacao, EdLot);
}

void TFrm_SelecaoRelatorios::CKCargoClick()
{
    alternaFiltro(CKCargo, EdCargo);
}

void TFrm_SelecaoRelatorios::CkContaCorrenteClick()
{
    // Does not use alternaFiltro because the value comes from a question, not from typing. Yes,
    // answer 6, stores "<>" for servants with an account; no stores "=" for those without. The
    // label tells the choice in words.
    if (CkContaCorrente->isChecked()) {
        CBContaCor->show();
        pintaCaixa(CkContaCorrente, true);
        if (krd::Mensagem(1, kPerguntaConta) == 6) {
            LabelContaCor->setText(QStringLiteral("Com Conta Corrente"));
            CBContaCor->setText(QStringLiteral("<>"));
        } else {
            LabelContaCor->setText(QStringLiteral("Sem Conta Corrente"));
            CBContaCor->setText(QStringLiteral("="));
        }
    } else {
        CBContaCor->hide();
        CBContaCor->clear();
        pintaCaixa(CkContaCorrente, false);
        LabelContaCor->clear();
    }
    VerificarPes();
}

// Lets the operator pick a mark from one section of the legend and then decide between having and
// not having it. The code goes to marca; the decision is kept as the "= " or "<> " in front of the
// label's text, which filtroDosControles passes on together with the code.
void TFrm_SelecaoRelatorios::escolheMarca(QPushButton *botao, const QString &secao, QLineEdit *marca,
                                          QLabel *rotulo)
{
    TFrm_GridDiversos lista(this);
    lista.MemoTABELAS->setPlainText(MemoLEG.join(u'\n'));
    // Takes the vertical place first, then the horizontal one, 60 pixels beyond the button's right
    // edge, and the section whose marks are listed.
    lista.GERARTABELA(botao->y() + y(), botao->x() + x() + botao->width() + 60, secao);
    // item may be null and the table may have no rows, so both are tested before the text is read.
    const QTableWidgetItem *primeira =
        lista.StringGridTabela->rowCount() > 0 ? lista.StringGridTabela->item(0, 0) : nullptr;
    // A blank first cell means that the section has no marks; the list is then not shown at all.
    if (!primeira || primeira->text().trimmed().isEmpty()) {
        krd::Mensagem(4, QStringLiteral("Tabela não possue Marcas"));
        throw krd::SilentAbort();
    }
    if (showList)
        showList(lista);
    // Closing the list without a choice keeps the mark and the label as they were.
    if (lista.CodigoEscolhido().isEmpty())
        return;
    marca->setText(lista.CodigoEscolhido());
    const QString descricao = lista.DescricaoEscolhida();
    // Shown without a sign at first, so that the operator sees which mark the question is about.
    rotulo->setText(descricao);
    rotulo->setText((krd::Mensagem(1, kPerguntaMarca) == 6 ? QStringLiteral("= ") : QStringLiteral("<> ")) +
                    descricao);
    VerificarPes();
}

void TFrm_SelecaoRelatorios::SBFuncMarcClick()
{
    escolheMarca(SBFuncMarc, krd::legenda::cabecalho(krd::legenda::Secao::Servidores), CBFunM1,
                 LabelFuncMarcados);
}

void TFrm_SelecaoRelatorios::SBLotMarcClick()
{
    escolheMarca(SBLotMarc, krd::legenda::cabecalho(krd::legenda::Secao::Lotacoes), CBLotM1,
                 LabelLotacoesMarcados);
}

void TFrm_SelecaoRelatorios::SBCarMarcClick()
{
    escolheMarca(SBCarMarc, krd::legenda::cabecalho(krd::legenda::Secao::Cargos), CBCarM1,
                 LabelCargosMarcados);
}

// Keeps the two ways of selecting apart: filters on one side, typed registrations on the other. It
// is run as the pointer moves over the filters' panel, so the state of the boxes is settled again
// each time and not just after clicks.
void TFrm_SelecaoRelatorios::Panel_ContratosMouseMove()
{
    const QList<QCheckBox *> filtros = {CheckBoxEscola, CKVinculo, CKLotacao,       CKCargo,
                                        CKBoxFunc,      CKLotMarc, CkContaCorrente, CKCarMarc};
    auto algum = [&] {
        for (QCheckBox *c : filtros)
            if (c->isChecked())
                return true;
        return false;
    };
    // The month is locked while a filter or typed registrations are in use, because the chosen
    // codes belong to the month's tables. It is called again at the end, since the steps between
    // may untick boxes.
    auto passo1 = [&] { ComboBoxMes->setEnabled(!(algum() || CheckBoxFunc_Indiv->isChecked())); };
    passo1();
    // Filters win: with one of them ticked, the typed registrations are switched off and cannot be
    // chosen.
    if (algum()) {
        CheckBoxFunc_Indiv->setChecked(false);
        CheckBoxFunc_Indiv->setEnabled(false);
    } else {
        CheckBoxFunc_Indiv->setEnabled(true);
    }
    for (QCheckBox *c : {CKVinculo, CKLotacao, CKCargo, CKBoxFunc, CKLotMarc, CkContaCorrente, CKCarMarc}) {
        if (CheckBoxFunc_Indiv->isChecked())
            c->setChecked(false);
        c->setEnabled(!CheckBoxFunc_Indiv->isChecked());
    }
    passo1();
    // eventFilter colours a box as soon as the pointer enters it; this puts the colour of the
    // unticked ones back.
    for (QCheckBox *c : filtros + QList<QCheckBox *>{CheckBoxFunc_Indiv})
        if (!c->isChecked())
            pintaCaixa(c, false);
}

// Copies the filter controls and the remembered descriptions into a plain structure without
// changing the window. VerificarPes works on that copy, and fillSelectionState includes it in the
// state of a run.
krd::selection::FiltroSelecao TFrm_SelecaoRelatorios::filtroDosControles() const
{
    sel::FiltroSelecao f;
    f.CheckBoxEscola = CheckBoxEscola->isChecked();
    f.EditEscola = EditEscola->text();
    f.LabelEsc = LabelEsc->text();
    f.CKVinculo = CKVinculo->isChecked();
    f.EditVinculo = EditVinculo->text();
    f.CKLotacao = CKLotacao->isChecked();
    f.EdLot = EdLot->text();
    f.CKCargo = CKCargo->isChecked();
    f.EdCargo = EdCargo->text();
    f.CKBoxFunc = CKBoxFunc->isChecked();
    f.CKLotMarc = CKLotMarc->isChecked();
    f.CKCarMarc = CKCarMarc->isChecked();
    f.CBFunM1 = CBFunM1->text();
    f.CBLotM1 = CBLotM1->text();
    f.CBCarM1 = CBCarM1->text();
    f.LabelFuncMarcados = LabelFuncMarcados->text();
    f.LabelLotacoesMarcados = LabelLotacoesMarcados->text();
    f.LabelCargosMarcados = LabelCargosMarcados->text();
    f.CkContaCorrente = CkContaCorrente->isChecked();
    f.CBContaCor = CBContaCor->text();
    f.LabelContaCor = LabelContaCor->text();
    f.CheckBoxDemissao = CheckBoxDemissao->isChecked();
    f.CheckBoxFunc_Indiv = CheckBoxFunc_Indiv->isChecked();
    // One registration per line, blank lines dropped.
    f.MemoMat = MemoMat->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    f.CBQTDInd = CBQTDInd->text();
    // A group without a checked button reports -1, which is taken as 0, the choice by filters.
    f.RadioGroupMatUnica = RadioGroupMatUnica->checkedId() < 0 ? 0 : RadioGroupMatUnica->checkedId();
    f.MemoCondicoes = MemoCondicoes->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    f.DescricaoEscolaFiltro = DescricaoEscolaFiltro;
    f.DescricaoLotacaoFiltro = DescricaoLotacaoFiltro;
    f.DescricaoCargoFiltro = DescricaoCargoFiltro;
    f.CodigoSecretariaFiltro = CodigoSecretariaFiltro;
    f.CodigoSetorFiltro = CodigoSetorFiltro;
    f.VinculosAnteriores = VinculosAnteriores;
    return f;
}

void TFrm_SelecaoRelatorios::VerificarPes()
{
    // The department and position rows the typed codes name (the pickers leave the same rows current).
    auto linha = [](sql::Query *q, const QString &codigo, const char *descricao) {
        // Starts from the code as typed with no description, and this is what is returned when the
        // query is missing, the code is empty or no row matches.
        sel::RegistryRow l{codigo, QString()};
        if (!q || codigo.isEmpty())
            return l;
        try {
            // RECARREGATABELAS leaves the positions query closed, so it may have to be opened
            // here.
            if (!q->active())
                q->open();
            if (q->locate(QStringLiteral("CODIGO"), codigo)) {
                l.codigo = q->fieldByName(QStringLiteral("CODIGO"))->asString();
                l.descricao = q->fieldByName(QLatin1String(descricao))->asString().trimmed();
            }
        } catch (const std::exception &) {
            // a missing month table was already reported when the tables were re-pointed
        }
        return l;
    };
    sel::FiltroSelecao f = filtroDosControles();
    // The rules work on the copy f, which is altered in place; what they decided is then written
    // back to the controls and members below.
    sel::VerificarPes(f, linha(DM ? &DM->Qry_Lotacao : nullptr, EdLot->text(), "DESCRICAO"),
                      linha(DM ? &DM->Qry_Cargo : nullptr, EdCargo->text(), "CARGO"));
    MemoCondicoes->setPlainText(f.MemoCondicoes.join(u'\n'));
    DescricaoEscolaFiltro = f.DescricaoEscolaFiltro;
    DescricaoLotacaoFiltro = f.DescricaoLotacaoFiltro;
    DescricaoCargoFiltro = f.DescricaoCargoFiltro;
    // The pieces of the code are replaced only while the department filter is ticked and filled,
    // so an empty filter does not wipe them.
    if (f.CKLotacao && !f.EdLot.isEmpty()) {
        CodigoSecretariaFiltro = f.CodigoSecretariaFiltro;
        CodigoSetorFiltro = f.CodigoSetorFiltro;
    }
    CheckBoxFunc_Indiv->setChecked(f.CheckBoxFunc_Indiv);
    // When typed registrations are not in use, the list is emptied and the choice returns to the
    // filters, so old registrations cannot slip into a later selection.
    if (!f.CheckBoxFunc_Indiv) {
        CBQTDInd->setText(QStringLiteral("0"));
        MemoMat->clear();
        CBQTDInd->setText(QStringLiteral("0"));
        RadioMatFiltros->setChecked(true);
    }
}

// One filter serves the panel, the boxes and the line edits that installed it: the panel's mouse
// moves settle the boxes, entering a box colours it, leaving a field checks it and Enter moves on.
// Apart from Enter, events are passed on to the base class, so the controls still behave normally.
bool TFrm_SelecaoRelatorios::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel_Contratos && event->type() == QEvent::MouseMove) {
        Panel_Contratos->setEnabled(true);
        krd::runAction([this] { Panel_ContratosMouseMove(); });
    } else if (event->type() == QEvent::Enter) {
        if (auto *c = qobject_cast<QCheckBox *>(watched))
            pintaCaixa(c, true);
    } else if (event->type() == QEvent::FocusOut) {
        bool recusada = false;
        // The date checks throw SilentAbort on a wrong date, and an exception must not leave an
        // event filter; runAction takes it in.
        if (watched == MaskEditDiaINI)
            recusada = !krd::runAction([this] { MaskEditDiaINIExit(); });
        else if (watched == MaskEditDiaFIM)
            recusada = !krd::runAction([this] { MaskEditDiaFIMExit(); });
        else if (watched == MaskEditDataPagtoEcontas3)
            recusada = !krd::runAction([this] { MaskEditDataPagtoEcontas3Exit(); });
        else if (watched == MaskEditDataPagtoEcontas4)
            recusada = !krd::runAction([this] { MaskEditDataPagtoEcontas4Exit(); });
        else if (watched == EditEscola || watched == EditVinculo || watched == EdLot || watched == EdCargo ||
                 watched == CBFunM1 || watched == CBLotM1 || watched == CBCarM1)
            krd::runAction([this] { VerificarPes(); });
        (void)recusada;
    } else if (event->type() == QEvent::KeyPress) {
        // Covers both the main Enter key and the one on the numeric pad. Returning true ends the
        // key event here, so the field and the window do not act on it as well.
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        // Enter moves to the next control.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && qobject_cast<QLineEdit *>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return TFrm_Pai::eventFilter(watched, event);
}

// ---- Running the kind ----

krd::selection::SelectionState TFrm_SelecaoRelatorios::fillSelectionState() const
{
    // Copies the window into one plain structure, which is what the kinds work from instead of the
    // controls. Hidden panels are read too. It is a snapshot: after GerarFiltro has changed the
    // conditions, the month fields or the row count, it has to be taken again.
    sel::SelectionState e;
    e.TipoRelatorio = TipoRelatorio;
    sel::SelecaoPeriodo &p = e.periodo;
    p.ComboBoxMes = ComboBoxMes->currentText();
    p.ComboBoxMesIndice = ComboBoxMes->currentIndex();
    p.ComboBoxMesImp = ComboBoxMesImp->currentText();
    p.MaskEditDiaINI = MaskEditDiaINI->text();
    p.MaskEditDiaFIM = MaskEditDiaFIM->text();
    // Worked out from the combo's month instead of copied from the members, so the three values
    // agree with the text above.
    p.NumeroMesSelecionado = sel::monthNumber(p.ComboBoxMes);
    p.NomeMesSelecionado = sel::monthName(p.ComboBoxMes);
    p.CodigoMesSelecionado = sel::monthCode(p.ComboBoxMes);
    p.NomeMesImpSelecionado = NomeMesImpSelecionado;
    p.NumeroMesImpSelecionado = NumeroMesImpSelecionado;
    // The dates parsed when the fields were left go along with their texts.
    p.DataDiaINI = DataDiaINI;
    p.DataDiaFIM = DataDiaFIM;
    p.Ano = Frm_Principal ? Frm_Principal->ano() : QString();
    e.filtro = filtroDosControles();
    e.opcoes.Tag = Tag;
    e.opcoes.RadioGroupordem_boletimfreq = RadioGroupordem_boletimfreq->currentIndex();
    e.opcoes.RG_TipoResumo_Folha = RG_TipoResumo_Folha->currentIndex();
    e.opcoes.RG_OrdemImp = RG_OrdemImp_ListPagtoQuit->currentIndex();
    e.opcoes.EdicaoFolha = ComboBoxEdicaoFolha->currentIndex();
    e.opcoes.Ck_ArqExcel_Folha = Ck_ArqExcel_Folha->isChecked();
    e.opcoes.Ck_ArqExcelSec_Folha = Ck_ArqExcelSec_Folha->isChecked();
    // From here each panel adds its own options to the same structure, so they can be called in
    // any order as long as no two write the same field.
    lePainelResumos(e);
    lePainelBanco(e);
    lePainelSEFIP(e);
    lePainelMANADRAIS(e);
    lePainelTabelasSIM(e);
    lePaineisSIAIEContas(e);
    lePainelDirf(e);
    lePainelListaBanco(e);
    e.periodo.ComboBoxMesInicial = ComboBoxMesInicial->currentText();
    e.periodo.ComboBoxMesFinal = ComboBoxMesFinal->currentText();
    e.tribunal.MaskEdit_TRIBMARANH_LEI = MaskEdit_TRIBMARANH_LEI->text();
    e.tribunal.MaskEdit_TRIBMARANH_LEI_1 = MaskEdit_TRIBMARANH_LEI_1->text();
    e.tribunal.MaskEdit_TRIBMARANH_LEI_2 = MaskEdit_TRIBMARANH_LEI_2->text();
    e.tribunal.MaskEdit_TRIBMARANH_LEI_3 = MaskEdit_TRIBMARANH_LEI_3->text();
    e.opcoes.CheckBoxArquivo = CheckBoxArquivo->isChecked();
    e.opcoes.EditPastaArquivoDec = EditPastaArquivoDec->text().trimmed();
    e.opcoes.EditNomeArquivoDec = EditNomeArquivoDec->text().trimmed();
    e.opcoes.CK_DescMatAgrg = CK_DescMatAgrg->isChecked();
    e.opcoes.ComboBoxCampos = ComboBoxCampos->currentText();
    e.opcoes.CK_Imp_Laser = CK_Imp_Laser->isChecked();
    e.opcoes.CheckBoxTrocaMatricula_FichaPessoal = CheckBoxTrocaMatricula_FichaPessoal->isChecked();
    // The thousands points are removed and the Brazilian locale reads the comma: "1.234,56"
    // becomes "1234,56" and then 1234.56. A text that is not a number gives 0.
    e.opcoes.ValorDiariasDeclaracao = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                          .toDouble(EditValorDiarias->text().trimmed().remove(QLatin1Char('.')));
    // Empty lines are kept here, unlike in the filter memos, so a line's position in the list is
    // its position in the memo.
    e.banco.MemoDirf = MemoDirf->toPlainText().split(u'\n');
    e.sim.EditCodMunicipio = EditCodMunicipio->text();
    e.sim.EditVERSAOORCAMENTO = EditVERSAOORCAMENTO->text();
    e.sim.Radio_TIPOFOLHA = Radio_TIPOFOLHA->currentIndex();
    e.sim.Check_ERROS = Check_ERROS->isChecked();
    e.sim.Check_AVISOS = Check_AVISOS->isChecked();
    e.sim.Check_ULTDIA = Check_ULTDIA->isChecked();
    e.sim.Check_FOLHANORMAL = Check_FOLHANORMAL->isChecked();
    lePainelSagres(e);
    e.sim.PastaDestinoSIM = krd::PastaDestinoSIM();
    e.documento.EditNomeArq = EditNomeArq->text();
    e.documento.RadioGroupOpcao = RadioGroupOpcao->currentIndex();
    e.documento.MaskEditDias = MaskEditDias->text();
    e.documento.EditEvento = EditEvento_GerarArqWord->text();
    e.documento.EditMarca = EditMarca->text();
    e.documento.MaskEditDataRec = MaskEditDataRec->text();
    e.documento.EditAno = EditAno->text().trimmed();
    e.documento.ComboBoxMes_Ferias = ComboBoxMes_Ferias->currentIndex();
    // One control feeds both this and EditNo_Port; the two always carry the same number.
    e.documento.Editnumprot_port = EditNo_Port->text();
    e.documento.EditNo_Port = EditNo_Port->text();
    e.documento.MaskEditIniSaidaPort = MaskEditIniSaidaPort->text();
    // Parsed again from the text at this moment, as these fields have no check on leaving that
    // would keep a date.
    e.documento.DataPortaria = krd::DataDigitada(MaskEditIniSaidaPort->text());
    e.documento.MaskEditSaida = MaskEditIniSaidaDiarias->text();
    e.documento.DataSaida = krd::DataDigitada(MaskEditIniSaidaDiarias->text());
    e.documento.MaskEditRetorno = MaskEditRetornoDiarias->text();
    e.documento.DataRetorno = krd::DataDigitada(MaskEditRetornoDiarias->text());
    e.documento.MemoQtd = MemoQtd->text();
    e.documento.Memo_ValDiaria = Memo_ValDiaria->text();
    e.documento.MemoMot_Diaria = MemoMot_Diaria->toPlainText();
    e.documento.TotalDiarias = krd::reports::totalDiarias(MemoQtd->text(), Memo_ValDiaria->text());
    e.documento.LabelTotal = LabelTotal->text();
    e.documento.DataRecibo = krd::DataDigitada(MaskEditDataRec->text());
    e.NomesVinculos = QStringList(NomesVinculos.begin(), NomesVinculos.end());
    e.QtdRegistrosSelecao = QtdRegistrosSelecao;
    // The conditions of the last GerarFiltro, Selecao, AbreRescisao_ComDadosPessoais or
    // totalizarano, not ones derived from the controls now.
    e.condicoes = condicoes;
    opcoesContracheque(e);
    PanelListagens->preenche(e);
    PanelTribunal->preenche(e);
    e.listagens.RadioGroupTipo_Personalizado = RadioGroupTipo_Personalizado->currentIndex();
    e.listagens.ComboBoxFonte_Personalizado = ComboBoxFonte_Personalizado->currentIndex();
    return e;
}

// ---- The selection ----

namespace {

// Reads the main window without testing it; GerarFiltro, Selecao and totalizarano test the pointer
// before they call this.
krd::kinds::AmbienteSelecao ambienteSelecao()
{
    return {Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade, Frm_Principal->EventosEstendidos,
            Frm_Principal->OpcaoRescisao};
}

// Shows the message and ends the action. Marked noreturn, so callers may go on writing as if the
// code after it ran only in the good case.
[[noreturn]] void avisaEPara(const QString &texto, int tipo = 4)
{
    krd::Mensagem(tipo, texto);
    throw krd::SilentAbort();
}

void abreCom(sql::Query &q, const QString &texto, const QVariantMap &parametros = {})
{
    // Prepares a query but leaves it closed; the callers open it. Values are set just for the
    // parameters the text really has, so one map can serve several queries that use different
    // parts of it.
    q.closeIfActive();
    q.setSql(texto);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        if (sql::Param *p = q.findParam(it.key()))
            p->setValue(it.value());
}

} // namespace

// Builds and runs the selection of the current filters. It either returns with at least one row
// selected or throws, so callers need not test for an empty result. Afterwards the rows are in
// SelecaoFeita or in DM->Qry_Pessoal, with their number in QtdRegistrosSelecao.
void TFrm_SelecaoRelatorios::GerarFiltro()
{
    if (!Frm_Principal || !DM || !DM_FILTRO)
        throw krd::SilentAbort();
    InteracaoVisual(QStringLiteral(" Inicializando Geração,    AGUARDE...."), 5, 0);
    sel::SelectionState e = fillSelectionState();
    const krd::kinds::AmbienteSelecao amb = ambienteSelecao();
    // Tested before the tables are reloaded, because a missing table there would also ask for the
    // program to end.
    if (!krd::kinds::existeArquivo(amb.folder, QStringLiteral("krdd") + amb.entityCode +
                                                   QStringLiteral("01.") + e.periodo.ComboBoxMes))
        avisaEPara(QString::fromUtf8(krd::kinds::kMesNaoInicializado));
    InteracaoVisual(QStringLiteral(" Carregando os Valores Padrão,    AGUARDE...."), 5, 5);
    RECARREGATABELAS();
    InteracaoVisual(QStringLiteral(" Abrindo Base de Dados,    AGUARDE...."), 5, 10);
    // Cleared first, so that a selection refused below does not leave the count of an earlier one.
    QtdRegistrosSelecao = 0;
    // Also changes e: the month fields, the pieces of the department code and the conditions come
    // back in it and are copied to the window below.
    const krd::kinds::ConsultaSelecao c = krd::kinds::GerarFiltro(e, DM->DB_KRD, amb);
    // The month fields and the pieces are the window's whether or not the selection went on.
    NomeMesSelecionado = e.periodo.NomeMesSelecionado;
    NumeroMesSelecionado = e.periodo.NumeroMesSelecionado;
    CodigoMesSelecionado = e.periodo.CodigoMesSelecionado;
    NomeMesImpSelecionado = e.periodo.NomeMesImpSelecionado;
    NumeroMesImpSelecionado = e.periodo.NumeroMesImpSelecionado;
    CodigoSecretariaFiltro = e.filtro.CodigoSecretariaFiltro;
    CodigoSetorFiltro = e.filtro.CodigoSetorFiltro;
    // Stored before the result is tested. visualiza takes a new fillSelectionState later, and this
    // is how the conditions reach the run.
    condicoes = e.condicoes;
    // Closes the rows of an earlier run before stopping, so they are not mistaken for this one's.
    if (!c.ok()) {
        DM->Qry_Pessoal.closeIfActive();
        repaint();
        avisaEPara(c.mensagem);
    }
    if (!c.sqlSecretaria.isEmpty()) {
        // The same text goes to both queries, because one cursor is read by the reports and the
        // other belongs to the filter module.
        abreCom(DM->Qry_ConSecretario, c.sqlSecretaria);
        DM->Qry_ConSecretario.open();
        abreCom(DM_FILTRO->Qry_Secretaria, c.sqlSecretaria);
        DM_FILTRO->Qry_Secretaria.open();
    }
    if (!c.sqlNovosEventos.isEmpty()) {
        abreCom(DM->Qry_NovosEventos, c.sqlNovosEventos);
        DM->Qry_NovosEventos.open();
    }
    InteracaoVisual(QStringLiteral(" Verificando o Filtro Selecionado,    AGUARDE...."), 5, 30);
    abreCom(DM_FILTRO->Qry_Aux_Pessoal, c.sqlAuxPessoal, c.parametros); // opened by the court files
    InteracaoVisual(QStringLiteral(" Montando Seleção do Filtro,    AGUARDE...."), 5, 40);
    // The selected rows are counted by their record numbers and the columns they are ordered by, which the
    // kind is handed to read each row's columns when it reaches it; a selection in another order, and that of
    // the Excel export (which reads DM->Qry_Pessoal), is run whole.
    SelecaoFeita.reset();
    DM->Qry_Pessoal.closeIfActive();
    if (!c.sqlChaves.isEmpty() && TipoRelatorio != QLatin1String(krd::reports::kTipoExcel)) {
        auto feita = std::make_shared<krd::kinds::SelecaoFeita>();
        feita->texto = e.condicoes.SQLSelecao;
        feita->parametros = c.parametros;
        // Only the keys are fetched now; the three texts stored below are for reading the columns
        // of one row at a time.
        feita->chaves = krd::kinds::LinhasSelecionadas::deConsulta(DM->DB_KRD, c.sqlChaves, c.parametros);
        feita->sqlLinhaAmbos = c.sqlLinhaAmbos;
        feita->sqlLinhaPessoal = c.sqlLinhaPessoal;
        feita->sqlLinhaFolha = c.sqlLinhaFolha;
        QtdRegistrosSelecao = int(feita->chaves.size());
        // Moved into the member after the count was taken, since feita is empty from here on.
        SelecaoFeita = std::move(feita);
    } else {
        abreCom(DM->Qry_Pessoal, c.sqlPessoal, c.parametros);
        DM->Qry_Pessoal.open();
        // In this branch SelecaoFeita stays empty, which tells the kind to read DM->Qry_Pessoal
        // instead.
        QtdRegistrosSelecao = DM->Qry_Pessoal.recordCount();
    }
    repaint();
    // An empty selection is told to the operator, the gauge is put to rest and the run stops.
    if (QtdRegistrosSelecao == 0) {
        SelecaoFeita.reset();
        krd::Mensagem(4, QString::fromUtf8(krd::kinds::kSemRegistros));
        InteracaoVisual(QString(), 3, 0);
        throw krd::SilentAbort();
    }
    QCoreApplication::processEvents();
}

// The selection for document kinds that do not use GerarFiltro's rows themselves. visualiza calls
// GerarFiltro first. The servants are left open in DM_FILTRO->Qry_GeraArqWord and the
// complementary data in DM->Qry_Comp_Dep.
void TFrm_SelecaoRelatorios::Selecao()
{
    if (!Frm_Principal || !DM || !DM_FILTRO)
        throw krd::SilentAbort();
    sel::SelectionState e = fillSelectionState();
    const krd::kinds::ConsultaSelecao c = krd::kinds::Selecao(e, ambienteSelecao());
    condicoes = e.condicoes;
    abreCom(DM_FILTRO->Qry_GeraArqWord, c.sqlPessoal, c.parametros);
    // The query was given its text above but is opened only at the end, so a refusal leaves it
    // closed.
    if (!c.ok())
        avisaEPara(c.mensagem);
    abreCom(DM->Qry_Comp_Dep, QStringLiteral("SELECT * FROM \"KRDW9915.dbf\""));
    DM->Qry_Comp_Dep.open();
    DM_FILTRO->Qry_GeraArqWord.open();
}

// Adds the period of the terminations to a normal selection. GerarFiltro goes first and throws
// when nothing is selected. The first month is then taken from ComboBoxMesImp in place of the
// financial record's combo, and dates and text are stored only when the query was accepted.
void TFrm_SelecaoRelatorios::AbreRescisao_ComDadosPessoais()
{
    GerarFiltro();
    sel::SelectionState e = fillSelectionState();
    e.periodo.ComboBoxMesInicial = ComboBoxMesImp->currentText();
    const krd::kinds::ConsultaRescisao r = krd::kinds::AbreRescisao_ComDadosPessoais(e, ambienteSelecao());
    NomeMesImpSelecionado = e.periodo.NomeMesImpSelecionado;
    NumeroMesImpSelecionado = e.periodo.NumeroMesImpSelecionado;
    if (!r.ok()) {
        repaint();
        // The kind of message comes with the result, unlike in the other selections, which use the
        // default 4.
        avisaEPara(r.mensagem, r.tipoMensagem);
    }
    condicoes = e.condicoes;
    DataInicialRescisao = r.inicio;
    DataFinalRescisao = r.fim;
    mm_Aux = r.mm_Aux;
}

// Opens one query for each month of the year and one for the 13th salary, with Restringir passed
// on to the rules that write them. It stops by exception on an error message or when the operator
// does not confirm the question.
void TFrm_SelecaoRelatorios::totalizarano(int Restringir)
{
    if (!Frm_Principal || !DM)
        throw krd::SilentAbort();
    sel::SelectionState e = fillSelectionState();
    const krd::kinds::ConsultaAno a = krd::kinds::totalizarano(e, ambienteSelecao(), Restringir);
    // Just the registrations' condition is taken over; the other conditions of the window stay as
    // they were.
    condicoes.CondicaoMatriculas = e.condicoes.CondicaoMatriculas;
    if (!a.mensagem.isEmpty())
        avisaEPara(a.mensagem);
    if (!a.pergunta.isEmpty() && krd::Mensagem(1, a.pergunta) != 6)
        throw krd::SilentAbort();
    static const char *const codigos[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                          "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    // A query is closed even when there is no text for it, so a month without a table cannot show
    // rows from a previous call.
    auto reabre = [](sql::Query &q, const QString &texto) {
        q.closeIfActive();
        if (texto.isEmpty()) // no table this year: closed, never left on an earlier run's rows
            return;
        q.setSql(texto);
        q.open();
    };
    // a.meses follows the order of codigos, index 0 being January. A month without a query in the
    // data module is passed over.
    for (int i = 0; i < 12; ++i)
        if (sql::Query *q = DM->QryMes(QString::fromLatin1(codigos[i])))
            reabre(*q, a.meses[size_t(i)]);
    reabre(DM->Qry_13, a.decimoTerceiro);
}

void TFrm_SelecaoRelatorios::BitBtnVisualizarClick()
{
    const krd::kinds::Kind *tipo = krd::kinds::findKind(TipoRelatorio);
    if (!tipo || !Frm_Principal || !DM)
        return;
    // The listings panel may stop the run before anything is read or reset.
    if (!PanelListagens->antesDeVisualizar(TipoRelatorio))
        return;
    // However the run ends (report shown, refused, nothing selected), the gauge and the message panel are
    // left idle, so that a finished run does not look like one still going.
    try {
        visualiza(*tipo);
    } catch (...) {
        // Puts the gauge to rest and throws the same exception on, so that runAction still learns
        // that the action was stopped.
        InteracaoVisual(QString(), 3, 0);
        throw;
    }
    InteracaoVisual(QString(), 3, 0);
}

// Carries out a run: tests the month's files, re-points the tables, makes the selections the kind
// asks for, fills the Context and calls run. The order is fixed, because each step reads what the
// one before it left in the queries or in the window.
void TFrm_SelecaoRelatorios::visualiza(const krd::kinds::Kind &kind)
{
    const krd::kinds::Kind *tipo = &kind;
    // A month whose tables the folder lacks is told in one message, and the window stays as it is.
    const QString mes = ComboBoxMes->currentText();
    // Tested before RECARREGATABELAS, which would answer the same lack by asking for the program
    // to end.
    if (const QStringList faltam = tabelasAusentesDoMes(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade, mes);
        !faltam.isEmpty()) {
        krd::Mensagem(4, QStringLiteral("As tabelas do mês de ") + sel::monthName(mes) + QLatin1Char('/') +
                             Frm_Principal->ano() + QStringLiteral(" não estão na pasta de dados (faltam ") +
                             faltam.join(QStringLiteral(", ")) +
                             QStringLiteral("). Escolha outro mês ou inicie este mês antes de visualizar."));
        return;
    }
    // Another table missing ended the run (its message was shown): nothing is read from the window.
    if (!RECARREGATABELAS())
        return;
    // Lets go of the rows of an earlier run, so that a kind that makes no selection is not handed
    // them.
    SelecaoFeita.reset();
    // The documents follow the selection's filters too: its condition is built before their query.
    if (tipo->usaSelecao || tipo->usaDocumentos)
        GerarFiltro();
    // A kind with both flags reads the rows GerarFiltro has just made, so the separate document
    // query is not needed.
    if (tipo->usaDocumentos && !tipo->usaSelecao)
        Selecao();
    krd::kinds::Context c;
    c.connection = &DM->DB_KRD;
    c.folder = Frm_Principal->PastaDados();
    c.entityCode = Frm_Principal->CodigoEntidade;
    c.year = Frm_Principal->ano();
    // Taken after the selections, so that it holds their conditions and row count.
    c.selection = fillSelectionState();
    c.config = Frm_Principal->printSettings;
    c.selecionadas = std::move(SelecaoFeita); // held by the run alone, let go of with it
    SelecaoFeita.reset();
    // The photos: IMG of the installation root in the newer arrangement of folders, else the database folder.
    if (Frm_Principal->NovaEstrutura) {
        // The installation root may be given among the access parameters. If that entry is empty,
        // PastaRaiz is used; otherwise the path is translated to a local one first.
        const QString raiz = Frm_Principal->ParametrosAcesso[3];
        const QString pasta = raiz.isEmpty() ? Frm_Principal->PastaRaiz : shell::pathMap().toLocal(raiz);
        // An empty root stays empty instead of turning into "/IMG" at the top of the disk.
        // resolveCase is there because the folder's name may be written in other letters than IMG.
        c.pastaFotos = pasta.isEmpty() ? QString() : shell::resolveCase(pasta + QStringLiteral("/IMG"));
    } else {
        c.pastaFotos = c.folder;
    }
    if (tipo->usaDocumentos)
        c.documentos = [this, modelo = c.selection.documento.EditNomeArq](
                           krd::kinds::MembroOffice m, const QStringList &campos,
                           const std::vector<krd::kinds::LinhaDocumento> &linhas) {
            GeraDocumentosOffice(m, campos, linhas, modelo);
        };
    // The three callbacks below hold a pointer to this window, so it has to outlive their use by
    // the kind.
    c.progresso = [this](const QString &texto, int modo, int valor) { InteracaoVisual(texto, modo, valor); };
    c.mensagem = [this](const QString &texto) { Mensagem_Acompanha_Relat(texto); };
    c.criticas = [this](const QString &caminho) {
        Bt_VisualizarCriticasClick();
        Frm_VisualizarCriticas->AbreArquivo(caminho);
    };
    Mensagem_Acompanha_Relat(QStringLiteral("Preparando o relatório ... Aguarde..."));
    // Must be a named variable: it is in force while it lives, which has to cover the whole of
    // run. Its function puts the gauge to rest once the preview opens, not just when run returns.
    const krd::reports::AoAbrirPrevia ociosa([this] { InteracaoVisual(QString(), 3, 0); });
    tipo->run(c);
}

// Receives the rows a document kind has prepared, writes them for the chosen member and opens the
// template. Each failure is shown and ends the method before the template is opened, leaving the
// line numbers below as they were.
void TFrm_SelecaoRelatorios::GeraDocumentosOffice(krd::kinds::MembroOffice membro, const QStringList &campos,
                                                  const std::vector<krd::kinds::LinhaDocumento> &linhas,
                                                  const QString &modelo)
{
    namespace rep = krd::reports;
    const QString pasta = rep::pastaDocumentos();
    if (pasta.isEmpty()) {
        krd::Mensagem(4, QStringLiteral("A pasta de documentos não está definida."));
        return;
    }
    // The template is checked first, so that a wrong name leaves the workbook as it was.
    QString erro;
    const QString arquivoModelo = rep::resolveModelo(pasta, modelo, &erro);
    if (arquivoModelo.isEmpty()) {
        krd::Mensagem(4, erro);
        return;
    }
    const rep::ResultadoDocumento r = rep::preencheDocumentos(pasta, rep::membro(membro), campos, linhas);
    if (!r.ok) {
        krd::Mensagem(4, r.erro);
        return;
    }
    LinhaInicial = r.LinhaInicial;
    LinhaFinal = r.LinhaFinal;
    LinhaPlanilha = r.LinhaFinal + 1;
    // Opened after the rows are written, so that the template finds this run's data and not the
    // last one's.
    ExecFile(arquivoModelo);
    krd::Mensagem(3, r.mensagem);
}
