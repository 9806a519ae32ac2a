// The employee record window's field exits and the admission of a new servant from it.
#include "registry/frm_cadpessoal.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "registry/cadpessoal_campos.h"
#include "registry/cadpessoal_regras.h"
#include "ui/base/run_action.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace krd;

// Lets failed comparisons show readable text. It stays outside the unnamed namespace below,
// because GoogleTest looks it up in the namespace of QString.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// QApplication keeps references to argc and argv for its whole life, so all three are static. The
// application is made on the first call only, and not at all when one already exists, since Qt
// allows a single instance in a process.
void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One column of the rows of a registration, read by python3-dbfread; one line per row.
QString leDbf(const QString &caminho, const QString &matricula, const QString &coluna)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, dbfread\n"
                            "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                            "    if r['MATRICULA'] == sys.argv[2]:\n"
                            "        print(r[sys.argv[3]])\n"),
             caminho, matricula, coluna});
    // If Python is missing or the script fails, the exit code check marks the test as failed but
    // lets it go on, with whatever text was printed.
    p.waitForFinished(20000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The trim takes off the final newline. Two rows with the same registration would leave a
    // newline in the middle, so comparing the result with a single value also proves that the row
    // is there only once.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Gives each test its own demo installation in a temporary folder, so tests may write to the
// tables freely. Settings go into the files first with registroGrava, then mostra() opens the
// folder and the window, then the handlers are called and the files read again.
class GravacaoCadPessoal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(tmp.isValid());
        demo = createDemoInstallation(tmp.path(), {6, 1, 2007});
        pasta = demo.databaseFolder;
        pessoal = xbase::resolvePath(pasta, QStringLiteral("KRDD0101.JAN"));
        folha = xbase::resolvePath(pasta, QStringLiteral("KRDD0102.JAN"));
        complemento = xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF"));
        registro = xbase::resolvePath(pasta, QStringLiteral("KRDD9903.DBF"));
        auto t = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly);
        // Records count from 1 and the list from 0, so matriculas[1] belongs to record 2, the same
        // servant whose CPF is kept in cpfOutro.
        for (int r = 1; r <= t->recordCount(); ++r)
            matriculas << t->value(r, t->fieldIndex(QStringLiteral("MATRICULA"))).toString();
        // Taken from an existing servant, so that the new ones made by preencheNovo carry a
        // position and a sector already in use in this database.
        funcao = t->value(1, t->fieldIndex(QStringLiteral("FUNCAO"))).toString();
        lotacao = t->value(1, t->fieldIndex(QStringLiteral("LOTACAO"))).toString();
        cpfOutro = t->value(2, t->fieldIndex(QStringLiteral("CPF"))).toString();
    }
    void TearDown() override
    {
        // The window goes first because it works on the datasets of the modules. The global
        // pointer is cleared last, as the object it points to ends with the fixture.
        janela.reset();
        modulos.reset();
        Frm_Principal = nullptr;
    }
    TFrm_CadPessoal &mostra()
    {
        // The order matters: the modules must exist before ApontaModulos directs them to the data
        // folder, and both they and Frm_Principal must be in place before the window is built.
        modulos = std::make_unique<ModulosDados>();
        EXPECT_TRUE(principal.abrePasta(pasta, QStringLiteral("JAN")));
        Frm_Principal = &principal;
        ApontaModulos(principal.PastaDados());
        janela = std::make_unique<TFrm_CadPessoal>();
        // Replaces the window's way of ending the program, so that a request to end cannot stop
        // the test run.
        janela->encerraPrograma = [] {};
        janela->show();
        return *janela;
    }
    void registroGrava(const char *campo, const QVariant &valor)
    {
        // Writes to record 1 of the settings table and closes it on return. The tests call it
        // before mostra(), so the program opens on the changed value.
        auto e = xbase::Table::open(registro);
        e->setValue(1, e->fieldIndex(QLatin1String(campo)), valor);
    }
    int sequencia() const
    {
        // Opens the table anew at each call, so the number comes from the file and not from
        // something the window remembers.
        auto t = xbase::Table::open(registro, xbase::OpenMode::ReadOnly);
        return t->value(1, t->fieldIndex(QStringLiteral("SEQMATRIC"))).toInt();
    }
    // The required fields of a new servant.
    void preencheNovo(TFrm_CadPessoal &w, const QString &nome)
    {
        DM_Cad->ApolloTabPessoalDOS.fieldByName("NOME")->setValue(nome);
        // The combo shows a longer text, but the field takes only its first character, so the
        // field is written here as well as the combo.
        w.DBComboBoxSISTEMA->setCurrentIndex(0);
        DM_Cad->ApolloTabPessoalDOS.fieldByName("SISTEMA")->setValue(
            w.DBComboBoxSISTEMA->currentText().left(1));
        DM_Cad->ApolloTabPessoalDOS.fieldByName("FUNCAO")->setValue(funcao);
        DM_Cad->ApolloTabPessoalDOS.fieldByName("LOTACAO")->setValue(lotacao);
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, is removed
    // only after everything that may have its files open.
    QTemporaryDir tmp;
    DemoInstallation demo;
    QString pasta, pessoal, folha, complemento, registro, funcao, lotacao, cpfOutro;
    QStringList matriculas;
    TPrincipal principal;
    // Takes the place of the message boxes: it logs what would be shown and replies with the
    // answers queued beforehand.
    ScriptedMessages msgs;
    std::unique_ptr<ModulosDados> modulos;
    std::unique_ptr<TFrm_CadPessoal> janela;
};

