/*
 * Lays out a report's lines into pages and paints them. The constructor fixes the page geometry
 * and, for each band, the x position of every column edge and a font size. layoutNextPage then
 * pulls lines from the report's source one page at a time, and it carries three things over to its
 * next call: a line that did not fit, whether the total is placed, and the next footer line. Each
 * page is stored as a serialized item list compressed by PagePacker. Painting unpacks a page and
 * draws its items below the header, advancing by the same heights the layout counted.
 */
#include "reports/ReportDocument.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QPainter>
#include <QPen>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gv::reports {

// One deflate stream for all pages of a document, reset between pages:
// setting up a stream costs more than compressing a page.
struct ReportDocument::PagePacker::Stream {
    z_stream z{};
    // Set only after deflateInit succeeds, so the destructor ends only a stream that zlib set up.
    bool ready = false;
    ~Stream()
    {
        if (ready)
            deflateEnd(&z);
    }
};

// Defined here because std::unique_ptr<Stream> needs Stream to be a complete type where the packer
// is built and destroyed.
ReportDocument::PagePacker::PagePacker() = default;
ReportDocument::PagePacker::~PagePacker() = default;

// The page's bytes: their length (4 bytes, little-endian), then a zlib stream of them.
QByteArray ReportDocument::PagePacker::pack(const QByteArray& raw)
{
    // The first page sets up the stream at level 1, the fastest level. Later pages only reset it,
    // which keeps its allocated state.
    if (!m_stream) {
        m_stream = std::make_unique<Stream>();
        if (deflateInit(&m_stream->z, 1) != Z_OK)
            throw std::runtime_error("Cannot start compressing report pages");
        m_stream->ready = true;
    } else {
        deflateReset(&m_stream->z);
    }
    z_stream& z = m_stream->z;
    // deflateBound gives the most that a single Z_FINISH call can produce for this many input
    // bytes, so one deflate call ends the stream. The 4 extra bytes hold the length prefix.
    QByteArray out(qsizetype(4 + deflateBound(&z, uLong(raw.size()))), Qt::Uninitialized);
    const quint32 size = quint32(raw.size());
    // Little-endian length: a 300-byte page gives the bytes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = char((size >> (8 * i)) & 0xff);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
    z.avail_out = uInt(out.size() - 4);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("Cannot compress a report page");
    // Trims to what deflate wrote, and squeezes so that the stored capacity, which storedBytes
    // counts, matches the size.
    out.resize(qsizetype(4 + z.total_out));
    out.squeeze();
    return out;
}

QByteArray ReportDocument::PagePacker::unpack(const QByteArray& packed)
{
    // Fewer bytes than the length prefix gives an empty page rather than an error.
    if (packed.size() < 4)
        return {};
    quint32 size = 0;
    for (int i = 0; i < 4; ++i)
        size |= quint32(quint8(packed[i])) << (8 * i);
    // The prefix sizes the output exactly. uncompress must fill it and report that same length, so
    // a stream that inflates to more or fewer bytes is rejected as damaged.
    QByteArray raw(qsizetype(size), Qt::Uninitialized);
    uLongf length = size;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
                   reinterpret_cast<const Bytef*>(packed.constData() + 4), uLong(packed.size() - 4))
            != Z_OK
        || length != size)
        throw std::runtime_error("A laid-out report page is damaged");
    return raw;
}

