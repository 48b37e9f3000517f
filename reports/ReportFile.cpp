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

constexpr int MaxBands = 1000;
constexpr int MaxColumns = 1000;
constexpr int MaxColumnWidth = 10000;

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
        if (deflateInit(&m_z, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("Cannot start compressing the saved report");
    }
    ~DeflateWriter() { deflateEnd(&m_z); }
    DeflateWriter(const DeflateWriter&) = delete;
    DeflateWriter& operator=(const DeflateWriter&) = delete;

    void write(const QByteArray& bytes) { pump(bytes, Z_NO_FLUSH); }
    void finish() { pump({}, Z_FINISH); }

private:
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
            const qint64 n = qint64(sizeof buffer - m_z.avail_out);
            if (n > 0 && m_out.write(buffer, n) != n)
                throw std::runtime_error("Cannot write the saved report: " + m_out.errorString().toStdString());
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    QIODevice& m_out;
    z_stream m_z{};
};

QByteArray inflateAll(const char* data, qint64 size)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("Cannot start reading the saved report");
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    qint64 left = size;
    int rc = Z_OK;
    for (;;) {
        if (z.avail_in == 0 && left > 0) {
            const uInt chunk = uInt(std::min<qint64>(left, 1 << 30));
            z.avail_in = chunk;
            left -= chunk;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            inflateEnd(&z);
            damaged("its compressed content is not valid");
        }
        const qint64 n = qint64(sizeof buffer - z.avail_out);
        if (out.size() + n > ReportFile::MaxContent) {
            inflateEnd(&z);
            damaged("its content is larger than a saved report may be");
        }
        out.append(buffer, n);
        if (rc == Z_STREAM_END || rc == Z_BUF_ERROR)  // the end, or no input left
            break;
    }
    const bool trailing = z.avail_in > 0 || left > 0;
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        damaged("it is cut short");
    if (trailing)
        damaged("there are bytes after its end");
    return out;
}

QString stringOf(const QJsonValue& v, const char* what)
{
    if (!v.isString())
        damaged(std::string(what) + " is missing or not a text");
    return v.toString();
}

int intOf(const QJsonValue& v, const char* what, int low, int high)
{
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
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        damaged("its header is not readable");
    const QJsonObject o = doc.object();
    Report r;
    r.title = stringOf(o.value(QLatin1String("title")), "the title");
    r.companyName = stringOf(o.value(QLatin1String("company")), "the company name");
    const QString date = stringOf(o.value(QLatin1String("printDate")), "the print date");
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
    for (auto it = fo.begin(); it != fo.end(); ++it)
        r.fixedTexts.insert(it.key(), stringOf(it.value(), "a fixed text"));
    const QString logo = stringOf(o.value(QLatin1String("logo")), "the logo");
    if (!logo.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(logo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !r.logo.loadFromData(*decoded, "PNG"))
            damaged("the logo is not a PNG picture");
    }
    return r;
}

// A line of the file: [band, "cell", ...]; nothing when it is not one of the report's lines.
std::optional<Line> lineOf(QByteArrayView text, const Report& report)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray a = doc.array();
    if (a.isEmpty() || !a[0].isDouble())
        return std::nullopt;
    const double band = a[0].toDouble();
    if (band != std::floor(band) || band < 0 || band >= double(report.bands.size()))
        return std::nullopt;
    Line line;
    line.band = int(band);
    if (a.size() - 1 > qsizetype(report.bands[size_t(line.band)].columns.size()))
        return std::nullopt;
    for (qsizetype i = 1; i < a.size(); ++i) {
        if (!a[i].isString())
            return std::nullopt;
        line.cells << a[i].toString();
    }
    return line;
}

// The lines of a loaded file, kept as their stored text and read as asked.
class StoredLines final : public LineSource {
public:
    StoredLines(QByteArray content, qsizetype at, std::shared_ptr<const Report> frame)
        : m_content(std::move(content)), m_at(at), m_frame(std::move(frame))
    {
    }

    std::optional<Line> next() override
    {
        if (m_at >= m_content.size())
            return std::nullopt;
        qsizetype end = m_content.indexOf('\n', m_at);
        if (end < 0)
            end = m_content.size();
        auto line = lineOf(QByteArrayView(m_content).sliced(m_at, end - m_at), *m_frame);
        m_at = end + 1;
        return line;
    }

private:
    QByteArray m_content;
    qsizetype m_at;
    std::shared_ptr<const Report> m_frame;  // bands the lines are checked against
};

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
    o.insert(QLatin1String("lines"), double(lineCount));
    return o;
}

}  // namespace

void saveReport(ReportDocument& document, const QString& path)
{
    const int pages = document.pageCount();
    qint64 lineCount = 0;
    for (int i = 0; i < pages; ++i)
        for (const PageItem& item : document.pageItems(i))
            lineCount += item.kind == PageItem::Kind::Line;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write the saved report " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    if (file.write(ReportFile::Magic) != ReportFile::Magic.size())
        throw std::runtime_error("Cannot write the saved report " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    {
        DeflateWriter out(file);
        out.write(QJsonDocument(headerJson(document, lineCount)).toJson(QJsonDocument::Compact) + '\n');
        for (int i = 0; i < pages; ++i) {
            QByteArray chunk;
            for (const PageItem& item : document.pageItems(i)) {
                if (item.kind != PageItem::Kind::Line)
                    continue;
                QJsonArray a{item.band};
                for (const QString& cell : item.cells)
                    a.append(cell);
                chunk += QJsonDocument(a).toJson(QJsonDocument::Compact);
                chunk += '\n';
            }
            out.write(chunk);
        }
        out.finish();
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write the saved report " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

Report parseReport(const QByteArray& bytes)
{
    if (!bytes.startsWith(ReportFile::Magic))
        throw std::runtime_error("The file is not a saved report");
    const qsizetype start = ReportFile::Magic.size();
    QByteArray content = inflateAll(bytes.constData() + start, bytes.size() - start);

    const qsizetype headerEnd = content.indexOf('\n');
    if (headerEnd < 0)
        damaged("its header is cut short");
    Report report = headerOf(content.first(headerEnd));
    const QJsonDocument header = QJsonDocument::fromJson(content.first(headerEnd));
    const double expected = header.object().value(QLatin1String("lines")).toDouble(-1);
    if (expected < 0 || expected != std::floor(expected))
        damaged("the line count is missing");

    auto frame = std::make_shared<Report>(report);
    qint64 count = 0;
    qsizetype at = headerEnd + 1;
    while (at < content.size()) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            damaged("its last line is cut short");
        if (!lineOf(QByteArrayView(content).sliced(at, end - at), *frame))
            damaged("line " + std::to_string(count + 1) + " is not a line of the report");
        ++count;
        at = end + 1;
    }
    if (double(count) != expected)
        damaged("it holds " + std::to_string(count) + " lines instead of " + std::to_string(qint64(expected)));
    report.lines = std::make_shared<StoredLines>(std::move(content), headerEnd + 1, std::move(frame));
    return report;
}

Report loadReport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open the saved report " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    const QByteArray bytes = file.read(qint64(ReportFile::Magic.size()));
    if (bytes != ReportFile::Magic)
        throw std::runtime_error("The file " + path.toStdString() + " is not a saved report");
    file.seek(0);
    return parseReport(file.readAll());
}

}  // namespace gv::reports
