/*
 * Exercises the report output paths end to end: PDF export, checked through the text and page size
 * that external PDF tools read back, and the saved-report file, written by saveReport and read by
 * loadReport, including how both fail. Sample reports come from the test helpers, and every test
 * writes into its own temporary directory, so no files are shared between tests. A small
 * translator and a raw zlib helper let tests build translated documents and hand-made report files
 * without going through saveReport. The hand-made files are how the file parser is probed one
 * malformed case at a time.
 */
#include "reports/ReportDocument.h"
#include "reports/ReportFile.h"
#include "reports/ReportPdf.h"
#include "reports/tests/SampleReports.h"
#include "testsupport/PdfText.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <zlib.h>

using namespace gv::reports;
using gv::reports::test::analysisReport;
using gv::reports::test::listReport;
using gv::reports::test::sampleLogo;

using gv::test::pdfText;

namespace {

// Returns a translator that maps the few fixed texts and captions the sample reports use to
// replacement strings; any other text, such as data cells, comes back unchanged through the
// default argument of value, so a test can tell translated from untranslated output.
gv::TextTranslator sampleTranslator()
{
    return [](const QString& t) {
        // The table is a function-local static, built once on first call and shared by every copy
        // of the returned lambda.
        static const QHash<QString, QString> table = {{"Dept", "Bumen"},
                                                      {"Department Database Report", "Bumen Baobiao"},
                                                      {"Page #", "Ye #"},
                                                      {"Total Record(s) :", "Zongji :"},
                                                      {"From Date", "Qishi Riqi"}};
        return table.value(t, t);
    };
}

// Compresses content with zlib's one-shot compress, giving the kind of body a report file carries
// after its magic line, so tests can forge files with any JSON lines they like.
QByteArray zlibStream(const QByteArray& content)
{
    // compressBound gives the worst-case compressed size, so the buffer is big enough before
    // compress shrinks size to the bytes it actually wrote.
    uLongf size = compressBound(uLong(content.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    ::compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.constData()),
             uLong(content.size()));
    // Trims the buffer to the length compress reported back through size.
    out.resize(qsizetype(size));
    return out;
}

}  // namespace

// A 120-line list report runs to at least two pages, so both page footers and the single total at
// the end must appear in the extracted text.
TEST(ReportPdf, thePdfHoldsTheFrameCaptionsCellsPageNumbersAndTotal)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(120));
    const QString path = dir.file("report.pdf");
    exportPdf(doc, path);
    const QString text = pdfText(path);
    // An empty extraction means the external text tool is missing or failed, not that the PDF is
    // empty, so the test stops rather than report every expected string as missing.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) read nothing";
    for (const char* expected : {"Gardova CS Client", "Department Database Report", "Acme Trading", "01/12/2026",
                                 "From Date : 01/12/2026", "Description", "Row 1", "Row 120", "Page # 1", "Page # 2",
                                 "Total Record(s) : 120"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The text tool ends every page with a form feed, so counting them gives the PDF's page count,
    // which must match the document's own pagination.
    EXPECT_EQ(text.count(QChar('\f')), doc.pageCount());
    EXPECT_EQ(dir.read("report.pdf").left(5), "%PDF-");
}

// A4 in points is 595 by 842; landscape must swap the two, and pdfinfo reports this in its Page
// size line.
TEST(ReportPdf, thePdfPageIsA4InTheReportsOrientation)
{
    gv::test::TempDir dir;
    for (const auto& [orientation, size] : {std::pair{Orientation::Portrait, "595 x 842"},
                                            std::pair{Orientation::Landscape, "842 x 595"}}) {
        ReportDocument doc(listReport(60, orientation));
        const QString path = dir.file("page.pdf");
        exportPdf(doc, path);
        QProcess info;
        info.start("pdfinfo", {path});
        // Waits up to 60000 ms for pdfinfo; a timeout fails the test instead of hanging it.
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression(QString("Page size: +%1 pts \\(A4\\)").arg(size))))
            << text.toStdString();
        EXPECT_TRUE(pdfText(path).contains("Print Date : 01/12/2026"));  // the right-hand end of the header
    }
}

// With the translator, the title, captions and fixed texts such as the page label, the total label
// and header field names change, while cell values stay exactly as the report produced them.
TEST(ReportPdf, fixedTextsAndCaptionsAreTranslatedButDataIsNot)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(3), sampleTranslator());
    const QString path = dir.file("translated.pdf");
    exportPdf(doc, path);
    const QString text = pdfText(path);
    for (const char* expected : {"Bumen Baobiao", "Bumen", "Ye # 1", "Zongji : 3", "Qishi Riqi : 01/12/2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Neither untranslated text may survive anywhere in the output.
    EXPECT_FALSE(text.contains("Department Database Report"));
    EXPECT_FALSE(text.contains("Total Record(s)"));
    // the data cells hold "Dept", the caption of the same text is translated
    EXPECT_EQ(text.count(QRegularExpression("\\bDept\\b")), 3);
}

// Exporting into a folder that does not exist must throw runtime_error and must not leave the
// target path behind.
TEST(ReportPdf, anUnwritablePathThrowsAndLeavesNoFile)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(3));
    const QString path = dir.file("missing/folder/report.pdf");
    EXPECT_THROW(exportPdf(doc, path), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));
}

