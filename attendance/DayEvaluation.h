#pragma once

#include "attendance/ShiftLookup.h"

#include <QString>

namespace gv::attendance {

// 1-based positions of the `STATUS` flag string.
enum StatusFlag {
    EarlyIn = 1,
    EarlyOut = 2,
    LateIn = 3,
    LateOut = 4,
    Incomplete = 5,
    Absent = 6,
    NonWorking = 7,
    Overtime = 8,
    OnLeave = 9,
    Reserved = 10,  // always "0"
};

// Seed `STATUS` values of a new day row; status strings are 10 flags long.
inline const QString NonWorkingStatus = QStringLiteral("0000001000");
inline const QString AbsentStatus = QStringLiteral("0000010000");
inline constexpr int StatusLength = 10;

bool statusFlag(const QString& status, StatusFlag flag);
// Sets a flag, padding the status with "0" to at least 10 characters.
void setStatusFlag(QString& status, StatusFlag flag, bool on);

// `STATSTR` texts.
namespace statstr {
inline const QString NonWorkingDay = QStringLiteral("Non-Working day");
inline const QString Absent = QStringLiteral("Absent");
inline const QString OnLeave = QStringLiteral("On-Leave");
inline const QString Incomplete = QStringLiteral("I/Complete");
inline const QString EarlyIn = QStringLiteral("Early In");
inline const QString LateIn = QStringLiteral("Late In");
inline const QString EarlyOut = QStringLiteral("Early Out");
inline const QString LateOut = QStringLiteral("Late Out");
inline const QString Good = QStringLiteral("(Good)");
inline const QString Overtime = QStringLiteral("+OT");
}  // namespace statstr

struct StatusResult {
    QString STATUS;
    QString STATSTR;
};

// Classifies a day from its in and out times (minutes, 0 = none) and the
// shift's hours. Flags 1-7 are set afresh; flags from position 8 on are kept
// from previousStatus.
StatusResult evaluateStatus(int in, int out, const ShiftDay& shift, const QString& previousStatus);

struct WorkedTime {
    int worked = 0;    // minutes, 0 = none computed
    int overtime = 0;  // minutes, 0 = none
};

// Worked time and overtime of an evaluated day; overtime is only counted on
// an "Early In+Late Out(Good)" day and only when overtimeAllowed.
WorkedTime computeWorkedTime(int in, int out, const ShiftDay& shift, const QString& statStr, bool overtimeAllowed);

// Everything the evaluation of one card holder's day needs; no look-ups.
struct DayInput {
    int in = 0;
    int out = 0;
    ShiftDay shift;
    QString previousStatus;
    bool onLeave = false;          // a leave record exists for the day
    bool overtimeAllowed = true;   // the card holder still exists
};

struct DayOutcome {
    QString STATUS;
    QString STATSTR;
    QString WORKEDH;
    QString OTH;
};

// Status, status text ("+OT" appended on overtime), leave mark, worked time
// and overtime of a day. The overtime flag is recomputed, never carried over.
DayOutcome evaluateDay(const DayInput& input);

}  // namespace gv::attendance
