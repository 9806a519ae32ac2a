// The DIRF as the operator reaches it: Arquivos › DIRF, the page filled, the year's file of the demo written
// and read back by the reader written from the record tables, which recomputes every beneficiary from the
// demo's tables with python3-dbfread.
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"

namespace {

// Opens the DIRF page for each test with every field filled validly and a temporary folder of its
// own. A test then alters only what it is about, and a file found at the expected path can only
// come from its own run.
class DirfNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        // A fatal failure during set-up keeps the test body from running, so the body can use w
        // without checking it again.
        ASSERT_NO_FATAL_FAILURE(loga());
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        QAction *a = menu(QStringLiteral("DIRF"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        // Read after the menu entry is triggered, because that is what opens the window.
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(saida.isValid());
        // Asks whether the panel would show inside the window, which does not depend on the window
        // itself being on screen.
        ASSERT_TRUE(w->PanelDirf->isVisibleTo(w));
        ASSERT_FALSE(w->PanelArquivosBanco->isVisibleTo(w));
        w->MaskEditCPFRESP->setText(QStringLiteral("12345678909"));
        w->MaskEditCPFDeclarante->setText(QStringLiteral("12345678909"));
        w->MaskEditNomeDeclarante->setText(QStringLiteral("RESPONSÁVEL PELO RH"));
        w->MaskEditFoneDeclarante->setText(QStringLiteral("(86) 3222-1234"));
        w->EditPastaArquivoDirf->setText(saida.path());
        // The test types only the folder; DIRF.TXT is the name the program gives the file.
        arquivo = saida.path() + QStringLiteral("/DIRF.TXT");
    }
    TFrm_SelecaoRelatorios *w = nullptr;
    QTemporaryDir saida;
    QString arquivo;
};

} // namespace

TEST_F(DirfNaDemo, TheYearsFileDeclaresWhatTheTablesHold)
{
    // Everybody with an income is declared, whether tax was withheld or not.
    w->RBACIMA_DIRF->setChecked(true);
    w->Memo_ValRendAcima_DIRF->setText(QStringLiteral("0,01"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3);

    // Starts at a failing value, so a reader that never reports an exit code is not taken for a
    // success.
    int rc = -1;
    // Year and month are read from the window, so the reader recomputes the same period the window
    // declared.
    const QString lido = apptest::executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/dirf_reader.py"), arquivo,
         QStringLiteral("--fixture"), pasta(), QStringLiteral("--entity"), Frm_Principal->CodigoEntidade,
         QStringLiteral("--year"), w->MaskEditAno_Calendario->text(), QStringLiteral("--month"),
         w->ComboBoxMes->currentText(), QStringLiteral("--threshold"), QStringLiteral("1")},
        &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QJsonObject resumo = QJsonDocument::fromJson(lido.toUtf8()).object();
    // A missing key or unreadable output gives 0, which the next check rejects.
    const int n = resumo.value(QStringLiteral("recomputed")).toInt();
    EXPECT_GT(n, 0);
    // Each recomputed beneficiary accounts for two of these records: 40 beneficiaries give 80, and
    // the message must state the same 80.
    EXPECT_EQ(resumo.value(QStringLiteral("type2")).toInt(), 2 * n);
    // The message names the file and its folder.
    EXPECT_EQ(mensagens->log().constLast().text,
              QStringLiteral("Gerados = %1 Registros\nArquivo: DIRF.TXT\nPasta: %2")
                  .arg(2 * n)
                  .arg(QDir::toNativeSeparators(w->EditPastaArquivoDirf->text())));
    EXPECT_TRUE(w->PanelMensagem->text().isEmpty());
}

TEST_F(DirfNaDemo, ARefusedRunLeavesNoFile)
{
    struct Caso {
        QLineEdit *campo;
        const char *valor;
    } casos[] = {
        {w->MaskEditAno_Calendario, "07"},
        {w->MaskEditCPFRESP, "123"},
        {w->EditPastaArquivoDirf, ""},
    };
    // Each case spoils one field: a two-digit year, a CPF of three digits, an empty folder.
    for (const Caso &c : casos) {
        const QString antes = c.campo->text();
        c.campo->setText(QLatin1String(c.valor));
        mensagens->clear();
        w->BitBtnVisualizar->click();
        EXPECT_FALSE(QFile::exists(arquivo)) << c.valor;
        // Must be fatal, since taking the last entry of an empty log is undefined.
        ASSERT_FALSE(mensagens->log().isEmpty()) << c.valor;
        EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
        // Puts the valid value back, so the next refusal can come only from its own field.
        c.campo->setText(antes);
    }
    // The threshold is a number typed, never a caption.
    w->RBACIMA_DIRF->setChecked(true);
    // The other fields are valid again by now, which leaves the threshold text as the only cause
    // of this refusal.
    w->Memo_ValRendAcima_DIRF->setText(QStringLiteral("Rendimentos acima de:"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(todas().startsWith(QStringLiteral("Informe o valor dos rendimentos")))
        << todas().toStdString();
}
