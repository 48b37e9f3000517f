/*
 * Keeps a list of data sources in a small dBASE file in the program folder. Every field is read
 * and written by name, so a list with its fields in any order still works. Each call to entries,
 * rowOf, add, update or remove opens the file again, so no record numbers or state carry over
 * between calls. Writers find their target with rowOf, reopen the file read-write and change one
 * record. Removing packs the file.
 */
#include "common/db/ConnectionList.h"

#include "common/FileLookup.h"

#include "common/Dbf.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace gv::db {

namespace {

using dbf::Field;
using dbf::FieldType;

// Client lists have IP_Addr between Desc and DBEngine; server lists have no IP_Addr field.
std::vector<Field> fields(ConnectionList::Kind kind)
{
    std::vector<Field> f{{QStringLiteral("Serv_Id"), FieldType::Character, 30, 0},
                         {QStringLiteral("Desc"), FieldType::Character, 40, 0}};
    if (kind == ConnectionList::Kind::Client)
        f.push_back({QStringLiteral("IP_Addr"), FieldType::Character, 15, 0});
    f.push_back({QStringLiteral("DBEngine"), FieldType::Character, 30, 0});
    f.push_back({QStringLiteral("DBname"), FieldType::Character, 60, 0});
    return f;
}

// A field the table lacks reads as an empty string, which is how a server list yields an empty
// ipAddr.
QString text(const dbf::Table& t, std::uint32_t rec, const char* field)
{
    return t.fieldIndex(QLatin1String(field)) < 0 ? QString() : t.value(rec, QLatin1String(field)).trimmed();
}

// A list is read and written by field name, whatever the order of its
// fields; one without the name field is not a connection list.
dbf::Table openList(const QString& path, dbf::Table::Mode mode = dbf::Table::Mode::ReadOnly)
{
    dbf::Table t = dbf::Table::open(path, mode);
    if (t.fieldIndex(QStringLiteral("Serv_Id")) < 0)
        throw dbf::DbfError(QStringLiteral("%1 is not a connection list: it has no field Serv_Id").arg(path));
    return t;
}

}  // namespace

QString ConnectionList::fileName(Kind kind)
{
    return kind == Kind::Server ? QStringLiteral("CServer.DBF") : QStringLiteral("CClient.DBF");
}

Connection ConnectionList::seed(Kind kind)
{
    const QString desc = QStringLiteral("Gardova CS Data Source Name");
    if (kind == Kind::Server)
        return {QStringLiteral("GvcsServer"), desc, QString(), QStringLiteral("Interbase"), QString()};
    return {QStringLiteral("GvcsClient"), desc, QStringLiteral("127.0.0.1"), QStringLiteral("Interbase"), QString()};
}

// An existing file is found without regard to the case of its name. Otherwise a new list is
// created under the exact name and seeded with one row.
ConnectionList::ConnectionList(Kind kind, const QString& programFolder) : m_kind(kind)
{
    m_path = existingFileNoCase(programFolder, fileName(kind)).value_or(QString());
    if (!m_path.isEmpty())
        return;
    m_path = QDir(programFolder).filePath(fileName(kind));
    dbf::removeTable(m_path);  // a stale index file of a lost table
    dbf::Table t = dbf::Table::create(m_path, fields(kind));
    t.append(values(t, seed(kind), {}));
    t.close();
}

// Resizing keeps the existing values of fields this code does not write. Any field name the table
// lacks is skipped.
QStringList ConnectionList::values(const dbf::Table& t, const Connection& c, QStringList row) const
{
    row.resize(qsizetype(t.fields().size()));
    const auto put = [&](const char* field, const QString& value) {
        const int i = t.fieldIndex(QLatin1String(field));
        if (i >= 0)
            row[i] = value;
    };
    put("Serv_Id", c.servId);
    put("Desc", c.desc);
    if (m_kind == Kind::Client)
        put("IP_Addr", c.ipAddr);
    put("DBEngine", c.dbEngine);
    put("DBname", c.dbName);
    return row;
}

// Deleted records are skipped. The sort is stable, so Serv_Ids that differ only in case keep their
// file order.
std::vector<Connection> ConnectionList::entries() const
{
    const dbf::Table t = openList(m_path);
    std::vector<Connection> out;
    for (std::uint32_t r = 0; r < t.recordCount(); ++r) {
        if (t.read(r).deleted)
            continue;
        out.push_back({text(t, r, "Serv_Id"), text(t, r, "Desc"), text(t, r, "IP_Addr"), text(t, r, "DBEngine"),
                       text(t, r, "DBname")});
    }
    std::stable_sort(out.begin(), out.end(), [](const Connection& a, const Connection& b) {
        return a.servId.compare(b.servId, Qt::CaseInsensitive) < 0;
    });
    return out;
}

std::optional<Connection> ConnectionList::find(const QString& servId) const
{
    for (const Connection& c : entries())
        if (c.servId.compare(servId.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// Returns the record's physical number, deleted records included, because that is what update and
// markDeleted address.
int ConnectionList::rowOf(const QString& servId) const
{
    const dbf::Table t = openList(m_path);
    for (std::uint32_t r = 0; r < t.recordCount(); ++r)
        if (!t.read(r).deleted && text(t, r, "Serv_Id").compare(servId.trimmed(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(r);
    return -1;
}

bool ConnectionList::add(const Connection& c)
{
    // A blank or already used Serv_Id is refused before the file is opened for writing.
    if (c.servId.trimmed().isEmpty() || rowOf(c.servId) >= 0)
        return false;
    dbf::Table t = openList(m_path, dbf::Table::Mode::ReadWrite);
    t.append(values(t, c, {}));
    return true;
}

bool ConnectionList::update(const QString& servId, const Connection& c)
{
    const int row = rowOf(servId);
    if (row < 0 || c.servId.trimmed().isEmpty())
        return false;
    const int clash = rowOf(c.servId);
    // A clash with its own row is allowed, so renaming "abc" to "ABC" succeeds.
    if (clash >= 0 && clash != row)
        return false;
    dbf::Table t = openList(m_path, dbf::Table::Mode::ReadWrite);
    // Passes the record's current values, so fields that are not part of Connection survive the
    // update.
    t.update(static_cast<std::uint32_t>(row), values(t, c, t.read(static_cast<std::uint32_t>(row)).values));
    return true;
}

bool ConnectionList::remove(const QString& servId)
{
    const int row = rowOf(servId);
    if (row < 0)
        return false;
    dbf::Table t = openList(m_path, dbf::Table::Mode::ReadWrite);
    t.markDeleted(static_cast<std::uint32_t>(row));
    // Packing renumbers the remaining records; any record number obtained earlier no longer
    // matches.
    t.pack();
    return true;
}

}  // namespace gv::db
