/*
 * Lays a report out into the pages of a Document. Report::prepare() walks the data set, a callback
 * or a single row, and sends each band through printBand(), which decides on page breaks and
 * splits long memos. placeBand() then has the band's elements append their items to the current
 * page. A Run carries the state of one preparation, chiefly the next free y and the bottom of the
 * body. startPage() and endPage() must alternate, since they print the header and footer bands and
 * set that state for the body bands between them.
 */
#include "platform/report/report.h"

#include "platform/dataset/dataset.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
// A static inside the function is built on first use, so the formatter can be set during another
// file's static initialisation. It is empty until someone sets it.
NumberFormatter &numberFormatter()
{
    static NumberFormatter formatter;
    return formatter;
}
} // namespace

// Applies to every report in the process. With an empty formatter, DBText falls back to plain
// numbers.
void setNumberFormatter(NumberFormatter formatter) { numberFormatter() = std::move(formatter); }

// ------------------------------------------------------------------------------------------------ metrics

namespace {

// Fonts are measured on an image of the design's resolution, so widths and heights come out in design units.
const QImage &designDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // Qt wants dots per metre and an inch is 0.0254 m. At 96 units per inch that is 3779.5,
        // rounded to 3780.
        const int dotsPerMeter = int(std::lround(UnitsPerInch / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

// The font and the metrics are both tied to the design device; using another device for either
// would give sizes in other units.
QFontMetricsF designMetrics(const FontSpec &font)
{
    return QFontMetricsF(fontFor(font, &designDevice()), &designDevice());
}

} // namespace

double textWidth(const FontSpec &font, const QString &text)
{
    return designMetrics(font).horizontalAdvance(text);
}

double lineSpacing(const FontSpec &font)
{
    return designMetrics(font).lineSpacing();
}

// ------------------------------------------------------------------------------------------------ elements

Element::Element(Band *band, const QString &name, double left, double top, double width, double height)
    : name(name), left(left), top(top), width(width), height(height), m_band(band)
{
}

// A plain element has no text, and renderText() adds nothing to the page for an empty one.
// Subclasses supply theirs here or override render().
QString Element::printText(const Report &) const
{
    return QString();
}

double Element::neededHeight(const Report &) const
{
    return height;
}

// The handler runs after the text is fetched but before renderText() reads the font, colour and
// size.
void Element::render(Report &report, Document &doc, Page &page, double x, double y)
{
    QString text = printText(report);
    if (onPrint)
        onPrint(*this, text);
    renderText(report, doc, page, x, y, text);
}

void Element::renderText(Report &, Document &doc, Page &page, double x, double y, const QString &text)
{
    if (text.isEmpty())
        return;
    PageItem item;
    item.kind = PageItem::Text;
    // Works on a copy, so that shrinking for one row does not make the font smaller for the next.
    FontSpec f = font;
    // Tries one point less at a time, down to 6. From 10 points it measures 10, 9, 8 and 7 and
    // then takes 6 unmeasured, even if the text is still too wide. Self-sizing and wrapping texts
    // are left out, as they cope with long text in their own way.
    if (shrinkToFit && !autoSize && !wordWrap)
        while (f.pointSize > 6 && textWidth(f, text) > width)
            f.pointSize -= 1;
    item.font = doc.fontIndex(f);
    item.alignment = alignment;
    item.wordWrap = wordWrap;
    item.color = color;
    double w = width;
    if (autoSize) {
        w = textWidth(font, text) + 1;
        // A right-aligned self-sizing text keeps its right edge.
        if (alignment & Qt::AlignRight)
            x += width - w;
    }
    // With a width of 100 and a right-aligned self-sizing text of 60, x has moved 40 to the right,
    // so the right edge stays put. Other alignments keep the left edge.
    item.rect = QRectF(x + left, y + top, w, height);
    // Must come before the item is moved into the list, because the item is what page.text() later
    // finds the text by.
    page.setText(item, text);
    page.items.push_back(std::move(item));
}

QString Label::printText(const Report &) const
{
    return caption;
}

QString DBText::printText(const Report &) const
{
    // Without a data set, a field name, an open set or a row there is nothing to show, and the
    // element prints as empty.
    if (!dataSet || dataField.isEmpty() || !dataSet->active() || dataSet->isEmpty())
        return QString();
    const ds::Field *field = dataSet->fieldByName(dataField);
    // The mask counts only for number fields; all others show their own display text.
    if (!mask.isEmpty() &&
        (field->type() == ds::FieldType::Float || field->type() == ds::FieldType::Integer)) {
        // A null prints as nothing rather than as a formatted zero.
        if (field->isNull())
            return QString();
        return numberFormatter() ? numberFormatter()(mask, field->asFloat()) : QString::number(field->asFloat());
    }
    return field->displayText();
}

// The element's own text goes in front of the value: "Page " on the third page gives "Page 3".
// Dates and times come from printDateTime, which prepare() sets at most once, so they do not
// change from page to page.
QString SysData::printText(const Report &report) const
{
    QString value;
    switch (data) {
    case SysDataKind::PageNumber:
        value = QString::number(report.pageNumber());
        break;
    case SysDataKind::Date:
        value = report.printDateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case SysDataKind::Time:
        value = report.printDateTime.time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case SysDataKind::DateTime:
        value = report.printDateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    case SysDataKind::ReportTitle:
        value = report.title;
        break;
    case SysDataKind::DetailNo:
        value = QString::number(report.detailNumber());
        break;
    }
    return text + value;
}

Memo::Memo(Band *band, const QString &name, double left, double top, double width, double height)
    : Element(band, name, left, top, width, height)
{
    font.family = QStringLiteral("DejaVu Sans Mono");
}

double Memo::lineHeight() const
{
    return lineSpacing(font);
}

// Counts only the lines from m_from on, so during a split it gives the height still to print. The
// result never drops below the designed height: with 10 lines of 15 units, m_from at 4 and a
// height of 40 it is 90, and with one line left it is 40.
double Memo::neededHeight(const Report &) const
{
    if (!stretch)
        return height;
    const int from = std::clamp(m_from, 0, int(lines.size()));
    return std::max(height, (lines.size() - from) * lineHeight());
}

// Replaces the base version entirely, so neither printText() nor onPrint is used. It prints lines
// from m_from, at most m_count of them when that is not negative; printBand() sets both to split a
// memo across pages.
void Memo::render(Report &, Document &doc, Page &page, double x, double y)
{
    const double lh = lineHeight();
    const int from = stretch ? std::clamp(m_from, 0, int(lines.size())) : 0;
    int count = int(lines.size()) - from;
    if (m_count >= 0)
        count = std::min(count, m_count);
    // A fixed memo prints only whole lines: three lines of 15 units in a height of 50. The small
    // addition keeps an exact fit from losing its last line to rounding.
    if (!stretch)
        count = std::min(count, int(std::floor(height / lh + 1e-6)));
    const quint16 fontIndex = doc.fontIndex(font);
    for (int i = 0; i < count; ++i) {
        const QString &line = lines.at(from + i);
        // A blank line adds no item but still takes its place, since the position comes from i.
        if (line.isEmpty())
            continue;
        PageItem item;
        item.kind = PageItem::Text;
        item.font = fontIndex;
        // Each line has a rectangle of its own, so any vertical alignment is replaced by top.
        item.alignment = (alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
        item.color = color;
        item.rect = QRectF(x + left, y + top + i * lh, width, lh);
        page.setText(item, line);
        page.items.push_back(std::move(item));
    }
}

void Shape::render(Report &, Document &, Page &page, double x, double y)
{
    PageItem item;
    item.color = color;
    item.penWidth = float(penWidth);
    const QRectF r(x + left, y + top, width, height);
    switch (shape) {
    case ShapeKind::Rectangle:
        item.kind = PageItem::Rect;
        item.fill = fill;
        item.rect = r;
        break;
    case ShapeKind::HorizontalLine:
        item.kind = PageItem::Line;
        // A line's end points are the rectangle's top left and bottom right corners, so a
        // horizontal line is a rectangle of no height through the middle of the element.
        item.rect = QRectF(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case ShapeKind::VerticalLine:
        item.kind = PageItem::Line;
        item.rect = QRectF(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    }
    page.items.push_back(std::move(item));
}

void Image::render(Report &, Document &doc, Page &page, double x, double y)
{
    if (picture.isNull())
        return;
    // An unstretched picture counts one pixel as one design unit and is cropped to the element's
    // box, keeping its top left part.
    QImage shown = picture;
    if (!stretch)
        shown = picture.copy(0, 0, std::min(picture.width(), int(width)),
                             std::min(picture.height(), int(height)));
    // The same picture on every page is stored once.
    int index = -1;
    for (int i = 0; i < doc.images.size(); ++i)
        if (doc.images.at(i).cacheKey() == shown.cacheKey()) {
            index = i;
            break;
        }
    if (index < 0) {
        doc.images.append(shown);
        index = int(doc.images.size() - 1);
    }
    PageItem item;
    item.kind = PageItem::Image;
    item.image = index;
    item.rect = stretch ? QRectF(x + left, y + top, width, height)
                        : QRectF(x + left, y + top, shown.width(), shown.height());
    page.items.push_back(std::move(item));
}

// --------------------------------------------------------------------------------------------------- bands

Band::Band(Report *report, BandType type, double height, const QString &name)
    : name(name), height(height), m_report(report), m_type(type)
{
}

// Builds the group key from field names separated by semicolons, ignoring spaces around them.
// "Region; City" gives a list of two values, and the group ends when either changes. With no names
// the key is an empty list for every row, so it causes no break by itself. The names are captured
// by value, as the expression outlives this call.
void Band::setExpressionFields(const QString &fields)
{
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    expression = [names](const ds::Cursor &row) {
        QVariantList key;
        for (const QString &n : names)
            key.append(row.value(n.trimmed()));
        return QVariant(key);
    };
}

// Names are compared without regard to case; the first match wins, and null means none.
Element *Band::element(const QString &elementName) const
{
    for (const auto &e : m_elements)
        if (e->name.compare(elementName, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

// -------------------------------------------------------------------------------------------------- report

struct Report::Run {
    Document *doc = nullptr;
    const PrepareHooks *hooks = nullptr;
    // Top of the next band on the current page; placeBand() moves it down.
    double y = 0;
    // Lowest y a body band may reach, which leaves room for the page footer.
    double bodyBottom = 0;
    bool bodyPrinted = false; // a body band is on the current page
    bool inPageFrame = false; // printing the page's header or footer bands
    bool firstPage = true;
    // Fetch the page again after startPage(), since adding a page may move the others in memory.
    Page &page() { return doc->pages.back(); }
};

Report::Report(const QString &name) : name(name) {}

Report::~Report() = default;

// Bands are held through pointers, so the returned one stays valid as more are added. The report
// owns it.
Band *Report::addBand(BandType type, double height, const QString &bandName)
{
    m_bands.push_back(std::make_unique<Band>(this, type, height, bandName));
    return m_bands.back().get();
}

// Goes to the end of the parent's chain, so children print below the parent in the order they were
// added.
Band *Report::addChildBand(Band *parent, double height, const QString &bandName)
{
    Band *child = addBand(BandType::Child, height, bandName);
    while (parent->childBand)
        parent = parent->childBand;
    parent->childBand = child;
    return child;
}

// Groups nest in the order they are added, the first being the outermost. A footer is made only
// when it has a height or a name.
Band *Report::addGroup(const QString &fields, double headerHeight, double footerHeight,
                       const QString &headerName, const QString &footerName)
{
    Band *header = addBand(BandType::GroupHeader, headerHeight, headerName);
    header->setExpressionFields(fields);
    if (footerHeight > 0 || !footerName.isEmpty())
        header->footer = addBand(BandType::GroupFooter, footerHeight, footerName);
    return header;
}

Band *Report::band(const QString &bandName) const
{
    for (const auto &b : m_bands)
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// Gives the first band of the type. prepare() finds its detail, title, header, footer and summary
// bands this way, so a second one of the same type does not print unless it hangs from another
// band as its child.
Band *Report::bandOfType(BandType type) const
{
    for (const auto &b : m_bands)
        if (b->type() == type)
            return b.get();
    return nullptr;
}

// Outermost group first, an order that prepare() relies on to nest headers and footers.
QList<Band *> Report::groups() const
{
    QList<Band *> result;
    for (const auto &b : m_bands)
        if (b->type() == BandType::GroupHeader)
            result.append(b.get());
    return result;
}

Document Report::prepare()
{
    Document doc;
    prepare(doc);
    return doc;
}

namespace {

// Only enabled memos can make a band taller. In a band of 40, a memo at top 10 that needs 90 gives
// 100. A fixed memo counts too, with its designed height.
double bandHeight(const Report &report, const Band &band)
{
    double h = band.height;
    for (const auto &e : band.elements())
        if (e->enabled && dynamic_cast<const Memo *>(e.get()))
            h = std::max(h, e->top + e->neededHeight(report));
    return h;
}

// The memos a band can be split at. An empty list means the band has to be printed in one piece.
QList<Memo *> stretchingMemos(const Band &band)
{
    QList<Memo *> memos;
    for (const auto &e : band.elements())
        if (auto *m = dynamic_cast<Memo *>(e.get()); m && m->enabled && m->stretch)
            memos.append(m);
    return memos;
}

} // namespace

void Report::startPage(Run &run)
{
    Page page;
    page.size = QSizeF(this->page.width(), this->page.height());
    run.doc->pages.push_back(std::move(page));
    // Raised before the header is printed, so that a page number in the header is already the new
    // one.
    ++m_pageNumber;
    run.y = this->page.topMargin;
    run.bodyBottom = this->page.height() - this->page.bottomMargin;
    // Reserves the footer's designed height, the same figure endPage() places it by.
    if (Band *footer = bandOfType(BandType::PageFooter); footer && footer->enabled)
        run.bodyBottom -= footer->height;
    run.bodyPrinted = false;
    // While this is set, printBand() places bands without checking for room. A header that could
    // ask for a new page would call startPage() again from within itself.
    run.inPageFrame = true;
    printBand(run, bandOfType(BandType::PageHeader));
    if (run.firstPage)
        printBand(run, bandOfType(BandType::Title));
    run.firstPage = false;
    printBand(run, bandOfType(BandType::ColumnHeader));
    run.inPageFrame = false;
}

// Puts the footer at a fixed distance from the foot of the page, wherever the body ended. This
// leaves run.y at the bottom, so startPage() must follow before any more body bands.
void Report::endPage(Run &run)
{
    if (Band *footer = bandOfType(BandType::PageFooter)) {
        run.inPageFrame = true;
        run.y = page.height() - page.bottomMargin - footer->height;
        printBand(run, footer);
        run.inPageFrame = false;
    }
    // The page is complete: give back what its item list reserved beyond its items.
    run.page().items.shrink_to_fit();
    run.page().texts.squeeze();
    // The page is final by now, footer included, so the receiver may show it while later pages are
    // still being laid out. The index counts from 0.
    if (run.hooks->pageAvailable)
        run.hooks->pageAvailable(run.doc->pageCount() - 1);
}

// Asked before moving to a new page, so that a page holding only its header bands is not left
// behind empty.
bool Report::pageHasBody(const Run &run) const
{
    return run.bodyPrinted;
}

// Collects the texts added since `firstItem`. A band split over several pages gives one entry per
// part, each with its own page index counted from 0.
void Report::captureBand(Run &run, const Band *band, size_t firstItem)
{
    if (!captureTexts)
        return;
    const Page &pg = run.page();
    BandText t;
    t.band = band->name;
    t.page = int(run.doc->pages.size()) - 1;
    for (size_t i = firstItem; i < pg.items.size(); ++i)
        if (pg.items[i].kind == PageItem::Text)
            t.texts << pg.text(pg.items[i]).toString();
    capturedTexts << t;
}

// Unlike band(), this compares the name exactly, case included.
QList<QStringList> Report::capturedTextsOf(const QString &band) const
{
    QList<QStringList> out;
    for (const BandText &t : capturedTexts)
        if (t.band == band)
            out << t.texts;
    return out;
}

// Prints the band's elements at run.y, draws its frame and moves down by `height`. The caller
// decides that height; elements reaching below it are still drawn in full.
void Report::placeBand(Run &run, Band *band, double height)
{
    Page &pg = run.page();
    const double x = page.leftMargin;
    const size_t firstItem = pg.items.size();
    for (const auto &e : band->elements())
        if (e->enabled)
            e->render(*this, *run.doc, pg, x, run.y);
    captureBand(run, band, firstItem);
    const Band::Frame &f = band->frame;
    // The frame spans the page between its margins, whatever the elements' widths.
    const double w = page.width() - page.leftMargin - page.rightMargin;
    auto line = [&](QPointF a, QPointF b) {
        PageItem item;
        item.kind = PageItem::Line;
        item.penWidth = float(f.width);
        item.rect = QRectF(a, b);
        pg.items.push_back(std::move(item));
    };
    if (f.top)
        line({x, run.y}, {x + w, run.y});
    if (f.bottom)
        line({x, run.y + height}, {x + w, run.y + height});
    if (f.left)
        line({x, run.y}, {x, run.y + height});
    if (f.right)
        line({x + w, run.y}, {x + w, run.y + height});
    run.y += height;
    // Headers, title and footer do not count as body, so a page with only those still counts as
    // unused.
    if (!run.inPageFrame)
        run.bodyPrinted = true;
}

// Prints a band and then its children. A band of the page frame is placed as it is; a body band
// may start a new page or be split at its memos. A missing or disabled band, or one refused by
// beforePrint, prints nothing and neither do its children, but a refusal is still reported to
// afterPrint.
void Report::printBand(Run &run, Band *band)
{
    if (!band || !band->enabled)
        return;
    bool print = true;
    if (band->beforePrint)
        band->beforePrint(*band, print);
    if (!print) {
        if (band->afterPrint)
            band->afterPrint(*band, false);
        return;
    }
    if (run.inPageFrame) {
        placeBand(run, band, bandHeight(*this, *band));
    } else {
        if (band->forceNewPage && pageHasBody(run)) {
            endPage(run);
            startPage(run);
        }
        // Measured only after beforePrint, which may have changed the memos' lines.
        double h = bandHeight(*this, *band);
        const QList<Memo *> memos = stretchingMemos(*band);
        if (run.y + h > run.bodyBottom + 1e-6 && memos.isEmpty()) {
            if (pageHasBody(run)) {
                endPage(run);
                startPage(run);
            }
            // A band taller than an empty page is printed anyway, cut at the page's foot.
            placeBand(run, band, bandHeight(*this, *band));
        } else if (run.y + h > run.bodyBottom + 1e-6) {
            // Split at a line of the memos: the band's other elements print with the first part.
            for (Memo *m : memos) {
                // The split prints each memo as a moving window of lines: m_from is the first line
                // still to print and m_count the number for this page, with -1 for all the rest.
                m->m_from = 0;
                m->m_count = -1;
            }
            bool first = true;
            for (;;) {
                // Worked out again in each round, since every part begins on a different page.
                const double available = run.bodyBottom - run.y;
                double needed = 0;
                for (Memo *m : memos)
                    needed = std::max(needed, (first ? m->top : 0) + m->neededHeight(*this));
                if (first)
                    needed = std::max(needed, band->height);
                if (needed <= available + 1e-6) {
                    for (Memo *m : memos)
                        m->m_count = -1;
                    // A band that moved to a fresh page whole may fit there after all; it is then
                    // printed in one piece with its frame and other elements.
                    if (first) {
                        placeBand(run, band, needed);
                    } else {
                        const size_t firstItem = run.page().items.size();
                        // Later parts start at the top of the body, but Memo::render() adds the
                        // memo's top, so it is taken off first. With run.y 60 and top 10 it gets
                        // 50 and prints at 60.
                        for (Memo *m : memos)
                            m->render(*this, *run.doc, run.page(), page.leftMargin, run.y - m->top);
                        captureBand(run, band, firstItem);
                        run.y += needed;
                        run.bodyPrinted = true;
                    }
                    break;
                }
                // Lines of each memo that fit in what is left of this page.
                bool any = false;
                for (Memo *m : memos) {
                    // On the first part the memo's own top uses up room: 100 units left, a top of
                    // 10 and lines of 15 allow 6 lines. If the memo starts below the page's end
                    // the room is negative and the count becomes 0.
                    const double room = available - (first ? m->top : 0);
                    m->m_count = std::max(0, int(std::floor(room / m->lineHeight() + 1e-6)));
                    any = any || m->m_count > 0;
                }
                // Nothing fits here, so the whole step is retried on a fresh page. `first` stays
                // as it is, so a band not yet begun starts there with all its elements.
                if (!any && pageHasBody(run)) {
                    endPage(run);
                    startPage(run);
                    continue;
                }
                if (!any) // not even one line fits on an empty page: print one anyway
                    for (Memo *m : memos)
                        m->m_count = 1;
                if (first)
                    placeBand(run, band, available);
                else {
                    const size_t firstItem = run.page().items.size();
                    for (Memo *m : memos)
                        m->render(*this, *run.doc, run.page(), page.leftMargin, run.y - m->top);
                    captureBand(run, band, firstItem);
                    run.bodyPrinted = true;
                }
                // Moves on by what this page took, stopping at the memo's end: a memo of 20 lines
                // that printed 6 goes on from line index 6 with 14 left. Shorter memos in the same
                // band just run out.
                for (Memo *m : memos)
                    m->m_from = std::min(int(m->lines.size()), m->m_from + m->m_count);
                first = false;
                endPage(run);
                startPage(run);
            }
            // The same memo objects serve the next row, and bandHeight() reads m_from, so the
            // window must be reset or the next print would miss lines.
            for (Memo *m : memos) {
                m->m_from = 0;
                m->m_count = -1;
            }
        } else {
            placeBand(run, band, h);
        }
    }
    if (band->afterPrint)
        band->afterPrint(*band, true);
    printBand(run, band->childBand);
}

void Report::prepare(Document &out, const PrepareHooks &hooks)
{
    // Layout state lives in the report itself, so a handler that calls prepare() again during a
    // print is turned away.
    if (m_preparing)
        throw Error(QStringLiteral("O relatório já está sendo preparado"));
    // Clears the flag however the function is left, so an exception from a handler does not lock
    // the report.
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_preparing);

    out = Document();
    out.title = title;
    capturedTexts.clear();
    m_cancel = false;
    m_pageNumber = 0;
    m_detailNumber = 0;
    // With fixedDateTime set, the caller's own date stays.
    if (!fixedDateTime)
        printDateTime = QDateTime::currentDateTime();
    Run run;
    run.doc = &out;
    run.hooks = &hooks;

    if (beforePrint)
        beforePrint(*this);
    // Header and title print before the data set is opened or moved, so their data fields show the
    // row it stands on at this moment, or nothing if it is closed.
    startPage(run);

    Band *detail = bandOfType(BandType::Detail);
    const QList<Band *> groupHeaders = groups();
    int rows = 0;
    // The data set's controls rest during the layout, and its cursor goes back to the row it stood on: a
    // window acting on its "current row" after a print must not act on the last row printed.
    struct CursorGuard {
        // Stays null until the controls have been disabled, so a failure before that does not
        // enable them without a matching disable.
        ds::DataSet *set = nullptr;
        ds::Bookmark mark;
        ~CursorGuard()
        {
            if (!set)
                return;
            // A scroll handler refusing the move back cannot be reported from here; the rows were printed.
            try {
                // Handlers may have closed the set or removed the row during the print, so the
                // bookmark is checked before use.
                if (set->active() && mark.isValid() && set->bookmarkValid(mark))
                    set->gotoBookmark(mark);
            } catch (...) {
            }
            set->enableControls();
        }
    } cursorGuard;
    if (dataSet) {
        if (!dataSet->active())
            dataSet->open();
        // Taken before first() moves the cursor, as this is the row to return to.
        cursorGuard.mark = dataSet->bookmark();
        dataSet->disableControls();
        cursorGuard.set = dataSet;
        dataSet->first();
        const int total = dataSet->recordCount();
        int lastPercent = -1;
        // Opens every group for the first row, outermost first. An empty data set prints no group
        // headers.
        if (!dataSet->eof())
            for (Band *g : groupHeaders)
                printBand(run, g);
        while (!dataSet->eof() && !m_cancel) {
            // Numbers the rows through the whole report; it does not start again with each group.
            ++m_detailNumber;
            ++rows;
            printBand(run, detail);
            // The groups that end with this row, seen one row ahead while the data set stays on it.
            const int here = dataSet->recNo();
            // Two separate cursors compare this row with the next while the data set stays put, so
            // the footers printed below still read the last row of their group.
            ds::Cursor current(*dataSet);
            current.setRecNo(here);
            ds::Cursor ahead(*dataSet);
            ahead.setRecNo(here + 1);
            // Index of the outermost group that ends here; the full size means none does, and both
            // loops below are then skipped.
            qsizetype breakAt = groupHeaders.size();
            if (ahead.eof()) {
                breakAt = 0;
            } else {
                // The first key that differs ends its group and every group inside it, even if
                // their own keys are equal. With Region and then City, a change of City alone
                // gives 1, while a change of Region gives 0 and ends both.
                for (qsizetype i = 0; i < groupHeaders.size(); ++i) {
                    const auto &key = groupHeaders[i]->expression;
                    if (key && key(current) != key(ahead)) {
                        breakAt = i;
                        break;
                    }
                }
            }
            // Footers close from the innermost group outwards. A group without a footer passes
            // null, which printBand() ignores.
            for (qsizetype i = groupHeaders.size() - 1; i >= breakAt; --i)
                printBand(run, groupHeaders[i]->footer);
            dataSet->next();
            // Headers of the new groups come after the move, so that they show the new row.
            if (!dataSet->eof())
                for (qsizetype i = breakAt; i < groupHeaders.size(); ++i)
                    printBand(run, groupHeaders[i]);
            // Row 50 of 200 gives 25. The product is taken in 64 bits because the row number times
            // 100 can exceed an int.
            const int percent = total > 0 ? int(qint64(here) * 100 / total) : 100;
            if (percent != lastPercent && hooks.progress) {
                lastPercent = percent;
                // Stops at 99, as the summary and the last page are still to come; 100 is reported
                // at the very end.
                hooks.progress(std::min(percent, 99));
            }
        }
    } else if (onNeedData) {
        // The callback is asked before each detail and ends the report by returning false.
        while (!m_cancel && onNeedData(*this)) {
            ++m_detailNumber;
            ++rows;
            printBand(run, detail);
            // The number of rows is unknown here, so this is only a sign of life every 64 rows.
            if (hooks.progress && (rows & 63) == 0)
                hooks.progress(0);
        }
    } else {
        // With neither a data set nor a callback the detail band prints once.
        ++m_detailNumber;
        ++rows;
        printBand(run, detail);
    }

    out.cancelled = m_cancel;
    // A cancelled report gets no summary, and one without rows gets it only with printIfEmpty.
    if (!m_cancel && (rows > 0 || printIfEmpty))
        printBand(run, bandOfType(BandType::Summary));
    // Runs after a cancel too, so the last page still gets its footer and is announced like the
    // others.
    endPage(run);
    if (afterPrint)
        afterPrint(*this);
    if (hooks.progress)
        hooks.progress(100);
}

} // namespace report
