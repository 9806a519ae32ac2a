// The selection window's bank-file page: what the bank files take from the operator, read into
// SelectionState::banco; the generators check it before any file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "data/dm.h"
#include "data/principal.h"
#include "files/bank/arquivos_bancarios.h"
#include "reports/folha_decimo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

bool ehBanco(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::bank::kArquivosBancariosKind);
}

} // namespace

void TFrm_SelecaoRelatorios::montaPainelBanco(QVBoxLayout *layout)
{
    PanelArquivosBanco =
        nomeado(new QGroupBox(QStringLiteral("Arquivos Bancários"), this), "PanelArquivosBanco");
    auto *v = new QVBoxLayout(PanelArquivosBanco);
    auto *topo = m_formBanco = new QFormLayout;
    ComboBoxFormatoBanco = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxFormatoBanco");
    ComboBoxFormatoBanco->addItem(QString::fromLatin1(krd::files::bank::kFormatoFebraban));
    topo->addRow(QStringLiteral("Formato"), ComboBoxFormatoBanco);
    ComboBoxFolhaBanco = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxFolhaBanco");
    ComboBoxFolhaBanco->addItems({QStringLiteral("Folha mensal (líquido)"), QStringLiteral("13º salário"),
                                  QStringLiteral("Adiantamento do 13º salário")});
    topo->addRow(QStringLiteral("Pagamento"), ComboBoxFolhaBanco);
    v->addLayout(topo);

    auto *colunas = new QHBoxLayout;
    auto *conta = m_formContaBanco = new QFormLayout;
    auto *remessa = new QFormLayout;
    colunas->addLayout(conta);
    colunas->addLayout(remessa);
    v->addLayout(colunas);
    auto edit = [this](const char *nome, const QString &dica) {
        auto *e = nomeado(new QLineEdit(PanelArquivosBanco), nome);
        e->setPlaceholderText(dica);
        return e;
    };
    MaskEditCodBancoPAGTOonline = edit("MaskEditCodBancoPAGTOonline", QStringLiteral("999"));
    MaskEditCodBancoPAGTOonline->setMaxLength(3);
    LabelNomeBanco = nomeado(new QLabel(PanelArquivosBanco), "LabelNomeBanco");
    MaskEditCodAgenciaPAGTOonline = edit("MaskEditCodAgenciaPAGTOonline", QStringLiteral("99999-D"));
    MaskEditContacorrentePAGTOonline =
        edit("MaskEditContacorrentePAGTOonline", QStringLiteral("conta e dígito"));
    MaskEditCodBancoPAGTOonline13 = edit("MaskEditCodBancoPAGTOonline13", QStringLiteral("999"));
    MaskEditCodBancoPAGTOonline13->setMaxLength(3);
    LabelNomeBanco13 = nomeado(new QLabel(PanelArquivosBanco), "LabelNomeBanco13");
    MaskEditCodAgenciaPAGTOonline13 = edit("MaskEditCodAgenciaPAGTOonline13", QStringLiteral("99999-D"));
    MaskEditContacorrentePAGTOonline13 =
        edit("MaskEditContacorrentePAGTOonline13", QStringLiteral("conta e dígito"));
    MaskEditDigitoContaPAGTOonline = edit("MaskEditDigitoContaPAGTOonline", QStringLiteral("banco 104"));
    MaskEditDigitoContaPAGTOonline->setMaxLength(1);
    conta->addRow(QStringLiteral("Banco"), MaskEditCodBancoPAGTOonline);
    conta->addRow(QString(), LabelNomeBanco);
    conta->addRow(QStringLiteral("Agência"), MaskEditCodAgenciaPAGTOonline);
    conta->addRow(QStringLiteral("Conta corrente"), MaskEditContacorrentePAGTOonline);
    conta->addRow(QStringLiteral("Banco"), MaskEditCodBancoPAGTOonline13);
    conta->addRow(QString(), LabelNomeBanco13);
    conta->addRow(QStringLiteral("Agência"), MaskEditCodAgenciaPAGTOonline13);
    conta->addRow(QStringLiteral("Conta corrente"), MaskEditContacorrentePAGTOonline13);
    conta->addRow(QStringLiteral("Dígito da conta"), MaskEditDigitoContaPAGTOonline);

    MaskEditConvenioPAGTOonline = edit("MaskEditConvenioPAGTOonline", QString());
    MaskEditRemessaPAGTOonline = edit("MaskEditRemessaPAGTOonline", QString());
    MaskEditDataArquivoPAGTOonline = edit("MaskEditDataArquivoPAGTOonline", QStringLiteral("DDMMAAAA"));
    MaskEditDataPagtoPAGTOonline = edit("MaskEditDataPagtoPAGTOonline", QStringLiteral("DDMMAAAA"));
    MaskEditCompromissoPAGTOonline = edit("MaskEditCompromissoPAGTOonline", QStringLiteral("banco 104"));
    MaskEditTransmissaoPAGTOonline = edit("MaskEditTransmissaoPAGTOonline", QStringLiteral("banco 104"));
    ComboBoxTipo = nomeado(new QComboBox(PanelArquivosBanco), "ComboBoxTipo");
    ComboBoxTipo->addItems({QStringLiteral("Teste"), QStringLiteral("Produção")});
    remessa->addRow(QStringLiteral("Convênio"), MaskEditConvenioPAGTOonline);
    remessa->addRow(QStringLiteral("Nº da remessa"), MaskEditRemessaPAGTOonline);
    remessa->addRow(QStringLiteral("Data do arquivo"), MaskEditDataArquivoPAGTOonline);
    remessa->addRow(QStringLiteral("Data do pagamento"), MaskEditDataPagtoPAGTOonline);
    remessa->addRow(QStringLiteral("Compromisso"), MaskEditCompromissoPAGTOonline);
    remessa->addRow(QStringLiteral("Parâmetro de transmissão"), MaskEditTransmissaoPAGTOonline);
    remessa->addRow(QStringLiteral("Tipo do arquivo"), ComboBoxTipo);

    auto *saida = new QFormLayout;
    EditPastaArquivoBanco = edit("EditPastaArquivoBanco", QString());
    EditNomeArquivoBanco = edit("EditNomeArquivoBanco", QString());
    EditNomeArquivoBanco->setText(QStringLiteral("CNAB240.REM"));
    saida->addRow(QStringLiteral("Pasta do arquivo"), EditPastaArquivoBanco);
    saida->addRow(QStringLiteral("Nome do arquivo"), EditNomeArquivoBanco);
    v->addLayout(saida);
    layout->addWidget(PanelArquivosBanco);
    PanelArquivosBanco->hide(); // shown by its kind

    // The bank's name as the banks register has it.
    auto nomeBanco = [](QLineEdit *codigo, QLabel *rotulo) {
        connect(codigo, &QLineEdit::textChanged, rotulo, [rotulo](const QString &texto) {
            QString nome;
            if (DM && DM->Qry_Bancos.active() && texto.trimmed().size() == 3)
                nome = DM->Qry_Bancos
                           .lookup(QStringLiteral("NUMBANCO"), texto.trimmed(), QStringLiteral("NOMEBANCO"))
                           .toString()
                           .trimmed();
            rotulo->setText(nome);
        });
    };
    nomeBanco(MaskEditCodBancoPAGTOonline, LabelNomeBanco);
    nomeBanco(MaskEditCodBancoPAGTOonline13, LabelNomeBanco13);
    connect(ComboBoxFolhaBanco, &QComboBox::currentIndexChanged, this, [this] { mostraPainelBanco(); });
}

