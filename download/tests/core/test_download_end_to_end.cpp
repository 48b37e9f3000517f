// A card added through the client's data module, downloaded through the
// send-data run over a real server core, and swiped at the simulator.
#include "client/GardovaDB.h"
#include "client/TableChangeNotifier.h"
#include "common/Clock.h"
#include "download/DownloadPlan.h"
#include "download/SendData.h"
#include "server/core/tests/CoreFixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace gv::download {
namespace {

using core::test::waitFor;

const QString Card = QStringLiteral("482913");
const QString Holder = QStringLiteral("Mira Holt");

// The send-data run without its window: each job to its end on a thread of
// its own while the caller's thread drains the client's online buffer, as
// the main window does.
class DirectSendData final : public ISendData {
public:
    DirectSendData(link::ClientLink& link, std::function<void()> drain)
        : m_channel(link), m_run(m_channel, SystemClock::instance()), m_drain(std::move(drain))
    {
    }
    bool run(const SendJob& job) override
    {
        SendReport r;
        std::atomic<bool> done{false};
        std::thread t([&] {
            r = m_run.run(job);
            done = true;
        });
        const bool finished = waitFor([&] {
            m_drain();
            return done.load();
        }, 60000);
        if (!finished)
            m_run.cancel();
        t.join();
        EXPECT_TRUE(finished);
        failures += r.failedCount();
        return !r.cancelled;
    }
    int failures = 0;

private:
    LinkSendChannel m_channel;
    TSendData m_run;
    std::function<void()> m_drain;
};

class DownloadEndToEnd : public core::test::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        run(config());
        link = &client(2);
        ASSERT_TRUE(link->logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
        module = std::make_unique<client::TGardovaDB>(dir.path(), clientBoxes);
        ASSERT_TRUE(module->chooseEngineAndConnect(module->connectionList().entries().front()));
        notifier = std::make_unique<client::LinkTableChangeNotifier>(*link);
        module->setNotifier(notifier.get());
        module->openAllTables();
        sendData = std::make_unique<DirectSendData>(*link, [this] { taken(*link); });
        // The serial controller of bus 0, unit 1 and its first door.
        ASSERT_EQ(sim.execute(QStringLiteral("clock 0 1 ") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))),
                  u"ok");
    }

    void TearDown() override
    {
        sendData.reset();
        module.reset();
        notifier.reset();
        CoreFixture::TearDown();
    }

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
        if (!insert)
            ASSERT_TRUE(t.findKey({QStringLiteral("05")}));
        post(client::ClientTable::Access,
             {{"T_NAME", "05"}, {"T_DESC", "Day staff"}, {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"},
              {lines::controllerColumn(0, 1), zone.repeated(32)}},
             insert);
    }

    bool sendSetting(TransmitSetting s)
    {
        TTransmitParam plan(*module, *sendData, clientBoxes, SystemClock::instance());
        return plan.send({QStringLiteral("Entrance")}, s) == SendOutcome::Done;
    }

    // The code and holder name of the card's next swipe that reaches the client.
    std::pair<QString, QString> swipe()
    {
        const std::size_t before = taken(*link).size();
        EXPECT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 ") + Card), u"ok");
        std::pair<QString, QString> seen;
        EXPECT_TRUE(waitFor([&] {
            const auto& all = taken(*link);
            for (std::size_t i = before; i < all.size(); ++i)
                if (all[i].cardNo.str() == Card && all[i].code.str().startsWith(u'C')) {
                    seen = {all[i].code.str(), all[i].name.str().trimmed()};
                    return true;
                }
            return false;
        }));
        return seen;
    }

    gv::test::RecordingMessageBoxes clientBoxes;
    link::ClientLink* link = nullptr;
    std::unique_ptr<client::TGardovaDB> module;
    std::unique_ptr<client::LinkTableChangeNotifier> notifier;
    std::unique_ptr<DirectSendData> sendData;
};

TEST_F(DownloadEndToEnd, AddedCardIsAdmittedThenUnknownAfterDeletionThenRefusedOutsideItsTimeZone)
{
    setAccessLevelZone(QStringLiteral("01"), true);
    post(client::ClientTable::User, {{"T_CARDNO", Card}, {"T_STAFFC", "S-4829"}, {"T_STAFFN", Holder},
                                     {"T_ACCESS", "05"}, {"T_FLRACC", "00"}, {"T_PIN", "1234"},
                                     {"T_SDATE", "01/01/2026"}, {"T_EDATE", "31/12/2099"}, {"T_ACTIVE", "Y"}});
    ASSERT_TRUE(sendSetting(TransmitSetting::DoorAccessList));
    TUpdateCardInfo cards(*module, *sendData, clientBoxes, SystemClock::instance());
    ASSERT_EQ(cards.send({QStringLiteral("Entrance")}, CardSetting::InstallCard, {false, Card, Card}),
              SendOutcome::Done);
    EXPECT_EQ(sendData->failures, 0);
    EXPECT_TRUE(clientBoxes.shown().empty());

    const auto [code, name] = swipe();
    EXPECT_EQ(code, u"C0");
    EXPECT_EQ(name, Holder);

    // A time zone whose every day takes time set "00": the level no longer admits now.
    post(client::ClientTable::TimeZone, {{"T_NAME", "07"}, {"T_DESC", "Closed"}, {"SUN", "00"}, {"MON", "00"},
                                         {"TUE", "00"}, {"WED", "00"}, {"THU", "00"}, {"FRI", "00"},
                                         {"SAT", "00"}, {"HL1", "00"}, {"HL2", "00"}});
    setAccessLevelZone(QStringLiteral("07"), false);
    ASSERT_TRUE(sendSetting(TransmitSetting::TimeZoneList));
    ASSERT_TRUE(sendSetting(TransmitSetting::DoorAccessList));
    EXPECT_EQ(swipe().first, u"CJ");

    // Deleted from the table, the deletion sent: the controller no longer knows the card.
    db::Table& users = module->table(client::ClientTable::User);
    ASSERT_TRUE(users.findKey({Card}));
    users.remove();
    ASSERT_TRUE(sendData->run({SendOp::DeleteCard, 0, 1, {Card}, {}}));
    EXPECT_EQ(swipe().first, u"C2");
    EXPECT_EQ(sendData->failures, 0);
}

}  // namespace
}  // namespace gv::download
