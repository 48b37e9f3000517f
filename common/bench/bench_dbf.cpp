// Daily transaction file: 100,000 appends of sixteen character fields and a
// full read, against plain buffered std::FILE I/O of the same bytes.

#include "common/Dbf.h"
#include "common/Win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace gv::dbf;

constexpr int kRecords = 100000;
// The widths sum to 192, and the deletion flag adds one byte, giving the 193-byte record used by
// rec[193] and setCounters.
constexpr int kWidths[16] = {10, 8, 2, 30, 2, 2, 2, 12, 12, 6, 35, 12, 12, 20, 15, 12};
const char* const kNames[16] = {"TDATE", "TTIME", "TRANS_CODE", "TRANS_DESC", "BUSNO", "UNITNO", "READERNO", "CONTNAME",
                                "DRNAME", "CARDNO", "NAME", "DEPT", "JOB", "WRKSTAT", "IPADDR", "SHIFT"};

// Builds the sixteen Character fields in kNames order with no decimals. Every benchmark and the
// header fixture use the same layout.
std::vector<Field> dailyFields()
{
    std::vector<Field> f;
    for (int i = 0; i < 16; ++i)
        f.push_back({QString::fromLatin1(kNames[i]), FieldType::Character, kWidths[i], 0});
    return f;
}

// Shared input for all benchmarks. It is built once, so its setup cost is never counted in a timed
// loop.
struct Data {
    QTemporaryDir dir;
    std::vector<QStringList> rows;   // 1,000 distinct rows, cycled
    std::vector<QByteArray> records; // the same rows encoded (no deletion flag)
    QByteArray header;               // as Table::create writes it

    // Row i gets a time of the form 08:MM:SS from i; for example, i = 75 gives "08:01:15". The
    // German and dash characters all lie in Windows-1252, so each value encodes to one byte per
    // character.
    Data()
    {
        for (int i = 0; i < 1000; ++i) {
            rows.push_back({QStringLiteral("2004/03/09"), QStringLiteral("08:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                            QStringLiteral("C0"), QString::fromUtf8("Zutritt gewährt – Tür %1").arg(i % 16),
                            QStringLiteral("%1").arg(i % 4, 2, 10, QLatin1Char('0')), QStringLiteral("%1").arg(i % 16, 2, 10, QLatin1Char('0')),
                            QStringLiteral("01"), QStringLiteral("Ctrl %1").arg(i % 64), QStringLiteral("Door %1").arg(i % 16),
                            QStringLiteral("%1").arg(100000 + i), QString::fromUtf8("Müller-Lüdenscheidt, Jürgen %1").arg(i),
                            QStringLiteral("Operations"), QStringLiteral("Technician"), QStringLiteral("WS-%1").arg(i % 3),
                            QStringLiteral("192.168.1.%1").arg(i % 250), QStringLiteral("Day")});
            QByteArray rec;
            for (int f = 0; f < 16; ++f) {
                QByteArray v(kWidths[f], ' ');
                // v starts as spaces, so any part of a field that encodeInto leaves unwritten
                // stays as padding. Longer values are cut to the field width.
                gv::win1252::encodeInto(rows.back()[f], v.data(), kWidths[f]);
                rec += v;
            }
            records.push_back(rec);
        }
        const QString p = path("header.dbf");
        Table::create(p, dailyFields()).close();
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        // The plain writers copy this header, then add the records and write the 0x1A themselves,
        // so their output matches the file the table writes.
        header = f.readAll().chopped(1);  // without the end marker
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The function-local static is built on the first call. Each benchmark calls it before its timed
// loop.
Data& data()
{
    static Data d;
    return d;
}

void setCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kRecords);
    // 193 bytes per record: one deletion flag plus the 192 field bytes.
    state.SetBytesProcessed(state.iterations() * kRecords * 193);
}

// --- writing ---

void BM_PlainWrite(benchmark::State& state)
{
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.path("plain.dbf"));
    for (auto _ : state) {
        // Every iteration writes a fresh file, so file creation is timed along with the records.
        std::remove(path.constData());  // as Table::create does
        std::FILE* f = std::fopen(path.constData(), "wb");
        std::fwrite(d.header.constData(), 1, static_cast<std::size_t>(d.header.size()), f);
        for (int i = 0; i < kRecords; ++i) {
            const QByteArray& r = d.records[static_cast<std::size_t>(i % 1000)];
            // Writes the deletion flag before each pre-encoded record, because records in Data are
            // stored without it.
            std::fputc(' ', f);
            std::fwrite(r.constData(), 1, static_cast<std::size_t>(r.size()), f);
        }
        std::fputc(0x1A, f);
        std::fclose(f);
    }
    setCounters(state);
}

