// Readers that resume from a position in the daily files.
#include <gtest/gtest.h>

#include "StoreFixtures.h"
#include "server/feed/FeedHistory.h"
#include "server/feed/FeedServer.h"
#include "server/store/TransactionStore.h"

#include "common/model/TransStoreQueue.h"
#include "testsupport/TempDir.h"

#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace gv;

namespace {

// Pads n with leading zeros to six digits, so 7 becomes "000007"; the result serves both as the
// stored card number and as the card expected back in a feed line.
QString card(int n)
{
    return QString::number(n).rightJustified(6, u'0');
}

// Stores records 0..n-1 of `day` through the store, as the server does.
void storeDay(const QString& log, const QString& day, int from, int to)
{
    // Each call builds its own queue and store, so one call is one write: records from..to-1 are
    // queued, then the single tick at the end writes the whole batch. The minute is i mod 60, so
    // record 73 gets "10:13:00".
    model::TransStoreQueue queue;
    store::TTransactionStore s(log, queue);
    for (int i = from; i < to; ++i)
        queue.put(test::makeRecord(day, QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("C0"), card(i), QStringLiteral("Holder %1").arg(i)));
    s.tick();
}

// Bytes 0..15 of a feed line hold the terminal, the date and the HHMMSS time (2+8+6), so the
// six-byte card starts at offset 16.
QByteArray cardOf(const QByteArray& feedLine)
{
    return feedLine.mid(16, 6);
}

}  // namespace

// A resume request is "N", the day as yyyyMMdd and a six-digit row: 15 bytes. A bad month, a wrong
// length, a non-digit or a leading letter other than N each parse to nothing.
TEST(FeedHistory, ResumeRequests)
{
    struct Case {
        const char* text;
        std::optional<FeedPosition> position;
    };
    const Case cases[] = {
        {"N20261213000042", FeedPosition{QDate(2026, 12, 13), 42}},
        {"N20261213000000", FeedPosition{QDate(2026, 12, 13), 0}},
        {"N20261313000001", std::nullopt},  // no such day
        {"N2026121300004", std::nullopt},   // short
        {"N20261213-00042", std::nullopt},
        {"P20261213000042", std::nullopt},
        {"N202612130000420", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseResumeRequest(c.text), c.position);
        // Only the cases that parse must rebuild into exactly the same text.
        if (c.position)
            EXPECT_EQ(resumeRequest(*c.position), QByteArray(c.text));
    }
}

TEST(FeedHistory, TheLineAfterAPositionIsTheNextRowOrTheNextDaysFirst)
{
    test::TempDir dir;
    const QString log = dir.file(QStringLiteral("Log"));
    storeDay(log, QStringLiteral("2026/12/11"), 0, 3);
    storeDay(log, QStringLiteral("2026/12/13"), 3, 5);  // no file for the 12th
    const TFeedHistory history(log);
    struct Case {
        FeedPosition after;
        std::optional<FeedPosition> next;
        int card;
    };
    const QDate d11(2026, 12, 11), d13(2026, 12, 13);
    // Rows count from 1, and row 0 stands before a day's first line. Asking after a day's last
    // row, past its end, or on a day with no file moves to row 1 of the next day that has a file.
    const Case cases[] = {
        {{QDate(2026, 12, 1), 0}, FeedPosition{d11, 1}, 0},  // a day before any file
        {{d11, 0}, FeedPosition{d11, 1}, 0},
        {{d11, 2}, FeedPosition{d11, 3}, 2},
        {{d11, 3}, FeedPosition{d13, 1}, 3},  // the 12th has no file
        {{d11, 9}, FeedPosition{d13, 1}, 3},  // past the day's end
        {{QDate(2026, 12, 12), 0}, FeedPosition{d13, 1}, 3},
        {{d13, 1}, FeedPosition{d13, 2}, 4},
        {{d13, 2}, std::nullopt, 0},  // nothing stored after it yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(resumeRequest(c.after).toStdString());
        const auto line = history.next(c.after);
        ASSERT_EQ(line.has_value(), c.next.has_value());
        if (!line)
            continue;
        EXPECT_EQ(line->position, *c.next);
        // Every feed line is 69 bytes.
        ASSERT_EQ(line->feedLine.size(), 69);
        EXPECT_EQ(cardOf(line->feedLine), card(c.card).toLatin1());
        // For these small i the minute field equals the card number, so card 2 gives time
        // "100200".
        EXPECT_EQ(line->feedLine.left(16), QByteArray("C0") + c.next->day.toString("yyyyMMdd").toLatin1() +
                                               QByteArray("10") + QByteArray::number(c.card).rightJustified(2, '0') + "00");
    }
    // "XX" means nothing follows the position. Otherwise the answer is the 15-byte request for the
    // new position followed by its 69-byte line.
    EXPECT_EQ(history.answer({d13, 2}), QByteArray("XX"));
    EXPECT_EQ(history.answer({d13, 1}), QByteArray("N20261213000002") + history.next({d13, 1})->feedLine);
}

