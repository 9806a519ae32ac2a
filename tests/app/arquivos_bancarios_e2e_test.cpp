// The bank files as the operator reaches them: Arquivos › Arquivos Bancários, the bank page filled, the
// CNAB 240 file of the month read back by the reader written from the FEBRABAN tables and compared with each
// servant's net pay as python3-dbfread reads the payroll table.
#include "selecao_na_demo.h"

#include "platform/xbase/table.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include "krd_test_source_dir.h"

namespace {

// Drives the bank-file page as an operator would and checks the files it writes against the
// payroll tables. SetUp logs in, runs the payroll calculation, opens the page and fills it with
// valid data, so the tests start from a page ready to run and change only what they need. A click
// on BitBtnVisualizar then writes into the temporary folder, and a separate Python reader turns
// the file into JSON whose amounts are compared in whole cents with sums taken from the tables.
// The message log is shared by the runs, so it is cleared before each click whose messages are
// checked.
class ArquivosBancariosNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        // The month's net pay is what Folha › Cálculo da Folha leaves in the payroll table.
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        // The log is read straight after trigger(), so the calculation has to finish inside that
        // call. A failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído")))
            << todas().toStdString();
        QAction *a = menu(QStringLiteral("Arquivos Bancários"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        // The global form pointer is read only after the menu entry has run, since opening the
        // page is what has to set it.
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(w->PanelArquivosBanco->isVisibleTo(w));
        w->MaskEditCodBancoPAGTOonline->setText(QStringLiteral("001"));
        w->MaskEditCodAgenciaPAGTOonline->setText(QStringLiteral("1234-5"));
        w->MaskEditContacorrentePAGTOonline->setText(QStringLiteral("12345-6"));
        w->MaskEditConvenioPAGTOonline->setText(QStringLiteral("123456"));
        w->MaskEditRemessaPAGTOonline->setText(QStringLiteral("1"));
        // Dates are typed as day, month and year without separators: 25 January 2007 for the file,
        // 31 January 2007 for the payment.
        w->MaskEditDataArquivoPAGTOonline->setText(QStringLiteral("25012007"));
        w->MaskEditDataPagtoPAGTOonline->setText(QStringLiteral("31012007"));
        w->EditPastaArquivoBanco->setText(saida.path());
        // The file name is not typed here: the page has to propose CNAB240.REM by itself for this
        // path to match.
        arquivo = saida.path() + QStringLiteral("/CNAB240.REM");
    }
    // The file as the reader written from the FEBRABAN tables reads it: its summary and each servant's
    // credit in cents by registration.
    QJsonObject le(QHash<QString, qint64> &creditado)
    {
        // Starts as a failure, so a reader that could not be run is not taken for a success.
        int rc = -1;
        const QString lido = apptest::executa(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/cnab240_reader.py"), arquivo}, &rc);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Output that is not JSON gives an empty object, creditado stays empty
        // and the caller's comparison fails too.
        EXPECT_EQ(rc, 0) << lido.toStdString();
        const QJsonObject resumo = QJsonDocument::fromJson(lido.toUtf8()).object();
        // Amounts pass through double because that is how Qt's JSON hands out numbers; whole cents
        // stay exact up to 2^53. A reference that repeats keeps its last amount.
        for (const QJsonValue &d : resumo.value(QStringLiteral("details")).toArray())
            creditado.insert(d.toObject().value(QStringLiteral("reference")).toString(),
                             qint64(d.toObject().value(QStringLiteral("cents")).toDouble()));
        return resumo;
    }

    TFrm_SelecaoRelatorios *w = nullptr;
    // Each test gets its own fixture and so its own empty folder, removed with its files when the
    // fixture is destroyed.
    QTemporaryDir saida;
    QString arquivo;
};

} // namespace

TEST_F(ArquivosBancariosNaDemo, TheMonthlyFileCreditsEachServantsNetPay)
{
    EXPECT_FALSE(w->LabelNomeBanco->text().isEmpty()); // the banks register names the code typed
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    // Fatal because constLast() must not be called on an empty list.
    ASSERT_FALSE(mensagens->log().isEmpty());
    // Kind 3 is the message of a finished run; refused runs are expected to end with kind 4.
    EXPECT_EQ(mensagens->log().constLast().kind, 3);

    QHash<QString, qint64> creditado;
    const QJsonObject resumo = le(creditado);

    // Every servant of the month with a net pay, and nobody else, credited his LIQUIDO.
    const auto liquidos =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0102.JAN"), QStringLiteral("LIQUIDO"));
    QHash<QString, qint64> esperado;
    qint64 total = 0;
    for (auto it = liquidos.cbegin(); it != liquidos.cend(); ++it) {
        // Rounded, not truncated, as a decimal amount is seldom exact in binary: 0.29 * 100 gives
        // 28.999999999999996, which a cast would turn into 28 instead of 29.
        const qint64 centavos = std::llround(it.value().toDouble() * 100);
        if (centavos == 0)
            continue;
        // The first six characters of the key are the registration, the form in which the file's
        // reference gives it. They must be unique in the month: insert would replace an earlier
        // entry while total still added both.
        esperado.insert(it.key().left(6), centavos);
        total += centavos;
    }
    // Without this, an empty payroll and an empty file would compare as equal.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(creditado, esperado);
    EXPECT_EQ(qint64(resumo.value(QStringLiteral("batch_total")).toDouble()), total);
    EXPECT_TRUE(mensagens->log().constLast().text.startsWith(QString::number(esperado.size()) +
                                                             QStringLiteral(" RegistrosValor Total de = ")))
        << todas().toStdString();
    EXPECT_TRUE(w->PanelMensagem->text().isEmpty());
}

TEST_F(ArquivosBancariosNaDemo, ARefusedRunLeavesNoFile)
{
    // Each case spoils one field of a page that is otherwise valid: 30 February, a bank code of
    // one digit, no agreement number, no folder.
    struct Caso {
        QLineEdit *campo;
        const char *valor;
    } casos[] = {
        {w->MaskEditDataPagtoPAGTOonline, "30022007"},
        {w->MaskEditCodBancoPAGTOonline, "1"},
        {w->MaskEditConvenioPAGTOonline, ""},
        {w->EditPastaArquivoBanco, ""},
    };
    for (const Caso &c : casos) {
        // The valid text is put back after the run, so the next refusal can come only from its own
        // field.
        const QString antes = c.campo->text();
        c.campo->setText(QLatin1String(c.valor));
        mensagens->clear();
        w->BitBtnVisualizar->click();
        EXPECT_FALSE(QFile::exists(arquivo)) << c.valor;
        ASSERT_FALSE(mensagens->log().isEmpty()) << c.valor;
        EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
        c.campo->setText(antes);
    }
    // The database folder is not a place for the bank's file.
    w->EditPastaArquivoBanco->setText(pasta());
    // The log must hold this run alone, since the refusal has to be the very first text in it.
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_TRUE(todas().startsWith(QStringLiteral("O arquivo não pode ser gravado na pasta do banco de dados: ")))
        << todas().toStdString();
    EXPECT_FALSE(QFile::exists(pasta() + QStringLiteral("CNAB240.REM")));
}

TEST_F(ArquivosBancariosNaDemo, TheThirteenthSalaryFilesCreditTheYearsRows)
{
    // The year's 13th-salary rows as the employee records leave them: a servant with nothing to receive, one
    // whose advance was partly deducted; no deduction is left blank, as rows written without it have it.
    const QString decimo = xbase::resolvePath(pasta(), QStringLiteral("KRDD0114.D07"));
    // The counts expected below, 3 and 2, hold only if the four rows appended here are the only
    // ones in the table.
    esvaziaDecimo();
    {
        // The inner block ends the life of both tables before the columns are read back from disk.
        auto p = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0101.JAN")),
                                    xbase::OpenMode::ReadOnly);
        auto t = xbase::Table::open(decimo);
        const struct {
            double liquido, adiantamento, descontado;
        } linhas[] = {{1530.25, 765.13, 0}, {0, 0, 0}, {2210.99, 1100.5, 100.25}, {980.01, 0, 0}};
        int r = 1;
        for (const auto &l : linhas) {
            QList<QVariant> v(t->fields().size());
            // Rows count from 1, and r moves on with each line, so the four lines take the
            // registrations of the first four payroll rows.
            v[t->fieldIndex(QStringLiteral("MATRICULA"))] = p->value(r++, p->fieldIndex(QStringLiteral("MATRICULA")));
            v[t->fieldIndex(QStringLiteral("LIQUIDO13"))] = l.liquido;
            v[t->fieldIndex(QStringLiteral("ADIANTA13"))] = l.adiantamento;
            if (l.descontado != 0)
                v[t->fieldIndex(QStringLiteral("DESCADIANT"))] = l.descontado;
            t->append(v);
        }
    }
    // Gives one column in cents by registration. A blank deduction counts as 0, since text that is
    // no number converts to 0 and value() also gives 0 for a missing key.
    auto centavos = [&](const char *coluna) {
        QHash<QString, qint64> out;
        const auto lidos = apptest::colunaLida(decimo, QLatin1String(coluna));
        for (auto it = lidos.cbegin(); it != lidos.cend(); ++it)
            out.insert(it.key().left(6), std::llround(it.value().toDouble() * 100));
        return out;
    };
    const QHash<QString, qint64> liquido = centavos("LIQUIDO13"), adiantamento = centavos("ADIANTA13"),
                                 descontado = centavos("DESCADIANT");

