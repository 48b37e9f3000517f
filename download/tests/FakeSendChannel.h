#pragma once

#include "controllers/CommandTable.h"
#include "download/SendChannel.h"
#include "testsupport/FakeClock.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <set>

namespace gv::download::test {

// A server that queues what it is given and, for commands of the command
// table, reports "D" then "F" (or "E" for data marked failing). Outcomes
// come out a few at a time, so commands stay unacknowledged for a while.
class FakeSendChannel final : public ISendChannel {
public:
    explicit FakeSendChannel(gv::test::FakeClock& clock) : clock(clock) {}

    QueueAnswer queueAwaited(int bus, int unit, const QString& command, const QString& data) override
    {
        ++asked;
        if (onAsk)
            onAsk(asked);
        QueueAnswer a = QueueAnswer::Queued;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        const proto::CommandEntry* e = proto::findCommand(command, data);
        const OwnOutcome base{0, e ? e->letter : char(0), bus, unit, e ? proto::commandDetail(*e, data) : QString()};
        if (a == QueueAnswer::Refused && e)
            refusalOutcomes.push_back({'E', base.letter, bus, unit, base.detail});
        if (a != QueueAnswer::Queued)
            return a;
        log << QStringLiteral("%1-%2 %3 %4").arg(bus).arg(unit).arg(command, data);
        if (e) {
            OwnOutcome d = base, end = base;
            d.kind = 'D';
            end.kind = failing.contains(data) ? 'E' : 'F';
            executed.push_back(d);
            executed.push_back(end);
            ++withOutcome;
            maxInFlight = std::max(maxInFlight, withOutcome - closed);
        }
        return a;
    }
    void queuePaced(int bus, int unit, const QString& command, const QString& data) override
    {
        log << QStringLiteral("%1-%2 %3 %4").arg(bus).arg(unit).arg(command, data);
        clock.advanceMs(500);
    }
    void sendServerCommand(const QString& code) override { log << code; }
    void beginOutcomes() override { ++watches; }
    void endOutcomes() override { --watches; }
    std::vector<OwnOutcome> takeOutcomes(int waitMs) override
    {
        std::vector<OwnOutcome> out;
        // A refusal's "E" comes out before anything else.
        for (; !refusalOutcomes.empty(); refusalOutcomes.pop_front())
            out.push_back(refusalOutcomes.front());
        for (int i = 0; i < perTake * 2 && !executed.empty(); ++i) {
            out.push_back(executed.front());
            if (executed.front().kind != 'D')
                ++closed;
            executed.pop_front();
        }
        if (out.empty())
            clock.advanceMs(waitMs);
        return out;
    }
    bool controllerUp(int bus, int unit) override { return up.contains({bus, unit}); }
    void pause(int ms) override
    {
        pausedMs += ms;
        clock.advanceMs(ms);
    }

    gv::test::FakeClock& clock;
    QStringList log;
    std::deque<QueueAnswer> answers;  // then "1" for ever
    std::set<QString> failing;        // data whose command fails
    std::set<std::pair<int, int>> up;
    std::function<void(int)> onAsk;
    std::deque<OwnOutcome> executed, refusalOutcomes;
    int pausedMs = 0;
    int perTake = 1;  // commands whose outcomes one take delivers
    int asked = 0, withOutcome = 0, closed = 0, maxInFlight = 0, watches = 0;
};

}  // namespace gv::download::test
