/*
 * Saves a laid-out report to a file and reads it back. A saved report is ReportFile::Magic
 * followed by one zlib stream of LF-ended lines. The first line is a compact JSON header holding
 * the frame as printed: translated captions, labels, title and footer lines, fixed texts, the logo
 * as base64 PNG, and the line count. Then comes one [band,"cell",...] line per laid-out report
 * line. Saving lays out the whole document first and then streams each page's lines through
 * DeflateWriter into a QSaveFile. Loading inflates every line once to check it against the
 * header's bands and count, then gives the report a StoredLines source that inflates the same
 * bytes again as pages ask for lines.
 */
#include "reports/ReportFile.h"

#include "reports/ReportDocument.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace gv::reports {

namespace {

// Caps on what a header may declare, checked while it is read.
constexpr int MaxBands = 1000;
constexpr int MaxColumns = 1000;
constexpr int MaxColumnWidth = 10000;

// Every format error goes through here, so all of them share one message prefix.
[[noreturn]] void damaged(const std::string& why)
{
    throw std::runtime_error("The saved report is damaged: " + why);
}

QString alignName(Align a)
{
    switch (a) {
    case Align::Right:
        return QStringLiteral("right");
    case Align::Center:
        return QStringLiteral("center");
    case Align::Left:
        break;
    }
    return QStringLiteral("left");
}

// Deflates into a file as the text is written.
class DeflateWriter {
public:
    explicit DeflateWriter(QIODevice& out) : m_out(out)
    {
        // A failed init throws from the constructor, so the destructor only ever ends a stream
        // that was set up.
        if (deflateInit(&m_z, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("Cannot start compressing the saved report");
    }
    ~DeflateWriter() { deflateEnd(&m_z); }
    DeflateWriter(const DeflateWriter&) = delete;
    DeflateWriter& operator=(const DeflateWriter&) = delete;

    void write(const QByteArray& bytes) { pump(bytes, Z_NO_FLUSH); }
    void finish() { pump({}, Z_FINISH); }

private:
    // Feeds the bytes through deflate in rounds of 64 KiB of output. A full output buffer means
    // deflate may have more to give, so the loop repeats. When finishing, it also repeats until
    // the stream end is written. Z_BUF_ERROR, which means only that no progress was possible, is
    // not treated as an error.
    void pump(const QByteArray& bytes, int flush)
    {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_z.avail_in = uInt(bytes.size());
        char buffer[65536];
        int rc = Z_OK;
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof buffer;
            rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("Cannot compress the saved report");
            // Whatever deflate produced in this round is written at once, and a short write stops
            // the save.
            const qint64 n = qint64(sizeof buffer - m_z.avail_out);
            if (n > 0 && m_out.write(buffer, n) != n)
                throw std::runtime_error("Cannot write the saved report: " + m_out.errorString().toStdString());
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    QIODevice& m_out;
    z_stream m_z{};
};

// The LF-ended lines of a zlib stream, inflated as they are read. Throws for
// a damaged or cut-short stream, bytes after its end, or too much content.
class InflatedLines {
public:
    // The compressed bytes are kept as a member because the z_stream reads from them across calls.
    // Input above MaxContent is rejected before any inflating.
    explicit InflatedLines(QByteArray compressed) : m_in(std::move(compressed))
    {
        if (m_in.size() > ReportFile::MaxContent)
            damaged("it is larger than a saved report may be");
        if (inflateInit(&m_z) != Z_OK)
            throw std::runtime_error("Cannot start reading the saved report");
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_in.constData()));
        m_z.avail_in = uInt(m_in.size());
    }
    ~InflatedLines() { inflateEnd(&m_z); }
    InflatedLines(const InflatedLines&) = delete;
    InflatedLines& operator=(const InflatedLines&) = delete;

    // The next line without its LF; nothing at the end of the content.
    std::optional<QByteArray> next()
    {
        for (;;) {
            // Lines are sliced from m_at onward. Consumed bytes stay in the buffer until no LF is
            // left, and are then dropped before the next fill.
            const qsizetype lf = m_buffer.indexOf('\n', m_at);
            if (lf >= 0) {
                QByteArray line = m_buffer.sliced(m_at, lf - m_at);
                m_at = lf + 1;
                return line;
            }
            // At the stream end, bytes left without an LF mean the content stopped mid-line, since
            // saveReport ends every line with LF. Empty content gives no lines at all.
            if (m_end) {
                if (m_at < m_buffer.size())
                    damaged("its last line is cut short");
                return std::nullopt;
            }
            m_buffer.remove(0, m_at);
            m_at = 0;
            fill();
        }
    }

private:
    void fill()
    {
        // Each fill appends at most 64 KiB of inflated bytes and trims the buffer to what actually
        // came out.
        constexpr qsizetype Chunk = 1 << 16;
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + Chunk);
        m_z.next_out = reinterpret_cast<Bytef*>(m_buffer.data() + had);
        m_z.avail_out = uInt(Chunk);
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        const qsizetype n = Chunk - qsizetype(m_z.avail_out);
        m_buffer.resize(had + n);
        m_total += n;
        // The running total of inflated bytes is capped, so a small stream that expands hugely is
        // stopped.
        if (m_total > ReportFile::MaxContent)
            damaged("its content is larger than a saved report may be");
        if (rc == Z_STREAM_END) {
            if (m_z.avail_in > 0)
                damaged("there are bytes after its end");
            m_end = true;
        } else if (rc == Z_BUF_ERROR || (rc == Z_OK && n == 0 && m_z.avail_in == 0)) {
            damaged("it is cut short");
        } else if (rc != Z_OK) {
            damaged("its compressed content is not valid");
        }
    }

