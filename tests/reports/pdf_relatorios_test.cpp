// The payslips' and the payroll sheet's first pages of the demo month written to PDF: every word where Qt's
// own writer puts it, the pages drawn alike.
#include "apoio_relatorios.h"
#include "platform/report/pdf_compare.h"
#include "platform/sql/connection.h"
#include "reports/contracheque.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"
#include "reports/tipos_relatorios.h"

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

TEST(PdfDosRelatorios, PayslipAndPayrollSheetPagesStandAsQtWroteThem)
{
    reportstest::ensureApp();
    QTemporaryDir dir;
    const krd::DemoInstallation demo = krd::createDemoInstallation(dir.filePath(QStringLiteral("demo")));
    sql::Connection conexao;
    conexao.open(demo.databaseFolder);
    registerStandardKinds();
    for (const char *kind : {kPayslipKind, kPayrollSheetKind}) {
        SCOPED_TRACE(kind);
        report::Document doc;
        setPreviewHandler([&](report::Report &r) { doc = r.prepare(); });
        Context c = reportstest::contextoDeJaneiro(conexao, demo, kind);
        findKind(QString::fromLatin1(kind))->run(c);
        setPreviewHandler({});
        ASSERT_GE(doc.pageCount(), 2);
        report::Document firstPages;
        firstPages.title = doc.title;
        firstPages.fonts = doc.fonts;
        firstPages.images = doc.images;
        for (size_t p = 0; p < 2; ++p)
            firstPages.pages.push_back(doc.pages[p]);
        rtest::expectSamePdf(firstPages, dir);
    }
}
