// A card added through the client's data module, downloaded through the
// send-data run over a real server core, and swiped at the simulator.
#include "download/DownloadPlan.h"
#include "download/Lines.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::download {
namespace {

// The one card the test adds, installs, swipes and deletes.
const QString Card = QStringLiteral("482913");
const QString Holder = QStringLiteral("Mira Holt");

// Runs on the client over the core, sending to the controller "Entrance" at bus 0, unit 1, whose
// clock SetUp sets to the present so time-zone checks at the swipe use today's time.
class DownloadEndToEnd : public test::ClientOverCore {
protected:
    void SetUp() override
    {
        ClientOverCore::SetUp();
        // The serial controller of bus 0, unit 1 keeps the time of day.
        ASSERT_EQ(sim.execute(QStringLiteral("clock 0 1 ") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))),
                  u"ok");
    }

    // Inserts a new row or edits the table's current row, sets each column's text, then posts; for
    // an edit the caller must first make the wanted row current.
    void post(client::ClientTable id, const std::vector<std::pair<QString, QString>>& values, bool insert = true)
    {
        db::Table& t = module->table(id);
        if (insert)
            t.insert();
        else
            t.edit();
        for (const auto& [column, value] : values)
            t.setFieldText(column, value);
        t.post();
    }

    void setAccessLevelZone(const QString& zone, bool insert)
    {
        db::Table& t = module->table(client::ClientTable::Access);
        // A failed ASSERT returns from this helper only, so no edit is posted onto whatever row
        // happens to be current.
        if (!insert)
            ASSERT_TRUE(t.findKey({QStringLiteral("05")}));
        // Level "05" with the zone code repeated 32 times in the column of controller bus 0, unit
        // 1: "01" gives a 64-character value.
        post(client::ClientTable::Access,
             {{"T_NAME", "05"}, {"T_DESC", "Day staff"}, {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"},
              {lines::controllerColumn(0, 1), zone.repeated(32)}},
             insert);
    }

    bool sendSetting(TransmitSetting s)
    {
        // Each call builds a fresh plan over the direct send-data run and sends to "Entrance"
        // only; any outcome other than Done counts as failure.
        TTransmitParam plan(*module, *sendData, clientBoxes, SystemClock::instance());
        return plan.send({QStringLiteral("Entrance")}, s) == SendOutcome::Done;
    }
};

TEST_F(DownloadEndToEnd, AddedCardIsAdmittedThenUnknownAfterDeletionThenRefusedOutsideItsTimeZone)
{
    setAccessLevelZone(QStringLiteral("01"), true);
    post(client::ClientTable::User, {{"T_CARDNO", Card}, {"T_STAFFC", "S-4829"}, {"T_STAFFN", Holder},
                                     {"T_ACCESS", "05"}, {"T_FLRACC", "00"}, {"T_PIN", "1234"},
                                     {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"}, {"T_ACTIVE", "Y"}});
    // The access level reaches the controller before the card that names it.
    ASSERT_TRUE(sendSetting(TransmitSetting::DoorAccessList));
    TUpdateCardInfo cards(*module, *sendData, clientBoxes, SystemClock::instance());
    // The range from Card to Card installs this card alone.
    ASSERT_EQ(cards.send({QStringLiteral("Entrance")}, CardSetting::InstallCard, {false, Card, Card}),
              SendOutcome::Done);
    EXPECT_EQ(sendData->failures, 0);
    // Neither download raised a message box.
    EXPECT_TRUE(clientBoxes.shown().empty());

    const Swipe admitted = swipe(0, 1, Card);
    // C0 is the admitted code; the name is compared trimmed, as swipe() returns it.
    EXPECT_EQ(admitted.code, u"C0");
    EXPECT_EQ(admitted.name, Holder);

    // A time zone whose every day takes time set "00": the level no longer admits now.
    post(client::ClientTable::TimeZone, {{"T_NAME", "07"}, {"T_DESC", "Closed"}, {"SUN", "00"}, {"MON", "00"},
                                         {"TUE", "00"}, {"WED", "00"}, {"THU", "00"}, {"FRI", "00"},
                                         {"SAT", "00"}, {"HL1", "00"}, {"HL2", "00"}});
    setAccessLevelZone(QStringLiteral("07"), false);
    // The new time zone goes out before the access list that points level 05 at it.
    ASSERT_TRUE(sendSetting(TransmitSetting::TimeZoneList));
    ASSERT_TRUE(sendSetting(TransmitSetting::DoorAccessList));
    // CJ: refused outside its time zone.
    EXPECT_EQ(swipe(0, 1, Card).code, u"CJ");

    // Deleted from the table, the deletion sent: the controller no longer knows the card.
    db::Table& users = module->table(client::ClientTable::User);
    ASSERT_TRUE(users.findKey({Card}));
    users.remove();
    // Removing the row sends nothing, so a DeleteCard job for bus 0, unit 1 with the card as its
    // one line is run straight through the send-data run.
    ASSERT_TRUE(sendData->run({SendOp::DeleteCard, 0, 1, {Card}, {}}));
    // C2: the controller no longer knows the card.
    EXPECT_EQ(swipe(0, 1, Card).code, u"C2");
    EXPECT_EQ(sendData->failures, 0);
}

}  // namespace
}  // namespace gv::download