void TFrm_SelecaoRelatorios::mostraPainelBanco()
{
    const bool banco = ehBanco(TipoRelatorio);
    PanelArquivosBanco->setVisible(banco);
    if (!banco)
        return;
    // The secretaria's organ data belong to this page for this kind.
    auto *resumos = static_cast<QFormLayout *>(PanelResumos->layout());
    if (resumos->indexOf(CheckBoxDadosSercretarias) >= 0) {
        resumos->takeRow(CheckBoxDadosSercretarias);
        CheckBoxDadosSercretarias->setParent(PanelArquivosBanco);
        ComboBoxSecretarias->setParent(PanelArquivosBanco);
        m_formBanco->addRow(CheckBoxDadosSercretarias, ComboBoxSecretarias);
        CheckBoxDadosSercretarias->show();
        ComboBoxSecretarias->show();
        if (ComboBoxSecretarias->count() == 0 && DM && Frm_Principal)
            ComboBoxSecretarias->addItems(krd::reports::secretariasComOrgao(
                DM->DB_KRD, Frm_Principal->CodigoEntidade, ComboBoxMes->currentText()));
    }
    if (EditPastaArquivoBanco->text().isEmpty())
        EditPastaArquivoBanco->setText(QDir::homePath());
    // The monthly file pays through the page's account, the 13th-salary files through its "13" twins.
    const bool mensal = ComboBoxFolhaBanco->currentIndex() == 0;
    QFormLayout *conta = m_formContaBanco;
    for (QWidget *w :
         {static_cast<QWidget *>(MaskEditCodBancoPAGTOonline), static_cast<QWidget *>(LabelNomeBanco),
          static_cast<QWidget *>(MaskEditCodAgenciaPAGTOonline),
          static_cast<QWidget *>(MaskEditContacorrentePAGTOonline)})
        conta->setRowVisible(w, mensal);
    for (QWidget *w :
         {static_cast<QWidget *>(MaskEditCodBancoPAGTOonline13), static_cast<QWidget *>(LabelNomeBanco13),
          static_cast<QWidget *>(MaskEditCodAgenciaPAGTOonline13),
          static_cast<QWidget *>(MaskEditContacorrentePAGTOonline13)})
        conta->setRowVisible(w, !mensal);
}

