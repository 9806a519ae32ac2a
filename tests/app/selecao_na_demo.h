// The reports of the selection window on the demo installation: the fixtures that close the window after a
// test, and the outside readers (python3, pdftotext, qpdf) the report tests check their files with.
//
//   class MeuTeste : public apptest::SelecaoNaDemo {};
//   class MeuDocumento : public apptest::DocumentosNaDemo {};  // abreDocumentos("Portarias", "ATO.docx")
#pragma once

#include "programa_na_demo.h"

#include "platform/report/document.h"
#include "ui/payroll/frm_folha.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

namespace apptest {

// An outside program's standard output, once it ended; its exit code in `codigo`.
inline QString executa(const QString &programa, const QStringList &argumentos, int *codigo = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF as pdftotext reads it, keeping its layout.
inline QString textoDoPdf(const QString &pdf)
{
    return executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Every text of the laid-out pages in reading order.
inline QStringList textosDasPaginas(const report::Document &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &linha : doc.pageLines(p))
            out += linha;
    return out;
}

// What a python3 script writes, its errors after its output.
inline QString python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Runs `passo` on the modal window of type W that `abre` opens.
template <class W> inline bool naJanela(const std::function<void()> &abre, const std::function<void(W &)> &passo)
{
    bool operou = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "the window is not the modal window";
            return;
        }
        passo(*w);
        operou = true;
    });
    abre();
    return operou;
}

// A test that opens the selection window: the window is closed and the preview hook dropped after it.
class SelecaoNaDemo : public ProgramaNaDemo {
protected:
    void TearDown() override
    {
        krd::setPreviewHook({});
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramaNaDemo::TearDown();
    }

    // The month computed and its payroll generated through the menus, as an operator does before the reports
    // and the files (logged in already).
    void calculaEFechaMes()
    {
        menu(QString::fromUtf8("Cálculo da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QString::fromUtf8("Recálculo Completo concluído"))) << todas().toStdString();
        QTimer::singleShot(0, [] {
            auto *f = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->SBFOLHA_GERAL->click();
            f->SpeedButtonFechar->click();
        });
        menu(QStringLiteral("Fechamento da Folha"))->trigger();
        ASSERT_TRUE(mensagens->texts().contains(QString::fromUtf8("Geração do Arquivo Concluída")))
            << todas().toStdString();
        mensagens->clear();
    }

    // "Visualizar" on the window, the preview written to `pdf` and checked by qpdf: the PDF's text as
    // pdftotext reads it. Empty, with a failure, when the window shows no preview.
    QString visualizaEmPdf(TFrm_SelecaoRelatorios &w, const QString &pdf)
    {
        int previews = 0;
        krd::setPreviewHook([&](TQzFrmReportPreview &p) {
            ++previews;
            ASSERT_TRUE(p.QzQRPreview->document());
            report::writePdf(*p.QzQRPreview->document(), pdf);
        });
        w.BitBtnVisualizar->click();
        krd::setPreviewHook({});
        EXPECT_EQ(previews, 1) << todas().toStdString();
        if (previews != 1)
            return {};
        int codigo = -1;
        executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
        EXPECT_EQ(codigo, 0) << pdf.toStdString();
        return textoDoPdf(pdf);
    }
};

// The Office documents of the selection window: the operator logs in and chooses the kind's menu entry; an
// empty template stands in the documents folder under the name typed, and the desktop "opens" it at once.
class DocumentosNaDemo : public SelecaoNaDemo {
protected:
    void abreDocumentos(const QString &entrada, const QString &modelo)
    {
        ASSERT_NO_FATAL_FAILURE(loga());
        QAction *a = menu(entrada);
        ASSERT_NE(a, nullptr);
        a->trigger();
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        docs = pasta() + QStringLiteral("DOCUMENTOS/");
        QDir().mkpath(docs);
        QFile arquivoModelo(docs + modelo);
        ASSERT_TRUE(arquivoModelo.open(QIODevice::WriteOnly));
        arquivoModelo.close();
        w->openDocument = [](const QString &) { return true; };
        w->EditNomeArq->setText(modelo);
    }
    // A file of the month's folder whatever the letter case of its name; empty when there is none.
    QString arquivo(const QString &nome) const
    {
        for (const QString &f : QDir(pasta()).entryList(QDir::Files))
            if (f.compare(nome, Qt::CaseInsensitive) == 0)
                return pasta() + f;
        return {};
    }

    TFrm_SelecaoRelatorios *w = nullptr;
    QString docs;
};

} // namespace apptest
