// The payslip kinds' options of the selection window and the command that opens text-mode printing.
#include "ui/selection/frm_selecao_relatorios.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "kinds/registro.h"
#include "reports/contracheque_variantes.h"
#include "reports/modo_texto.h"
#include "ui/base/run_action.h"
#include "ui/report/frm_local_impress.h"

#include <QBoxLayout>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {

// Exact, case-sensitive match against five kind names. A payslip kind not listed here never gets
// the panel, whatever options mostraPainelContracheque would otherwise show for it.
bool ehContracheque(const QString &tipo)
{
    return tipo == QLatin1String(krd::reports::kPayslipKind) || tipo == QLatin1String(krd::reports::kPayslip2Kind) ||
           tipo == QLatin1String(krd::reports::kPayslip3Kind) || tipo == QLatin1String(krd::reports::kPayslip13Kind) ||
           tipo == QLatin1String(krd::reports::kReceiptKind);
}

} // namespace

// Creates the options of every payslip kind at once. mostraPainelContracheque later picks which
// ones are seen, while opcoesContracheque reads them hidden or not, so none may be left uncreated.
void TFrm_SelecaoRelatorios::montaPainelContracheque(QBoxLayout *layout)
{
    PanelContracheque = new QGroupBox(QStringLiteral("Contracheque"), this);
    PanelContracheque->setObjectName(QStringLiteral("PanelContracheque"));
    auto *f = new QFormLayout(PanelContracheque);
    ComboBoxParc13_CompPagtos = new QComboBox(PanelContracheque);
    ComboBoxParc13_CompPagtos->setObjectName(QStringLiteral("ComboBoxParc13_CompPagtos"));
    ComboBoxParc13_CompPagtos->addItems({QStringLiteral("1a. PARCELA"), QStringLiteral("2a. PARCELA")});
    f->addRow(QStringLiteral("Parcela do 13º salário"), ComboBoxParc13_CompPagtos);
    RadioGroupTipoPagto_CompPagtos = new QComboBox(PanelContracheque);
    RadioGroupTipoPagto_CompPagtos->setObjectName(QStringLiteral("RadioGroupTipoPagto_CompPagtos"));
    RadioGroupTipoPagto_CompPagtos->addItems({QStringLiteral("Remuneração total"), QStringLiteral("Valor líquido")});
    // Starts on "Valor líquido". opcoesContracheque hands on the bare index, so changing the order
    // of the two items changes what a stored 0 or 1 means.
    RadioGroupTipoPagto_CompPagtos->setCurrentIndex(1);
    f->addRow(QStringLiteral("Valor do recibo"), RadioGroupTipoPagto_CompPagtos);
    ck_contch_matcanhotodireito_comppagto =
        new QCheckBox(QStringLiteral("Modo texto: canhoto à direita"), PanelContracheque);
    ck_contch_matcanhotodireito_comppagto->setObjectName(QStringLiteral("ck_contch_matcanhotodireito_comppagto"));
    f->addRow(ck_contch_matcanhotodireito_comppagto);
    BitBtnModoTexto = new QPushButton(QStringLiteral("Imprimir em Modo Texto"), PanelContracheque);
    BitBtnModoTexto->setObjectName(QStringLiteral("BitBtnModoTexto"));
    f->addRow(BitBtnModoTexto);
    // GerarFiltro, called inside, throws SilentAbort when nothing is selected; runAction stands
    // between that exception and Qt's signal delivery.
    connect(BitBtnModoTexto, &QPushButton::clicked, this, [this] { krd::runAction([this] { ImpressaoModoTexto(1); }); });
    layout->addWidget(PanelContracheque);
    PanelContracheque->hide(); // shown for its kinds

    // The payroll summary in text mode, beside the payroll sheet's options.
    BitBtnResumoTexto = new QPushButton(QStringLiteral("Imprimir Resumo em Modo Texto"), PanelFolha);
    BitBtnResumoTexto->setObjectName(QStringLiteral("BitBtnResumoTexto"));
    if (auto *ff = qobject_cast<QFormLayout *>(PanelFolha->layout()))
        ff->addRow(BitBtnResumoTexto);
    connect(BitBtnResumoTexto, &QPushButton::clicked, this, [this] { krd::runAction([this] { ImpressaoModoTexto(0); }); });
}

