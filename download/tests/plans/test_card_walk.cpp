// The walk over the card users that every card download starts from.
#include "download/CardWalk.h"
#include "download/tests/plans/DownloadFixture.h"

namespace gv::download {
namespace {

using test::DownloadTest;

class CardWalkTest : public DownloadTest {
protected:
    // Each card becomes its number, a space, then the expiry and disable flags: "100003 10" is
    // expired and enabled.
    QStringList walk(const TCardWalk::Options& options)
    {
        QStringList out;
        for (const CardData& c : TCardWalk(*module, boxes, clock).collect(options))
            out << c.card + u' ' + c.expiry + c.disabled;
        return out;
    }
};

TEST_P(CardWalkTest, SkipsDuplicatesUnsendableCardsAndUnknownLevels)
{
    addCard({.card = "100003", .end = "2019/05/31"});
    addCard({.card = "100001"});
    // Only the first row counts: 100001 comes out enabled.
    addCard({.card = "100001", .active = "N"});  // the second row of the same card
    // Contains a letter: never collected.
    addCard({.card = "50A271"});
    // With CardBlanks::AsZeros this becomes "502709", disabled; when kept as stored it is left
    // out.
    addCard({.card = "5027 9", .active = "N"});
    // No level "07": a box when levels are checked, collected when they are not.
    addCard({.card = "100005", .access = "07"});
    // Seven digits: never collected.
    addCard({.card = "1000021"});
    // Level "00" passes the check without a box, and an end on the clock's own day is not yet
    // expired.
    addCard({.card = "100004", .access = "00", .start = "2019/06/01", .end = "2019/06/01"});

    // Results come in card-number order, although 100003 was added first.
    const struct {
        const char* name;
        TCardWalk::Options options;
        QStringList cards;  // card, expiry flag, disable flag
        QStringList boxes;
    } cases[] = {
        {"download settings: inner blanks as zeros, levels checked",
         {{}, CardBlanks::AsZeros, true},
         {"100001 00", "100003 10", "100004 00", "502709 01"},
         {"[100005] - Access Level Setting Not Found!!"}},
        {"stored numbers kept as they are", {{}, CardBlanks::Keep, true}, {"100001 00", "100003 10", "100004 00"},
         {"[100005] - Access Level Setting Not Found!!"}},
        {"levels not checked", {{}, CardBlanks::Keep, false},
         {"100001 00", "100003 10", "100004 00", "100005 00"}, {}},
        {"a range by text comparison", {{false, "100002", "100004"}, CardBlanks::Keep, true},
         {"100003 10", "100004 00"}, {}},
        {"a range past every card", {{false, "900000", "999999"}, CardBlanks::Keep, true}, {}, {"Nothing to send.."}},
    };
    for (const auto& c : cases) {
        // Boxes are cleared so each case sees only its own.
        boxes.clear();
        EXPECT_EQ(walk(c.options), c.cards) << c.name;
        EXPECT_EQ(boxTexts(), c.boxes) << c.name;
        for (const auto& b : boxes.shown())
            EXPECT_EQ(b.title, "Gardova Client") << c.name;
    }
}

TEST_P(CardWalkTest, ExpiryFollowsTheClock)
{
    addCard({.card = "200001", .start = "2019/01/01", .end = "2019/12/31"});
    EXPECT_EQ(walk({}), QStringList{"200001 00"});
    clock.set(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // From the day after the end date the same card is expired.
    EXPECT_EQ(walk({}), QStringList{"200001 10"});
}

// The TEST_P cases above run only through this instantiation.
GV_ON_BOTH_ENGINES(CardWalkTest);

}  // namespace
}  // namespace gv::download
