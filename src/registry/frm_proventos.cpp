#include "registry/frm_proventos.h"

#include "data/dm.h"
#include "platform/dataset/datasource.h"
#include "platform/sql/query.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFrm_Proventos *Frm_Proventos = nullptr;

TFrm_Proventos::TFrm_Proventos(QWidget *owner) : TFrm_Grid(owner)
{
    setObjectName(QStringLiteral("Frm_Proventos"));
    setWindowTitle(QStringLiteral("Eventos"));
    LabelContrato->setText(QStringLiteral("Selecione o Evento"));
    CKCodigo = new QCheckBox(QStringLiteral("Por Código"), Panel1);
    CKCodigo->setObjectName(QStringLiteral("CKCodigo"));
    CKCodigo->setGeometry(290, 48, 90, 18);
    Frm_Proventos = this;

    connect(Edit1, &QLineEdit::textChanged, this, [this] { krd::runAction([this] { Edit1Change(); }); });
    connect(CKCodigo, &QCheckBox::clicked, this, [this] { krd::runAction([this] { CKCodigoClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
    connect(DBGrid1, &krd::DBGrid::dblClick, this, [this] { krd::runAction([this] { BitBtn1Click(); }); });
}

TFrm_Proventos::~TFrm_Proventos()
{
    // The catalogue goes back to its designed order and is closed, as every opener expects.
    if (DM) {
        DM->Qry_Proventos.closeIfActive();
        DM->Qry_Proventos.setIndexFieldNames(QString());
    }
    if (Frm_Proventos == this)
        Frm_Proventos = nullptr;
}

void TFrm_Proventos::showEvent(QShowEvent *event)
{
    TFrm_Grid::showEvent(event);
    if (!event->spontaneous())
        krd::runAction([this] { FormShow(); });
}

void TFrm_Proventos::FormShow()
{
    if (!DM)
        return;
    Ds_pesquisa->setDataSet(&DM->Qry_Proventos);
    DBGrid1->setDataSource(Ds_pesquisa);
    ordena();
    Edit1->setFocus();
}

void TFrm_Proventos::ordena()
{
    sql::Query &q = DM->Qry_Proventos;
    if (!q.active())
        q.open();
    q.setIndexFieldNames(CKCodigo->isChecked() ? QStringLiteral("CODIGO") : QStringLiteral("DESCRICAO"));
    Edit1->setMaxLength(CKCodigo->isChecked() ? 2 : 32767);
    q.first();
}

void TFrm_Proventos::Edit1Change()
{
    if (!DM || !DM->Qry_Proventos.active() || Edit1->text().isEmpty() || CBForma->currentIndex() != 0)
        return;
    DM->Qry_Proventos.locate(CKCodigo->isChecked() ? QStringLiteral("CODIGO") : QStringLiteral("DESCRICAO"),
                             Edit1->text(), ds::CaseInsensitive | ds::PartialKey);
}

void TFrm_Proventos::CKCodigoClick()
{
    Edit1->clear();
    Edit1->setFocus();
    if (DM)
        ordena();
}

void TFrm_Proventos::BitBtn1Click()
{
    if (!DM || !DM->Qry_Proventos.active() || DM->Qry_Proventos.recordCount() == 0)
        return;
    const sql::Query &q = DM->Qry_Proventos;
    if (QWidget *dono = parentWidget()) {
        auto *codigo = dono->findChild<QLineEdit *>(QStringLiteral("EditCodEvento"));
        auto *descricao = dono->findChild<QLineEdit *>(QStringLiteral("EditDescEvento"));
        if (codigo)
            codigo->setText(q.fieldByName(QStringLiteral("CODIGO"))->asString().trimmed());
        if (descricao)
            descricao->setText(q.fieldByName(QStringLiteral("DESCRICAO"))->asString().trimmed());
    }
    close();
}
