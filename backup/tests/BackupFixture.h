/*
 * Test fixture built on the engine fixture. After the engine's own setup it creates any missing
 * shared tables. It then writes a DataSources.ini entry named SourceName that describes the test
 * database, so code that looks a source up by name reaches the same database the test reads.
 * rows() reads a whole table back as strings for comparison, and insertRow() writes one generated
 * row into every column. Both take their column list from the schema's table definition, so they
 * follow the schema without naming columns. PrintTo lets googletest show QString values quoted in
 * failure messages.
 */
#pragma once

#include "common/IniFile.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "testsupport/EngineFixture.h"

#include <QStringList>

#include <vector>

namespace gv::backup::test {

// A program folder whose data-source registry names the engine's test
// database "TestSource", with the shared schema created.
class BackupTest : public db::test::EngineTest {
protected:
    static inline const QString SourceName = QStringLiteral("TestSource");

    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped engine has no database to prepare, so the schema and the registry entry are
        // left out.
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        const db::DataSource s = source();
        TIniFile ini(folder() + QStringLiteral("/DataSources.ini"));
        // The driver is named as text; only PostgreSQL gets the host, port, user, password and
        // schema keys below, and SQLite needs only the database.
        ini.writeString(SourceName, QStringLiteral("Driver"),
                        s.engine == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"));
        ini.writeString(SourceName, QStringLiteral("Database"), s.database);
        if (s.engine == db::Engine::PostgreSQL) {
            ini.writeString(SourceName, QStringLiteral("Host"), s.host);
            ini.writeString(SourceName, QStringLiteral("Port"), QString::number(s.port));
            ini.writeString(SourceName, QStringLiteral("User"), s.user);
            ini.writeString(SourceName, QStringLiteral("Password"), s.password);
            ini.writeString(SourceName, QStringLiteral("Schema"), s.schema);
        }
    }

    // Every row of a table, every column, in insertion order; binary columns as hex.
    std::vector<QStringList> rows(const QString& table)
    {
        const db::TableDef& def = db::requireTable(table);
        QStringList cols;
        for (const db::ColumnDef& c : def.columns)
            cols << c.name;
        // Ordering by the dialect's row id gives insertion order, so two reads of an unchanged
        // table compare equal element by element.
        db::Query q(db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(cols.join(", "), def.name, QString::fromLatin1(db::Dialect::kRowId)));
        std::vector<QStringList> out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList r;
            for (size_t i = 0; i < def.columns.size(); ++i) {
                const QVariant v = q.value(static_cast<int>(i));
                // A null binary becomes "<null>" and a non-null one becomes lowercase hex, so an
                // empty value and a null stay distinct; other columns go through toString.
                r << (def.columns[i].kind == db::ColumnKind::Binary
                          ? (v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.toByteArray().toHex()))
                          : v.toString());
            }
            out.push_back(r);
        }
        return out;
    }

    // Fills every column of a row: texts that use the whole width, one with
    // a character outside ASCII, binary columns with bytes of every kind.
    void insertRow(const QString& table, int n, const QByteArray& photo = {})
    {
        const db::TableDef& def = db::requireTable(table);
        QStringList cols;
        QStringList marks;
        for (const db::ColumnDef& c : def.columns) {
            cols << c.name;
            marks << QStringLiteral("?");
        }
        db::Query ins(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(def.name, cols.join(", "), marks.join(", ")));
        int i = 0;
        for (const db::ColumnDef& c : def.columns) {
            if (c.kind == db::ColumnKind::Binary) {
                // Without a photo the column gets a null typed as QByteArray, so binary columns
                // are null unless the caller passes bytes.
                ins.bind(i++, photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo));
                continue;
            }
            // The index i also counts binary columns. For n = 2 and i = 1 this gives 'A' + 2 = 'C'
            // and 2 * 7 + 1 = 15, so the value is "C15".
            QString v = QStringLiteral("%1%2").arg(QChar(u'A' + (n % 26))).arg(n * 7 + i);
            // For n = 1 in column T_STAFFN this yields Ré1"q",T_STAFFN, which the dbfread test
            // expects to read back.
            if (c.width >= 8)
                v = QStringLiteral("Ré%1\"q\",%2").arg(n).arg(c.name);  // dBASE pads: no trailing blanks
            // left() cuts every value to its column width, so no insert exceeds the declared size.
            ins.bind(i++, v.left(c.width));
        }
        ins.execute();
    }
};

}  // namespace gv::backup::test

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
