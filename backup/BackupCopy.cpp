/*
 * Backs up listed tables to DBF files in the backup folder and restores them. exportTable scans
 * the rows in a fixed order and packs each one into fixed-width fields in the file's code page. It
 * hands batches to RecordWriter, whose thread appends them to a ".part" file. Only after
 * everything is written is that file renamed over the old backup. restoreTable refills a table
 * from a file: the card-user table is mapped field by field here and keeps each card's photo and
 * memo, and every other table goes to copyDbfToTable. Both report the running row count through
 * the progress callback.
 */
#include "backup/BackupCopy.h"

#include "backup/BackupTables.h"
#include "common/CodePage.h"
#include "common/Dbf.h"
#include "common/FileLookup.h"
#include "common/db/BatchCopy.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/TextRows.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace gv::backup {

namespace {

const BackupTable& requireBackupTable(const QString& table)
{
    // Only tables known to findBackupTable can be exported or restored; any other table is refused
    // before a file or row is touched.
    const BackupTable* t = findBackupTable(table);
    if (!t)
        throw db::DbError(QStringLiteral("Table %1 is not backed up by this tool").arg(table));
    return *t;
}

QStringList exportColumns(const BackupTable& entry, const db::TableDef& def)
{
    // The card-user table exports its fixed column list, and every other table exports all columns
    // of its definition in their defined order.
    if (entry.table == CardUserTable)
        return cardUserFileColumns();
    QStringList columns;
    for (const db::ColumnDef& c : def.columns)
        columns << c.name;
    return columns;
}

// Moves a finished file over the backup in one step: at every moment the
// backup is either the old file or the new one.
void replaceFile(const QString& from, const QString& to)
{
    // If rename fails, the old backup stays in place, and the caller removes the finished ".part"
    // file on the exception.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw dbf::DbfError(QStringLiteral("Cannot write %1").arg(to));
}

// A value read as UTF-8 into its field in the file's code page, cut to the
// field's bytes without splitting a character. Plain ASCII is the same in
// every code page the files use and is copied as it is.
void encodeValue(const codepage::CodePage& cp, QByteArrayView utf8, char* dest, int width)
{
    // Any byte of 0x80 or above means the value is not plain ASCII.
    bool ascii = true;
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII is copied byte for byte, cut to the width; a shorter value leaves the caller's space
    // padding after it. Anything else is decoded and re-encoded by encodeInto within the width.
    if (ascii)
        std::memcpy(dest, utf8.data(), static_cast<size_t>(std::min<qsizetype>(utf8.size(), width)));
    else
        cp.encodeInto(QString::fromUtf8(utf8), dest, width);
}

// Writes encoded records to the file on a thread of its own while the rows
// are read, so that reading the database and writing the disk overlap.
// Batches wait in a short queue; the reader waits when it is full.
class RecordWriter {
public:
    // One batch holds up to 2048 records and at most 8 batches wait, so the memory held by the
    // queue stays bounded however large the table is.
    static constexpr int BatchRecords = 2048;
    static constexpr size_t QueueBatches = 8;

    RecordWriter(dbf::Table& out, int recordLength) : m_out(out), m_recordLength(recordLength)
    {
        // The thread starts in the body, after every member it reads has been built.
        m_thread = std::thread([this] { run(); });
    }
    ~RecordWriter()
    {
        // If finish was never called, the destructor drains the queue and joins, so the thread
        // never outlives the table it writes.
        if (m_thread.joinable())
            finish({});
    }

    // False once the writer has failed: stop reading.
    bool push(QByteArray batch)
    {
        std::unique_lock lock(m_mutex);
        // The reader waits for room or for an error, so a failed writer cannot leave it blocked.
        m_space.wait(lock, [&] { return m_queue.size() < QueueBatches || m_error; });
        if (m_error)
            return false;
        m_queue.push_back(std::move(batch));
        m_ready.notify_one();
        return true;
    }

    // Writes the last batch, waits for the queue to drain and rethrows the writer's error.
    void finish(QByteArray last)
    {
        // The result of push is not needed here, because any writer error is rethrown after the
        // join.
        if (!last.isEmpty())
            push(std::move(last));
        {
            std::lock_guard lock(m_mutex);
            // m_done is set under the lock so that the waiting predicate in run sees it.
            m_done = true;
        }
        m_ready.notify_one();
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    void run()
    {
        for (;;) {
            QByteArray batch;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_queue.empty() || m_done; });
                // run returns only once the queue is empty and done is set, so every queued batch
                // is written before join returns.
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_space.notify_one();
            try {
                // A batch is cut into records of m_recordLength bytes; exportTable only ever
                // pushes whole records.
                for (qsizetype at = 0; at + m_recordLength <= batch.size(); at += m_recordLength)
                    m_out.appendRecord(QByteArrayView(batch).sliced(at, m_recordLength));
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
                m_queue.clear();
                m_space.notify_all();
                return;
            }
        }
    }

