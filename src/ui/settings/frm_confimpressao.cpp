/*
 * Builds the tabbed window of print and file-generation settings, fills it from the settings lines
 * held by Frm_Principal and writes it back. Several controls on different pages can share one
 * settings line, so loading copies a value to each of them and saving works out which one was
 * changed. Loading also takes snapshots, which saving compares with the controls and with the file
 * to keep what other workstations wrote. The tribunal parameters and the SEFIP company codes are
 * stored apart and saved before the settings lines. The bond buttons send a page's lists to the
 * shared picker window.
 */
#include "ui/settings/frm_confimpressao.h"

#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/codigos_empresa.h"
#include "data/parametros_tribunal.h"
#include "data/texto_erro.h"
#include "platform/xbase/table.h"
#include "data/principal.h"
#include "ui/base/janela_principal.h"
#include "ui/base/run_action.h"
#include "ui/settings/frm_vinculo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// Points to the first window built and returns to null when that one is destroyed, so code using
// it has to allow for null.
TFrm_ConfImpressao *Frm_ConfImpressao = nullptr;

namespace {

namespace imp = krd::imp;

// Ties a bond button, by its object name, to what BotaoVinculoClick hands to the picker: the
// category key, the group of lists that Envia_Vinculos sends, and the tag.
struct BotaoVinculo {
    const char *botao;
    const char *chave;
    const char *grupo;
    int tag;
};

// One table serves both the wiring in montaTela and the lookup on a click, so a new bond button
// needs a row here as well as its row on the page. In groups 4, 5 and 6 the buttons of a group
// share one tag, and the key alone tells them apart.
const std::vector<BotaoVinculo> &botoesVinculo()
{
    static const std::vector<BotaoVinculo> b = {
        {"Sb_fp_geral", "GA", "1", 21},
        {"Sb_fp_Pensionista", "GP", "1", 22},
        {"Sb_fp_Inativo", "GI", "1", 23},
        {"SpeedButton8", "CALC_ATU_E", "2", 24},
        {"SpeedButton9", "CALC_ATU_C", "2", 25},
        {"SpeedButton10", "CALC_ATU_ME", "2", 26},
        {"SpeedButton11", "CALC_ATU_COM", "2", 27},
        {"SpeedButton3", "A", "3", 28},
        {"SpeedButton4", "C", "3", 29},
        {"SpeedButton5", "I", "3", 30},
        {"SpeedButton13", "P", "3", 31},
        {"SpeedButton6", "TCV", "3", 32},
        {"SpeedButton7", "TSV", "3", 33},
        {"SpeedButton14", "GFIP_CEL", "4", 34},
        {"SpeedButton15", "GFIP_PRES", "4", 34},
        {"SpeedButton16", "GFIP_AGE", "4", 34},
        {"SpeedButton18", "GFIP_COM", "4", 34},
        {"SpeedButton17", "GFIP_EFE", "4", 34},
        {"SpeedButton19", "GFIP_DEMAIS", "4", 34},
        {"SpeedButton20", "GFIP_TRANSP", "4", 34},
        {"SpeedButton62", "MANAD_EFETIVO_ESTATUTARIO", "5", 36},
        {"SpeedButton56", "MANAD_EFETIVO_CELETISTA", "5", 36},
        {"SpeedButton61", "MANAD_COMISSIONADO", "5", 36},
        {"SpeedButton60", "MANAD_AGENTE_POLITICO", "5", 36},
        {"SpeedButton57", "MANAD_OUTROS_AGENTES", "5", 36},
        {"SpeedButton21", "RAIS_CEL", "6", 37},
        {"SpeedButton26", "RAIS_EFETIVO_INSS", "6", 37},
        {"SpeedButton22", "RAIS_EFETIVO_PREV", "6", 37},
        {"SpeedButton27", "RAIS_COMISSIONADO", "6", 37},
        {"SpeedButton23", "RAIS_CONTRATADO", "6", 37},
    };
    return b;
}

// Design captions of what the PB variant renames.
const QString kPaginaEContas = QStringLiteral("eContas");
// Kept as constants because montaTela sets these captions and FormShow has to put them back when
// the state is not PB.
const QString kBotao5 = QStringLiteral("Inativo");
const QString kBotao13 = QStringLiteral("Pensionista");
const QString kBotao6 = QStringLiteral("Temporário C/Vínculo");

// Up to three digits, then optionally a comma and up to two decimals; a point is refused and an
// empty text is accepted. The edits using it also hold at most 5 characters, so "11,25" and
// "100,5" fit, while "100,00" matches the pattern but is too long to type.
const QString kPercentual = QStringLiteral("^[0-9]{0,3}(,[0-9]{0,2})?$");
const QString kDigitos = QStringLiteral("^[0-9]*$");
// A bond list is a run of digits from 1 to 9, with blanks allowed between them; zero, commas and
// letters cannot be typed. An empty list is accepted.
const QString kVinculos = QStringLiteral("^[1-9 ]*$");

// Builds the controls of one page: a form of labelled rows.
class Pagina {
public:
    // Adding the page to the tabs hands the widget to the tab widget, so the page and its controls
    // outlive this short-lived helper, which just keeps pointers to them.
    Pagina(QTabWidget *abas, const char *nome, const QString &titulo) : m_pagina(new QWidget)
    {
        m_pagina->setObjectName(QLatin1String(nome));
        m_form = new QFormLayout(m_pagina);
        abas->addTab(m_pagina, titulo);
    }
    QWidget *widget() const { return m_pagina; }
    QFormLayout *form() const { return m_form; }

    QCheckBox *check(const char *nome, const QString &texto)
    {
        auto *c = new QCheckBox(texto, m_pagina);
        c->setObjectName(QLatin1String(nome));
        m_form->addRow(c);
        return c;
    }
    // A width of 0 or less sets no length limit, and an empty pattern sets no validator, so free
    // text is accepted.
    QLineEdit *edit(const char *nome, const QString &rotulo, int largura, const QString &formato = QString())
    {
        QLineEdit *e = novoEdit(nome, largura, formato);
        m_form->addRow(rotulo, e);
        return e;
    }
    // A bond list with the button that opens the picker for it.
    QLineEdit *lista(const char *nome, const QString &rotulo, const char *botao, QPushButton *&b,
                     const QString &textoBotao)
    {
        // The 20 characters cover typing in the edit; Envia_Vinculos passes just the first nine of
        // them to the picker.
        QLineEdit *e = novoEdit(nome, 20, kVinculos);
        // The button repeats the row's label unless it is given a caption of its own. The pointer
        // goes back through b, because the edit is already the return value.
        b = new QPushButton(textoBotao.isEmpty() ? rotulo : textoBotao, m_pagina);
        b->setObjectName(QLatin1String(botao));
        auto *linha = new QHBoxLayout;
        linha->addWidget(e);
        linha->addWidget(b);
        m_form->addRow(rotulo, linha);
        return e;
    }
    QPlainTextEdit *memo(const char *nome, const QString &rotulo)
    {
        auto *m = new QPlainTextEdit(m_pagina);
        m->setObjectName(QLatin1String(nome));
        m->setMaximumHeight(60);
        m_form->addRow(rotulo, m);
        return m;
    }

private:
    // The object name is set on each control because montaTela finds the bond buttons by name and
    // the window's controls are addressed in the same way. The validator is a child of its edit
    // and is destroyed with it.
    QLineEdit *novoEdit(const char *nome, int largura, const QString &formato)
    {
        auto *e = new QLineEdit(m_pagina);
        e->setObjectName(QLatin1String(nome));
        if (largura > 0)
            e->setMaxLength(largura);
        if (!formato.isEmpty())
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(formato), e));
        return e;
    }

    QWidget *m_pagina;
    QFormLayout *m_form;
};

bool marcado(const QCheckBox *c)
{
    return c->isChecked();
}

} // namespace

TFrm_ConfImpressao::TFrm_ConfImpressao(QWidget *parent) : TFrm_Pai(parent)
{
    setObjectName(QStringLiteral("Frm_ConfImpressao"));
    // The controls are built before the window is published in Frm_ConfImpressao, so code that
    // reaches it through the pointer finds them in place.
    montaTela();
    if (!Frm_ConfImpressao)
        Frm_ConfImpressao = this;
}

TFrm_ConfImpressao::~TFrm_ConfImpressao()
{
    // A second window may exist without being the published one; its destruction must leave the
    // pointer to the first alone.
    if (Frm_ConfImpressao == this)
        Frm_ConfImpressao = nullptr;
}

