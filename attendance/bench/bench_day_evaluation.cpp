// Cost of the attendance rules for one day of a large installation.
#include "attendance/DayRowUpdates.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace gv::attendance;

namespace {

// 31 shifts: the "Default" seed, then Shift0 to Shift29.
ShiftTable makeShifts()
{
    std::vector<ShiftRow> rows{defaultShiftSeed()};
    for (int i = 0; i < 30; ++i)
        rows.push_back(newShiftRow(QStringLiteral("Shift%1").arg(i)));
    return ShiftTable(std::move(rows));
}

// Times only evaluateDay on one prepared input, so the shift lookup runs once outside the loop.
void BM_EvaluateDay(benchmark::State& state)
{
    DayInput input;
    // Minutes since midnight: 8 * 60 + 30 = 510, and 18 * 60 = 1080 for the out time.
    input.in = 8 * 60 + 30;
    input.out = 18 * 60;
    input.shift = ShiftTable({defaultShiftSeed()}).dayFor("Default", QDate(2004, 3, 1), HolidayLists());
    input.previousStatus = AbsentStatus;
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateDay(input));
}
BENCHMARK(BM_EvaluateDay);

// One day of 10,000 card holders: create the rows, fold four swipes each and
// evaluate, then the closing pass.
void BM_DayOfTenThousandCardHolders(benchmark::State& state)
{
    const ShiftTable shifts = makeShifts();
    const HolidayLists holidays = HolidayLists::fromRows({"0101", "1225"}, {"0501"});
    const QDate day(2004, 3, 1);
    std::vector<CardHolder> holders;
    for (int i = 0; i < 10000; ++i)
        holders.push_back({QString::asprintf("%06d", i), "Name", "Staff", "Dept", "Job",
                           QStringLiteral("Shift%1").arg(i % 40)});
    // The same four swipes are reused for every holder.
    const std::vector<Swipe> swipes = {
        {"C0", "08:25:00", "Shift1"}, {"Ci", "12:00:00", "Shift1"}, {"C0", "13:00:00", "Shift1"},
        {"Ci", "18:10:00", "Shift1"}};
    for (auto _ : state) {
        for (const CardHolder& holder : holders) {
            DayRow row = newDayRow(day, holder, shifts, holidays, false);
            // captureSwipes runs inside the loop with no earlier times, so its cost counts per
            // holder.
            applyCapture(row, captureSwipes(CaptureMode::InAndOutReader, {}, swipes), shifts, holidays, false, true);
            finalizeDayRow(row);
            benchmark::DoNotOptimize(row);
        }
    }
    // Each item is one card holder, so the reported rate is holders per second.
    state.SetItemsProcessed(state.iterations() * int64_t(holders.size()));
}
BENCHMARK(BM_DayOfTenThousandCardHolders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
