#pragma once

#include <QDate>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gv::reports {

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Right, Center };

// One column of a band: its caption and its share of the line in
// characters of the report font (the engine scales the band to the page).
struct Column {
    QString caption;
    int width = 10;
    Align align = Align::Left;
};

// A kind of line of a report. Detail bands print their captions once under
// the page header (and again after each heading line); heading bands print
// "caption: value" pairs on their own line (a group heading, the master line
// of a master/detail report). Rows of counted bands make "Total Record(s) :".
struct Band {
    enum class Kind { Detail, Heading };
    Kind kind = Kind::Detail;
    std::vector<Column> columns;
    bool counted = true;
};

// One line of data: the band it belongs to and its cells, one per column.
struct Line {
    int band = 0;
    QStringList cells;
};

// The lines of a report, read once, in order, as the pages are laid out.
// A database query, a file or a vector of lines all serve.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line; nothing at the end.
    virtual std::optional<Line> next() = 0;
};

// Lines held in memory.
class VectorSource : public LineSource {
public:
    explicit VectorSource(std::vector<Line> lines) : m_lines(std::move(lines)) {}
    std::optional<Line> next() override;

private:
    std::vector<Line> m_lines;
    size_t m_at = 0;
};

// Lines from a function (a query cursor); the function answers nothing at the end.
class FunctionSource : public LineSource {
public:
    explicit FunctionSource(std::function<std::optional<Line>()> f) : m_next(std::move(f)) {}
    std::optional<Line> next() override;

private:
    std::function<std::optional<Line>()> m_next;
};

// A report as data: the page frame, the bands and where the lines come from.
// Every page shows "Gardova CS Client", the title, the company name, the
// print date and "Page #" with its number; the last page ends with
// "Total Record(s) :" (when showTotal) and the footer lines.
struct Report {
    QString title;
    QString companyName;
    QImage logo;  // none when null
    QDate printDate;
    Orientation orientation = Orientation::Portrait;
    // Selection shown under the title ("From Date", "01/12/2026"), in order.
    std::vector<std::pair<QString, QString>> headerFields;
    std::vector<Band> bands;
    bool showTotal = true;
    QStringList footerLines;  // after the total, e.g. a legend
    std::shared_ptr<LineSource> lines;
    // Fixed texts ("Page #", "Total Record(s) :", ...) as they were printed,
    // by their English text: a reopened saved report prints these, whatever
    // translation is in force. Empty for a fresh report.
    QHash<QString, QString> fixedTexts;
};

}  // namespace gv::reports
