/*
 * Round-trip tests of the table backup. Rows are exported to dBASE files in the backup folder, the
 * tables are then changed, and a restore must bring back exactly the exported rows. Tests call
 * exportTable and restoreTable directly, or go through a BackupSession whose message boxes are
 * recorded. They compare the fixture's rows() before and after. Further tests check that an
 * outside reader sees the expected field names and widths. They also cover a failure partway
 * through restore or export, which files restore refuses, and which messages the session shows.
 */
#include "backup/BackupCopy.h"
#include "backup/BackupSession.h"
#include "backup/BackupTables.h"
#include "backup/tests/BackupFixture.h"
#include "common/db/BatchCopy.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <stdexcept>

namespace gv::backup::test {
namespace {

// The explicit length keeps the bytes after the embedded zero byte, which a plain C-string
// constructor would drop.
const QByteArray Photo = QByteArray("\x89PNG\r\n\x1a\n\x00\xff\x01 photo", 18);

std::vector<QStringList> sorted(std::vector<QStringList> rows)
{
    // Joining each row with the control character 1 turns it into one string, and sorting makes
    // the comparison independent of the order in which a restore returns rows.
    std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        return a.join(QChar(1)) < b.join(QChar(1));
    });
    return rows;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file yields an empty array; a SHA-1 digest is never empty, so a missing file
    // never matches an earlier hash.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

class BackupRestore : public BackupTest {
protected:
    void fill(const QString& table, int rows)
    {
        // Only rows 1 and 2 of the card user table get a photo, and the appended row number makes
        // the two photos differ; every other binary stays null.
        for (int n = 1; n <= rows; ++n)
            insertRow(table, n, table == CardUserTable && n < 3 ? Photo + QByteArray::number(n) : QByteArray());
    }
    // Deletes the newest row and adds another: the table no longer matches its backup.
    void scramble(const QString& table)
    {
        // This removes the row with the highest row id and then inserts row 99, so the row count
        // is kept but the content changes. After fill(t, 3) the table holds rows 1, 2 and 99.
        db::Query(db(), QStringLiteral("DELETE FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)")
                            .arg(table, QString::fromLatin1(db::Dialect::kRowId)))
            .execute();
        insertRow(table, 99);
    }
};

TEST_P(BackupRestore, EveryTableComesBackWithIdenticalRows)
{
    // Each table's rows are captured sorted right after filling, before any table is scrambled.
    std::map<QString, std::vector<QStringList>> before;
    for (const BackupTable& t : backupTables()) {
        fill(t.table, 3);
        before[t.table] = sorted(rows(t.table));
        EXPECT_EQ(exportTable(db(), t.table, folder()), 3) << t.table.toStdString();
    }
    for (const BackupTable& t : backupTables())
        scramble(t.table);
    for (const BackupTable& t : backupTables()) {
        const QString file = backupFilePath(folder(), t.table);
        // restoreTarget must map the backup file back to the table it came from before the restore
        // is tried.
        ASSERT_EQ(restoreTarget(folder(), file), t.table);
        EXPECT_EQ(restoreTable(db(), t.table, file), 3) << t.table.toStdString();
        EXPECT_EQ(sorted(rows(t.table)), before[t.table]) << t.table.toStdString();
    }
    // The photos survived: they are in the compared rows, and not as nulls.
    const auto users = rows(CardUserTable);
    // The photo column is located by name; counting cells that start with the hex of Photo's first
    // four bytes confirms both photos came back as bytes.
    const int photo = db::requireTable(CardUserTable).columnIndex("T_PHOTO");
    EXPECT_EQ(std::count_if(users.begin(), users.end(),
                            [&](const QStringList& r) { return r[photo].startsWith("89504e47"); }),
              2);
}

TEST_P(BackupRestore, FilesReadByDbfreadWithTheLayoutsNamesAndWidths)
{
    // QProcess::execute returns the interpreter's exit code, or a negative value when it cannot
    // start, so any nonzero result skips the test.
    if (QProcess::execute("/usr/bin/python3", {"-c", "import dbfread"}) != 0)
        GTEST_SKIP() << "python3-dbfread is not installed (scripts/setup.sh installs it)";
    fill(CardUserTable, 2);
    fill("CTRANSCS", 2);
    exportTable(db(), CardUserTable, folder());
    exportTable(db(), "CTRANSCS", folder());

    // The script prints three lines: each field as name:type:length, the record count, and the
    // third field of the first record.
    const auto describe = [&](const QString& table) {
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                             "import sys, dbfread\n"
                             "t = dbfread.DBF(sys.argv[1], load=True)\n"
                             "print(' '.join('%s:%s:%d' % (f.name, f.type, f.length) for f in t.fields))\n"
                             "print(len(t.records))\n"
                             "print(t.records[0][t.field_names[2]])\n",
                             backupFilePath(folder(), table)});
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    };

    const QStringList users = describe(CardUserTable);
    ASSERT_GE(users.size(), 3);
    // Only character fields appear, 25 of them, matching cardUserFileColumns(); the binary photo
    // column is not in the card user file.
    EXPECT_EQ(users[0],
              "T_CARDNO:C:16 T_STAFFC:C:15 T_STAFFN:C:35 T_ACCESS:C:2 T_DEPART:C:12 T_TITLE:C:12 T_LDATE:C:8 "
              "T_NATIONAL:C:30 T_ICNO:C:14 T_DOB:C:10 T_SEX:C:1 T_MISC1:C:20 T_MISC2:C:20 T_MISC3:C:20 "
              "T_MISC4:C:20 T_CARNO:C:20 T_FLRACC:C:2 T_LTIME:C:4 T_SDATE:C:10 T_EDATE:C:10 T_ACTIVE:C:1 "
              "T_SHIFT:C:12 T_CTRL:C:12 T_DOOR:C:12 T_PIN:C:4");
    EXPECT_EQ(users[1], "2");
    // T_STAFFN is 35 wide, so insertRow wrote the accented text for row 1; reading it back
    // unchanged shows the encoding round-trips.
    EXPECT_EQ(users[2], "Ré1\"q\",T_STAFFN");  // the code page's accented letter, read back

    const QStringList trans = describe("CTRANSCS");
    ASSERT_GE(trans.size(), 2);
    QStringList expected;
    const db::TableDef& def = db::requireTable("CTRANSCS");
    // For the transaction table the expected layout comes from the schema: the dBASE names from
    // dbfFieldNames, each with type C and the column's width.
    const QStringList names = db::dbfFieldNames(def);
    for (size_t i = 0; i < def.columns.size(); ++i)
        expected << QStringLiteral("%1:C:%2").arg(names[static_cast<int>(i)]).arg(def.columns[i].width);
    EXPECT_EQ(trans[0], expected.join(' '));
    EXPECT_EQ(trans[1], "2");
}

