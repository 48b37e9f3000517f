#include "common/DebugLog.h"

#include "common/FileModes.h"
#include "common/Win1252.h"

#include <QFile>
#include <mutex>

namespace gv {

namespace {
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
}  // namespace

const char* const TDebugLog::IoErrorTitle = "Gardova Server";
const char* const TDebugLog::IoErrorMessage =
    "MsgToFile : File I/O error. Failed to print the message to file for debugging !";

TDebugLog::TDebugLog(QString path, const IClock& clock, ErrorHandler onIoError)
    : m_path(std::move(path)), m_clock(clock), m_onIoError(std::move(onIoError))
{
}

bool TDebugLog::Append(const QString& message) const
{
    QByteArray out;
    const QString stamp = m_clock.now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    bool ok;
    {
        std::lock_guard lock(logMutex());
        QFile f(m_path);
        const bool isNew = !f.exists() || f.size() == 0;
        if (isNew)
            out = "** Debug Log File **\r\n"
                  "Date                     Message\r\n"
                  "----                     -------\r\n";
        out += win1252::encode(stamp + QStringLiteral("      ") + message) + "\r\n";
        ok = f.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile) && f.write(out) == out.size();
        if (ok)
            ok = f.flush();
    }
    if (!ok && m_onIoError)
        m_onIoError(QString::fromLatin1(IoErrorTitle), QString::fromLatin1(IoErrorMessage));
    return ok;
}

}  // namespace gv
