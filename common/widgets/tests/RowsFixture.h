/*
 * Fixture for widget tests that need department rows. SetUp makes sure the tables exist on each
 * engine; a test then fills CDEPART, opens it lazily through departments(), and checks what was
 * stored with direct COUNT and description queries. The recording message boxes are exposed so
 * tests can inspect what was shown.
 */
#pragma once

#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <algorithm>
#include <memory>
#include <random>

namespace gv::ui::test {

// A department table on each engine, filled with "D000".."D<n-1>" in a
// shuffled order (descriptions "Dept <n>"), opened on its name index.
class RowsFixture : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base fixture skipped the test, no tables are created.
        if (IsSkipped())
            return;
        db::createMissingTables(db());
    }

    // name(7) gives "D007"; three-digit padding keeps text order equal to number order up to 999.
    static QString name(int n) { return QStringLiteral("D%1").arg(n, 3, 10, QLatin1Char('0')); }

    void fill(int count)
    {
        std::vector<int> order(std::size_t(count), 0);
        for (int i = 0; i < count; ++i)
            order[std::size_t(i)] = i;
        // The fixed seed 11 gives the same shuffle on every run, so rows are inserted out of name
        // order in a repeatable way.
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        db::Transaction tx(db());
        db::Query q(db(), QStringLiteral("INSERT INTO CDEPART (T_NAME, T_DESC) VALUES (?, ?)"));
        for (int n : order) {
            q.bind(0, name(n));
            q.bind(1, QStringLiteral("Dept %1").arg(n));
            q.execute();
        }
        tx.commit();
    }

    db::Table& departments()
    {
        // Created and opened on the I_ENAME index on first use, then reused.
        if (!m_table) {
            m_table = std::make_unique<db::Table>(db(), QStringLiteral("CDEPART"));
            m_table->setIndexName(QStringLiteral("I_ENAME"));
            m_table->open();
        }
        return *m_table;
    }

    // where is appended as given; a non-null value is bound to its first placeholder. By default
    // every row is counted.
    int stored(const QString& where = QStringLiteral("1 = 1"), const QString& value = {})
    {
        db::Query q(db(), QStringLiteral("SELECT COUNT(*) FROM CDEPART WHERE ") + where);
        if (!value.isNull())
            q.bind(0, value);
        q.open();
        return q.value(0).toInt();
    }

    QString storedDesc(const QString& deptName)
    {
        db::Query q(db(), QStringLiteral("SELECT T_DESC FROM CDEPART WHERE T_NAME = ?"));
        q.bind(0, deptName);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.value(0).toString();
    }

    gv::test::RecordingMessageBoxes boxes;

private:
    std::unique_ptr<db::Table> m_table;
};

}  // namespace gv::ui::test
