// Card users added and changed through the card-user rules, sent through
// the send-data run over a real server core; swipes at the simulated
// controller then follow the card's access level and enable flag.
#include "config/CardUsers.h"
#include "download/DownloadPlan.h"
#include "download/Lines.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::config {
namespace {

// Each case first sends two access levels to the controller at bus 0, unit 1, then works on one
// card through TCardUsers.
class CardUsersAtSimulator : public download::test::ClientOverCore {
protected:
    class Notices final : public ICardUserNotices {
    public:
        // Keeps every record in order and answers true; the bool argument is ignored.
        bool send(const QString& record, bool) override
        {
            records << record;
            return true;
        }
        QStringList records;
    };

    // Level 05 opens every door of bus 0, unit 1 on time zone 01; level 06 none.
    void addLevels()
    {
        db::Table& t = module->table(client::ClientTable::Access);
        // Level 05 gives time zone 01 on all 32 doors of bus 0, unit 1; level 06 gives 00, so no
        // door.
        for (const auto& [code, zones] : {std::pair{"05", "01"}, std::pair{"06", "00"}}) {
            t.insert();
            t.setFieldText(QStringLiteral("T_NAME"), QLatin1String(code));
            t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Level ") + QLatin1String(code));
            t.setFieldText(QStringLiteral("T_SDATE"), QStringLiteral("01/01/2026"));
            t.setFieldText(QStringLiteral("T_EDATE"), QStringLiteral("31/12/2099"));
            // Repeating the two-character zone 32 times fills the controller's 64-character
            // column.
            t.setFieldText(download::lines::controllerColumn(0, 1), QString(QLatin1String(zones)).repeated(32));
            t.post();
        }
        // The door access list must reach the controller before any card, so its swipes can be
        // decided by level.
        download::TTransmitParam plan(*module, *sendData, clientBoxes, SystemClock::instance());
        ASSERT_EQ(plan.send({QStringLiteral("Entrance")}, download::TransmitSetting::DoorAccessList),
                  download::SendOutcome::Done);
    }

    Notices notices;
};

TEST_F(CardUsersAtSimulator, SwipesFollowTheSentCard)
{
    addLevels();
    const QString card = QStringLiteral("482913");
    TCardUsers users(*module, clientBoxes, SystemClock::instance(), notices, *sendData);
    // newCard supplies the defaults; only the number, name and level are set here.
    CardInput c = users.newCard();
    c.cardNo = card;
    c.staffName = QStringLiteral("Mira Holt");
    c.access = QStringLiteral("05");
    clientBoxes.answerNext(true);
    ASSERT_TRUE(users.add(c));
    // One add yields five notice records.
    EXPECT_EQ(notices.records.size(), 5);
    // Access level, pin, expiry and disable flags as the controller took them.
    const struct {
        const char* command;
        QString data;
    } lines[] = {{"A0", card + "05"}, {"D0", card + "0000"}, {"F0", card + "0"}, {"E0", card + "0"}};
    for (const auto& l : lines)
        EXPECT_EQ(sim.execute(QStringLiteral("received 0 1 ") + QLatin1String(l.command)),
                  QLatin1String(l.command) + u' ' + l.data);
    const QDateTime at(QDate::currentDate(), QTime(10, 0));
    EXPECT_EQ(swipe(0, 1, card, at).code, u"C0");

    c.access = QStringLiteral("06");
    clientBoxes.answerNext(true);
    ASSERT_TRUE(users.modify(card, c));
    // Level 06 opens no door, so the swipe must not give C0.
    const QString refused = swipe(0, 1, card, at).code;
    EXPECT_NE(refused, u"C0");

    c.access = QStringLiteral("05");
    // Back on level 05 but inactive, so any refusal now comes from the enable flag alone.
    c.active = false;
    clientBoxes.answerNext(true);
    ASSERT_TRUE(users.modify(card, c));
    const QString disabled = swipe(0, 1, card, at).code;
    // Cg must differ from the level refusal; the level refusal code is printed when this check
    // fails.
    EXPECT_EQ(disabled, u"Cg") << "refused: " << refused.toStdString();
    EXPECT_EQ(sendData->failures, 0);
}

TEST_F(CardUsersAtSimulator, TheServerAnswersTheCardNoticeWhenAsked)
{
    LinkCardUserNotices notices(*link);
    // The record is built from the 'A' kind, card number, name, title and department, with the
    // last four fields empty.
    const QString record = TCardUsers::noticeRecord(u'A', QStringLiteral("000010"), QStringLiteral("NAME000010"),
                                                    QStringLiteral("MD"), QStringLiteral("EDP"), {}, {}, {}, {});
    // The server answers the notice whichever way the flag is set.
    EXPECT_TRUE(notices.send(record, true));
    EXPECT_TRUE(notices.send(record, false));
}

}  // namespace
}  // namespace gv::config
