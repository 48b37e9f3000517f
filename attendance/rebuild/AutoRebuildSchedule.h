#pragma once

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/model/TransactionLog.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace gv::attendance::rebuild {

class RebuildRequests;

// The daily auto-rebuild: at the time of day kept as "HHMM" under key
// `AutoRebuildTime` of section `RTime` of "Tavrin.ini", a daily rebuild of
// today in mode 1 is requested. The window ("Auto Rebuild") shows label(),
// memo() and the spin boxes; its 60 s timer calls tick().
//
// The rebuild runs when a tick finds that the scheduled time of day was
// reached since the previous tick, at most once a day, so a late or skipped
// timer tick does not lose the day's rebuild.
class AutoRebuildSchedule {
public:
    using Translator = std::function<QString(const QString&)>;

    AutoRebuildSchedule(const QString& iniPath, RebuildRequests& requests, model::ITransactionLog& log,
                        const IClock& clock, Translator tr = {});

    int hour() const { return m_minuteOfDay / 60; }
    int minute() const { return m_minuteOfDay % 60; }

    // "&Save" (and a click on "On Auto Rebuild"): writes "%02d%02d", records
    // "Si" with the user's name. False, with nothing changed, for a time
    // outside 00:00..23:59 or an unwritable INI file.
    bool save(int hour, int minute, const QString& userName);

    // Minutes until the next scheduled time (0..1439; 0 in its minute).
    int minutesLeft() const;
    // "Time left to Auto-Rebuild : 05h 30m"
    QString label() const;
    // The lines of the message memo.
    QStringList memo() const { return m_memo; }

    // The timer tick; true when it requested the rebuild.
    bool tick();

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    static std::optional<int> parseTime(const QString& hhmm);
    static int minuteOf(const QDateTime& t) { return t.time().hour() * 60 + t.time().minute(); }

    TIniFile m_ini;
    RebuildRequests& m_requests;
    model::ITransactionLog& m_log;
    const IClock& m_clock;
    Translator m_tr;
    int m_minuteOfDay = 0;
    QDateTime m_lastTick;
    QDate m_lastRun;
    QStringList m_memo;
};

}  // namespace gv::attendance::rebuild
