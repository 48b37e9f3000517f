/*
 * Defines the two dBASE export layouts of the attendance views and writes a table's rows into a
 * new dBASE file through one of them. Each layout is built once, on first use, as a list of
 * character fields named "F_" plus a column name, each paired with the table column it is read
 * from. A few pairs get their source column replaced after building. exportToDbf walks the table
 * from its first row, appends each row's trimmed texts in layout order, then moves the finished
 * file over the target.
 */
#include "client/attendance/AttendanceDbfExport.h"

#include "common/db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gv::client::attendance {

namespace {

DbfExportLayout layout(const char* title, const char* name, std::initializer_list<std::pair<const char*, int>> columns)
{
    // Every field is Character with the given width and 0 decimals, and its source column defaults
    // to the same name without "F_".
    DbfExportLayout l{QLatin1String(title), QLatin1String(name), {}};
    for (const auto& [column, width] : columns) {
        const QString c = QLatin1String(column);
        l.columns.push_back({dbf::Field{QStringLiteral("F_") + c, dbf::FieldType::Character, width, 0}, c});
    }
    return l;
}

}  // namespace

const DbfExportLayout& dailyDbfExport()
{
    static const DbfExportLayout l = [] {
        DbfExportLayout d = layout("Export Daily Time Attendance Data To dBASE file", "TimeAtt",
                                   {{"DATE", 10},   {"TIMEIN", 5},   {"TIMEOUT", 5}, {"ATIMEIN", 5},  {"ATIMEOUT", 5},
                                    {"STATUS", 15}, {"STATSTR", 40}, {"CARDNO", 6},  {"NAME", 35},    {"STAFF", 15},
                                    {"DEPT", 12},   {"JOB", 12},     {"EARLYIN", 1}, {"EARLYOUT", 1}, {"LATEIN", 1},
                                    {"LATEOUT", 1}, {"ABSENT", 1},   {"NONWORK", 1}, {"OT", 1},       {"INCOMP", 1}});
        // F_DATE and F_INCOMP come from T_DATE and ICOMP.
        d.columns[0].second = QStringLiteral("T_DATE");
        // Positions 0 and 19 are DATE and INCOMP in the list above. Reordering that list means
        // these indexes must change too.
        d.columns[19].second = QStringLiteral("ICOMP");
        return d;
    }();
    return l;
}

const DbfExportLayout& monthlyDbfExport()
{
    static const DbfExportLayout l = [] {
        DbfExportLayout m = layout("Export Monthly Time Attendance Data To dBASE file", "MTimeAtt",
                                   {{"MONTH", 7},   {"CARDNO", 6},  {"NAME", 35},   {"STAFF", 15},
                                    {"DEPT", 12},   {"JOB", 12},    {"EICOUNT", 2}, {"EOCOUNT", 2},
                                    {"LICOUNT", 2}, {"LOCOUNT", 2}, {"ABCOUNT", 2}, {"NWCOUNT", 2},
                                    {"OTCOUNT", 2}, {"ICCOUNT", 2}, {"TOTALWH", 6}, {"TOTALOT", 6}});
        m.columns[0].second = QStringLiteral("T_MONTH");  // F_MONTH
        return m;
    }();
    return l;
}

QString exportProgressText(int n, int total)
{
    return QStringLiteral("Processing ->") + QStringLiteral(" ") + QString::number(n) + QStringLiteral("/") +
           QString::number(total);
}

int exportToDbf(db::Table& table, const DbfExportLayout& layout, const QString& path,
                const std::function<void(int, int)>& progress)
{
    const int total = table.recordCount();
    // An empty table returns before any file is touched, so an existing file at path stays.
    if (total == 0)
        return 0;
    std::vector<dbf::Field> fields;
    for (const auto& c : layout.columns)
        fields.push_back(c.first);
    // The file is built under path plus ".new", and a leftover from an earlier run is removed
    // first.
    const QString beside = path + QStringLiteral(".new");
    QFile::remove(beside);
    int n = 0;
    {
        dbf::Table out = dbf::Table::create(beside, fields);
        // n counts from 1 and progress is called before the row is written, so the last call is
        // (total, total) when recordCount matches the rows walked.
        for (table.first(); !table.eof(); table.next()) {
            ++n;
            if (progress)
                progress(n, total);
            QStringList values;
            for (const auto& c : layout.columns)
                values << table.fieldText(c.second).trimmed();
            out.append(values);
        }
        // The inner scope ends the dbf::Table before the rename below touches the file.
        out.close();
    }
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    // If the rename still fails, the new file is deleted and DbfError is thrown.
    QFile::remove(path);
    if (!QFile::rename(beside, path)) {
        QFile::remove(beside);
        throw dbf::DbfError(QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(path)));
    }
    // Leaves the table on its first row after the walk.
    table.first();
    return n;
}

}  // namespace gv::client::attendance