// Round-trips a report of two or more pages with a logo and four header fields; the reloaded
// document is built without a translator, so identical rendering shows that translated captions
// and fixed texts are stored in the file itself.
TEST(ReportFileRoundTrip, aReloadedReportPaintsEveryPagePixelEqual)
{
    gv::test::TempDir dir;
    Report r = analysisReport(25, 6);
    r.logo = sampleLogo();
    r.headerFields = {{"From Date", "01/11/2026"}, {"To Date", "30/11/2026"}, {"Department", "All"},
                      {"Card No From", "-"}};
    ReportDocument original(std::move(r), sampleTranslator());
    const QString path = dir.file("saved.gvr");
    saveReport(original, path);

    ReportDocument reloaded(loadReport(path));
    ASSERT_EQ(reloaded.pageCount(), original.pageCount());
    ASSERT_GE(original.pageCount(), 2);
    for (int i = 0; i < original.pageCount(); ++i) {
        // Each page is rendered at 100 dpi from both documents and compared pixel by pixel.
        const QImage a = original.renderPage(i, 100);
        const QImage b = reloaded.renderPage(i, 100);
        EXPECT_EQ(a, b) << "page " << i + 1;
    }
    // The counted-line total of 150 must survive the round trip unchanged.
    EXPECT_EQ(reloaded.countedLines(), 150);
    EXPECT_EQ(reloaded.fixedText("Page #"), "Ye #");
    EXPECT_FALSE(reloaded.report().logo.isNull());
}

// Pins the byte layout: a 17-byte magic line (16 characters plus LF), then a zlib stream holding
// one JSON header object and one JSON array per report line, each ended by LF.
TEST(ReportFileRoundTrip, theFileIsTheMagicLineThenAZlibStreamOfJsonLines)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(2), sampleTranslator());
    const QString path = dir.file("two.gvr");
    saveReport(doc, path);
    const QByteArray bytes = dir.read("two.gvr");
    ASSERT_TRUE(bytes.startsWith("GARDOVA-REPORT 1\n"));
    const QByteArray body = bytes.mid(17);
    // A 64 KiB buffer is ample for a two-line report; uncompress sets size to the number of bytes
    // it produced.
    QByteArray content(1 << 16, Qt::Uninitialized);
    uLongf size = uLongf(content.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(content.data()), &size,
                         reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size())),
              Z_OK);
    content.resize(qsizetype(size));
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two lines, the empty rest after the last LF
    const QJsonObject header = QJsonDocument::fromJson(lines[0]).object();
    // The stored title is already translated, so a reader of the file needs no translator.
    EXPECT_EQ(header.value("title").toString(), "Bumen Baobiao");
    EXPECT_EQ(header.value("lines").toInt(), 2);
    EXPECT_EQ(header.value("bands").toArray()[0].toObject().value("columns").toArray()[2].toObject().value("caption"),
              "Bumen");
    // Each line is an array of the band index followed by its cells; here that is band 0 with four
    // cells.
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).array(), (QJsonArray{0, "1", "N1", "Dept", "Row 1"}));
    EXPECT_TRUE(lines[3].isEmpty());
}

// Every malformed variant must be refused with a runtime_error carrying a non-empty message,
// rather than being accepted or crashing.
TEST(ReportFileRoundTrip, damagedTruncatedAndForeignFilesAreRefused)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(40));
    saveReport(doc, dir.file("good.gvr"));
    const QByteArray good = dir.read("good.gvr");
    const QByteArray magic = ReportFile::Magic;
    QByteArray flipped = good;
    // XOR with 0x5a flips four bits of the byte at the file's midpoint, which for a 40-line report
    // lies inside the compressed body, past the magic line.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);

    // A minimal valid header with one counted detail band of one column and one line; the cases
    // below alter it one field at a time.
    const QByteArray header = R"({"title":"T","company":"","printDate":"","orientation":"portrait","headerFields":[],)"
                              R"("bands":[{"kind":"detail","counted":true,"columns":[{"caption":"A","width":5,"align":"left"}]}],)"
                              R"("showTotal":true,"footerLines":[],"fixedTexts":{},"logo":"","lines":1})";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"foreign", "%PDF-1.4 something else"},
        {"magic only", magic},
        {"truncated", good.left(good.size() - 7)},
        {"flipped byte", flipped},
        {"trailing bytes", good + "tail"},
        {"not zlib", magic + "plain text\n"},
        {"header not json", magic + zlibStream("{title\n")},
        {"unknown band", magic + zlibStream(header + "\n[3,\"x\"]\n")},
        {"too many cells", magic + zlibStream(header + "\n[0,\"x\",\"y\"]\n")},
        {"line count short", magic + zlibStream(header + "\n")},
        {"last line without LF", magic + zlibStream(header + "\n[0,\"x\"]")},
        {"bad orientation", magic + zlibStream(QByteArray(header).replace("portrait", "sideways") + "\n[0,\"x\"]\n")},
        {"bad logo", magic + zlibStream(QByteArray(header).replace(R"("logo":"")", R"("logo":"AAAA")") + "\n[0,\"x\"]\n")},
        {"negative width", magic + zlibStream(QByteArray(header).replace(R"("width":5)", R"("width":-5)") + "\n[0,\"x\"]\n")},
    };
    for (const Case& c : cases) {
        // Spaces in the case name become hyphens, so each case gets its own file name.
        const QString path = dir.write(QString("bad-%1.gvr").arg(c.what).replace(' ', '-'), c.bytes);
        try {
            loadReport(path);
            // Reaching this line means loadReport returned normally for a malformed file.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << c.what;
        }
    }
    // The well-formed hand-made file of the cases is read.
    const QString fine = dir.write("fine.gvr", magic + zlibStream(header + "\n[0,\"x\"]\n"));
    // Item 1 of page 0 holds the single data line read from the hand-made file.
    ReportDocument reread(loadReport(fine));
    EXPECT_EQ(reread.pageItems(0)[1].cells, QStringList{"x"});
    // A file that does not exist is refused the same way as a damaged one.
    EXPECT_THROW(loadReport(dir.file("absent.gvr")), std::runtime_error);
}

