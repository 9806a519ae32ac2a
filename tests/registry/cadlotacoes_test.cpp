/*
 * Drives the department window in its two modes, and the organ picker it opens, on a demo month
 * made afresh for each test. Sectors and secretarias share one month table under a six-digit code,
 * three digits for the secretaria and three for the sector, and a second table, KRDW9906.DBF,
 * holds their court and accounting data. The tests choose a secretaria, type a number, change the
 * record and save, then compare the controls, the logged messages and the rows in the files.
 * Session settings such as the state or the integration are made before the window opens.
 */
#include "cadastro_fixture.h"

#include "platform/xbase/table.h"
#include "registry/frm_cadlotacoes.h"
#include "registry/frm_integracont.h"
#include "ui/base/dbcontrols.h"
#include "ui/base/run_action.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using cadastrotest::DemoCadastro;

namespace {

class CadLotacoes : public DemoCadastro {
protected:
    // The tag selects the mode, 1 for sectors and 2 for secretarias, and is set before FormShow.
    // Tests that open a second window reset janela first, as the assignment here would build the
    // new one while the old one still exists.
    void abre(int tag)
    {
        janela = std::make_unique<TFrm_CadLotacoes>();
        janela->Tag = tag;
        janela->FormShow();
    }
    void TearDown() override
    {
        // Also right when no window was opened, as in the test that drives the picker alone:
        // resetting an empty pointer does nothing.
        janela.reset();
        DemoCadastro::TearDown();
    }
    void sql(const QString &texto) { DM->DB_KRD.exec(texto); }
    QString lotacoes() const { return tabelaMes("06"); }
    // Picks the item whose text starts with the number, as in "002 - SECRETARIA DE EDUCAÇÃO"; with
    // no match the earlier choice stays.
    void escolheSecretaria(const QString &numero)
    {
        for (int i = 0; i < janela->ComboBoxSecretaria->count(); ++i)
            if (janela->ComboBoxSecretaria->itemText(i).startsWith(numero))
                janela->ComboBoxSecretaria->setCurrentIndex(i);
    }
    // Number typed and Enter, as the operator looks a department up.
    void mostra(const QString &numero)
    {
        janela->EditSetor->setText(numero);
        janela->EditSetorKeyPressEnter();
    }
    void descricao(const QString &texto)
    {
        DM_Cad->ApolloTabLotacaoDOS.fieldByName("DESCRICAO")->setValue(texto);
    }
    QStringList kinds() const
    {
        QStringList l;
        for (const auto &e : mensagens.log())
            l << QString::number(e.kind) + QLatin1Char(':') + e.text;
        return l;
    }
    bool aciona(const std::function<void()> &f) { return krd::runAction(f); }

    std::unique_ptr<TFrm_CadLotacoes> janela;
};

TEST_F(CadLotacoes, ANewSectorTakesTheSecretariasNumberAndKeepsRemarkAndMark)
{
    abre(1);
    EXPECT_EQ(janela->windowTitle(),
              QStringLiteral(".: KRD :. Cadastro de Lotações da Folha de Pagamento (Setor)"));
    EXPECT_EQ(janela->ComboBoxSecretaria->count(), 5);
    EXPECT_EQ(janela->ComboBoxSecretaria->itemText(1), QStringLiteral("002 - SECRETARIA DE EDUCAÇÃO"));
    escolheSecretaria("002");
    janela->Bt_NovoClick();
    janela->EditSetor->setText("015");
    janela->EditSetorExit();
    descricao(QStringLiteral("BIBLIOTECA MUNICIPAL"));
    janela->EditOBS->setText("tx");
    janela->EditMarca->setText("B");
    janela->Bt_GravarClick();
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();

    // The code is the secretaria's 002 followed by the sector's 015. The mark sits at character 30
    // of OBS: 2 letters, 27 spaces and the B.
    EXPECT_EQ(linhaDbf(lotacoes(), {"CODIGO", "DESCRICAO", "OBS"}, "002015"),
              "002015|BIBLIOTECA MUNICIPAL|tx" + QString(27, ' ') + "B");
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "TCMDADOS", "STATUS"}, "002015"), "002015||1");
    EXPECT_GE(janela->Combo_LOTACAO->findText("002.015 BIBLIOTECA MUNICIPAL"), 0);

    // The same number again is refused on leaving it.
    janela->Bt_RetornarClick();
    escolheSecretaria("002");
    janela->Bt_NovoClick();
    janela->EditSetor->setText("015");
    EXPECT_FALSE(aciona([&] { janela->EditSetorExit(); }));
    // Leaving the new row asks, as every leave with unsaved data does; No drops it.
    EXPECT_EQ(
        kinds(),
        QStringList({"4:SETOR \"002015\" já cadastrado!!",
                     QStringLiteral("1:Existem dados não gravados. Deseja confirmar as alterações!!!")}));
    EXPECT_EQ(DM_Cad->ApolloTabLotacaoDOS.state(), ds::State::Inactive);
}

