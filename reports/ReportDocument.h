#pragma once

#include "common/MessageBoxes.h"
#include "reports/Report.h"

#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace gv::reports {

// The fixed texts of every report; they pass through the translation when printed.
struct ReportTexts {
    static inline const QString Client = QStringLiteral("Gardova CS Client");
    static inline const QString Page = QStringLiteral("Page #");
    static inline const QString Total = QStringLiteral("Total Record(s) :");
    static inline const QString PrintDate = QStringLiteral("Print Date :");
    static QStringList all() { return {Client, Page, Total, PrintDate}; }
};

// One laid-out item of a page body.
struct PageItem {
    enum class Kind : quint8 { Captions, Line, Total, Footer };
    Kind kind = Kind::Line;
    int band = 0;       // Captions, Line
    QStringList cells;  // Line: its cells; Total: the count; Footer: the text
};

// A report laid out on pages. Pages are laid out as they are asked for,
// reading only the lines they need from the report's source; each laid-out
// page keeps its items packed and compressed, so long reports stay small.
// Geometry is in points (1/72 inch); painting scales to the device.
class ReportDocument {
public:
    explicit ReportDocument(Report report, TextTranslator translator = {},
                            QPageSize pageSize = QPageSize(QPageSize::A4));
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    const Report& report() const { return m_report; }
    const QPageSize& pageSize() const { return m_pageSize; }
    // The page in points, turned by the report's orientation.
    QSizeF pageSizePoints() const { return m_page; }

    // Lays out pages up to pageIndex; false when the report has fewer pages.
    bool layoutThrough(int pageIndex);
    bool complete() const { return m_complete; }
    // Lays out every page.
    int pageCount();
    int laidOutPages() const { return int(m_pages.size()); }
    // Lines taken from the source so far.
    qint64 linesRead() const { return m_linesRead; }
    // Lines of counted bands laid out so far.
    qint64 countedLines() const { return m_counted; }
    // Bytes held by the laid-out pages.
    qint64 storedBytes() const;

    // The body items of a page (laid out on demand); throws std::out_of_range
    // for a page the report does not have.
    std::vector<PageItem> pageItems(int pageIndex);
    // Paints the page at the painter device's resolution, origin at the
    // page's top-left corner.
    void paintPage(int pageIndex, QPainter& painter);
    // The page as a white image at the resolution.
    QImage renderPage(int pageIndex, double dotsPerInch);

    // A caption or title as printed (the translation; identity without one).
    QString translate(const QString& text) const;
    // A fixed text as printed: as saved with the report, else translated.
    QString fixedText(const QString& text) const;

    // Page geometry, in points.
    static constexpr double Margin = 36;
    static constexpr double LineHeight = 11;
    static constexpr double CaptionHeight = 14;
    static constexpr double HeadingHeight = 14;
    static constexpr double TotalHeight = 18;
    static constexpr double FooterHeight = 16;
    static constexpr int HeaderFieldsPerRow = 3;
    static constexpr double CellPadding = 1.5;  // each side of a cell

private:
    struct StoredPage {
        QByteArray packed;
    };
    class PagePacker {
    public:
        PagePacker();
        ~PagePacker();
        QByteArray pack(const QByteArray& raw);
        static QByteArray unpack(const QByteArray& packed);

    private:
        struct Stream;
        std::unique_ptr<Stream> m_stream;
    };

    bool layoutNextPage();
    double footerLineHeight(const QString& text) const;
    std::vector<PageItem> unpack(const StoredPage& page) const;
    const std::vector<double>& columnEdges(int band) const;
    void paintHeader(QPainter& p, int pageIndex) const;
    void paintItems(QPainter& p, const std::vector<PageItem>& items) const;

    Report m_report;
    TextTranslator m_translator;
    QPageSize m_pageSize;
    QSizeF m_page;
    double m_headerHeight = 0;
    double m_bodyHeight = 0;
    std::vector<std::vector<double>> m_edges;  // per band: x of each column edge
    std::vector<int> m_bandFontPx;             // per band: its font size

    std::vector<StoredPage> m_pages;
    PagePacker m_packer;
    std::optional<Line> m_pending;
    bool m_sourceDone = false;
    bool m_totalPlaced = false;
    int m_footerNext = 0;
    bool m_complete = false;
    qint64 m_linesRead = 0;
    qint64 m_counted = 0;
};

}  // namespace gv::reports
