// The SIM page as the operator reaches it: Arquivos › SIM, the import of the court's folder tree on the
// demo's drive C into the line store (read back by python3-dbfread), and the copy folder the generations get.
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "platform/xbase/table.h"
#include "ui/selection/frm_caminho_arquivo.h"
#include "ui/selection/frm_importacao_sim.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>

namespace {

// Writes a file whole, making its missing folders first and replacing one already there; the bytes
// are on disk when it returns, as the QFile closes with the scope. The ASSERT here only leaves
// this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test itself.
void escreve(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers every browse with whatever `arquivo` holds at that moment and ignores both arguments, so
// a test can change the answer between two clicks. An empty string plays the operator giving the
// dialog up.
class EscolhaFixa : public krd::FileChooser {
public:
    QString arquivo;
    QString openFileName(const QString &, const QString &) override { return arquivo; }
};

// Brings each test to the SIM page, logged in and with a municipality code filled in. The import
// tests build their folder tree from that code, so it must be settled before they run.
class ImportacaoSimNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        QAction *a = menu(QStringLiteral("SIM"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        // The menu entry is what opens the window, so the global pointer is read only after the
        // trigger. The fixture keeps it without owning it.
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->PanelSIM->isVisibleTo(w));
        if (w->EditCodMunicipio->text().isEmpty())
            w->EditCodMunicipio->setText(QStringLiteral("2211"));
    }
    void TearDown() override
    {
        // The copy folder is reached through a free function and not through the window, so it is
        // emptied here; a folder typed in one test would otherwise be the starting value of the
        // next.
        krd::PastaDestinoSIM().clear();
        SelecaoNaDemo::TearDown();
    }
    // The table the imports fill. The tests read it with dbfread, a reader independent of the
    // program's own table code.
    QString linhas() const { return xbase::resolvePath(pasta(), QStringLiteral("KRDW9935.DBF")); }

    TFrm_SelecaoRelatorios *w = nullptr;
    EscolhaFixa escolha; // the file dialog, once a test puts it in; outlives the program
};

} // namespace

TEST_F(ImportacaoSimNaDemo, TheYearsFilesOfTheDrivesTreeReachTheLineStore)
{
    // The test's temporary folder is what the program sees as drive C. Below it come the
    // municipality, the year, the organ and one folder per month, so January's AP file is
    // 01/AP200701.CPF.
    const QString base =
        dir.path() + QStringLiteral("/SIM/") + w->EditCodMunicipio->text() + QStringLiteral("/2007/AAAA/");
    // Lines past every kind's key part (blanks after the text).
    const auto l = [](const QByteArray &t) { return t.leftJustified(70, ' ') + "\r\n"; };
    // Two lines for month 01, one for month 02 and nothing for 03, so a single run meets both
    // files to import and a missing folder. Each line is 70 characters plus CR LF: "AGENTE 1" has
    // 8, followed by 62 blanks.
    ASSERT_NO_FATAL_FAILURE(escreve(base + QStringLiteral("01/AP200701.CPF"), l("AGENTE 1") + l("AGENTE 2")));
    ASSERT_NO_FATAL_FAILURE(escreve(base + QStringLiteral("02/FP200702.CPF"), l("FOLHA")));
    // Imported twice: the second time the year's rows are there, and the operator has them replaced.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // Emptied on each pass, because the list of questions compared below must hold that pass's
        // questions alone.
        mensagens->clear();
        // The replies are queued before the window opens, since the questions come up inside the
        // import click. The first pass needs one reply, the second two: the import itself and the
        // replacing of the year.
        mensagens->answer(krd::mrOk);
        if (vez == 2)
            mensagens->answer(krd::mrOk);
        QString resumo;
        // The first lambda opens the window and the second works in it. The result is checked too,
        // so that a window that never came up fails the test instead of skipping the checks
        // inside.
        EXPECT_TRUE(apptest::naJanela<TFrm_ImportacaoSIM>(
            [&] { w->Bt_ImportarSIM->click(); },
            [&](TFrm_ImportacaoSIM &j) {
                // Drive and organ are left as the window proposes them. They have to match the
                // tree written above, or the import would look elsewhere.
                EXPECT_TRUE(j.Combo_Drive->currentText().startsWith(QStringLiteral("C:")));
                EXPECT_EQ(j.Combo_ORGAO->currentText(), QStringLiteral("AAAA"));
                j.Bt_Importar->click();
                // Copied out before the window is closed, as the checks on it run afterwards.
                resumo = j.mm_Resumo->toPlainText();
                j.BitBtn1->click();
            }));
        // The summary gives each file with its line count padded to five digits: two lines give
        // 00002.
        EXPECT_TRUE(resumo.contains(QDir::toNativeSeparators(base) +
                                    QStringLiteral("01/AP200701.CPF - 00002 Registros Importados.")))
            << resumo.toStdString() << todas().toStdString();
        // A month without a folder is only noted in the summary; months 01 and 02 are still
        // imported, as the table shows below.
        EXPECT_TRUE(resumo.contains(QStringLiteral("Diretório não Existe ") + QDir::toNativeSeparators(base) +
                                    QStringLiteral("03/")))
            << resumo.toStdString();
        QStringList perguntas{QStringLiteral("Deseja Importar os Arquivos do Sim?")};
        if (vez == 2)
            perguntas << QStringLiteral(
                "Existem Registros Gravados no Arquivo. Deseja\nApagar 2007 e Gerar Novamente?");
        // The whole list is compared, so one extra message of any kind, such as an error box,
        // fails the pass.
        EXPECT_EQ(mensagens->texts(), perguntas);
        // The same three rows are expected after both passes; a second import that added to the
        // first would give six. LI restarts with each file: 000001 and 000002 for AP, then 000001
        // again for FP. dbfread drops the blanks that fill up C1.
        EXPECT_EQ(apptest::python(QStringLiteral("import dbfread,sys\n"
                                                 "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                                 "  print(r['ID'], r['AM'], r['DT'], r['LI'], r['C1'])\n"),
                                  {linhas()}),
                  QStringLiteral("AP951 200701 999999999999 000001 AGENTE 1\n"
                                 "AP951 200701 999999999999 000002 AGENTE 2\n"
                                 "FP958 200702 999999999999 000001 FOLHA\n"));
    }
}