TEST(CamposCadPessoal, FieldExitsPadWithZeros)
{
    // An empty text stays empty rather than becoming zeros, and a text longer than the width, such
    // as 1234 for 3, is not cut.
    const struct {
        QString texto;
        int tamanho;
        QString esperado;
    } casos[] = {{"7", 3, "007"},       {"", 3, ""},       {"1234", 3, "1234"},
                 {"123", 7, "0000123"}, {"12", 4, "0012"}, {"12345", 14, "00000000012345"}};
    for (const auto &c : casos)
        EXPECT_EQ(CompletaComZeros(c.texto, c.tamanho), c.esperado) << c.texto.toStdString();
    bool ok = false;
    EXPECT_EQ(SaidaBanco("1", &ok), "001");
    EXPECT_TRUE(ok);
    // The bank is handled as a number and not just padded: a blank becomes 000 and 0104 becomes
    // 104. Text that is no number comes back as typed, with ok set to false.
    EXPECT_EQ(SaidaBanco(" ", &ok), "000");
    EXPECT_EQ(SaidaBanco("0104", &ok), "104");
    EXPECT_EQ(SaidaBanco("1a", &ok), "1a");
    EXPECT_FALSE(ok);
    EXPECT_EQ(SaidaAgencia(""), "00000");
    EXPECT_EQ(SaidaAgencia("123"), "00123");
    EXPECT_EQ(SaidaConta(""), "000000000000");
    EXPECT_EQ(SaidaConta("45678"), "000000045678");
    // Only zeros in the exact width of a bank part, 3, 5 or 12, are cleared on entry. Four zeros
    // match none of them and stay.
    for (const char *zeros : {"000", "00000", "000000000000"})
        EXPECT_EQ(EntradaBancaria(zeros), "");
    EXPECT_EQ(EntradaBancaria("0000"), "0000");
    EXPECT_EQ(EntradaBancaria("001"), "001");
}

