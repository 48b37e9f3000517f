#pragma once

#include "common/Clock.h"

#include <QString>
#include <functional>

namespace gv {

// A plain-text debug log such as "ERROR.LOG": a three-line header when the
// file is created, then one line per entry, "dd/mm/yyyy hh:nn:ss", six blanks,
// the message, CR LF. Safe to call from any thread.
class TDebugLog {
public:
    using ErrorHandler = std::function<void(const QString& title, const QString& message)>;

    // onIoError is told when the file cannot be written (the window shows it
    // as an error box): once, until a write to the file succeeds again, for
    // all logs of the file together. It may be called on any thread.
    explicit TDebugLog(QString path, const IClock& clock = SystemClock::instance(), ErrorHandler onIoError = {});

    bool append(const QString& message) const;
    const QString& fileName() const { return m_path; }

    static const char* const IoErrorTitle;
    static const char* const IoErrorMessage;

private:
    QString m_path;
    const IClock& m_clock;
    ErrorHandler m_onIoError;
};

}  // namespace gv
