/*
 * Rebuilds the CTRANSCS table from the daily DBF files of a date range. populateDays expands the
 * range into "yyyymmdd" texts. populateCombinedTable empties the table, indexes the log folder
 * once by lower-cased name, and appends each day's file that exists. Counts and the first error go
 * back in PopulateResult. Rows loaded before an error stay in the table.
 */
#include "server/store/CombinedTable.h"

#include "common/TextChecks.h"
#include "common/db/BatchCopy.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/Dbf.h"
#include "common/model/DailyFile.h"

#include <QDir>
#include <QHash>

namespace gv::store {

QStringList populateDays(const QString& startYmd, const QString& endYmd, const QDate& today)
{
    QStringList days;
    if (startYmd.size() != 8 || endYmd.size() != 8 || !text::allDigits(startYmd) || !text::allDigits(endYmd))
        return days;
    // Fixed-width digit strings sort like the dates they hold, so std::min clips the end to today.
    const QString last = std::min(endYmd, today.toString(QStringLiteral("yyyyMMdd")));
    int y = startYmd.left(4).toInt(), m = startYmd.mid(4, 2).toInt(), d = startYmd.mid(6, 2).toInt();
    // Only the start's month and day are range-checked. The end is used purely as a text bound.
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return days;
    // Every month is walked through day 31. For example, starting at day 30 of month 1 yields days
    // 30 and 31, then day 1 of month 2. The text grows strictly, so the loop always reaches a
    // value past last. If the end comes before the start, no day is produced at all.
    for (;;) {
        const QString ymd = QStringLiteral("%1%2%3").arg(y, 4, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
        if (ymd > last)
            break;
        days << ymd;
        if (++d > 31) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    return days;
}

PopulateResult populateCombinedTable(db::Database& db, const QString& logFolder, const QString& rangeText,
                                     const QDate& today,
                                     const std::function<void(const QString&, const QString&)>& progress)
{
    PopulateResult result;
    const QString table = db.tableName(QStringLiteral("CTRANSCS"));
    try {
        // The table is emptied before anything is loaded. If the delete fails, the run stops with
        // no file read.
        db::Query(db, QStringLiteral("DELETE FROM ") + table).execute();
    } catch (const db::DbError& e) {
        result.error = e.message();
        return result;
    }
    // The folder is listed once; each day is then a look-up without regard to case.
    const QDir dir(logFolder);
    QHash<QString, QString> files;
    // Maps each lower-cased name to the name on disk, so "TR20240101.DBF" and "tr20240101.dbf"
    // both match the lower-case key built below.
    for (const QString& entry : dir.entryList(QDir::Files))
        files.insert(entry.toLower(), entry);
    // The start is taken at offsets 0-7 and the end at 10-17, skipping two separator characters. A
    // short text gives empty or short parts, and populateDays then returns nothing.
    for (const QString& day : populateDays(rangeText.mid(0, 8), rangeText.mid(10, 8), today)) {
        ++result.daysVisited;
        const auto found = files.constFind(QStringLiteral("tr") + day + QStringLiteral(".dbf"));
        if (found == files.constEnd())
            continue;
        const QString path = dir.filePath(*found);
        if (progress)
            progress(QStringLiteral("Generating Report ...."), day);
        try {
            // rows sums the counts reported by each copy. filesLoaded only rises when the copy
            // returns without throwing.
            result.rows += db::copyDbfToTable(path, db, QStringLiteral("CTRANSCS"), false);
            ++result.filesLoaded;
        } catch (const db::DbError& e) {
            result.error = e.message();
            // Stops at the first failing file. The days already appended remain in CTRANSCS.
            break;
        } catch (const dbf::DbfError& e) {
            result.error = e.message();
            break;
        }
    }
    return result;
}

}  // namespace gv::store
