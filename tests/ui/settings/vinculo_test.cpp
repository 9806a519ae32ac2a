#include "ui/settings/frm_vinculo.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace krd;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "uisettings_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// An opener with the edits the picker writes into, named like the real windows.
class Dono : public QWidget {
    Q_OBJECT
public:
    explicit Dono(const QString &nome, const QStringList &edits)
    {
        setObjectName(nome);
        for (const QString &e : edits) {
            auto *edit = new QLineEdit(this);
            edit->setObjectName(e);
        }
    }
    QLineEdit *edit(const QString &nome) const { return findChild<QLineEdit *>(nome); }
    Q_INVOKABLE void VerificarPes() { ++verificacoes; }
    int verificacoes = 0;
};

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        Frm_Principal = &principal;
        principal.ListaVinculos = {"CLT",        "EFETIVO",    "COMISSIONADO",
                                   "CONTRATADO", "APOSENTADO", "PENSIONISTA",
                                   "AGENTE",     "",           "TEMPORARIO"};
    }
    void TearDown() override
    {
        delete Frm_Vinculo;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Frm_Principal = nullptr;
    }
    // Opens the picker for `dono` as its openers do.
    TFrm_Vinculo *abre(QWidget *dono, int tag, const QString &chave,
                       const QMap<QString, QString> &listas = {})
    {
        TFrm_Vinculo *p = TFrm_Vinculo::instancia(dono);
        p->Tag = tag;
        p->ListasOutrasCategorias = listas;
        p->ChaveCategoria = chave;
        p->mostra();
        return p;
    }
    // The operator ticks bond n.
    static void marca(TFrm_Vinculo *p, int bond)
    {
        p->CheckListBox1->item(bond - 1)->setCheckState(Qt::Checked);
    }
    static bool marcado(TFrm_Vinculo *p, int bond)
    {
        return p->CheckListBox1->item(bond - 1)->checkState() == Qt::Checked;
    }

    struct Aplicacao {
        Aplicacao() { ensureApp(); }
    } aplicacao; // before any widget member
    TPrincipal principal;
    ScriptedMessages msgs;
    Dono configuracao{
        QStringLiteral("Frm_ConfImpressao"),
        {"ed_ATIVO", "Ed_Celetista", "Ed_CelatistaManad", "EditEfetivo_Econtas", "Ed_DemaisAg"}};
};

} // namespace

TEST_F(Picker, ListsTheNineBondsWithTheirNames)
{
    TFrm_Vinculo *p = abre(&configuracao, 21, QStringLiteral("GA"));
    ASSERT_EQ(p->CheckListBox1->count(), 9);
    EXPECT_EQ(p->CheckListBox1->item(0)->text(), QStringLiteral("1 - CLT"));
    EXPECT_EQ(p->CheckListBox1->item(7)->text(), QStringLiteral("8 - Não utilizado"));

    // The entity register wins over the main window's list.
    QTemporaryDir dir;
    QList<xbase::FieldDef> campos{{QStringLiteral("CODIGO"), xbase::FieldType::Character, 2, 0}};
    for (int n = 1; n <= 9; ++n)
        campos.append({QStringLiteral("NOMEVINC%1").arg(n), xbase::FieldType::Character, 20, 0});
    {
        auto t = xbase::Table::create(dir.filePath(QStringLiteral("KRDD9903.DBF")), campos);
        t->append(
            {QStringLiteral("01"), QStringLiteral("ESTATUTÁRIO"), QString(), QStringLiteral("CELETISTA")});
    }
    principal.setPastaDados(dir.path());
    p->FormShow();
    EXPECT_EQ(p->CheckListBox1->item(0)->text(), QStringLiteral("1 - ESTATUTÁRIO"));
    EXPECT_EQ(p->CheckListBox1->item(1)->text(), QStringLiteral("2 - Não utilizado"));
    EXPECT_EQ(p->CheckListBox1->item(2)->text(), QStringLiteral("3 - CELETISTA"));
}

