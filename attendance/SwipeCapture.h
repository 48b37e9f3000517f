#pragma once

#include "attendance/Calendar.h"

#include <QString>
#include <QStringView>

#include <span>

namespace gv::attendance {

// Transaction codes that count for attendance.
inline const QString ValidEntryCode = QStringLiteral("C0");
inline const QString ValidExitCode = QStringLiteral("Ci");

// One card holder's in and out times of a day, minutes since midnight, 0 = none.
struct CapturedTimes {
    int in = 0;
    int out = 0;
};

// Folds one swipe at time t (minutes) into the times. Returns true when the
// rules assigned in or out (also when the value stays the same), which makes
// the day be evaluated again.
bool applySwipe(CaptureMode mode, QStringView transCode, int t, CapturedTimes& times);

// A record of a daily transaction file, as far as attendance reads it.
struct Swipe {
    QString TRANS_CODE;
    QString TTIME;  // "HH:MM:SS"
    QString SHIFT;  // the card holder's shift when the swipe was logged
};

struct DayCapture {
    CapturedTimes times;
    bool changed = false;
    QString shift;  // SHIFT of the last swipe that changed the times
};

// Folds one card holder's swipes of one day, in stored order, into the times
// the day row holds already. Swipes whose time is unreadable are passed over.
DayCapture captureSwipes(CaptureMode mode, CapturedTimes start, std::span<const Swipe> swipes);

}  // namespace gv::attendance