    // The 13th salary through bank 104 (with segment B), the advance through bank 001: the page's "13" twins.
    const struct {
        int pagamento;
        const char *banco, *conta;
        bool adiantamento;
    } casos[] = {{1, "104", "001000987654", false}, {2, "001", "12345-6", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.banco);
        w->ComboBoxFolhaBanco->setCurrentIndex(c.pagamento);
        w->MaskEditCodBancoPAGTOonline13->setText(QLatin1String(c.banco));
        w->MaskEditCodAgenciaPAGTOonline13->setText(QStringLiteral("1234-5"));
        w->MaskEditContacorrentePAGTOonline13->setText(QLatin1String(c.conta));
        w->MaskEditDigitoContaPAGTOonline->setText(QStringLiteral("7"));
        w->MaskEditCompromissoPAGTOonline->setText(QStringLiteral("0003"));
        w->MaskEditTransmissaoPAGTOonline->setText(QStringLiteral("01"));
        // Both cases write to the same path; a file left by the first would let the second pass
        // the existence check.
        QFile::remove(arquivo);
        mensagens->clear();
        w->BitBtnVisualizar->click();
        ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
        ASSERT_FALSE(mensagens->log().isEmpty());
        EXPECT_EQ(mensagens->log().constLast().kind, 3);

        QHash<QString, qint64> creditado;
        const QJsonObject resumo = le(creditado);
        EXPECT_EQ(resumo.value(QStringLiteral("bank")).toString(), QLatin1String(c.banco));
        QHash<QString, qint64> esperado;
        qint64 total = 0;
        for (auto it = liquido.cbegin(); it != liquido.cend(); ++it) {
            // The advance is paid less what was already deducted: 1100.50 - 100.25 leaves 100025
            // cents for the third servant.
            const qint64 valor =
                c.adiantamento ? adiantamento.value(it.key()) - descontado.value(it.key()) : it.value();
            if (valor == 0)
                continue;
            esperado.insert(it.key(), valor);
            total += valor;
        }
        // Three servants have a 13th salary, 4721.25 in all; two have an advance, 765.13 + 1000.25
        // = 1765.38.
        EXPECT_EQ(esperado.size(), c.adiantamento ? 2 : 3);
        EXPECT_EQ(creditado, esperado);
        EXPECT_EQ(qint64(resumo.value(QStringLiteral("batch_total")).toDouble()), total);
        // Only the message's first line is compared, with the total in Brazilian form, such as
        // 4.721,25.
        EXPECT_EQ(mensagens->log().constLast().text.section(u'\n', 0, 0),
                  QStringLiteral("Gerados = %1 RegistrosValor Total de = ").arg(esperado.size()) +
                      QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(total) / 100, 'f', 2));
    }
}

