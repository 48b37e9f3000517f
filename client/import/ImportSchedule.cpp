/*
 * Runs one import group's schedule and manual imports through TAutoImport and keeps the result
 * lines for the window. The busy flag, set by the BusyMark guard, keeps a tick and a manual import
 * from overlapping. m_lastRun limits a scheduled run to once per minute. Every change of the lines
 * is followed by a call to the listener, when one is set.
 */
#include "client/import/ImportSchedule.h"

#include "common/Clock.h"
#include "common/MessageBoxes.h"

#include <QFileInfo>

namespace gv::client::import {

namespace {

// Clears the busy mark however the import ends.
class BusyMark {
public:
    explicit BusyMark(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyMark() { m_busy = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    bool& m_busy;
};

}  // namespace

ImportGroup::ImportGroup(ImportKind kind, const ImportSettings& settings, TAutoImport& import, IMessageBoxes& boxes,
                         const IClock& clock)
    : m_kind(kind), m_settings(settings), m_import(import), m_boxes(boxes), m_clock(clock),
      m_setting(settings.read(kind))
{
}

QString ImportGroup::groupText() const
{
    return m_kind == ImportKind::CardUser ? QStringLiteral("Card User") : QStringLiteral("Leave");
}

QString ImportGroup::stamp() const
{
    return m_clock.now().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString ImportGroup::scheduledText(ImportKind kind)
{
    return kind == ImportKind::CardUser ? QStringLiteral("Auto Import User Table is scheduled to run.")
                                        : QStringLiteral("Auto Import Leave Table is scheduled to run.");
}

bool ImportGroup::set(int hour, int minute, const QString& path)
{
    ImportSetting s;
    // Out-of-range times are clamped, not refused; 25:70 is stored as 23:59.
    s.hour = qBound(0, hour, 23);
    s.minute = qBound(0, minute, 59);
    s.path = path;
    if (!m_settings.write(m_kind, s)) {
        m_boxes.error(TAutoImport::Title, QStringLiteral("Cannot write ") + m_settings.filePath());
        return false;
    }
    // The kept setting changes only after the write has succeeded.
    m_setting = s;
    m_boxes.notice(TAutoImport::Title, scheduledText(m_kind));
    return true;
}

bool ImportGroup::tick()
{
    if (m_busy)
        return false;
    const QDateTime now = m_clock.now();
    // The time is read afresh on each tick, so a change to Import.ini made elsewhere is followed.
    // The path used for the import is the freshly read one as well.
    const ImportSetting s = m_settings.read(m_kind);
    m_setting.hour = s.hour;
    m_setting.minute = s.minute;
    const int minuteNow = now.time().hour() * 60 + now.time().minute();
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    // Runs only when the scheduled minute of the day equals the current one and that minute has
    // not run yet, so a second tick inside the same minute does nothing.
    if (s.minuteOfDay() - minuteNow != 0 || m_lastRun == minute)
        return false;
    const BusyMark busy(m_busy);
    m_lastRun = minute;
    // The lines are replaced with the start line and shown before the import, so the window shows
    // the run while it is in progress.
    m_lines.clear();
    m_lines << QStringLiteral("Executing Auto-Import %1 Table ").arg(groupText()) + stamp();
    if (m_linesChanged)
        m_linesChanged();
    const ImportResult r = m_import.importFile(m_kind, TAutoImport::dailyFile(m_kind, s.path, now.date()));
    m_lines << r.lines;
    m_lines << (r.ok ? QStringLiteral("Auto-Import %1 Table Completed ").arg(groupText()) + stamp()
                     : QStringLiteral("Auto-Import %1 Table failed").arg(groupText()));
    if (m_linesChanged)
        m_linesChanged();
    return true;
}

void ImportGroup::manualImport(const QString& file)
{
    // A manual import while the group is busy is ignored without a message.
    if (file.isEmpty() || m_busy)
        return;
    // The suffix is compared case-insensitively, so "TXT" passes.
    if (QFileInfo(file).suffix().toLower() != u"txt") {
        m_boxes.error(TAutoImport::Title, WrongTypeText);
        return;
    }
    ImportResult r;
    {
        // The scope ends before the lines are updated, so busy() is already false when the
        // listener runs.
        const BusyMark busy(m_busy);
        r = m_import.importFile(m_kind, file);
    }
    m_lines = r.lines;
    m_lines << (r.ok ? QStringLiteral("Manual Import %1 Table Completed ").arg(groupText()) + stamp()
                     : QStringLiteral("Manual Import %1 Table Failed ").arg(groupText()));
    if (m_linesChanged)
        m_linesChanged();
    // Only a wholly successful card-user import shows the box asking for card numbers, since new
    // people are given temporary ones.
    if (r.ok && m_kind == ImportKind::CardUser)
        m_boxes.notice(TAutoImport::Title, ImportCompletedText, KeyInCardText);
}

}  // namespace gv::client::import
