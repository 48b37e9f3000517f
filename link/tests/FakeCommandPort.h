/*
 * Provides a command port for tests whose units answer as scripted. Every exchange returns the
 * single configured outcome and records command plus data. Pending hand-overs are recorded the
 * same way, and the pending reply is whatever the test scripted. Suspend and resume move one
 * shared counter, so a test can wait for it to return to zero.
 */
#pragma once

#include "controllers/CommandPort.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace gv::link::test {

// A command port whose units answer as scripted.
class FakeCommandPort final : public proto::ICommandPort {
public:
    // Answer of isDefined for every bus and unit.
    bool defined = true;
    bool tcp = false;
    // Returned unchanged by every exchange; tests set it before queueing a command.
    proto::ExchangeOutcome outcome;
    std::optional<QByteArray> scriptedPendingReply;
    std::vector<QByteArray> exchanged;  // command + data of every exchange
    std::vector<QByteArray> handedOver;
    // Incremented by suspendPolling and decremented by resumePolling, so balanced calls leave it
    // at 0.
    std::atomic<int> suspended{0};

    bool isDefined(int, int) const override { return defined; }
    bool isOnTcpStream(int, int) const override { return tcp; }
    proto::ExchangeOutcome exchange(int, int, proto::ExchangeRequest request) override
    {
        // The mutex serialises concurrent exchanges so pushes into the vector do not race.
        std::lock_guard lock(m_lock);
        exchanged.push_back(request.command + request.data);
        return outcome;
    }
    void handOverPendingCommand(int, int, const QByteArray& command, const QByteArray& data) override
    {
        std::lock_guard lock(m_lock);
        handedOver.push_back(command + data);
    }
    std::optional<QByteArray> pendingReply() const override { return scriptedPendingReply; }
    void suspendPolling() override { ++suspended; }
    void resumePolling() override { --suspended; }

    // A valid reply echoing the command with the result character at position 6.
    static proto::ExchangeOutcome reply(const char* echo, char result)
    {
        // Assembles a Valid outcome as the byte 0x02, '0', '1', the echoed command, then the
        // result character.
        return {proto::ExchangeResult::Valid, QByteArray("\x02") + "0" + "1" + echo + result};
    }

private:
    std::mutex m_lock;
};

}  // namespace gv::link::test