// Creates every control and wires the signals; the values come later, from
// LerParametros_ConfigImpressao. Each block holds the helper of one page, and the order of the
// blocks is the order of the tabs. The connections come last because they need the finished
// controls.
void TFrm_ConfImpressao::montaTela()
{
    setWindowTitle(QStringLiteral("Configurações de Impressão"));
    resize(640, 520);
    PanelTitulo = new QLabel(this);
    PanelTitulo->setObjectName(QStringLiteral("PanelTitulo"));
    PanelTitulo->setAlignment(Qt::AlignCenter);
    QFont fonte = PanelTitulo->font();
    fonte.setBold(true);
    PanelTitulo->setFont(fonte);
    PageControlConfig = new QTabWidget(this);
    PageControlConfig->setObjectName(QStringLiteral("PageControlConfig"));
    SpeedButton1 = new QPushButton(QStringLiteral("&Gravar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("&Fechar"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));

    // Passed where a bond button takes its row's label as its caption.
    const QString vazio;
    {
        Pagina p(PageControlConfig, "TSFolha", QStringLiteral("Folha de Pagamento"));
        TSFolha = p.widget();
        CheckBoxAssFunc_Folha = p.check("CheckBoxAssFunc_Folha", QStringLiteral("Assinatura do funcionário"));
        CheckBoxAssGest_Folha = p.check("CheckBoxAssGest_Folha", QStringLiteral("Assinatura do gestor"));
        CheckBoxAsGestor_Folha =
            p.check("CheckBoxAsGestor_Folha", QStringLiteral("Assinatura do gestor no resumo"));
        CheckBoxContaCor_Folha = p.check("CheckBoxContaCor_Folha", QStringLiteral("Conta corrente"));
        CheckBoxDTAdmis_Folha = p.check("CheckBoxDTAdmis_Folha", QStringLiteral("Data de admissão"));
        CheckBoxCargoII_Folha = p.check("CheckBoxCargoII_Folha", QStringLiteral("Exibir cargo II"));
        CheckBoxInLiquido_Folha = p.check("CheckBoxInLiquido_Folha", QStringLiteral("Líquido na folha"));
        CheckBoxTrocaMatricula_folha =
            p.check("CheckBoxTrocaMatricula_folha", QStringLiteral("Trocar a matrícula"));
        CheckBox_Separacao_Folha = p.check("CheckBox_Separacao_Folha", QStringLiteral("Separar por lotação"));
        MEditPercVPat_Folha =
            p.edit("MEditPercVPat_Folha", QStringLiteral("% patronal INSS"), 5, kPercentual);
        MEditPercVPatPM_Folha =
            p.edit("MEditPercVPatPM_Folha", QStringLiteral("% patronal prev. municipal"), 5, kPercentual);
        EditNomeAssinatura_Folha = p.edit("EditNomeAssinatura_Folha", QStringLiteral("Assinatura: nome"), 50);
        EditCargoAssinatura_Folha =
            p.edit("EditCargoAssinatura_Folha", QStringLiteral("Assinatura: cargo"), 50);
        Edit1a_IMPRESSAO = p.edit("Edit1a_IMPRESSAO", QStringLiteral("Mensagem da 1ª via"), 50);
        Edit2a_IMPRESSAO = p.edit("Edit2a_IMPRESSAO", QStringLiteral("Mensagem da 2ª via"), 50);
        Edit3a_IMPRESSAO = p.edit("Edit3a_IMPRESSAO", QStringLiteral("Mensagem da 3ª via"), 50);
        Edit4a_IMPRESSAO = p.edit("Edit4a_IMPRESSAO", QStringLiteral("Mensagem da 4ª via"), 50);
        Edit5a_IMPRESSAO = p.edit("Edit5a_IMPRESSAO", QStringLiteral("Mensagem da 5ª via"), 50);
    }
    {
        Pagina p(PageControlConfig, "TSFolha13", QStringLiteral("13º Salário"));
        TSFolha13 = p.widget();
        CheckBoxContaCor_13o = p.check("CheckBoxContaCor_13o", QStringLiteral("Conta corrente"));
        CheckBoxAssFunc_13o = p.check("CheckBoxAssFunc_13o", QStringLiteral("Assinatura do funcionário"));
        CheckBoxAssGest_13o = p.check("CheckBoxAssGest_13o", QStringLiteral("Assinatura do gestor"));
        CheckBoxMes_13o = p.check("CheckBoxMes_13o", QStringLiteral("Exibir o mês"));
        MEditPercVPat_2_13o =
            p.edit("MEditPercVPat_2_13o", QStringLiteral("% patronal INSS"), 5, kPercentual);
        MEditPercVPatPM_13o =
            p.edit("MEditPercVPatPM_13o", QStringLiteral("% patronal prev. municipal"), 5, kPercentual);
        MaskEditCOD_GPS_13o =
            p.edit("MaskEditCOD_GPS_13o", QStringLiteral("Código de pagamento GPS"), 4, kDigitos);
        EditNomeAssinatura_13o = p.edit("EditNomeAssinatura_13o", QStringLiteral("Assinatura: nome"), 50);
        EditCargoAssinatura_13o = p.edit("EditCargoAssinatura_13o", QStringLiteral("Assinatura: cargo"), 50);
        MaskEditDescOutDesc_13o =
            p.edit("MaskEditDescOutDesc_13o", QStringLiteral("Título de outros descontos"), 9);
    }
    {
        Pagina p(PageControlConfig, "TSEContas", kPaginaEContas);
        TSEContas = p.widget();
        EditEfetivo_Econtas =
            p.lista("EditEfetivo_Econtas", QStringLiteral("Efetivo"), "SpeedButton3", SpeedButton3, vazio);
        EditComis_Econtas =
            p.lista("EditComis_Econtas", QStringLiteral("Comissionado"), "SpeedButton4", SpeedButton4, vazio);
        // This button, like those of Pensionista and Temporário C/Vínculo, has its caption
        // replaced by FormShow for PB, which is why the text comes from a constant.
        EditInativo_Econtas =
            p.lista("EditInativo_Econtas", QStringLiteral("Inativo"), "SpeedButton5", SpeedButton5, kBotao5);
        EditPensionista_Econtas = p.lista("EditPensionista_Econtas", QStringLiteral("Pensionista"),
                                          "SpeedButton13", SpeedButton13, kBotao13);
        EditTemporarioCV_Econtas = p.lista("EditTemporarioCV_Econtas", QStringLiteral("Temporário C/Vínculo"),
                                           "SpeedButton6", SpeedButton6, kBotao6);
        EditTemporarioSV_Econtas = p.lista("EditTemporarioSV_Econtas", QStringLiteral("Temporário S/Vínculo"),
                                           "SpeedButton7", SpeedButton7, vazio);
        // The line and the group below it are hidden as a whole by FormShow when the state is PB,
        // hence the kept pointers.
        Shape3 = new QFrame(TSEContas);
        Shape3->setObjectName(QStringLiteral("Shape3"));
        Shape3->setFrameShape(QFrame::HLine);
        p.form()->addRow(Shape3);
        GroupBox16 = new QGroupBox(QStringLiteral("Gratificação"), TSEContas);
        GroupBox16->setObjectName(QStringLiteral("GroupBox16"));
        auto *g = new QHBoxLayout(GroupBox16);
        MaskEditGratific = new QLineEdit(GroupBox16);
        MaskEditGratific->setObjectName(QStringLiteral("MaskEditGratific"));
        SpeedButton12 = new QPushButton(QStringLiteral("..."), GroupBox16);
        SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
        g->addWidget(MaskEditGratific);
        g->addWidget(SpeedButton12);
        p.form()->addRow(GroupBox16);
    }
    {
        Pagina p(PageControlConfig, "TSCalcAtuarial", QStringLiteral("Calculo Atuarial"));
        TSCalcAtuarial = p.widget();
        MaskEditVinculoCALC_ATU_E = p.lista("MaskEditVinculoCALC_ATU_E", QStringLiteral("Estatutário"),
                                            "SpeedButton8", SpeedButton8, vazio);
        MaskEditVinculoCALC_ATU_C = p.lista("MaskEditVinculoCALC_ATU_C", QStringLiteral("Celetista"),
                                            "SpeedButton9", SpeedButton9, vazio);
        MaskEditVinculoCALC_ATU_ME = p.lista("MaskEditVinculoCALC_ATU_ME", QStringLiteral("Mandato eletivo"),
                                             "SpeedButton10", SpeedButton10, vazio);
        MaskEditVinculoCALC_ATU_COM = p.lista("MaskEditVinculoCALC_ATU_COM", QStringLiteral("Comissionado"),
                                              "SpeedButton11", SpeedButton11, vazio);
    }
    {
        Pagina p(PageControlConfig, "TSFechaFolha", QStringLiteral("Fechamento da Folha"));
        TSFechaFolha = p.widget();
        ed_ATIVO = p.lista("ed_ATIVO", QStringLiteral("Folha de ativos"), "Sb_fp_geral", Sb_fp_geral, vazio);
        ed_PENSIONISTA = p.lista("ed_PENSIONISTA", QStringLiteral("Folha de pensionistas"),
                                 "Sb_fp_Pensionista", Sb_fp_Pensionista, vazio);
        ed_INATIVO =
            p.lista("ed_INATIVO", QStringLiteral("Folha de inativos"), "Sb_fp_Inativo", Sb_fp_Inativo, vazio);
        MaskEditDiaEmissaoFolha =
            p.edit("MaskEditDiaEmissaoFolha", QStringLiteral("Dia de emissão da folha"), 2, kDigitos);
        // The filter is how leaving this edit by Tab, Backtab or Enter leads to the check of the
        // day; see eventFilter.
        MaskEditDiaEmissaoFolha->installEventFilter(this);
    }
    {
        Pagina p(PageControlConfig, "TSCompPagamento", QStringLiteral("Comprovante de Pagamento"));
        TSCompPagamento = p.widget();
        // Unlike the other employer percentages, this one takes two digits and no decimals, and it
        // has a setting to itself.
        MEditPercVPat_CompPagto =
            p.edit("MEditPercVPat_CompPagto", QStringLiteral("% patronal INSS autônomo"), 2, kDigitos);
        MEditPercVPat_2_CompPagto =
            p.edit("MEditPercVPat_2_CompPagto", QStringLiteral("% patronal INSS"), 5, kPercentual);
        MEditPercVPatPM_CompPagto =
            p.edit("MEditPercVPatPM_CompPagto", QStringLiteral("% patronal prev. municipal"), 5, kPercentual);
        MEditCodEventoISS_CompPagto = p.edit("MEditCodEventoISS_CompPagto", QStringLiteral("Evento do ISS"),
                                             2, QStringLiteral("^[0-9A-Za-z]*$"));
        MaskEditCOD_GPS_CompPagto =
            p.edit("MaskEditCOD_GPS_CompPagto", QStringLiteral("Código de pagamento GPS"), 4, kDigitos);
        CheckBoxContaCor_CompPagto = p.check("CheckBoxContaCor_CompPagto", QStringLiteral("Conta corrente"));
        CheckBoxAssFunc_Con_Ch_CompPagto =
            p.check("CheckBoxAssFunc_Con_Ch_CompPagto", QStringLiteral("Assinatura do funcionário"));
        CheckBoxAssGest_CompPagto =
            p.check("CheckBoxAssGest_CompPagto", QStringLiteral("Assinatura do gestor"));
        CheckBoxMes_CompPagto = p.check("CheckBoxMes_CompPagto", QStringLiteral("Exibir o mês"));
        MemoContCheque = p.memo("MemoContCheque", QStringLiteral("Mensagem do contra-cheque"));
        MemoDescServPrest = p.memo("MemoDescServPrest", QStringLiteral("Serviço prestado (RPCI)"));
        CheckBox_RPCI_DescServ_OBSFunc = p.check("CheckBox_RPCI_DescServ_OBSFunc",
                                                 QStringLiteral("Serviço prestado pela OBS do funcionário"));
    }
    {
        Pagina p(PageControlConfig, "TSBoletimFreq", QStringLiteral("Boletim de Frequência"));
        TSBoletimFreq = p.widget();
        CheckBoxTrocaMatricula = p.check("CheckBoxTrocaMatricula", QStringLiteral("Trocar a matrícula"));
    }
    {
        Pagina p(PageControlConfig, "TSListPagtoBanco", QStringLiteral("Listagem de Pagamento por Banco"));
        TSListPagtoBanco = p.widget();
        EditNomeAssinatura_ListBanco =
            p.edit("EditNomeAssinatura_ListBanco", QStringLiteral("Assinatura: nome"), 50);
        EditCargoAssinatura_ListBanco =
            p.edit("EditCargoAssinatura_ListBanco", QStringLiteral("Assinatura: cargo"), 50);
    }
    {
        Pagina p(PageControlConfig, "TSGPS", QStringLiteral("Guias GPS/GPM"));
        TSGPS = p.widget();
        CheckBoxGPS_PASEP_Folha = p.check("CheckBoxGPS_PASEP_Folha", QStringLiteral("GPS do PASEP"));
        CheckBoxVias = p.check("CheckBoxVias", QStringLiteral("Imprimir as vias"));
        MaskEditCOD_GPS_Folha =
            p.edit("MaskEditCOD_GPS_Folha", QStringLiteral("Código de pagamento GPS"), 4, kDigitos);
        MEditPercVPat_Folha_GPS =
            p.edit("MEditPercVPat_Folha_GPS", QStringLiteral("% patronal INSS"), 5, kPercentual);
        MEditPercVPatPM_Folha_GPM =
            p.edit("MEditPercVPatPM_Folha_GPM", QStringLiteral("% patronal prev. municipal"), 5, kPercentual);
        Edit_GPM_LINHA1 = p.edit("Edit_GPM_LINHA1", QStringLiteral("GPM linha 1"), 50);
        Edit_GPM_LINHA2 = p.edit("Edit_GPM_LINHA2", QStringLiteral("GPM linha 2"), 50);
        Edit_GPM_LINHA3 = p.edit("Edit_GPM_LINHA3", QStringLiteral("GPM linha 3"), 50);
    }
    {
        Pagina p(PageControlConfig, "TSListPagtoBancoOFICIO", QStringLiteral("Ofício ao Banco"));
        TSListPagtoBancoOFICIO = p.widget();
        CheckBoxProtocolo_Folha = p.check("CheckBoxProtocolo_Folha", QStringLiteral("Protocolo"));
        CheckBoxBanco_Folha = p.check("CheckBoxBanco_Folha", QStringLiteral("Por banco"));
        CheckBoxPorCPF_Folha = p.check("CheckBoxPorCPF_Folha", QStringLiteral("Por CPF"));
        CheckBoxSepLotacao_Folha = p.check("CheckBoxSepLotacao_Folha", QStringLiteral("Separar por lotação"));
    }
    {
        Pagina p(PageControlConfig, "TSGfip", QStringLiteral("GFIP/SEFIP"));
        TSGfip = p.widget();
        Ed_Celetista =
            p.lista("Ed_Celetista", QStringLiteral("Celetista"), "SpeedButton14", SpeedButton14, vazio);
        Ed_Prestador =
            p.lista("Ed_Prestador", QStringLiteral("Prestador"), "SpeedButton15", SpeedButton15, vazio);
        Ed_Agente =
            p.lista("Ed_Agente", QStringLiteral("Agente político"), "SpeedButton16", SpeedButton16, vazio);
        Ed_Comissionado =
            p.lista("Ed_Comissionado", QStringLiteral("Comissionado"), "SpeedButton18", SpeedButton18, vazio);
        Ed_Efetivo = p.lista("Ed_Efetivo", QStringLiteral("Efetivo"), "SpeedButton17", SpeedButton17, vazio);
        Ed_DemaisAg =
            p.lista("Ed_DemaisAg", QStringLiteral("Demais agentes"), "SpeedButton19", SpeedButton19, vazio);
        Ed_TranspAutonomo = p.lista("Ed_TranspAutonomo", QStringLiteral("Transportador autônomo"),
                                    "SpeedButton20", SpeedButton20, vazio);
        // The CNAE, GPS, FPAS and RAT edits of this page do not go through the settings lines:
        // SalvarCodigosSEFIP stores them for the entity. The GPS code here is therefore
        // independent of the one repeated on the payroll, payslip and 13th salary pages.
        MaskEditCOD_CNAE_SEFIP = p.edit("MaskEditCOD_CNAE_SEFIP", QStringLiteral("CNAE"), 7, kDigitos);
        MaskEditCOD_GPS_SEFIP = p.edit("MaskEditCOD_GPS_SEFIP", QStringLiteral("Código GPS"), 4, kDigitos);
        MaskEditCOD_FPASGPS_SEFIP = p.edit("MaskEditCOD_FPASGPS_SEFIP", QStringLiteral("FPAS"), 3, kDigitos);
        // The company's codes as the SEFIP file takes them (RAT: two digits), kept in the entity's complement.
        MaskEditAliqRAT = p.edit("MaskEditAliqRAT", QStringLiteral("Alíquota RAT"), 2, kDigitos);
    }
    {
        Pagina p(PageControlConfig, "TS_MANAD", QStringLiteral("MANAD"));
        TS_MANAD = p.widget();
        Ed_EfetivoManad = p.lista("Ed_EfetivoManad", QStringLiteral("Efetivo estatutário"), "SpeedButton62",
                                  SpeedButton62, vazio);
        Ed_CelatistaManad = p.lista("Ed_CelatistaManad", QStringLiteral("Efetivo celetista"), "SpeedButton56",
                                    SpeedButton56, vazio);
        Ed_ComissionadoManad = p.lista("Ed_ComissionadoManad", QStringLiteral("Comissionado"),
                                       "SpeedButton61", SpeedButton61, vazio);
        Ed_AgPoliticoManad = p.lista("Ed_AgPoliticoManad", QStringLiteral("Agente político"), "SpeedButton60",
                                     SpeedButton60, vazio);
        Ed_OutrosVinculos = p.lista("Ed_OutrosVinculos", QStringLiteral("Outros agentes"), "SpeedButton57",
                                    SpeedButton57, vazio);
    }
    {
        Pagina p(PageControlConfig, "TS_SIAI", QStringLiteral("SIAI"));
        TS_SIAI = p.widget();
        EditATIVO_SIAI = p.edit("EditATIVO_SIAI", QStringLiteral("Ativos"), 20, kVinculos);
        EditINATIVO_SIAI = p.edit("EditINATIVO_SIAI", QStringLiteral("Inativos"), 20, kVinculos);
        EditPensionista_SIAI = p.edit("EditPensionista_SIAI", QStringLiteral("Pensionistas"), 20, kVinculos);
        Edit_CODORGAO_SIAI = p.edit("Edit_CODORGAO_SIAI", QStringLiteral("Código do órgão"), 5);
        Edit_NOMEORGAO_SIAI = p.edit("Edit_NOMEORGAO_SIAI", QStringLiteral("Nome do órgão"), 50);
    }
    {
        Pagina p(PageControlConfig, "TS_RAIS", QStringLiteral("RAIS"));
        TS_RAIS = p.widget();
        Ed_CeletistaRAIS =
            p.lista("Ed_CeletistaRAIS", QStringLiteral("Celetista"), "SpeedButton21", SpeedButton21, vazio);
        Ed_EfetivoINSSRAIS = p.lista("Ed_EfetivoINSSRAIS", QStringLiteral("Estatutário INSS"),
                                     "SpeedButton26", SpeedButton26, vazio);
        Ed_EfetivoPREVRAIS = p.lista("Ed_EfetivoPREVRAIS", QStringLiteral("Estatutário prev. municipal"),
                                     "SpeedButton22", SpeedButton22, vazio);
        Ed_ComissionadoRAIS = p.lista("Ed_ComissionadoRAIS", QStringLiteral("Comissionado"), "SpeedButton27",
                                      SpeedButton27, vazio);
        Ed_ContratadoRAIS =
            p.lista("Ed_ContratadoRAIS", QStringLiteral("Contratado"), "SpeedButton23", SpeedButton23, vazio);
    }

    {
        Pagina p(PageControlConfig, "TS_Tribunal", QStringLiteral("Parâmetros do Tribunal"));
        TS_Tribunal = p.widget();
        auto *ajuda = new QLabel(
            QStringLiteral("Uma linha por parâmetro, gravadas no cadastro da entidade.\n"
                           "[VINC1]= a [VINC9]=: as cinco letras do vínculo — forma de ingresso (A-J), relação "
                           "com o serviço público (A-I), situação funcional (A-Q), regime jurídico (A-F) e "
                           "regime previdenciário (A-B); um espaço deixa a letra em branco.\n"
                           "[41]= a [46]=: as leis dos arquivos do tribunal — 41 criação do regime jurídico, "
                           "42 suas alterações, 43 criação do regime previdenciário, 44 suas alterações, "
                           "45 criação do quadro de servidores, 46 suas alterações."),
            TS_Tribunal);
        ajuda->setObjectName(QStringLiteral("LabelAjudaTribunal"));
        ajuda->setWordWrap(true);
        p.form()->addRow(ajuda);
        MemoParametrosTribunal = new QPlainTextEdit(TS_Tribunal);
        MemoParametrosTribunal->setObjectName(QStringLiteral("MemoParametrosTribunal"));
        // The law lines are read by column: a fixed pitch shows them as they will be cut.
        MemoParametrosTribunal->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Without wrapping, one parameter stays on one visible line, which matters where the
        // position in the line has a meaning.
        MemoParametrosTribunal->setLineWrapMode(QPlainTextEdit::NoWrap);
        p.form()->addRow(MemoParametrosTribunal);
    }

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelTitulo);
    layout->addWidget(PageControlConfig);
    layout->addLayout(botoes);

    // Connected after the pages were added, so the change of tab caused by the first page goes
    // unnoticed here; the call to atualizatitulo at the end of this method sets the first title.
    connect(PageControlConfig, &QTabWidget::currentChanged, this, [this] { PageControlConfigChange(); });
    // Saving reports a refusal by throwing SilentAbort, and runAction is what receives it; calling
    // the handler directly would let the exception escape into Qt's event loop.
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(CheckBox_RPCI_DescServ_OBSFunc, &QCheckBox::toggled, this,
            [this] { CheckBox_RPCI_DescServ_OBSFuncClick(); });
    // The name is captured by value, since the handler runs long after this loop has ended. A name
    // in the table must equal a button's object name exactly, or findChild gives null and that
    // button is left without its handler.
    for (const BotaoVinculo &b : botoesVinculo()) {
        const QString nome = QLatin1String(b.botao);
        auto *botao = findChild<QPushButton *>(nome);
        connect(botao, &QPushButton::clicked, this,
                [this, nome] { krd::runAction([&] { BotaoVinculoClick(nome); }); });
    }
    krd::noAutoDefault(this);
    atualizatitulo();
}

// ---- Loading and saving ----

void TFrm_ConfImpressao::LerParametros_ConfigImpressao()
{
    // Fills the window from the settings in memory and renews the snapshots that saving compares
    // with. It replaces whatever is typed in the controls, so unsaved changes are lost. The order
    // counts in two places: flags written to the same box twice, where the last one stays, and the
    // snapshots, which must follow the controls.
    if (!Frm_Principal)
        return;
    const krd::PrintSettings c = krd::PrintSettings::read(Frm_Principal->MemoConfiguracoes);
    // Both helpers put one stored value into a list of controls, which is how the copies on
    // different pages start out equal.
    auto flag = [](bool v, std::initializer_list<QCheckBox *> caixas) {
        for (QCheckBox *cx : caixas)
            cx->setChecked(v);
    };
    auto texto = [](const QString &v, std::initializer_list<QLineEdit *> edits) {
        for (QLineEdit *e : edits)
            e->setText(v);
    };

    // One stored percentage fills four edits, so after loading they agree; a difference found on
    // saving can then be traced to the operator.
    texto(c.MEditPercVPat_Folha,
          {MEditPercVPat_2_CompPagto, MEditPercVPat_Folha, MEditPercVPat_Folha_GPS, MEditPercVPat_2_13o});
    flag(c.CheckBoxAssFunc_Folha, {CheckBoxAssFunc_Folha});
    // Four boxes show this flag at first; those of the 13th salary and the payslip are set again
    // further down from their own line.
    flag(c.CheckBoxAssGest_Folha,
         {CheckBoxAssGest_Folha, CheckBoxAsGestor_Folha, CheckBoxAssGest_13o, CheckBoxAssGest_CompPagto});
    flag(c.CheckBoxContaCor_Folha, {CheckBoxContaCor_Folha});
    flag(c.CheckBoxDTAdmis_Folha, {CheckBoxDTAdmis_Folha});
    texto(c.MEditPercVPatPM_Folha,
          {MEditPercVPatPM_CompPagto, MEditPercVPatPM_Folha, MEditPercVPatPM_13o, MEditPercVPatPM_Folha_GPM});
    MemoContCheque->setPlainText(c.MemoContCheque);
    // Kept as the starting point for SalvarParametrosTribunal, which uses it to notice that
    // nothing changed and, when writing, to tell whether somebody else changed the lines. The
    // lines are joined here by the same character that saving splits on.
    m_tribunalDaCarga = Frm_Principal->MemoVinculos;
    MemoParametrosTribunal->setPlainText(m_tribunalDaCarga.join(QLatin1Char('\n')));
    MemoDescServPrest->setPlainText(c.MemoDescServPrest);
    texto(c.MEditPercVPat_CompPagto, {MEditPercVPat_CompPagto});
    texto(c.MEditCodEventoISS_CompPagto, {MEditCodEventoISS_CompPagto});
    // The GPS code of the SEFIP page is left out on purpose of these three: it comes from the
    // company codes read below.
    texto(c.MaskEditCOD_GPS_Folha, {MaskEditCOD_GPS_CompPagto, MaskEditCOD_GPS_Folha, MaskEditCOD_GPS_13o});
    flag(c.CheckBoxCargoII_Folha, {CheckBoxCargoII_Folha});
    flag(c.CheckBoxGPS_PASEP_Folha, {CheckBoxGPS_PASEP_Folha});
    texto(c.Edit1a_IMPRESSAO, {Edit1a_IMPRESSAO});
    texto(c.Edit2a_IMPRESSAO, {Edit2a_IMPRESSAO});
    texto(c.Edit3a_IMPRESSAO, {Edit3a_IMPRESSAO});
    texto(c.Edit4a_IMPRESSAO, {Edit4a_IMPRESSAO});
    texto(c.Edit5a_IMPRESSAO, {Edit5a_IMPRESSAO});
    flag(c.CheckBoxInLiquido_Folha, {CheckBoxInLiquido_Folha});
    flag(c.CheckBoxVias, {CheckBoxVias, CheckBoxContaCor_13o, CheckBoxContaCor_CompPagto});
    // A blank name or position leaves the edits as they were.
    if (!c.EditNomeAssinatura_Folha.isEmpty())
        texto(c.EditNomeAssinatura_Folha,
              {EditNomeAssinatura_Folha, EditNomeAssinatura_ListBanco, EditNomeAssinatura_13o});
    if (!c.EditCargoAssinatura_Folha.isEmpty())
        texto(c.EditCargoAssinatura_Folha,
              {EditCargoAssinatura_Folha, EditCargoAssinatura_ListBanco, EditCargoAssinatura_13o});
    flag(c.CheckBoxAssFunc_Con_Ch_CompPagto, {CheckBoxAssFunc_Con_Ch_CompPagto});
    // This second value is the one that stays in both boxes, after the one written with
    // CheckBoxVias.
    flag(c.CheckBoxContaCor_13o, {CheckBoxContaCor_13o, CheckBoxContaCor_CompPagto});
    // The payslip's box was set from its own line just above; the 13th salary's flag now replaces
    // it. The management signature on the next line works the same way for the two boxes filled
    // near the top.
    flag(c.CheckBoxAssFunc_13o, {CheckBoxAssFunc_13o, CheckBoxAssFunc_Con_Ch_CompPagto});
    flag(c.CheckBoxAssGest_13o, {CheckBoxAssGest_13o, CheckBoxAssGest_CompPagto});
    flag(c.CheckBoxMes_CompPagto, {CheckBoxMes_CompPagto});
    texto(c.ed_ATIVO, {ed_ATIVO});
    texto(c.ed_PENSIONISTA, {ed_PENSIONISTA});
    texto(c.ed_INATIVO, {ed_INATIVO});
    flag(c.CheckBoxTrocaMatricula, {CheckBoxTrocaMatricula, CheckBoxTrocaMatricula_folha});
    texto(c.EditEfetivo_Econtas, {EditEfetivo_Econtas});
    texto(c.EditComis_Econtas, {EditComis_Econtas});
    texto(c.EditInativo_Econtas, {EditInativo_Econtas});
    texto(c.EditTemporarioCV_Econtas, {EditTemporarioCV_Econtas});
    texto(c.EditTemporarioSV_Econtas, {EditTemporarioSV_Econtas});
    texto(c.MaskEditVinculoCALC_ATU_E, {MaskEditVinculoCALC_ATU_E});
    texto(c.MaskEditVinculoCALC_ATU_C, {MaskEditVinculoCALC_ATU_C});
    texto(c.MaskEditVinculoCALC_ATU_ME, {MaskEditVinculoCALC_ATU_ME});
    texto(c.MaskEditVinculoCALC_ATU_COM, {MaskEditVinculoCALC_ATU_COM});
    texto(c.EditPensionista_Econtas, {EditPensionista_Econtas});
    texto(c.Edit_GPM_LINHA1, {Edit_GPM_LINHA1});
    texto(c.Edit_GPM_LINHA2, {Edit_GPM_LINHA2});
    texto(c.Edit_GPM_LINHA3, {Edit_GPM_LINHA3});
    texto(c.Ed_Celetista, {Ed_Celetista});
    texto(c.Ed_Prestador, {Ed_Prestador});
    texto(c.Ed_Agente, {Ed_Agente});
    texto(c.Ed_Comissionado, {Ed_Comissionado});
    texto(c.Ed_Efetivo, {Ed_Efetivo});
    texto(c.MaskEditDiaEmissaoFolha, {MaskEditDiaEmissaoFolha});
    // If this changes the box, its toggled signal also enables or disables the service description
    // at once.
    flag(c.CheckBox_RPCI_DescServ_OBSFunc, {CheckBox_RPCI_DescServ_OBSFunc});
    texto(c.Ed_DemaisAg, {Ed_DemaisAg});
    texto(c.Ed_TranspAutonomo, {Ed_TranspAutonomo});
    texto(c.Ed_EfetivoManad, {Ed_EfetivoManad});
    texto(c.Ed_CelatistaManad, {Ed_CelatistaManad});
    texto(c.Ed_ComissionadoManad, {Ed_ComissionadoManad});
    texto(c.Ed_AgPoliticoManad, {Ed_AgPoliticoManad});
    texto(c.Ed_OutrosVinculos, {Ed_OutrosVinculos});
    texto(c.EditATIVO_SIAI, {EditATIVO_SIAI});
    texto(c.EditINATIVO_SIAI, {EditINATIVO_SIAI});
    texto(c.EditPensionista_SIAI, {EditPensionista_SIAI});
    texto(c.Edit_CODORGAO_SIAI, {Edit_CODORGAO_SIAI});
    texto(c.Edit_NOMEORGAO_SIAI, {Edit_NOMEORGAO_SIAI});
    texto(c.MaskEditDescOutDesc_13o, {MaskEditDescOutDesc_13o});
    texto(c.Ed_CeletistaRAIS, {Ed_CeletistaRAIS});
    texto(c.Ed_EfetivoINSSRAIS, {Ed_EfetivoINSSRAIS});
    texto(c.Ed_EfetivoPREVRAIS, {Ed_EfetivoPREVRAIS});
    texto(c.Ed_ComissionadoRAIS, {Ed_ComissionadoRAIS});
    texto(c.Ed_ContratadoRAIS, {Ed_ContratadoRAIS});

    // The SEFIP company codes live in the entity's complement, not in the settings file.
    try {
        // Reading the codes may fail without stopping the load: the error is shown and the other
        // settings stay available.
        m_sefipDaCarga = krd::leCodigosEmpresa(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade);
    } catch (const xbase::Error &e) {
        // Blank codes become both the edits' text and the snapshot. If the operator leaves them
        // blank, SalvarCodigosSEFIP sees no change and does not overwrite the stored codes that
        // could not be read.
        m_sefipDaCarga = {};
        krd::Mensagem(4, krd::TextoErro(e));
    }
    MaskEditCOD_CNAE_SEFIP->setText(m_sefipDaCarga.CNAE);
    MaskEditAliqRAT->setText(m_sefipDaCarga.RAT);
    MaskEditCOD_FPASGPS_SEFIP->setText(m_sefipDaCarga.FPAS);
    MaskEditCOD_GPS_SEFIP->setText(m_sefipDaCarga.GPS);

    // These line numbers are remembered so that saving can keep the stored text of a refused line
    // the operator did not touch.
    m_invalidasDaCarga = c.invalidLines;
    // Records how the untouched controls translate into lines. That text can differ from the
    // file's, for instance where a stored value was refused, so later changes are found by
    // comparing controls with controls. It has to be taken after the last settings control is
    // filled, or untouched lines would look edited.
    m_linhasDaCarga = linhasDosControles();
    // The matching picture of the stored lines, compared with the file on saving to find what
    // another workstation changed.
    m_arquivoDaCarga = Frm_Principal->MemoConfiguracoes;
    // Lets the save button tell a day typed by the operator from one that was merely loaded, which
    // is not checked again.
    m_diaDaCarga = MaskEditDiaEmissaoFolha->text();
    if (!c.invalidLines.isEmpty())
        krd::Mensagem(4, imp::mensagemValoresInvalidos(c.invalidLines));
}

// Collects the controls into one settings object. A setting shown in one place is copied straight;
// one shown on several pages is settled against its stored line, so that the copy the operator
// changed wins over those left alone. It reads the stored lines through Frm_Principal without a
// test, so callers must check that pointer first.
krd::PrintSettings TFrm_ConfImpressao::configDosControles() const
{
    const QStringList &linhas = Frm_Principal->MemoConfiguracoes;
    // The stored text of settings line n, cut to that line's defined width. A list too short to
    // have the line gives an empty string instead of reading past its end.
    auto armazenado = [&](int n) {
        return n < linhas.size() ? imp::campo(linhas[n], imp::definicao(n).largura) : QString();
    };
    // For boxes that share a line: the stored flag and the states of the linked boxes are resolved
    // together, and the answer "1" means checked.
    auto vinculada = [&](int n, const QList<bool> &caixas) {
        return imp::flagVinculada(armazenado(n), caixas) == QLatin1String("1");
    };
    // The first edit the operator changed; the stored value when none was.
    auto alterado = [&](int n, const QList<const QLineEdit *> &edits) {
        // The order of the edits is the priority: if two of them were changed to different texts,
        // the one listed first is kept.
        QStringList textos;
        for (const QLineEdit *e : edits)
            textos.append(e->text());
        const int i = imp::primeiroAlterado(armazenado(n), textos);
        return i >= 0 ? textos[i] : armazenado(n);
    };

    krd::PrintSettings c;
    // Line 1: a changed edit of the sheet, the guide or the 13th; else the payslip's, then the guide's text.
    {
        // With "20,00" stored and "22,00" typed in the guide's edit, the index is 1 and "22,00" is
        // taken. The payslip's edit is not in this list, so a change made there arrives by the
        // next branch, which applies when these three are unchanged.
        const QStringList textos{MEditPercVPat_Folha->text(), MEditPercVPat_Folha_GPS->text(),
                                 MEditPercVPat_2_13o->text()};
        const int i = imp::primeiroAlterado(armazenado(1), textos);
        QString v = armazenado(1);
        if (i >= 0)
            v = textos[i];
        else if (!MEditPercVPat_2_CompPagto->text().trimmed().isEmpty())
            v = MEditPercVPat_2_CompPagto->text();
        else if (!MEditPercVPat_Folha_GPS->text().trimmed().isEmpty())
            v = MEditPercVPat_Folha_GPS->text();
        c.MEditPercVPat_Folha = v;
    }
    c.CheckBoxAssFunc_Folha = marcado(CheckBoxAssFunc_Folha);
    // The numbers passed here and below are positions in the settings lines. Each must belong to
    // the member being assigned, since the wrong number would compare the controls with another
    // setting's stored value.
    c.CheckBoxAssGest_Folha = vinculada(3, {marcado(CheckBoxAssGest_Folha), marcado(CheckBoxAssGest_13o),
                                            marcado(CheckBoxAssGest_CompPagto)});
    c.CheckBoxContaCor_Folha = marcado(CheckBoxContaCor_Folha);
    c.CheckBoxDTAdmis_Folha = marcado(CheckBoxDTAdmis_Folha);
    // Four edits show this percentage; the payroll page's comes first and so prevails if several
    // were changed.
    c.MEditPercVPatPM_Folha = alterado(6, {MEditPercVPatPM_Folha, MEditPercVPatPM_Folha_GPM,
                                           MEditPercVPatPM_13o, MEditPercVPatPM_CompPagto});
    c.MemoContCheque = MemoContCheque->toPlainText();
    c.MemoDescServPrest = MemoDescServPrest->toPlainText();
    c.MEditPercVPat_CompPagto = MEditPercVPat_CompPagto->text();
    c.MEditCodEventoISS_CompPagto = MEditCodEventoISS_CompPagto->text();
    c.MaskEditCOD_GPS_Folha = alterado(11, {MaskEditCOD_GPS_Folha, MaskEditCOD_GPS_CompPagto});
    c.CheckBoxCargoII_Folha = marcado(CheckBoxCargoII_Folha);
    c.CheckBoxGPS_PASEP_Folha = marcado(CheckBoxGPS_PASEP_Folha);
    c.Edit1a_IMPRESSAO = Edit1a_IMPRESSAO->text();
    c.Edit2a_IMPRESSAO = Edit2a_IMPRESSAO->text();
    c.Edit3a_IMPRESSAO = Edit3a_IMPRESSAO->text();
    c.Edit4a_IMPRESSAO = Edit4a_IMPRESSAO->text();
    c.Edit5a_IMPRESSAO = Edit5a_IMPRESSAO->text();
    c.CheckBoxInLiquido_Folha = marcado(CheckBoxInLiquido_Folha);
    c.CheckBoxVias = vinculada(
        20, {marcado(CheckBoxVias), marcado(CheckBoxContaCor_13o), marcado(CheckBoxContaCor_CompPagto)});
    c.EditNomeAssinatura_Folha = alterado(21, {EditNomeAssinatura_Folha, EditNomeAssinatura_13o});
    c.EditCargoAssinatura_Folha = alterado(22, {EditCargoAssinatura_Folha, EditCargoAssinatura_13o});
    c.CheckBoxAssFunc_Con_Ch_CompPagto = marcado(CheckBoxAssFunc_Con_Ch_CompPagto);
    c.CheckBoxContaCor_13o =
        vinculada(24, {marcado(CheckBoxContaCor_13o), marcado(CheckBoxContaCor_CompPagto)});
    c.CheckBoxAssFunc_13o =
        vinculada(25, {marcado(CheckBoxAssFunc_13o), marcado(CheckBoxAssFunc_Con_Ch_CompPagto)});
    c.CheckBoxAssGest_13o = vinculada(26, {marcado(CheckBoxAssGest_13o), marcado(CheckBoxAssGest_CompPagto)});
    c.CheckBoxMes_CompPagto = marcado(CheckBoxMes_CompPagto);
    c.ed_ATIVO = ed_ATIVO->text();
    c.ed_PENSIONISTA = ed_PENSIONISTA->text();
    c.ed_INATIVO = ed_INATIVO->text();
    // The boxes of the frequency bulletin and of the payroll page are one setting; the change made
    // on either page counts.
    c.CheckBoxTrocaMatricula =
        vinculada(31, {marcado(CheckBoxTrocaMatricula), marcado(CheckBoxTrocaMatricula_folha)});
    c.EditEfetivo_Econtas = EditEfetivo_Econtas->text();
    c.EditComis_Econtas = EditComis_Econtas->text();
    c.EditInativo_Econtas = EditInativo_Econtas->text();
    c.EditTemporarioCV_Econtas = EditTemporarioCV_Econtas->text();
    c.EditTemporarioSV_Econtas = EditTemporarioSV_Econtas->text();
    c.MaskEditVinculoCALC_ATU_E = MaskEditVinculoCALC_ATU_E->text();
    c.MaskEditVinculoCALC_ATU_C = MaskEditVinculoCALC_ATU_C->text();
    c.MaskEditVinculoCALC_ATU_ME = MaskEditVinculoCALC_ATU_ME->text();
    c.MaskEditVinculoCALC_ATU_COM = MaskEditVinculoCALC_ATU_COM->text();
    c.EditPensionista_Econtas = EditPensionista_Econtas->text();
    c.Edit_GPM_LINHA1 = Edit_GPM_LINHA1->text();
    c.Edit_GPM_LINHA2 = Edit_GPM_LINHA2->text();
    c.Edit_GPM_LINHA3 = Edit_GPM_LINHA3->text();
    c.Ed_Celetista = Ed_Celetista->text();
    c.Ed_Prestador = Ed_Prestador->text();
    c.Ed_Agente = Ed_Agente->text();
    c.Ed_Comissionado = Ed_Comissionado->text();
    c.Ed_Efetivo = Ed_Efetivo->text();
    // The day is copied as typed. Its range is checked elsewhere, by MaskEditDiaEmissaoFolhaExit,
    // before the save reaches this point.
    c.MaskEditDiaEmissaoFolha = MaskEditDiaEmissaoFolha->text();
    c.CheckBox_RPCI_DescServ_OBSFunc = marcado(CheckBox_RPCI_DescServ_OBSFunc);
    c.Ed_DemaisAg = Ed_DemaisAg->text();
    c.Ed_TranspAutonomo = Ed_TranspAutonomo->text();
    c.Ed_EfetivoManad = Ed_EfetivoManad->text();
    c.Ed_CelatistaManad = Ed_CelatistaManad->text();
    c.Ed_ComissionadoManad = Ed_ComissionadoManad->text();
    c.Ed_AgPoliticoManad = Ed_AgPoliticoManad->text();
    c.Ed_OutrosVinculos = Ed_OutrosVinculos->text();
    c.EditATIVO_SIAI = EditATIVO_SIAI->text();
    c.EditINATIVO_SIAI = EditINATIVO_SIAI->text();
    c.EditPensionista_SIAI = EditPensionista_SIAI->text();
    c.Edit_CODORGAO_SIAI = Edit_CODORGAO_SIAI->text();
    c.Edit_NOMEORGAO_SIAI = Edit_NOMEORGAO_SIAI->text();
    c.MaskEditDescOutDesc_13o = MaskEditDescOutDesc_13o->text();
    c.Ed_CeletistaRAIS = Ed_CeletistaRAIS->text();
    c.Ed_EfetivoINSSRAIS = Ed_EfetivoINSSRAIS->text();
    c.Ed_EfetivoPREVRAIS = Ed_EfetivoPREVRAIS->text();
    c.Ed_ComissionadoRAIS = Ed_ComissionadoRAIS->text();
    c.Ed_ContratadoRAIS = Ed_ContratadoRAIS->text();
    return c;
}

// Gives the settings lines as the controls now describe them, written over a copy of the stored
// lines, so Frm_Principal is not changed. Both the snapshot at loading and the comparison at
// saving come from here, which makes them comparable. Frm_Principal must exist.
QStringList TFrm_ConfImpressao::linhasDosControles() const
{
    QStringList linhas = Frm_Principal->MemoConfiguracoes;
    configDosControles().write(linhas);
    return linhas;
}

// Merges three sources line by line before writing: what the controls say, what was stored at
// loading and what the file holds now. A line the operator changed takes the control's value. An
// untouched one keeps its stored text if it had been refused at loading, and takes the file's
// present text if that changed meanwhile. The result goes to memory and then to the file.
void TFrm_ConfImpressao::SalvarParametros_ConfigImpressao()
{
    if (!Frm_Principal)
        return;
    const QStringList armazenadas = Frm_Principal->MemoConfiguracoes;
    // Kept unmodified beside the merged list, because the comparisons below need what the controls
    // say, not the outcome of the merge.
    const QStringList dosControles = linhasDosControles();
    QStringList linhas = dosControles;
    // A line refused at loading is shown by its controls with some other value. If the controls
    // still give the same line as then, the stored text is put back, so that saving an unrelated
    // setting does not silently replace it; if the operator corrected it, the lines differ and the
    // correction is saved.
    for (int n : std::as_const(m_invalidasDaCarga))
        if (n < linhas.size() && n < armazenadas.size() && n < m_linhasDaCarga.size() &&
            linhas[n] == m_linhasDaCarga[n])
            linhas[n] = armazenadas[n];
    // The file is shared by the workstations of the database: a line this window leaves as it was loaded takes
    // what the file holds now, so that another workstation's change saved meanwhile is not overwritten.
    const QString caminho = imp::caminhoArquivo(Frm_Principal->PastaDados());
    // Stays empty when the file does not exist or cannot be read. The merge loop then has nothing
    // to walk and the lines go out as the controls gave them.
    QStringList atuais;
    try {
        if (QFileInfo::exists(caminho))
            atuais = imp::leArquivo(caminho);
    } catch (const krd::FileError &) {
        // Unreadable: the save below reports the file.
    }
    for (int n = 1; n < linhas.size() && n < atuais.size() && n < m_linhasDaCarga.size() &&
                    n < m_arquivoDaCarga.size();
         ++n)
        if (atuais[n] != m_arquivoDaCarga[n] && dosControles[n] == m_linhasDaCarga[n])
            linhas[n] = atuais[n];
    // The merged lines, not the controls' own, go to memory, so the running program also picks up
    // what the other workstation changed. The parsed settings are rebuilt from the same list to
    // stay in step with it.
    Frm_Principal->MemoConfiguracoes = linhas;
    Frm_Principal->printSettings = krd::PrintSettings::read(linhas);
    // The two snapshots are renewed separately: one follows the controls and the other the merged
    // lines. Storing the merged lines in both would make a line taken from the file look like an
    // edit at the next save.
    m_linhasDaCarga = dosControles;
    m_arquivoDaCarga = linhas;
    // The call returns the characters that had to be replaced. The file is written by then, so
    // this is a warning and the save goes on.
    const QString perdidos = imp::gravaArquivo(caminho, linhas);
    if (!perdidos.isEmpty())
        krd::Mensagem(4,
                      QStringLiteral("Caracteres que o arquivo %1 não comporta foram gravados como \"?\": %2")
                          .arg(imp::nomeArquivo(), perdidos));
}

// Writes the four company codes of the GFIP/SEFIP page if they differ from those loaded. On a
// failure it shows the page and throws, which stops the rest of the save; the typed codes remain
// in their edits for another try.
void TFrm_ConfImpressao::SalvarCodigosSEFIP()
{
    if (!Frm_Principal)
        return;
    // The values are given by position: CNAE, RAT, FPAS, GPS. Swapping two of them would still
    // compile, as the four are texts, and would store each under the other's name.
    const krd::CodigosEmpresa digitados{
        MaskEditCOD_CNAE_SEFIP->text().trimmed(), MaskEditAliqRAT->text().trimmed(),
        MaskEditCOD_FPASGPS_SEFIP->text().trimmed(), MaskEditCOD_GPS_SEFIP->text().trimmed()};
    // Untouched codes are not written: another workstation's save of them stays.
    if (digitados == m_sefipDaCarga)
        return;
    try {
        krd::gravaCodigosEmpresa(Frm_Principal->PastaDados(), Frm_Principal->CodigoEntidade, digitados);
    } catch (const xbase::Error &e) {
        krd::Mensagem(6, QStringLiteral("Os códigos da SEFIP (CNAE, RAT, FPAS e GPS) não foram gravados.\n") +
                             krd::TextoErro(e));
        // Brings the page with the codes to the front, since the save may have been asked for from
        // another tab.
        PageControlConfig->setCurrentWidget(TSGfip);
        // The operator has already seen the message, so the action is ended without a second one.
        throw krd::SilentAbort();
    }
    // Reached after a successful write, so a failed one leaves the old snapshot and the next save
    // tries again.
    m_sefipDaCarga = digitados;
}

// Checks the typed lines, writes them if they changed and refreshes the entity's text in memory.
// There are three ways out: an error in the lines, lines changed by another workstation, and
// success or nothing to do. The first two show the page and throw, so SpeedButton1Click does not
// go on to the SEFIP codes and the settings.
void TFrm_ConfImpressao::SalvarParametrosTribunal()
{
    if (!Frm_Principal)
        return;
    QString erro;
    // The prepared lines, not the raw text of the memo, are what gets compared and stored. A
    // problem comes back as text in erro, and nothing has been written at that stage.
    const QStringList novas =
        krd::PreparaParametrosTribunal(MemoParametrosTribunal->toPlainText().split(QLatin1Char('\n')), &erro);
    // Used after a message box: it selects the page, brings the window forward and puts the cursor
    // in the memo, ready for the correction.
    auto mostraPagina = [this] {
        PageControlConfig->setCurrentWidget(TS_Tribunal);
        raise();
        activateWindow();
        MemoParametrosTribunal->setFocus();
    };
    if (!erro.isEmpty()) {
        krd::Mensagem(6, erro);
        mostraPagina();
        throw krd::SilentAbort();
    }
    // Unchanged lines are not written, which also avoids reporting a conflict to an operator who
    // did not edit this page.
    if (novas == m_tribunalDaCarga)
        return;
    QStringList texto;
    // The lines as loaded go along with the new ones, so the call can tell whether the stored ones
    // are still those this page was filled from. It answers false if they are not, and texto
    // receives the entity's text in both cases.
    const bool gravou =
        krd::GravaParametrosTribunal(Frm_Principal->PastaDados(), m_tribunalDaCarga, novas, &texto);
    // Memory is brought up to date even when the write was refused, because texto then carries the
    // other workstation's lines, which the page shows next.
    Frm_Principal->TextoEntidade = texto;
    Frm_Principal->MemoVinculos = krd::ParametrosTribunal(texto);
    // After a conflict this becomes the new starting point, so pressing Gravar again compares with
    // the lines just read and can succeed.
    m_tribunalDaCarga = Frm_Principal->MemoVinculos;
    if (!gravou) {
        // Another workstation saved its lines since this page was filled: they are shown, nothing is written over.
        krd::Mensagem(4, QStringLiteral("Os Parâmetros do Tribunal foram alterados em outra estação e foram lidos "
                                        "novamente. Confira e grave outra vez."));
        // The operator's typed lines are replaced here by the stored ones and have to be entered
        // again.
        MemoParametrosTribunal->setPlainText(m_tribunalDaCarga.join(QLatin1Char('\n')));
        mostraPagina();
        throw krd::SilentAbort();
    }
}

// ---- Bond groups ----

void TFrm_ConfImpressao::Envia_Vinculos(const QString &grupo)
{
    // Sends the lists of one group to the picker, keyed by category name, from the edits as they
    // are now, saved or not. Without a picker there is nothing to fill.
    if (!Frm_Vinculo)
        return;
    // Encodes a list as nine places, each closed by "#": the character at that position, or
    // nothing past the end of the text. "13" becomes "1#3#" followed by seven more "#". A blank
    // inside the list fills a place of its own, and characters after the ninth are not sent.
    auto envia = [](const char *lista, const QLineEdit *e) {
        const QString t = e->text();
        QString texto;
        for (int i = 0; i < 9; ++i) {
            if (i < t.size())
                texto += t[i];
            texto += u'#';
        }
        Frm_Vinculo->ListasOutrasCategorias[QString::fromUtf8(lista)] = texto;
    };
    // The group numbers are those of the botoesVinculo table. The same category name can occur in
    // several groups, as COMISSIONADO does, so sending a group replaces the entry left by an
    // earlier one.
    if (grupo == QLatin1String("1")) {
        envia("ATIVO", ed_ATIVO);
        envia("PENSIONISTA", ed_PENSIONISTA);
        envia("INATIVO", ed_INATIVO);
    } else if (grupo == QLatin1String("2")) {
        envia("ESTATUTÁRIO", MaskEditVinculoCALC_ATU_E);
        envia("CELETISTA", MaskEditVinculoCALC_ATU_C);
        envia("M. ELETIVO", MaskEditVinculoCALC_ATU_ME);
        envia("COMISSIONADO", MaskEditVinculoCALC_ATU_COM);
    } else if (grupo == QLatin1String("3")) {
        envia("EFETIVO", EditEfetivo_Econtas);
        envia("COMISSIONADO", EditComis_Econtas);
        envia("INATIVO", EditInativo_Econtas);
        envia("PENSIONISTA", EditPensionista_Econtas);
        envia("TEMP. C/VÍNCULO", EditTemporarioCV_Econtas);
        envia("TEMP. S/VÍNCULO", EditTemporarioSV_Econtas);
    } else if (grupo == QLatin1String("4")) {
        envia("CELETISTA", Ed_Celetista);
        envia("PRESTADOR", Ed_Prestador);
        envia("AGENTE POLITICO", Ed_Agente);
        envia("COMISSIONADO", Ed_Comissionado);
        envia("EFETIVO", Ed_Efetivo);
    } else if (grupo == QLatin1String("5")) {
        envia("CELETISTA", Ed_CelatistaManad);
        envia("OUTROS VINCULOS", Ed_OutrosVinculos);
        envia("AGENTE POLITICO", Ed_AgPoliticoManad);
        envia("COMISSIONADO", Ed_ComissionadoManad);
        envia("EFETIVO", Ed_EfetivoManad);
    } else if (grupo == QLatin1String("6")) {
        envia("CELETISTA", Ed_CeletistaRAIS);
        envia("COMISSIONADO", Ed_ComissionadoRAIS);
        envia("ESTATUTARIO INSS", Ed_EfetivoINSSRAIS);
        envia("ESTATUTARIO PREV. MUN.", Ed_EfetivoPREVRAIS);
        envia("CONTRATADO", Ed_ContratadoRAIS);
    }
}

// Finds the clicked button in the table and opens the picker for its category. A name that is not
// in the table does nothing.
void TFrm_ConfImpressao::BotaoVinculoClick(const QString &botao)
{
    for (const BotaoVinculo &b : botoesVinculo()) {
        if (botao != QLatin1String(b.botao))
            continue;
        // The picker is obtained first because Envia_Vinculos returns at once while Frm_Vinculo is
        // null. Its tag, lists and category key are all set before it is shown, so it does not
        // appear with those of the previous button.
        TFrm_Vinculo *picker = TFrm_Vinculo::instancia(this);
        picker->Tag = b.tag;
        Envia_Vinculos(QLatin1String(b.grupo));
        picker->ChaveCategoria = QLatin1String(b.chave);
        picker->mostra();
        return;
    }
}

// ---- Window ----

void TFrm_ConfImpressao::FormShow()
{
    // Places the window in two moves, each keeping the other coordinate: 20 pixels below the top
    // of the main window, then centred across the screen's width. With a screen 1920 wide and a
    // window 640 wide, x becomes 960 - 320 = 640.
    if (const QWidget *principal = krd::janelaPrincipal())
        move(x(), principal->y() + 20);
    if (const QScreen *tela = screen())
        move(tela->geometry().width() / 2 - width() / 2, y());

    // For the state PB the eContas page loses the gratification group and the
    // temporary-without-bond list, and some captions change. Hiding leaves the values in the
    // edits, so configDosControles still reads and saves the hidden list.
    const bool pb = Frm_Principal && Frm_Principal->uf() == QLatin1String("PB");
    for (QWidget *w :
         {static_cast<QWidget *>(Shape3), static_cast<QWidget *>(GroupBox16),
          static_cast<QWidget *>(SpeedButton12), static_cast<QWidget *>(MaskEditGratific),
          static_cast<QWidget *>(SpeedButton7), static_cast<QWidget *>(EditTemporarioSV_Econtas)})
        w->setHidden(pb);
    // The tab is found through its page, not by a fixed number, so reordering the pages does not
    // break this. The other branch restores the design caption, as the lines below do for the
    // buttons.
    PageControlConfig->setTabText(PageControlConfig->indexOf(TSEContas),
                                  pb ? QStringLiteral("Vinculos SAGRES") : kPaginaEContas);
    SpeedButton5->setText(pb ? QStringLiteral("         Emprego Público") : kBotao5);
    SpeedButton13->setText(pb ? QStringLiteral("Contratado Temp. Determ.") : kBotao13);
    SpeedButton6->setText(pb ? QStringLiteral("                 Eletivo") : kBotao6);
    // Must follow the change of the tab's caption, because the title is copied from it.
    atualizatitulo();
    // The toggled signal comes just when the box changes, so a box that was already in its final
    // state would not have set the memo; this call settles it on each showing.
    CheckBox_RPCI_DescServ_OBSFuncClick();
}

// Shows the current tab's caption as the heading and picks the window title from it. The test is
// on the visible text, so the unaccented "Calculo Atuarial" must stay the same here and in
// montaTela, or that page would get the printing title.
void TFrm_ConfImpressao::atualizatitulo()
{
    const QString titulo = PageControlConfig->tabText(PageControlConfig->currentIndex());
    PanelTitulo->setText(titulo);
    setWindowTitle(titulo == QLatin1String("Calculo Atuarial")
                       ? QStringLiteral("Configurações de Geração")
                       : QStringLiteral("Configurações de Impressão"));
}

void TFrm_ConfImpressao::PageControlConfigChange()
{
    atualizatitulo();
}

// Runs the whole save. The steps that can refuse come before the settings lines: a bad day, bad or
// conflicting tribunal lines and a failed write of the codes each throw, and what follows does not
// run. Steps already done are not undone, so the tribunal lines may be stored even though the
// codes after them failed.
void TFrm_ConfImpressao::SpeedButton1Click()
{
    // A day the operator typed is checked first (a refused one saves nothing); an untouched one is kept as it
    // is stored.
    if (MaskEditDiaEmissaoFolha->text() != m_diaDaCarga)
        MaskEditDiaEmissaoFolhaExit();
    SalvarParametrosTribunal();
    SalvarCodigosSEFIP();
    SalvarParametros_ConfigImpressao();
    // Loading again from memory makes the copies of a setting on the different pages equal once
    // more, after just one of them was edited, and renews the snapshots for the next save.
    LerParametros_ConfigImpressao();
}

void TFrm_ConfImpressao::SpeedButton2Click()
{
    // The window is hidden, not destroyed, so the controls keep what was typed without being
    // saved.
    hide();
}

// Accepts days 1 to 30; "05" passes as 5, while "31", "0" and an empty edit are refused. The
// edit's own limits allow two digits at most, so values such as "99" do get this far. A refusal
// shows the message, returns the focus to the edit and throws, which callers rely on to stop the
// save or the change of focus.
void TFrm_ConfImpressao::MaskEditDiaEmissaoFolhaExit()
{
    const QString texto = MaskEditDiaEmissaoFolha->text().trimmed();
    bool ok = false;
    const int dia = texto.toInt(&ok);
    // Day 0 would make the closing's issue date invalid, so it is refused like 31.
    if (texto.isEmpty() || !ok || dia > 30 || dia < 1) {
        krd::Mensagem(6, QStringLiteral("Dia inválido "));
        // The message box hands the focus back to the main window: this window comes forward again.
        raise();
        activateWindow();
        MaskEditDiaEmissaoFolha->setFocus();
        // Tells runAction that the action failed without asking for another message.
        throw krd::SilentAbort();
    }
}

// With the box checked the service text comes from the employee's notes, so the memo is disabled;
// its text is kept and still saved.
void TFrm_ConfImpressao::CheckBox_RPCI_DescServ_OBSFuncClick()
{
    MemoDescServPrest->setEnabled(!CheckBox_RPCI_DescServ_OBSFunc->isChecked());
}

void TFrm_ConfImpressao::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the position and captions are then set inside
    // runAction, so an exception there does not escape from the event handler.
    TFrm_Pai::showEvent(event);
    krd::runAction([this] { FormShow(); });
}

