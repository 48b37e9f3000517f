/*
 * Appends one text line per card-user change to one of three files, chosen by the kind of change.
 * fileName picks the file, line builds the text, and append joins them under the folder given at
 * construction.
 */
#include "client/CardUserAudit.h"

#include "common/CodePage.h"
#include "common/FileModes.h"

#include <QDir>
#include <QFile>

namespace gv::client {

QString CardUserAudit::fileName(Kind kind)
{
    switch (kind) {
    case Kind::Added: return QStringLiteral("UQ6OA._XP");
    case Kind::Edited: return QStringLiteral("UQ6OE._XP");
    case Kind::Deleted: return QStringLiteral("UQ6OD._XP");
    }
    // Reached only by a value outside the three enumerators.
    return QString();
}

QString CardUserAudit::line(const QDateTime& when, const QString& userId, Kind kind, const QString& cardNo)
{
    const char* mark = kind == Kind::Added ? "[A]" : kind == Kind::Edited ? "[E]" : "[D]";
    return when.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) + QStringLiteral("[User:[") + userId + u']' +
           QLatin1String(mark) + u'{' + cardNo + QStringLiteral("}]");
}

bool CardUserAudit::append(const QDateTime& when, const QString& userId, Kind kind, const QString& cardNo) const
{
    QFile f(QDir(m_folder).filePath(fileName(kind)));
    // Each call opens, writes and closes the file on its own. The line is converted by the current
    // code page and ended by CR LF. The result is false when opening fails or fewer bytes than
    // encoded are written.
    const QByteArray out = codepage::current().encode(line(when, userId, kind, cardNo)) + "\r\n";
    return f.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile) && f.write(out) == out.size();
}

}  // namespace gv::client