TEST_F(ImportacaoSimNaDemo, TheCopyFolderIsTypedOrChosenAndCancelKeepsIt)
{
    // Opens the window, runs one step in it and returns the folder from the selection state, which
    // is what a generation receives, not the text the window showed. The folder lasts from one
    // call to the next, so the order of the steps below matters.
    auto dialogo = [&](const std::function<void(TFrm_CaminhoArquivo &)> &passo) {
        EXPECT_TRUE(apptest::naJanela<TFrm_CaminhoArquivo>([&] { w->Bt_CaminhoArquivoSIM->click(); }, passo));
        return w->fillSelectionState().sim.PastaDestinoSIM;
    };
    EXPECT_EQ(dialogo([](TFrm_CaminhoArquivo &d) {
                  // Only the first line of the memo becomes the folder.
                  d.MemoCaminhoSIM->setPlainText(QStringLiteral("/media/pendrive/SIM\nsegunda linha"));
                  d.BtOk1->click();
              }),
              QStringLiteral("/media/pendrive/SIM"));
    // The window shows the folder; Cancel (or closing it) keeps it whatever was typed.
    EXPECT_EQ(dialogo([](TFrm_CaminhoArquivo &d) {
                  EXPECT_EQ(d.MemoCaminhoSIM->toPlainText(), QStringLiteral("/media/pendrive/SIM"));
                  // Differs from the stored folder, so a Cancel that kept the typed text would
                  // show in the result.
                  d.MemoCaminhoSIM->setPlainText(QStringLiteral("/outra"));
                  d.BtCancelar->click();
              }),
              QStringLiteral("/media/pendrive/SIM"));
    EXPECT_EQ(dialogo([](TFrm_CaminhoArquivo &d) {
                  d.MemoCaminhoSIM->setPlainText(QStringLiteral("/outra"));
                  // Closing the window without a button counts as Cancel, not as Ok.
                  d.close();
              }),
              QStringLiteral("/media/pendrive/SIM"));
    // Browsing: the folder of the file chosen; a browse given up changes nothing.
    janela().setFileChooser(&escolha);
    EXPECT_EQ(dialogo([&](TFrm_CaminhoArquivo &d) {
                  // Only the folder part of the chosen name is used: /COPIAS/ARQUIVOS_SIM gives
                  // /COPIAS. The test creates neither of them.
                  escolha.arquivo = dir.path() + QStringLiteral("/COPIAS/ARQUIVOS_SIM");
                  d.SpeedButton1->click();
                  EXPECT_EQ(d.MemoCaminhoSIM->toPlainText(), dir.path() + QStringLiteral("/COPIAS"));
                  // The next browse is given up. The text typed in between shows that the memo is
                  // then left alone, neither emptied nor put back to the folder chosen before.
                  escolha.arquivo.clear();
                  d.MemoCaminhoSIM->setPlainText(QStringLiteral("/digitada"));
                  d.SpeedButton1->click();
                  EXPECT_EQ(d.MemoCaminhoSIM->toPlainText(), QStringLiteral("/digitada"));
                  d.BtOk1->click();
              }),
              QStringLiteral("/digitada"));
    EXPECT_EQ(dialogo([](TFrm_CaminhoArquivo &d) {
                  // An empty memo confirmed with Ok removes the folder, whereas Cancel would have
                  // kept /digitada.
                  d.MemoCaminhoSIM->clear();
                  d.BtOk1->click();
              }),
              QString());
}