TEST_F(GravacaoCadPessoal, LeavingDocumentAndBankFieldsPadsAndChecksThem)
{
    TFrm_CadPessoal &w = mostra();
    w.ed_MATRICULA->setText(matriculas[0]);
    w.Bt_SelecionarClick();
    // Bank parts are left as they are while the record is only shown.
    w.editComposto("EditAgencia")->setText("12");
    w.EditAgenciaExit();
    EXPECT_EQ(w.editComposto("EditAgencia")->text(), "12");

    w.Bt_AlterarClick();
    // The exit handlers are called through member pointers, without any focus change, so each row
    // tests the handler alone. An empty bank or account is filled with zeros here, unlike the
    // padding of CompletaComZeros.
    const struct {
        const char *edit;
        void (TFrm_CadPessoal::*saida)();
        const char *digitado, *esperado;
    } casos[] = {
        {"EditBanco", &TFrm_CadPessoal::EditBancoExit, "1", "001"},
        {"EditBanco", &TFrm_CadPessoal::EditBancoExit, "", "000"},
        {"EditAgencia", &TFrm_CadPessoal::EditAgenciaExit, "123", "00123"},
        {"EditConta", &TFrm_CadPessoal::EditContaExit, "45", "000000000045"},
        {"EditConta", &TFrm_CadPessoal::EditContaExit, "", "000000000000"},
        {"EditZona", &TFrm_CadPessoal::EditZonaExit, "7", "007"},
        {"EditSecao", &TFrm_CadPessoal::EditSecaoExit, "12", "012"},
        {"EditNumCTPS", &TFrm_CadPessoal::EditNumCTPSExit, "123", "0000123"},
        {"EditSerieCTPS", &TFrm_CadPessoal::EditSerieCTPSExit, "12", "0012"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.edit);
        w.editComposto(c.edit)->setText(c.digitado);
        (w.*c.saida)();
        EXPECT_EQ(w.editComposto(c.edit)->text(), c.esperado);
    }
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();

    // Entering a bank part that holds only zeros clears it; the real focus events run the handlers.
    w.editComposto("EditAgencia")->setText("00000");
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(w.editComposto("EditAgencia"), &entra);
    EXPECT_EQ(w.editComposto("EditAgencia")->text(), "");
    w.editComposto("EditAgencia")->setText("77");
    QFocusEvent outraJanela(QEvent::FocusOut, Qt::ActiveWindowFocusReason); // not a leaving of the edit
    QApplication::sendEvent(w.editComposto("EditAgencia"), &outraJanela);
    EXPECT_EQ(w.editComposto("EditAgencia")->text(), "77");
    QFocusEvent sai(QEvent::FocusOut);
    QApplication::sendEvent(w.editComposto("EditAgencia"), &sai);
    EXPECT_EQ(w.editComposto("EditAgencia")->text(), "00077");

    // A bank that is not a number is told and stays as typed.
    w.editComposto("EditBanco")->setText("1x");
    // runAction gives false when the handler refuses and breaks off, which here keeps the typed
    // text from being replaced.
    EXPECT_FALSE(runAction([&] { w.EditBancoExit(); }));
    EXPECT_EQ(w.editComposto("EditBanco")->text(), "1x");
    // The voter card is padded to 14, then checked.
    msgs.clear();
    w.editComposto("EditTitulo")->setText("12345");
    // The padding comes before the check, which is why the message quotes all 14 digits and not
    // the 12345 that was typed.
    w.EditTituloExit();
    EXPECT_EQ(w.editComposto("EditTitulo")->text(), "00000000012345");
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("<00000000012345> TÍTULO inválido")});
    // CPF and PIS/PASEP.
    msgs.clear();
    w.DBEdit51->setText("12345678900");
    EXPECT_FALSE(runAction([&] { w.DBEdit51Exit(); }));
    w.DBEdit64->setText("123");
    EXPECT_FALSE(runAction([&] { w.DBEdit64Exit(); }));
    EXPECT_EQ(msgs.texts(), (QStringList{QString::fromUtf8("<12345678900> CPF inválido"),
                                         QString::fromUtf8("< 123 > PASEP inválido")}));
    EXPECT_EQ(msgs.log()[0].kind, 6);
    EXPECT_EQ(msgs.log()[1].kind, 6);
    // A CPF that another servant already has passes this exit. The question about duplicates comes
    // with the save.
    w.DBEdit51->setText(cpfOutro);
    EXPECT_TRUE(runAction([&] { w.DBEdit51Exit(); }));

    // An appointment date other than the admission date is pointed out.
    const QString admissao =
        DM_Cad->ApolloTabPessoalDOS.fieldByName("DTADMISSAO")->value().toDate().toString("dd/MM/yyyy");
    ASSERT_FALSE(admissao.isEmpty());
    auto *nomeacao = w.findChild<QLineEdit *>("ed_DTDECRETO");
    // The blank mask and a date equal to the admission bring no message; only the third date,
    // which differs, does.
    for (const QString &data : {QStringLiteral("  /  /    "), admissao, QStringLiteral("01/02/2003")}) {
        msgs.clear();
        nomeacao->setText(data);
        w.ed_DTDECRETOExit();
        EXPECT_EQ(msgs.texts(),
                  data == "01/02/2003"
                      ? QStringList{QString::fromUtf8("Data de Nomeação 01/02/2003 é DIFERENTE da "
                                                      "data de Admissão! ") +
                                    admissao}
                      : QStringList{})
            << data.toStdString();
    }
}

