// "Batch Add" of 10,000 cards through the card-user rules (a look-up, a post
// and a notice per card, as the window runs it) against the same look-ups
// and inserts by bare prepared statements, each run on a fresh embedded
// database in the same process. Prints the times and their ratio (goal <= 1.5).
#include "client/GardovaDB.h"
#include "common/Clock.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "config/CardUsers.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace gv;

// Both runs cover cards 100000 to 109999, so each adds the same 10,000 six-digit card numbers.
constexpr int kFirst = 100000;
constexpr int kCards = 10000;

// Answers true to every notice and keeps nothing, so notices add only the call itself to the timed
// run.
struct QuietNotices final : config::ICardUserNotices {
    bool send(const QString&, bool) override { return true; }
};
// Accepts every send job without sending anything, so no transfer time enters the measurement.
struct NoSend final : download::ISendData {
    bool run(const download::SendJob&) override { return true; }
};

// Times TCardUsers::batchAdd on a fresh temporary database. All tables are opened before the timer
// starts.
double viaRules()
{
    QTemporaryDir dir;
    test::RecordingMessageBoxes boxes;
    client::TGardovaDB module(dir.path(), boxes);
    // A failed connect throws DbError; main catches it, prints it and exits with 1.
    if (!module.chooseEngineAndConnect(module.connectionList().entries().front()))
        throw db::DbError(QStringLiteral("cannot open the embedded database"));
    // The temporary directory starts empty, so the tables must be created before openAllTables can
    // open them.
    db::createMissingTables(module.database());
    module.openAllTables();
    QuietNotices notices;
    NoSend send;
    config::TCardUsers rules(module, boxes, SystemClock::instance(), notices, send);
    // The timer starts only after all setup, so only batchAdd is measured.
    QElapsedTimer t;
    t.start();
    const int added = rules.batchAdd(kFirst, kFirst + kCards - 1);
    const double s = double(t.nsecsElapsed()) / 1e9;
    // The count is checked after the time is taken, so the check is not part of the measurement.
    if (added != kCards)
        throw db::DbError(QStringLiteral("batch add added %1 cards").arg(added));
    return s;
}

// Does the same look-up and insert for each card with two statements prepared once, outside the
// timed loop.
double bare()
{
    QTemporaryDir dir;
    test::RecordingMessageBoxes boxes;
    client::TGardovaDB module(dir.path(), boxes);
    if (!module.chooseEngineAndConnect(module.connectionList().entries().front()))
        throw db::DbError(QStringLiteral("cannot open the embedded database"));
    db::Database& db = module.database();
    db::createMissingTables(db);
    QSqlQuery exists(db.connection());
    exists.prepare(QStringLiteral("SELECT 1 FROM CUSERCS WHERE T_CARDNO = ?"));
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFC, T_STAFFN, T_ACCESS, T_DEPART, T_TITLE, "
                                  "T_ACTIVE, T_SDATE, T_EDATE) VALUES (?, ?, ?, '01', 'EDP', 'MD', 'Y', ?, ?)"));
    // Today's date, as yyyy/MM/dd, fills both the start and end date of every row.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    QElapsedTimer t;
    t.start();
    for (int n = kFirst; n < kFirst + kCards; ++n) {
        const QString card = QString::number(n);
        exists.bindValue(0, card);
        if (!exists.exec())
            throw db::DbError(exists.lastError().text());
        const bool found = exists.next();
        // finish releases the result set, so the same prepared look-up can run again for the next
        // card.
        exists.finish();
        // On the fresh database no card is found. The look-up still runs each time to match the
        // look-up the rules do.
        if (found)
            continue;
        insert.bindValue(0, card);
        insert.bindValue(1, QStringLiteral("STAFF") + card);
        insert.bindValue(2, QStringLiteral("NAME") + card);
        insert.bindValue(3, today);
        insert.bindValue(4, today);
        if (!insert.exec())
            throw db::DbError(insert.lastError().text());
    }
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric or negative argument makes atoi give 0 or less, and max raises it to 1. With
    // no argument there are 3 runs.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::vector<double> rules, plain;
    try {
        for (int i = 0; i < runs; ++i) {
            // Each round runs the bare loop first and the rules second, on separate fresh
            // databases.
            plain.push_back(bare());
            rules.push_back(viaRules());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "bench_batch_add: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::sort(rules.begin(), rules.end());
    std::sort(plain.begin(), plain.end());
    // The median is the element at size/2 of the sorted times. With 4 runs that is index 2, the
    // upper middle.
    const double r = rules[rules.size() / 2], p = plain[plain.size() / 2];
    // The ratio is only printed; a ratio above 1.5 still exits with 0.
    std::printf("batch add of %d cards, median of %d: rules %.2f s, bare statements %.2f s, ratio %.2f (goal <= 1.5)\n",
                kCards, runs, r, p, r / p);
    return 0;
}
