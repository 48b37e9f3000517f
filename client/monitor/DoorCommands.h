#pragma once

#include "client/monitor/MonitorInterfaces.h"
#include "common/Clock.h"
#include "download/SendJob.h"

#include <QString>

#include <functional>

namespace gv::client {

// The send-data run that the program names once its window exists; until
// then each job is refused and the operator is told why.
class SendDataHook final : public download::ISendData {
public:
    static inline const QString MissingText =
        QStringLiteral("The send-data window is not available yet in this version.");
    using Run = std::function<bool(const download::SendJob&)>;
    using Refused = std::function<void(const QString& message)>;

    explicit SendDataHook(Refused refused) : m_refused(std::move(refused)) {}
    void setRun(Run run) { m_run = std::move(run); }
    bool run(const download::SendJob& job) override
    {
        if (m_run)
            return m_run(job);
        if (m_refused)
            m_refused(MissingText);
        return false;
    }

private:
    Run m_run;
    Refused m_refused;
};

// Door commands of the door-list popup and of the Download menu: security
// on and off (operations 2 and 3, data "%02d" of the door) and pulse open
// (operation 34, data the character "1" + door), each through the send-data
// window. After a run the popup's buttons stay disabled for a while.
class TDoorCommands {
public:
    static constexpr int SecurityLockMs = 500;
    static constexpr int PulseLockMs = 5000;
    static constexpr int AllDoorsPauseMs = 500;
    static inline const QString MissingDoorText = QStringLiteral("Can not find this door record in the database!");

    enum class Command { SecurityOn, SecurityOff, PulseOpen };

    using Pause = std::function<void(int ms)>;

    TDoorCommands(download::ISendData& sendData, IMonitorTables& tables, const IClock& clock = SystemClock::instance(),
                  Pause pause = {});

    // The job that a command sends for one door; nothing when the door
    // number is not a door.
    static std::optional<download::SendJob> jobFor(Command c, const DoorListEntry& door);
    // The popup's title: "Door [name]".
    static QString popupTitle(const QString& doorName, const MonitorTranslator& tr = {});

    // One door: T_SEC first for security commands, then the send-data run.
    // False when the door could not be sent (bad numbers, run cancelled).
    bool run(Command c, const DoorListEntry& door);
    // Security on or off for every door, in turn, with a pause between.
    int runAll(Command c, const std::vector<DoorListEntry>& doors);

    // Whether the popup's buttons of this command may be pressed now (the
    // menu right is the caller's).
    bool available(Command c) const;

private:
    download::ISendData& m_send;
    IMonitorTables& m_tables;
    const IClock& m_clock;
    Pause m_pause;
    bool m_running = false;
    std::int64_t m_securityFreeAt = 0;
    std::int64_t m_pulseFreeAt = 0;
};

}  // namespace gv::client
