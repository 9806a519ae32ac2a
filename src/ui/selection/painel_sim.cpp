// The selection window's SIM page: besides the generation's options, the import of SIM files into the line
// store and the folder that receives copies of the finished files.
#include "ui/selection/frm_selecao_relatorios.h"

#include "ui/base/run_action.h"
#include "ui/selection/frm_caminho_arquivo.h"
#include "ui/selection/frm_importacao_sim.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

void TFrm_SelecaoRelatorios::montaBotoesSIM(QFormLayout *form)
{
    Bt_ImportarSIM = new QPushButton(QStringLiteral("Importar Arquivos do SIM..."), PanelSIM);
    Bt_ImportarSIM->setObjectName(QStringLiteral("Bt_ImportarSIM"));
    Bt_CaminhoArquivoSIM = new QPushButton(QStringLiteral("Pasta de Cópia dos Arquivos..."), PanelSIM);
    Bt_CaminhoArquivoSIM->setObjectName(QStringLiteral("Bt_CaminhoArquivoSIM"));
    auto *linha = new QHBoxLayout;
    linha->addWidget(Bt_ImportarSIM);
    linha->addWidget(Bt_CaminhoArquivoSIM);
    linha->addStretch();
    form->addRow(QString(), linha);
    connect(Bt_ImportarSIM, &QPushButton::clicked, this, [this] {
        krd::runAction([this] {
            TFrm_ImportacaoSIM importacao(
                this, EditCodMunicipio->text(),
                [this](const QString &texto, int modo, int valor) { InteracaoVisual(texto, modo, valor); });
            importacao.exec();
        });
    });
    connect(Bt_CaminhoArquivoSIM, &QPushButton::clicked, this, [this] {
        TFrm_CaminhoArquivo caminho(this);
        caminho.exec();
    });
}
