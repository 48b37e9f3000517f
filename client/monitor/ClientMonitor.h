#pragma once

#include "client/monitor/MonitorInterfaces.h"
#include "common/Beeper.h"
#include "common/Clock.h"
#include "common/model/Addressing.h"
#include "common/model/TransCodes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>

namespace gv::client {

enum class RowColour { Lime, Aqua, Red, Navy };

struct MonitorRow {
    QStringList cells;
    RowColour colour = RowColour::Lime;
};

// Door alarm marks of the client: 4 buses x 16 units x 20 doors. They are
// the monitor's own, so a refill of the link's name tables leaves them be.
class DoorAlarmMarks {
public:
    static constexpr int Doors = 20;
    static bool valid(int bus, int unit, int door)
    {
        return bus >= 0 && bus < model::BusCount && unit >= 0 && unit < model::UnitsPerBus && door >= 0 &&
               door < Doors;
    }
    void set(int bus, int unit, int door, bool on);
    bool at(int bus, int unit, int door) const;
    void clearAll();

private:
    std::array<bool, std::size_t(model::BusCount* model::UnitsPerBus* Doors)> m_marks{};
};

// The client's live monitor (the logic of TGardovaMainForm): drains the link
// every 500 ms into the online, alarm and command lists, marks door alarms
// and controllers down, keeps the alarm pending until "ST" comes back,
// drives the beeper and the alarm panel, watches the database and the
// server's drop, and offers card swipes to the online photo. Main thread only.
class TClientMonitor {
public:
    static constexpr int OnlineRows = 200;
    static constexpr int AlarmRows = 50;
    static constexpr int FeedbackRows = 200;
    static constexpr int ExceptionRows = 200;
    static constexpr int WatchdogStart = 3;
    static constexpr int AcknowledgePauseMs = 500;

    static inline const QString DroppedText = QStringLiteral("Client connection terminated by Server application");
    static inline const QString ConnectionLostText = QStringLiteral("Server connection lost. Terminating...");
    static inline const QString DatabaseLostText = QStringLiteral("Database Connection Lost !");

    TClientMonitor(IMonitorLink& link, IMonitorTables& tables, IToneOutput& tones,
                   const IClock& clock = SystemClock::instance());

    void setTranslator(MonitorTranslator tr) { m_tr = std::move(tr); }
    void setView(IMonitorView* view) { m_view = view ? view : &m_noView; }
    // The timers do nothing until the first log-in has finished and while tables load.
    // Running also lets the link's poll thread fetch.
    void setRunning(bool running);
    void setLoading(bool loading) { m_loading = loading; }
    bool running() const { return m_running; }

    // The 500 ms timer: every waiting record, then the end of the batch.
    // Not re-entered; returns the records handled.
    int drainTimerTick();
    void processRecord(const model::TOnlineTrans& t);

    // The 1000 ms timer: the server's drop or a lost link, then the beeper.
    void beeperTimerTick();
    // 0..3: "Normal", "15 Mins", "10 Secs", "No Sound".
    void setBeeperMode(int mode) { m_beeper.setMode(mode); }
    int beeperMode() const { return m_beeper.mode(); }
    const TBeeper::Tick& lastBeeperTick() const { return m_lastTick; }

    // F8: speaker off; while an alarm is pending the panel goes back to
    // normal and "SAK" goes out. The pending flag clears only when the "ST"
    // record arrives. Ignored within 500 ms of the last one; true when sent.
    bool acknowledge();

    // The clock tick: the clock text, and the database watchdog.
    void clockTick();
    QString clockText() const { return m_clockText; }
    int watchdog() const { return m_watchdog; }

    // Refills the link's controller and door name tables from the database.
    void refillStatusTables();