// Checks the issue day when the operator leaves its edit by the keyboard. It sees the event before
// the edit does: a focus change is checked and then passed on, while Enter is handled here
// completely. Events of other objects go straight to the base class.
bool TFrm_ConfImpressao::eventFilter(QObject *watched, QEvent *event)
{
    // The message of a refused day takes the focus away again: no second check meanwhile.
    static bool verificando = false;
    if (watched == MaskEditDiaEmissaoFolha && !verificando) {
        // The flag is reset when this block ends, by a normal exit, an early return or an
        // exception, so a refused day cannot leave the check switched off.
        const QScopedValueRollback<bool> guarda(verificando, true);
        // Leaving the edit by the keyboard checks the day; a click elsewhere (Fechar, another page) does not:
        // the day is checked again when the settings are saved.
        const auto saida = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)->reason()
                                                             : Qt::OtherFocusReason;
        if (saida == Qt::TabFocusReason || saida == Qt::BacktabFocusReason) {
            // The edit is still in the middle of losing the focus here, so taking it back has to
            // wait until the event loop runs again. The edit is the timer's context object, and
            // the call is dropped if it is destroyed first.
            if (!krd::runAction([this] { MaskEditDiaEmissaoFolhaExit(); }))
                QTimer::singleShot(0, MaskEditDiaEmissaoFolha,
                                   [this] { MaskEditDiaEmissaoFolha->setFocus(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                // Enter moves on to the next control just as Tab does, provided the day is
                // accepted. That move makes the edit lose the focus with the Tab reason, but
                // verificando is still set, so the day is not checked twice.
                if (krd::runAction([this] { MaskEditDiaEmissaoFolhaExit(); }))
                    focusNextChild();
                // The key is consumed whether the day was accepted or not, so it does not travel
                // on to the edit or the window.
                return true;
            }
        }
    }
    return TFrm_Pai::eventFilter(watched, event);
}
