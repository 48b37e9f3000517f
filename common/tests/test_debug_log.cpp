/*
 * Checks the text debug log: the first write creates a three-line header, and each entry is a
 * timestamped CRLF line taken from the injected clock. A write that cannot open its file returns
 * false and hands a title and message to a reporting callback instead of throwing. Reports are
 * rationed per file path: repeated failures, even from two log objects on one path, are reported
 * once, and a successful write re-arms the report.
 */
#include "common/DebugLog.h"
#include "testsupport/FakeClock.h"
#include "testsupport/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using gv::TDebugLog;

TEST(DebugLog, CreatesHeaderThenAppendsEntries)
{
    gv::test::TempDir dir;
    gv::test::FakeClock clock(QDateTime(QDate(2004, 3, 9), QTime(7, 5, 3)));
    TDebugLog log(dir.file("ERROR.LOG"), clock);
    ASSERT_TRUE(log.append("Poll thread 0 : Access violation"));
    // 61 000 ms after 07:05:03 is 07:06:04, which the second entry must show.
    clock.advanceMs(61'000);
    ASSERT_TRUE(log.append("second"));
    // Dates are day/month/year, and the message starts at a fixed column after the timestamp.
    EXPECT_EQ(dir.read("ERROR.LOG"),
              QByteArray("** Debug Log File **\r\n"
                         "Date                     Message\r\n"
                         "----                     -------\r\n"
                         "09/03/2004 07:05:03      Poll thread 0 : Access violation\r\n"
                         "09/03/2004 07:06:04      second\r\n"));
}

TEST(DebugLog, IoErrorIsReportedNotThrown)
{
    gv::test::TempDir dir;
    QString title, message;
    // The "missing" folder does not exist, so opening the log fails and the callback receives the
    // report.
    TDebugLog log(dir.file("missing/ERROR.LOG"), gv::SystemClock::instance(),
                  [&](const QString& t, const QString& m) { title = t, message = m; });
    EXPECT_FALSE(log.append("x"));
    EXPECT_EQ(title, "Gardova Server");
    EXPECT_EQ(message, "MsgToFile : File I/O error. Failed to print the message to file for debugging !");
}

// A log that keeps failing is reported once, also when two logs write the
// same file; after a good write a new failure is reported again.
TEST(DebugLog, FailuresOfOneFileAreReportedOnceUntilAWriteSucceeds)
{
    gv::test::TempDir dir;
    int reports = 0;
    const auto count = [&](const QString&, const QString&) { ++reports; };
    const QString path = dir.file("Logs/ERROR.LOG");
    TDebugLog poll(path, gv::SystemClock::instance(), count);
    TDebugLog rebuild(path, gv::SystemClock::instance(), count);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(poll.append("x"));
        EXPECT_FALSE(rebuild.append("y"));
    }
    // Six failed writes from two logs on one path produce a single report.
    EXPECT_EQ(reports, 1);

    ASSERT_TRUE(QDir().mkpath(dir.file("Logs")));
    // This success re-arms the report for the path, which both logs share.
    EXPECT_TRUE(rebuild.append("z"));
    // Removing the folder makes the next writes fail again; only the first of them is reported.
    ASSERT_TRUE(QDir(dir.file("Logs")).removeRecursively());
    EXPECT_FALSE(poll.append("x"));
    EXPECT_FALSE(poll.append("x"));
    EXPECT_EQ(reports, 2);
}
