/*
 * Behaviour tests for LanguageEditor, one per operation: open, add, edit, find, filter with clear,
 * delete, create, copy, report and the display-text cut. Each test writes a table into the
 * fixture's temporary folder, drives the editor and checks three things: the rows shown, the text
 * of the last message box and the rows read back from the file. A question is answered No unless
 * answerNext(true) comes first, so each test shows both the refused and the accepted path.
 */
#include "language/editor/tests/EditorFixture.h"

#include <QDir>
#include <QFile>

namespace gv::lang::editor::test {
namespace {

// Tags in the order they are stored in the file, unlike tags(), which gives the editor's view
// order.
QStringList fileTags(const QString& path)
{
    QStringList out;
    for (const LanguageRow& r : readLanguageTable(path))
        out << r.tagId;
    return out;
}

TEST_F(EditorTest, OpenShowsRowsInTagOrderAndAMissingFileIsOnlyAMessage)
{
    EXPECT_FALSE(editor.open(tablePath("LNONE.DBF")));
    EXPECT_EQ(boxes.last().text, "Language data file is not found!");
    EXPECT_FALSE(editor.isOpen());

    // Although sampleRows is stored unsorted, the editor shows it sorted by tag, and the first row
    // becomes current.
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    EXPECT_EQ(tags(), QStringList({"About", "Close", "Delete", "Exit", "Open"}));
    EXPECT_EQ(editor.totalRecords(), 5);
    EXPECT_EQ(editor.current(), 0);

    // Not a dBASE file: a message, no table open.
    const QString junk = dir.write("LJUNK.DBF", "not a table");
    boxes.clear();
    // A table was open from the line above, yet a failed open leaves none open.
    EXPECT_FALSE(editor.open(junk));
    EXPECT_EQ(boxes.count(MessageKind::Error), 1);
    EXPECT_FALSE(editor.isOpen());
}

TEST_F(EditorTest, AddRefusesEmptyAndTakenSourcesAndWritesTheFile)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    struct Case {
        QString tag;
        QString error;  // empty: added
    };
    // Blank and whitespace-only sources count as empty. The duplicate check compares exact letter
    // case, so "open" is new beside "Open".
    const Case cases[] = {
        {"", "No Record Found!"},
        {"   ", "No Record Found!"},
        {"Open", "Record is already existed!"},
        {"Open   ", "Record is already existed!"},  // trailing blanks are not kept in a cell
        {"open", ""},                               // letter case makes another source text
        {"Bold", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        boxes.clear();
        EXPECT_EQ(editor.add(c.tag, "x"), c.error.isEmpty());
        if (!c.error.isEmpty())
            EXPECT_EQ(boxes.last().text, c.error);
        else
            EXPECT_EQ(currentTag(), c.tag);
    }
    // The sorted order puts "Bold" before "Close" and "Open" before "open", so upper case sorts
    // before lower case.
    const QStringList expected{"About", "Bold", "Close", "Delete", "Exit", "Open", "open"};
    EXPECT_EQ(tags(), expected);
    EXPECT_EQ(editor.totalRecords(), 7);
    QStringList stored = fileTags(editor.path());
    // The file now holds the rows in tag order too, so add rewrites the whole table rather than
    // appending.
    EXPECT_EQ(stored, expected);
}

TEST_F(EditorTest, EditRewritesTheRowAndRefusesAnotherRowsSource)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    ASSERT_TRUE(editor.find("Close"));
    EXPECT_FALSE(editor.edit("Open", "关闭"));
    EXPECT_EQ(boxes.last().text, "Record is already existed!");
    // A refused edit leaves the file untouched, still with five rows.
    EXPECT_EQ(fileTags(editor.path()).size(), 5);

    EXPECT_TRUE(editor.edit("Close", "关闭"));  // its own source text is fine
    // Renaming Close to Zoom moves it to the end of the order, and the current row follows it.
    EXPECT_TRUE(editor.edit("Zoom", "缩放"));  // a new source moves the row in the order
    EXPECT_EQ(tags(), QStringList({"About", "Delete", "Exit", "Open", "Zoom"}));
    EXPECT_EQ(currentTag(), "Zoom");
    const auto rows = readLanguageTable(editor.path());
    const auto zoom = std::find_if(rows.begin(), rows.end(), [](const LanguageRow& r) { return r.tagId == "Zoom"; });
    ASSERT_NE(zoom, rows.end());
    EXPECT_EQ(zoom->msg01, "缩放");
}

TEST_F(EditorTest, FindAndQuickFindLandOnTheNearestFollowingRow)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    struct Case {
        QString text;
        bool found;
        QString current;
    };
    // On a miss, current moves to the first tag after the text: "Cz" falls between Close and
    // Delete and lands on Delete, and "B" falls between About and Close and lands on Close.
    const Case cases[] = {
        {"  Exit ", true, "Exit"},  // trimmed for the exact look-up
        {"Cz", false, "Delete"},
        {"B", false, "Close"},
        {"Zz", false, "Open"},  // past the last: stays on the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        boxes.clear();
        EXPECT_EQ(editor.find(c.text), c.found);
        EXPECT_EQ(currentTag(), c.current);
        EXPECT_EQ(boxes.shown().size(), c.found ? 0u : 1u);
        if (!c.found)
            EXPECT_EQ(boxes.last().text, "No Record Found!");
    }
    // quickFind shows no message. An empty text lands on the first row.
    editor.quickFind("D");
    EXPECT_EQ(currentTag(), "Delete");
    editor.quickFind("");
    EXPECT_EQ(currentTag(), "About");
}