// The organ's folder is checked before anything is asked; a cut file is not imported, and the operator is told
// which file and line.
TEST_F(ImportacaoSimNaDemo, AMissingFolderIsToldBeforeTheQuestionAndACutFileIsNotImported)
{
    mensagens->clear();
    EXPECT_TRUE(apptest::naJanela<TFrm_ImportacaoSIM>([&] { w->Bt_ImportarSIM->click(); },
                                                      [&](TFrm_ImportacaoSIM &j) {
                                                          // The test makes no folder for this organ, and no
                                                          // reply is queued, as no question is expected.
                                                          j.Combo_ORGAO->setCurrentText(QStringLiteral("ZZZZ"));
                                                          j.Bt_Importar->click();
                                                          j.BitBtn1->click();
                                                      }));
    // One entry means the missing folder was told without the import question being asked first.
    ASSERT_EQ(mensagens->log().size(), 1) << todas().toStdString();
    EXPECT_EQ(mensagens->log().first().kind, 4);
    EXPECT_TRUE(todas().startsWith(QString::fromUtf8("Pasta dos arquivos do SIM não encontrada"))) << todas().toStdString();

    const QString base =
        dir.path() + QStringLiteral("/SIM/") + w->EditCodMunicipio->text() + QStringLiteral("/2007/AAAA/");
    const QString cortado = base + QStringLiteral("01/AP200701.CPF");
    ASSERT_NO_FATAL_FAILURE(escreve(cortado, QByteArray(70, 'A') + "\r\n" + QByteArray(40, 'A') + "\r\n"));
    // A whole file in the next month shows that the import goes on after the cut one.
    ASSERT_NO_FATAL_FAILURE(escreve(base + QStringLiteral("02/FP200702.CPF"), QByteArray(70, 'F') + "\r\n"));
    mensagens->clear();
    mensagens->answer(krd::mrOk);
    EXPECT_TRUE(apptest::naJanela<TFrm_ImportacaoSIM>([&] { w->Bt_ImportarSIM->click(); },
                                                      [&](TFrm_ImportacaoSIM &j) {
                                                          // The window starts again at AAAA although ZZZZ was
                                                          // set the last time; the files above lie under AAAA.
                                                          EXPECT_EQ(j.Combo_ORGAO->currentText(), QStringLiteral("AAAA"));
                                                          j.Bt_Importar->click();
                                                          j.BitBtn1->click();
                                                      }));
    // The question is entry 0 and the message on the cut file entry 1; the size is asserted
    // because entry 1 is read next.
    ASSERT_EQ(mensagens->log().size(), 2) << todas().toStdString();
    EXPECT_EQ(mensagens->log().at(1).kind, 4);
    EXPECT_TRUE(mensagens->log().at(1).text.contains(QDir::toNativeSeparators(cortado) + QStringLiteral(", linha 2")))
        << todas().toStdString();
    // No AP row at all: the cut file is left out entirely, including its first line, which was
    // complete.
    EXPECT_EQ(apptest::python(QStringLiteral("import dbfread,sys\n"
                                             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                             "  print(r['ID'], r['AM'], r['LI'])\n"),
                              {linhas()}),
              QStringLiteral("FP958 200702 000001\n"));
}
