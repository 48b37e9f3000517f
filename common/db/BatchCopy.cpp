/*
 * Copies a shared table to and from a dBASE file. Both directions pick columns through
 * chosenColumns and name fields through dbfFieldNames, so a file written by copyTableToDbf maps
 * back onto the same columns. Exports read rows through a SELECT ordered by row id or by an index,
 * and write binary columns as base64 memo text. Imports match each dBASE field to one column, then
 * insert every record that is not deleted inside a single transaction.
 */
#include "common/db/BatchCopy.h"

#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"

#include <QSet>

namespace gv::db {

namespace {

constexpr int kDbfNameLength = 10;

// An empty list selects every column in definition order. Otherwise the given names are used in
// the given order, and the first unknown name throws.
std::vector<const ColumnDef*> chosenColumns(const TableDef& def, const QStringList& columns)
{
    std::vector<const ColumnDef*> out;
    if (columns.isEmpty()) {
        for (const ColumnDef& c : def.columns)
            out.push_back(&c);
        return out;
    }
    for (const QString& name : columns) {
        const ColumnDef* c = def.column(name);
        if (!c)
            throw DbError(QStringLiteral("Field \"%1\" not found in table %2").arg(name, def.name));
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Names come out in the same order as chosenColumns, so names[i] belongs to cols[i]. Clashes try
// suffixes 1 through 99; a two-digit suffix cuts the name to 8 characters, for example
// "REASONTI10".
QStringList dbfFieldNames(const TableDef& table, const QStringList& columns)
{
    QStringList names;
    QSet<QString> used;
    for (const ColumnDef* c : chosenColumns(table, columns)) {
        QString n = c->name.toUpper().left(kDbfNameLength);
        for (int k = 1; used.contains(n) && k < 100; ++k) {
            const QString suffix = QString::number(k);
            n = c->name.toUpper().left(kDbfNameLength - suffix.size()) + suffix;
        }
        used.insert(n);
        names << n;
    }
    return names;
}

int copyTableToDbf(Database& db, const QString& table, const QString& dbfPath, const BatchCopyOptions& options)
{
    const TableDef& def = requireTable(table);
    const std::vector<const ColumnDef*> cols = chosenColumns(def, options.columns);
    const QStringList names = dbfFieldNames(def, options.columns);

    std::vector<dbf::Field> fields;
    QStringList select;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Binary columns become memo fields of width 10. Every other column becomes a Character
        // field as wide as the column.
        const bool binary = cols[i]->kind == ColumnKind::Binary;
        fields.push_back({names[static_cast<int>(i)], binary ? dbf::FieldType::Memo : dbf::FieldType::Character,
                          binary ? 10 : cols[i]->width, 0});
        select << cols[i]->name;
    }
    // With no index, rows come out in row-id order. With an index, its columns lead and the row id
    // follows to break ties.
    QString order = QLatin1String(Dialect::kRowId);
    if (!options.indexName.isEmpty()) {
        const IndexDef* ix = def.index(options.indexName);
        if (!ix)
            throw DbError(QStringLiteral("Index \"%1\" not found in table %2").arg(options.indexName, def.name));
        order = ix->columns.join(QStringLiteral(", ")) + QStringLiteral(", ") + order;
    }

    Query q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(select.join(QStringLiteral(", ")), db.tableName(def.name), order));
    dbf::Table out = dbf::Table::create(dbfPath, fields);
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        QStringList values;
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariant v = q.value(static_cast<int>(i));
            values << (cols[i]->kind == ColumnKind::Binary ? QString::fromLatin1(v.toByteArray().toBase64())
                                                           : v.toString());
        }
        out.append(values);
        // Reports the running count after each appended row; without a callback, n is still
        // counted.
        if (options.progress)
            options.progress(++n);
        else
            ++n;
    }
    q.close();
    out.close();
    return n;
}

int copyDbfToTable(const QString& dbfPath, Database& db, const QString& table, bool replace,
                   const std::function<void(int done)>& progress)
{
    const TableDef& def = requireTable(table);
    const dbf::Table in = dbf::Table::open(dbfPath);

    // dBASE field -> column, by the export names first, then by plain name.
    const QStringList exportNames = dbfFieldNames(def);
    std::vector<std::pair<int, const ColumnDef*>> map;  // dBASE field index, column
    QSet<const ColumnDef*> taken;
    for (size_t f = 0; f < in.fields().size(); ++f) {
        const QString name = in.fields()[f].name;
        const ColumnDef* col = nullptr;
        const int e = exportNames.indexOf(name.toUpper());
        if (e >= 0)
            col = &def.columns[static_cast<size_t>(e)];
        else
            col = def.column(name);
        // Refuses both a field that matches no column and a second field that resolves to a column
        // already taken.
        if (!col || taken.contains(col))
            throw DbError(QStringLiteral("Field %1 of %2 is not a column of table %3").arg(name, dbfPath, def.name));
        taken.insert(col);
        map.emplace_back(static_cast<int>(f), col);
    }
    // Reached only when the file has no fields at all, since every field either maps to a column
    // or throws.
    if (map.empty())
        throw DbError(QStringLiteral("%1 has no field of table %2").arg(dbfPath, def.name));

    QStringList names;
    QStringList marks;
    for (const auto& [f, col] : map) {
        names << col->name;
        marks << QStringLiteral("?");
    }
    // The optional delete and every insert share this transaction. An exception thrown before
    // commit leaves the table unchanged.
    Transaction tx(db);
    if (replace)
        Query(db, QStringLiteral("DELETE FROM ") + db.tableName(def.name)).execute();
    Query ins(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(db.tableName(def.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    int n = 0;
    for (std::uint32_t r = 0; r < in.recordCount(); ++r) {
        const dbf::Row row = in.read(r);
        if (row.deleted)
            continue;
        int i = 0;
        for (const auto& [f, col] : map) {
            // A record with fewer values than the field index supplies an empty string for that
            // field.
            const QString v = f < row.values.size() ? row.values[f] : QString();
            if (col->kind == ColumnKind::Binary) {
                // Strict base64 decoding is tried first. Text that is not base64 is stored as its
                // UTF-8 bytes. An empty result is bound as a null of byte-array type rather than
                // an empty value.
                const auto decoded = QByteArray::fromBase64Encoding(v.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                const QByteArray bytes = decoded ? *decoded : v.toUtf8();
                ins.bind(i++, bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes));
            } else {
                // A field wider than its column is cut to the column; what the
                // cut leaves at the end is padding, as a dBASE reader takes it.
                QString text = v.left(col->width);
                // For example, with width 5, "ab   xyz" is cut to "ab   " and then stripped to
                // "ab". Trailing NULs are stripped as well as spaces.
                while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\0'))
                    text.chop(1);
                ins.bind(i++, text);
            }
        }
        ins.execute();
        ++n;
        if (progress)
            progress(n);
    }
    tx.commit();
    return n;
}

}  // namespace gv::db