    bool alarmPending() const { return m_alarmPending; }
    bool alarmTitleRed() const { return m_alarmTitleRed; }
    const std::deque<model::TOnlineTrans>& onlineList() const { return m_online; }
    const std::deque<model::TOnlineTrans>& alarmList() const { return m_alarms; }
    const std::deque<model::TOnlineTrans>& feedbackList() const { return m_feedback; }
    const std::deque<model::TOnlineTrans>& exceptionList() const { return m_exceptions; }
    // Row of the online list that is current (the newest), -1 when empty.
    int currentOnlineRow() const { return m_online.empty() ? -1 : int(m_online.size()) - 1; }
    const QString& lastTransactionText() const { return m_lastText; }
    RowColour lastTransactionColour() const { return m_lastColour; }
    const DoorAlarmMarks& doorAlarms() const { return m_doorAlarms; }

    // Rows of the lists as the pages show them.
    std::vector<MonitorRow> onlineRows() const;
    std::vector<MonitorRow> alarmRows() const;
    std::vector<MonitorRow> feedbackRows() const;
    std::vector<MonitorRow> exceptionRows() const;
    std::vector<MonitorRow> doorRows(const std::vector<DoorListEntry>& doors) const;
    std::vector<MonitorRow> controllerRows(const std::vector<ControllerListEntry>& controllers) const;

    // The card-user pages: rows, headers and the total line.
    static std::vector<MonitorRow> cardUserRows(CardUserList list, const std::vector<CardUserEntry>& users,
                                                const MonitorTranslator& tr = {});
    static QStringList cardUserHeaders(CardUserList list);
    static QString cardUserTotal(CardUserList list, int count, const MonitorTranslator& tr = {});

    // The beeper box: the mode goes to the beeper and to "GVMSodbc.ini"
    // (section "Beeper"); the message to show, empty for modes that make sound.
    QStringList chooseBeeperMode(int mode, const QString& programFolder);
    static inline const QString NoSoundLine1 = QStringLiteral("Warning! PC speaker will not be turned on");
    static inline const QString NoSoundLine2 = QStringLiteral("whenever any alarm occurs!");

    static QStringList eventHeaders();
    static QStringList doorHeaders();
    static QStringList controllerHeaders();
    static const std::vector<int>& eventWidths();
    static const std::vector<int>& doorWidths();
    static const std::vector<int>& controllerWidths();

    // "Free Space : " and the value in megabytes, or gigabytes above 1024 MB.
    static QString freeSpaceText(qint64 bytes, const MonitorTranslator& tr = {});
    // "ddd dd/mm/yyyy hh:mm:ss AM/PM".
    static QString clockTextOf(const QDateTime& t);
    // Whether a record's card goes to the online photo.
    static bool offersPhoto(const model::TOnlineTrans& t);
    // The door of a record's reader, checked against the mark table.
    static std::optional<std::array<int, 3>> doorOf(const model::TOnlineTrans& t);

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    QString describe(const model::TOnlineTrans& t) const;
    QStringList eventCells(const model::TOnlineTrans& t, bool exceptionList) const;
    void markDoor(const model::TOnlineTrans& t, bool on);
    void updateLastTransaction(const model::TOnlineTrans& t, model::AlarmClass cls);
    void afterAlarm();
    std::vector<link::ControllerRow> controllerRowsFromTables();

    IMonitorLink& m_link;
    IMonitorTables& m_tables;
    IToneOutput& m_tones;
    const IClock& m_clock;
    MonitorTranslator m_tr;
    IMonitorView m_noView;
    IMonitorView* m_view = &m_noView;
    TBeeper m_beeper;
    TBeeper::Tick m_lastTick;

    bool m_running = false;
    bool m_loading = false;
    bool m_inDrain = false;
    bool m_inBeeper = false;
    bool m_inAcknowledge = false;
    bool m_inClock = false;
    bool m_ended = false;
    std::optional<std::int64_t> m_lastAcknowledge;
    bool m_alarmPending = false;
    bool m_alarmTitleRed = false;
    int m_watchdog = WatchdogStart;
    QString m_clockText;
    std::deque<model::TOnlineTrans> m_online;
    std::deque<model::TOnlineTrans> m_alarms;
    std::deque<model::TOnlineTrans> m_feedback;
    std::deque<model::TOnlineTrans> m_exceptions;
    QString m_lastText;
    RowColour m_lastColour = RowColour::Navy;
    DoorAlarmMarks m_doorAlarms;
};

}  // namespace gv::client
