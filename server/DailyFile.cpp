/*
 * Describes and locates the per-day transaction DBF file: its sixteen character fields, its name
 * and its case-insensitive path. It also parses a record's date and creates an empty file with
 * this structure.
 */
#include "server/DailyFile.h"

#include <QDir>
#include <QFileInfo>

namespace gv::store {

const std::vector<dbf::Field>& DailyFileFields()
{
    // Built once, on the first call. Each width is a character count, and every field has zero
    // decimals.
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

QString DailyFileName(const QDate& day)
{
    return QStringLiteral("Tr") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".DBF");
}

QString DailyFilePath(const QString& logFolder, const QDate& day)
{
    return FindFileNoCase(logFolder, DailyFileName(day));
}

QDate RecordDay(const QString& recordDate)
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
    // Positions 4 and 7 are not checked, so a dash-separated date parses too. A non-digit makes
    // digits() return -1, which the check below turns into an invalid date; day 30 of month 02
    // passes the check but gives an invalid QDate.
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1 || m < 1 || d < 1)
        return {};
    const QDate day(y, m, d);  // invalid for days a month does not have
    return day;
}

void EnsureDailyFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        dbf::Table::create(path, DailyFileFields()).close();
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // An exact match is tried first, before any directory listing. Otherwise the first
    // case-insensitive match in listing order wins, and if there is none the name is used as
    // given, so a new file gets that spelling.
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

}  // namespace gv::store