TEST_F(CadLotacoes, ANewSecretariaIsListedAtOnceButInTheSecretariaComboOnlyOnReopening)
{
    abre(2);
    EXPECT_FALSE(janela->EditMarca->isVisibleTo(janela.get()));
    janela->Bt_NovoClick();
    janela->EditSetor->setText("007");
    janela->EditSetorExit();
    descricao(QStringLiteral("SECRETARIA DE CULTURA"));
    janela->Bt_GravarClick();
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
    // A secretaria's own row has 000 in place of the sector number.
    EXPECT_EQ(linhaDbf(lotacoes(), {"CODIGO", "DESCRICAO"}, "007000"), "007000|SECRETARIA DE CULTURA");
    EXPECT_GE(janela->Combo_LOTACAO->findText("007.000 SECRETARIA DE CULTURA"), 0);
    // The save rebuilds the department list, whereas this combo still holds what it was given on
    // opening.
    EXPECT_EQ(janela->ComboBoxSecretaria->findText(QStringLiteral("007 - SECRETARIA DE CULTURA")), -1);
    janela.reset();
    abre(1);
    EXPECT_GE(janela->ComboBoxSecretaria->findText(QStringLiteral("007 - SECRETARIA DE CULTURA")), 0);
}

TEST_F(CadLotacoes, ShortOrZeroNumbersAreRefusedForANewDepartment)
{
    abre(2);
    // Unlike a position code, a short number is not filled with zeros: 7 is refused just as 000
    // is, and the edit is emptied.
    for (const char *numero : {"7", "000"}) {
        mensagens.clear();
        janela->Bt_NovoClick();
        janela->EditSetor->setText(QLatin1String(numero));
        janela->EditSetorExit();
        EXPECT_EQ(kinds(), QStringList{"6:Código do setor invalido!!"}) << numero;
        EXPECT_EQ(janela->EditSetor->text(), "") << numero;
        janela->Bt_CancelarClick();
    }
    // A sector without its secretaria.
    janela.reset();
    abre(1);
    mensagens.clear();
    janela->Bt_NovoClick();
    janela->EditSetor->setText("009");
    // No secretaria is chosen in the new window, so 009 lacks the first half of its code. This
    // refusal aborts, unlike the two above.
    EXPECT_FALSE(aciona([&] { janela->EditSetorExit(); }));
    EXPECT_EQ(kinds(), QStringList{"6:Cadastro de setor sem secretaria associada!!"});
}

TEST_F(CadLotacoes, LookupByNumberShowsTheDepartmentAndItsSecretaria)
{
    abre(1);
    escolheSecretaria("002");
    mostra("001");
    EXPECT_EQ(DM_Cad->ApolloTabLotacaoDOS.fieldByName("CODIGO")->asString(), "002001");
    EXPECT_EQ(janela->st_SECRETARIA->text(), QStringLiteral("SECRETARIA DE EDUCAÇÃO"));
    EXPECT_TRUE(janela->Bt_Alterar->isEnabled());
    janela->Bt_RetornarClick();
    escolheSecretaria("002");
    // The code looked up is 002009, which the demo does not have. The message names sector and
    // secretaria apart, while the secretaria mode below reports 009.000.
    mostra("009");
    EXPECT_EQ(kinds(), QStringList{QStringLiteral(
                           "4:Setor 009 da Secretaria 002 - SECRETARIA DE EDUCAÇÃO não localizado")});
    mensagens.clear();
    janela->ComboBoxSecretaria->setCurrentIndex(-1);
    mostra("001");
    EXPECT_EQ(kinds(), QStringList{"4:A Secretaria não foi informada"});

    janela.reset();
    abre(2);
    mensagens.clear();
    mostra("009");
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("4:Secretaria 009.000 não localizada")});
}

