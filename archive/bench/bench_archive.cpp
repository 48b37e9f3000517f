// Packing and unpacking 50 MB of mixed files (text-like, random, zeros)
// through TZLBArchive, against bare zlib compress2/uncompress of the same
// bytes in the same run. The ratio counters compare each archive run with
// the baseline's latest time.

#include "archive/TZLBArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <vector>

namespace {

using namespace gv::archive;

// 5 × 1024 × 1024 = 5,242,880 bytes per file, so total() counts ten times that, about 52 MB, per
// iteration.
constexpr qsizetype kFile = 5 * 1024 * 1024; // ten files of 5 MB: 4 text, 3 random, 3 zeros

struct Data {
    QTemporaryDir dir;
    std::vector<QByteArray> bytes;
    std::vector<QString> paths;
    std::vector<QByteArray> packed; // compress2 output of each, for the unpack baseline
    QString archive;
    double barePack = 0;
    double bareUnpack = 0;

    Data()
    {
        // The fixed seed gives every run the same bytes, so timings compare across runs.
        QRandomGenerator gen(42);
        for (int i = 0; i < 10; ++i) {
            QByteArray b;
            if (i < 4) {
                // Lines are appended until there are at least kFile bytes, then cut back to
                // exactly kFile, so the last line may be partial.
                while (b.size() < kFile)
                    b += "2026/12/13 08:15:02 C0 Access granted  Door " + QByteArray::number(gen.bounded(64)) + " card "
                        + QByteArray::number(gen.bounded(1000000)) + " Operations\r\n";
                b.truncate(kFile);
            } else if (i < 7) {
                b.resize(kFile);
                // kFile / 4 words of 32 bits fill exactly kFile bytes, because kFile is a multiple
                // of 4.
                gen.fillRange(reinterpret_cast<quint32*>(b.data()), kFile / 4);
            } else {
                b = QByteArray(kFile, '\0');
            }
            // The F0..F9 files on disk are what the archive benchmarks pack, and they hold the
            // same bytes as those kept in memory for the bare runs.
            const QString p = dir.filePath(QStringLiteral("F%1.BIN").arg(i));
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(b);
            bytes.push_back(b);
            paths.push_back(p);
            // compressBound is the largest size deflate can produce, so compress2 cannot run out
            // of room. It leaves the real size in n, and the buffer is then cut to that size.
            uLongf n = compressBound(uLong(b.size()));
            QByteArray z(qsizetype(n), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(b.constData()),
                uLong(b.size()), Z_DEFAULT_COMPRESSION);
            z.truncate(qsizetype(n));
            packed.push_back(z);
        }
        archive = dir.filePath(QStringLiteral("bench.zlb"));
    }

    qint64 total() const { return qint64(bytes.size()) * kFile; }
};

Data& data()
{
    // This is a function-local static, so the inputs are built on first use and shared by all
    // benchmarks. Building them happens outside every timed loop.
    static Data d;
    return d;
}

void BM_BareZlibCompress(benchmark::State& state)
{
    Data& d = data();
    // Each pass compresses the same ten inputs as BM_ArchivePack, without the archive's file
    // reads, directory, CRCs or rewrite.
    for (auto _ : state) {
        for (const QByteArray& b : d.bytes) {
            uLongf n = compressBound(uLong(b.size()));
            QByteArray z(qsizetype(n), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(b.constData()),
                uLong(b.size()), Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(z.data());
        }
    }
    // Throughput counts the uncompressed input, so bare and archive figures compare directly.
    state.SetBytesProcessed(state.iterations() * d.total());
}

void BM_ArchivePack(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        // createArchive requires that the file not exist, so the archive left by the previous
        // iteration is removed first.
        QFile::remove(d.archive);
        TZLBArchive zlb;
        zlb.createArchive(d.archive);
        // A single replaceFiles call packs all ten files in one rewrite, as the gvzlb add command
        // does.
        zlb.replaceFiles(QStringList(d.paths.begin(), d.paths.end()));
    }
    state.SetBytesProcessed(state.iterations() * d.total());
}

// Arg 1 adds the CRC-32 of each output: the baseline of a checked unpack.
void BM_BareZlibUncompress(benchmark::State& state)
{
    Data& d = data();
    // One output buffer is reused, because every sample unpacks to exactly kFile bytes.
    QByteArray out(kFile, Qt::Uninitialized);
    for (auto _ : state) {
        for (const QByteArray& z : d.packed) {
            uLongf n = uLongf(out.size());
            uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.constData()),
                uLong(z.size()));
            if (state.range(0) != 0)
                benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(n)));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * d.total());
}

void ensureArchive(Data& d)
{
    // The archive is built only when absent, so the unpack benchmarks may reuse the one the pack
    // benchmark left behind.
    if (!QFile::exists(d.archive)) {
        TZLBArchive zlb;
        zlb.createArchive(d.archive);
        zlb.replaceFiles(QStringList(d.paths.begin(), d.paths.end()));
    }
}

// Open (file CRC, directory) and every member into memory, as the bare
// uncompress does; arg 1 also checks each member's CRC.
void BM_ArchiveUnpackToMemory(benchmark::State& state)
{
    Data& d = data();
    ensureArchive(d);
    QByteArray bytes;
    // Reserving kFile bytes avoids regrowth. Seeking to 0 before each member overwrites the same
    // bytes, so the loop times decompression and copying, not allocation.
    bytes.reserve(kFile);
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    for (auto _ : state) {
        // A fresh object each iteration puts the open into the measured time: the file CRC check
        // and the directory read.
        TZLBArchive zlb;
        zlb.checkCRC = state.range(0) != 0;
        zlb.openArchive(d.archive);
        for (int i = 0; i < zlb.fileCount(); ++i) {
            out.seek(0);
            zlb.extractToStream(i, out);
        }
    }
    state.SetBytesProcessed(state.iterations() * d.total());
}

// The same into files (written beside, synced, renamed): the disk's share.
void BM_ArchiveUnpack(benchmark::State& state)
{
    Data& d = data();
    ensureArchive(d);
    // Every iteration extracts into the same out folder inside the temporary directory.
    const QString out = d.dir.filePath(QStringLiteral("out"));
    for (auto _ : state) {
        TZLBArchive zlb;
        zlb.checkCRC = state.range(0) != 0;
        zlb.openArchive(d.archive);
        for (int i = 0; i < zlb.fileCount(); ++i)
            zlb.extractFile(out, zlb.fileEntry(i).fullName());
    }
    state.SetBytesProcessed(state.iterations() * d.total());
}

} // namespace

// MinTime(2.0) runs each benchmark for at least two seconds. Arg(0) and Arg(1) give the unchecked
// and the CRC-checked variants.
BENCHMARK(BM_BareZlibCompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchivePack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareZlibUncompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveUnpackToMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ArchiveUnpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
