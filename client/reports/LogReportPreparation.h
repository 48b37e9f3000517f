#pragma once

#include <QDate>
#include <QString>

namespace gv::client::reports {

// What the log lister asks of the link to the server.
class IReportPrepareLink {
public:
    virtual ~IReportPrepareLink() = default;
    // Sends "SPT" with the data, without waiting.
    virtual void sendPrepare(const QString& data) = 0;
    virtual bool isReportReady() const = 0;
    virtual void clearReportReady() = 0;
};

// The "&Prepare" round of the log lister, driven by a timer: "SPT" goes to
// the server, each tick moves the bar (+2, wrapping) until the report-ready
// signal arrives or the wait times out. The report and the export are
// allowed only after a preparation for the range now chosen has finished.
class TLogReportPreparation {
public:
    enum class State { Idle, Waiting, Ready, TimedOut };
    static constexpr int TickMs = 50;
    static constexpr int DefaultTimeoutMs = 300000;
    static inline const QString TimeoutText =
        QStringLiteral("The server did not finish preparing the log report in time. Please try again.");

    explicit TLogReportPreparation(IReportPrepareLink& link, int timeoutMs = DefaultTimeoutMs)
        : m_link(link), m_timeoutMs(timeoutMs)
    {
    }

    void start(const QDate& from, const QDate& to);
    // One timer tick while waiting; the state after it.
    State tick();
    // Any change of dates or times: the prepared table no longer matches.
    void rangeChanged();

    State state() const { return m_state; }
    bool waiting() const { return m_state == State::Waiting; }
    bool canReport() const { return m_state == State::Ready && m_current; }
    int progress() const { return m_progress; }  // 0..100

private:
    IReportPrepareLink& m_link;
    int m_timeoutMs;
    State m_state = State::Idle;
    bool m_current = false;
    int m_progress = 0;
    int m_elapsedMs = 0;
};

}  // namespace gv::client::reports
