// The selection window's option of the SIM tables' run, beside the SIM page (court code, budget version,
// entity kind, emission date and payroll type overrides): the folder of the court's nine tables.
#include "ui/selection/frm_selecao_relatorios.h"

#include "data/principal.h"
#include "files/sim/tabelas_sim.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void TFrm_SelecaoRelatorios::montaPainelTabelasSIM(QVBoxLayout *layout)
{
    PanelTabelasSIM = new QGroupBox(QStringLiteral("Tabelas do SIM"), this);
    PanelTabelasSIM->setObjectName(QStringLiteral("PanelTabelasSIM"));
    auto *f = new QFormLayout(PanelTabelasSIM);
    EditPastaTabelasSIM = new QLineEdit(PanelTabelasSIM);
    EditPastaTabelasSIM->setObjectName(QStringLiteral("EditPastaTabelasSIM"));
    f->addRow(QStringLiteral("Pasta das tabelas"), EditPastaTabelasSIM);
    layout->addWidget(PanelTabelasSIM);
    PanelTabelasSIM->hide(); // shown by its kind
}

void TFrm_SelecaoRelatorios::mostraPainelTabelasSIM()
{
    const bool tabelas = TipoRelatorio == QLatin1String(krd::files::kTabelasSimKind);
    PanelTabelasSIM->setVisible(tabelas);
    if (!tabelas)
        return;
    PanelSIM->setVisible(true);
    CarregaPadroesSIM();
    // The tables take the month chosen here.
    Label6->show();
    ComboBoxMes->show();
    // The court's tables live beside the installation's databases, not inside one of them.
    if (EditPastaTabelasSIM->text().isEmpty() && Frm_Principal && !Frm_Principal->PastaRaiz.isEmpty())
        EditPastaTabelasSIM->setText(
            QDir::toNativeSeparators(QDir(Frm_Principal->PastaRaiz).filePath(QStringLiteral("TABELAS_SIM"))));
}

void TFrm_SelecaoRelatorios::lePainelTabelasSIM(krd::selection::SelectionState &e) const
{
    e.sim.PastaTabelasSIM = QDir::fromNativeSeparators(EditPastaTabelasSIM->text().trimmed());
}
