// The PDF writer compared with Qt's own PDF writer drawing the same pages through the page painter (what wrote
// the reports' PDFs before): poppler must read the same words at the same places from both files, and draw
// pages hardly a pixel apart.
#pragma once

#include "platform/report/report_fixture.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>

namespace rtest {

// Qt's writer with the page painter: the reference every placement is compared with.
inline void writeWithQt(const report::Document &doc, const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr int Resolution = 600;
    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    auto layoutFor = [&](const report::Page &page) {
        writer.setPageSize(QPageSize(QSizeF(page.size.width() * 0.75, page.size.height() * 0.75), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    };
    layoutFor(doc.pages.front());
    QPainter painter(&writer);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            layoutFor(doc.pages[size_t(i)]);
            writer.newPage();
        }
        painter.save();
        painter.scale(Resolution / report::UnitsPerInch, Resolution / report::UnitsPerInch);
        report::paintPage(painter, doc, i);
        painter.restore();
    }
}

struct Word {
    QString text;
    double x0, y0, x1, y1;
};

// The words poppler reads, with their boxes.
inline QList<Word> words(const QString &pdf)
{
    const rtest::Tool t = rtest::run("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    EXPECT_EQ(t.exitCode, 0) << t.err.toStdString();
    static const QRegularExpression re(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>");
    QList<Word> out;
    for (auto m = re.globalMatch(t.out); m.hasNext();) {
        const auto w = m.next();
        out.append({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                    w.captured(4).toDouble()});
    }
    return out;
}

inline QImage renderPage(const QString &pdf, int page, const QTemporaryDir &dir)
{
    const QString out = dir.filePath(QStringLiteral("page"));
    const rtest::Tool t = rtest::run("pdftoppm", {"-r", "150", "-gray", "-singlefile", "-f", QString::number(page),
                                                  "-l", QString::number(page), pdf, out});
    EXPECT_EQ(t.exitCode, 0) << t.err.toStdString();
    const QImage image(out + QStringLiteral(".pgm"));
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

// Every word of both files at the same place (two hundredths of a point apart at most: a word's end is
// its last glyph's width, which both give rounded). Fonts without TrueType outlines are drawn from
// their outlines, whose word boxes poppler makes of other heights: only their places along the line
// count; the page images below show them.
inline void expectSamePdf(const report::Document &doc, const QTemporaryDir &dir, const QStringList &outlineWords = {})
{
    auto path = [&](const QString &name) { return dir.filePath(name); };
    const QString ours = path("ours.pdf"), qt = path("qt.pdf");
    report::writePdf(doc, ours);
    writeWithQt(doc, qt);
    const QList<Word> a = words(ours), b = words(qt);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(b[i].text.toStdString());
        // Qt reads a ligature back as its own character, ours as the letters it joins.
        const bool ligature = std::any_of(b[i].text.cbegin(), b[i].text.cend(),
                                          [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; });
        EXPECT_EQ(a[i].text, ligature ? b[i].text.normalized(QString::NormalizationForm_KC) : b[i].text);
        EXPECT_NEAR(a[i].x0, b[i].x0, 0.02);
        EXPECT_NEAR(a[i].x1, b[i].x1, 0.02);
        if (outlineWords.contains(b[i].text))
            continue;
        EXPECT_NEAR(a[i].y0, b[i].y0, 0.02);
        EXPECT_NEAR(a[i].y1, b[i].y1, 0.02);
    }
    // The pages as poppler draws them: hardly a pixel apart.
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // Halved, so that edges drawn a shade apart (outlines against hinted TrueType) count alike.
        const QImage x = renderPage(ours, p, dir), y = renderPage(qt, p, dir);
        ASSERT_EQ(x.size(), y.size());
        ASSERT_FALSE(x.isNull());
        qint64 differing = 0, inked = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar *u = x.constScanLine(row), *v = y.constScanLine(row);
            for (int col = 0; col < x.width(); ++col) {
                differing += std::abs(int(u[col]) - int(v[col])) > 64;
                inked += v[col] < 128;
            }
        }
        EXPECT_LT(double(differing), 0.02 * double(inked)) << "page " << p << ": " << differing << " of " << inked;
    }
}

} // namespace rtest
