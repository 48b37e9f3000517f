// One working day at a small installation, end to end, on each engine: the
// client defines a site, a controller on each link kind, doors, a time set,
// a time zone, an access level and card users through the configuration
// editors, and sends them with the download; cards are swiped at the
// simulated controllers, which decide; each transaction reaches the client's
// live monitor and is stored by the server (the day's file, and the log table
// the client's log report prepares); then the client asks the server to
// rebuild the day's attendance and exports the daily report's CSV.
#include "ScenarioFixture.h"

#include "client/attendance/AttendanceViewRules.h"
#include "client/attendance/DailyAttendanceReport.h"
#include "client/reports/LinkReportPrepare.h"
#include "client/reports/LogReportPreparation.h"
#include "client/reports/LogTransactionSelection.h"
#include "common/Dbf.h"
#include "common/db/Query.h"
#include "config/AccessLevels.h"
#include "config/CardUsers.h"
#include "config/ControllerList.h"
#include "config/ControllerNotices.h"
#include "config/DoorList.h"
#include "config/SiteList.h"
#include "config/TimeSets.h"
#include "config/TimeZones.h"
#include "download/DownloadPlan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace gv::scenario::test {
namespace {

const QString ValidCard = QStringLiteral("200101");
// Names that the CSV files must quote: a letter outside ASCII, an inner
// quote and a comma.
const QString ValidName = QString::fromUtf8("Zo\u00eb Holt");
const QString DisabledCard = QStringLiteral("200102");
const QString DisabledName = QStringLiteral("Oren \"Ox\" Vale, Jr.");
const QString UnknownCard = QStringLiteral("200999");

// The doors the client defines, and the time zone the access level gives each.
struct PlannedDoor {
    QString name;
    QString controller;
    int doorNo = 0;
    int zone = 0;  // in access level 05: 02 office hours, 00 none
};
const std::vector<PlannedDoor>& plannedDoors()
{
    static const std::vector<PlannedDoor> doors = {
        {QStringLiteral("Front Door"), QStringLiteral("Entrance"), 0, 2},
        {QStringLiteral("Store In"), QStringLiteral("Warehouse"), 0, 2},
        {QStringLiteral("Store Cage"), QStringLiteral("Warehouse"), 1, 0},
        {QStringLiteral("Lab Door"), QStringLiteral("Laboratory"), 0, 2},
    };
    return doors;
}

// A card at a reader at a time of the scenario's day, and what must follow.
struct SwipeCase {
    const char* what;
    int bus, unit, reader;
    QString card;
    QTime at;
    std::uint8_t event;  // the controller's decision
    QString code;        // the transaction code
    QString door;
    QString holder;      // as the server names the card holder
};

// The last Monday but one: a working day of the seeded shift, in the past
// (the log table is prepared only up to today), whatever day the test runs.
QDate scenarioDay()
{
    const QDate today = QDate::currentDate();
    return today.addDays(-(today.dayOfWeek() - 1) - 7);
}

QString ymd(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QString slashed(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// The fields of each line of a CSV file: every field quoted, inner quotes doubled.
std::vector<QStringList> readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<QStringList> rows;
    const QString text = QString::fromLatin1(f.readAll());
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList fields;
        QString field;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else if (c == u'"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u',') {
                fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        fields << field;
        rows.push_back(fields);
    }
    return rows;
}

class CardSwipeRoad : public ScenarioFixture {
protected:
    // Site, controllers, doors, time set, time zone, access level and card
    // users, through the editors' rules; every question is answered No, so
    // nothing is sent before the download.
    void defineInstallation()
    {
        config::LinkControllerNotices notices(*module, *link);

        config::TSiteList sites(*module, clientBoxes);
        ASSERT_TRUE(sites.add({.name = QStringLiteral("Collector"), .description = QStringLiteral("Data collector"),
                               .type = QStringLiteral("N"), .collector = QStringLiteral("C"),
                               .ipAddress = QStringLiteral("127.0.0.1")}));
        ASSERT_TRUE(sites.add({.name = QStringLiteral("Datagrams"), .description = QStringLiteral("Datagram units"),
                               .type = QStringLiteral("N"), .collector = QStringLiteral("A"),
                               .ipAddress = QStringLiteral("127.0.0.1")}));

        config::TControllerList controllers(*module, clientBoxes, notices);
        for (const PlannedController& c : plannedControllers())
            ASSERT_TRUE(controllers.add({.name = c.name, .description = c.name + QStringLiteral(" controller"),
                                         .bus = c.bus, .address = c.unit, .model = config::modelPosition(c.model),
                                         .site = c.site}))
                << c.name.toStdString();
        controllers.listClosed();

        config::TDoorList doors(*module, clientBoxes, *sendData, notices);
        for (const PlannedDoor& d : plannedDoors()) {
            config::DoorInput in = config::TDoorList::newDoor();
            in.name = d.name;
            in.description = d.name;
            in.controller = d.controller;
            in.doorNo = d.doorNo;
            ASSERT_TRUE(doors.add(in)) << d.name.toStdString();
        }
        doors.listClosed();

        config::TTimeSets sets(*module, clientBoxes, *sendData);
        config::TimeSetInput officeHours;
        officeHours.code = QStringLiteral("2");
        officeHours.description = QStringLiteral("Office hours");
        officeHours.times[0] = QStringLiteral("08:00");
        officeHours.times[1] = QStringLiteral("18:00");
        ASSERT_TRUE(sets.add(officeHours));

        config::TTimeZones zones(*module, clientBoxes, *sendData);
        config::TimeZoneInput weekdays;
        weekdays.code = QStringLiteral("2");
        weekdays.description = QStringLiteral("Weekdays");
        for (int day = 1; day <= 5; ++day)  // MON..FRI
            weekdays.days[std::size_t(day)] = QStringLiteral("02");
        ASSERT_TRUE(zones.add(weekdays));

        config::TAccessLevels levels(*module, clientBoxes, *sendData);
        ASSERT_TRUE(levels.add(5, QStringLiteral("Day staff"), {QDate(2020, 1, 1), QDate(2099, 12, 31)}));
        int zoned = 0;
        for (const config::LevelDoorRow& row : levels.doorRows(QStringLiteral("05"))) {
            for (const PlannedDoor& d : plannedDoors())
                if (d.name == row.name.trimmed() && d.zone != 0) {
                    ASSERT_TRUE(levels.setDoorZone(QStringLiteral("05"), row, d.zone)) << d.name.toStdString();
                    ++zoned;
                }
        }
        ASSERT_EQ(zoned, 3);

        config::LinkCardUserNotices cardNotices(*link);
        config::TCardUsers users(*module, clientBoxes, SystemClock::instance(), cardNotices, *sendData);
        for (const auto& [card, name, active] : {std::tuple{ValidCard, ValidName, true},
                                                 std::tuple{DisabledCard, DisabledName, false}}) {
            config::CardInput in = users.newCard();
            in.cardNo = card;
            in.staffCode = QStringLiteral("S-") + card;
            in.staffName = name;
            in.access = QStringLiteral("05");
            in.active = active;
            in.start = QDate(2020, 1, 1);
            in.end = QDate(2099, 12, 31);
            ASSERT_TRUE(users.add(in)) << card.toStdString();
        }
        EXPECT_EQ(clientBoxes.count(MessageKind::Error), 0);
    }

    // The whole configuration, cards included, to every controller, as
    // "Download Settings" sends it; the cards as each controller stores them.
    void sendEverything()
    {
        for (const PlannedController& c : plannedControllers())
            ASSERT_TRUE(waitFor([&] { return polls(c.bus, c.unit) > 0; })) << c.name.toStdString();
        download::TTransmitParam plan(*module, *sendData, clientBoxes, SystemClock::instance());
        ASSERT_EQ(plan.send(download::controllerNames(*module), download::TransmitSetting::SendAllWithCards),
                  download::SendOutcome::Done);
        EXPECT_EQ(sendData->failures, 0);
        EXPECT_EQ(clientBoxes.count(MessageKind::Error), 0);
    }

    // The stored listing line of a card at a controller; empty when it holds none.
    QString storedCard(const PlannedController& c, const QString& card)
    {
        const QStringList stored =
            sim.execute(QStringLiteral("received %1 %2 stored").arg(c.bus).arg(c.unit)).split(u'\n');
        return stored.filter(QStringLiteral("card ") + card + u' ').value(0);
    }

    // The controller records the card at its clock set to `at` and decides.
    std::uint8_t swipeAt(const SwipeCase& s, const QDateTime& at)
    {
        std::uint8_t event = 0;
        // One step under the simulator's lock: the server's clock setting
        // cannot come between the clock and the swipe.
        EXPECT_TRUE(sim.withController(s.bus, s.unit, [&](sim::SimController& c) {
            c.setClock(at);
            event = c.swipe(s.reader, s.card);
        }));
        return event;
    }

    // The monitor's online record of a swipe: code, card, date and time.
    std::optional<model::TOnlineTrans> seen(const QString& code, const QString& card, const QDateTime& at)
    {
        for (const model::TOnlineTrans& t : monitor->onlineList())
            if (t.code.str() == code && t.cardNo.str().trimmed() == card &&
                t.date.str() == slashed(at.date()) && t.time.str() == at.time().toString(QStringLiteral("hh:mm:ss")))
                return t;
        return std::nullopt;
    }

    // The codes the monitor listed after the record `mark` (all of them when
    // the list no longer holds it).
    QStringList since(const std::deque<model::TOnlineTrans>& list, const model::TOnlineTrans& mark)
    {
        monitor->drainTimerTick();
        std::size_t from = 0;
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i] == mark) {
                from = i + 1;
                break;
            }
        QStringList codes;
        for (std::size_t i = from; i < list.size(); ++i)
            codes << list[i].code.str();
        return codes;
    }

