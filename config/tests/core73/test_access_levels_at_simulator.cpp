// Door access levels changed through the editor's rules, sent through the
// send-data run over a real server core, as the simulated controller keeps
// them and decides swipes by them.
#include "config/AccessLevels.h"
#include "download/DownloadPlan.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::config {
namespace {

using core::test::waitFor;

const QString Card = QStringLiteral("482913");

class AccessLevelsAtSimulator : public download::test::ClientOverCore {
protected:
    QString storedLevel(const QString& code)
    {
        const QStringList lines = sim.execute(QStringLiteral("received 0 1 stored")).split(u'\n');
        for (const QString& l : lines)
            if (l.startsWith(QStringLiteral("level ") + code + u' '))
                return l;
        return {};
    }

    // The door of the controller at bus 0, unit 1 with that number.
    LevelDoorRow entranceDoor(TAccessLevels& levels, int doorNo)
    {
        for (const LevelDoorRow& d : levels.doorRows(QStringLiteral("05")))
            if (d.bus == 0 && d.unit == 1 && d.doorNo == doorNo)
                return d;
        return {0, {}, 0, 1, doorNo, 0};
    }

    // Leaves only the controllers of buses 0 and 1 in the client's list.
    void dropControllersPastBus1()
    {
        db::Table& t = module->table(client::ClientTable::Controller);
        t.first();
        while (!t.eof()) {
            if (t.fieldText(QStringLiteral("T_BUSNO")).left(2).trimmed().toInt() > 1)
                t.remove();
            else
                t.next();
        }
    }

    void installCard()
    {
        db::Table& u = module->table(client::ClientTable::User);
        u.insert();
        for (const auto& [c, v] : std::vector<std::pair<QString, QString>>{
                 {"T_CARDNO", Card}, {"T_STAFFC", "S-4829"}, {"T_STAFFN", "Mira Holt"}, {"T_ACCESS", "05"},
                 {"T_FLRACC", "00"}, {"T_PIN", "1234"}, {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"},
                 {"T_ACTIVE", "Y"}})
            u.setFieldText(c, v);
        u.post();
        download::TUpdateCardInfo cards(*module, *sendData, clientBoxes, SystemClock::instance());
        ASSERT_EQ(cards.send({QStringLiteral("Entrance")}, download::CardSetting::InstallCard, {false, Card, Card}),
                  download::SendOutcome::Done);
    }

    QString swipeAt(const QDateTime& at) { return swipe(0, 1, Card, at).code; }
};

TEST_F(AccessLevelsAtSimulator, LevelReachesEveryDoorAndDecidesSwipes)
{
    TAccessLevels levels(*module, clientBoxes, *sendData);
    ASSERT_TRUE(levels.add(5, QStringLiteral("Day staff"), {QDate(2026, 1, 1), QDate(2150, 1, 1)}));
    ASSERT_TRUE(levels.setDoorZone(QStringLiteral("05"), entranceDoor(levels, 0), 1));
    ASSERT_TRUE(levels.setDoorZone(QStringLiteral("05"), entranceDoor(levels, 9), 1));
    EXPECT_EQ(sendData->jobs, 0);

    // A controller past bus 1 stops the send before anything goes out.
    EXPECT_FALSE(levels.sendLevel(QStringLiteral("05")));
    EXPECT_TRUE(clientBoxes.last().text.endsWith(TAccessLevels::InvalidBusText)) << clientBoxes.last().text.toStdString();
    EXPECT_EQ(sendData->jobs, 0);

    dropControllersPastBus1();
    ASSERT_TRUE(levels.sendLevel(QStringLiteral("05")));
    QString kept;
    EXPECT_TRUE(waitFor([&] {
        kept = storedLevel(QStringLiteral("05"));
        return !kept.isEmpty();
    }));
    // Door 9 arrives with the rest: the line is not cut after door 7.
    QStringList doors(32, QStringLiteral("00"));
    doors[0] = doors[9] = QStringLiteral("01");
    EXPECT_EQ(kept, QStringLiteral("level 05 from 01/01/2026 to 31/12/2099 doors ") + doors.join(u' '));

    installCard();
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 0));
    EXPECT_EQ(swipeAt(monday), u"C0");

    // Door 0 taken out of the level: the same card is refused there.
    clientBoxes.answerNext(true);
    ASSERT_TRUE(levels.setDoorZone(QStringLiteral("05"), entranceDoor(levels, 0), 0));
    EXPECT_TRUE(waitFor([&] { return storedLevel(QStringLiteral("05")).contains(QStringLiteral("doors 00 ")); }));
    EXPECT_EQ(swipeAt(monday), u"CJ");
    EXPECT_EQ(sendData->failures, 0);
}

}  // namespace
}  // namespace gv::config
