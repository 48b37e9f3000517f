// The card look-up over a database that is locked (SQLite) or stops and comes
// back (PostgreSQL): transactions keep coming without names meanwhile, and
// the look-up recovers by itself.
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"
#include "server/session/DbDirectories.h"
#include "tests/reliability/PrivateCluster.h"
#include "testsupport/TempDir.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace gv;

namespace {

void prepare(const db::DataSource& src)
{
    db::Database d(src);
    db::createMissingTables(d);
    db::seedEmptyTables(d);
    db::Table t(d, QStringLiteral("CUSERCS"));
    t.open();
    t.insert();
    t.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("001234"));
    t.setFieldText(QStringLiteral("T_STAFFN"), QStringLiteral("Alice Brown"));
    t.post();
}

TEST(DatabaseFaults, LockedSqliteFailsTheUpdateOnlyWhileLockedAndNamesStayReadable)
{
    gv::test::TempDir dir;
    db::DataSource src;
    src.engine = db::Engine::SQLite;
    src.database = dir.file(QStringLiteral("Gardova.db"));
    src.options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");
    prepare(src);

    store::DbCardHolderDirectory cards(src);
    ASSERT_TRUE(cards.touchLastSeen("001234", "Front", "Lobby", "20240102", "0800"));
    {
        db::Database other(src);  // another program holds the write lock
        QSqlQuery(other.connection()).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(cards.touchLastSeen("001234", "Front", "Lobby", "20240102", "0801"));
        EXPECT_TRUE(cards.lastError().contains(QLatin1String("locked"), Qt::CaseInsensitive))
            << cards.lastError().toStdString();
        const auto holder = cards.lookup("001234");  // readers are not blocked by the writer
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->name, u"Alice Brown");
        QSqlQuery(other.connection()).exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_TRUE(cards.touchLastSeen("001234", "Front", "Lobby", "20240102", "0802")) << "the lock is gone";
}

TEST(DatabaseFaults, PostgresStopsAndReturnsAndTheLookupReconnectsByItself)
{
    reliability::PrivateCluster cluster;
    const int started = cluster.start();
    if (started == 3)
        GTEST_SKIP() << "PostgreSQL server binaries not installed";
    ASSERT_EQ(started, 0);
    const db::DataSource src = cluster.source();
    prepare(src);

    store::DbCardHolderDirectory cards(src);
    ASSERT_TRUE(cards.lookup("001234").has_value());

    ASSERT_EQ(cluster.stop(), 0);
    EXPECT_FALSE(cards.lookup("001234").has_value()) << "no server: no name, no exception";
    EXPECT_FALSE(cards.lastError().isEmpty());
    EXPECT_FALSE(cards.touchLastSeen("001234", "Front", "Lobby", "20240102", "0800"));

    ASSERT_EQ(cluster.start(), 0);
    // The first call after the return may still meet the dead connection;
    // the next one opens a new one.
    int attempts = 0;
    std::optional<model::CardHolder> holder;
    while (!holder && attempts < 3) {
        ++attempts;
        holder = cards.lookup("001234");
    }
    ASSERT_TRUE(holder.has_value()) << "still failing: " << cards.lastError().toStdString();
    EXPECT_EQ(holder->name, u"Alice Brown");
    EXPECT_TRUE(cards.touchLastSeen("001234", "Front", "Lobby", "20240102", "0805"));
}

}  // namespace
