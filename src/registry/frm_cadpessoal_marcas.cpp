/*
 * Builds the marks page of the employee window and keeps its ticks and registration fields in step
 * with the OBS text, which is where they are stored. Reading goes from the OBS to the controls
 * through Check_Parametros; writing goes back through Gravar_Check_Parametros for the ticks and
 * poeMatricula for the registrations. Each direction would set off the other through the change
 * signals, so code that changes the controls or the OBS raises m_marcando meanwhile. An operator's
 * tick or choice of registration first puts the record into editing, since that step can reload
 * the fields.
 */
#include "registry/frm_cadpessoal_marcas.h"

#include "common/messages.h"
#include "data/principal.h"
#include "registry/frm_cadpessoal.h"
#include "registry/frm_manutleg.h"
#include "registry/localizar_registros.h"
#include "registry/rescisao_calculo.h"
#include "ui/base/dbcontrols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// These must match the text poeMatricula builds from "#MAT%1#", or a registration it writes would
// not be found again here.
const QString kMarcador2 = QStringLiteral("#MAT2#");
const QString kMarcador3 = QStringLiteral("#MAT3#");

// The registration written after a marker (8 characters), empty without the marker.
QString matriculaDoObs(const QString &obs, const QString &marcador)
{
    // With OBS "D/INSS#MAT2#1234     " and marker "#MAT2#", at is 6, the text is taken from
    // position 12 for 8 characters, and trimming leaves "1234". When fewer than 8 characters
    // remain, mid returns what there is.
    const qsizetype at = obs.indexOf(marcador);
    return at < 0 ? QString() : obs.mid(at + marcador.size(), 8).trimmed();
}

} // namespace

QStringList MarcasCadastro::itensMarcas()
{
    // The position of an item here is also its row in CheckListBox1 and its index in the flag
    // lists exchanged with krd::MarcasDoObs and krd::TextoMarcas, so all of them must follow this
    // one order.
    return {u("D/INSS - Desconta INSS"),
            u("D/IMP - Desconta previdência municipal"),
            u("R/INSS - Base de INSS na relação de gestantes"),
            u("#R/PREV# - Base de previdência na relação de gestantes"),
            u("N/PREV - Previdência não deduzida da base do IRRF"),
            u("D/IRAP - Dedução de aposentado na base do IRRF"),
            u("#N/TCM# - Não enviar ao Tribunal de Contas")};
}

