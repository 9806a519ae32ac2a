// The critique log viewer as the operator reaches it: the selection window's "Críticas" button, a log of an
// earlier run opened from the database folder, and its printout previewed and saved as PDF.
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "reports/apoio_criticas.h"
#include "ui/report/frm_visualizar_criticas.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class Escolha : public krd::FileChooser {
public:
    QString resposta, pasta;
    QString openFileName(const QString &folder, const QString &) override
    {
        pasta = folder;
        return resposta;
    }
};

class VisualizarCriticasNaDemo : public apptest::SelecaoNaDemo {};

TEST_F(VisualizarCriticasNaDemo, OpensALogFromTheSelectionWindowAndPrintsIt)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Boletim de Frequência"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->SBVisualizarCriticas->isVisibleTo(w));
    w->SBVisualizarCriticas->click();
    TFrm_VisualizarCriticas *v = Frm_VisualizarCriticas;
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->BitBtn1->isEnabled());

    // A second press shows the same window.
    w->SBVisualizarCriticas->click();
    EXPECT_EQ(Frm_VisualizarCriticas, v);

    const QString log = pasta() + QStringLiteral("CRITICAS.TXT");
    ASSERT_TRUE(criticastest::gravaLog(log, criticastest::logDeDuasGeracoes()));
    Escolha escolha;
    escolha.resposta = log;
    v->setFileChooser(&escolha);
    v->Bt_Abrir->click();
    EXPECT_EQ(escolha.pasta, janela().PastaDados()); // the dialog starts in the database folder
    EXPECT_EQ(v->Label_NomeArquivo->text(), log);
    EXPECT_EQ(v->mm_Criticas->toPlainText(), criticastest::logDeDuasGeracoes().join(QLatin1Char('\n')));
    ASSERT_TRUE(v->BitBtn1->isEnabled());

    const QString pdf = dir.path() + QStringLiteral("/criticas.pdf");
    int previews = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        report::writePdf(*p.QzQRPreview->document(), pdf);
    });
    v->BitBtn1->click();
    krd::setPreviewHook({});
    ASSERT_EQ(previews, 1) << todas().toStdString();
    int codigo = -1;
    apptest::executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
    EXPECT_EQ(codigo, 0);
    // pdftotext keeps the words, not always the runs of blanks between them.
    const QString texto = apptest::textoDoPdf(pdf).simplified();
    for (const QString &esperado :
         {QStringLiteral("01 PREFEITURA MUNICIPAL DE VILA DEMONSTRACAO"), janela().mes() + QStringLiteral(" / 2007"),
          QStringLiteral("ARQUIVO: AGENTES PÚBLICOS MUNICIPAIS"), QStringLiteral("* ERRO! *  CPF inválido"),
          QStringLiteral("Erros: 0002     Avisos: 0002     Registros Gravados: 0001"),
          QStringLiteral("ARQUIVO: FOLHA DE PAGAMENTO")})
        EXPECT_TRUE(texto.contains(esperado.simplified())) << esperado.toStdString() << "\n" << texto.toStdString();

    // The viewer closes with the selection window.
    QPointer<TFrm_VisualizarCriticas> viewer = v;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
    EXPECT_EQ(Frm_VisualizarCriticas, nullptr);
}

} // namespace
