// Banded reports: a Report holds bands, bands hold elements, and prepare() lays the report out once into a
// Document of pages (document.h) that every output reads.
//
//   report::Report rel;
//   rel.dataSet = &Qry_Folha;
//   auto *cab = rel.addBand(report::BandType::PageHeader, 60, "PageHeaderBand1");
//   auto *pag = cab->add<report::Label>("QRLabelNum_Pag", 700, 10, 40, 14);
//   cab->beforePrint = [&](report::Band &, bool &) { pag->caption =
//   QString::number(rel.pageNumber()); }; auto *det = rel.addBand(report::BandType::Detail, 16, "DetailBand1");
//   det->add<report::DBText>("QRDBText1", 5, 2, 80, 14)->setField(&Qry_Folha, "SEQUENCIAL");
//   report::Document doc = rel.prepare();
//
// Order of a page: page header, the title (first page only), column header, then the body bands, and the page
// footer at the foot of the page. The body: for each row of the data set (or while onNeedData says so, or one
// detail when neither is given) the group headers whose key changed, the detail and its children; after a
// row, the footers of the groups that end there, found by looking one row ahead while the data set stays on
// the group's last row; at the end, the summary. A band's beforePrint runs before it is measured: it may
// change texts, refuse the band (print = false; its children then stay out too) or set forceNewPage. A band
// that does not fit starts a new page; a band with a stretching memo is split across pages at a line. Element
// onPrint handlers may replace the text being printed. A band's afterPrint runs after it was placed.
//
// All positions and sizes are design units (document.h). Errors thrown by handlers or the data set propagate
// out of prepare().
#pragma once

#include "platform/report/document.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ds {
class Cursor;
class DataSet;
} // namespace ds

namespace report {

class Band;
class Report;

// Formats a number with a mask ("#,##0.00"); the program installs its own number masks (the layers above own
// them). Without one, numbers print in the general form.
using NumberFormatter = std::function<QString(const QString &mask, double value)>;
void setNumberFormatter(NumberFormatter formatter);

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    Child,
    GroupFooter,
    Summary,
    PageFooter
};

// What every element has. Positions are relative to the band.
class Element {
public:
    Element(Band *band, const QString &name, double left, double top, double width, double height);
    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    Band *band() const { return m_band; }
    QString name;
    double left, top, width, height;
    bool enabled = true;
    FontSpec font;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter; // Qt::Alignment
    QRgb color = 0xff000000;
    bool autoSize = false; // texts: the width follows the text (left aligned grows to the right)
    bool wordWrap = false;
    bool shrinkToFit = false; // one-line texts: wider than the box, set smaller (down to 6 points), not cut
    bool transparent = true;

    // Texts (labels, data fields, system fields): may replace the text about to print.
    std::function<void(Element &element, QString &text)> onPrint;

    // The text this element prints now (texts); empty for others.
    virtual QString printText(const Report &report) const;
    // The height the element needs now (memos grow); the design height otherwise.
    virtual double neededHeight(const Report &report) const;
    // Adds the element's items at band origin (x, y).
    virtual void render(Report &report, Document &doc, Page &page, double x, double y);

protected:
    void renderText(Report &report, Document &doc, Page &page, double x, double y, const QString &text);

private:
    Band *m_band;
};

class Label : public Element {
public:
    using Element::Element;
    QString caption;
    QString printText(const Report &report) const override;
};

// A field of a data set on the current row; `mask` formats numbers ("#,##0.00"); without it the field's own
// display text is printed.
class DBText : public Element {
public:
    using Element::Element;
    ds::DataSet *dataSet = nullptr;
    QString dataField;
    QString mask;
    void setField(ds::DataSet *set, const QString &field)
    {
        dataSet = set;
        dataField = field;
    }
    QString printText(const Report &report) const override;
};

enum class SysDataKind { PageNumber, Date, Time, DateTime, ReportTitle, DetailNo };

// A value of the report's run: page number, date "dd/mm/yyyy", time, report title, detail number; `text` is
// printed before it.
class SysData : public Element {
public:
    using Element::Element;
    SysDataKind data = SysDataKind::PageNumber;
    QString text;
    QString printText(const Report &report) const override;
};

// Lines of text (a fixed-pitch font for fixed-width texts). With stretch, the band grows with the lines and
// is continued on the next pages when it does not fit.
class Memo : public Element {
public:
    Memo(Band *band, const QString &name, double left, double top, double width, double height);
    QStringList lines;
    bool stretch = true;
    double lineHeight() const;
    double neededHeight(const Report &report) const override;
    void render(Report &report, Document &doc, Page &page, double x, double y) override;

private:
    friend class Report;
    int m_from = 0;   // first line still to print (while the band is split)
    int m_count = -1; // lines printed in this part; -1 = all from m_from
};

enum class ShapeKind { Rectangle, HorizontalLine, VerticalLine };

class Shape : public Element {
public:
    using Element::Element;
    ShapeKind shape = ShapeKind::Rectangle;
    double penWidth = 1;
    QRgb fill = 0; // alpha 0 = not filled
    void render(Report &report, Document &doc, Page &page, double x, double y) override;
};