MarcasCadastro::MarcasCadastro(TFrm_CadPessoal &janela) : QObject(&janela), m_janela(janela)
{
    setObjectName(QStringLiteral("MarcasCadastro"));
    QWidget *pagina = janela.TS_Parametros;
    auto *lay = qobject_cast<QGridLayout *>(pagina->layout());
    EditMarca = pagina->findChild<QLineEdit *>(QStringLiteral("EditMarca"));
    EditOBS = janela.editComposto(QStringLiteral("EditOBS"));
    const auto botao = [&](const char *nome, const char *texto, void (MarcasCadastro::*h)()) {
        auto *b = new QPushButton(u(texto), pagina);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, h);
        return b;
    };
    // Lays out one grid row: the label in column 0 and, in column 1, a box where the edit takes
    // the spare width before its two buttons.
    const auto linha = [&](int n, const char *rotulo, QWidget *edit, QPushButton *escolhe, QPushButton *limpa) {
        lay->addWidget(new QLabel(u(rotulo), pagina), n, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(edit, 1);
        h->addWidget(escolhe);
        h->addWidget(limpa);
        lay->addLayout(h, n, 1);
    };
    // The field already sits in the page's grid; it is taken out because linha places it again
    // inside a row box next to its buttons.
    if (EditMarca)
        lay->removeWidget(EditMarca);
    SBMarca = botao("SBMarca", "...", &MarcasCadastro::SBMarcaClick);
    SBCancelarMarca = botao("SBCancelarMarca", "Limpar", &MarcasCadastro::SBCancelarMarcaClick);
    linha(0, "Marca", EditMarca, SBMarca, SBCancelarMarca);
    SBMarca->setToolTip(u("Escolher a marca na legenda de funcionários"));
    EditMarca->installEventFilter(this);

    EditMAT2 = new QLineEdit(pagina);
    EditMAT2->setObjectName(QStringLiteral("EditMAT2"));
    EditMAT2->setReadOnly(true);
    SBMat2 = botao("SBMat2", "...", &MarcasCadastro::SBMat2Click);
    SBCancelarMat2 = botao("SBCancelarMat2", "Limpar", &MarcasCadastro::SBCancelarMat2Click);
    linha(1, "Matrícula 2", EditMAT2, SBMat2, SBCancelarMat2);
    EditMAT3 = new QLineEdit(pagina);
    EditMAT3->setObjectName(QStringLiteral("EditMAT3"));
    EditMAT3->setReadOnly(true);
    SBMat3 = botao("SBMat3", "...", &MarcasCadastro::SBMat3Click);
    SBCancelarMat3 = botao("SBCancelarMat3", "Limpar", &MarcasCadastro::SBCancelarMat3Click);
    linha(2, "Matrícula 3", EditMAT3, SBMat3, SBCancelarMat3);

    lay->addWidget(new QLabel(u("Marcas de cálculo"), pagina), 3, 0, Qt::AlignTop);
    CheckListBox1 = new QListWidget(pagina);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // The items are filled before itemChanged is connected below, so setting their first state
    // does not count as a tick by the operator.
    for (const QString &item : itensMarcas()) {
        auto *i = new QListWidgetItem(item, CheckListBox1);
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }
    lay->addWidget(CheckListBox1, 3, 1);
    lay->setRowStretch(1, 0);
    lay->setRowStretch(3, 1);
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *i) {
        // Only changes made by the operator go on; those made by Check_Parametros or by the
        // restore in CheckListBox1ClickCheck arrive with the flag raised.
        if (!m_marcando)
            CheckListBox1ClickCheck(CheckListBox1->row(i));
    });
    // The marks follow the OBS whenever the window shows it (selection, save, undo) and when the page shows.
    if (EditOBS)
        connect(EditOBS, &QLineEdit::textChanged, this, [this] {
            if (!m_marcando)
                Check_Parametros();
        });
    connect(janela.pc_CadPessoal, &QTabWidget::currentChanged, this, [this] {
        if (m_janela.pc_CadPessoal->currentWidget() == m_janela.TS_Parametros)
            Check_Parametros();
    });

    // The search returns nothing here: poeMatricula reads the chosen registration from EditMAT2 or
    // EditMAT3 once this call is back, so a replacement must fill the same field.
    escolheMatricula = [this](int tag) {
        TFrm_LocalizarFuncionario busca(&m_janela);
        busca.Tag = tag;
        busca.exec();
    };
    escolheMarca = [this] {
        TFrm_ManutLeg legenda(&m_janela);
        legenda.Tag = 1;
        legenda.move(m_janela.x(), m_janela.y() + 60);
        legenda.exec();
    };
    Check_Parametros();
}

void MarcasCadastro::Check_Parametros()
{
    const QString obs = EditOBS ? EditOBS->text() : QString();
    const QList<bool> marcados = krd::MarcasDoObs(itensMarcas(), obs);
    m_marcando = true;
    // value(i) gives false past the end of the list, so an item without a flag is shown unticked.
    // Each setCheckState that changes an item emits itemChanged, which would put the record into
    // editing if m_marcando were not raised.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(marcados.value(i) ? Qt::Checked : Qt::Unchecked);
    EditMAT2->setText(matriculaDoObs(obs, kMarcador2));
    EditMAT3->setText(matriculaDoObs(obs, kMarcador3));
    m_marcando = false;
}

void MarcasCadastro::Gravar_Check_Parametros()
{
    if (!EditOBS)
        return;
    QList<bool> marcados;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        marcados << (CheckListBox1->item(i)->checkState() == Qt::Checked);
    // What is not a mark (the registrations' markers, other text) stays after the marks.
    QString resto = EditOBS->text();
    // Takes out every occurrence of each known code, ticked or not, so that the ticked ones can be
    // written once in front and an unticked one disappears. From "D/INSS#MAT2#1234", resto becomes
    // "#MAT2#1234".
    for (const QString &item : itensMarcas())
        resto.remove(krd::CodigoMarca(item));
    m_marcando = true;
    // Trimming may cut the padding of a registration at the end of the text; matriculaDoObs still
    // reads it, as it accepts fewer than 8 characters.
    EditOBS->setText(krd::TextoMarcas(itensMarcas(), marcados) + resto.trimmed());
    m_marcando = false;
}