    QByteArray m_in;
    z_stream m_z{};
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_total = 0;
    bool m_end = false;
};

// A text as a JSON string.
void appendJsonString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += hex[uchar(c) >> 4];
                out += hex[uchar(c) & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

QString stringOf(const QJsonValue& v, const char* what)
{
    if (!v.isString())
        damaged(std::string(what) + " is missing or not a text");
    return v.toString();
}

int intOf(const QJsonValue& v, const char* what, int low, int high)
{
    // NaN as the default makes a missing value fail the finiteness test. The value must be whole
    // and within low and high, so a width of 12.5 or 10001 is rejected.
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < low || d > high)
        damaged(std::string(what) + " is missing or out of range");
    return int(d);
}

bool boolOf(const QJsonValue& v, const char* what)
{
    if (!v.isBool())
        damaged(std::string(what) + " is missing or not true/false");
    return v.toBool();
}

QJsonArray arrayOf(const QJsonValue& v, const char* what)
{
    if (!v.isArray())
        damaged(std::string(what) + " is missing or not a list");
    return v.toArray();
}

Report headerOf(const QByteArray& text)
{
    // Every key used must be present with the right JSON type, and each kind, orientation and
    // alignment must be one of its known names. Anything else throws.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        damaged("its header is not readable");
    const QJsonObject o = doc.object();
    Report r;
    r.title = stringOf(o.value(QLatin1String("title")), "the title");
    r.companyName = stringOf(o.value(QLatin1String("company")), "the company name");
    const QString date = stringOf(o.value(QLatin1String("printDate")), "the print date");
    // An empty print date means none, and any other text must be an ISO date.
    if (!date.isEmpty()) {
        r.printDate = QDate::fromString(date, Qt::ISODate);
        if (!r.printDate.isValid())
            damaged("the print date is not a date");
    }
    const QString orientation = stringOf(o.value(QLatin1String("orientation")), "the orientation");
    if (orientation == QLatin1String("portrait"))
        r.orientation = Orientation::Portrait;
    else if (orientation == QLatin1String("landscape"))
        r.orientation = Orientation::Landscape;
    else
        damaged("the orientation is unknown");
    for (const QJsonValue& f : arrayOf(o.value(QLatin1String("headerFields")), "the header fields")) {
        // Each header field is a two-element array: a label and a value.
        const QJsonArray pair = arrayOf(f, "a header field");
        if (pair.size() != 2)
            damaged("a header field is not a label and a value");
        r.headerFields.emplace_back(stringOf(pair[0], "a header label"), stringOf(pair[1], "a header value"));
    }
    const QJsonArray bands = arrayOf(o.value(QLatin1String("bands")), "the bands");
    if (bands.size() > MaxBands)
        damaged("it has too many bands");
    for (const QJsonValue& bv : bands) {
        if (!bv.isObject())
            damaged("a band is not readable");
        const QJsonObject bo = bv.toObject();
        Band band;
        const QString kind = stringOf(bo.value(QLatin1String("kind")), "a band kind");
        if (kind == QLatin1String("detail"))
            band.kind = Band::Kind::Detail;
        else if (kind == QLatin1String("heading"))
            band.kind = Band::Kind::Heading;
        else
            damaged("a band kind is unknown");
        band.counted = boolOf(bo.value(QLatin1String("counted")), "a band's counted flag");
        const QJsonArray columns = arrayOf(bo.value(QLatin1String("columns")), "a band's columns");
        if (columns.size() > MaxColumns)
            damaged("a band has too many columns");
        for (const QJsonValue& cv : columns) {
            if (!cv.isObject())
                damaged("a column is not readable");
            const QJsonObject co = cv.toObject();
            Column c;
            c.caption = stringOf(co.value(QLatin1String("caption")), "a column caption");
            c.width = intOf(co.value(QLatin1String("width")), "a column width", 0, MaxColumnWidth);
            const QString align = stringOf(co.value(QLatin1String("align")), "a column alignment");
            if (align == QLatin1String("left"))
                c.align = Align::Left;
            else if (align == QLatin1String("right"))
                c.align = Align::Right;
            else if (align == QLatin1String("center"))
                c.align = Align::Center;
            else
                damaged("a column alignment is unknown");
            band.columns.push_back(std::move(c));
        }
        r.bands.push_back(std::move(band));
    }
    r.showTotal = boolOf(o.value(QLatin1String("showTotal")), "the total flag");
    for (const QJsonValue& f : arrayOf(o.value(QLatin1String("footerLines")), "the footer lines"))
        r.footerLines << stringOf(f, "a footer line");
    const QJsonValue fixed = o.value(QLatin1String("fixedTexts"));
    if (!fixed.isObject())
        damaged("the fixed texts are missing");
    const QJsonObject fo = fixed.toObject();
    // Fixed texts are keyed by their untranslated text, which is the key fixedText looks up when
    // the loaded report is printed.
    for (auto it = fo.begin(); it != fo.end(); ++it)
        r.fixedTexts.insert(it.key(), stringOf(it.value(), "a fixed text"));
    // An empty string means no logo. Otherwise the text must be strict base64 of a PNG picture.
    const QString logo = stringOf(o.value(QLatin1String("logo")), "the logo");
    if (!logo.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(logo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !r.logo.loadFromData(*decoded, "PNG"))
            damaged("the logo is not a PNG picture");
    }
    return r;
}

// Reads a JSON string at text[at] (the opening quote); false when it is not one.
bool readJsonString(QByteArrayView text, qsizetype& at, QString& out)
{
    // On success, at is left just past the closing quote, and out holds the decoded text.
    if (at >= text.size() || text[at] != '"')
        return false;
    ++at;
    out.clear();
    // Each round copies a run of plain bytes up to the next quote or backslash. Raw control bytes
    // are rejected, as JSON requires, and each run must be valid UTF-8.
    for (;;) {
        qsizetype run = at;
        while (run < text.size() && text[run] != '"' && text[run] != '\\') {
            if (uchar(text[run]) < 0x20)
                return false;
            ++run;
        }
        if (run >= text.size())
            return false;
        const QByteArrayView plain = text.sliced(at, run - at);
        if (!plain.isValidUtf8())
            return false;
        out += QString::fromUtf8(plain);
        at = run + 1;
        // A quote closes the string, and a backslash starts an escape.
        if (text[run] == '"')
            return true;
        if (at >= text.size())
            return false;
        const char e = text[at++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out += QLatin1Char(e);
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            if (at + 4 > text.size())
                return false;
            bool ok = false;
            const uint unit = QByteArray(text.sliced(at, 4).data(), 4).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(unit));
            at += 4;
            break;
        }
        default:
            return false;
        }
    }
}

