/*
 * Works the position window as an operator would, by setting its edits and calling its click and
 * exit handlers directly, on a demo month made afresh for each test. Three things are compared:
 * the state of the controls, the logged messages, and the rows that reached the DBF files. Those
 * rows are read by a separate Python process, so the program's own reader does not judge what the
 * window wrote. Starting data is set by SQL, which has to run before the window loads the row
 * concerned. Messages pile up until cleared, so the log is cleared between steps that expect an
 * exact list.
 */
#include "cadastro_fixture.h"

#include "registry/frm_cadcargos.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include "common/cp1252.h"
#include "platform/xbase/table.h"
#include "registry/frm_manutleg.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using cadastrotest::DemoCadastro;

namespace {

class CadCargos : public DemoCadastro {
protected:
    void SetUp() override
    {
        DemoCadastro::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this test the
        // window would be built with the data modules missing.
        if (HasFatalFailure())
            return;
        janela = std::make_unique<TFrm_CadCargos>();
        janela->FormShow();
    }
    void TearDown() override
    {
        // Has to come first: left to the fixture's destructor, the window would outlive the data
        // modules, which the base TearDown releases.
        janela.reset();
        DemoCadastro::TearDown();
    }
    void sql(const QString &texto) { DM->DB_KRD.exec(texto); }
    QString cargos() const { return tabelaMes("05"); }
    void mostra(const QString &codigo)
    {
        janela->ed_CODIGO->setText(codigo);
        janela->ed_CODIGOKeyPressEnter();
    }
    // Writes to the dataset behind the window, not to a control. The tests call it after
    // Bt_NovoClick or Bt_AlterarClick, when the record is open for changes.
    void campo(const char *nome, const QVariant &valor)
    {
        DM_Cad->ApolloTabCargosDOS.fieldByName(QLatin1String(nome))->setValue(valor);
    }
    QStringList kinds() const
    {
        QStringList l;
        for (const auto &e : mensagens.log())
            l << QString::number(e.kind) + QLatin1Char(':') + e.text;
        return l;
    }