namespace {

constexpr double HeaderTop = 52;        // below client line, title and company name
constexpr double HeaderFieldHeight = 13;
constexpr double LogoSize = 48;
constexpr int BodyFontPx = 8;
constexpr int MinBodyFontPx = 5;
// A band's characters are about this many ems wide (digits are 0.64 em).
constexpr double CharWidthEm = 0.68;
// Average glyph width in points at the body size, 4.48, used only to estimate footer wrapping.
constexpr double AverageCharWidth = 0.56 * BodyFontPx;

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The style hint lets font matching pick a similar sans-serif face where DejaVu Sans is not
    // installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Left is also the result for any value outside the three cases.
Qt::Alignment alignmentOf(Align a)
{
    switch (a) {
    case Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Text cut to its rectangle: nothing spills into the next column.
void drawClipped(QPainter& p, const QRectF& r, Qt::Alignment align, const QString& text)
{
    // Empty text and zero-width cells draw nothing. save/restore undoes the clip before the next
    // cell.
    if (text.isEmpty() || r.width() <= 0)
        return;
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(r, int(align | Qt::TextSingleLine), text);
    p.restore();
}

}  // namespace

ReportDocument::ReportDocument(Report report, TextTranslator translator, QPageSize pageSize)
    : m_report(std::move(report)), m_translator(std::move(translator)), m_pageSize(std::move(pageSize))
{
    QSizeF size = m_pageSize.size(QPageSize::Point);
    // Swapping width and height for landscape makes every later computation work on the turned
    // page.
    if (m_report.orientation == Orientation::Landscape)
        size.transpose();
    m_page = size;
    const int fields = int(m_report.headerFields.size());
    // Header fields wrap three to a row: 4 fields make (4 + 2) / 3 = 2 rows, so the header is 52 +
    // 2 × 13 + 6 = 84 points high.
    const int rows = (fields + HeaderFieldsPerRow - 1) / HeaderFieldsPerRow;
    m_headerHeight = HeaderTop + rows * HeaderFieldHeight + 6;
    // The body is what remains between the margins, the header and the footer strip. On portrait
    // A4, about 841.9 points high, with that header: 841.9 - 72 - 84 - 16 ≈ 669.9 points.
    m_bodyHeight = m_page.height() - 2 * Margin - m_headerHeight - FooterHeight;

    const double width = m_page.width() - 2 * Margin;
    for (const Band& band : m_report.bands) {
        // A column holds its caption too: beside the value on a heading
        // line ("caption : value"), above it on a detail line.
        std::vector<int> shares;
        int chars = 0;
        for (const Column& c : band.columns) {
            const int caption = int(translate(c.caption).size());
            // A negative width counts as zero. With caption "Date" and width 10, the column's
            // share is 4 + 3 + 10 = 17 on a heading band and max(10, 4) = 10 on a detail band.
            const int w = std::max(c.width, 0);
            shares.push_back(band.kind == Band::Kind::Heading ? caption + 3 + w : std::max(w, caption));
            chars += shares.back();
        }
        // Edges are running sums of the shares, scaled to the text width, so n columns get n + 1
        // edges. Shares 10 and 30 across 523.3 points give edges 36, about 166.8 and about 559.3.
        // A band with no characters puts every edge at Margin.
        std::vector<double> edges{Margin};
        int at = 0;
        for (const int share : shares) {
            at += share;
            edges.push_back(Margin + (chars > 0 ? width * at / chars : 0));
        }
        m_edges.push_back(std::move(edges));
        // A wide band prints smaller, so that its columns hold their characters.
        const double charWidth = chars > 0 ? width / chars : width;
        // The size is the width per share over 0.68, kept between 5 and 8. 40 shares on 523.3
        // points give about 19.2, clamped to 8. 100 shares give 7, and 150 give 5. A band with no
        // characters gets 8.
        m_bandFontPx.push_back(std::clamp(int(charWidth / CharWidthEm), MinBodyFontPx, BodyFontPx));
    }
}

QString ReportDocument::translate(const QString& text) const
{
    // Without a translator, text prints as given.
    return m_translator ? m_translator(text) : text;
}

QString ReportDocument::fixedText(const QString& text) const
{
    const auto it = m_report.fixedTexts.constFind(text);
    // A text saved with the report wins over the translator, so a loaded report prints its fixed
    // texts as they were stored.
    return it != m_report.fixedTexts.constEnd() ? *it : translate(text);
}

qint64 ReportDocument::storedBytes() const
{
    // Counts the page list's reserved slots as well as each page's packed capacity.
    qint64 n = qint64(m_pages.capacity() * sizeof(StoredPage));
    for (const StoredPage& p : m_pages)
        n += p.packed.capacity();
    return n;
}

bool ReportDocument::layoutThrough(int pageIndex)
{
    if (pageIndex < 0)
        return false;
    // Adds one page per round until pageIndex exists. Returns false if the layout completes first.
    while (int(m_pages.size()) <= pageIndex) {
        if (!layoutNextPage())
            return false;
    }
    return true;
}

int ReportDocument::pageCount()
{
    // Each call adds one page until layoutNextPage reports that the layout is complete.
    while (layoutNextPage()) {
    }
    return int(m_pages.size());
}

double ReportDocument::footerLineHeight(const QString& text) const
{
    // Estimates the wrapped height from the count of characters times the average width, without
    // measuring glyphs.
    const double width = m_page.width() - 2 * Margin;
    // East Asian characters are about twice as wide as Latin ones.
    qsizetype units = 0;
    for (const QChar c : text)
        units += c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : 1;
    const int lines = std::max(1, int(std::ceil(units * AverageCharWidth / width)));
    // Word wrapping may need a line more than the estimate.
    return LineHeight * (lines > 1 ? lines + 1 : 1);
}

bool ReportDocument::layoutNextPage()
{
    // Once the last page is stored, further calls add nothing.
    if (m_complete)
        return false;
    std::vector<PageItem> items;
    double y = 0;
    int captionBand = -1;  // the band whose captions stand above the next line
    // The first item on a page always fits, so every page takes at least one item. An item taller
    // than the body is still placed rather than pushed forever onward.
    auto fits = [&](double h) { return items.empty() || y + h <= m_bodyHeight; };
    bool pageFull = false;

    while (!pageFull) {
        // A line left over from the previous page is placed before a new one is read. A report
        // without a source behaves as one with no lines.
        if (!m_pending && !m_sourceDone) {
            m_pending = m_report.lines ? m_report.lines->next() : std::nullopt;
            if (m_pending)
                ++m_linesRead;
            else
                m_sourceDone = true;
        }
        if (m_pending) {
            const Line& line = *m_pending;
            // A band index outside the report stops the layout, naming the line's 1-based position
            // in the source.
            if (line.band < 0 || line.band >= int(m_report.bands.size()))
                throw std::runtime_error("Report line " + std::to_string(m_linesRead) + " names band "
                                         + std::to_string(line.band) + ", which the report does not have");
            const Band& band = m_report.bands[size_t(line.band)];
            if (band.kind == Band::Kind::Heading) {
                // Keep a heading with the captions and first line under it.
                if (!fits(HeadingHeight + CaptionHeight + LineHeight)) {
                    pageFull = true;
                    break;
                }
                // y grows by the heading alone. The captions and first line it kept room for are
                // charged when they are placed. Resetting captionBand makes the next detail line
                // repeat its captions under the heading.
                items.push_back({PageItem::Kind::Line, line.band, line.cells});
                y += HeadingHeight;
                captionBand = -1;
            } else {
                // Captions precede a band's first detail line on each page and any change of band.
                // captionBand starts at -1 on every page, so a page continuing a band repeats
                // them.
                const bool captions = captionBand != line.band;
                const double need = LineHeight + (captions ? CaptionHeight : 0);
                // A detail line that needs captions takes 14 + 11 = 25 points, and one under
                // existing captions takes 11.
                if (!fits(need)) {
                    pageFull = true;
                    break;
                }
                if (captions) {
                    items.push_back({PageItem::Kind::Captions, line.band, {}});
                    captionBand = line.band;
                }
                items.push_back({PageItem::Kind::Line, line.band, line.cells});
                y += need;
            }
            // Counted only once placed, so a line pushed to the next page is counted there.
            if (band.counted)
                ++m_counted;
            // Clearing the pending line lets the next round read from the source.
            m_pending.reset();
            continue;
        }
        // Reached only after the source is exhausted. The total is placed once, after the last
        // line. With showTotal off it is only marked as done.
        if (!m_totalPlaced) {
            if (m_report.showTotal) {
                if (!fits(TotalHeight)) {
                    pageFull = true;
                    break;
                }
                // The count travels as text in the first cell, so it is packed like any other
                // cell.
                items.push_back({PageItem::Kind::Total, 0, {QString::number(m_counted)}});
                y += TotalHeight;
            }
            m_totalPlaced = true;
        }
        // Footer lines come after the total and resume at m_footerNext on a later page. Their
        // height is measured on the translated text, the same text paintItems measures.
        while (m_footerNext < m_report.footerLines.size()) {
            const QString& text = m_report.footerLines[m_footerNext];
            const double h = footerLineHeight(translate(text));
            if (!fits(h)) {
                pageFull = true;
                break;
            }
            items.push_back({PageItem::Kind::Footer, 0, {text}});
            y += h;
            ++m_footerNext;
        }
        // The layout is complete only when the footer loop ends without filling the page. A page
        // ended by a full body leaves it incomplete, so the next call continues.
        if (!pageFull)
            m_complete = true;
        break;
    }

    QByteArray raw;
    {
        // Writes the item count, then each item's kind, band and cells. unpack reads the same
        // fields in the same order.
        QDataStream s(&raw, QIODevice::WriteOnly);
        s << quint32(items.size());
        for (const PageItem& item : items)
            s << quint8(item.kind) << qint32(item.band) << item.cells;
    }
    // Every call that gets here stores a page, even one with no items, such as the single page of
    // a report with no lines, no total and no footer.
    m_pages.push_back({m_packer.pack(raw)});
    return true;
}

std::vector<PageItem> ReportDocument::unpack(const StoredPage& page) const
{
    // Reverses the writing in layoutNextPage: the count, then per item a kind byte, a band and the
    // cell list.
    const QByteArray raw = PagePacker::unpack(page.packed);
    QDataStream s(raw);
    quint32 n = 0;
    s >> n;
    std::vector<PageItem> items;
    items.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        quint8 kind = 0;
        qint32 band = 0;
        PageItem item;
        s >> kind >> band >> item.cells;
        item.kind = PageItem::Kind(kind);
        item.band = band;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<PageItem> ReportDocument::pageItems(int pageIndex)
{
    if (!layoutThrough(pageIndex))
        throw std::out_of_range("Report page " + std::to_string(pageIndex + 1) + " does not exist");
    return unpack(m_pages[size_t(pageIndex)]);
}

const std::vector<double>& ReportDocument::columnEdges(int band) const
{
    // band must index a band of the report. Its vector has one more edge than the band has
    // columns.
    return m_edges[size_t(band)];
}

void ReportDocument::paintHeader(QPainter& p, int pageIndex) const
{
    const double left = Margin;
    const double width = m_page.width() - 2 * Margin;
    double textLeft = left;
    // A logo fits a 48-point square at the top left. The client line, title and company name then
    // start 56 points to its right.
    if (!m_report.logo.isNull()) {
        QSizeF s = QSizeF(m_report.logo.size()).scaled(LogoSize, LogoSize, Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(left, Margin), s), m_report.logo);
        textLeft += LogoSize + 8;
    }
    p.setFont(reportFont(10, true));
    drawClipped(p, QRectF(textLeft, Margin, width / 2, 14), Qt::AlignLeft | Qt::AlignVCenter,
                fixedText(ReportTexts::Client));
    p.setFont(reportFont(9));
    // An invalid print date prints the label with nothing after it.
    const QString date = m_report.printDate.isValid() ? m_report.printDate.toString(QStringLiteral("dd/MM/yyyy"))
                                                      : QString();
    drawClipped(p, QRectF(left + width / 2, Margin, width / 2, 14), Qt::AlignRight | Qt::AlignVCenter,
                fixedText(ReportTexts::PrintDate) + QLatin1Char(' ') + date);
    p.setFont(reportFont(14, true));
    // The title and company name are centred in the width beside the logo, 16 and 36 points below
    // the margin, all above HeaderTop.
    drawClipped(p, QRectF(textLeft, Margin + 16, left + width - textLeft, 20), Qt::AlignHCenter | Qt::AlignVCenter,
                translate(m_report.title));
    p.setFont(reportFont(10));
    drawClipped(p, QRectF(textLeft, Margin + 36, left + width - textLeft, 14), Qt::AlignHCenter | Qt::AlignVCenter,
                m_report.companyName);

    p.setFont(reportFont(BodyFontPx));
    // Fields fill a grid three cells across, left to right and then down, starting HeaderTop below
    // the margin. The fourth field opens the second row, and each cell leaves 4 points before the
    // next.
    const double cell = width / HeaderFieldsPerRow;
    for (size_t i = 0; i < m_report.headerFields.size(); ++i) {
        const auto& [label, value] = m_report.headerFields[i];
        const int row = int(i) / HeaderFieldsPerRow;
        const int col = int(i) % HeaderFieldsPerRow;
        drawClipped(p, QRectF(left + col * cell, Margin + HeaderTop + row * HeaderFieldHeight, cell - 4, HeaderFieldHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, translate(label) + QStringLiteral(" : ") + value);
    }
    p.setPen(QPen(Qt::black, 0.8));
    // The rule lies 3 points above the body, inside the 6 points added to the header height.
    const double rule = Margin + m_headerHeight - 3;
    p.drawLine(QPointF(left, rule), QPointF(left + width, rule));

    p.setFont(reportFont(9));
    // The page number sits in the footer strip, between the bottom margin and 12 points above it,
    // below the body.
    drawClipped(p, QRectF(left, m_page.height() - Margin - 12, width, 12), Qt::AlignHCenter | Qt::AlignVCenter,
                fixedText(ReportTexts::Page) + QLatin1Char(' ') + QString::number(pageIndex + 1));
}

void ReportDocument::paintItems(QPainter& p, const std::vector<PageItem>& items) const
{
    const double left = Margin;
    const double width = m_page.width() - 2 * Margin;
    // y starts at the top of the body and grows by the heights the layout charged, so each item
    // lands where its room was kept.
    double y = Margin + m_headerHeight;
    for (const PageItem& item : items) {
        switch (item.kind) {
        case PageItem::Kind::Captions: {
            const Band& band = m_report.bands[size_t(item.band)];
            const auto& edges = columnEdges(item.band);
            p.setFont(reportFont(m_bandFontPx[size_t(item.band)], true));
            for (size_t c = 0; c < band.columns.size(); ++c) {
                // Each cell is inset by CellPadding on both sides between its two edges. Captions
                // use the band's font size in bold and the column's alignment.
                const QRectF r(edges[c] + CellPadding, y, edges[c + 1] - edges[c] - 2 * CellPadding, CaptionHeight - 2);
                drawClipped(p, r, alignmentOf(band.columns[c].align), translate(band.columns[c].caption));
            }
            p.setPen(QPen(Qt::black, 0.5));
            p.drawLine(QPointF(left, y + CaptionHeight - 1.5), QPointF(left + width, y + CaptionHeight - 1.5));
            y += CaptionHeight;
            break;
        }
        case PageItem::Kind::Line: {
            const Band& band = m_report.bands[size_t(item.band)];
            const auto& edges = columnEdges(item.band);
            if (band.kind == Band::Kind::Heading) {
                p.setFont(reportFont(m_bandFontPx[size_t(item.band)], true));
                for (size_t c = 0; c < band.columns.size(); ++c) {
                    const QRectF r(edges[c] + CellPadding, y, edges[c + 1] - edges[c] - 2 * CellPadding, HeadingHeight);
                    // A heading with fewer cells than columns prints the missing values as empty,
                    // while its captions still print.
                    const QString value = c < size_t(item.cells.size()) ? item.cells[qsizetype(c)] : QString();
                    drawClipped(p, r, Qt::AlignLeft | Qt::AlignVCenter,
                                translate(band.columns[c].caption) + QStringLiteral(" : ") + value);
                }
                y += HeadingHeight;
            } else {
                p.setFont(reportFont(m_bandFontPx[size_t(item.band)]));
                // A detail line draws only as many cells as both the band and the line have.
                const size_t n = std::min(band.columns.size(), size_t(item.cells.size()));
                for (size_t c = 0; c < n; ++c) {
                    const QRectF r(edges[c] + CellPadding, y, edges[c + 1] - edges[c] - 2 * CellPadding, LineHeight);
                    drawClipped(p, r, alignmentOf(band.columns[c].align), item.cells[qsizetype(c)]);
                }
                y += LineHeight;
            }
            break;
        }
        case PageItem::Kind::Total:
            p.setPen(QPen(Qt::black, 0.5));
            p.drawLine(QPointF(left, y + 2), QPointF(left + width, y + 2));
            p.setFont(reportFont(9, true));
            drawClipped(p, QRectF(left + CellPadding, y + 3, width, TotalHeight - 3), Qt::AlignLeft | Qt::AlignVCenter,
                        fixedText(ReportTexts::Total) + QLatin1Char(' ') + item.cells.value(0));
            y += TotalHeight;
            break;
        case PageItem::Kind::Footer: {
            // The text is translated here as in the layout, so footerLineHeight returns the same
            // height the layout charged. The text wraps at words and is clipped to that height.
            const QString text = translate(item.cells.value(0));
            const double h = footerLineHeight(text);
            p.setFont(reportFont(BodyFontPx));
            p.save();
            const QRectF r(left + CellPadding, y, width - 2 * CellPadding, h);
            p.setClipRect(r, Qt::IntersectClip);
            p.drawText(r, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text);
            p.restore();
            y += h;
            break;
        }
        }
    }
}

void ReportDocument::paintPage(int pageIndex, QPainter& painter)
{
    const std::vector<PageItem> items = pageItems(pageIndex);
    QPaintDevice* device = painter.device();
    // Geometry is in points, and scaling by logical DPI over 72 maps it to device units: 300 DPI
    // gives about 4.17. Without a device, one unit is drawn per point.
    const double sx = device ? device->logicalDpiX() / 72.0 : 1.0;
    const double sy = device ? device->logicalDpiY() / 72.0 : 1.0;
    // save/restore hands the painter back in its caller's state after the scaling.
    painter.save();
    painter.scale(sx, sy);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    paintHeader(painter, pageIndex);
    // The pen is set again because paintHeader leaves the rule's pen on the painter.
    painter.setPen(Qt::black);
    paintItems(painter, items);
    painter.restore();
}

QImage ReportDocument::renderPage(int pageIndex, double dotsPerInch)
{
    // The resolution is rounded and kept at least 1. At 150 DPI a portrait A4 page becomes 1241 ×
    // 1754 pixels.
    const int dpi = std::max(1, int(std::lround(dotsPerInch)));
    const double scale = dpi / 72.0;
    QImage image(int(std::ceil(m_page.width() * scale)), int(std::ceil(m_page.height() * scale)), QImage::Format_RGB32);
    // Dots per metre is DPI over 0.0254, so 150 gives 5906. paintPage reads this back as the
    // image's logical DPI.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(pageIndex, p);
    return image;
}

}  // namespace gv::reports