void skipBlanks(QByteArrayView text, qsizetype& at)
{
    // CR counts as a blank, so a line ending in CRLF still parses once next() has removed the LF.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
        ++at;
}

// A line of the file: [band,"cell",...]; nothing when it is not one of the report's lines.
std::optional<Line> lineOf(QByteArrayView text, const Report& report)
{
    qsizetype at = 0;
    skipBlanks(text, at);
    if (at >= text.size() || text[at++] != '[')
        return std::nullopt;
    skipBlanks(text, at);
    qint64 band = 0;
    const qsizetype digits = at;
    // At most 7 digits are read for the band. Any further digit then fails the check for ',' or
    // ']'.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digits < 7)
        band = band * 10 + (text[at++] - '0');
    // No digits at all, or a band the report does not have, rejects the line.
    if (at == digits || band >= qint64(report.bands.size()))
        return std::nullopt;
    Line line;
    line.band = int(band);
    const qsizetype columns = qsizetype(report.bands[size_t(band)].columns.size());
    QString cell;
    for (;;) {
        skipBlanks(text, at);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == ']') {
            ++at;
            break;
        }
        if (text[at++] != ',')
            return std::nullopt;
        skipBlanks(text, at);
        // A line may have fewer cells than its band has columns, never more. If band 1 has three
        // columns, [1,"x","y"] gives band 1 with cells x and y, while [1,"a","b","c","d"] is
        // rejected.
        if (line.cells.size() >= columns || !readJsonString(text, at, cell))
            return std::nullopt;
        line.cells << cell;
    }
    skipBlanks(text, at);
    // Anything after ']' other than blanks rejects the line.
    if (at != text.size())
        return std::nullopt;
    return line;
}

