// Building card transactions with the card look-up and last-seen update on an
// in-memory directory, and encoding/decoding the fixed-width lines.
#include "common/Clock.h"
#include "common/model/TransLines.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"

#include <benchmark/benchmark.h>

#include <unordered_map>

using namespace gv::model;

namespace {

// Holds 10000 holders keyed "000000" to "009999", all with title Clerk, department Sales and shift
// Day, and empty last-seen columns.
class MemoryDirectory final : public ICardHolderDirectory {
public:
    MemoryDirectory()
    {
        for (int i = 0; i < 10000; ++i)
            m_rows.emplace(QString::number(i).rightJustified(6, u'0'),
                           Row{{QStringLiteral("Holder %1").arg(i), QStringLiteral("Clerk"), QStringLiteral("Sales"),
                                QStringLiteral("Day")},
                               {}, {}, {}, {}});
    }
    // Returns a copy of the holder, or nullopt for a key not in the map.
    std::optional<CardHolder> lookup(const QString& card) override
    {
        auto it = m_rows.find(card);
        return it == m_rows.end() ? std::nullopt : std::optional<CardHolder>(it->second.holder);
    }
    // Overwrites the row's four last-seen columns; false for an unknown card, with nothing
    // written.
    bool touchLastSeen(const QString& card, const QString& controller, const QString& door, const QString& date,
                       const QString& time) override
    {
        auto it = m_rows.find(card);
        if (it == m_rows.end())
            return false;
        it->second.controller = controller;
        it->second.door = door;
        it->second.date = date;
        it->second.time = time;
        return true;
    }

private:
    struct Row {
        CardHolder holder;
        QString controller, door, date, time;
    };
    std::unordered_map<QString, Row> m_rows;
};

// Only reads the line's size, so building the line is not optimised away while nothing is printed.
class NullSink final : public IOnlineLineSink {
public:
    void writeLine(const QString& line) override { benchmark::DoNotOptimize(line.size()); }
};

void BM_BuildCardTransaction(benchmark::State& state)
{
    ControllerTable controllers;
    DoorTable doors;
    // Bus 0 unit 3 gets a name and door slot 1 is defined, so reader "05" (door 1) resolves to
    // "Front Door".
    controllers.at(0, 3).name = "Lobby";
    doors.at(0, 3, 1).defined = true;
    doors.at(0, 3, 1).name = "Front Door";
    MemoryDirectory cards;
    TransStoreQueue store;
    NullSink online;
    TransactionBuilder builder(controllers, doors, cards, store, online, gv::SystemClock::instance());

    TransInput in;
    in.code = QStringLiteral("C0");
    in.date = QStringLiteral("2004/03/09");
    in.time = QStringLiteral("08:15:30");
    in.bus = QStringLiteral("00");
    in.unit = QStringLiteral("03");
    in.reader = QStringLiteral("05");
    in.workstation = QStringLiteral("Server");
    in.ipAddress = QStringLiteral("127.0.0.1");
    int i = 0;
    TTransRecord taken;
    for (auto _ : state) {
        // Numbers run 0 to 11999; 10000 to 11999 are not in the directory, so about one add in six
        // takes the "Unlisted User" path.
        in.card = QString::number(i++ % 12000).rightJustified(6, u'0');  // some unlisted
        benchmark::DoNotOptimize(builder.add(in));
        // The queue has no journal, so put would block once capacity records were held; taking one
        // record after each add keeps it from filling.
        store.take(taken);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildCardTransaction);

// Each iteration encodes the online line, decodes it and encodes the client text from the same
// record.
void BM_OnlineLineRoundTrip(benchmark::State& state)
{
    TOnlineTrans t;
    t.date = "2004/03/09";
    t.time = "08:15:30";
    t.code = "C0";
    t.description = "Valid Entry Access";
    t.cardNo = "001234";
    t.name = "Holder 1234";
    t.workstation = "Server";
    t.ipAddress = "127.0.0.1";
    for (auto _ : state) {
        const QString line = encodeOnlineLine(t);
        benchmark::DoNotOptimize(decodeOnlineLine(line));
        benchmark::DoNotOptimize(encodeClientText(t));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnlineLineRoundTrip);

}  // namespace

BENCHMARK_MAIN();
