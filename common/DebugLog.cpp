/*
 * Appends timestamped lines to a debug log file, with every write in the process serialised
 * through one mutex. A write failure is reported to the handler once per file, until a later write
 * to that file succeeds.
 */
#include "common/DebugLog.h"

#include "common/CodePage.h"
#include "common/FileModes.h"

#include <QFile>

#include <mutex>
#include <set>

namespace gv {

namespace {
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// Files whose last write failed and was reported (under logMutex).
std::set<QString>& failingFiles()
{
    static std::set<QString> files;
    return files;
}
}  // namespace

const char* const TDebugLog::IoErrorTitle = "Gardova Server";
const char* const TDebugLog::IoErrorMessage =
    "MsgToFile : File I/O error. Failed to print the message to file for debugging !";

TDebugLog::TDebugLog(QString path, const IClock& clock, ErrorHandler onIoError)
    : m_path(std::move(path)), m_clock(clock), m_onIoError(std::move(onIoError))
{
}

bool TDebugLog::append(const QString& message) const
{
    QByteArray out;
    const QString stamp = m_clock.now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    bool ok;
    bool report = false;
    {
        std::lock_guard lock(logMutex());
        QFile f(m_path);
        const bool isNew = !f.exists() || f.size() == 0;
        if (isNew)
            out = "** Debug Log File **\r\n"
                  "Date                     Message\r\n"
                  "----                     -------\r\n";
        // Timestamp and message are encoded in the installation's code page; the header lines are
        // ASCII.
        out += codepage::current().encode(stamp + QStringLiteral("      ") + message) + "\r\n";
        ok = f.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile) && f.write(out) == out.size();
        if (ok)
            ok = f.flush();
        if (ok)
            failingFiles().erase(m_path);
        else
            report = failingFiles().insert(m_path).second;
    }
    // The handler runs after the lock is released, so it may log again without deadlock.
    if (report && m_onIoError)
        m_onIoError(QString::fromLatin1(IoErrorTitle), QString::fromLatin1(IoErrorMessage));
    return ok;
}

}  // namespace gv
