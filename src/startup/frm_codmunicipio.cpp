#include "startup/frm_codmunicipio.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_CodMunicipio::TFrm_CodMunicipio(QString &codigoMunicipio, QWidget *parent)
    : QDialog(parent), m_codigo(codigoMunicipio)
{
    setObjectName(QStringLiteral("Frm_CodMunicipio"));
    setWindowTitle(QStringLiteral("Código do Município"));
    setModal(true);
    MaskEditCodMunicipio = new QLineEdit(this);
    MaskEditCodMunicipio->setObjectName(QStringLiteral("MaskEditCodMunicipio"));
    MaskEditCodMunicipio->setInputMask(QStringLiteral("9999"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Sair1 = new QAction(QStringLiteral("Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(Sair1);

    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Código do Município"), this));
    linha->addWidget(MaskEditCodMunicipio);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(linha);
    tudo->addWidget(BitBtn1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    // Enter in the code presses OK.
    connect(MaskEditCodMunicipio, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    connect(Sair1, &QAction::triggered, this, &QDialog::reject);
}

void TFrm_CodMunicipio::done(int resultado)
{
    m_codigo = MaskEditCodMunicipio->text().trimmed();
    QDialog::done(resultado);
}
