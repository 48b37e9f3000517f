/*
 * Accepts an optional case-insensitive "COM" prefix, then an integer 1..ComPortCount; anything
 * else yields none.
 */
#include "server/core/CoreConfig.h"

namespace gv::core {

std::optional<int> comNumber(const QString& port)
{
    QString t = port.trimmed();
    if (t.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        t = t.mid(3);
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1 || n > proto::ComPortCount)
        return std::nullopt;
    return n;
}

}  // namespace gv::core