TEST_F(GravacaoCadPessoal, TheActNumberOfParaibaMustHaveEightCharacters)
{
    // The rule depends on the state in the settings table, so the state is set before the window
    // opens.
    registroGrava("UF", "PB");
    TFrm_CadPessoal &w = mostra();
    w.ed_MATRICULA->setText(matriculas[0]);
    w.Bt_SelecionarClick();
    w.DBEdit14->setText("12/2004");
    EXPECT_TRUE(runAction([&] { w.DBEdit14Exit(); })); // not while only shown
    w.Bt_AlterarClick();
    w.DBEdit14->setText("12/2004"); // the change shows the servant's own act number again
    EXPECT_FALSE(runAction([&] { w.DBEdit14Exit(); }));
    EXPECT_EQ(msgs.texts(),
              QStringList{QString::fromUtf8(
                  "Campo deve ser preenchido com 8 digitos 4 para NÚMERO e 4 para o ANO Ex.:0001/2004")});
    // 12/2004 has six digits and was refused; with the number filled to 0012 there are eight and
    // the exit lets it pass.
    w.DBEdit14->setText("0012/2004");
    EXPECT_TRUE(runAction([&] { w.DBEdit14Exit(); }));
}

TEST_F(GravacaoCadPessoal, ANewServantGetsTheNextNumberHisRowsAndHisSalaryEvent)
{
    // The stored sequence is the last number given out, so 41 here makes the admission below take
    // 42.
    registroGrava("SEQMATRIC", 41);
    TFrm_CadPessoal &w = mostra();
    ASSERT_TRUE(w.Bt_Novo->isVisible() || !w.isVisible());
    ASSERT_TRUE(w.Bt_Novo->isEnabled());
    w.Bt_NovoClick();
    EXPECT_EQ(DM_Cad->Qry_Pessoal.state(), ds::State::Insert);
    EXPECT_TRUE(w.Bt_Gravar->isEnabled());
    EXPECT_FALSE(w.Bt_Novo->isEnabled());

    // The refusals come first and keep what was typed.
    EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
    // Nothing has been filled in, yet a single message appears: the first failing check ends the
    // save, and the record stays in insert.
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("NOME não informado")});
    EXPECT_EQ(DM_Cad->Qry_Pessoal.state(), ds::State::Insert);

    msgs.clear();
    // The extra blanks are part of the test: the file must end up with MARIA NOVA.
    preencheNovo(w, "  MARIA   NOVA");
    DM_Cad->ApolloTabPessoalDOS.fieldByName("CPF")->setValue(cpfOutro);
    // Bank 001 and agency 01234 are joined in CONTABANCO as 00101234, the account being left
    // empty.
    w.editComposto("EditBanco")->setText("001");
    w.editComposto("EditAgencia")->setText("01234");
    DM_Cad->Qry_Pessoal.fieldByName("CALCINSS")->setValue("S");
    for (const char *c : {"CALCIRRF", "CALCPREV", "CALCSALFAM"})
        DM_Cad->Qry_Pessoal.fieldByName(c)->setValue("N");
    // Answers have to be queued before the action, since the question comes up in the middle of
    // Bt_GravarClick.
    msgs.answer(mrYes); // the duplicate CPF is confirmed
    ASSERT_TRUE(runAction([&] { w.Bt_GravarClick(); })) << msgs.texts().join("\n").toStdString();
    ASSERT_EQ(msgs.log().size(), 1) << msgs.texts().join("\n").toStdString();
    EXPECT_EQ(msgs.log()[0].text, QString::fromUtf8("Já existe funcionário com o mesmo CPF na matrícula ") +
                                      matriculas[1] + ". Deseja confirmar?");

    // From the year 2007 and the last number 41 comes 070042: two digits of the year, then 42 in
    // four digits. The character after the dash is copied from the result itself, so only the part
    // before it is checked here.
    const QString m = NovaMatricula(QStringLiteral("2007"), 41);
    EXPECT_EQ(m, "070042-" + m.right(1));
    EXPECT_EQ(w.ed_MATRICULA->text(), m);
    // The admission moved the sequence in the file by exactly one.
    EXPECT_EQ(sequencia(), 42);
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.state(), ds::State::Browse);
    EXPECT_EQ(DM_Cad->ApolloTabPessoalDOS.fieldByName("MATRICULA")->asString(), m);
    EXPECT_EQ(w.pc_CadPessoal->currentWidget(), w.TS_Folha);
    EXPECT_TRUE(w.Bt_Alterar->isEnabled());

    // Read back by another reader: one row of each table, the salary event K1 with 30 days.
    EXPECT_EQ(leDbf(pessoal, m, "NOME"), "MARIA NOVA");
    EXPECT_EQ(leDbf(pessoal, m, "CONTABANCO"), "00101234");
    EXPECT_EQ(leDbf(complemento, m, "CALCINSS"), "S");
    EXPECT_EQ(leDbf(folha, m, "DIAS"), "30");
    EXPECT_GT(leDbf(folha, m, "SALARIO").toDouble(), 0);
    // /1 goes with CALCINSS being S; the other three switches were set to N above.
    EXPECT_TRUE(leDbf(folha, m, "OBS").startsWith("/1")) << leDbf(folha, m, "OBS").toStdString();
}

