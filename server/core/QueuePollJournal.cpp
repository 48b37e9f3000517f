/*
 * Keeps poll replies in the store queue's journal as groups, each noted with a unit key and that
 * unit's next sequence number. At start it reads those notes back, so each unit resumes where its
 * last committed reply ended.
 */
#include "server/core/QueuePollJournal.h"

#include <QList>

namespace gv::core {

bool QueuePollJournal::commitReply(int bus, int unit, std::int32_t nextSequence)
{
    // The note is the number as decimal text: 42 is stored as "42".
    return m_queue.commitGroup(unitKey(bus, unit), QByteArray::number(nextSequence));
}

QByteArray QueuePollJournal::unitKey(int bus, int unit)
{
    // Both fields are zero-padded to two digits: bus 3, unit 7 gives "unit 03 07".
    return QStringLiteral("unit %1 %2").arg(bus, 2, 10, QLatin1Char('0')).arg(unit, 2, 10, QLatin1Char('0')).toLatin1();
}

std::map<std::pair<int, int>, std::int32_t> QueuePollJournal::resumeSequences(
    const std::map<QByteArray, QByteArray>& notes)
{
    std::map<std::pair<int, int>, std::int32_t> out;
    for (const auto& [key, value] : notes) {
        const QList<QByteArray> parts = key.split(' ');
        if (parts.size() != 3 || parts[0] != "unit")
            continue;
        bool busOk = false, unitOk = false, nextOk = false;
        const int bus = parts[1].toInt(&busOk);
        const int unit = parts[2].toInt(&unitOk);
        const int next = value.toInt(&nextOk);
        // Only keys in the exact form unitKey writes are kept. So "unit 3 7", a key with extra
        // parts, or a non-numeric note is skipped.
        if (busOk && unitOk && nextOk && unitKey(bus, unit) == key)
            out[{bus, unit}] = next;
    }
    return out;
}

}  // namespace gv::core
