// The individual documents as the operator reaches them on the demo: the termination statement, the
// dependants declarations and listing and the personnel record card from the "Relatórios" menu through the
// selection window, each printed to a PDF read back by pdftotext.
#include "programa_na_demo.h"

#include "platform/report/document.h"
#include "registry/rescisao.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QProcess>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class RelatoriosIndividuaisNaDemo : public apptest::ProgramaNaDemo {
protected:
    void TearDown() override
    {
        krd::setPreviewHook({});
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }

    // Opens the kind from the menu, runs it and returns the PDF's text (empty when nothing was previewed).
    QString imprime(const QString &item, const std::function<void(TFrm_SelecaoRelatorios &)> &ajusta = {})
    {
        QAction *a = menu(item);
        EXPECT_NE(a, nullptr) << item.toStdString();
        if (!a)
            return {};
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        if (ajusta)
            ajusta(*w);
        const QString pdf = pdfs.filePath(QStringLiteral("saida.pdf"));
        QFile::remove(pdf);
        int previews = 0;
        krd::setPreviewHook([&](TQzFrmReportPreview &p) {
            ++previews;
            ASSERT_TRUE(p.QzQRPreview->document());
            report::writePdf(*p.QzQRPreview->document(), pdf);
        });
        w->BitBtnVisualizar->click();
        krd::setPreviewHook({});
        EXPECT_EQ(previews, 1) << todas().toStdString();
        if (previews != 1)
            return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir pdfs;
};

} // namespace

TEST_F(RelatoriosIndividuaisNaDemo, TerminationStatementOfATerminatedServant)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // Without terminations there is nothing to print.
    const QHash<QString, QString> salarios = apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO"));
    ASSERT_FALSE(salarios.isEmpty());
    QString matricula;
    for (auto it = salarios.cbegin(); it != salarios.cend(); ++it)
        if (it.value().toDouble() > 0 && (matricula.isEmpty() || it.key() < matricula))
            matricula = it.key();
    {
        QAction *a = menu(QString::fromUtf8("Termo de Rescisão"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        ASSERT_NE(Frm_SelecaoRelatorios, nullptr);
        Frm_SelecaoRelatorios->BitBtnVisualizar->click();
        EXPECT_TRUE(todas().contains(QStringLiteral("Não Existem Registros a Serem Listados"))) << todas().toStdString();
        Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One servant's termination, stored as the termination window stores it.
    krd::LocalRescisao l{pasta(), QStringLiteral("01"), QStringLiteral("JAN"), QStringLiteral("2007"),
                         QStringLiteral("01"), matricula};
    krd::ValoresRescisao v;
    v.dtAfast = QDate(2007, 1, 20);
    v.avos13 = 5;
    v.salario13Proporc = 625;
    v.avisoPrev = 1500;
    v.inss13 = 10;
    krd::GravaRescisao(l, v);

    const QString texto = imprime(QString::fromUtf8("Termo de Rescisão"));
    EXPECT_TRUE(texto.contains(QStringLiteral("MATRICULA : ") + matricula)) << texto.toStdString();
    auto tem = [&](const char *padrao) {
        return QRegularExpression(QString::fromUtf8(padrao)).match(texto).hasMatch();
    };
    EXPECT_TRUE(tem("13º SALÁRIO\\s+5/12\\s+625,00")) << texto.toStdString();
    EXPECT_TRUE(tem("AVISO PRÉVIO\\s+1.500,00"));
    EXPECT_TRUE(tem("INSS 13º\\s+10,00"));
    // The net is the earnings total less the deductions total.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const auto totais = QRegularExpression(QStringLiteral("TOTAL\\*+\\s+\\*+\\s+([0-9.,]+)")).globalMatch(texto);
    QList<double> t;
    for (auto m = totais; m.hasNext();)
        t << br.toDouble(m.next().captured(1));
    ASSERT_EQ(t.size(), 2);
    const auto liquido = QRegularExpression(QString::fromUtf8("LÍQUIDO A RECEBER\\s+([0-9.,]+)")).match(texto);
    ASSERT_TRUE(liquido.hasMatch());
    EXPECT_NEAR(br.toDouble(liquido.captured(1)), std::abs(t[0] - t[1]), 0.001); // the two columns share lines in the text
    EXPECT_EQ(texto.count(QStringLiteral("MATRICULA : ")), 1);
}
