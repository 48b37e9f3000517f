// The attendance rebuild inside the assembled server: a client's "SR1" runs
// the daily job on the daily files the store wrote; and the exit records one
// "SH" before "SJ".
#include "CoreFixture.h"

#include <QRegularExpression>

using namespace gv;
using namespace gv::core;
using namespace gv::core::test;

namespace {

struct DayRowSeen {
    QString timeIn, timeOut, status;
};

// The CCTIMECS rows of a day, by card number.
std::map<QString, DayRowSeen> dayRows(const QString& folder, const QString& dateYmd)
{
    db::Database db(db::DataSourceRegistry(folder).resolve(QStringLiteral("GvcsServer")));
    db::Query q(db, QStringLiteral("SELECT CARDNO, TIMEIN, TIMEOUT, STATSTR FROM CCTIMECS WHERE T_DATE = ?"));
    q.bind(0, dateYmd);
    q.open();
    std::map<QString, DayRowSeen> rows;
    for (; !q.eof(); q.next())
        rows[q.fieldText(QStringLiteral("CARDNO")).trimmed()] = {q.fieldText(QStringLiteral("TIMEIN")).trimmed(),
                                                                 q.fieldText(QStringLiteral("TIMEOUT")).trimmed(),
                                                                 q.fieldText(QStringLiteral("STATSTR")).trimmed()};
    return rows;
}

// Sundays work like weekdays in the seeded settings, so the test means the same on any day it runs.
void makeSundayAWorkingDay(const QString& folder)
{
    db::Database db(db::DataSourceRegistry(folder).resolve(QStringLiteral("GvcsServer")));
    for (const char* table : {"CCTASET", "CSHIFT"}) {
        db::Query q(db, QStringLiteral("UPDATE %1 SET T_SUNS = T_MONS, T_SUNE = T_MONE, T_SUNMINT = T_MONMINT")
                            .arg(QLatin1String(table)));
        q.execute();
    }
}

}  // namespace

TEST_F(CoreFixture, DailyRebuildRequestedByAClientFillsTheDayFromTheDailyFile)
{
    run(config());
    makeSundayAWorkingDay(dir.path());
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);

    sim.execute(QStringLiteral("swipe 0 1 00 100003"));
    ASSERT_TRUE(waitFor([&] {
        return dailyRows(core->logFolder()).contains(u"C0:100003") && received(a).contains(u"C0:100003");
    }));
    const auto& got = taken(a);
    const auto swipe = std::find_if(got.begin(), got.end(), [](const auto& t) {
        return t.code.str() == u"C0" && t.cardNo.str() == u"100003";
    });
    ASSERT_NE(swipe, got.end());
    const QString date = swipe->date.str();  // yyyy/MM/dd
    const QString ymd = QString(date).remove(u'/');

    // Mode 1: "In and Out Reader".
    const link::CommandReply reply = a.sendCommand(QStringLiteral("SR1"), ymd + ymd + u'1', true);
    ASSERT_EQ(reply.text, u"1");
    ASSERT_TRUE(waitFor([&] {
        const QStringList codes = received(a);
        return codes.contains(u"St:") && !core->rebuildRequests().rebuildBusy();
    })) << received(a).join(u' ').toStdString();

    const QStringList codes = received(a);
    EXPECT_TRUE(codes.contains(u"Sq:Tavrin")) << codes.join(u' ').toStdString();
    EXPECT_LT(codes.indexOf(u"Ss:"), codes.indexOf(u"St:"));
    EXPECT_FALSE(core->comm().pollingSuspended()) << "polling resumed after the job";
    EXPECT_TRUE(waitFor([&] {
        const QStringList rows = dailyRows(core->logFolder());
        return rows.contains(u"Ss:") && rows.contains(u"St:");
    }));

    const auto rows = dayRows(dir.path(), date);
    ASSERT_EQ(rows.count(QStringLiteral("100003")), 1u);
    const DayRowSeen& swiped = rows.at(QStringLiteral("100003"));
    EXPECT_EQ(swiped.timeIn, swipe->time.str().left(5));
    EXPECT_EQ(swiped.timeOut, u"00:00");
    EXPECT_TRUE(swiped.status.startsWith(u"I/Complete")) << swiped.status.toStdString();
    // Every other card holder of the site has a row of that day without swipes.
    EXPECT_GT(rows.size(), 1u);
    for (const auto& [card, row] : rows) {
        if (card != u"100003")
            EXPECT_EQ(row.timeIn, u"00:00") << card.toStdString();
    }

    // A second request for the range runs again and replaces the rows.
    ASSERT_EQ(a.sendCommand(QStringLiteral("SR1"), ymd + ymd + u'1', true).text, u"1");
    ASSERT_TRUE(waitFor([&] { return received(a).count(QStringLiteral("St:")) == 2 && !core->rebuildRequests().rebuildBusy(); }));
    EXPECT_EQ(dayRows(dir.path(), date).size(), rows.size());
}

// Whether the window's confirmed close ran before the shutdown (the headless
// stop calls the shutdown alone).
class ExitRecords : public CoreFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ExitRecords, OneShThenSjLastAndEveryRecordWritten)
{
    run(config());
    if (GetParam()) {
        const auto password = []() -> std::optional<QString> { return QStringLiteral("Ridara"); };
        ASSERT_EQ(core->session().closeRequested(false, password, core->polling(), core->storeDrain()),
                  server::ExitOutcome::Close);
    }
    EXPECT_TRUE(core->shutdown());
    EXPECT_EQ(core->storeQueue().size(), 0u);
    const QStringList rows = dailyRows(core->logFolder());
    const QRegularExpression sh(QStringLiteral("^SH:"));
    EXPECT_EQ(rows.filter(sh).size(), 1) << rows.join(u' ').toStdString();
    EXPECT_EQ(rows.value(rows.size() - 1), u"SJ:");
    EXPECT_LT(rows.indexOf(sh), rows.indexOf(u"SJ:"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ExitRecords, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WindowExitThenShutdown" : "ShutdownAlone"; });
