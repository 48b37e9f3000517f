/*
 * Gathers one card's transactions from a day's DBF file, sorted by time and then transaction code.
 * No file gives nullopt, which is distinct from an empty list.
 */
#include "server/store/LogFiles.h"

#include "common/model/DailyFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace gv::store {

std::optional<std::vector<dbf::Row>> cardTransactionsOfDay(const QString& logFolder, const QDate& day,
                                                          const QString& cardNo)
{
    const QString path = dailyFilePath(logFolder, day);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const dbf::Table table = dbf::Table::open(path);
    const int card = table.fieldIndex(QStringLiteral("CARDNO"));
    const int time = table.fieldIndex(QStringLiteral("TTIME"));
    const int code = table.fieldIndex(QStringLiteral("TRANS_CODE"));
    // All three fields must exist; otherwise the file is rejected instead of returning a partial
    // or misread result.
    if (card < 0 || time < 0 || code < 0)
        throw dbf::DbfError(QStringLiteral("%1 is not a daily transaction file").arg(path));
    std::vector<dbf::Row> rows;
    // Both the wanted number and each stored value are trimmed, so padding in the DBF field does
    // not stop a match.
    const QString wanted = cardNo.trimmed();
    for (std::uint32_t i = 0; i < table.recordCount(); ++i) {
        dbf::Row row = table.read(i);
        if (!row.deleted && row.values[card].trimmed() == wanted)
            rows.push_back(std::move(row));
    }
    // The keys compare as text, not as numbers. Because the sort is stable, rows with equal time
    // and code keep their file order.
    std::stable_sort(rows.begin(), rows.end(), [&](const dbf::Row& a, const dbf::Row& b) {
        return std::pair(a.values[time], a.values[code]) < std::pair(b.values[time], b.values[code]);
    });
    return rows;
}

}  // namespace gv::store
