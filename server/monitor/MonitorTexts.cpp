/*
 * Formats the status bar clock and the free-disk-space text, and detects jumps of the system time.
 * TTimeChangeWatch keeps the wall time and monotonic tick of its last check and compares how far
 * each has moved since.
 */
#include "server/monitor/MonitorTexts.h"

#include <QLocale>
#include <QStorageInfo>

#include <cstdlib>

namespace gv::server {

QString clockText(const QDateTime& t)
{
    // The C locale keeps day names and AM/PM in English whatever the system locale is.
    return QLocale::c().toString(t, QStringLiteral("ddd dd/MM/yyyy hh:mm:ss AP"));
}

QString diskSpaceText(std::int64_t freeBytes, const Translator& tr)
{
    const auto translate = [&](const char* s) { return tr ? tr(QLatin1String(s)) : QString::fromLatin1(s); };
    double mb = double(freeBytes) / (1024.0 * 1024.0);
    const char* unit = "MegaBytes";
    // An example: 1610612736 bytes is 1536 MB, which is above 1024, so it is shown as "1.50"
    // GigaBytes. Exactly 1024 MB stays in MegaBytes.
    if (mb > 1024.0) {
        mb /= 1024.0;
        unit = "GigaBytes";
    }
    return translate("Free Space") + QStringLiteral(" : ") + QString::asprintf("%-8.2f", mb) + translate(unit);
}

std::optional<std::int64_t> freeDiskBytes(const QString& folder)
{
    const QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady())
        return std::nullopt;
    return info.bytesAvailable();
}

TTimeChangeWatch::TTimeChangeWatch(const IClock& clock, std::int64_t toleranceMs)
    : m_clock(clock), m_tolerance(toleranceMs), m_wall(clock.now()), m_tick(clock.tickMs())
{
}

bool TTimeChangeWatch::check()
{
    const QDateTime wall = m_clock.now();
    const std::int64_t tick = m_clock.tickMs();
    // An example: the wall clock moves 61000 ms while the tick moves 1000 ms, giving a drift of
    // 60000, past the 2000 ms default. The baseline is replaced on every call, so one jump reports
    // once.
    const std::int64_t drift = m_wall.msecsTo(wall) - (tick - m_tick);
    m_wall = wall;
    m_tick = tick;
    return std::llabs(drift) > m_tolerance;
}

}  // namespace gv::server
