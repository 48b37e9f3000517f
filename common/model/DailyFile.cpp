/*
 * Manages the per-day transaction files. It keeps a fixed sixteen-column character layout, builds
 * names as "Tr", the day as yyyyMMdd and ".DBF", resolves them in the log folder through
 * findFileNoCase, and parses record dates. openDailyFileForAppend ties these together. It opens an
 * existing file read-only to check its layout and reopens it for writing when it matches.
 * Otherwise it renames the file aside and creates a fresh one through a temporary ".new" file.
 */
#include "common/model/DailyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gv::store {

const std::vector<dbf::Field>& dailyFileFields()
{
    // Built once on first use and shared. Every column is Character with zero decimals.
    static const std::vector<dbf::Field> fields = [] {
        const std::pair<const char*, int> layout[] = {
            {"TDATE", 10}, {"TTIME", 8}, {"TRANS_CODE", 2}, {"TRANS_DESC", 30}, {"BUSNO", 2}, {"UNITNO", 2},
            {"READERNO", 2}, {"CONTNAME", 12}, {"DRNAME", 12}, {"CARDNO", 6}, {"NAME", 35}, {"DEPT", 12},
            {"JOB", 12}, {"WRKSTAT", 20}, {"IPADDR", 15}, {"SHIFT", 12},
        };
        std::vector<dbf::Field> f;
        for (const auto& [name, width] : layout)
            f.push_back(dbf::Field{QString::fromLatin1(name), dbf::FieldType::Character, width, 0});
        return f;
    }();
    return fields;
}

QString dailyFileName(const QDate& day)
{
    return QStringLiteral("Tr") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".DBF");
}

QString dailyFilePath(const QString& logFolder, const QDate& day)
{
    return findFileNoCase(logFolder, dailyFileName(day));
}

QDate recordDay(const QString& recordDate)
{
    // Called for every stored record: parsed in place.
    if (recordDate.size() < 10)
        return {};
    auto digits = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = recordDate[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // A zero year, month or day is rejected here as well.
    if (y < 1 || m < 1 || d < 1)
        return {};
    const QDate day(y, m, d);  // invalid for days a month does not have
    return day;
}

void ensureDailyFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    // The file is created beside the target and renamed into place, so a half-written file never
    // carries the daily name. The partial file is removed on either failure.
    const QString beside = path + QStringLiteral(".new");
    try {
        dbf::Table::create(beside, dailyFileFields()).close();
    } catch (const dbf::DbfError&) {
        QFile::remove(beside);
        throw;
    }
    if (!QFile::rename(beside, path)) {
        QFile::remove(beside);
        throw dbf::DbfError(QStringLiteral("%1: cannot create").arg(path));
    }
}

bool hasDailyLayout(const std::vector<dbf::Field>& fields)
{
    const auto& daily = dailyFileFields();
    // Names compare case-insensitively, but field order, types and widths must match exactly.
    if (fields.size() != daily.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(daily[i].name, Qt::CaseInsensitive) != 0 || fields[i].type != daily[i].type ||
            fields[i].width != daily[i].width)
            return false;
    }
    return true;
}

QString moveDamagedAside(const QString& path)
{
    // Tries ".damaged-1", ".damaged-2" and so on, and takes the first name not yet taken, so
    // earlier damaged copies are kept.
    for (int n = 1;; ++n) {
        const QString aside = QStringLiteral("%1.damaged-%2").arg(path).arg(n);
        if (QFileInfo::exists(aside))
            continue;
        if (!QFile::rename(path, aside))
            throw dbf::DbfError(QStringLiteral("%1: damaged, and cannot be renamed to %2").arg(path, aside));
        return aside;
    }
}

dbf::Table openDailyFileForAppend(const QString& logFolder, const QDate& day, QString* movedAside, QString* fault)
{
    const QString path = dailyFilePath(logFolder, day);
    if (movedAside)
        movedAside->clear();
    if (QFileInfo::exists(path)) {
        QString why;
        try {
            // Checked read-only first: a file that is not ours is not touched.
            if (hasDailyLayout(dbf::Table::open(path).fields()))
                return dbf::Table::open(path, dbf::Table::Mode::ReadWrite);
            why = QStringLiteral("%1: its fields are not those of a daily file").arg(path);
        } catch (const dbf::DbfFormatError& e) {
            why = e.message();
        }
        // A failed rename throws from here, so a file that cannot be moved is never replaced.
        const QString aside = moveDamagedAside(path);
        if (movedAside)
            *movedAside = aside;
        if (fault)
            *fault = why;
    }
    // Reached when no file existed or the old one was moved aside.
    ensureDailyFile(path);
    return dbf::Table::open(path, dbf::Table::Mode::ReadWrite);
}

}  // namespace gv::store
