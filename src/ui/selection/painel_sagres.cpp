// The selection window's SAGRES page: the fourteen court personnel files of the month, read into
// SelectionState::tribunal; the generator checks the names and the folder before any file exists.
#include "ui/selection/frm_selecao_relatorios.h"

#include "files/court/sagres.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Builds, shows and reads a page of fourteen file rows, a target folder, a record filter and two
// switches for the checks' lists. The table kArquivos drives the build, and its index ties
// together the check box, the name field and the slot in SelectionState::tribunal.
// montaPainelSagres must run before the other two methods, which use its widgets unchecked.
// mostraPainelSagres also prepares the window's second month combo, which does not belong to this
// page.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// One row of the page: object name of the name field, object name of the check box, and the
// caption. The caption is UTF-8, while the object names are plain ASCII.
struct ArquivoPagina {
    const char *edit, *caixa, *rotulo;
};
// The position is the file's identity: entry 0 is file 01 and entry 13 is file 14. Reordering the
// entries would move the answers to other slots of ArquivosSagres and CBoxSagres.
const ArquivoPagina kArquivos[14] = {
    {"EditLegislacaRJ", "CBoxLegislacaRJ", "01 Legislação do Regime Jurídico"},
    {"EditAtualizacaoRJ", "CBoxAtualizacaoRJ", "02 Atualização do Regime Jurídico"},
    {"EditLegislacaoRP", "CBoxLegislacaoRP", "03 Legislação do Regime Previdenciário"},
    {"EditAtualizacaoRP", "CBoxAtualizacaoRP", "04 Atualização do Regime Previdenciário"},
    {"EditLegislacaoQS", "CBoxLegislacaoQS", "05 Legislação do Quadro de Servidores"},
    {"EditAtualizacaoQS", "CBoxAtualizacaoQS", "06 Atualização do Quadro de Servidores"},
    {"EditCargos", "CBoxCargos", "07 Cargos"},
    {"EditServidores", "CBoxServidores", "08 Servidores"},
    {"EditServCargo", "CBoxServCargo", "09 Servidor Cargo"},
    {"EditLotacao", "CBoxLotacao", "10 Lotação"},
    {"EditTProventoUG", "CBoxTProventoUG", "11 Tipos de Provento"},
    {"EditTDescontoUG", "CBoxTDescontoUG", "12 Tipos de Desconto"},
    {"EditProventos", "CBoxProventos", "13 Proventos"},
    {"EditDescontos", "CBoxDesconto", "14 Descontos"},
};

bool ehSagres(const QString &tipo)
{
    return tipo == QLatin1String(krd::files::court::kSagresKind);
}

} // namespace

// Makes the group box a child of the window but puts it in no layout; whether it is seen is
// decided in mostraPainelSagres.
void TFrm_SelecaoRelatorios::montaPainelSagres()
{
    PanelSagres = nomeado(new QGroupBox(QStringLiteral("SAGRES"), this), "PanelSagres");
    auto *v = new QVBoxLayout(PanelSagres);
    auto *grade = new QGridLayout;
    for (int i = 0; i < 14; ++i) {
        const ArquivoPagina &a = kArquivos[i];
        CBoxSagres[size_t(i)] = nomeado(new QCheckBox(QString::fromUtf8(a.rotulo), PanelSagres), a.caixa);
        CBoxSagres[size_t(i)]->setChecked(true);
        EditsSagres[size_t(i)] = nomeado(new QLineEdit(PanelSagres), a.edit);
        // Twelve characters are just enough for a name of the form PB000000.TXT; the width below
        // is measured with one letter more, plus 16 pixels for the frame.
        EditsSagres[size_t(i)]->setMaxLength(12);
        // The whole name in sight.
        EditsSagres[size_t(i)]->setMinimumWidth(
            EditsSagres[size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("PB000000.TXTW")) + 16);
        // Two files a row: the box with its caption, then the name.
        grade->addWidget(CBoxSagres[size_t(i)], i / 2, (i % 2) * 2);
        // For i = 5 the row is 5 / 2 = 2, with the box in column 2 and the name in column 3; the
        // fourteen files fill seven rows.
        grade->addWidget(EditsSagres[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    v->addLayout(grade);
    auto *f = new QFormLayout;
    MemoCaminhoSAGRES = nomeado(new QLineEdit(PanelSagres), "MemoCaminhoSAGRES");
    MemoCaminhoSAGRES->setPlaceholderText(QStringLiteral("pasta onde os arquivos serão gravados"));
    f->addRow(QStringLiteral("Pasta dos arquivos"), MemoCaminhoSAGRES);
    rgSelecao = nomeado(new QComboBox(PanelSagres), "rgSelecao");
    // The index is what gets stored: 0 for all but the excluded records, 1 for the marked ones
    // only.
    rgSelecao->addItems({QStringLiteral("Todos, exceto os marcados #N/TCM#"),
                         QStringLiteral("Somente os marcados /SAGRES")});
    f->addRow(QStringLiteral("Registros enviados"), rgSelecao);
    Check_ERROS_Sagres = nomeado(new QCheckBox(QStringLiteral("Listar erros nas críticas"), PanelSagres),
                                 "Check_ERROS_Sagres");
    Check_AVISOS_Sagres = nomeado(new QCheckBox(QStringLiteral("Listar avisos nas críticas"), PanelSagres),
                                  "Check_AVISOS_Sagres");
    Check_ERROS_Sagres->setChecked(true);
    Check_AVISOS_Sagres->setChecked(true);
    f->addRow(Check_ERROS_Sagres);
    f->addRow(Check_AVISOS_Sagres);
    v->addLayout(f);
}

// For other kinds it hides the page and returns early, leaving ComboBoxMesImp as it stands.
void TFrm_SelecaoRelatorios::mostraPainelSagres()
{
    const bool sagres = ehSagres(TipoRelatorio);
    PanelSagres->setVisible(sagres);
    if (!sagres)
        return;
    // The second month is that of the earnings and deductions: the selection's month at first.
    ComboBoxMesImp->setToolTip(QStringLiteral("Mês dos proventos e descontos (arquivos 13 e 14)"));
    // Copies the index and not the text, so both combos must list the months in the same order.
    // Each call for this kind replaces a different month chosen before.
    ComboBoxMesImp->setCurrentIndex(ComboBoxMes->currentIndex());
    ComboBoxMesImp->show();
}

// Runs without testing the kind and takes the names and the folder exactly as typed, without
// trimming.
void TFrm_SelecaoRelatorios::lePainelSagres(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesArquivosTribunal &t = e.tribunal;
    // The arrays in the window and in the state must be equally long, since one index serves all
    // four.
    for (size_t i = 0; i < EditsSagres.size(); ++i) {
        t.ArquivosSagres[i] = EditsSagres[i]->text();
        t.CBoxSagres[i] = CBoxSagres[i]->isChecked();
    }
    t.MemoCaminhoSAGRES = MemoCaminhoSAGRES->text();
    t.rgSelecao = rgSelecao->currentIndex();
    t.Check_ERROS_Sagres = Check_ERROS_Sagres->isChecked();
    t.Check_AVISOS_Sagres = Check_AVISOS_Sagres->isChecked();
}
