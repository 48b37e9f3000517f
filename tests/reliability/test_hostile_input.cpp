// Hostile input at the server's doors: a datagram flood from one address on
// both client links, and quotes and SQL fragments in every text that reaches
// a query.
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"
#include "link/tests/LoopbackFixture.h"
#include "server/store/CombinedTable.h"
#include "server/session/DbDirectories.h"
#include "server/core/DbAdapters.h"
#include "testsupport/TempDir.h"

#include <QRandomGenerator>

using namespace gv;
using namespace gv::link;
using namespace gv::link::test;

namespace {

// Quote breakers, stacked statements, comment tails, a UNION and control bytes; each one is used
// as a user name, password, card, door and report range, and none may match a row or change one.
const QString kHostile[] = {
    QStringLiteral("' OR '1'='1"),
    QStringLiteral("x'); DROP TABLE CUSERCS; --"),
    QStringLiteral("\"; DELETE FROM CSUSERCS; --"),
    QStringLiteral("Tavrin' --"),
    QStringLiteral("%' UNION SELECT T_PASS, T_PASS FROM CSUSERCS --"),
    QStringLiteral("\\'; \x01\x7f"),
};

class FloodTest : public LoopbackFixture {};

TEST_F(FloodTest, OneAddressFloodingBothLinksDoesNotStopALegitimateClient)
{
    // Client 2 logs on and runs, so it should receive every record published below despite the
    // flood.
    ClientLink& c = client(2);
    ASSERT_TRUE(c.logOn("Tavrin", "Ridara").ok);
    c.setRunning(true);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        UdpSocket s;
        if (!s.bind(QStringLiteral("127.0.0.9"), 0))
            return;
        auto* rng = QRandomGenerator::global();
        // Setting GV_NO_FLOOD ends the loop before anything is sent.
        while (!stop.load() && !qEnvironmentVariableIsSet("GV_NO_FLOOD")) {
            QByteArray junk(int(rng->bounded(1, 400)), '\0');
            for (char& ch : junk)
                ch = char(rng->bounded(256));
            if (rng->bounded(3) == 0)  // record-shaped: a link code in front
                junk.replace(0, std::min<qsizetype>(3, junk.size()), rng->bounded(2) ? "SLS" : "STR");
            // Each datagram goes at random to the command port or the transaction port, so both
            // links are hit.
            const auto port = rng->bounded(2) ? server->commandPort() : server->transactionPort();
            s.sendTo(junk, QStringLiteral("127.0.0.1"), quint16(port));
            ++sent;
        }
    });
    QStringList published;
    for (int i = 0; i < 150; ++i) {  // fewer than the ring holds
        model::TransInput in;
        in.code = "C0";
        in.card = QStringLiteral("%1").arg(i, 6, 10, QChar('0'));
        record(in);
        // The client is expected to show each record as "C0:" plus the card, e.g. "C0:000007".
        published << "C0:" + in.card;
    }
    // Hostile texts in the log-on of a second client while the flood runs.
    ClientLink& other = client(3);
    for (const QString& h : kHostile) {
        // Each hostile text serves as both name and password, and every log-on must be refused.
        const CommandReply r = other.logOn(h, h);
        EXPECT_FALSE(r.ok) << h.toStdString();
    }
    // Only "C0:" texts are kept, so other traffic the client receives does not disturb the
    // comparison.
    auto cardsSeen = [&] {
        QStringList out;
        for (const QString& t : received(c))
            if (t.startsWith("C0:"))
                out << t;
        return out;
    };
    const bool all = eventually([&] { return cardsSeen().size() >= published.size(); }, 30000);
    // The flood is stopped only after the wait, so it overlaps the whole delivery.
    stop = true;
    flood.join();
    EXPECT_GT(sent.load(), 1000) << "the flood ran";
    ASSERT_TRUE(all) << cardsSeen().size() << " of " << published.size();
    const QStringList cards = cardsSeen();
    // Comparing the joined lists checks count, order and the absence of duplicates together, and
    // prints both sequences on failure.
    EXPECT_EQ(cards.join(u' ').toStdString(), published.join(u' ').toStdString());
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(c.sendCommand("SSC", {}, true).text, QString(64, 'U')) << "commands still answered";
}

// Each test gets a fresh SQLite file with the seed rows and one card holder, 001234; session
// carries the same source for the system-user lookup.
class HostileSql : public ::testing::Test {
protected:
    void SetUp() override
    {
        src.engine = db::Engine::SQLite;
        src.database = dir.file(QStringLiteral("Gardova.db"));
        db::Database d(src);
        db::createMissingTables(d);
        db::seedEmptyTables(d);
        db::Table t(d, QStringLiteral("CUSERCS"));
        t.open();
        t.insert();
        t.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("001234"));
        t.setFieldText(QStringLiteral("T_STAFFN"), QStringLiteral("Alice Brown"));
        t.post();
        session.set(src);
    }
    int count(const char* table)
    {
        db::Database d(src);
        // The table name is pasted into the SQL, so count is called only with the fixed names
        // below.
        db::Query q(d, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        q.open();
        return q.value(0).toInt();
    }
    ::gv::test::TempDir dir;
    db::DataSource src;
    core::SessionSource session;
};

TEST_F(HostileSql, QuotesAndSqlFragmentsAreOnlyEverValues)
{
    const int users = count("CSUSERCS");
    // Seed users must exist, or a deleting fragment could not show up in the count at the end.
    ASSERT_GT(users, 0);
    core::DbSystemUsers systemUsers(session);
    store::DbCardHolderDirectory cards(src);
    for (const QString& h : kHostile) {
        EXPECT_FALSE(systemUsers.find(h).has_value()) << h.toStdString();
        EXPECT_FALSE(core::cardInTable(src, h)) << h.toStdString();
        EXPECT_FALSE(cards.lookup(h).has_value()) << h.toStdString();
        // No card equals a hostile text, so there is nothing to update and the call returns false.
        EXPECT_FALSE(cards.touchLastSeen(h, h, h, h, h)) << "no card matches " << h.toStdString();
        // Stored as text where a real card is touched.
        ASSERT_TRUE(cards.touchLastSeen("001234", h, h, "20240102", "0800")) << cards.lastError().toStdString();
        db::Database d(src);
        db::Query q(d, QStringLiteral("SELECT T_CTRL, T_DOOR FROM CUSERCS WHERE T_CARDNO = ?"));
        q.bind(0, QStringLiteral("001234"));
        q.open();
        ASSERT_FALSE(q.eof());
        // trimmed() drops padding, and the stored value may be shorter than the text, so it must
        // be a non-empty prefix of it.
        const QString stored = q.fieldText("T_CTRL").trimmed();
        EXPECT_TRUE(!stored.isEmpty() && h.startsWith(stored)) << stored.toStdString();
    }
    // The report range of "SR" commands (from and to dates as the client sends them).
    {
        db::Database d(src);
        for (const QString& h : kHostile) {
            // A range is eight characters padded to ten, then the last eight; "Tavrin' --" gives
            // "Tavrin' " plus two spaces, then "vrin' --", 18 characters.
            const QString range = h.left(8).leftJustified(10, u' ') + h.right(8);
            const auto r = store::populateCombinedTable(d, dir.file(QStringLiteral("Log")), range, QDate(2024, 1, 2));
            EXPECT_EQ(r.rows, 0) << h.toStdString();
        }
    }
    // Unchanged counts show that no fragment ran as a statement.
    EXPECT_EQ(count("CSUSERCS"), users);
    EXPECT_EQ(count("CUSERCS"), 1);
    EXPECT_TRUE(cards.lookup("001234").has_value());
}

}  // namespace
