/*
 * Tests captureSwipes, which folds a day's reader records into in and out minutes, starting from
 * the times the row already holds. It reports whether anything changed and, as these cases show,
 * the shift field of the swipe that made the last change. In InReaderOnly mode only "C0" records
 * count, and the earliest and latest widen one span. In InAndOutReader mode "C0" gives the
 * earliest entry and "Ci" the latest exit, each on its own. A time of 0 prints as "00:00" and
 * stands for unset.
 */
#include "attendance/AttendanceFormats.h"
#include "attendance/SwipeCapture.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gv::attendance;

namespace {

// The expected in and out as printed, the changed flag, and the shift field.
struct Expected { const char* in; const char* out; bool changed; const char* shift; };

void expectCapture(CaptureMode mode, const std::vector<Swipe>& swipes, const Expected& e)
{
    // Each case starts from empty times, so every readable swipe can set something.
    const DayCapture c = captureSwipes(mode, {}, swipes);
    EXPECT_EQ(formatTime(c.times.in), e.in);
    EXPECT_EQ(formatTime(c.times.out), e.out);
    EXPECT_EQ(c.changed, e.changed);
    EXPECT_EQ(c.shift, e.shift);
}

}  // namespace

TEST(SwipeCapture, InReaderOnly)
{
    struct Case { const char* name; std::vector<Swipe> swipes; Expected expected; };
    // Seconds are dropped, so a second swipe in the same minute still sets out to 09:10 and counts
    // as a change. A swipe inside the current span changes neither time nor shift. Other codes and
    // unreadable times leave changed false.
    const Case cases[] = {
        {"one swipe", {{"C0", "09:10:05", "A"}}, {"09:10", "00:00", true, "A"}},
        {"earlier second swipe swaps", {{"C0", "09:10:00", "A"}, {"C0", "08:55:00", "B"}}, {"08:55", "09:10", true, "B"}},
        {"exit records do not count", {{"Ci", "08:00:00", "A"}, {"C0", "09:00:00", "B"}, {"Ci", "18:00:00", "C"}},
         {"09:00", "00:00", true, "B"}},
        {"same minute twice", {{"C0", "09:10:00", "A"}, {"C0", "09:10:30", "B"}}, {"09:10", "09:10", true, "B"}},
        {"swipe inside the span changes nothing", {{"C0", "08:00:00", "A"}, {"C0", "17:00:00", "B"}, {"C0", "12:00:00", "C"}},
         {"08:00", "17:00", true, "B"}},
        {"other codes", {{"C1", "08:00:00", "A"}, {"Ca", "09:00:00", "A"}}, {"00:00", "00:00", false, ""}},
        {"unreadable time", {{"C0", "xx:yy:zz", "A"}, {"C0", "", "A"}}, {"00:00", "00:00", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCapture(CaptureMode::InReaderOnly, c.swipes, c.expected);
    }
}

TEST(SwipeCapture, InReaderOnlyGivesFirstAndLastWhateverTheOrder)
{
    std::vector<const char*> times = {"08:55:00", "09:10:00", "17:30:00"};
    // Starting from the sorted order, next_permutation visits all six orders, and each must give
    // the same earliest in and latest out.
    do {
        std::vector<Swipe> swipes;
        for (const char* time : times)
            swipes.push_back({"C0", time, ""});
        const DayCapture c = captureSwipes(CaptureMode::InReaderOnly, {}, swipes);
        EXPECT_EQ(formatTime(c.times.in), "08:55") << times[0] << " " << times[1] << " " << times[2];
        EXPECT_EQ(formatTime(c.times.out), "17:30") << times[0] << " " << times[1] << " " << times[2];
    } while (std::next_permutation(times.begin(), times.end(),
                                   [](const char* a, const char* b) { return std::string(a) < b; }));
}

TEST(SwipeCapture, InAndOutReader)
{
    struct Case { const char* name; std::vector<Swipe> swipes; Expected expected; };
    // Entries and exits are taken on their own: an exit at 07:00 stays as out even though the
    // entry at 08:00 is later.
    const Case cases[] = {
        {"earliest entry, latest exit",
         {{"C0", "09:10:00", "A"}, {"C0", "08:55:00", "B"}, {"Ci", "12:00:00", "C"}, {"Ci", "17:30:00", "D"},
          {"Ci", "13:00:00", "E"}},
         {"08:55", "17:30", true, "D"}},
        {"exits only", {{"Ci", "17:30:00", "A"}}, {"00:00", "17:30", true, "A"}},
        {"entries only", {{"C0", "08:00:00", "A"}, {"C0", "17:00:00", "B"}}, {"08:00", "00:00", true, "A"}},
        {"exit before entry", {{"Ci", "07:00:00", "A"}, {"C0", "08:00:00", "B"}}, {"08:00", "07:00", true, "B"}},
        {"other codes", {{"C3", "08:00:00", "A"}}, {"00:00", "00:00", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCapture(CaptureMode::InAndOutReader, c.swipes, c.expected);
    }
}

TEST(SwipeCapture, ContinuesFromTheRowsTimes)
{
    const std::vector<Swipe> swipes = {{"C0", "08:40:00", "A"}};
    // The row already spans 08:30–17:00, which is 510–1020, so 08:40 changes nothing. A later
    // "18:00" without seconds is read and widens out to 1080.
    const DayCapture c = captureSwipes(CaptureMode::InReaderOnly, {510, 1020}, swipes);
    EXPECT_FALSE(c.changed);
    EXPECT_EQ(c.times.in, 510);
    EXPECT_EQ(c.times.out, 1020);
    const DayCapture later = captureSwipes(CaptureMode::InReaderOnly, {510, 1020}, std::vector<Swipe>{{"C0", "18:00", "A"}});
    EXPECT_TRUE(later.changed);
    EXPECT_EQ(later.times.out, 1080);
}
