/*
 * Moves the server's fields of the parameter row in CPARAMCS to and from SoftwareSetting, checking
 * values on both sides so that a bad stored value falls back to a default instead of passing
 * through.
 */
#include "server/settings/SoftwareSetting.h"

#include "common/db/Database.h"
#include "common/db/Table.h"

namespace gv::server {
namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");

}  // namespace

QStringList alarmTypeNames()
{
    return {QStringLiteral("Normal"), QStringLiteral("15 Mins"), QStringLiteral("10 Secs"), QStringLiteral("No Sound")};
}

SoftwareSetting loadSoftwareSetting(db::Database& db)
{
    db::Table t(db, db.tableName(QStringLiteral("CPARAMCS")));
    t.open();
    SoftwareSetting s;
    if (!t.hasRow())
        return s;
    // Only a single character from '0' to '3' is taken. For example, "12", "" or "x" leave
    // beepMode at 0.
    const QString beep = t.fieldText("T_BEEP").trimmed();
    if (beep.size() == 1 && beep[0] >= u'0' && beep[0] <= u'3')
        s.beepMode = beep[0].unicode() - u'0';
    // Only exactly "1" enables the export; "0", "" or anything else disables it.
    s.autoExport = t.fieldText("T_TR").trimmed() == u"1";
    // A text that does not parse as "HH:mm" gives an invalid QTime, which TAutoExport-style
    // callers can treat as unset.
    s.exportTime = QTime::fromString(t.fieldText("T_TREXPORT").trimmed(), kTimeFormat);
    return s;
}

void saveSoftwareSetting(db::Database& db, const SoftwareSetting& s)
{
    db::Table t(db, db.tableName(QStringLiteral("CPARAMCS")));
    t.open();
    // The first row is edited when there is one; an empty table gets a new row instead.
    if (t.hasRow())
        t.edit();
    else
        t.insert();
    // An out-of-range mode such as 7 or -1 is written as "0".
    const int mode = s.beepMode >= 0 && s.beepMode <= 3 ? s.beepMode : 0;
    t.setFieldText("T_BEEP", QString::number(mode));
    t.setFieldText("T_TR", s.autoExport ? QStringLiteral("1") : QStringLiteral("0"));
    // An invalid time is written as an empty text, which loads back as an invalid QTime.
    t.setFieldText("T_TREXPORT", s.exportTime.isValid() ? s.exportTime.toString(kTimeFormat) : QString());
    t.post();
}

}  // namespace gv::server