TEST_P(BackupRestore, AFailingRowLeavesTheTableAsItWas)
{
    for (const QString& table : {QStringLiteral("CTRANSCS"), CardUserTable}) {
        SCOPED_TRACE(table.toStdString());
        fill(table, 5);
        exportTable(db(), table, folder());
        scramble(table);
        // The baseline is taken after scrambling, so it is the state the failed restore must leave
        // untouched.
        const auto before = rows(table);
        // The progress callback doubles as a fault: it throws DbError when the third row is
        // reported, partway through the restore.
        const auto failAtThird = [](int done) {
            if (done == 3)
                throw db::DbError("connection lost");
        };
        EXPECT_THROW(restoreTable(db(), table, backupFilePath(folder(), table), failAtThird), db::DbError);
        EXPECT_EQ(rows(table), before);
    }
}

TEST_P(BackupRestore, AFailedExportLeavesTheEarlierBackup)
{
    fill("CTRANSCS", 100);
    exportTable(db(), "CTRANSCS", folder());
    const QString file = backupFilePath(folder(), "CTRANSCS");
    const QByteArray earlier = fileHash(file);
    {
        db::Transaction tx(db());
        // One transaction adds rows 101 to 3000, making the new export far larger than the earlier
        // one.
        for (int n = 101; n <= 3000; ++n)
            insertRow("CTRANSCS", n);
        tx.commit();
    }
    gv::test::RecordingMessageBoxes boxes;
    BackupSession session(folder(), boxes);
    ASSERT_TRUE(session.connect(SourceName));
    ASSERT_TRUE(session.select(static_cast<int>(backupTables().size()) - 1));  // Transaction
    {
        // 256 << 10 is 262144 bytes, so the export hits the size limit partway through writing.
        const gv::test::FileSizeLimit diskFull(256 << 10);  // the new file needs about 500 KB
        ASSERT_TRUE(diskFull.set());
        EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Failed);
    }
    EXPECT_EQ(boxes.count(MessageKind::Error), 1);
    EXPECT_EQ(boxes.count(MessageKind::Notice), 0);
    EXPECT_EQ(fileHash(file), earlier);
    // Only the earlier file remains in the backup folder, so the failed export leaves no partial
    // file behind.
    EXPECT_EQ(QDir(backupFolder(folder())).entryList(QDir::Files), QStringList{"CTRANSCS.DBF"});
}