TEST_F(GravacaoCadPessoal, ACollisionCancelsTheAdmissionAndTheNextOneSucceeds)
{
    registroGrava("SEQMATRIC", 41);
    // This is the registration the next admission will work out, and it is planted in the payroll
    // table before the window gets to it.
    const QString usada = NovaMatricula(QStringLiteral("2007"), 41);
    {
        // Only the registration is filled in, the other columns staying null. The block closes the
        // table before the window opens.
        auto f = xbase::Table::open(folha);
        QList<QVariant> l(f->fields().size());
        l[f->fieldIndex("MATRICULA")] = usada;
        f->append(l);
    }
    // Taken after the planting and before the window opens. The payroll table is left out, as only
    // the other two are compared.
    const QByteArray antes[2] = {bytesDe(pessoal), bytesDe(complemento)};
    TFrm_CadPessoal &w = mostra();
    w.Bt_NovoClick();
    preencheNovo(w, "JOAO");
    EXPECT_FALSE(runAction([&] { w.Bt_GravarClick(); }));
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Erro na geração da matricula \"") + usada +
                                        QString::fromUtf8("\"!! Admissão cancelada!")});
    EXPECT_EQ(msgs.log()[0].kind, 6);
    // A cancelled admission closes the dataset altogether, so the operator has to start again with
    // Bt_Novo.
    EXPECT_FALSE(DM_Cad->Qry_Pessoal.active());
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
    EXPECT_EQ(bytesDe(pessoal), antes[0]);
    EXPECT_EQ(bytesDe(complemento), antes[1]);
    EXPECT_EQ(sequencia(), 42); // moved past the used number

    msgs.clear();
    w.Bt_NovoClick();
    preencheNovo(w, "JOAO");
    ASSERT_TRUE(runAction([&] { w.Bt_GravarClick(); })) << msgs.texts().join("\n").toStdString();
    // The sequence now stands at 42, so the second attempt gets 0043 and does not meet the planted
    // row again.
    EXPECT_EQ(w.ed_MATRICULA->text(), NovaMatricula(QStringLiteral("2007"), 42));
    EXPECT_EQ(sequencia(), 43);
}