void MarcasCadastro::entraEdicao()
{
    if (Frm_Principal)
        Frm_Principal->VerificaEdicao();
    if (!m_janela.Ds_PessoalMes.dataSet())
        return;
    const ds::DataSet &p = *m_janela.Ds_PessoalMes.dataSet();
    // A record already being edited or inserted is left as it is, and an empty name is taken as no
    // servant shown, so editing is not started for it.
    const bool editando = p.state() == ds::State::Edit || p.state() == ds::State::Insert;
    if (!editando && !m_janela.DBEditNOME->text().trimmed().isEmpty())
        m_janela.Bt_AlterarClick();
}

void MarcasCadastro::CheckListBox1ClickCheck(int)
{
    // itemChanged comes after the item has changed, so these states already include the operator's
    // new tick. They are copied now because the reload can change the OBS, and Check_Parametros
    // would then set the list from the stored text.
    QList<Qt::CheckState> estados;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        estados << CheckListBox1->item(i)->checkState();
    entraEdicao(); // reads the record again: the operator's ticks are put back afterwards
    m_marcando = true;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(estados[i]);
    m_marcando = false;
    Gravar_Check_Parametros();
}

bool MarcasCadastro::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditMarca && e->type() == QEvent::KeyPress) {
        // Keys that carry no text, such as the arrows, have size 0 and pass. Returning true
        // swallows the key before the field sees it.
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (t.size() == 1 && krd::CaracterRecusadoMarca(t.at(0)))
            return true; // EditMarcaKeyPress: refused
    }
    return false;
}

void MarcasCadastro::SBMarcaClick()
{
    if (escolheMarca)
        escolheMarca();
}

void MarcasCadastro::SBCancelarMarcaClick()
{
    EditMarca->clear();
}

void MarcasCadastro::poeMatricula(int numero)
{
    QLineEdit *edit = numero == 2 ? EditMAT2 : EditMAT3;
    const QString anterior = edit->text();
    // The field is emptied before the search so that an empty field afterwards can only mean that
    // nothing was chosen; the old text is then put back.
    edit->clear();
    if (escolheMatricula)
        escolheMatricula(numero == 2 ? 6 : 7);
    const QString escolhida = edit->text().trimmed();
    if (escolhida.isEmpty()) {
        edit->setText(anterior); // nothing chosen
        return;
    }
    if (const auto recusa = krd::RecusaMatricula(numero, escolhida, m_janela.ed_MATRICULA->text().trimmed(),
                                                 EditMAT2->text().trimmed())) {
        krd::Mensagem(6, *recusa);
        edit->clear();
        return;
    }
    // The marker goes into the OBS with the registration and a separator (15 characters).
    if (EditOBS) {
        m_marcando = true;
        // The previous marker of this number is removed before the new one is added at the end.
        // For number 2 and "1234" the addition is "#MAT2#", "1234" padded to 8 characters and a
        // space: 6 + 8 + 1 = 15. Longer registrations are cut to 8, the length matriculaDoObs
        // reads.
        const QString obs = krd::RemoveMarcadorMatricula(EditOBS->text(), numero);
        EditOBS->setText(obs.trimmed() + QStringLiteral("#MAT%1#").arg(numero) + escolhida.leftJustified(8, ' ', true) +
                         QLatin1Char(' '));
        m_marcando = false;
    }
}

void MarcasCadastro::SBMat2Click()
{
    // Editing starts before the choice, because a reload of the record afterwards could replace
    // the registration just chosen.
    entraEdicao();
    poeMatricula(2);
}

void MarcasCadastro::SBMat3Click()
{
    entraEdicao();
    poeMatricula(3);
}

void MarcasCadastro::SBCancelarMat2Click()
{
    // The field is cleared directly because the raised flag keeps the OBS change below from
    // refreshing it through Check_Parametros.
    EditMAT2->clear();
    if (EditOBS) {
        m_marcando = true;
        EditOBS->setText(krd::RemoveMarcadorMatricula(EditOBS->text(), 2));
        m_marcando = false;
    }
}

void MarcasCadastro::SBCancelarMat3Click()
{
    EditMAT3->clear();
    if (EditOBS) {
        m_marcando = true;
        EditOBS->setText(krd::RemoveMarcadorMatricula(EditOBS->text(), 3));
        m_marcando = false;
    }
}

namespace krd {
void LigaMarcas(TFrm_CadPessoal &janela)
{
    // The window is the parent of the new object and deletes it, so no pointer is kept here.
    new MarcasCadastro(janela);
}
} // namespace krd