TEST_F(ArquivosBancariosNaDemo, EachOtherFormatCreditsTheNetPayOfTheServantsItTakes)
{
    w->MaskEditConvenioPAGTOonline->setText(QStringLiteral("12345"));
    w->MaskEditTransmissaoPAGTOonline->setText(QStringLiteral("1"));
    w->MaskEditCompromissoPAGTOonline->setText(QStringLiteral("3"));
    w->MaskEditConvenioPAGTOBEC->setText(QStringLiteral("4321"));
    w->MaskEditRemessaPAGTOBEC->setText(QStringLiteral("01"));
    w->MaskEditCodServPPAGTOBEC->setText(QStringLiteral("011"));
    w->MaskEditDataPagtoPAGTOBEC->setText(QStringLiteral("31012007"));
    w->MaskEditFimPAGTOBEC->setText(QStringLiteral("31012007"));

    // Each servant's net pay (cents) and the mark of his account that sends him to one Bradesco file.
    const auto liquidos =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0102.JAN"), QStringLiteral("LIQUIDO"));
    const auto contas =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("CONTABANCO"));
    struct Caso {
        int indice;          // of the page's format
        const char *leitor;  // the reader's format
        const char *arquivo; // the name the page proposes
        const char *marca;   // the account mark the file takes; nullptr: every servant
    } casos[] = {
        {1, "bb", "BB.REM", nullptr},      {2, "bradesco", "BRADESCO.REM", "0"},
        {3, "500", "CREDITO500.REM", "1"}, {4, "120", "CREDITO120.REM", nullptr},
        {5, "fpg", "FPG.TXT", nullptr},
    };
    for (const Caso &c : casos) {
        w->ComboBoxFormatoBanco->setCurrentIndex(c.indice);
        // Choosing the format is enough to change the proposed name; the test never types it.
        EXPECT_EQ(w->EditNomeArquivoBanco->text(), QLatin1String(c.arquivo));
        EXPECT_EQ(w->PanelFPG->isVisibleTo(w), c.indice == 5);
        mensagens->clear();
        w->BitBtnVisualizar->click();
        const QString arquivo = saida.path() + QLatin1Char('/') + QLatin1String(c.arquivo);
        ASSERT_TRUE(QFile::exists(arquivo)) << c.arquivo << todas().toStdString();
        int rc = -1;
        const QString lido =
            apptest::executa(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/credito_reader.py"),
                              QLatin1String(c.leitor), arquivo},
                             &rc);
        ASSERT_EQ(rc, 0) << c.arquivo << lido.toStdString();
        const QJsonObject resumo = QJsonDocument::fromJson(lido.toUtf8()).object();
        // Amounts are kept in a list, without registrations, so equal amounts of two servants both
        // count.
        QList<qint64> creditado;
        for (const QJsonValue &d : resumo.value(QStringLiteral("details")).toArray())
            creditado << qint64(d.toObject().value(QStringLiteral("valor")).toDouble());
        QList<qint64> esperado;
        qint64 total = 0;
        for (auto it = liquidos.cbegin(); it != liquidos.cend(); ++it) {
            const qint64 centavos = std::llround(it.value().toDouble() * 100);
            // The mark is the ninth character of the account. A shorter account yields an empty
            // string, which matches no mark, so its owner is left out of the marked files.
            if (centavos == 0 || (c.marca && contas.value(it.key()).mid(8, 1) != QLatin1String(c.marca)))
                continue;
            esperado << centavos;
            total += centavos;
        }
        // The order of the file is not under test, so both sides are sorted before comparing.
        std::sort(creditado.begin(), creditado.end());
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(creditado, esperado) << c.arquivo;
        EXPECT_EQ(qint64(resumo.value(QStringLiteral("total")).toDouble()), total) << c.arquivo;
        EXPECT_TRUE(
            todas().contains(QStringLiteral("Gerados = %1 RegistrosValor Total de = ").arg(esperado.size())))
            << c.arquivo << todas().toStdString();
    }
}