TEST_F(CadLotacoes, CancellingAChangeRestoresRemarkAndMark)
{
    sql("UPDATE \"" + lotacoes() + "\" SET OBS = 'antigo                       C' WHERE CODIGO = '003001'");
    abre(1);
    escolheSecretaria("003");
    mostra("001");
    EXPECT_EQ(janela->EditOBS->text(), "antigo");
    EXPECT_EQ(janela->EditMarca->text(), "C");
    janela->Bt_AlterarClick();
    janela->EditOBS->setText("novo");
    janela->EditMarca->setText("Z");
    janela->Bt_CancelarClick();
    // Remark and mark are two parts of the one OBS column, so after a cancel both edits have to
    // show the stored text, split again.
    EXPECT_EQ(janela->EditOBS->text(), "antigo");
    EXPECT_EQ(janela->EditMarca->text(), "C");
    EXPECT_EQ(linhaDbf(lotacoes(), {"CODIGO", "OBS"}, "003001"), "003001|antigo" + QString(23, ' ') + "C");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

// A department another workstation is changing: Alterar says so and the window stays as it was.
TEST_F(CadLotacoes, ADepartmentHeldByAnotherWorkstationLeavesTheWindowAsItWas)
{
    abre(1);
    escolheSecretaria("003");
    mostra("001");
    // This second table object takes its record lock outside the window's dataset, as another
    // workstation would.
    auto outra = xbase::Table::open(caminho(lotacoes()));
    const QList<int> r = outra->find({outra->fieldIndex(QStringLiteral("CODIGO"))}, {QStringLiteral("003001")});
    ASSERT_EQ(r.size(), 1);
    outra->lockRecord(r.first());
    mensagens.clear();
    EXPECT_FALSE(aciona([&] { janela->Bt_AlterarClick(); }));
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_TRUE(mensagens.log()[0].text.contains(QStringLiteral("outra estação"))) << kinds().join("\n").toStdString();
    EXPECT_EQ(DM_Cad->ApolloTabLotacaoDOS.state(), ds::State::Browse);
    EXPECT_FALSE(janela->Bt_Gravar->isEnabled());
    EXPECT_FALSE(janela->Bt_Cancelar->isEnabled());
    EXPECT_TRUE(janela->Bt_Alterar->isEnabled());
    // The remark edit follows the edit state too: read-only now, writable once the change has
    // really begun.
    EXPECT_TRUE(janela->EditOBS->isReadOnly());

    outra->unlockRecord(r.first());
    mensagens.clear();
    janela->Bt_AlterarClick();
    EXPECT_TRUE(janela->Bt_Gravar->isEnabled());
    EXPECT_FALSE(janela->EditOBS->isReadOnly());
    janela->Bt_CancelarClick();
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadLotacoes, TheCnpjMustBeCompleteAndValid)
{
    abre(2);
    mostra("001");
    janela->Bt_AlterarClick();
    // An incomplete number is reported and emptied, but a full one with wrong check digits is
    // reported and kept. For 112223330001 the weighted sums are 102 and 120, which leave 3 and 10
    // when divided by 11, so the digits are 8 and 1: the number ending in 81 passes and the one in
    // 82 does not.
    struct Caso {
        const char *cnpj;
        QStringList mensagens;
        const char *fica;
    } const casos[] = {
        {"123", {"3:CNPJ Incompleto!"}, ""},
        {"11222333000182", {QStringLiteral("3:CNPJ Inválido!")}, "11222333000182"},
        {"11222333000181", {}, "11222333000181"},
        {"", {}, ""},
    };
    for (const Caso &c : casos) {
        mensagens.clear();
        janela->ed_CNPJ->setText(QLatin1String(c.cnpj));
        // Text set from code is not typing, so the data link is told by hand that there is a
        // change to store.
        janela->ed_CNPJ->dataLink()->setModified();
        janela->ed_CNPJExit();
        EXPECT_EQ(kinds(), c.mensagens) << c.cnpj;
        EXPECT_EQ(DM_Cad->Qry_Lotacoes.fieldByName("CGC")->asString().trimmed(), QLatin1String(c.fica))
            << c.cnpj;
    }
}

TEST_F(CadLotacoes, ManagementAndBudgetUnitsOfAnEntityOfPara)
{
    // The state is changed in the table and in the session before the window opens, since the
    // panel is expected to be visible right after opening.
    sql("UPDATE \"KRDD9903.DBF\" SET UF = 'PA'");
    sessao.setUF(QStringLiteral("PA"));
    abre(1);
    EXPECT_TRUE(janela->PanelUG_UO->isVisibleTo(janela.get()));
    escolheSecretaria("001");
    mostra("002");
    janela->Bt_AlterarClick();
    janela->EditUG->setText("123");
    // The change and exit handlers are called by hand, in the order typing would raise them. The
    // exit fills 123 with zeros to seven digits.
    janela->EditUGUOChange();
    janela->EditUGExit();
    EXPECT_EQ(janela->EditUG->text(), "0000123");
    janela->EditUO->setText("45");
    janela->EditUGUOChange();
    janela->EditUOExit();
    janela->Bt_GravarClick();
    // Both units share the NUMCONTAB column as tagged text, which showing the sector again has to
    // take apart.
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "NUMCONTAB"}, "001002"), "001002|UG=0000123 UO=0000045");
    janela->Bt_RetornarClick();
    escolheSecretaria("001");
    mostra("002");
    EXPECT_EQ(janela->EditUG->text(), "0000123");
    EXPECT_EQ(janela->EditUO->text(), "0000045");
    // A change of something else keeps the units.
    janela->Bt_AlterarClick();
    janela->Bt_GravarClick();
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "NUMCONTAB"}, "001002"), "001002|UG=0000123 UO=0000045");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