TEST(ReportFileRoundTrip, anUnwritablePathThrows)
{
    gv::test::TempDir dir;
    ReportDocument doc(listReport(3));
    EXPECT_THROW(saveReport(doc, dir.file("no/such/dir/x.gvr")), std::runtime_error);
}

// Cells holding quotes, backslashes, line breaks, control characters, characters outside the BMP
// and JSON-like text must come back exactly, so the writer's escaping cannot be confused with the
// line splitting or the JSON parsing.
TEST(ReportFileRoundTrip, cellsComeBackExactlyWhateverCharactersTheyHold)
{
    gv::test::TempDir dir;
    const std::vector<QStringList> rows = {
        {"quote \" and backslash \\", "line\nbreak\r\ttab"},
        {QString::fromUtf8("张三 Ünïcødé"), QString::fromUtf8("emoji \xF0\x9F\x98\x80")},
        {QString(QChar(1)) + "control" + QChar(31), ""},
        {"[0,\"not a line\"]", "/slash"},
    };
    Report r = listReport(0);
    // One counted detail band with two columns of width 10, so every row carries two cells.
    r.bands = {Band{Band::Kind::Detail, {{"A", 10}, {"B", 10}}, true}};
    std::vector<Line> lines;
    for (const QStringList& cells : rows)
        lines.push_back({0, cells});
    // VectorSource hands the lines out in order; the loaded report's source is then read with next
    // until it returns no value.
    r.lines = std::make_shared<VectorSource>(lines);
    ReportDocument doc(std::move(r));
    saveReport(doc, dir.file("chars.gvr"));
    Report loaded = loadReport(dir.file("chars.gvr"));
    for (const QStringList& cells : rows) {
        const std::optional<Line> line = loaded.lines->next();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->cells, cells);
    }
    // After the four rows the source must be exhausted.
    EXPECT_FALSE(loaded.lines->next().has_value());

    // Lines written by another program may use any JSON escape and blanks.
    const QByteArray header = R"({"title":"T","company":"","printDate":"","orientation":"landscape","headerFields":[],)"
                              R"("bands":[{"kind":"detail","counted":true,"columns":[{"caption":"A","width":5,"align":"left"},)"
                              R"({"caption":"B","width":5,"align":"left"}]}],)"
                              R"("showTotal":false,"footerLines":[],"fixedTexts":{},"logo":"","lines":2})";
    const QString path = dir.write("escapes.gvr", ReportFile::Magic
                                                      + zlibStream(header + "\n[ 0 , \"\\u00e9\\/\\b\\f\" ]\n[0]\n"));
    Report other = loadReport(path);
    EXPECT_EQ(other.lines->next()->cells, (QStringList{QString::fromUtf8("é/\b\f")}));
    EXPECT_TRUE(other.lines->next()->cells.isEmpty());
}

// 300 good lines followed by one naming band 7, which the report lacks, so both outputs fail only
// after much has been written; the directory must then be empty, hidden files included, so no
// partial or temporary file survives.
TEST(ReportOutput, aReportThatFailsMidWayLeavesNoHalfWrittenFile)
{
    gv::test::TempDir dir;
    // Builds a fresh report for each document, because each document takes its report by move.
    auto broken = [] {
        Report r = listReport(0);
        std::vector<Line> lines;
        for (int i = 0; i < 300; ++i)
            lines.push_back({ 0, { QString::number(i + 1) } });
        lines.push_back({ 7, { "a band the report does not have" } });
        r.lines = std::make_shared<VectorSource>(std::move(lines));
        return r;
    };
    {
        ReportDocument doc(broken());
        EXPECT_THROW(exportPdf(doc, dir.file("broken.pdf")), std::runtime_error);
    }
    {
        ReportDocument doc(broken());
        EXPECT_THROW(saveReport(doc, dir.file("broken.gvr")), std::runtime_error);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
