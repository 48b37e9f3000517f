// Reloading the card cache from the card users.
#include "client/CardCacheReload.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::client {
namespace {

// Records what the reload asks of the link; terminates after a number of
// questions when told to.
class FakeCardCacheLink final : public ICardCacheLink {
public:
    // Keeps each busy change in order, so a test can check that busy is set and later cleared.
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    bool mainWindowRunning() const override { return running; }
    void askDuplicateCheck() override { ++duplicateChecks; }
    // asked is counted only when terminateAfter is 0 or more, and the answer turns true once asked
    // passes terminateAfter. With 12, the first 12 questions get false and the 13th gets true; -1
    // never terminates. asked is mutable because the method is const.
    bool terminating() const override { return terminateAfter >= 0 && ++asked > terminateAfter; }

    std::vector<bool> busyChanges;
    bool running = true;
    int duplicateChecks = 0;
    int terminateAfter = -1;
    mutable int asked = 0;
};

class CardCacheReloadTest : public test::GardovaDBTest {
protected:
    // Card users 100000, 100001, ... inserted in reverse order.
    void addCards(int count)
    {
        db::Database& d = module->database();
        // All inserts share one transaction. They are added in reverse, so the cache can be in
        // card order only if the reload sorts by card number.
        db::Transaction t(d);
        db::Query insert(d, QStringLiteral("INSERT INTO %1 (T_CARDNO, T_STAFFN, T_STAFFC) VALUES (?, ?, ?)")
                                .arg(module->tableName(QStringLiteral("CUSERCS"))));
        for (int i = count - 1; i >= 0; --i) {
            const QString n = QString::number(100000 + i);
            insert.bind(0, n);
            insert.bind(1, QStringLiteral("Name ") + n);
            insert.bind(2, QStringLiteral("S") + n);
            insert.execute();
        }
        t.commit();
    }

    int runToEnd(TCardCacheReload& reload, int batch)
    {
        int turns = 0;
        while (reload.loadSome(batch))
            ++turns;
        // The count includes the last call, the one that returns false. For example, 10500 cards
        // in batches of 1000 take 10 calls that return true and an 11th that loads the last 500
        // and stops.
        return turns + 1;
    }

    FakeCardCacheLink link;
};

TEST_P(CardCacheReloadTest, EveryCardUserIsCachedInCardOrderBeyondTenThousand)
{
    addCards(10500);
    // start must discard this stale entry.
    module->cardCache() = {{"stale", "Old", "X"}};
    TCardCacheReload reload(*module, link);
    // With the main window running, start asks for one duplicate check and returns how long to
    // wait for it.
    EXPECT_EQ(reload.start(), TCardCacheReload::DuplicateCheckWaitMs);
    EXPECT_EQ(link.duplicateChecks, 1);
    EXPECT_TRUE(module->cardCache().empty());
    EXPECT_EQ(runToEnd(reload, 1000), 11);
    reload.finish();

    EXPECT_EQ(reload.total(), 10500);
    EXPECT_EQ(reload.loaded(), 10500);
    const auto& cache = module->cardCache();
    ASSERT_EQ(cache.size(), 10500u);
    EXPECT_EQ(cache.front().cardNo.trimmed(), "100000");
    // Index 10000 holds card 100000 + 10000 = 110000, which shows the order past ten thousand.
    EXPECT_EQ(cache[10000].cardNo.trimmed(), "110000");
    EXPECT_EQ(cache.back().cardNo.trimmed(), "110499");
    EXPECT_EQ(cache.back().staffName.trimmed(), "Name 110499");
    EXPECT_EQ(cache.back().staffCode.trimmed(), "S110499");
    // Busy is set when the reload starts and cleared by finish.
    EXPECT_EQ(link.busyChanges, (std::vector<bool>{true, false}));
}

TEST_P(CardCacheReloadTest, WithoutTheMainWindowNoDuplicateCheckAndATerminatingProgramStops)
{
    addCards(30);
    link.running = false;
    // No main window means no duplicate check and no wait, so start returns 0.
    link.terminateAfter = 12;
    {
        TCardCacheReload reload(*module, link);
        EXPECT_EQ(reload.start(), 0);
        // The 13th terminating question returns true, so loadSome stops after 12 cards, even
        // though 30 exist and the batch is 100.
        EXPECT_FALSE(reload.loadSome(100));
        EXPECT_TRUE(reload.stoppedEarly());
        EXPECT_EQ(reload.loaded(), 12);
    }  // the busy value is cleared however the reload ends
    EXPECT_EQ(link.duplicateChecks, 0);
    // The 12 cards loaded before the stop stay in the cache.
    EXPECT_EQ(module->cardCache().size(), 12u);
    EXPECT_EQ(link.busyChanges, (std::vector<bool>{true, false}));
}

GV_ON_BOTH_ENGINES(CardCacheReloadTest);

}  // namespace
}  // namespace gv::client