// The accounting system's files of the demo folder ("01230107.040" and ".060").
void criaArquivosContabeis(const QString &pasta)
{
    using xbase::FieldType;
    auto orgaos = xbase::Table::create(pasta + "01230107.040", {{"CDORGAO", FieldType::Character, 2, 0},
                                                                {"NMORGAO", FieldType::Character, 60, 0},
                                                                {"DTENVIO", FieldType::Date, 8, 0}});
    // The rows are not added in code order, so the picker tests can tell a sorted list from one in
    // file order.
    orgaos->append({"02", "SECRETARIA DE EDUCACAO", QDate(2007, 1, 5)});
    orgaos->append({"01", "GABINETE", QDate(2007, 1, 5)});
    auto unidades = xbase::Table::create(pasta + "01230107.060", {{"CDORGAO", FieldType::Character, 2, 0},
                                                                  {"CDUNIDADE", FieldType::Character, 2, 0},
                                                                  {"NMUNIDADE", FieldType::Character, 60, 0},
                                                                  {"DTENVIO", FieldType::Date, 8, 0}});
    unidades->append({"01", "02", "RECURSOS HUMANOS", QDate(2007, 1, 5)});
    unidades->append({"02", "01", "ENSINO", QDate(2007, 1, 5)});
    unidades->append({"01", "01", "ADMINISTRACAO", QDate(2007, 1, 5)});
}

TEST_F(CadLotacoes, TheOrganPickerListsTheAccountingFiles)
{
    TFrm_IntegraCont picker(DM->DB_KRD);
    sessao.ParametrosAcesso[4] = QStringLiteral("MU1234");
    sessao.ParametrosAcesso[5] = QStringLiteral("EN01");
    // The name leaves out the first two characters of parameter 4, so MU1234 puts 1234 at its
    // start. The extension is .040 for the organs and .060 for the units, when Tag is 1.
    EXPECT_EQ(picker.NomeArquivo(), "12340107.040");
    picker.Tag = 1;
    EXPECT_EQ(picker.NomeArquivo(), "12340107.060");
    EXPECT_FALSE(picker.FormShow());
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("6:ARQUIVO 12340107.060 Não Localizado")});
    // With the file missing exec has to return at once: a window really shown would wait here for
    // an operator.
    EXPECT_EQ(picker.exec(), QDialog::Rejected); // not shown at all
    EXPECT_FALSE(picker.Escolhido);

    // Folder names that cannot name a file of the folder are never looked up.
    mensagens.clear();
    sessao.ParametrosAcesso[4] = QStringLiteral("MU../x");
    EXPECT_FALSE(picker.FormShow());
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("6:ARQUIVO ../x0107.060 Não Localizado")});

    mensagens.clear();
    sessao.ParametrosAcesso[4] = QStringLiteral("CE0123");
    sessao.ParametrosAcesso[5] = QStringLiteral("PM01");
    criaArquivosContabeis(demo.databaseFolder);
    picker.Tag = 0;
    ASSERT_TRUE(picker.FormShow());
    QStringList orgaos;
    for (picker.Qry_Tabelad.first(); !picker.Qry_Tabelad.eof(); picker.Qry_Tabelad.next())
        orgaos << picker.Qry_Tabelad.fieldByName("CDORGAO")->asString();
    EXPECT_EQ(orgaos, QStringList({"01", "02"}));

    picker.Tag = 1;
    picker.OrgaoDasUnidades = QStringLiteral("01");
    ASSERT_TRUE(picker.FormShow());
    QStringList unidades;
    for (picker.Qry_Tabelad.first(); !picker.Qry_Tabelad.eof(); picker.Qry_Tabelad.next())
        unidades << picker.Qry_Tabelad.fieldByName("CDUNIDADE")->asString();
    // Two of the three unit rows belong to organ 01; ENSINO, of organ 02, is left out and the
    // others come sorted.
    EXPECT_EQ(unidades, QStringList({"01", "02"}));
    picker.Qry_Tabelad.last();
    picker.DBGrid1DblClick();
    EXPECT_TRUE(picker.Escolhido);
    EXPECT_EQ(picker.CodigoEscolhido(), "02");

    // An organ without units (or one whose code would be statement text) lists nothing; nothing is chosen.
    for (const char *orgao : {"09", "01' OR '1'='1"}) {
        picker.OrgaoDasUnidades = QLatin1String(orgao);
        ASSERT_TRUE(picker.FormShow());
        EXPECT_TRUE(picker.Qry_Tabelad.isEmpty()) << orgao;
        picker.DBGrid1DblClick();
        // Escolhido was true after the choice above, so false here also shows that an old choice
        // is not carried over.
        EXPECT_FALSE(picker.Escolhido) << orgao;
        EXPECT_EQ(picker.CodigoEscolhido(), "") << orgao;
    }
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

