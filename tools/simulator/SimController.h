#pragma once

#include "tools/simulator/SimConfig.h"
#include "tools/simulator/SimFrames.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace gv::sim {

// One event as recorded: the 28 characters it is reported with.
struct SimEvent {
    std::int32_t sequence = 0;
    QByteArray text;
};

// What a controller does to one request.
struct SimAnswer {
    std::optional<QByteArray> reply;  // unscrambled frame STX..ETX; none: stays silent
    int lateMs = 0;                   // wait this long before answering
};

// A simulated controller: its event memory numbered by sequence numbers of
// its model's width, its clock, and every configuration command it was sent.
// Not thread-safe; the simulator serialises access.
class SimController {
public:
    static constexpr std::size_t MemoryCapacity = 20000;

    SimController(int bus, int unit, int model);

    int bus() const { return m_bus; }
    int unit() const { return m_unit; }
    int model() const { return m_model; }
    int sequenceDigits() const { return m_digits; }
    std::int32_t maxSequence() const { return m_max; }

    SimAnswer handle(const SimRequest& request);

    // Records an event at the controller's clock time: reader and code as bytes.
    void recordEvent(int reader, std::uint8_t code, const QString& card);
    // The code a swipe gets from the stored configuration at the controller's
    // clock; "30" (valid) while nothing has been stored or erased, as before
    // configuration was kept.
    std::uint8_t decideSwipe(int reader, const QString& card) const;
    // Decides and records a swipe; returns the code recorded.
    std::uint8_t swipe(int reader, const QString& card);
    // Event generation: a budget of events (-1: no limit). With `saturate`
    // the memory is kept topped up so that every poll returns nine events.
    void setTraffic(double perSecond, std::int64_t limit, bool saturate);
    // Records the events the rate owes for `elapsedMs`.
    void generate(std::int64_t elapsedMs);

    // Faults.
    void setDown(bool down) { m_down = down; }
    bool isDown() const { return m_down; }
    void setLateMs(int ms) { m_lateMs = ms; }
    void setBadChecksums(int n) { m_badChecksums = n; }  // -1: every reply
    void setDrops(int n) { m_drops = n; }                 // -1: every reply

    // Counters and records.
    std::int64_t requests(const QByteArray& command) const;
    std::int64_t generated() const { return m_generated; }
    // Events recorded and not yet confirmed by a poll asking past them.
    std::size_t uncollected() const { return m_memory.size(); }
    // Every event recorded, in order (the 28-character texts).
    const std::vector<QByteArray>& log() const { return m_log; }
    // Data of every configuration command received, by command, in order.
    const std::map<QByteArray, std::vector<QByteArray>>& received() const { return m_received; }
    QDateTime clock() const;
    void setClock(const QDateTime& t);
    // What configuration commands stored.
    const SimConfig& config() const { return m_config; }

private:
    QByteArray pollReply(const QByteArray& data);
    std::int32_t following(std::int32_t seq) const { return seq + 1 >= m_max ? 0 : seq + 1; }
    void topUp();

    const int m_bus, m_unit, m_model;
    int m_digits;
    std::int32_t m_max;
    std::deque<SimEvent> m_memory;
    std::int32_t m_writeSeq = 0;
    std::vector<QByteArray> m_log;
    std::map<QByteArray, std::vector<QByteArray>> m_received;
    std::map<QByteArray, std::int64_t> m_requests;
    SimConfig m_config;
    qint64 m_clockOffsetMs = 0;

    bool m_down = false;
    int m_lateMs = 0;
    int m_badChecksums = 0;
    int m_drops = 0;

    double m_rate = 0;
    double m_owed = 0;
    std::int64_t m_limit = -1;
    bool m_saturate = false;
    std::int64_t m_generated = 0;
    std::uint32_t m_card = 0;
};

}  // namespace gv::sim
