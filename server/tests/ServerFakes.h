/*
 * Test doubles for the server's interfaces. Most of them record the calls they get in public
 * fields that a test reads afterwards, and a few return values that a test sets beforehand.
 * FakeLog notes whether an add happens while its builder lock is held. FakeStarter can be told to
 * fail, and FakeDrain always succeeds. The global PrintTo overload is the one gtest finds for
 * QString, so a failed comparison prints the text between quotes.
 */
#pragma once

#include "server/ServerInterfaces.h"

#include <QStringList>

#include <ostream>

#include <functional>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace gv::server::test {

// connected is what connectedClientCount reports, and disconnected keeps each slot in call order.
struct FakeClients final : IClientManager {
    QStringList published;
    bool restricted = false;
    int connected = 0;
    std::vector<int> disconnected;
    int disconnectAllCalls = 0;

    void publishToAllClients(const QString& text) override { published << text; }
    void setConnectionsRestricted(bool on) override { restricted = on; }
    int connectedClientCount() const override { return connected; }
    void disconnectClient(int slot) override { disconnected.push_back(slot); }
    void disconnectAllClients() override { ++disconnectAllCalls; }
};

struct FakeReloader final : IConfigReloader {
    int controllers = 0;
    int doors = 0;
    void reloadControllers() override { ++controllers; }
    void reloadDoors() override { ++doors; }
};

struct FakeTones final : IToneOutput {
    std::vector<int> tones;  // frequency of each tone
    int systemBeeps = 0;
    int speakerOffs = 0;
    // Only the frequency is kept; the second argument is ignored.
    void tone(int hz, int) override { tones.push_back(hz); }
    void systemBeep() override { ++systemBeeps; }
    void speakerOff() override { ++speakerOffs; }
};

// Records every event; the builder lock is a real mutex whose state a test can observe.
struct FakeLog final : ITransactionLog {
    std::vector<model::TransInput> added;
    int lockedRuns = 0;
    bool addedWhileLocked = false;
    std::function<void()> stillLocked;  // runs after fn, before the lock is let go

    void add(const model::TransInput& in) override
    {
        // Once set, addedWhileLocked stays true, so a single add made under the lock shows in the
        // result.
        addedWhileLocked = addedWhileLocked || m_locked;
        added.push_back(in);
    }
    // stillLocked runs after fn but before m_locked is cleared, so an add made from it still
    // counts as made while locked.
    void withBuilderLocked(const std::function<void()>& fn) override
    {
        m_locked = true;
        ++lockedRuns;
        fn();
        if (stillLocked)
            stillLocked();
        m_locked = false;
    }
    // The codes added, in order.
    QStringList codes() const
    {
        QStringList out;
        for (const auto& in : added)
            out << in.code;
        return out;
    }

private:
    bool m_locked = false;
};

struct FakePolling final : IPolling {
    bool enabled = true;
    bool started = true;
    void setPollingEnabled(bool on) override { enabled = on; }
    void setPollingStarted(bool on) override { started = on; }
};

struct FakeRebuild final : IRebuildStatus {
    bool busy = false;
    bool rebuildBusy() const override { return busy; }
};

struct FakeStarter final : IProcessStarter {
    QStringList started;
    bool fail = false;
    // When fail is set, error gets a message naming the program if a pointer is given, and nothing
    // is recorded. Otherwise the program is appended to started. The arguments are ignored.
    bool startDetached(const QString& program, const QString&, QString* error) override
    {
        if (fail) {
            if (error)
                *error = QStringLiteral("cannot start ") + program;
            return false;
        }
        started << program;
        return true;
    }
};

struct FakeDrain final : IStoreDrain {
    int drains = 0;
    // Counts each call and reports success every time.
    bool drain() override
    {
        ++drains;
        return true;
    }
};

}  // namespace gv::server::test