TEST_F(Picker, RefusesABondOfAnotherCategoryOfTheFamily)
{
    struct Caso {
        int tag;
        QString chave;
        QMap<QString, QString> listas;
        int bond;
        QString recusa; // "" when accepted
    };
    const Caso casos[] = {
        {21, "GA", {{"PENSIONISTA", "2#########"}, {"INATIVO", "2#########"}}, 2, "PENSIONISTA"},
        {21, "GA", {{"PENSIONISTA", "2#########"}}, 1, ""},
        {21, "GA", {{"ATIVO", "1#########"}}, 1, ""}, // its own list is not searched
        {23, "GI", {{"ATIVO", " #3########"}}, 3, "ATIVO"},
        {25, "CALC_ATU_C", {{"M. ELETIVO", "4#########"}}, 4, "M. ELETIVO"},
        {28, "A", {{"TEMP. S/VÍNCULO", "7#########"}}, 7, "TEMP. S/VÍNCULO"},
        {29, "C", {{"COMISSIONADO", "7#########"}}, 7, ""},
        {34, "GFIP_CEL", {{"PRESTADOR", "3#########"}}, 3, "PRESTADOR"},
        // A bond the edited category already holds can be ticked again (its list would be lost otherwise).
        {34, "GFIP_CEL", {{"CELETISTA", "1#########"}}, 1, ""},
        {34, "GFIP_DEMAIS", {{"CELETISTA", "1#########"}}, 1, "CELETISTA"},
        {36, "MANAD_COMISSIONADO", {{"CELETISTA", "4#########"}}, 4, "EFETIVO CELETISTA"},
        {36, "MANAD_COMISSIONADO", {{"EFETIVO", "5#########"}}, 5, "EFETIVO ESTATUTARIO"},
        {37, "RAIS_CEL", {{"ESTATUTARIO PREV. MUN.", "6#########"}}, 6, "ESTATUTARIO PREV. MUN."},
        {0, "I", {{"ATIVO", "1#########"}}, 1, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 bond %3").arg(c.tag).arg(c.chave).arg(c.bond).toStdString());
        msgs.clear();
        TFrm_Vinculo *p = abre(&configuracao, c.tag, c.chave, c.listas);
        p->FormShow();
        marca(p, c.bond);
        if (c.recusa.isEmpty()) {
            EXPECT_TRUE(msgs.log().isEmpty());
            EXPECT_TRUE(marcado(p, c.bond));
        } else {
            EXPECT_EQ(msgs.log(),
                      (QList<ScriptedMessages::Entry>{
                          {3, QStringLiteral("Este VÍNCULO Já foi utilizado para o ") + c.recusa}}));
            EXPECT_FALSE(marcado(p, c.bond));
        }
    }
}

TEST_F(Picker, UnusedBondsAndTheOneBondFamily)
{
    TFrm_Vinculo *p = abre(&configuracao, 35, QString());
    marca(p, 8);
    EXPECT_FALSE(marcado(p, 8));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("Este VÍNCULO não pode ser utilizado")});

    msgs.clear();
    marca(p, 1);
    marca(p, 3);
    EXPECT_TRUE(marcado(p, 1));
    EXPECT_FALSE(marcado(p, 3));
    EXPECT_EQ(msgs.log(),
              (QList<ScriptedMessages::Entry>{{3, QStringLiteral("Já existe um VÍNCULO selecionado")}}));
}

TEST_F(Picker, ChoosingWritesTheTickedBondsInListOrder)
{
    configuracao.edit("Ed_Celetista")->setText(QStringLiteral("9"));
    TFrm_Vinculo *p = abre(&configuracao, 34, QStringLiteral("GFIP_CEL"));
    marca(p, 3);
    marca(p, 1);
    p->CheckListBox1->setFocus();
    p->BitBtn1->click();
    EXPECT_EQ(configuracao.edit("Ed_Celetista")->text(), QStringLiteral("13"));
    EXPECT_EQ(Frm_Vinculo, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Nothing ticked empties the edit; key "V" writes the eContas efetivo list.
    configuracao.edit("EditEfetivo_Econtas")->setText(QStringLiteral("45"));
    p = abre(&configuracao, 0, QStringLiteral("V"));
    p->BitBtn1Click();
    EXPECT_EQ(configuracao.edit("EditEfetivo_Econtas")->text(), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // All nine: refused, the picker stays open and nothing is written.
    configuracao.edit("ed_ATIVO")->setText(QStringLiteral("1"));
    p = abre(&configuracao, 0, QStringLiteral("GA"));
    for (int i = 0; i < 9; ++i)
        p->CheckListBox1->item(i)->setCheckState(Qt::Checked); // bond 8 is unused: ticked by code below
    p->CheckListBox1->blockSignals(true);
    p->CheckListBox1->item(7)->setCheckState(Qt::Checked);
    p->CheckListBox1->blockSignals(false);
    msgs.clear();
    p->BitBtn1->click();
    EXPECT_EQ(msgs.log(),
              (QList<ScriptedMessages::Entry>{{3, QStringLiteral("Todos os Ítens estão Selecionados")}}));
    EXPECT_EQ(Frm_Vinculo, p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(configuracao.edit("ed_ATIVO")->text(), QStringLiteral("1"));
}

TEST_F(Picker, ClosingWindowAndSelectionWindowOpeners)
{
    Dono folha(QStringLiteral("Frm_Folha"), {"EditVinculo", "ed_INATIVO"});
    TFrm_Vinculo *p = abre(&folha, 0, QStringLiteral("I"));
    marca(p, 4);
    p->BitBtn1Click();
    EXPECT_EQ(folha.edit("EditVinculo")->text(), QStringLiteral("4"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Dono selecao(QStringLiteral("Frm_SelecaoRelatorios"), {"EditVinculo"});
    selecao.setProperty("VinculoFiltroAnterior", QStringLiteral("7"));
    selecao.edit("EditVinculo")->setText(QStringLiteral("25"));
    p = abre(&selecao, 0, QString());
    for (int b = 1; b <= 9; ++b)
        EXPECT_EQ(marcado(p, b), b == 2 || b == 5) << b;
    EXPECT_TRUE(msgs.log().isEmpty()); // ticking by code runs no check
    p->BitBtn2Click();
    EXPECT_EQ(selecao.edit("EditVinculo")->text(), QStringLiteral("7"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    p = abre(&selecao, 0, QString());
    marca(p, 9);
    p->BitBtn1Click();
    EXPECT_EQ(selecao.edit("EditVinculo")->text(), QStringLiteral("79"));
    EXPECT_EQ(selecao.verificacoes, 1);
}

#include "vinculo_test.moc"