TEST_F(GravacaoCadPessoal, ACancelledNewServantWritesNothing)
{
    // The settings table is among the four because the number is taken only by the save: a
    // cancelled servant must not use one up.
    const QByteArray antes[4] = {bytesDe(pessoal), bytesDe(complemento), bytesDe(folha), bytesDe(registro)};
    TFrm_CadPessoal &w = mostra();
    w.Bt_NovoClick();
    preencheNovo(w, "JOAO");
    w.Bt_CancelarClick();
    EXPECT_FALSE(w.Bt_Gravar->isEnabled());
    EXPECT_TRUE(w.Bt_Novo->isEnabled());
    EXPECT_EQ(bytesDe(pessoal), antes[0]);
    EXPECT_EQ(bytesDe(complemento), antes[1]);
    EXPECT_EQ(bytesDe(folha), antes[2]);
    EXPECT_EQ(bytesDe(registro), antes[3]);
    EXPECT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
}

TEST_F(GravacaoCadPessoal, LeavingTheDataPagesWithANewServantAsksAndYesAdmitsHim)
{
    const int antes = sequencia();
    TFrm_CadPessoal &w = mostra();
    // No comes first, so the sequence still equals antes when the Yes round computes the
    // registration it expects.
    for (int resposta : {mrNo, mrYes}) {
        msgs.clear();
        // The round before ended on the payroll page. Going back brings no question, since nothing
        // is pending by then.
        w.pc_CadPessoal->setCurrentWidget(w.ts_DadosFUNC);
        w.Bt_NovoClick();
        preencheNovo(w, "JOAO");
        msgs.answer(resposta);
        // The page change itself raises the question, and the queued answer decides whether the
        // servant is admitted or dropped.
        w.pc_CadPessoal->setCurrentWidget(w.TS_Folha);
        ASSERT_EQ(msgs.log().size(), 1) << msgs.texts().join("\n").toStdString();
        EXPECT_EQ(msgs.log()[0].text,
                  QString::fromUtf8("Existem dados não gravados. Deseja confirmar as alterações!!!"));
        EXPECT_FALSE(w.Bt_Gravar->isEnabled());
        EXPECT_EQ(sequencia(), resposta == mrYes ? antes + 1 : antes);
        EXPECT_EQ(w.ed_MATRICULA->text(),
                  resposta == mrYes ? NovaMatricula(QStringLiteral("2007"), antes) : QString());
    }
    EXPECT_EQ(w.pc_CadPessoal->currentWidget(), w.TS_Folha);
}

// Set for the copies of this test program that play workstations admitting servants: "folder|count|tag".
constexpr const char *kEstacaoAdmissao = "KRD_TESTE_ESTACAO_ADMISSAO";