TEST_F(EditorTest, UndefinedFilterAndClearTranslation)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    editor.setFilter(LanguageEditor::Filter::Undefined);
    // The Undefined view holds only rows with an empty display text, and totalRecords counts the
    // shown rows, not the file.
    EXPECT_EQ(tags(), QStringList({"Close", "Exit"}));
    EXPECT_EQ(editor.totalRecords(), 2);

    // Defining a row takes it out of the filtered view.
    editor.setCurrent(0);
    // Row 0 of the filtered view is Close.
    ASSERT_TRUE(editor.edit("Close", "关闭"));
    EXPECT_EQ(tags(), QStringList({"Exit"}));

    // No keeps every translation.
    editor.setFilter(LanguageEditor::Filter::All);
    EXPECT_EQ(editor.clearTranslation(), 0);
    EXPECT_EQ(editor.totalRecords(), 5);

    std::vector<std::pair<int, int>> steps;
    boxes.answerNext(true);
    // By now Close is defined, so four rows have text and Exit has none, yet the result is 5.
    // Every row is counted, not just the ones that held a translation. The progress callback runs
    // once per row and ends at (5, 5).
    EXPECT_EQ(editor.clearTranslation([&](int at, int max) { steps.emplace_back(at, max); }), 5);
    EXPECT_EQ(boxes.last().text, "Data purging process completed!");
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), std::make_pair(5, 5));
    editor.setFilter(LanguageEditor::Filter::Undefined);
    EXPECT_EQ(editor.totalRecords(), 5);
    for (const LanguageRow& r : readLanguageTable(editor.path())) {
        EXPECT_TRUE(r.msg01.isEmpty());
        if (r.tagId == "Delete")
            EXPECT_EQ(r.msg02, "r2");  // reserved columns are kept
    }
}

TEST_F(EditorTest, DeleteAsksAndKeepsThePosition)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    // Index 2 of the sorted view is Delete.
    editor.setCurrent(2);
    EXPECT_FALSE(editor.deleteCurrent());
    EXPECT_EQ(boxes.last().text, "Confirm to delete this record!");
    EXPECT_EQ(editor.totalRecords(), 5);
    boxes.answerNext(true);
    EXPECT_TRUE(editor.deleteCurrent());
    EXPECT_EQ(tags(), QStringList({"About", "Close", "Exit", "Open"}));
    // After the delete, index 2 holds Exit, so the current index stays where it was.
    EXPECT_EQ(currentTag(), "Exit");
    EXPECT_EQ(fileTags(editor.path()), QStringList({"About", "Close", "Exit", "Open"}));
}