// The lines of a loaded file, inflated from the stored bytes as they are read.
class StoredLines final : public LineSource {
public:
    StoredLines(QByteArray compressed, std::shared_ptr<const Report> frame)
        : m_lines(std::move(compressed)), m_frame(std::move(frame))
    {
        // Skips the header line, so the first next() returns the first report line.
        m_lines.next();  // the header
    }

    std::optional<Line> next() override
    {
        const std::optional<QByteArray> text = m_lines.next();
        if (!text)
            return std::nullopt;
        std::optional<Line> line = lineOf(*text, *m_frame);
        // A line that does not parse against the frame throws rather than being skipped.
        if (!line)
            damaged("a line is not a line of the report");
        return line;
    }

private:
    InflatedLines m_lines;
    std::shared_ptr<const Report> m_frame;  // the bands the lines are checked against
};

// Stores texts as printed: the title, captions, labels and footer lines translated, and the fixed
// texts resolved through fixedText. The loaded report therefore prints the same without a
// translator. Each ReportTexts value is stored under its untranslated key.
QJsonObject headerJson(ReportDocument& doc, qint64 lineCount)
{
    const Report& r = doc.report();
    QJsonObject o;
    o.insert(QLatin1String("title"), doc.translate(r.title));
    o.insert(QLatin1String("company"), r.companyName);
    o.insert(QLatin1String("printDate"), r.printDate.isValid() ? r.printDate.toString(Qt::ISODate) : QString());
    o.insert(QLatin1String("orientation"),
             r.orientation == Orientation::Landscape ? QLatin1String("landscape") : QLatin1String("portrait"));
    QJsonArray fields;
    for (const auto& [label, value] : r.headerFields)
        fields.append(QJsonArray{doc.translate(label), value});
    o.insert(QLatin1String("headerFields"), fields);
    QJsonArray bands;
    for (const Band& b : r.bands) {
        QJsonArray columns;
        for (const Column& c : b.columns)
            columns.append(QJsonObject{{QLatin1String("caption"), doc.translate(c.caption)},
                                       {QLatin1String("width"), c.width},
                                       {QLatin1String("align"), alignName(c.align)}});
        bands.append(QJsonObject{
            {QLatin1String("kind"), b.kind == Band::Kind::Heading ? QLatin1String("heading") : QLatin1String("detail")},
            {QLatin1String("counted"), b.counted},
            {QLatin1String("columns"), columns}});
    }
    o.insert(QLatin1String("bands"), bands);
    o.insert(QLatin1String("showTotal"), r.showTotal);
    QJsonArray footer;
    for (const QString& f : r.footerLines)
        footer.append(doc.translate(f));
    o.insert(QLatin1String("footerLines"), footer);
    QJsonObject fixed;
    for (const QString& t : ReportTexts::all())
        fixed.insert(t, doc.fixedText(t));
    o.insert(QLatin1String("fixedTexts"), fixed);
    QString logo;
    if (!r.logo.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!r.logo.save(&buffer, "PNG"))
            throw std::runtime_error("Cannot store the report's logo as PNG");
        logo = QString::fromLatin1(png.toBase64());
    }
    o.insert(QLatin1String("logo"), logo);
    // The count is a JSON number, and parseReport compares it with the lines it finds.
    o.insert(QLatin1String("lines"), double(lineCount));
    return o;
}

}  // namespace

