#include "client/attendance/AttendanceCriteria.h"

#include "client/reports/ReportSource.h"
#include "common/db/Database.h"

namespace gv::client::attendance {

QStringList attendanceSortCaptions()
{
    return {QStringLiteral("List By Card No"), QStringLiteral("List By Department"),
            QStringLiteral("List By Staff Code"), QStringLiteral("List By Staff Name")};
}

QStringList departmentEntries(db::Database& db)
{
    QStringList out;
    const QString sql = QStringLiteral("SELECT T_NAME, T_DESC FROM %1 ORDER BY GV_ROWID")
                            .arg(db.tableName(QStringLiteral("CDEPART")));
    for (const QStringList& r : reports::queryRows(db, sql, {"T_NAME", "T_DESC"}))
        out << QStringLiteral("(%1) - %2").arg(r[0], -12).arg(r[1]);
    return out;
}

QString departmentCode(const QString& entry)
{
    QString code = entry.mid(1, 12);
    while (code.endsWith(u' '))
        code.chop(1);
    return code;
}

void Conditions::range(const char* column, const std::optional<TextRange>& r)
{
    if (!r)
        return;
    parts << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(QLatin1String(column));
    binds << r->first << r->second;
}

void Conditions::equal(const char* column, const std::optional<QString>& v)
{
    if (!v)
        return;
    parts << QStringLiteral("(%1 = ?)").arg(QLatin1String(column));
    binds << *v;
}

}  // namespace gv::client::attendance