void TFrm_SelecaoRelatorios::mostraPainelContracheque()
{
    // kPayslip2Kind and kPayslip3Kind pass ehContracheque but set none of these three flags, so
    // the frame stays hidden for them.
    const bool parcela = TipoRelatorio == QLatin1String(krd::reports::kPayslip13Kind);
    const bool recibo = TipoRelatorio == QLatin1String(krd::reports::kReceiptKind);
    const bool texto = TipoRelatorio == QLatin1String(krd::reports::kPayslipKind);
    // Kinds without an option of their own show no empty frame.
    PanelContracheque->setVisible(ehContracheque(TipoRelatorio) && (parcela || recibo || texto));
    ComboBoxParc13_CompPagtos->setVisible(parcela);
    RadioGroupTipoPagto_CompPagtos->setVisible(recibo);
    ck_contch_matcanhotodireito_comppagto->setVisible(texto);
    BitBtnModoTexto->setVisible(texto);
    // A form layout's label is a widget of its own and stays behind when setVisible is called on
    // the field alone. isVisibleTo is asked instead of isVisible because it answers for the field
    // relative to the panel, even while the panel itself is hidden.
    for (QWidget *w : {static_cast<QWidget *>(ComboBoxParc13_CompPagtos), static_cast<QWidget *>(RadioGroupTipoPagto_CompPagtos)})
        if (auto *f = qobject_cast<QFormLayout *>(PanelContracheque->layout()))
            if (QWidget *rotulo = f->labelForField(w))
                rotulo->setVisible(w->isVisibleTo(PanelContracheque));
}

void TFrm_SelecaoRelatorios::opcoesContracheque(krd::selection::SelectionState &e) const
{
    e.opcoes.ComboBoxParc13_CompPagtos = ComboBoxParc13_CompPagtos->currentText();
    // The parcel goes out both as text and as index: "2a. PARCELA" travels with Parcela13 = 1.
    e.opcoes.Parcela13 = ComboBoxParc13_CompPagtos->currentIndex();
    e.opcoes.RadioGroupTipoPagto_CompPagtos = RadioGroupTipoPagto_CompPagtos->currentIndex();
    e.opcoes.ck_contch_matcanhotodireito_comppagto = ck_contch_matcanhotodireito_comppagto->isChecked();
}

// Runs the same selection as a normal report, then opens the print window instead of a preview.
// With modo 0 the summary file is first written by gravaResumo; with modo 1 the window opens
// straight away. GerarFiltro leaves by exception when nothing is selected, so the window is never
// opened for an empty selection.
void TFrm_SelecaoRelatorios::ImpressaoModoTexto(int modo)
{
    if (!Frm_Principal || !DM)
        return;
    RECARREGATABELAS();
    // The servants the payslips, or the payroll sheet of the summary, are printed for.
    GerarFiltro();
    InteracaoVisual(QString(), 3, 0);
    krd::kinds::Context c;
    c.connection = &DM->DB_KRD;
    c.folder = Frm_Principal->PastaDados();
    c.entityCode = Frm_Principal->CodigoEntidade;
    c.year = Frm_Principal->ano();
    // Taken after GerarFiltro, which stores the conditions and the row count that
    // fillSelectionState copies.
    c.selection = fillSelectionState();
    c.config = Frm_Principal->printSettings;
    // Read from the program folder at each call, so an edited file counts from the next print on.
    const krd::reports::ConfigModoTexto config = krd::reports::ConfigModoTexto::le(QDir(Frm_Principal->PastaPrograma).filePath(
        QString::fromLatin1(krd::reports::kArquivoConfigModoTexto)));
    if (modo == 0) {
        // The summary is the payroll sheet's pages: written now, so that the month's file is the sheet as it
        // stands.
        if (config.LinhaContato.trimmed().isEmpty()) {
            // Without it no page of the file can be told from the next.
            krd::Mensagem(4, QStringLiteral("A linha de contato que encerra as páginas do resumo não está configurada (") +
                                 QString::fromLatin1(krd::reports::kArquivoConfigModoTexto) + QStringLiteral(")."));
            // Leaves before gravaResumo, so nothing is written and no print window opens.
            return;
        }
        QString erro;
        if (!krd::reports::gravaResumo(c, config.LinhaContato, &erro)) {
            krd::Mensagem(6, erro);
            return;
        }
    }
    // The window deletes itself on closing and has this one as parent. Its mode, context and
    // configuration are set before show, so they are in place when it first appears.
    auto *w = new TFrm_LocalImpress(this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Tag = modo;
    w->contexto = c;
    w->config = config;
    w->show();
}
