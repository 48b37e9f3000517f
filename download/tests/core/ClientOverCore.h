#pragma once

// A logged-on client with its data module over the core fixture's server and
// simulator. Send-data jobs run without their window.
#include "client/GardovaDB.h"
#include "client/TableChangeNotifier.h"
#include "common/Clock.h"
#include "common/db/Database.h"
#include "download/ControllerRows.h"
#include "download/SendChannel.h"
#include "download/SendData.h"
#include "server/core/tests/CoreFixture.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace gv::download::test {

// Each job on a thread of its own while the caller's thread drains the
// client's online buffer, as the main window does.
class DirectSendData final : public ISendData {
public:
    // `rows` gives the lift flags as the program's window has them (CCONTCS).
    DirectSendData(link::ClientLink& link, std::function<void()> drain, TSendData::RowReader rows)
        : m_channel(link), m_run(m_channel, SystemClock::instance()), m_drain(std::move(drain))
    {
        m_run.setControllerRows(std::move(rows));
    }
    bool run(const SendJob& job) override
    {
        ++jobs;
        SendReport r;
        std::atomic<bool> done{false};
        std::thread t([&] {
            r = m_run.run(job);
            done = true;
        });
        const bool finished = gv::test::waitFor([&] {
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
    int jobs = 0;

private:
    LinkSendChannel m_channel;
    TSendData m_run;
    std::function<void()> m_drain;
};

class ClientOverCore : public core::test::CoreFixture {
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
        const db::DataSource source = module->database().source();
        sendData = std::make_unique<DirectSendData>(*link, [this] { drainClient(); },
                                                    [source] { return readControllerRows(source); });
    }

    // What the main window's timer does while a send-data job runs: here the
    // link's transactions are taken into the fixture's list.
    virtual void drainClient() { taken(*link); }

    void TearDown() override
    {
        sendData.reset();
        module.reset();
        notifier.reset();
        CoreFixture::TearDown();
    }

    struct Swipe {
        QString code;
        QString name;
    };
    // The code and holder name of the card's swipe at door 0 of the
    // controller as it reaches the client; `at` sets the controller's clock first.
    Swipe swipe(int bus, int unit, const QString& card, std::optional<QDateTime> at = {})
    {
        if (at)
            EXPECT_EQ(sim.execute(QStringLiteral("clock %1 %2 ").arg(bus).arg(unit) +
                                  at->toString(QStringLiteral("yyyyMMddhhmmss"))),
                      u"ok");
        const std::size_t before = taken(*link).size();
        EXPECT_EQ(sim.execute(QStringLiteral("swipe %1 %2 00 ").arg(bus).arg(unit) + card), u"ok");
        Swipe seen;
        EXPECT_TRUE(gv::test::waitFor([&] {
            const auto& all = taken(*link);
            for (std::size_t i = before; i < all.size(); ++i)
                if (all[i].cardNo.str() == card && all[i].code.str().startsWith(u'C')) {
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

}  // namespace gv::download::test