TEST_F(EditorTest, CreateNewMakesAnEmptyTableOnceAndRefusesUnusableNames)
{
    const QString folder = LanguageEditor::languagesFolder(dir.path());
    QDir().mkpath(folder);
    QFile mdx(folder + "/LFR.MDX");
    ASSERT_TRUE(mdx.open(QIODevice::WriteOnly));
    mdx.close();

    // The name " fr " is trimmed, upper-cased and given the "L" prefix and ".DBF" suffix. The
    // stale LFR.MDX beside it is removed, and the new table is not opened.
    EXPECT_TRUE(editor.createNew(folder, " fr "));
    EXPECT_EQ(boxes.last().text, "File successfully created!");
    EXPECT_EQ(editor.lastCreated(), folder + "/LFR.DBF");
    EXPECT_TRUE(readLanguageTable(folder + "/LFR.DBF").empty());
    EXPECT_FALSE(QFile::exists(folder + "/LFR.MDX"));
    EXPECT_FALSE(editor.isOpen());

    struct Case {
        QString name;
        QString error;
    };
    // "Fr" clashes with LFR.DBF, so the existence check ignores letter case. A path separator or a
    // name of nine letters is refused as invalid.
    const Case cases[] = {
        {"fr", "File is already existed!"},
        {"Fr", "File is already existed!"},
        {"", "Invalid File Name!"},
        {"../x", "Invalid File Name!"},
        {"TOOLONGNM", "Invalid File Name!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(editor.createNew(folder, c.name));
        EXPECT_EQ(boxes.last().text, c.error);
    }
    // None of the refused names left a file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"LFR.DBF"});
}

TEST_F(EditorTest, CopyIsRefusedOntoItselfAndMakesAnExactCopy)
{
    const QString source = writeTable(sampleRows(), "LCHINESE.DBF");
    const QString target = writeTable({{"Old", "旧"}, {"Open", "old"}}, "LTARGET.DBF");
    QDir().mkpath(dir.file("sub"));
    QFile::link(source, dir.file("sub/LLINK.DBF"));

    // The same file is recognised through a plain path, a ".." detour and a symbolic link, and it
    // is refused before any question is asked.
    for (const QString& same : {source, dir.file("sub/../LCHINESE.DBF"), dir.file("sub/LLINK.DBF")}) {
        SCOPED_TRACE(same.toStdString());
        boxes.clear();
        EXPECT_FALSE(editor.copy(source, same));
        EXPECT_EQ(boxes.last().text, "Invalid Source and Target File!");
        EXPECT_EQ(boxes.count(MessageKind::Ask), 0);
    }
    EXPECT_FALSE(editor.copy("", target));
    EXPECT_EQ(boxes.last().text, "Invalid Source File!");
    EXPECT_FALSE(editor.copy(source, ""));
    EXPECT_EQ(boxes.last().text, "Invalid Target File!");

    // A target with rows: the question says they go; No leaves it alone.
    boxes.clear();
    EXPECT_FALSE(editor.copy(source, target));
    // The question names both files and both row counts: two rows to be replaced by five.
    EXPECT_EQ(boxes.last().text, "LTARGET.DBF holds 2 records. They will be deleted and replaced by the 5 records of "
                                 "LCHINESE.DBF.\r\nContinue?");
    EXPECT_EQ(fileTags(target), QStringList({"Old", "Open"}));

    boxes.answerNext(true);
    EXPECT_TRUE(editor.copy(source, target));
    EXPECT_EQ(boxes.last().text, "Duplication process completed.");
    const auto copied = readLanguageTable(target);
    const auto original = readLanguageTable(source);
    ASSERT_EQ(copied.size(), original.size());
    // The copy keeps the source's stored order and all four columns, reserved ones included.
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].tagId, original[i].tagId);
        EXPECT_EQ(copied[i].msg01, original[i].msg01);
        EXPECT_EQ(copied[i].msg02, original[i].msg02);
        EXPECT_EQ(copied[i].msg03, original[i].msg03);
    }

    // An empty target: the plain question.
    const QString empty = writeTable({}, "LEMPTY.DBF");
    boxes.answerNext(true);
    EXPECT_TRUE(editor.copy(source, empty));
    // The last box is the completion notice, so the question is the one before it.
    EXPECT_EQ(boxes.shown()[boxes.shown().size() - 2].text, "Are you sure to duplicate to a empty target file?");
    EXPECT_EQ(fileTags(empty).size(), 5);
}

TEST_F(EditorTest, ReportListsTheRowsShownWithThePrintTime)
{
    ASSERT_TRUE(editor.open(writeTable(sampleRows())));
    editor.setFilter(LanguageEditor::Filter::Undefined);
    const reports::Report r = editor.report();
    EXPECT_EQ(r.title, "Language Editor Report");
    EXPECT_EQ(r.companyName, "Gardova Multi-Language");
    EXPECT_EQ(r.orientation, reports::Orientation::Portrait);
    ASSERT_EQ(r.headerFields.size(), 1u);
    // The one header field is the clock's time, formatted as year/month/day and
    // hours:minutes:seconds.
    EXPECT_EQ(r.headerFields[0].second, "2026/12/13 09:05:07");
    ASSERT_EQ(r.bands.size(), 1u);
    EXPECT_EQ(r.bands[0].columns[0].caption, "Original ID");
    EXPECT_EQ(r.bands[0].columns[1].caption, "Display ID");
    QStringList lines;
    // The report's line source yields rows until it returns nothing.
    while (const auto line = r.lines->next())
        lines << line->cells.join('|');
    // Only the filtered rows appear, and an empty display cell still leaves the separator.
    EXPECT_EQ(lines, QStringList({"Close|", "Exit|"}));
}

TEST_F(EditorTest, LongDisplayTextsAreCutOnACharacterBoundary)
{
    ASSERT_TRUE(editor.open(writeTable({})));
    // Each of these characters takes three bytes in UTF-8.
    const QString chinese = QString(25, QChar(0x4E2D));  // 75 bytes of UTF-8
    ASSERT_TRUE(editor.add("Middle", chinese));
    // The text keeps 20 whole characters (60 bytes): the cut drops whole characters and never
    // splits one. The view and the file agree.
    EXPECT_EQ(editor.row(0).msg01, QString(20, QChar(0x4E2D)));
    EXPECT_EQ(readLanguageTable(editor.path())[0].msg01, QString(20, QChar(0x4E2D)));
}

}  // namespace
}  // namespace gv::lang::editor::test