    std::unique_ptr<TFrm_CadCargos> janela;
};

TEST_F(CadCargos, ANewPositionIsProposedTheCodeAfterTheGreatest)
{
    struct Caso {
        const char *manter; // codes kept in table 05
        const char *proposta;
    } const casos[] = {{"'007', '012'", "013"}, {"", "001"}};
    for (const Caso &c : casos) {
        janela->Bt_RetornarClick();
        // An empty IN () is not valid SQL, so for no codes the list becomes (''), which matches no
        // position and lets the DELETE take them all.
        sql("DELETE FROM \"" + cargos() + "\" C WHERE CODIGO NOT IN (" +
            (QString::fromLatin1(c.manter).isEmpty() ? QStringLiteral("''") : QString::fromLatin1(c.manter)) +
            ")");
        // The greatest code counts, not the first gap: with 007 and 012 left the proposal is 013,
        // though 008 is free. An empty table starts at 001.
        janela->Bt_NovoClick();
        EXPECT_EQ(janela->ed_CODIGO->text(), QLatin1String(c.proposta)) << c.manter;
        janela->Bt_CancelarClick();
    }
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadCargos, ANewPositionIsSavedWithItsRemarkMarkAndCourtRow)
{
    janela->Bt_NovoClick();
    ASSERT_EQ(janela->ed_CODIGO->text(), "014"); // the demo has positions 001-013
    campo("CARGO", QStringLiteral("FISCAL DE TRIBUTOS"));
    campo("CBO", QStringLiteral("514320"));
    janela->EditOBS->setText("abc");
    janela->EditMarca->setText("A");
    janela->Bt_GravarClick();
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
    EXPECT_FALSE(janela->Bt_Gravar->isEnabled());
    EXPECT_TRUE(janela->Bt_Alterar->isEnabled());

    // OBS holds two values: the remark in the first 99 characters and the mark at character 100.
    // Here 3 letters, 96 spaces and the A make 100.
    EXPECT_EQ(linhaDbf(cargos(), {"CODIGO", "CARGO", "CBO", "OBS"}, "014"),
              "014|FISCAL DE TRIBUTOS|514320|abc" + QString(96, ' ') + "A");
    EXPECT_EQ(linhaDbf("KRDW9905.DBF", {"CODIGO", "STATUS"}, "014"), "014|1");
    // The list is rebuilt in code order, description to 38 characters and then the code.
    ASSERT_GT(janela->Combo_CARGO->count(), 0);
    // 014 is the greatest code and so the last item: 18 characters of description, 20 spaces of
    // filling, then the code.
    EXPECT_EQ(janela->Combo_CARGO->itemText(janela->Combo_CARGO->count() - 1),
              QStringLiteral("FISCAL DE TRIBUTOS").leftJustified(38) + "014");

    // A second position with the same code is refused before anything is written.
    janela->Bt_RetornarClick();
    janela->Bt_NovoClick();
    janela->ed_CODIGO->setText("014");
    campo("CARGO", QStringLiteral("OUTRO"));
    campo("CBO", QStringLiteral("514320"));
    krd::runAction([&] { janela->ed_CODIGOExit(); });
    EXPECT_EQ(kinds().value(0), "6:Existe Cargo com o código especificado 014-FISCAL DE TRIBUTOS");
    mensagens.clear();
    EXPECT_FALSE(krd::runAction([&] { janela->Bt_GravarClick(); })); // a silent abort ends the save
    // Gravar looks for the duplicate itself, with its own wording and kind, so the code is refused
    // even after the exit handler's abort has been absorbed.
    EXPECT_EQ(kinds(), QStringList{"4:Cargo já cadastrado!!"});
    janela->Bt_CancelarClick();
    EXPECT_EQ(leDbf(cargos(), {"CODIGO"}).count("014"), 1);
}

TEST_F(CadCargos, TypingACodeShowsThePositionAndItsRemarkComesBack)
{
    mostra("7");
    EXPECT_EQ(janela->ed_CODIGO->text(), "007");
    EXPECT_EQ(DM_Cad->ApolloTabCargosDOS.fieldByName("CODIGO")->asString(), "007");
    EXPECT_TRUE(janela->Bt_Alterar->isEnabled());
    EXPECT_FALSE(janela->ed_CODIGO->isEnabled()); // the selection controls wait for Retornar

    janela->Bt_AlterarClick();
    janela->EditOBS->setText("abc");
    janela->EditMarca->setText("A");
    janela->Bt_GravarClick();
    janela->Bt_RetornarClick();
    // Retornar has emptied the edit, so the text compared below must have been loaded again from
    // the stored OBS.
    EXPECT_EQ(janela->EditOBS->text(), "");
    mostra("007");
    EXPECT_EQ(janela->EditOBS->text(), "abc");
    EXPECT_EQ(janela->EditMarca->text(), "A");

    janela->Bt_RetornarClick();
    mostra("099");
    EXPECT_EQ(kinds(), QStringList{"3:Cargo não Encontrado! Tente Novamente!"});
}

TEST_F(CadCargos, CodeZeroAndLettersAreRefusedForANewPosition)
{
    janela->Bt_NovoClick();
    janela->ed_CODIGO->setText("000");
    janela->ed_CODIGOExit();
    EXPECT_EQ(kinds(), QStringList{"6:Código inválido!!! não é permitido código \"000\""});
    mensagens.clear();
    janela->ed_CODIGO->setText("00");
    janela->ed_CODIGOExit();
    EXPECT_EQ(kinds(), QStringList{"6:Código inválido!!! não é permitido código \"000\""});
    mensagens.clear();
    janela->ed_CODIGO->setText("7");
    // Code zero returns normally after its message, but a code in use aborts the exit, so this
    // call goes through runAction. The 7 is compared as 007.
    EXPECT_FALSE(krd::runAction([&] { janela->ed_CODIGOExit(); }));
    EXPECT_EQ(kinds(), QStringList{"6:Existe Cargo com o código especificado 007-VIGIA"});
    janela->Bt_CancelarClick();
}

TEST_F(CadCargos, TheAdjustmentRaisesTheSalaryOnSaving)
{
    sql("UPDATE \"" + cargos() + "\" SET SALARIO = 1000 WHERE CODIGO = '002'");
    mostra("002");
    janela->Bt_AlterarClick();
    janela->EditAjuste->setText("10");
    janela->Bt_GravarClick();
    // The adjustment is a percentage: 1000 plus 10% is 1100. Python prints the number as a float,
    // hence the .0.
    EXPECT_EQ(linhaDbf(cargos(), {"CODIGO", "SALARIO"}, "002"), "002|1100.0");
    // The save empties the edit; were the 10 still there, the next save would raise 1100 to 1210.
    EXPECT_EQ(janela->EditAjuste->text(), "");
    janela->Bt_AlterarClick();
    janela->Bt_GravarClick(); // no adjustment: the salary stays
    EXPECT_EQ(linhaDbf(cargos(), {"CODIGO", "SALARIO"}, "002"), "002|1100.0");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

// A position another workstation is changing: Alterar says so and the window stays as it was, so Gravar
// cannot be clicked over a record that is not being edited; once the other one is done, Alterar works.
TEST_F(CadCargos, APositionHeldByAnotherWorkstationLeavesTheWindowAsItWas)
{
    mostra("006");
    // A second table object on the same file plays the other workstation; its record lock is taken
    // outside the window's dataset.
    auto outra = xbase::Table::open(caminho(cargos()));
    const QList<int> r = outra->find({outra->fieldIndex(QStringLiteral("CODIGO"))}, {QStringLiteral("006")});
    ASSERT_EQ(r.size(), 1);
    outra->lockRecord(r.first());
    mensagens.clear();
    EXPECT_FALSE(krd::runAction([&] { janela->Bt_AlterarClick(); }));
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log()[0].text.contains(QStringLiteral("outra estação"))) << kinds().join("\n").toStdString();
    // Dataset and buttons are checked together: with Gravar enabled while the dataset is in
    // Browse, a save would have no open record to write.
    EXPECT_EQ(DM_Cad->ApolloTabCargosDOS.state(), ds::State::Browse);
    EXPECT_FALSE(janela->Bt_Gravar->isEnabled());
    EXPECT_FALSE(janela->Bt_Cancelar->isEnabled());
    EXPECT_TRUE(janela->Bt_Alterar->isEnabled());
    EXPECT_TRUE(janela->Bt_Novo->isEnabled());

    outra->unlockRecord(r.first());
    mensagens.clear();
    janela->Bt_AlterarClick();
    EXPECT_TRUE(janela->Bt_Gravar->isEnabled());
    campo("SALARIO", 700);
    janela->Bt_GravarClick();
    EXPECT_EQ(linhaDbf(cargos(), {"CODIGO", "SALARIO"}, "006"), "006|700.0");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadCargos, CourtFlagsFollowTcmDados)
{
    sql("UPDATE \"KRDW9905.DBF\" SET TCMDADOS = 'B C ' WHERE CODIGO = '003'");
    mostra("003");
    // TCMDADOS holds one letter per flag, by position, and the combo index is the letter counted
    // from A = 0. In 'B C ' the B gives 1, the C gives 2 and the blanks give -1, nothing selected.
    EXPECT_EQ(janela->Combo_FLAG1->currentIndex(), 1);
    EXPECT_EQ(janela->Combo_FLAG2->currentIndex(), -1);
    EXPECT_EQ(janela->Combo_FLAG3->currentIndex(), 2);
    EXPECT_EQ(janela->Combo_FLAG4->currentIndex(), -1);
    EXPECT_EQ(janela->Combo_FLAG4_CE->currentIndex(), -1);

    janela->Bt_AlterarClick();
    janela->Combo_FLAG2->setCurrentIndex(3);
    janela->Combo_FLAG4_CE->setCurrentIndex(25); // the demo entity is of "CE": flag 4 comes from its page
    janela->Bt_GravarClick();
    // Index 3 writes D at the second place and 25 writes Z at the fourth; the untouched B and C
    // keep their places.
    EXPECT_EQ(linhaDbf("KRDW9905.DBF", {"CODIGO", "TCMDADOS"}, "003"), "003|BDCZ");

    // Cancelling a change puts the flags back as stored.
    janela->Bt_AlterarClick();
    janela->Combo_FLAG1->setCurrentIndex(5);
    janela->Bt_CancelarClick();
    EXPECT_EQ(janela->Combo_FLAG1->currentIndex(), 1);
    EXPECT_EQ(linhaDbf("KRDW9905.DBF", {"CODIGO", "TCMDADOS"}, "003"), "003|BDCZ");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadCargos, TheCboMustExistInTheOccupationTable)
{
    mostra("001");
    janela->Bt_AlterarClick();
    janela->DBEdit2->setText("999999");
    EXPECT_FALSE(krd::runAction([&] { janela->DBEdit2Exit(); }));
    EXPECT_EQ(kinds(), QStringList{"4:CBO <999999>  não encontrado"});
    mensagens.clear();
    janela->DBEdit2->setText("514320");
    janela->DBEdit2Exit();
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
    janela->Bt_CancelarClick();
    // Only checked while a position is being changed or entered.
    janela->DBEdit2->setText("999999");
    janela->DBEdit2Exit();
    EXPECT_TRUE(mensagens.log().isEmpty());
}

TEST_F(CadCargos, TheRemarkImportFillsCourtDataFromTheTags)
{
    // Two paths are prepared: 003 loses its court row, so the import has to create it, while 005
    // keeps a row that is partly filled.
    sql("UPDATE \"" + cargos() +
        "\" SET OBS = 'TIPO=20 VAG=003 LEI=0000001234 DLEI=15032005' WHERE CODIGO = '003'");
    sql("DELETE FROM \"KRDW9905.DBF\" K WHERE CODIGO = '003'");
    // An existing court row keeps what it has and only gets what is missing.
    sql("UPDATE \"" + cargos() +
        "\" SET OBS = 'TIPO=10 VAG=010 NATO=AT00000001 DATO=01022003' WHERE CODIGO = '005'");
    sql("UPDATE \"KRDW9905.DBF\" SET TIPOCARGO = 'E', LEICRIA = 'L-77', NUMVAGAS = NULL, DATCRIA = NULL, "
        "TIPCRIA = '' WHERE CODIGO = '005'");
    // The answer is queued before the click because the question is asked inside the handler.
    mensagens.answer(krd::mrYes);
    janela->ObservaoEContas1Click();
    EXPECT_EQ(kinds(), QStringList({"1:Deseja Processar Dados/Observação?",
                                    "3:Processamento de Dados/Observação Concluído!!!"}));
    const QStringList colunas = {"CODIGO", "TIPOCARGO", "NUMVAGAS", "LEICRIA", "DATCRIA", "TIPCRIA"};
    // TIPO=20 becomes type B, VAG=003 the number 3 and DLEI=15032005, read as ddmmyyyy,
    // 15/03/2005. LEI keeps its leading zeros.
    EXPECT_EQ(linhaDbf("KRDW9905.DBF", colunas, "003"), "003|B|3|0000001234|15/03/2005|1");
    // The stored E and L-77 win over TIPO=10 and NATO. The empty columns are filled: VAG=010 gives
    // 10 and DATO=01022003 gives 01/02/2003.
    EXPECT_EQ(linhaDbf("KRDW9905.DBF", colunas, "005"), "005|E|10|L-77|01/02/2003|1");
}

TEST_F(CadCargos, TheRemarkImportStopsAtTheFirstInvalidRemark)
{
    // The cases show the order of the checks: abc has neither date nor type and is reported for
    // the date, and a bad type is reported once the date is good. The third case passes both and
    // fails on VAG=X1.
    struct Caso {
        const char *obs;
        const char *mensagem;
    } const casos[] = {
        {"abc", "6:Data da Lei Inválida!!!"},
        {"TIPO=AB DLEI=15032005", "6:Tipo do Cargo Inválido!!!"},
        {"TIPO=20 VAG=X1 DLEI=15032005", "6:Número de Vagas Inválido!!!"},
    };
    // This remark has no VAG and is still valid, so a missing number is accepted where a malformed
    // one is not. TIPO=31 gives type C.
    sql("UPDATE \"" + cargos() + "\" SET OBS = 'TIPO=31 DATO=01012001' WHERE CODIGO = '002'");
    sql("DELETE FROM \"KRDW9905.DBF\" K WHERE CODIGO IN ('002', '004')");
    for (const Caso &c : casos) {
        mensagens.clear();
        sql("UPDATE \"" + cargos() + "\" SET OBS = '" + QString::fromLatin1(c.obs) +
            "' WHERE CODIGO = '004'");
        mensagens.answer(krd::mrYes);
        janela->ObservaoEContas1Click();
        EXPECT_EQ(kinds(),
                  QStringList({"1:Deseja Processar Dados/Observação?", QString::fromUtf8(c.mensagem)}))
            << c.obs;
        // The position before it keeps its court data; the invalid one gets none.
        EXPECT_EQ(linhaDbf("KRDW9905.DBF", {"CODIGO", "TIPOCARGO"}, "002"), "002|C") << c.obs;
        EXPECT_EQ(linhaDbf("KRDW9905.DBF", {"CODIGO"}, "004"), "") << c.obs;
    }
    // No stops it.
    mensagens.clear();
    mensagens.answer(krd::mrNo);
    janela->ObservaoEContas1Click();
    EXPECT_EQ(mensagens.log().size(), 1);
}

TEST_F(CadCargos, TheMarkIsPickedFromThePositionsLegend)
{
    QFile leg(caminho(QStringLiteral("KRDD9999.LEG")));
    ASSERT_TRUE(leg.open(QIODevice::WriteOnly));
    leg.write(krd::toCp1252(
        QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = Efetivos\r\n K = Contratados\r\n FIM\r\n"
                       " >>>> LEGENDA DE LOTAÇÕES <<<\r\n FIM\r\n"
                       " >>>> LEGENDA DE SERVIDORES <<<\r\n FIM\r\n")));
    leg.close();
    mostra("001");
    janela->Bt_AlterarClick();
    QString titulo;
    // SBMarcaClick does not return until the legend window closes, so the operator's part is
    // queued first and runs inside that window's own event loop.
    QTimer::singleShot(0, [&] {
        auto *l = qobject_cast<TFrm_ManutLeg *>(QApplication::activeModalWidget());
        ASSERT_NE(l, nullptr);
        titulo = l->PanelTitulo->text();
        l->CDS_Cargos.last();
        l->Bt_SelecionarClick();
    });
    janela->SBMarcaClick();
    EXPECT_FALSE(titulo.isEmpty());
    EXPECT_EQ(janela->EditMarca->text(), "K");
    janela->Bt_GravarClick();
    // With no remark the mark still goes to character 100, after 99 spaces.
    EXPECT_EQ(linhaDbf(cargos(), {"CODIGO", "OBS"}, "001"), "001|" + QString(99, ' ') + "K");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadCargos, OnlyTheLastOpenedMonthCanBeChanged)
{
    sessao.setMesesAbertos({QStringLiteral("JAN"), QStringLiteral("FEV")});
    sessao.setMes(QStringLiteral("JAN"));
    janela->Bt_NovoClick();
    mostra("001");
    janela->Bt_AlterarClick();
    // One message comes from Novo and one from Alterar; looking the position up between them is
    // allowed and adds none.
    EXPECT_EQ(kinds(), QStringList({"6:Existência de Arquivo do Mês Posterior",
                                    "6:Existência de Arquivo do Mês Posterior"}));
    EXPECT_FALSE(janela->Bt_Gravar->isEnabled());
    EXPECT_EQ(DM_Cad->ApolloTabCargosDOS.state(), ds::State::Browse);
}

} // namespace