// The child side of the two-workstation test below. In an ordinary run the variable is not set,
// the split gives a single empty part and the test skips itself. The request is split at each bar,
// so none of its parts may contain one.
TEST(EstacaoAdmissao, AdmiteVarios)
{
    const QStringList pedido = qEnvironmentVariable(kEstacaoAdmissao).split('|');
    if (pedido.size() != 3)
        GTEST_SKIP() << "only run as a workstation of a test";
    ensureApp();
    ScriptedMessages msgs;
    TPrincipal principal;
    ModulosDados modulos;
    ASSERT_TRUE(principal.abrePasta(pedido[0], QStringLiteral("JAN")));
    Frm_Principal = &principal;
    ApontaModulos(principal.PastaDados());
    auto t = xbase::Table::open(xbase::resolvePath(pedido[0], QStringLiteral("KRDD0101.JAN")),
                                xbase::OpenMode::ReadOnly);
    const QString funcao = t->value(1, t->fieldIndex(QStringLiteral("FUNCAO"))).toString();
    const QString lotacao = t->value(1, t->fieldIndex(QStringLiteral("LOTACAO"))).toString();
    // Closes this table before the window starts to work on the same file.
    t.reset();
    {
        // The window lives only in this block, so it is gone before Frm_Principal is cleared.
        TFrm_CadPessoal w;
        w.encerraPrograma = [] {};
        w.show();
        for (int i = 0; i < pedido[1].toInt(); ++i) {
            w.Bt_NovoClick();
            // The tag and the counter make every name different across both workstations, which
            // the parent relies on to count 100 names.
            DM_Cad->ApolloTabPessoalDOS.fieldByName("NOME")->setValue(pedido[2] + QString::number(i));
            w.DBComboBoxSISTEMA->setCurrentIndex(0);
            DM_Cad->ApolloTabPessoalDOS.fieldByName("SISTEMA")->setValue(QStringLiteral("1"));
            DM_Cad->ApolloTabPessoalDOS.fieldByName("FUNCAO")->setValue(funcao);
            DM_Cad->ApolloTabPessoalDOS.fieldByName("LOTACAO")->setValue(lotacao);
            ASSERT_TRUE(runAction([&] { w.Bt_GravarClick(); })) << msgs.texts().join("\n").toStdString();
            // No message is allowed, so a registration collision between the workstations would
            // fail here in the child.
            ASSERT_TRUE(msgs.log().isEmpty()) << msgs.texts().join("\n").toStdString();
        }
    }
    Frm_Principal = nullptr;
}

TEST_F(GravacaoCadPessoal, TwoWorkstationsAdmittingFiftyEachAtOnceGetOneHundredNumbersAndRowTriples)
{
    const int inicio = sequencia();
    constexpr int kCada = 50;
    QProcess estacoes[2];
    // Both copies are started before either is waited for, so that their admissions overlap. Each
    // is this same program, limited by the filter to the admission test and told what to do
    // through its environment.
    for (int k = 0; k < 2; ++k) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kEstacaoAdmissao),
                   QStringList{pasta, QString::number(kCada), QStringLiteral("ESTACAO%1 ").arg(k)}.join('|'));
        estacoes[k].setProcessEnvironment(env);
        estacoes[k].setProcessChannelMode(QProcess::MergedChannels);
        estacoes[k].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=EstacaoAdmissao.*")});
    }
    for (QProcess &p : estacoes) {
        ASSERT_TRUE(p.waitForFinished(240000));
        // The exit code is 0 only if the child's test passed. Its merged output then tells which
        // admission failed.
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
    // Two times 50 admissions must move the sequence by exactly 100: a smaller step would mean a
    // number given twice, a larger one a number lost.
    EXPECT_EQ(sequencia(), inicio + 2 * kCada);

    // Every new registration once in each of the three tables, its payroll row with the salary event.
    QProcess py;
    // The Counter tells for each registration how often it occurs, and the prefix 07 picks out the
    // new servants from those of the demo.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                  "import sys, dbfread, collections\n"
                  "def regs(f):\n"
                  "    return collections.Counter(r['MATRICULA'] for r in dbfread.DBF(f, encoding='cp1252')\n"
                  "                               if r['MATRICULA'].startswith('07'))\n"
                  "p, c, f = regs(sys.argv[1]), regs(sys.argv[2]), regs(sys.argv[3])\n"
                  "dias = [r['DIAS'] for r in dbfread.DBF(sys.argv[3]) if r['MATRICULA'].startswith('07')]\n"
                  "nomes = {r['NOME'] for r in dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                  "         if r['MATRICULA'].startswith('07')}\n"
                  "print(len(p), len(c), len(f), max(p.values()), max(c.values()), max(f.values()),\n"
                  "      set(p) == set(c) == set(f), set(dias), len(nomes))\n"),
              pessoal, complemento, folha});
    py.waitForFinished(30000);
    // In order: 100 registrations in each table, none more than once, the same set in all three,
    // 30 days in every payroll row and 100 different names, so no row was written over another.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), "100 100 100 1 1 1 True {30} 100")
        << py.readAllStandardError().toStdString();
}

} // namespace