class Image : public Element {
public:
    using Element::Element;
    QImage picture;
    bool stretch = true; // false: drawn at its size from the top left, cut by the element
    void render(Report &report, Document &doc, Page &page, double x, double y) override;
};

class Band {
public:
    Band(Report *report, BandType type, double height, const QString &name);
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    Report *report() const { return m_report; }
    BandType type() const { return m_type; }
    QString name;
    double height;
    bool enabled = true;
    bool forceNewPage = false;
    // Frame lines around the band.
    struct Frame {
        bool top = false, bottom = false, left = false, right = false;
        double width = 1;
    } frame;

    std::function<void(Band &band, bool &print)> beforePrint;
    std::function<void(Band &band, bool printed)> afterPrint;

    // Printed right after this band, when this band printed (a chain of children in design order).
    Band *childBand = nullptr;

    // Group headers: the key of a row (read through the cursor, which may stand one row ahead of the data
    // set); a header prints when its key or an outer group's key changes. `footer` prints when the group
    // ends.
    std::function<QVariant(const ds::Cursor &row)> expression;
    // The key as the values of these fields (';'-separated).
    void setExpressionFields(const QString &fields);
    Band *footer = nullptr;

    template <class E> E *add(const QString &name, double left, double top, double width, double height)
    {
        auto element = std::make_unique<E>(this, name, left, top, width, height);
        E *raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    Element *element(const QString &name) const;

private:
    Report *m_report;
    BandType m_type;
    std::vector<std::unique_ptr<Element>> m_elements;
};

struct PageSetup {
    // A4, exactly (210 x 297 mm at 96 per inch).
    double paperWidth = 793.7;
    double paperHeight = 1122.52;
    bool landscape = false;
    double leftMargin = 38, topMargin = 38, rightMargin = 38, bottomMargin = 38;
    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
};

// The texts one band printed where it was placed: what a test compares instead of pixels.
struct BandText {
    QString band;      // the band's name
    int page = 0;      // 0-based page index
    QStringList texts; // the texts of its elements in the order they were placed (a memo: one per line)
};

// What a running layout tells its caller.
struct PrepareHooks {
    // Called after each page is complete (0-based index); the page stays in the document.
    std::function<void(int page)> pageAvailable;
    // Progress in percent as rows are laid out; 100 at the end. The caller may let events run here (a cancel
    // button); cancel() then stops the layout after the current row.
    std::function<void(int percent)> progress;
};

class Report {
public:
    explicit Report(const QString &name = QString());
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name;
    QString title;
    PageSetup page;
    ds::DataSet *dataSet = nullptr;
    bool printIfEmpty = true; // the summary prints even when there are no rows

    std::function<void(Report &report)> beforePrint; // before each layout
    std::function<void(Report &report)> afterPrint;  // after each layout
    // Reports without a data set: another detail prints while this returns true.
    std::function<bool(Report &report)> onNeedData;

    Band *addBand(BandType type, double height, const QString &name = QString());
    // A child printed after `parent` (after the last child already chained to it).
    Band *addChildBand(Band *parent, double height, const QString &name = QString());
    // A group header and its footer (footer height 0 = no footer); nested in the order of creation.
    Band *addGroup(const QString &fields, double headerHeight, double footerHeight = 0,
                   const QString &headerName = QString(), const QString &footerName = QString());
    const std::vector<std::unique_ptr<Band>> &bands() const { return m_bands; }
    Band *band(const QString &name) const;
    Band *bandOfType(BandType type) const; // the first of that type

    // Lays the report out into `out` (cleared first).
    void prepare(Document &out, const PrepareHooks &hooks = {});
    Document prepare();
    // Stops a running layout after the row in progress; the document keeps the pages done and says so.
    void cancel() { m_cancel = true; }
    bool preparing() const { return m_preparing; }

    // State of the running layout, for handlers.
    int pageNumber() const { return m_pageNumber; }
    int detailNumber() const { return m_detailNumber; }
    QDateTime printDateTime; // the run's date and time; set at each layout unless fixed
    bool fixedDateTime = false;

    // Text capture: while on, every layout records each placed band's texts (cleared at its start).
    bool captureTexts = false;
    QList<BandText> capturedTexts;
    // The captured texts of the bands named `band`, in placing order.
    QList<QStringList> capturedTextsOf(const QString &band) const;

private:
    friend class Memo;
    struct Run;
    void printBand(Run &run, Band *band);
    void placeBand(Run &run, Band *band, double height);
    void captureBand(Run &run, const Band *band, size_t firstItem);
    void startPage(Run &run);
    void endPage(Run &run);
    bool pageHasBody(const Run &run) const;
    QList<Band *> groups() const;

    std::vector<std::unique_ptr<Band>> m_bands;
    std::atomic<bool> m_cancel = false;
    bool m_preparing = false;
    int m_pageNumber = 0;
    int m_detailNumber = 0;
};

// The metrics of a font in design units.
double textWidth(const FontSpec &font, const QString &text);
double lineSpacing(const FontSpec &font);

} // namespace report
