// A kill or a full disk while the day's file was being made leaves it empty
// or with its header cut short. The server moves it aside, says so once in
// ERROR.LOG and in an error box, and goes on storing in a new file.
#include <gtest/gtest.h>

#include "common/Dbf.h"
#include "common/model/DailyFile.h"
#include "server/core/ServerCore.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>

using namespace gv;

namespace {

// Opens the DBF at path and returns the TRANS_CODE of each record in record order, so the test can
// check which codes begin and end the new day's file.
QStringList codesIn(const QString& path)
{
    QStringList codes;
    const auto t = dbf::Table::open(path);
    for (std::uint32_t i = 0; i < t.recordCount(); ++i)
        codes << t.value(i, QStringLiteral("TRANS_CODE"));
    return codes;
}

}  // namespace

TEST(DamagedDailyFile, ServerMovesItAsideOnceAndStoresOnInANewFile)
{
    // An intact, empty day file is built first so each damaged case can be cut from real bytes: 24
    // bytes stop inside the header, 300 stop inside the field descriptors.
    gv::test::TempDir made;
    dbf::Table::create(made.file(QStringLiteral("whole.DBF")), store::dailyFileFields()).close();
    const QByteArray whole = made.read(QStringLiteral("whole.DBF"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut short", whole.left(24)},
        {"field descriptors cut short", whole.left(300)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        gv::test::TempDir dir;
        // Today's name is used so the server meets the damaged file when it opens the day's file
        // on start.
        const QString name = store::dailyFileName(QDate::currentDate());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Log")));
        dir.write(QStringLiteral("Log/") + name, k.bytes);

        core::ServerCoreConfig config;
        config.programFolder = dir.path();
        config.feedPort = -1;
        // Port 0 on the loopback address lets the system pick a free datagram port, so the case
        // can run beside other tests.
        config.datagramLocalPorts = std::vector<int>{0};
        config.datagramBindAddress = QStringLiteral("127.0.0.1");
        gv::test::RecordingMessageBoxes boxes;
        core::TServerCore core(config, boxes);
        QString error;
        ASSERT_TRUE(core.start(&error)) << error.toStdString();
        // The new file must start with "SI" and, after shutdown, end with "SJ", which shows
        // nothing of the damaged bytes was carried into it.
        EXPECT_GE(core.writeQueuedRecords(), 1) << "\"SI\" is stored";
        EXPECT_TRUE(core.shutdown());

        const QString log = core.logFolder();
        const QStringList codes = codesIn(QDir(log).filePath(name));
        EXPECT_EQ(codes.value(0), QStringLiteral("SI"));
        EXPECT_EQ(codes.value(codes.size() - 1), QStringLiteral("SJ"));
        // The moved file keeps the bytes it had, even an empty one, under the ".damaged-1" suffix.
        EXPECT_EQ(dir.read(QStringLiteral("Log/") + name + QStringLiteral(".damaged-1")), k.bytes) << "kept as it was";
        QCoreApplication::processEvents();  // the box is shown after the tick
        int told = 0;
        // Only error boxes naming the moved file count; a second box for the same file makes told
        // 2 and fails.
        for (const auto& shown : boxes.shown())
            told += shown.kind == MessageKind::Error && shown.text.contains(QStringLiteral(".damaged-1"));
        EXPECT_EQ(told, 1);
        const QString errorLog = QString::fromLatin1(dir.read(QStringLiteral("ERROR.LOG")));
        EXPECT_EQ(errorLog.count(QStringLiteral(".damaged-1")), 1) << errorLog.toStdString();
        // An empty spill journal means every queued record reached the new file.
        EXPECT_EQ(store::TStoreJournal(core.spillPath()).size(), 0u) << "nothing left unwritten";
    }
}