void saveReport(ReportDocument& document, const QString& path)
{
    // Laying out every page reads the whole source, so linesRead is the full count before the
    // header is written.
    const int pages = document.pageCount();
    QSaveFile file(path);
    const auto failed = [&] {
        return std::runtime_error("Cannot write the saved report " + path.toStdString() + ": "
                                  + file.errorString().toStdString());
    };
    // QSaveFile writes to a temporary file, and only commit replaces the target, so a save that
    // throws leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportFile::Magic) != ReportFile::Magic.size())
        throw failed();
    {
        // The writer is scoped so that it has finished and freed its stream before commit.
        DeflateWriter out(file);
        out.write(QJsonDocument(headerJson(document, document.linesRead())).toJson(QJsonDocument::Compact) + '\n');
        QByteArray chunk;
        for (int i = 0; i < pages; ++i) {
            chunk.clear();
            // Only Line items are saved. Captions, the total and footer lines are rebuilt when the
            // loaded report is laid out again. Each line read becomes one Line item, so the lines
            // written match the stored count.
            for (const PageItem& item : document.pageItems(i)) {
                if (item.kind != PageItem::Kind::Line)
                    continue;
                chunk += '[';
                chunk += QByteArray::number(item.band);
                for (const QString& cell : item.cells) {
                    chunk += ',';
                    appendJsonString(chunk, cell);
                }
                chunk += "]\n";
            }
            out.write(chunk);
        }
        out.finish();
    }
    if (!file.commit())
        throw failed();
}

Report parseReport(const QByteArray& bytes)
{
    if (!bytes.startsWith(ReportFile::Magic))
        throw std::runtime_error("The file is not a saved report");
    const QByteArray compressed = bytes.sliced(ReportFile::Magic.size());
    InflatedLines lines(compressed);
    const std::optional<QByteArray> headerText = lines.next();
    if (!headerText)
        damaged("its header is missing");
    Report report = headerOf(*headerText);
    // The count is read from the header text separately and must be a whole, non-negative number.
    const double expected = QJsonDocument::fromJson(*headerText).object().value(QLatin1String("lines")).toDouble(-1);
    if (expected < 0 || expected != std::floor(expected))
        damaged("the line count is missing");

    // The frame is copied before report.lines is set, so it holds the bands but no source of its
    // own.
    auto frame = std::make_shared<Report>(report);
    qint64 count = 0;
    // This first pass inflates the whole content to check and count every line before any page is
    // laid out.
    while (const std::optional<QByteArray> text = lines.next()) {
        if (!lineOf(*text, *frame))
            damaged("line " + std::to_string(count + 1) + " is not a line of the report");
        ++count;
    }
    if (double(count) != expected)
        damaged("it holds " + std::to_string(count) + " lines instead of " + std::to_string(qint64(expected)));
    // The source inflates the same compressed bytes again from the start and skips the header.
    report.lines = std::make_shared<StoredLines>(compressed, std::move(frame));
    return report;
}

Report loadReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open the saved report " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    // Only the magic is read at first, so a file of another kind gets its own message without
    // being read whole.
    const QByteArray bytes = file.read(qint64(ReportFile::Magic.size()));
    if (bytes != ReportFile::Magic)
        throw std::runtime_error("The file " + path.toStdString() + " is not a saved report");
    // The size is checked before readAll, which bounds how much is read into memory.
    if (file.size() > ReportFile::MaxContent + ReportFile::Magic.size())
        damaged("it is larger than a saved report may be");
    // The file goes back to the start because parseReport expects the magic at the front of its
    // bytes.
    file.seek(0);
    return parseReport(file.readAll());
}

}  // namespace gv::reports
