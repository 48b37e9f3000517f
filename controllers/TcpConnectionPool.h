#pragma once

#include "controllers/LinkScrambling.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace gv::proto {

// One row of the slot table.
struct TSocketRecord {
    bool inUse = false;         // the slot is assigned to an address
    bool dataReceived = false;  // reply bytes arrived since the last send
    bool connected = false;
    QString address;
};

struct TcpPoolSettings {
    int port = 7110;               // CVPortNo
    int pauseMs = 200;             // CVTimer: pause before every exchange
    int connectWaitMs = 2010;      // 201 rounds of 10 ms
    int replyWaitMs = 1500;        // 75 rounds of 20 ms for the first reply bytes
    std::uint8_t mask = ScrambleMasks::DefaultTcp;
};

// Sixteen client connections to data collectors, one per IP address, with
// the slot table. Not thread-safe: the owner calls it under its exchange lock.
// Reads happen when the owner pumps a slot; everything received is kept as a
// byte stream (frames are not assumed to arrive in one chunk).
class TcpConnectionPool {
public:
    static constexpr int SlotCount = 16;
    static constexpr qsizetype MaxBufferedBytes = 8192;

    explicit TcpConnectionPool(TcpPoolSettings settings);
    ~TcpConnectionPool();
    TcpConnectionPool(const TcpConnectionPool&) = delete;
    TcpConnectionPool& operator=(const TcpConnectionPool&) = delete;

    // Each complete frame (STX..ETX, unscrambled) received on a slot.
    void setFrameObserver(std::function<void(int slot, const QByteArray& frame)> f) { m_onFrame = std::move(f); }

    // Closes every socket and empties the slot table.
    void resetNetwork();
    // Finds or claims the slot of this address and connects it if need be
    // (waiting up to connectWaitMs). The slot, or -1 when sixteen other
    // addresses hold every slot. Takes the CVTimer pause when `pause` is set.
    int connectUnit(const QString& address, bool pause = true);
    // Scrambles and sends; unless wait is false, clears the data-received
    // flag and waits up to replyWaitMs for it to be set again. False when the
    // slot is not connected or the send failed.
    bool sendOnSlot(int slot, QByteArrayView frame, bool wait = true);
    // Reads whatever the socket has (no wait) into the slot's buffer.
    void pump(int slot);
    void pumpAll();
    QByteArray read(int slot, qsizetype max);
    void waitReadable(int slot, int ms);
    void clearReceive(int slot);

    TSocketRecord record(int slot) const { return m_slots.at(slot).rec; }
    int slotOf(const QString& address) const;
    const TcpPoolSettings& settings() const { return m_settings; }

private:
    struct Slot {
        TSocketRecord rec;
        int fd = -1;
        QByteArray buffer;  // unscrambled, unread
        QByteArray frame;   // frame being assembled for the observer
        bool inFrame = false;
    };
    void free(Slot& s);
    bool open(Slot& s);
    void received(int slot, QByteArrayView bytes);

    TcpPoolSettings m_settings;
    std::array<Slot, SlotCount> m_slots;
    std::function<void(int, const QByteArray&)> m_onFrame;
};

}  // namespace gv::proto