void TFrm_SelecaoRelatorios::lePainelBanco(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesArquivosBanco &b = e.banco;
    b.OpcaoArquivoBanco = ComboBoxFormatoBanco->currentText();
    b.TipoFolhaBanco = ComboBoxFolhaBanco->currentIndex();
    b.MaskEditCodBancoPAGTOonline = MaskEditCodBancoPAGTOonline->text();
    b.MaskEditCodAgenciaPAGTOonline = MaskEditCodAgenciaPAGTOonline->text();
    b.MaskEditContacorrentePAGTOonline = MaskEditContacorrentePAGTOonline->text();
    b.LabelNomeBanco = LabelNomeBanco->text();
    b.MaskEditCodBancoPAGTOonline13 = MaskEditCodBancoPAGTOonline13->text();
    b.MaskEditCodAgenciaPAGTOonline13 = MaskEditCodAgenciaPAGTOonline13->text();
    b.MaskEditContacorrentePAGTOonline13 = MaskEditContacorrentePAGTOonline13->text();
    b.LabelNomeBanco13 = LabelNomeBanco13->text();
    b.MaskEditDigitoContaPAGTOonline = MaskEditDigitoContaPAGTOonline->text();
    b.MaskEditConvenioPAGTOonline = MaskEditConvenioPAGTOonline->text();
    b.MaskEditRemessaPAGTOonline = MaskEditRemessaPAGTOonline->text();
    b.MaskEditDataArquivoPAGTOonline = MaskEditDataArquivoPAGTOonline->text();
    b.MaskEditDataPagtoPAGTOonline = MaskEditDataPagtoPAGTOonline->text();
    b.MaskEditCompromissoPAGTOonline = MaskEditCompromissoPAGTOonline->text();
    b.MaskEditTransmissaoPAGTOonline = MaskEditTransmissaoPAGTOonline->text();
    b.ComboBoxTipo = ComboBoxTipo->currentText();
    b.EditPastaArquivoBanco = EditPastaArquivoBanco->text();
    b.EditNomeArquivoBanco = EditNomeArquivoBanco->text();
}
