// Laying out reports: the first page of a 1,000,000-line report against a
// 1,000-line one and against the bare cost of producing that page's lines,
// and the full layout of 1,000,000 lines against producing them bare, with
// the memory the laid-out pages hold. The ratios are printed at the end.
#include "reports/ReportDocument.h"
#include "reports/ReportFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

using namespace gv::reports;

namespace {

// Used both as the line count and as the divisor for the bytes-per-line counter.
constexpr qint64 kMillion = 1'000'000;

// The n-th line of a daily-style report: six cells of realistic width.
Line lineNo(qint64 i)
{
    // Every line is in band 0, the only band of dailyReport. The cells cycle with i: for i=30, the
    // date is "2026/12/03" (30%28+1 padded to two digits) and In is "08:30".
    return Line{0,
                {QString::number(i), QStringLiteral("2026/12/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("%1").arg(i % 1000000, 6, 10, QLatin1Char('0')), QStringLiteral("Staff member %1").arg(i % 5000),
                 QStringLiteral("EDP"), QStringLiteral("08:%1").arg(i % 60, 2, 10, QLatin1Char('0'))}};
}

std::shared_ptr<LineSource> generated(qint64 count)
{
    auto at = std::make_shared<qint64>(0);
    return std::make_shared<FunctionSource>([at, count]() -> std::optional<Line> {
        if (*at >= count)
            return std::nullopt;
        return lineNo((*at)++);
    });
}

Report dailyReport(qint64 lines)
{
    Report r;
    r.title = QStringLiteral("Time Attendance Report");
    r.companyName = QStringLiteral("Acme Trading");
    r.printDate = QDate(2026, 12, 1);
    r.orientation = Orientation::Landscape;
    r.headerFields = {{QStringLiteral("From Date"), QStringLiteral("01/12/2026")},
                      {QStringLiteral("To Date"), QStringLiteral("31/12/2026")}};
    // One counted detail band of six columns in landscape, as in a daily attendance list.
    r.bands = {Band{Band::Kind::Detail,
                    {{QStringLiteral("No."), 8, Align::Right},
                     {QStringLiteral("Date"), 10},
                     {QStringLiteral("Card#"), 6},
                     {QStringLiteral("Name"), 30},
                     {QStringLiteral("Dept"), 12},
                     {QStringLiteral("In"), 5}},
                    true}};
    r.lines = generated(lines);
    return r;
}

int firstPageLines()
{
    // Computed once by laying out page 0 of the million-line report. linesRead() is how many lines
    // that page pulled from the source, which is the amount BM_BareFirstPageLines must produce to
    // be comparable.
    static const int n = [] {
        ReportDocument doc(dailyReport(kMillion));
        doc.layoutThrough(0);
        return int(doc.linesRead());
    }();
    return n;
}

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is resident pages. Multiplying by 4096 assumes 4 KiB pages. Where
    // the file cannot be read, every RSS growth counter comes out 0.
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

void BM_FirstPage(benchmark::State& state)
{
    const qint64 lines = state.range(0);
    // A new document each iteration, so every layout starts from nothing. Arg 1000 against Arg
    // 1,000,000 shows whether the first page costs more when the report is larger.
    for (auto _ : state) {
        ReportDocument doc(dailyReport(lines));
        benchmark::DoNotOptimize(doc.layoutThrough(0));
    }
}

// The lines the first page reads, produced and dropped.
void BM_BareFirstPageLines(benchmark::State& state)
{
    const int n = firstPageLines();
    for (auto _ : state) {
        auto source = generated(kMillion);
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(source->next());
    }
}

void BM_FirstPagePainted(benchmark::State& state)
{
    for (auto _ : state) {
        ReportDocument doc(dailyReport(kMillion));
        // renderPage at 96 dpi adds the painting of the page to its layout.
        benchmark::DoNotOptimize(doc.renderPage(0, 96));
    }
}

void BM_FullLayout(benchmark::State& state)
{
    for (auto _ : state) {
        // Sampled before the document exists, so the growth includes the laid-out pages and
        // anything else the layout allocates.
        const qint64 before = residentBytes();
        ReportDocument doc(dailyReport(kMillion));
        // pageCount() forces the layout of every line.
        const int pages = doc.pageCount();
        state.counters["pages"] = pages;
        state.counters["stored_MB"] = double(doc.storedBytes()) / (1 << 20);
        state.counters["stored_B_per_line"] = double(doc.storedBytes()) / kMillion;
        state.counters["rss_growth_MB"] = double(residentBytes() - before) / (1 << 20);
    }
}

void BM_BareAllLines(benchmark::State& state)
{
    for (auto _ : state) {
        auto source = generated(kMillion);
        while (auto line = source->next())
            benchmark::DoNotOptimize(line);
    }
}

// Saving a laid-out 1,000,000-line report and reading it back.
void BM_SaveAndLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.gvr"));
    ReportDocument doc(dailyReport(kMillion));
    // Laid out once before the loop, so save_s times only the writing of the file.
    doc.pageCount();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        saveReport(doc, path);
        state.counters["save_s"] = t.elapsed() / 1000.0;
        t.restart();
        const qint64 before = residentBytes();
        Report loaded = loadReport(path);
        state.counters["load_s"] = t.elapsed() / 1000.0;
        state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
        state.counters["load_rss_growth_MB"] = double(residentBytes() - before) / (1 << 20);
        // Reads the first line back so the loaded report is used.
        benchmark::DoNotOptimize(loaded.lines->next());
    }
}

// ArgName gives run names such as "BM_FirstPage/lines:1000000", and Iterations(1) appends
// "/iterations:1". printRatios looks the runs up by exactly these names.
BENCHMARK(BM_FirstPage)->Arg(1000)->Arg(kMillion)->ArgName("lines");
BENCHMARK(BM_BareFirstPageLines);
BENCHMARK(BM_FirstPagePainted);
BENCHMARK(BM_FullLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAllLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the real time of each run to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keeps single runs, or the median when repetitions produce aggregates. The time is stored
        // in seconds, so ratios between benchmarks with different units still compare.
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                m_times[r.run_name.str()] = r.GetAdjustedRealTime() / unitScale(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        ratio("first page, 1,000,000 / 1,000 lines", "BM_FirstPage/lines:1000000", "BM_FirstPage/lines:1000",
              "goal <= 1.5");
        ratio("first page / bare production of its lines", "BM_FirstPage/lines:1000000", "BM_BareFirstPageLines",
              "goal <= 4");
        ratio("full layout / bare production of 1,000,000 lines", "BM_FullLayout/iterations:1",
              "BM_BareAllLines/iterations:1", "goal <= 4");
    }

private:
    // Units per second. kSecond falls through to 1.
    static double unitScale(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e9;
        case benchmark::kMicrosecond:
            return 1e6;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kSecond:
            break;
        }
        return 1;
    }

    void ratio(const char* what, const std::string& a, const std::string& b, const char* goal) const
    {
        const auto x = m_times.find(a);
        const auto y = m_times.find(b);
        // A ratio is skipped when either run was filtered out or failed, or when the denominator
        // is not positive.
        if (x == m_times.end() || y == m_times.end() || y->second <= 0)
            return;
        std::printf("%s: %.2f (%s)\n", what, x->second / y->second, goal);
    }

    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    // Painting needs a QGuiApplication. The offscreen platform lets it start without a display
    // unless the environment already picks a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Removes the benchmark flags from argc/argv. The ratios are printed after every run has been
    // reported.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