// The same work as Table::append: encode each value to Windows-1252, pad, write.
void BM_PlainWriteFromStrings(benchmark::State& state)
{
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.path("plain.dbf"));
    char rec[193];
    for (auto _ : state) {
        std::remove(path.constData());  // as Table::create does
        std::FILE* f = std::fopen(path.constData(), "wb");
        std::fwrite(d.header.constData(), 1, static_cast<std::size_t>(d.header.size()), f);
        for (int i = 0; i < kRecords; ++i) {
            const QStringList& row = d.rows[static_cast<std::size_t>(i % 1000)];
            rec[0] = ' ';
            char* p = rec + 1;
            for (int k = 0; k < 16; ++k) {
                // encodeInto returns the bytes it wrote. The memset pads the rest of the field
                // with spaces, so every field takes exactly its width and p moves by kWidths[k].
                const qsizetype n = gv::win1252::encodeInto(row[k], p, kWidths[k]);
                std::memset(p + n, ' ', static_cast<std::size_t>(kWidths[k] - n));
                p += kWidths[k];
            }
            std::fwrite(rec, 1, sizeof rec, f);
        }
        std::fputc(0x1A, f);
        std::fclose(f);
    }
    setCounters(state);
}

void BM_DbfAppend(benchmark::State& state)
{
    Data& d = data();
    const QString path = d.path("table.dbf");
    for (auto _ : state) {
        Table t = Table::create(path, dailyFields());
        for (int i = 0; i < kRecords; ++i)
            t.append(d.rows[static_cast<std::size_t>(i % 1000)]);
        t.close();
    }
    setCounters(state);
}

// Like BM_DbfAppend, but passes pre-encoded records, so the difference between the two shows the
// cost of encoding the strings.
void BM_DbfAppendRecord(benchmark::State& state)
{
    Data& d = data();
    const QString path = d.path("table.dbf");
    for (auto _ : state) {
        Table t = Table::create(path, dailyFields());
        for (int i = 0; i < kRecords; ++i)
            t.appendRecord(d.records[static_cast<std::size_t>(i % 1000)]);
        t.close();
    }
    setCounters(state);
}

// --- reading (the file written by the table) ---

const QString& readFile()
{
    // The lambda runs once, on the first read benchmark. Later read benchmarks reuse the same
    // 100,000-record file.
    static const QString path = [] {
        Data& d = data();
        const QString p = d.path("read.dbf");
        Table t = Table::create(p, dailyFields());
        for (int i = 0; i < kRecords; ++i)
            t.appendRecord(d.records[static_cast<std::size_t>(i % 1000)]);
        return p;
    }();
    return path;
}

void BM_PlainRead(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(readFile());
    // The read file has the same fields as the fixture header, so the header's length is the
    // offset of the first record.
    const long headerLength = data().header.size();
    char rec[193];
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.constData(), "rb");
        std::fseek(f, headerLength, SEEK_SET);
        unsigned sum = 0;
        // The loop ends early if a read comes up short. Summing byte 1 of each record, the first
        // TDATE byte, keeps the reads from being optimised away.
        for (int i = 0; i < kRecords && std::fread(rec, sizeof rec, 1, f) == 1; ++i)
            sum += static_cast<unsigned char>(rec[1]);
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state);
}

// The same work as Table::read: decode every field to a QString.
void BM_PlainReadDecode(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(readFile());
    const long headerLength = data().header.size();
    char rec[193];
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.constData(), "rb");
        std::fseek(f, headerLength, SEEK_SET);
        for (int i = 0; i < kRecords && std::fread(rec, sizeof rec, 1, f) == 1; ++i) {
            QStringList values;
            values.reserve(16);
            const char* p = rec + 1;
            for (int k = 0; k < 16; ++k) {
                int n = kWidths[k];
                // Trailing spaces are field padding and are stripped before decoding, so each
                // value comes back without the padding it was written with.
                while (n > 0 && p[n - 1] == ' ')
                    --n;
                values.append(gv::win1252::decode(QByteArrayView(p, n)));
                p += kWidths[k];
            }
            benchmark::DoNotOptimize(values);
        }
        std::fclose(f);
    }
    setCounters(state);
}

void BM_DbfRecordBytes(benchmark::State& state)
{
    const QString path = readFile();
    for (auto _ : state) {
        // The table is opened inside the timed loop, so the cost of opening it counts in every
        // iteration.
        const Table t = Table::open(path);
        unsigned sum = 0;
        for (std::uint32_t i = 0; i < t.recordCount(); ++i)
            sum += static_cast<unsigned char>(t.recordBytes(i)[1]);
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state);
}

void BM_DbfRead(benchmark::State& state)
{
    const QString path = readFile();
    for (auto _ : state) {
        const Table t = Table::open(path);
        for (std::uint32_t i = 0; i < t.recordCount(); ++i) {
            Row row = t.read(i);
            benchmark::DoNotOptimize(row);
        }
    }
    setCounters(state);
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFromStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfAppendRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfRecordBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfRead)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
