// Time sets, time zones and holidays changed through their editors' rules,
// sent through the send-data run over a real server core, and kept by the
// simulated controllers; swipes then follow the new schedule.
#include "config/Holidays.h"
#include "config/TimeSets.h"
#include "config/TimeZones.h"
#include "download/DownloadPlan.h"
#include "download/Lines.h"
#include "download/tests/core/ClientOverCore.h"

namespace gv::config {
namespace {

const QString Card = QStringLiteral("482913");

class ScheduleEndToEnd : public download::test::ClientOverCore {
protected:
    QStringList stored(int bus, int unit)
    {
        return sim.execute(QStringLiteral("received %1 %2 stored").arg(bus).arg(unit)).split(u'\n');
    }

    // A card of access level 05 whose door zones are zone 07 on the controller of bus 0, unit 1.
    void installCardOnZone07()
    {
        db::Table& t = module->table(client::ClientTable::Access);
        t.insert();
        t.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("05"));
        t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Day staff"));
        t.setFieldText(QStringLiteral("T_SDATE"), QStringLiteral("01/01/2026"));
        t.setFieldText(QStringLiteral("T_EDATE"), QStringLiteral("31/12/2099"));
        t.setFieldText(download::lines::controllerColumn(0, 1), QStringLiteral("07").repeated(32));
        t.post();
        db::Table& u = module->table(client::ClientTable::User);
        u.insert();
        for (const auto& [c, v] : std::vector<std::pair<QString, QString>>{
                 {"T_CARDNO", Card}, {"T_STAFFC", "S-4829"}, {"T_STAFFN", "Mira Holt"}, {"T_ACCESS", "05"},
                 {"T_FLRACC", "00"}, {"T_PIN", "1234"}, {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"},
                 {"T_ACTIVE", "Y"}})
            u.setFieldText(c, v);
        u.post();
        download::TTransmitParam plan(*module, *sendData, clientBoxes, SystemClock::instance());
        ASSERT_EQ(plan.send({QStringLiteral("Entrance")}, download::TransmitSetting::DoorAccessList),
                  download::SendOutcome::Done);
        download::TUpdateCardInfo cards(*module, *sendData, clientBoxes, SystemClock::instance());
        ASSERT_EQ(cards.send({QStringLiteral("Entrance")}, download::CardSetting::InstallCard, {false, Card, Card}),
                  download::SendOutcome::Done);
    }

    // The code of the card's swipe at door 0 of bus 0, unit 1 at that moment.
    QString swipeAt(const QDateTime& at) { return swipe(0, 1, Card, at).code; }
};

TEST_F(ScheduleEndToEnd, EditedScheduleIsStoredByEveryControllerAndDecidesSwipes)
{
    TTimeSets sets(*module, clientBoxes, *sendData);
    TimeSetInput office;
    office.code = QStringLiteral("5");
    office.description = QStringLiteral("Office");
    office.times = {QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("13:00"),
                    QStringLiteral("17:00"), QStringLiteral("00:00"), QStringLiteral("00:00")};
    clientBoxes.answerNext(true);
    ASSERT_TRUE(sets.add(office));

    TTimeZones zones(*module, clientBoxes, *sendData);
    TimeZoneInput zone;
    zone.code = QStringLiteral("7");
    zone.days.fill(QStringLiteral("05"));
    zone.days[7] = QStringLiteral("00");  // closed on type I holidays
    clientBoxes.answerNext(true);
    ASSERT_TRUE(zones.add(zone));

    THolidays holidays(*module, clientBoxes, *sendData, client::ClientTable::Holiday1);
    ASSERT_TRUE(holidays.add(12, 25, QStringLiteral("Christmas")));
    ASSERT_TRUE(holidays.add(5, 1, QStringLiteral("Labour")));
    clientBoxes.answerNext(true);
    ASSERT_TRUE(holidays.add(1, 1, QStringLiteral("New Year")));
    EXPECT_EQ(sendData->jobs, 3);
    EXPECT_EQ(sendData->failures, 0);

    // Every controller of the site got each line.
    for (auto [bus, unit] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}}) {
        SCOPED_TRACE(bus);
        EXPECT_EQ(sim.execute(QStringLiteral("received %1 %2 20").arg(bus).arg(unit)),
                  QStringLiteral("20 05080012001300170000000000"));
        EXPECT_EQ(sim.execute(QStringLiteral("received %1 %2 80").arg(bus).arg(unit)),
                  QStringLiteral("80 010105011225") + QString(108, u'0'));
        const QStringList kept = stored(bus, unit);
        for (const QString& line :
             {QStringLiteral("timeset 05 08:00-12:00 13:00-17:00 00:00-00:00"),
              QStringLiteral("timezone 07 sun 05 mon 05 tue 05 wed 05 thu 05 fri 05 sat 05 hol1 00 hol2 05"),
              QStringLiteral("holidays1 01/01 01/05 25/12")})
            EXPECT_TRUE(kept.contains(line)) << kept.join(u'\n').toStdString();
    }

    // The 31st date is refused and nothing more is sent.
    for (int d = 1; d <= 27; ++d)
        ASSERT_TRUE(holidays.add(6, d, QString()));
    EXPECT_FALSE(holidays.add(7, 1, QString()));
    EXPECT_EQ(clientBoxes.last().text, THolidays::FullText);
    EXPECT_EQ(sendData->jobs, 3);

    installCardOnZone07();
    const QDate wednesday(2026, 12, 16);
    EXPECT_EQ(swipeAt(QDateTime(wednesday, QTime(9, 0))), u"C0");
    EXPECT_EQ(swipeAt(QDateTime(wednesday, QTime(12, 30))), u"CJ");
    EXPECT_EQ(swipeAt(QDateTime(QDate(2026, 12, 25), QTime(9, 0))), u"CJ");  // a type I holiday
    EXPECT_EQ(swipeAt(QDateTime(QDate(2026, 12, 18), QTime(9, 0))), u"C0");

    // The time set deleted: its line of zeros leaves the zone without a time.
    clientBoxes.answerNext(true);
    ASSERT_TRUE(sets.remove(QStringLiteral("05")));
    EXPECT_TRUE(sim.execute(QStringLiteral("received 0 1 20")).endsWith(QStringLiteral("\n20 05") + QString(24, u'0')));
    EXPECT_EQ(swipeAt(QDateTime(wednesday, QTime(9, 0))), u"CJ");
    EXPECT_EQ(sendData->failures, 0);
}

}  // namespace
}  // namespace gv::config
