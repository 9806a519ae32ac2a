#include "ui/settings/frm_confimpressao.h"

#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/principal.h"
#include "ui/base/janela_principal.h"
#include "ui/base/run_action.h"
#include "ui/settings/frm_vinculo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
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

TFrm_ConfImpressao *Frm_ConfImpressao = nullptr;

namespace {

namespace imp = krd::imp;

struct BotaoVinculo {
    const char *botao;
    const char *chave;
    const char *grupo;
    int tag;
};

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
const QString kBotao5 = QStringLiteral("Inativo");
const QString kBotao13 = QStringLiteral("Pensionista");
const QString kBotao6 = QStringLiteral("Temporário C/Vínculo");

const QString kPercentual = QStringLiteral("^[0-9]{0,3}(,[0-9]{0,2})?$");
const QString kDigitos = QStringLiteral("^[0-9]*$");
const QString kVinculos = QStringLiteral("^[1-9 ]*$");

// Builds the controls of one page: a form of labelled rows.
class Pagina {
public:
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
        QLineEdit *e = novoEdit(nome, 20, kVinculos);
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
    montaTela();
    if (!Frm_ConfImpressao)
        Frm_ConfImpressao = this;
}

TFrm_ConfImpressao::~TFrm_ConfImpressao()
{
    if (Frm_ConfImpressao == this)
        Frm_ConfImpressao = nullptr;
}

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
        EditInativo_Econtas =
            p.lista("EditInativo_Econtas", QStringLiteral("Inativo"), "SpeedButton5", SpeedButton5, kBotao5);
        EditPensionista_Econtas = p.lista("EditPensionista_Econtas", QStringLiteral("Pensionista"),
                                          "SpeedButton13", SpeedButton13, kBotao13);
        EditTemporarioCV_Econtas = p.lista("EditTemporarioCV_Econtas", QStringLiteral("Temporário C/Vínculo"),
                                           "SpeedButton6", SpeedButton6, kBotao6);
        EditTemporarioSV_Econtas = p.lista("EditTemporarioSV_Econtas", QStringLiteral("Temporário S/Vínculo"),
                                           "SpeedButton7", SpeedButton7, vazio);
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
        MaskEditDiaEmissaoFolha->installEventFilter(this);
    }
    {
        Pagina p(PageControlConfig, "TSCompPagamento", QStringLiteral("Comprovante de Pagamento"));
        TSCompPagamento = p.widget();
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
        MaskEditCOD_CNAE_SEFIP = p.edit("MaskEditCOD_CNAE_SEFIP", QStringLiteral("CNAE"), 7, kDigitos);
        MaskEditCOD_GPS_SEFIP = p.edit("MaskEditCOD_GPS_SEFIP", QStringLiteral("Código GPS"), 4, kDigitos);
        MaskEditCOD_FPASGPS_SEFIP = p.edit("MaskEditCOD_FPASGPS_SEFIP", QStringLiteral("FPAS"), 3, kDigitos);
        MaskEditAliqRAT = p.edit("MaskEditAliqRAT", QStringLiteral("Alíquota RAT"), 4, kPercentual);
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

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelTitulo);
    layout->addWidget(PageControlConfig);
    layout->addLayout(botoes);

    connect(PageControlConfig, &QTabWidget::currentChanged, this, [this] { PageControlConfigChange(); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { krd::runAction([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(CheckBox_RPCI_DescServ_OBSFunc, &QCheckBox::toggled, this,
            [this] { CheckBox_RPCI_DescServ_OBSFuncClick(); });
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
    if (!Frm_Principal)
        return;
    const QStringList &linhas = Frm_Principal->MemoConfiguracoes;
    QList<int> invalidas;
    auto valor = [&](int n) {
        const QString v = imp::valor(linhas, n);
        if (imp::valorValido(n, v))
            return v;
        invalidas.append(n);
        return imp::valorPadrao(n);
    };
    auto flag = [&](int n, std::initializer_list<QCheckBox *> caixas) {
        const bool marcar = valor(n).startsWith(u'1');
        for (QCheckBox *c : caixas)
            c->setChecked(marcar);
    };
    auto texto = [&](int n, std::initializer_list<QLineEdit *> edits) {
        const QString v = valor(n);
        for (QLineEdit *e : edits)
            e->setText(v);
    };

    texto(1, {MEditPercVPat_2_CompPagto, MEditPercVPat_Folha, MEditPercVPat_Folha_GPS, MEditPercVPat_2_13o});
    flag(2, {CheckBoxAssFunc_Folha});
    flag(3, {CheckBoxAssGest_Folha, CheckBoxAsGestor_Folha, CheckBoxAssGest_13o, CheckBoxAssGest_CompPagto});
    flag(4, {CheckBoxContaCor_Folha});
    flag(5, {CheckBoxDTAdmis_Folha});
    texto(6,
          {MEditPercVPatPM_CompPagto, MEditPercVPatPM_Folha, MEditPercVPatPM_13o, MEditPercVPatPM_Folha_GPM});
    MemoContCheque->setPlainText(valor(7));
    MemoDescServPrest->setPlainText(valor(8));
    texto(9, {MEditPercVPat_CompPagto});
    texto(10, {MEditCodEventoISS_CompPagto});
    texto(11, {MaskEditCOD_GPS_CompPagto, MaskEditCOD_GPS_Folha, MaskEditCOD_GPS_13o});
    flag(12, {CheckBoxCargoII_Folha});
    flag(13, {CheckBoxGPS_PASEP_Folha});
    texto(14, {Edit1a_IMPRESSAO});
    texto(15, {Edit2a_IMPRESSAO});
    texto(16, {Edit3a_IMPRESSAO});
    texto(17, {Edit4a_IMPRESSAO});
    texto(18, {Edit5a_IMPRESSAO});
    flag(19, {CheckBoxInLiquido_Folha});
    flag(20, {CheckBoxVias, CheckBoxContaCor_13o, CheckBoxContaCor_CompPagto});
    // A blank name or position leaves the edits as they were.
    if (!valor(21).isEmpty())
        texto(21, {EditNomeAssinatura_Folha, EditNomeAssinatura_ListBanco, EditNomeAssinatura_13o});
    if (!valor(22).isEmpty())
        texto(22, {EditCargoAssinatura_Folha, EditCargoAssinatura_ListBanco, EditCargoAssinatura_13o});
    flag(23, {CheckBoxAssFunc_Con_Ch_CompPagto});
    flag(24, {CheckBoxContaCor_13o, CheckBoxContaCor_CompPagto});
    flag(25, {CheckBoxAssFunc_13o, CheckBoxAssFunc_Con_Ch_CompPagto});
    flag(26, {CheckBoxAssGest_13o, CheckBoxAssGest_CompPagto});
    flag(27, {CheckBoxMes_CompPagto});
    texto(28, {ed_ATIVO});
    texto(29, {ed_PENSIONISTA});
    texto(30, {ed_INATIVO});
    flag(31, {CheckBoxTrocaMatricula, CheckBoxTrocaMatricula_folha});
    texto(32, {EditEfetivo_Econtas});
    texto(33, {EditComis_Econtas});
    texto(34, {EditInativo_Econtas});
    texto(35, {EditTemporarioCV_Econtas});
    texto(36, {EditTemporarioSV_Econtas});
    texto(37, {MaskEditVinculoCALC_ATU_E});
    texto(38, {MaskEditVinculoCALC_ATU_C});
    texto(39, {MaskEditVinculoCALC_ATU_ME});
    texto(40, {MaskEditVinculoCALC_ATU_COM});
    texto(41, {EditPensionista_Econtas});
    texto(48, {Edit_GPM_LINHA1});
    texto(49, {Edit_GPM_LINHA2});
    texto(50, {Edit_GPM_LINHA3});
    texto(51, {Ed_Celetista});
    texto(52, {Ed_Prestador});
    texto(53, {Ed_Agente});
    texto(54, {Ed_Comissionado});
    texto(55, {Ed_Efetivo});
    texto(56, {MaskEditDiaEmissaoFolha});
    flag(57, {CheckBox_RPCI_DescServ_OBSFunc});
    texto(58, {Ed_DemaisAg});
    texto(59, {Ed_TranspAutonomo});
    texto(60, {Ed_EfetivoManad});
    texto(61, {Ed_CelatistaManad});
    texto(62, {Ed_ComissionadoManad});
    texto(63, {Ed_AgPoliticoManad});
    texto(64, {Ed_OutrosVinculos});
    texto(65, {EditATIVO_SIAI});
    texto(66, {EditINATIVO_SIAI});
    texto(67, {EditPensionista_SIAI});
    texto(68, {Edit_CODORGAO_SIAI});
    texto(69, {Edit_NOMEORGAO_SIAI});
    texto(70, {MaskEditDescOutDesc_13o});
    texto(71, {Ed_CeletistaRAIS});
    texto(72, {Ed_EfetivoINSSRAIS});
    texto(73, {Ed_EfetivoPREVRAIS});
    texto(74, {Ed_ComissionadoRAIS});
    texto(75, {Ed_ContratadoRAIS});

    std::sort(invalidas.begin(), invalidas.end());
    invalidas.erase(std::unique(invalidas.begin(), invalidas.end()), invalidas.end());
    m_invalidasDaCarga = invalidas;
    m_linhasDaCarga = linhasDosControles();
    m_diaDaCarga = MaskEditDiaEmissaoFolha->text();
    if (!invalidas.isEmpty()) {
        krd::Mensagem(4, imp::mensagemValoresInvalidos(invalidas));
    }
}

QStringList TFrm_ConfImpressao::linhasDosControles() const
{
    QStringList linhas = Frm_Principal->MemoConfiguracoes;
    auto armazenado = [&](int n) {
        return n < linhas.size() ? imp::campo(linhas[n], imp::definicao(n).largura) : QString();
    };
    auto grava = [&](int n, const QString &v) { imp::gravaCampo(linhas, n, v); };
    auto flag = [&](int n, const QCheckBox *c) {
        grava(n, marcado(c) ? QStringLiteral("1") : QStringLiteral("0"));
    };
    auto vinculada = [&](int n, const QList<bool> &caixas, QChar naoMarcado = u'0') {
        grava(n, imp::flagVinculada(armazenado(n), caixas, naoMarcado));
    };
    // The first edit the operator changed; the stored value when none was.
    auto alterado = [&](int n, const QList<const QLineEdit *> &edits) {
        QStringList textos;
        for (const QLineEdit *e : edits)
            textos.append(e->text());
        const int i = imp::primeiroAlterado(armazenado(n), textos);
        grava(n, i >= 0 ? textos[i] : armazenado(n));
    };

    // Line 1: a changed edit of the sheet, the guide or the 13th; else the payslip's, then the guide's text.
    {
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
        grava(1, v);
    }
    flag(2, CheckBoxAssFunc_Folha);
    vinculada(3, {marcado(CheckBoxAssGest_Folha), marcado(CheckBoxAssGest_13o),
                  marcado(CheckBoxAssGest_CompPagto)});
    flag(4, CheckBoxContaCor_Folha);
    flag(5, CheckBoxDTAdmis_Folha);
    alterado(6, {MEditPercVPatPM_Folha, MEditPercVPatPM_Folha_GPM, MEditPercVPatPM_13o,
                 MEditPercVPatPM_CompPagto});
    grava(7, MemoContCheque->toPlainText());
    grava(8, MemoDescServPrest->toPlainText());
    grava(9, MEditPercVPat_CompPagto->text());
    grava(10, MEditCodEventoISS_CompPagto->text());
    alterado(11, {MaskEditCOD_GPS_Folha, MaskEditCOD_GPS_CompPagto});
    flag(12, CheckBoxCargoII_Folha);
    flag(13, CheckBoxGPS_PASEP_Folha);
    grava(14, Edit1a_IMPRESSAO->text());
    grava(15, Edit2a_IMPRESSAO->text());
    grava(16, Edit3a_IMPRESSAO->text());
    grava(17, Edit4a_IMPRESSAO->text());
    grava(18, Edit5a_IMPRESSAO->text());
    flag(19, CheckBoxInLiquido_Folha);
    vinculada(20,
              {marcado(CheckBoxVias), marcado(CheckBoxContaCor_13o), marcado(CheckBoxContaCor_CompPagto)});
    alterado(21, {EditNomeAssinatura_Folha, EditNomeAssinatura_13o});
    alterado(22, {EditCargoAssinatura_Folha, EditCargoAssinatura_13o});
    flag(23, CheckBoxAssFunc_Con_Ch_CompPagto);
    vinculada(24, {marcado(CheckBoxContaCor_13o), marcado(CheckBoxContaCor_CompPagto)});
    vinculada(25, {marcado(CheckBoxAssFunc_13o), marcado(CheckBoxAssFunc_Con_Ch_CompPagto)});
    vinculada(26, {marcado(CheckBoxAssGest_13o), marcado(CheckBoxAssGest_CompPagto)});
    flag(27, CheckBoxMes_CompPagto);
    grava(28, ed_ATIVO->text());
    grava(29, ed_PENSIONISTA->text());
    grava(30, ed_INATIVO->text());
    vinculada(31, {marcado(CheckBoxTrocaMatricula), marcado(CheckBoxTrocaMatricula_folha)}, u' ');
    grava(32, EditEfetivo_Econtas->text());
    grava(33, EditComis_Econtas->text());
    grava(34, EditInativo_Econtas->text());
    grava(35, EditTemporarioCV_Econtas->text());
    grava(36, EditTemporarioSV_Econtas->text());
    grava(37, MaskEditVinculoCALC_ATU_E->text());
    grava(38, MaskEditVinculoCALC_ATU_C->text());
    grava(39, MaskEditVinculoCALC_ATU_ME->text());
    grava(40, MaskEditVinculoCALC_ATU_COM->text());
    grava(41, EditPensionista_Econtas->text());
    grava(48, Edit_GPM_LINHA1->text());
    grava(49, Edit_GPM_LINHA2->text());
    grava(50, Edit_GPM_LINHA3->text());
    grava(51, Ed_Celetista->text());
    grava(52, Ed_Prestador->text());
    grava(53, Ed_Agente->text());
    grava(54, Ed_Comissionado->text());
    grava(55, Ed_Efetivo->text());
    grava(56, MaskEditDiaEmissaoFolha->text());
    flag(57, CheckBox_RPCI_DescServ_OBSFunc);
    grava(58, Ed_DemaisAg->text());
    grava(59, Ed_TranspAutonomo->text());
    grava(60, Ed_EfetivoManad->text());
    grava(61, Ed_CelatistaManad->text());
    grava(62, Ed_ComissionadoManad->text());
    grava(63, Ed_AgPoliticoManad->text());
    grava(64, Ed_OutrosVinculos->text());
    grava(65, EditATIVO_SIAI->text());
    grava(66, EditINATIVO_SIAI->text());
    grava(67, EditPensionista_SIAI->text());
    grava(68, Edit_CODORGAO_SIAI->text());
    grava(69, Edit_NOMEORGAO_SIAI->text());
    grava(70, MaskEditDescOutDesc_13o->text());
    grava(71, Ed_CeletistaRAIS->text());
    grava(72, Ed_EfetivoINSSRAIS->text());
    grava(73, Ed_EfetivoPREVRAIS->text());
    grava(74, Ed_ComissionadoRAIS->text());
    grava(75, Ed_ContratadoRAIS->text());
    return linhas;
}

void TFrm_ConfImpressao::SalvarParametros_ConfigImpressao()
{
    if (!Frm_Principal)
        return;
    const QStringList armazenadas = Frm_Principal->MemoConfiguracoes;
    const QStringList dosControles = linhasDosControles();
    QStringList linhas = dosControles;
    for (int n : std::as_const(m_invalidasDaCarga))
        if (n < linhas.size() && n < armazenadas.size() && n < m_linhasDaCarga.size() &&
            linhas[n] == m_linhasDaCarga[n])
            linhas[n] = armazenadas[n];
    Frm_Principal->MemoConfiguracoes = linhas;
    m_linhasDaCarga = dosControles;
    const QString perdidos = imp::gravaArquivo(imp::caminhoArquivo(Frm_Principal->PastaDados()), linhas);
    if (!perdidos.isEmpty())
        krd::Mensagem(4,
                      QStringLiteral("Caracteres que o arquivo %1 não comporta foram gravados como \"?\": %2")
                          .arg(imp::nomeArquivo(), perdidos));
}

// ---- Bond groups ----

void TFrm_ConfImpressao::Envia_Vinculos(const QString &grupo)
{
    if (!Frm_Vinculo)
        return;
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

void TFrm_ConfImpressao::BotaoVinculoClick(const QString &botao)
{
    for (const BotaoVinculo &b : botoesVinculo()) {
        if (botao != QLatin1String(b.botao))
            continue;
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
    if (const QWidget *principal = krd::janelaPrincipal())
        move(x(), principal->y() + 20);
    if (const QScreen *tela = screen())
        move(tela->geometry().width() / 2 - width() / 2, y());

    const bool pb = Frm_Principal && Frm_Principal->uf() == QLatin1String("PB");
    for (QWidget *w :
         {static_cast<QWidget *>(Shape3), static_cast<QWidget *>(GroupBox16),
          static_cast<QWidget *>(SpeedButton12), static_cast<QWidget *>(MaskEditGratific),
          static_cast<QWidget *>(SpeedButton7), static_cast<QWidget *>(EditTemporarioSV_Econtas)})
        w->setHidden(pb);
    PageControlConfig->setTabText(PageControlConfig->indexOf(TSEContas),
                                  pb ? QStringLiteral("Vinculos SAGRES") : kPaginaEContas);
    SpeedButton5->setText(pb ? QStringLiteral("         Emprego Público") : kBotao5);
    SpeedButton13->setText(pb ? QStringLiteral("Contratado Temp. Determ.") : kBotao13);
    SpeedButton6->setText(pb ? QStringLiteral("                 Eletivo") : kBotao6);
    atualizatitulo();
    CheckBox_RPCI_DescServ_OBSFuncClick();
}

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

void TFrm_ConfImpressao::SpeedButton1Click()
{
    // A day the operator typed is checked first (a refused one saves nothing); an untouched one is kept as it
    // is stored.
    if (MaskEditDiaEmissaoFolha->text() != m_diaDaCarga)
        MaskEditDiaEmissaoFolhaExit();
    SalvarParametros_ConfigImpressao();
    LerParametros_ConfigImpressao();
}

void TFrm_ConfImpressao::SpeedButton2Click()
{
    hide();
}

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
        throw krd::SilentAbort();
    }
}

void TFrm_ConfImpressao::CheckBox_RPCI_DescServ_OBSFuncClick()
{
    MemoDescServPrest->setEnabled(!CheckBox_RPCI_DescServ_OBSFunc->isChecked());
}

void TFrm_ConfImpressao::showEvent(QShowEvent *event)
{
    TFrm_Pai::showEvent(event);
    krd::runAction([this] { FormShow(); });
}

bool TFrm_ConfImpressao::eventFilter(QObject *watched, QEvent *event)
{
    // The message of a refused day takes the focus away again: no second check meanwhile.
    static bool verificando = false;
    if (watched == MaskEditDiaEmissaoFolha && !verificando) {
        const QScopedValueRollback<bool> guarda(verificando, true);
        // Leaving the edit by the keyboard checks the day; a click elsewhere (Fechar, another page) does not:
        // the day is checked again when the settings are saved.
        const auto saida = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)->reason()
                                                             : Qt::OtherFocusReason;
        if (saida == Qt::TabFocusReason || saida == Qt::BacktabFocusReason) {
            if (!krd::runAction([this] { MaskEditDiaEmissaoFolhaExit(); }))
                QTimer::singleShot(0, MaskEditDiaEmissaoFolha,
                                   [this] { MaskEditDiaEmissaoFolha->setFocus(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                if (krd::runAction([this] { MaskEditDiaEmissaoFolhaExit(); }))
                    focusNextChild();
                return true;
            }
        }
    }
    return TFrm_Pai::eventFilter(watched, event);
}