// A reader reads part of the stream, goes away while the store writes more
// (into the next day as well), and comes back with its last position: it
// gets every line once, in order. A "P" reader meanwhile sees the live queue
// as before.
TEST(FeedHistory, AReaderAwayForAStretchGetsEveryLineOnceOnItsReturn)
{
    test::TempDir dir;
    const QString log = dir.file(QStringLiteral("Log"));
    TFeedQueue queue;
    const TFeedHistory history(log);
    TFeedServer server(queue);
    server.setHistory(&history);
    ASSERT_TRUE(server.start(0, QHostAddress::LocalHost));

    // Every readyRead chunk is appended to received. ask() clears it, sends the request and waits
    // up to five seconds for either "XX" or at least the given number of bytes.
    struct Reader {
        QTcpSocket socket;
        QByteArray received;
        explicit Reader(quint16 port)
        {
            QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
            socket.connectToHost(QHostAddress::LocalHost, port);
            EXPECT_TRUE(socket.waitForConnected(5000));
        }
        QByteArray ask(const QByteArray& request, int bytes = TFeedHistory::AnswerLength)
        {
            received.clear();
            socket.write(request);
            EXPECT_TRUE(QTest::qWaitFor([&] { return received == "XX" || received.size() >= bytes; }, 5000));
            return received;
        }
    };
    // Row 0 of the 12th, so the first answer is that day's row 1.
    FeedPosition at{QDate(2026, 12, 12), 0};
    std::vector<QByteArray> got;
    // Each answer's first 15 bytes give the position for the next request, and the card is taken
    // from the line after it. The loop stops at the limit or at "XX"; a limit of 1000 is above the
    // 150 records, so the second reader runs until "XX".
    const auto readUpTo = [&](Reader& r, std::size_t limit) {
        while (got.size() < limit) {
            const QByteArray a = r.ask(resumeRequest(at));
            if (a == "XX")
                return;
            ASSERT_EQ(a.size(), TFeedHistory::AnswerLength);
            const auto next = parseResumeRequest(a.left(15));
            ASSERT_TRUE(next);
            at = *next;
            got.push_back(cardOf(a.mid(15)));
        }
    };

    storeDay(log, QStringLiteral("2026/12/12"), 0, 40);
    {
        Reader r(server.port());
        readUpTo(r, 25);
        ASSERT_EQ(got.size(), 25u);
    }
    // Away: 60 more that day, 50 the next, over several ticks.
    storeDay(log, QStringLiteral("2026/12/12"), 40, 70);
    storeDay(log, QStringLiteral("2026/12/12"), 70, 100);
    storeDay(log, QStringLiteral("2026/12/13"), 100, 150);
    // This line goes only to the live queue, and the "P" reader below must still receive it after
    // the resuming reader has finished.
    queue.push(QByteArray(69, 'L'));
    Reader back(server.port());
    readUpTo(back, 1000);
    std::vector<QByteArray> expected;
    for (int i = 0; i < 150; ++i)
        expected.push_back(card(i).toLatin1());
    EXPECT_EQ(got, expected);
    // The 13th holds records 100..149, so the last position is row 50 of that day.
    EXPECT_EQ(at, (FeedPosition{QDate(2026, 12, 13), 50}));

    Reader live(server.port());
    EXPECT_EQ(live.ask("P", 69), QByteArray(69, 'L')) << "the live queue is untouched by resuming readers";
}