    bool monitorHas(const QString& code)
    {
        monitor->drainTimerTick();
        for (const model::TOnlineTrans& t : monitor->onlineList())
            if (t.code.str() == code)
                return true;
        return false;
    }

    // "code|card|time|door|holder" of every card transaction in the day's file.
    QStringList dailyFileSwipes(const QDate& day)
    {
        QStringList out;
        try {
            const dbf::Table t =
                dbf::Table::open(QDir(core->logFolder()).filePath(QStringLiteral("Tr") + ymd(day) + QStringLiteral(".DBF")));
            for (std::uint32_t i = 0; i < t.recordCount(); ++i) {
                const QString code = t.value(i, QStringLiteral("TRANS_CODE")).trimmed();
                if (code.startsWith(u'C'))
                    out << QStringList{code, t.value(i, QStringLiteral("CARDNO")).trimmed(),
                                       t.value(i, QStringLiteral("TTIME")).trimmed(),
                                       t.value(i, QStringLiteral("DRNAME")).trimmed(),
                                       t.value(i, QStringLiteral("NAME")).trimmed()}
                               .join(u'|');
            }
        } catch (const std::exception&) {
            return {};
        }
        return out;
    }
};

TEST_P(CardSwipeRoad, DefinedSentSwipedStoredAndRebuiltIntoTheDailyReport)
{
    defineInstallation();
    if (HasFatalFailure())
        return;

    sendEverything();
    if (HasFatalFailure())
        return;
    for (const PlannedController& c : plannedControllers()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_TRUE(storedCard(c, ValidCard).startsWith(QStringLiteral("card 200101 level 05 ")))
            << storedCard(c, ValidCard).toStdString();
        EXPECT_TRUE(storedCard(c, ValidCard).contains(QStringLiteral(" disabled 0")));
        EXPECT_TRUE(storedCard(c, DisabledCard).contains(QStringLiteral(" disabled 1")))
            << storedCard(c, DisabledCard).toStdString();
        EXPECT_TRUE(storedCard(c, UnknownCard).isEmpty());
    }

    // A second operator's client, watching only.
    link::ClientLink& other = client(3);
    ASSERT_TRUE(other.logOn(QStringLiteral("Anna"), QStringLiteral("pw")).ok);

    const QDate day = scenarioDay();
    const std::vector<SwipeCase> swipes = {
        {"valid card arrives at the front door", 0, 1, 0x00, ValidCard, QTime(8, 10), 0x30, "C0", "Front Door", ValidName},
        {"unknown card at the front door", 0, 1, 0x00, UnknownCard, QTime(8, 20), 0x32, "C2", "Front Door",
         "Unlisted User"},
        {"valid card at the store in its time zone", 1, 2, 0x00, ValidCard, QTime(12, 0), 0x30, "C0", "Store In", ValidName},
        {"valid card at a door its level leaves without a time zone", 1, 2, 0x01, ValidCard, QTime(12, 5), 0x4A, "CJ",
         "Store Cage", ValidName},
        {"disabled card at the lab", 1, 3, 0x00, DisabledCard, QTime(12, 30), 0x67, "Cg", "Lab Door", DisabledName},
        {"valid card leaves through the lab", 1, 3, 0x00, ValidCard, QTime(17, 20), 0x30, "C0", "Lab Door", ValidName},
        {"valid card at the lab after its time zone", 1, 3, 0x00, ValidCard, QTime(19, 30), 0x4A, "CJ", "Lab Door",
         ValidName},
    };
    QStringList expectedStored;
    for (const SwipeCase& s : swipes) {
        SCOPED_TRACE(s.what);
        const QDateTime at(day, s.at);
        EXPECT_EQ(int(swipeAt(s, at)), int(s.event));
        std::optional<model::TOnlineTrans> t;
        ASSERT_TRUE(waitFor([&] {
            monitor->drainTimerTick();
            t = seen(s.code, s.card, at);
            return t.has_value();
        }));
        EXPECT_EQ(t->busNo.str(), QStringLiteral("%1").arg(s.bus, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(t->unitNo.str(), QStringLiteral("%1").arg(s.unit, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(t->doorName.str().trimmed(), s.door);
        EXPECT_EQ(t->name.str().trimmed(), s.holder);
        expectedStored << QStringList{s.code, s.card, at.time().toString(QStringLiteral("hh:mm:ss")), s.door, s.holder}
                              .join(u'|');
    }

    // The other client was handed every one of them as well, in order.
    QStringList expectedSeen;
    for (const SwipeCase& s : swipes)
        expectedSeen << s.code + u':' + s.card;
    QStringList seenByOther;
    EXPECT_TRUE(waitFor([&] {
        seenByOther = received(other).filter(QRegularExpression(QStringLiteral("^C")));
        return seenByOther.size() >= expectedSeen.size();
    }));
    EXPECT_EQ(seenByOther, expectedSeen);

    // The server's store writes each into the day's file.
    QStringList stored;
    EXPECT_TRUE(waitFor([&] {
        stored = dailyFileSwipes(day);
        return stored.size() >= expectedStored.size();
    })) << stored.join(u'\n').toStdString();
    EXPECT_EQ(stored, expectedStored);

    // The valid entries leave the card holder's last place and time; the
    // refused swipe after them does not.
    {
        db::Table& users = module->table(client::ClientTable::User);
        users.refresh();
        ASSERT_TRUE(users.findKey({ValidCard}));
        EXPECT_EQ(users.fieldText(QStringLiteral("T_CTRL")).trimmed(), u"Laboratory");
        EXPECT_EQ(users.fieldText(QStringLiteral("T_DOOR")).trimmed(), u"Lab Door");
        EXPECT_EQ(users.fieldText(QStringLiteral("T_LDATE")).trimmed(), ymd(day));
        EXPECT_EQ(users.fieldText(QStringLiteral("T_LTIME")).trimmed(), u"1720");
    }

    // The client's log report: the server prepares the log table from the
    // day's file, and its CSV holds the same card transactions.
    client::reports::LinkReportPrepare prepareLink(*link);
    client::reports::TLogReportPreparation prepare(prepareLink);
    prepare.start(day, day);
    ASSERT_TRUE(waitFor([&] { return prepare.tick() != client::reports::TLogReportPreparation::State::Waiting; },
                        60000, client::reports::TLogReportPreparation::TickMs));
    ASSERT_TRUE(prepare.canReport());
    client::reports::LogTransactionCriteria logCriteria;
    logCriteria.fromDate = day;
    logCriteria.toDate = day;
    const client::reports::TLogTransactionSelection log(logCriteria);
    const QString logCsv = dir.file(client::reports::TLogTransactionSelection::ExportFile);
    log.exportCsv(module->database(), logCsv);
    const QStringList logFields = client::reports::TLogTransactionSelection::exportFields();
    const auto column = [&](const char* name) { return logFields.indexOf(QLatin1String(name)); };
    QStringList logged;
    for (const QStringList& f : readCsv(logCsv)) {
        ASSERT_EQ(f.size(), logFields.size()) << f.join(u',').toStdString();
        if (f[column("Trans Code")].startsWith(u'C')) {
            EXPECT_EQ(f[column("Date")], slashed(day));
            logged << QStringList{f[column("Trans Code")], f[column("Card No")], f[column("Time")], f[column("Door")],
                                  f[column("Name")]}
                          .join(u'|');
        }
    }
    EXPECT_EQ(logged, expectedStored);

    // The day's attendance rebuilt on the client's request (every valid
    // entry an in or an out).
    client::attendance::TRebuildBusyCheck rebuild([this](const QString& code, const QString& data, bool wait) {
        return link->sendCommand(code, data, wait);
    });
    ASSERT_FALSE(rebuild.dailyPending());
    rebuild.requestDaily(day, day, 0);
    ASSERT_TRUE(waitFor([&] { return monitorHas(QStringLiteral("St")) && !rebuild.dailyPending(); }, 60000));

    struct DayRow {
        QString name, in, out, earlyIn, lateIn, earlyOut, lateOut, absent, ot, status, worked, overtime;
    };
    std::map<QString, DayRow> rows;
    {
        db::Database& database = module->database();
        db::Query q(database, QStringLiteral("SELECT CARDNO, NAME, TIMEIN, TIMEOUT, EARLYIN, LATEIN, EARLYOUT, LATEOUT, "
                                             "ABSENT, OT, STATSTR, WORKEDH, OTH FROM %1 WHERE T_DATE = ?")
                                  .arg(database.tableName(QStringLiteral("CCTIMECS"))));
        q.bind(0, slashed(day));
        for (q.open(); !q.eof(); q.next()) {
            const auto text = [&](int i) { return q.value(i).toString().trimmed(); };
            rows[text(0)] = {text(1), text(2), text(3), text(4), text(5), text(6),
                             text(7), text(8), text(9), text(10), text(11), text(12)};
        }
    }
    // Each card holder has the day; the unknown card is nobody's.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows.count(ValidCard), 1u);
    ASSERT_EQ(rows.count(DisabledCard), 1u);
    const DayRow& valid = rows.at(ValidCard);
    EXPECT_EQ(valid.name, ValidName);
    // First and last admitted swipes; the refused ones do not count.
    EXPECT_EQ(valid.in, u"08:10");
    EXPECT_EQ(valid.out, u"17:20");
    // The seeded shift runs 08:30 to 17:00 on a Monday, with a minimum of
    // 08:30 worked and 15 minutes' grace: 09:10 worked, overtime 09:10 -
    // 08:30 - 00:15.
    EXPECT_EQ(valid.earlyIn, u"1");
    EXPECT_EQ(valid.lateIn, u"0");
    EXPECT_EQ(valid.earlyOut, u"0");
    EXPECT_EQ(valid.lateOut, u"1");
    EXPECT_EQ(valid.absent, u"0");
    EXPECT_EQ(valid.status, u"Early In+Late Out(Good)+OT");
    EXPECT_EQ(valid.worked, u"09:10");
    EXPECT_EQ(valid.ot, u"1");
    EXPECT_EQ(valid.overtime, u"00:25");
    const DayRow& disabled = rows.at(DisabledCard);
    EXPECT_EQ(disabled.name, DisabledName);
    EXPECT_EQ(disabled.in, u"00:00");
    EXPECT_EQ(disabled.out, u"00:00");
    EXPECT_EQ(disabled.absent, u"1");
    EXPECT_EQ(disabled.status, u"Absent");
    EXPECT_EQ(disabled.worked, u"00:00");
    EXPECT_EQ(disabled.ot, u"0");

    // The daily report's CSV read back: one line per card holder, in card order.
    client::attendance::DailyCriteria criteria;
    criteria.from = day;
    criteria.to = day;
    const client::attendance::TDailyAttendanceReport report(criteria);
    const QString csv = dir.file(client::attendance::TDailyAttendanceReport::ExportFile);
    EXPECT_EQ(report.exportCsv(module->database(), csv), 2);
    const std::vector<QStringList> lines = readCsv(csv);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::pair<QString, const DayRow*>> expectedLines = {{ValidCard, &valid},
                                                                          {DisabledCard, &disabled}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [card, row] = expectedLines[i];
        SCOPED_TRACE(card.toStdString());
        // Date, in, out, authorised in and out, card, name, department, job,
        // overtime flag, status, worked hours, overtime.
        EXPECT_EQ(lines[i], (QStringList{slashed(day), row->in, row->out, "00:00", "00:00", card, row->name, "EDP",
                                         "SManager", row->ot, row->status, row->worked, row->overtime}));
    }
    EXPECT_EQ(lines[0][1], u"08:10");
    EXPECT_EQ(lines[0][2], u"17:20");
}

// The road of a configuration change: an editor posts the row, the server
// hears of the table change, and the operator's Yes hands the change to the
// controllers at once.
TEST_P(CardSwipeRoad, ChangesSentFromTheEditorsReachEveryController)
{
    defineInstallation();
    if (HasFatalFailure())
        return;
    sendEverything();
    if (HasFatalFailure())
        return;
    const QDate day = scenarioDay();
    const QDateTime evening(day, QTime(19, 30));
    const auto decide = [&](const PlannedController& c, const QString& card) {
        std::uint8_t event = 0;
        sim.withController(c.bus, c.unit, [&](sim::SimController& u) {
            u.setClock(evening);
            event = u.decideSwipe(0, card);
        });
        return int(event);
    };
    for (const PlannedController& c : plannedControllers())
        ASSERT_EQ(decide(c, ValidCard), 0x4A) << c.name.toStdString() << ": outside office hours at first";
    monitor->drainTimerTick();
    ASSERT_FALSE(monitor->onlineList().empty());
    ASSERT_FALSE(monitor->feedbackList().empty());
    const model::TOnlineTrans lastOnline = monitor->onlineList().back();
    const model::TOnlineTrans lastOutcome = monitor->feedbackList().back();

    // Mondays take the free-access time set: the evening is inside the zone.
    config::TTimeZones zones(*module, clientBoxes, *sendData);
    std::optional<config::TimeZoneInput> weekdays = zones.beginModify(QStringLiteral("02"));
    ASSERT_TRUE(weekdays);
    weekdays->days[1] = QStringLiteral("01");
    clientBoxes.answerNext(true);
    ASSERT_TRUE(zones.modify(*weekdays));
    for (const PlannedController& c : plannedControllers())
        EXPECT_EQ(decide(c, ValidCard), 0x30) << c.name.toStdString();

    // The card disabled in the card editor, the change sent to every controller.
    config::LinkCardUserNotices cardNotices(*link);
    config::TCardUsers users(*module, clientBoxes, SystemClock::instance(), cardNotices, *sendData);
    std::optional<config::CardInput> card = users.read(ValidCard);
    ASSERT_TRUE(card);
    card->active = false;
    clientBoxes.answerNext(true);
    ASSERT_TRUE(users.modify(ValidCard, *card));
    for (const PlannedController& c : plannedControllers()) {
        EXPECT_TRUE(storedCard(c, ValidCard).contains(QStringLiteral(" disabled 1")))
            << c.name.toStdString() << ": " << storedCard(c, ValidCard).toStdString();
        EXPECT_EQ(decide(c, ValidCard), 0x67) << c.name.toStdString();
    }
    EXPECT_EQ(sendData->failures, 0);
    EXPECT_EQ(clientBoxes.count(MessageKind::Error), 0);

    // The server recorded the table changes; every command came back
    // acknowledged to the client, none failed.
    EXPECT_TRUE(waitFor([&] { return since(monitor->onlineList(), lastOnline).contains(u"S3"); }))
        << since(monitor->onlineList(), lastOnline).join(u' ').toStdString();
    const QStringList outcomes = since(monitor->feedbackList(), lastOutcome);
    EXPECT_FALSE(outcomes.isEmpty());
    for (const QString& code : outcomes)
        EXPECT_TRUE(code.startsWith(u'D') || code.startsWith(u'F')) << code.toStdString();
    EXPECT_TRUE(monitor->exceptionList().empty());
}

GV_ON_BOTH_ENGINES(CardSwipeRoad);

}  // namespace
}  // namespace gv::scenario::test