// The payment list of the month from its menu entry: one group, its count and total those of the month's net
// pay, the letter to the bank below it.
using ListaPagamentoBancoNaDemo = apptest::SelecaoNaDemo;

TEST_F(ListaPagamentoBancoNaDemo, ThePaymentListByBankTotalsTheMonthsNetPay)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // The list takes its net pay from the table this calculation fills, so it has to run before
    // the page is opened.
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    QAction *a = menu(QStringLiteral("Listagem de Pagamento por Banco"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelListagPagBanco->isVisibleTo(w));
    EXPECT_TRUE(w->MaskEditCodBanco_Folha->isVisibleTo(w));
    EXPECT_FALSE(w->MaskEditCodBanco_ListBanco->isVisibleTo(w));
    w->MaskEditCodBanco_Folha->setText(QStringLiteral("001"));
    w->MaskEditCodAgencia_Folha->setText(QStringLiteral("1234-5"));
    w->MaskEditContacorrente_Folha->setText(QStringLiteral("12345-6"));
    w->MaskEditDataArquivo_Folha->setText(QStringLiteral("25012007"));
    w->MaskEditDataPagto_Folha->setText(QStringLiteral("31012007"));

    const auto liquidos =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0102.JAN"), QStringLiteral("LIQUIDO"));
    int servidores = 0;
    qint64 total = 0;
    for (auto it = liquidos.cbegin(); it != liquidos.cend(); ++it)
        if (const qint64 c = std::llround(it.value().toDouble() * 100); c != 0) {
            ++servidores;
            total += c;
        }
    // With no servant paid, the searches below would look for counts and totals of zero.
    ASSERT_GT(servidores, 0);
    QTemporaryDir d;
    const QString texto = visualizaEmPdf(*w, d.path() + QStringLiteral("/lista.pdf"));
    const QString totalTexto =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(total) / 100, 'f', 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("%1 Registros").arg(servidores))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(totalTexto)) << totalTexto.toStdString();
    // The letter pads the count to six digits, 12 becoming 000012. This is stricter than the check
    // above, where "2 Registros" would also be found inside "12 Registros".
    const QString contendo =
        QStringLiteral("CONTENDO %1 LANÇAMENTOS").arg(servidores, 6, 10, QLatin1Char('0'));
    EXPECT_TRUE(texto.contains(contendo)) << texto.toStdString();
}
