/*
 * Exercises the report preview window, both through its viewer and on its own: lazy layout while
 * paging, zoom sizes, save and PDF export through file dialogs, printing a page range, opening
 * saved reports, layout errors and modality. Message boxes and dialogs come from recording and
 * scripted fakes in the window context, so each test checks which dialogs opened and which boxes
 * were shown.
 */
#include "reports/ReportFile.h"
#include "reports/tests/SampleReports.h"
#include "reports/widgets/ReportPreviewViewer.h"
#include "reports/widgets/ReportPreviewWindow.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/PdfText.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

using namespace gv::reports;
using gv::MessageKind;
using gv::reports::test::analysisReport;
using gv::reports::test::listReport;
using gv::reports::test::sampleLogo;

using gv::test::pdfText;

namespace {

// Each test gets fresh fakes and a temporary folder, and every window built from context reports
// to these fakes.
struct PreviewFixture : ::testing::Test {
    gv::test::RecordingMessageBoxes boxes;
    gv::test::ScriptedDialogs dialogs;
    gv::ui::WindowContext context{boxes, QStringLiteral("Gardova Client"), dialogs};
    gv::test::TempDir dir;

    void chooseFile(const QString& path)
    {
        // Queues an answer for the next dialog that selects path and accepts; a dialog with no
        // queued step counts as cancelled, which the save and print tests use.
        dialogs.steps.push_back([path](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }
};

// Counts each line it hands out, so a test can check how few of the million were read; calls is
// captured by reference and must outlive the source.
std::shared_ptr<LineSource> millionLines(qint64& calls)
{
    return std::make_shared<FunctionSource>([&calls]() -> std::optional<Line> {
        if (calls >= 1'000'000)
            return std::nullopt;
        ++calls;
        return Line{0, {QString::number(calls), "Name", "Dept", "A description"}};
    });
}

}  // namespace

TEST_F(PreviewFixture, theFirstPageShowsBeforeTheLastIsLaidOutAndPagingForwardLaysOutMore)
{
    qint64 calls = 0;
    Report r = listReport(0);
    r.logo = sampleLogo();
    r.lines = millionLines(calls);
    ReportPreviewViewer viewer(nullptr, context);
    viewer.preview(std::move(r));
    ReportPreviewWindow* w = viewer.lastWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Print Preview - Department Database Report");
    // With two pages laid out and fewer than 200 lines read, layout clearly stops early; the
    // trailing + marks a total that is not known yet.
    EXPECT_EQ(w->document().laidOutPages(), 2);
    EXPECT_LT(calls, 200);
    EXPECT_EQ(w->pageText(), "Page 1 of 2+");
    // Fit width: the page follows the width of the shown window.
    EXPECT_TRUE(gv::test::waitFor([&] { return w->pageImageSize().width() > w->width() * 3 / 4; }));
    EXPECT_LE(w->pageImageSize().width(), w->width());
    EXPECT_TRUE(gv::test::saveWindowShot(*w, "report_preview.png"));

    // Two steps forward reach index 2, which is page 3, and lay out two more pages while still
    // reading fewer than 400 lines.
    w->nextPage();
    w->nextPage();
    EXPECT_EQ(w->navigator().current(), 2);
    EXPECT_EQ(w->document().laidOutPages(), 4);
    EXPECT_EQ(w->pageText(), "Page 3 of 4+");
    EXPECT_LT(calls, 400);
    w->previousPage();
    EXPECT_EQ(w->pageText(), "Page 2 of 4+");
    EXPECT_TRUE(boxes.shown().empty());
    w->close();
    // The viewer drops its window once it has closed, which can take a turn of the event loop.
    EXPECT_TRUE(gv::test::waitFor([&] { return viewer.lastWindow() == nullptr; }));
}

TEST_F(PreviewFixture, lastPageCompletesTheCounterAndZoomScalesThePage)
{
    ReportPreviewWindow w(std::make_unique<ReportDocument>(analysisReport(20, 10)), context);
    w.show();
    // Jumping to the last page lays out every page, so the counter loses its +.
    w.lastPage();
    const int pages = w.document().pageCount();
    EXPECT_EQ(w.pageText(), QString("Page %1 of %1").arg(pages));
    EXPECT_TRUE(gv::test::saveWindowShot(w, "report_preview_last.png"));

    w.setZoom(PreviewNavigator::Zoom::Percent50);
    const QSize half = w.pageImageSize();
    w.setZoom(PreviewNavigator::Zoom::Percent200);
    const QSize twice = w.pageImageSize();
    // 200% against 50% is four times the width, allowing for rounding.
    EXPECT_NEAR(double(twice.width()) / half.width(), 4.0, 0.05);
    w.setZoom(PreviewNavigator::Zoom::FitPage);
    EXPECT_LE(w.pageImageSize().height(), w.height());
    EXPECT_TRUE(gv::test::saveWindowShot(w, "report_preview_fit_page.png"));
}

TEST_F(PreviewFixture, saveAndExportWriteTheChosenFilesAndCancelWritesNothing)
{
    ReportPreviewWindow w(std::make_unique<ReportDocument>(listReport(120)), context);
    const QString saved = dir.file("daily.gvr");
    const QString pdf = dir.file("daily.pdf");
    chooseFile(saved);
    w.save();
    chooseFile(pdf);
    w.exportPdf();
    w.save();  // no step: cancelled
    // All three dialogs opened, but the third had no step and was cancelled, so only two files end
    // up in the folder.
    EXPECT_EQ(dialogs.opened, (QStringList{"Save Report", "Export PDF", "Save Report"}));
    EXPECT_TRUE(boxes.shown().empty());
    ReportDocument reread(loadReport(saved));
    EXPECT_EQ(reread.pageCount(), w.document().pageCount());
    EXPECT_TRUE(pdfText(pdf).contains("Total Record(s) : 120"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(PreviewFixture, aFailedSaveShowsTheErrorBoxAndTheWindowCarriesOn)
{
    ReportPreviewWindow w(std::make_unique<ReportDocument>(listReport(5)), context);
    // The missing folders make the write fail; the error must reach the box with the context's
    // title instead of escaping save().
    chooseFile(dir.file("no/such/folder/x.gvr"));
    w.save();
    ASSERT_EQ(boxes.count(MessageKind::Error), 1);
    EXPECT_TRUE(boxes.last().text.contains("Cannot write the saved report"));
    EXPECT_EQ(boxes.last().title, "Gardova Client");
}

TEST_F(PreviewFixture, printGoesThroughThePrintDialogAndPrintsTheChosenRange)
{
    ReportPreviewWindow w(std::make_unique<ReportDocument>(listReport(200)), context);
    const QString out = dir.file("printed.pdf");
    // Prints pages 2 to 3 to a PDF file. The text must hold one form feed per page and nothing
    // from page 1, and the trailing space keeps that check off longer page numbers.
    dialogs.steps.push_back([out](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        return int(QDialog::Accepted);
    });
    w.print();
    EXPECT_TRUE(boxes.shown().empty());
    const QString text = pdfText(out);
    EXPECT_EQ(text.count(QChar('\f')), 2);
    EXPECT_TRUE(text.contains("Page # 2"));
    EXPECT_TRUE(text.contains("Page # 3"));
    EXPECT_FALSE(text.contains("Page # 1 "));

    w.print();  // cancelled: nothing printed, no box
    EXPECT_TRUE(boxes.shown().empty());

    const QString beyond = dir.file("beyond.pdf");
    dialogs.steps.push_back([beyond](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(beyond);
        printer->setPrintRange(QPrinter::PageRange);
        // Page 50 lies beyond the report, so print must show one error box naming how many pages
        // there are.
        printer->setFromTo(50, 50);
        return int(QDialog::Accepted);
    });
    w.print();
    ASSERT_EQ(boxes.count(MessageKind::Error), 1);
    EXPECT_TRUE(boxes.last().text.contains("The report has only"));
}

TEST_F(PreviewFixture, openSavedReportShowsTheFileAndADamagedFileGivesTheErrorBox)
{
    {
        // The translator replaces the fixed text "Page #"; the reopened window must show the saved
        // translation.
        ReportDocument doc(analysisReport(5, 3), [](const QString& t) { return t == "Page #" ? QString("Ye #") : t; });
        saveReport(doc, dir.file("good.gvr"));
    }
    ReportPreviewWindow* w = openSavedReport(nullptr, context, dir.file("good.gvr"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->document().fixedText("Page #"), "Ye #");
    EXPECT_TRUE(gv::test::saveWindowShot(*w, "report_preview_saved.png"));
    w->close();

    QByteArray cut = dir.read("good.gvr");
    // Chopping nine bytes damages the file. A cut file, a foreign file and an absent file must
    // each give no window and exactly one error box.
    cut.chop(9);
    dir.write("cut.gvr", cut);
    dir.write("foreign.gvr", "just some text");
    for (const char* name : {"cut.gvr", "foreign.gvr", "absent.gvr"}) {
        boxes.clear();
        EXPECT_EQ(openSavedReport(nullptr, context, dir.file(name)), nullptr) << name;
        EXPECT_EQ(boxes.count(MessageKind::Error), 1) << name;
    }

    boxes.clear();
    // An empty path means nothing was chosen, so there is no window and no box.
    EXPECT_EQ(openSavedReport(nullptr, context, QString()), nullptr);
    EXPECT_TRUE(boxes.shown().empty());

    chooseFile(dir.file("good.gvr"));
    EXPECT_EQ(chooseSavedReport(nullptr, context), dir.file("good.gvr"));
    // The second call has no queued step, so its dialog is cancelled and the result is empty.
    EXPECT_TRUE(chooseSavedReport(nullptr, context).isEmpty());
}

TEST_F(PreviewFixture, aReportThatCannotBeLaidOutShowsTheErrorBoxNotACrash)
{
    Report r = listReport(0);
    std::vector<Line> lines;
    for (int i = 0; i < 150; ++i)
        lines.push_back({ 0, { QString::number(i + 1) } });
    // Band 4 is unknown. It follows 150 good lines, so the first pages lay out without error and
    // the failure comes only when paging reaches it.
    lines.push_back({ 4, { "unknown band" } });
    r.lines = std::make_shared<VectorSource>(std::move(lines));
    ReportPreviewWindow w(std::make_unique<ReportDocument>(std::move(r)), context);
    EXPECT_TRUE(boxes.shown().empty());
    w.nextPage();
    w.nextPage();
    w.lastPage();
    ASSERT_GE(boxes.count(MessageKind::Error), 1);
    EXPECT_TRUE(boxes.last().text.contains("band"));
    EXPECT_FALSE(w.pageImageSize().isEmpty()); // the pages laid out still show
}

TEST_F(PreviewFixture, aPreviewAskedForFromAModalWindowIsModalItself)
{
    ReportPreviewViewer viewer(nullptr, context);
    viewer.preview(listReport(3));
    ASSERT_NE(viewer.lastWindow(), nullptr);
    // With no modal window active the preview is non-modal; under an active modal dialog it
    // becomes application-modal and takes over as the active modal widget.
    EXPECT_EQ(viewer.lastWindow()->windowModality(), Qt::NonModal);
    viewer.lastWindow()->close();

    QDialog reportWindow;
    reportWindow.setModal(true);
    reportWindow.show();
    ASSERT_TRUE(gv::test::waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    viewer.preview(listReport(3));
    ASSERT_NE(viewer.lastWindow(), nullptr);
    EXPECT_EQ(viewer.lastWindow()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), viewer.lastWindow());
    viewer.lastWindow()->close();
}
