/*
 * Folds a day's swipes into in and out minutes under one of two capture modes. captureSwipes
 * applies each readable swipe in order and remembers the shift of the last one that changed
 * anything.
 */
#include "attendance/SwipeCapture.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

bool applySwipe(CaptureMode mode, QStringView transCode, int t, CapturedTimes& times)
{
    const bool entry = transCode == ValidEntryCode;
    const bool exit = transCode == ValidExitCode;
    if (mode == CaptureMode::InReaderOnly) {
        if (!entry)
            return false;
        if (times.in == NoTime) {
            times.in = t;
        } else if (times.out != NoTime) {
            if (times.in > t)
                times.in = t;
            else if (times.out < t)
                times.out = t;
            else
                return false;
        } else if (t < times.in) {
            // An earlier second swipe swaps roles, and the first swipe becomes the out time.
            times.out = times.in;
            times.in = t;
        } else {
            times.out = t;
        }
        return true;
    }
    if (entry && (times.in == NoTime || times.in > t)) {
        times.in = t;
        return true;
    }
    if (exit && (times.out == NoTime || times.out < t)) {
        times.out = t;
        return true;
    }
    return false;
}

DayCapture captureSwipes(CaptureMode mode, CapturedTimes start, std::span<const Swipe> swipes)
{
    DayCapture capture;
    capture.times = start;
    for (const Swipe& swipe : swipes) {
        const std::optional<int> t = parseTime(swipe.TTIME);
        if (!t)
            continue;
        if (applySwipe(mode, swipe.TRANS_CODE, *t, capture.times)) {
            capture.changed = true;
            capture.shift = swipe.SHIFT;
        }
    }
    return capture;
}

}  // namespace gv::attendance
