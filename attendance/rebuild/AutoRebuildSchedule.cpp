/*
 * Holds the auto-rebuild time of day in minutes, loaded from and saved to the INI file, and on
 * each timer tick decides whether that moment was passed since the previous tick. The constructor
 * and save() both set m_lastTick to the clock's current time, so a tick fires only for a scheduled
 * moment after that point. m_lastRun keeps the date of the last request so that each day runs at
 * most once. A tick that is due queues a daily request for today and rewrites the memo.
 */
#include "attendance/rebuild/AutoRebuildSchedule.h"

#include "attendance/Calendar.h"
#include "attendance/rebuild/RebuildRequests.h"
#include "attendance/rebuild/RebuildWorker.h"

namespace gv::attendance::rebuild {

namespace {

const QString Section = QStringLiteral("RTime");
const QString Key = QStringLiteral("AutoRebuildTime");
const QString DefaultTime = QStringLiteral("0000");

}  // namespace

AutoRebuildSchedule::AutoRebuildSchedule(const QString& iniPath, RebuildRequests& requests,
                                         model::ITransactionLog& log, const IClock& clock, Translator tr)
    : m_ini(iniPath), m_requests(requests), m_log(log), m_clock(clock), m_tr(std::move(tr))
{
    // A missing or malformed value falls back to 0, which is midnight.
    m_minuteOfDay = parseTime(m_ini.readString(Section, Key, DefaultTime)).value_or(0);
    m_lastTick = m_clock.now();
    m_memo << this->tr(QStringLiteral("Auto-Rebuild Started")) << this->tr(QStringLiteral("Waiting for next Rebuild Time .."));
}

std::optional<int> AutoRebuildSchedule::parseTime(const QString& hhmm)
{
    const QString t = hhmm.trimmed();
    // Exactly four digits are needed: "930" and "09:30" are rejected, while "0930" gives 570.
    if (t.size() != 4)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int h = t.left(2).toInt();
    const int m = t.mid(2).toInt();
    if (h > 23 || m > 59)
        return std::nullopt;
    return h * 60 + m;
}

bool AutoRebuildSchedule::save(int hour, int minute, const QString& userName)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    // Pads each part to two digits: 9 and 5 give "0905".
    const QString text = QStringLiteral("%1%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
    if (!m_ini.writeString(Section, Key, text))
        return false;
    m_minuteOfDay = hour * 60 + minute;
    m_lastTick = m_clock.now();  // a time set to the current minute runs tomorrow
    recordRebuildTransaction(m_log, QStringLiteral("Si"), userName);
    return true;
}

int AutoRebuildSchedule::minutesLeft() const
{
    // The second modulo keeps a negative difference in range. With the time at 01:00 (60) and now
    // at 23:00 (1380), -1320 % 1440 is -1320, plus 1440 is 120, so 120 minutes are left.
    return ((m_minuteOfDay - minuteOf(m_clock.now())) % 1440 + 1440) % 1440;
}

QString AutoRebuildSchedule::label() const
{
    const int left = minutesLeft();
    return tr(QStringLiteral("Time left to Auto-Rebuild :")) + u' ' +
           QStringLiteral("%1h %2m").arg(left / 60, 2, 10, QChar(u'0')).arg(left % 60, 2, 10, QChar(u'0'));
}

bool AutoRebuildSchedule::tick()
{
    const QDateTime now = m_clock.now();
    const QDateTime previous = m_lastTick;
    m_lastTick = now;
    // The latest scheduled moment at or before now.
    QDateTime due(now.date(), QTime(hour(), minute()));
    if (due > now)
        due = due.addDays(-1);
    // previous must lie strictly before due. With due at 06:00, previous at 05:59:30 and now at
    // 06:00:30, it runs; on the next tick previous is 06:00:30, so it does not run again.
    if (!(previous < due) || m_lastRun == due.date() || due > now)
        return false;
    m_lastRun = due.date();

    const QString stamp = now.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    m_memo.clear();
    m_memo << tr(QStringLiteral("Executing Auto-Rebuild")) + u' ' + stamp;
    const QDate today = now.date();
    // Covers the current date, which is a day after due.date() when a late tick falls past
    // midnight.
    m_requests.queueDaily(DailyRequest{DayRange{today, today}, CaptureMode::InAndOutReader});
    m_memo << tr(QStringLiteral("Auto-Rebuild Finished")) + u' ' + stamp;
    return true;
}

}  // namespace gv::attendance::rebuild
