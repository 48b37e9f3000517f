// The Log folder's disk fills up in the middle of a burst: what fitted is in
// the day's file, the rest waits in the store (and its spill file) and is
// written, once and in order, as soon as there is room again; the file stays
// readable throughout.
#include <gtest/gtest.h>

#include "common/Dbf.h"
#include "common/model/FileRecordSpill.h"
#include "common/model/TransStoreQueue.h"
#include "server/store/TransactionStore.h"
#include "server/tests/StoreFixtures.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QProcess>

#include <iostream>
#include <memory>

#include <unistd.h>

using namespace gv;

namespace {

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A size-limited tmpfs mounted over a temporary folder (root only).
class SmallDisk {
public:
    explicit SmallDisk(const char* size)
    {
        m_mounted = ::geteuid() == 0 &&
                    run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(size), "tmpfs", m_dir.path()});
    }
    ~SmallDisk()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    bool grow(const char* size)
    {
        return run(QStringLiteral("mount"), {"-o", QStringLiteral("remount,size=%1").arg(size), m_dir.path()});
    }
    QString path() const { return m_dir.path(); }

private:
    gv::test::TempDir m_dir;
    bool m_mounted = false;
};

// The disk is larger than one flush of the append buffer (64 KiB, about 340
// records), so it fills part-way through a tick: the records that reached
// the file before are counted as written and never written again, whether
// the same run goes on or the server is killed and started again.
TEST(DiskFull, RecordsThatDidNotFitAreWrittenOnceWhenThereIsRoomAgain)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "killed and started again while full" : "same run");
        SmallDisk disk("100k");
        if (!disk.mounted())
            GTEST_SKIP() << "needs root to mount a small tmpfs (the store's tests fill a file by a size limit)";
        gv::test::TempDir spillDir;  // the spill lives beside the program, not on the full disk
        const QString journal = spillDir.file(QStringLiteral("StoreQueue.spl"));
        auto spill = std::make_unique<model::FileRecordSpill>(journal);
        auto queue = std::make_unique<model::TransStoreQueue>(model::TransStoreQueue::DefaultCapacity, spill.get());
        const QString log = QDir(disk.path()).filePath(QStringLiteral("Log"));
        auto store = std::make_unique<store::TTransactionStore>(log, *queue);
        int errors = 0;
        store->setErrorHandler([&](const QString&) { ++errors; });

        constexpr int total = 1000;  // about 190 KiB of rows
        for (int i = 0; i < total; ++i)
            ASSERT_TRUE(queue->put(gv::test::makeRecord("2024/05/06", "08:00:00", "C0", QStringLiteral("%1").arg(i, 6, 10, QChar('0')))));
        const int first = store->tick();
        EXPECT_EQ(errors, 1) << "a full disk is reported";
        EXPECT_GE(first, 300) << "the first flush reached the disk";
        EXPECT_LT(first, total);
        EXPECT_EQ(std::size_t(total - first), store->pending()) << "what was not written waits";
        EXPECT_EQ(spill->size(), std::size_t(total - first)) << "and is kept in the spill file";
        const QString file = QDir(log).filePath(QStringLiteral("Tr20240506.DBF"));
        {
            const auto t = dbf::Table::open(file);
            EXPECT_EQ(t.recordCount(), std::uint32_t(first)) << "the file holds exactly what was reported written";
        }
        std::cout << "disk full (100 KiB): " << first << " of " << total << " written before it filled, "
                  << total - first << " kept in the spill file" << std::endl;
        EXPECT_EQ(store->tick(), 0) << "still full";
        EXPECT_EQ(errors, 1) << "reported once";
        if (restart) {
            store.reset();
            queue.reset();
            spill = std::make_unique<model::FileRecordSpill>(journal);
            queue = std::make_unique<model::TransStoreQueue>(model::TransStoreQueue::DefaultCapacity, spill.get());
            store = std::make_unique<store::TTransactionStore>(log, *queue);
        }

        ASSERT_TRUE(disk.grow("4m"));
        EXPECT_EQ(store->tick(), total - first);
        EXPECT_EQ(store->pending(), 0u);
        EXPECT_EQ(spill->size(), 0u);
        const auto t = dbf::Table::open(file);
        ASSERT_EQ(t.recordCount(), std::uint32_t(total));
        for (int i = 0; i < total; ++i)
            ASSERT_EQ(t.value(std::uint32_t(i), QStringLiteral("CARDNO")), QStringLiteral("%1").arg(i, 6, 10, QChar('0')))
                << "record " << i;
    }
}

}  // namespace