    dbf::Table& m_out;
    const int m_recordLength;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<QByteArray> m_queue;
    bool m_done = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace

int countRows(db::Database& db, const QString& table)
{
    const db::TableDef& def = db::requireTable(table);
    db::Query q(db, QStringLiteral("SELECT COUNT(*) FROM ") + db.tableName(def.name));
    q.open();
    // An empty result gives 0 rather than reading a missing value.
    return q.eof() ? 0 : q.value(0).toInt();
}

int exportTable(db::Database& db, const QString& table, const QString& programFolder, const Progress& progress)
{
    const BackupTable& entry = requireBackupTable(table);
    const db::TableDef& def = db::requireTable(entry.table);
    const QStringList columns = exportColumns(entry, def);
    const QStringList names = db::dbfFieldNames(def, columns);

    std::vector<dbf::Field> fields;
    for (int i = 0; i < columns.size(); ++i) {
        const db::ColumnDef* c = def.column(columns[i]);
        // Only Char columns can be backed up, and each becomes a Character field of the same
        // width.
        if (c->kind != db::ColumnKind::Char)
            throw db::DbError(QStringLiteral("Column %1 of %2 cannot be backed up").arg(c->name, def.name));
        fields.push_back({names[i], dbf::FieldType::Character, c->width, 0});
    }
    QStringList order = entry.order;
    // The row id is appended so that rows tying on the table's own order still come out in a fixed
    // order.
    order << QString::fromLatin1(db::Dialect::kRowId);

    const QString folder = backupFolder(programFolder);
    if (!QDir().mkpath(folder))
        throw dbf::DbfError(QStringLiteral("Cannot create the backup folder %1").arg(folder));
    // An earlier backup spelled in another letter case is the one replaced.
    const QString target =
        existingFileNoCase(folder, entry.table + QStringLiteral(".DBF")).value_or(backupFilePath(programFolder, entry.table));
    // The new file is written beside the old one and only moved over it when complete.
    const QString partial = target + QStringLiteral(".part");

    int n = 0;
    try {
        dbf::Table out = dbf::Table::create(partial, fields);
        const codepage::CodePage& cp = out.codePage();
        // Each row is packed into one byte fewer than the record length the table reports.
        const int recordLength = out.recordLength() - 1;
        RecordWriter writer(out, recordLength);
        QByteArray batch;
        batch.reserve(recordLength * RecordWriter::BatchRecords);
        // Each row first gets recordLength spaces and then each value is written into its field. A
        // width-6 field holding "Ann" becomes "Ann   ".
        const auto scanned = [&](std::span<const QByteArrayView> row) {
            const qsizetype start = batch.size();
            batch.resize(start + recordLength, ' ');
            char* at = batch.data() + start;
            for (size_t i = 0; i < row.size(); ++i) {
                const int width = fields[i].width;
                encodeValue(cp, row[i], at, width);
                at += width;
            }
            // After a full batch is moved to the writer, the batch is left empty, so capacity is
            // reserved again. Returning false stops the scan.
            if (batch.size() >= recordLength * RecordWriter::BatchRecords && !writer.push(std::move(batch)))
                return false;  // the writer failed; it says why below
            if (batch.capacity() == 0)
                batch.reserve(recordLength * RecordWriter::BatchRecords);
            ++n;
            if (progress)
                progress(n);
            return true;
        };
        try {
            db::scanTextRows(db,
                             QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(columns.join(QStringLiteral(", ")), db.tableName(def.name),
                                      order.join(QStringLiteral(", "))),
                             {}, scanned);
        } catch (...) {
            // A failed scan first stops the writer thread so that it no longer touches the file,
            // then the error goes on.
            writer.finish({});
            throw;
        }
        writer.finish(std::move(batch));  // rethrows the writer's error
        // The file is closed before the rename so that it is complete when it replaces the backup.
        out.close();
        replaceFile(partial, target);
    } catch (...) {
        // Any failure removes the partial file and leaves the previous backup as it was.
        QFile::remove(partial);
        throw;
    }
    // A table copy has no index file; one left by another tool would describe other rows.
    if (const auto mdx = existingFileNoCase(folder, entry.table + QStringLiteral(".MDX")))
        QFile::remove(*mdx);
    // The count is the number of rows packed; it is returned only when all of them were written.
    return n;
}

namespace {

// CUSERCS: the file's columns by name; photo and memo come back from the row
// of the same card number as it was before the restore.
int restoreCardUsers(db::Database& db, const QString& filePath, const Progress& progress)
{
    const db::TableDef& def = db::requireTable(CardUserTable);
    const dbf::Table in = dbf::Table::open(filePath);
    // A file field matches an exported name case-insensitively and maps to that export column; any
    // other name is looked up as a column name directly.
    const QStringList exportNames = db::dbfFieldNames(def, cardUserFileColumns());
    std::vector<std::pair<int, const db::ColumnDef*>> map;
    QStringList names;
    for (size_t f = 0; f < in.fields().size(); ++f) {
        const QString field = in.fields()[f].name;
        const int e = exportNames.indexOf(field.toUpper());
        const db::ColumnDef* col = def.column(e >= 0 ? cardUserFileColumns()[e] : field);
        // Every field must map to a distinct Char column, or the restore stops before anything is
        // deleted.
        if (!col || col->kind != db::ColumnKind::Char || names.contains(col->name))
            throw db::DbError(
                QStringLiteral("Field %1 of %2 is not a column of table %3").arg(field, filePath, def.name));
        map.emplace_back(static_cast<int>(f), col);
        names << col->name;
    }
    // The card number is required because photo and memo are matched by it.
    const int cardField = names.indexOf(QStringLiteral("T_CARDNO"));
    if (cardField < 0)
        throw db::DbError(QStringLiteral("%1 has no card number field").arg(filePath));

    // The delete and all the inserts happen inside one transaction that is committed at the end.
    db::Transaction tx(db);
    // For each trimmed card number, the first row by row id that has a non-null photo or memo
    // supplies both values.
    QHash<QString, std::pair<QVariant, QVariant>> kept;
    {
        db::Query q(db, QStringLiteral("SELECT T_CARDNO, T_PHOTO, T_MEMO FROM %1 ORDER BY %2")
                            .arg(db.tableName(def.name), QString::fromLatin1(db::Dialect::kRowId)));
        for (q.open(); !q.eof(); q.next()) {
            const QString card = q.value(0).toString().trimmed();
            if (!kept.contains(card) && (!q.value(1).isNull() || !q.value(2).isNull()))
                kept.insert(card, {q.value(1), q.value(2)});
        }
    }
    db::Query(db, QStringLiteral("DELETE FROM ") + db.tableName(def.name)).execute();

    // One placeholder for each mapped field, plus one each for photo and memo.
    QStringList marks(names.size() + 2, QStringLiteral("?"));
    db::Query ins(db, QStringLiteral("INSERT INTO %1 (%2, T_PHOTO, T_MEMO) VALUES (%3)")
                          .arg(db.tableName(def.name), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))));
    // A null value of byte-array type, bound for cards that have no kept photo or memo.
    const QVariant noBytes{QMetaType(QMetaType::QByteArray)};
    int n = 0;
    for (std::uint32_t r = 0; r < in.recordCount(); ++r) {
        const dbf::Row row = in.read(r);
        // Records marked deleted are skipped and are not counted.
        if (row.deleted)
            continue;
        int i = 0;
        // A value missing from a short record binds as empty, and every value is cut to its column
        // width.
        for (const auto& [f, col] : map)
            ins.bind(i++, (f < row.values.size() ? row.values[f] : QString()).left(col->width));
        // The record's card number, trimmed, is used to find the kept values; an out-of-range
        // index gives an empty text through QList::value.
        const auto photo = kept.constFind(row.values.value(map[static_cast<size_t>(cardField)].first).trimmed());
        ins.bind(i++, photo != kept.cend() ? photo->first : noBytes);
        ins.bind(i++, photo != kept.cend() ? photo->second : noBytes);
        ins.execute();
        ++n;
        if (progress)
            progress(n);
    }
    tx.commit();
    return n;
}

}  // namespace

int restoreTable(db::Database& db, const QString& table, const QString& filePath, const Progress& progress)
{
    const BackupTable& entry = requireBackupTable(table);
    if (entry.table == CardUserTable)
        return restoreCardUsers(db, filePath, progress);
    return db::copyDbfToTable(filePath, db, entry.table, true, progress);
}

}  // namespace gv::backup