TEST_P(BackupRestore, FilesTheToolCannotMapEmptyNothing)
{
    fill("CFZ", 2);
    fill("CTRANSCS", 2);
    exportTable(db(), "CFZ", folder());
    exportTable(db(), "CTRANSCS", folder());
    const QString bak = backupFolder(folder());
    QFile::copy(bak + "/CFZ.DBF", folder() + "/CFZ.DBF");     // outside the backup folder
    QFile::copy(bak + "/CFZ.DBF", bak + "/CSHIFT.DBF");       // a table the tool does not back up
    QFile::copy(bak + "/CFZ.DBF", bak + "/NOTES.DBF");
    scramble("CFZ");
    const auto cfz = rows("CFZ");
    const auto shift = rows("CSHIFT");

    struct Case {
        QString file;
        BackupSession::Outcome outcome;
    };
    // Three of the cases are refused: a file outside the backup folder, a table the tool does not
    // back up, and a name that maps to no table. A file that does not exist is a failure instead.
    const Case cases[] = {
        {folder() + "/CFZ.DBF", BackupSession::Outcome::Refused},
        {bak + "/CSHIFT.DBF", BackupSession::Outcome::Refused},
        {bak + "/NOTES.DBF", BackupSession::Outcome::Refused},
        {bak + "/MISSING.DBF", BackupSession::Outcome::Failed},
    };
    gv::test::RecordingMessageBoxes boxes;
    BackupSession session(folder(), boxes);
    ASSERT_TRUE(session.connect(SourceName));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes.clear();
        // A Yes is queued for each case, so an overwrite question would be answered; an Ask count
        // of zero shows that none was asked.
        boxes.answerNext(true);
        EXPECT_EQ(session.restore(c.file), c.outcome);
        EXPECT_EQ(boxes.count(MessageKind::Error), 1);
        EXPECT_EQ(boxes.count(MessageKind::Ask), 0);
    }
    EXPECT_EQ(rows("CFZ"), cfz);
    EXPECT_EQ(rows("CSHIFT"), shift);

    // A transaction file renamed after CFZ has fields CFZ lacks: refused before CFZ is emptied.
    QFile::remove(bak + "/CFZ.DBF");
    // The lower-case name maps to CFZ, but the file has transaction fields, so the restore fails
    // rather than being refused and CFZ keeps its rows.
    QFile::copy(bak + "/CTRANSCS.DBF", bak + "/cfz.dbf");
    boxes.clear();
    boxes.answerNext(true);
    EXPECT_EQ(session.restore(bak + "/cfz.dbf"), BackupSession::Outcome::Failed);
    EXPECT_EQ(rows("CFZ"), cfz);
}

