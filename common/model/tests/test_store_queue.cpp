#include "common/model/FileRecordSpill.h"
#include "common/model/TransStoreQueue.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <future>

using namespace gv::model;

namespace {

TTransRecord numbered(int i)
{
    TTransRecord r;
    r.code = "C0";
    r.cardNo = QString::number(i).rightJustified(6, u'0');
    r.name = QStringLiteral("Holder %1").arg(i);
    return r;
}

std::vector<int> drain(TransStoreQueue& q)
{
    std::vector<int> out;
    TTransRecord r;
    while (q.take(r))
        out.push_back(r.cardNo.str().toInt());
    return out;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

}  // namespace

TEST(TransStoreQueue, BurstBeyondCapacityGoesToSpillInOrder)
{
    gv::test::TempDir dir;
    FileRecordSpill spill(dir.file(QStringLiteral("queue.spill")));
    ASSERT_TRUE(spill.isOpen());
    TransStoreQueue q(98, &spill);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(q.tryPut(numbered(i)));
    EXPECT_EQ(q.size(), 500u);
    EXPECT_EQ(spill.size(), 402u);

    // Interleave takes and puts: order holds across memory and spill.
    std::vector<int> got;
    TTransRecord r;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(q.take(r));
        got.push_back(r.cardNo.str().toInt());
    }
    for (int i = 500; i < 600; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    for (int i : drain(q))
        got.push_back(i);
    EXPECT_EQ(got, range(0, 600));
    EXPECT_EQ(spill.size(), 0u);
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("queue.spill"))).size(), 0);
}

TEST(TransStoreQueue, SpillLeftByAnEarlierRunIsDeliveredWhole)
{
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("queue.spill"));
    {
        FileRecordSpill spill(path);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(spill.append(numbered(i)));
    }
    {
        QFile f(path);  // a torn last write
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2004/03/0");
    }
    FileRecordSpill spill(path);
    EXPECT_EQ(spill.size(), 3u);
    TransStoreQueue q(2, &spill);
    const auto first = spill.takeFirst();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, numbered(0));
    EXPECT_EQ(drain(q), (std::vector<int>{1, 2}));
}

TEST(TransStoreQueue, WithoutSpillAFullQueueHoldsThePutterBackInsteadOfDropping)
{
    TransStoreQueue q(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    EXPECT_FALSE(q.tryPut(numbered(99)));

    auto blocked = std::async(std::launch::async, [&] { return q.put(numbered(3)); });
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    TTransRecord r;
    ASSERT_TRUE(q.take(r));
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(blocked.get());
    EXPECT_EQ(drain(q), (std::vector<int>{1, 2, 3}));
}

TEST(TransStoreQueue, CloseReleasesAWaitingPutWithFailure)
{
    TransStoreQueue q(1);
    ASSERT_TRUE(q.put(numbered(0)));
    auto blocked = std::async(std::launch::async, [&] { return q.put(numbered(1)); });
    q.close();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(blocked.get());
    EXPECT_FALSE(q.put(numbered(2)));
    EXPECT_EQ(drain(q), (std::vector<int>{0}));  // what was queued is still delivered
}

TEST(TransStoreQueue, TakeAllKeepsOrderAcrossMemoryAndSpill)
{
    gv::test::TempDir dir;
    FileRecordSpill spill(dir.file(QStringLiteral("queue.spill")));
    TransStoreQueue q(4, &spill);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(q.put(numbered(i)));
    std::deque<TTransRecord> out{numbered(99)};  // appended after what is already there
    EXPECT_EQ(q.takeAll(out), 10u);
    std::vector<int> cards;
    for (const auto& r : out)
        cards.push_back(r.cardNo.str().toInt());
    std::vector<int> expected{99};
    for (int i : range(0, 10))
        expected.push_back(i);
    EXPECT_EQ(cards, expected);
    EXPECT_EQ(q.size(), 0u);
    std::deque<TTransRecord> empty;
    EXPECT_EQ(q.takeAll(empty), 0u);
    ASSERT_TRUE(q.put(numbered(10)));
    EXPECT_EQ(drain(q), std::vector<int>{10});
}