TEST_F(CadLotacoes, WithTheIntegrationTheOrganAndUnitComeFromThePicker)
{
    // Set before the window opens, because the code edit is expected to be read-only as soon as it
    // has.
    sessao.IntegracaoAtiva = true;
    criaArquivosContabeis(demo.databaseFolder);
    // Each modal picker chooses its last row.
    auto escolheUltimo = [] {
        // Arms a single choice, so it is called before the click that opens the picker: that click
        // does not return until the picker closes, and the timer fires in the picker's event loop.
        QTimer::singleShot(0, [] {
            if (auto *p = qobject_cast<TFrm_IntegraCont *>(QApplication::activeModalWidget())) {
                p->Qry_Tabelad.last();
                p->DBGrid1DblClick();
            }
        });
    };

    abre(2);
    EXPECT_TRUE(janela->DBEditCodOrc->isReadOnly());
    mostra("003");
    janela->Bt_AlterarClick();
    escolheUltimo();
    janela->SBUndOrcClick();
    janela->Bt_GravarClick();
    // The picker sorts the organs as 01, 02, so its last row is 02.
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "CODORGAO"}, "003000"), "003000|02");

    // A sector lists the units of its secretaria's organ.
    janela.reset();
    abre(1);
    escolheSecretaria("003");
    mostra("001");
    janela->Bt_AlterarClick();
    escolheUltimo();
    janela->SBUndOrcClick();
    janela->Bt_GravarClick();
    // Secretaria 003 has had organ 02 since the save above, and that organ's one unit is 01.
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "CODORGAO"}, "003001"), "003001|01");

    // "Not informed", and a sector whose secretaria has no organ.
    janela->Bt_RetornarClick();
    // XX stands for an organ that was not informed, the same value SBNAOINFORMAClick gives the
    // sector below.
    sql("UPDATE \"KRDW9906.DBF\" SET CODORGAO = 'XX' WHERE CODIGO = '001000'");
    escolheSecretaria("001");
    mostra("001");
    janela->Bt_AlterarClick();
    janela->SBNAOINFORMAClick();
    // No choice is armed here: the click ends with the message and opens no picker, and the sector
    // keeps XX.
    janela->SBUndOrcClick();
    janela->Bt_GravarClick();
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "CODORGAO"}, "001001"), "001001|XX");
    EXPECT_EQ(kinds(),
              QStringList{QStringLiteral(
                  "6:O código do Orgão não foi informado na SECRETARIA.     Informe antes o CÓDIGO DO "
                  "ORGÃO na SECRETARIA e depois informe o CÓDIGO DA UNIDADE nos SETORES  !!!           ")});
}

TEST_F(CadLotacoes, WithoutTheIntegrationTheCodeIsTypedAndThePickerHidden)
{
    abre(1);
    EXPECT_FALSE(janela->DBEditCodOrc->isReadOnly());
    EXPECT_FALSE(janela->SBUndOrc->isVisibleTo(janela.get()));
    escolheSecretaria("003");
    mostra("001");
    janela->Bt_AlterarClick();
    janela->SBUndOrcClick(); // nothing: the integration is off
    // Without the integration this click changes nothing either, so the 01 the demo gave the
    // sector is still there after saving.
    janela->SBNAOINFORMAClick();
    janela->Bt_GravarClick();
    EXPECT_EQ(linhaDbf("KRDW9906.DBF", {"CODIGO", "CODORGAO"}, "003001"), "003001|01");
    EXPECT_TRUE(mensagens.log().isEmpty()) << kinds().join("\n").toStdString();
}

} // namespace