TEST_P(BackupRestore, SessionMessagesAndWhichFilesChange)
{
    gv::test::RecordingMessageBoxes boxes;
    BackupSession session(folder(), boxes);
    ASSERT_TRUE(session.connect(SourceName));
    EXPECT_EQ(session.connectionStatus(), "Connected to TestSource");
    // Gives the table's position in backupTables(), which is also its index for select(); a
    // missing table yields the list size.
    const auto indexOf = [](const QString& table) {
        const auto& t = backupTables();
        return static_cast<int>(std::find_if(t.begin(), t.end(), [&](const BackupTable& b) { return b.table == table; })
                                - t.begin());
    };

    // An empty table: only the error, no file.
    ASSERT_TRUE(session.select(indexOf("CTIMESET")));
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Empty);
    EXPECT_EQ(boxes.last().text, "No Record Found !!!");
    EXPECT_FALSE(QFile::exists(backupFilePath(folder(), "CTIMESET")));

    // Card users: No exports nothing and says only so.
    fill(CardUserTable, 2);
    boxes.clear();
    // No answers the card user question; the two boxes shown are that question and the abort
    // message.
    boxes.answerNext(false);
    ASSERT_TRUE(session.select(indexOf(CardUserTable)));
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Aborted);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().text, "Card User table export aborted!");
    EXPECT_FALSE(QFile::exists(backupFilePath(folder(), CardUserTable)));

    // Exporting CCTIMECS leaves CTIMESET.DBF alone; a second export replaces the first.
    fill("CTIMESET", 1);
    ASSERT_TRUE(session.select(indexOf("CTIMESET")));
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Done);
    const QByteArray timeSet = fileHash(backupFilePath(folder(), "CTIMESET"));
    fill("CCTIMECS", 2);
    ASSERT_TRUE(session.select(indexOf("CCTIMECS")));
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Done);
    EXPECT_EQ(boxes.last().text, "Table Backup successful!");
    const QByteArray first = fileHash(backupFilePath(folder(), "CCTIMECS"));
    insertRow("CCTIMECS", 3);
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Done);
    EXPECT_NE(fileHash(backupFilePath(folder(), "CCTIMECS")), first);
    EXPECT_EQ(BackupSession::fileRows(backupFilePath(folder(), "CCTIMECS")), 3);
    EXPECT_EQ(fileHash(backupFilePath(folder(), "CTIMESET")), timeSet);
    // Exactly two files remain, CTIMESET and CCTIMECS, so replacing the first CCTIMECS export left
    // no temporary file.
    EXPECT_EQ(QDir(backupFolder(folder())).entryList(QDir::Files).size(), 2);  // no partial file left

    // A backup spelled in lower case, with an index file beside it, is the one replaced.
    QFile::rename(backupFilePath(folder(), "CCTIMECS"), backupFolder(folder()) + "/cctimecs.dbf");
    QFile mdx(backupFolder(folder()) + "/cctimecs.mdx");
    ASSERT_TRUE(mdx.open(QIODevice::WriteOnly));
    mdx.close();
    EXPECT_EQ(session.exportSelected(), BackupSession::Outcome::Done);
    // The export kept the lower-case name, and the .mdx beside it is gone from the listing.
    EXPECT_EQ(QDir(backupFolder(folder())).entryList(QDir::Files), QStringList({"cctimecs.dbf", "CTIMESET.DBF"}));  // sorted by name, case ignored
    // The file is renamed back so that the restores below find it under backupFilePath().
    QFile::rename(backupFolder(folder()) + "/cctimecs.dbf", backupFilePath(folder(), "CCTIMECS"));

    // Restore: the warning names the engine; No changes nothing.
    const QString engine = GetParam() == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
    scramble("CCTIMECS");
    const auto changed = rows("CCTIMECS");
    boxes.clear();
    boxes.answerNext(false);
    EXPECT_EQ(session.restore(backupFilePath(folder(), "CCTIMECS")), BackupSession::Outcome::Aborted);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "This will overwrite the data inside " + engine + "!! Continue??");
    EXPECT_EQ(boxes.last().text, "Data Restore Aborted!!!");
    EXPECT_EQ(rows("CCTIMECS"), changed);

    // Yes restores CCTIMECS and leaves the other tables untouched.
    const auto timeSets = rows("CTIMESET");
    boxes.answerNext(true);
    EXPECT_EQ(session.restore(backupFilePath(folder(), "CCTIMECS")), BackupSession::Outcome::Done);
    EXPECT_EQ(boxes.last().text, "Table Restore successful!");
    // The restore returns CCTIMECS to its three exported rows, while CTIMESET stays as it was.
    EXPECT_EQ(rows("CCTIMECS").size(), 3u);
    EXPECT_EQ(rows("CTIMESET"), timeSets);
}

TEST(BackupTables, OrderColumnsExistAndTheCardFileHasTheListedColumns)
{
    // This runs without a database: every backed-up table must be in the schema, and every order
    // column must exist in it.
    for (const BackupTable& t : backupTables()) {
        const db::TableDef* def = db::findTable(t.table);
        ASSERT_NE(def, nullptr) << t.table.toStdString();
        for (const QString& c : t.order)
            EXPECT_NE(def->column(c), nullptr) << t.table.toStdString() << " " << c.toStdString();
    }
    EXPECT_EQ(cardUserFileColumns().size(), 25);
}

// Instantiates the BackupRestore tests once for SQLite and once for PostgreSQL.
GV_ON_BOTH_ENGINES(BackupRestore);

}  // namespace
}  // namespace gv::backup::test
