/*
 * Tests scanTextRows on each engine the fixture offers. SetUp creates the tables and inserts four
 * CJOB rows with accented, empty, plain and Japanese descriptions. Each test runs an ordered
 * SELECT with one bound lower bound on T_NAME. The callback gets each row as UTF-8 byte views, and
 * its return value decides whether the scan goes on. The count returned is checked against the
 * rows handed over.
 */
#include "testsupport/EngineFixture.h"

#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/TextRows.h"

namespace gv::db {
namespace {

class TextRowsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // Stops here when the fixture has skipped this engine.
        if (IsSkipped())
            return;
        createMissingTables(db());
        Query q(db(), QStringLiteral("INSERT INTO CJOB (T_NAME, T_DESC) VALUES (?, ?)"));
        // Names A..D sort in insertion order, so the ORDER BY result is known in advance.
        const char* rows[][2] = {{"A", "Zoë Ünal"}, {"B", ""}, {"C", "plain"}, {"D", "日本"}};
        for (const auto& r : rows) {
            q.bind(0, QString::fromUtf8(r[0]));
            q.bind(1, QString::fromUtf8(r[1]));
            q.execute();
        }
    }

    const QString sql = QStringLiteral("SELECT T_NAME, T_DESC FROM CJOB WHERE T_NAME >= ? ORDER BY T_NAME");
};

TEST_P(TextRowsTest, HandsEveryRowOverAsUtf8AndStopsWhenAsked)
{
    QStringList seen;
    const qint64 n = scanTextRows(db(), sql, {QStringLiteral("B")}, [&](std::span<const QByteArrayView> v) {
        EXPECT_EQ(v.size(), 2u);
        seen << QString::fromUtf8(v[0]) + u'=' + QString::fromUtf8(v[1]);
        return true;
    });
    // The bound "B" keeps B, C and D: three rows, all passed on because the callback always
    // returns true.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("B="), QStringLiteral("C=plain"), QString::fromUtf8("D=日本")}));

    seen.clear();
    EXPECT_EQ(scanTextRows(db(), sql, {QStringLiteral("A")},
                           [&](std::span<const QByteArrayView> v) {
                               seen << QString::fromUtf8(v[1]);
                               // The callback returns true after the first row and false after the
                               // second. The scan therefore stops at a count of 2, although four
                               // rows match.
                               return seen.size() < 2;
                           }),
              2);
    EXPECT_EQ(seen, (QStringList{QString::fromUtf8("Zoë Ünal"), QString()}));

    // Values are bound, never part of the text.
    EXPECT_EQ(scanTextRows(db(), sql, {QStringLiteral("Z' OR '1'='1")}, [](auto) { return true; }), 0);
}

TEST_P(TextRowsTest, BadStatementThrows)
{
    const auto ignore = [](std::span<const QByteArrayView>) { return true; };
    EXPECT_THROW(scanTextRows(db(), QStringLiteral("SELECT T_NOSUCH FROM CJOB"), {}, ignore), DbError);
}

GV_ON_BOTH_ENGINES(TextRowsTest);

}  // namespace
}  // namespace gv::db
