/*
 * Runs operator-entered SQL text as a single query. A db::DbError becomes an error box, while its
 * message is kept for lastError. Script files are loaded and saved as UTF-8.
 */
#include "server/housekeeping/SqlScript.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"

#include <QFile>

namespace gv::server {

bool TSqlScript::execute(db::Database& db, const QString& text, IMessageBoxes& boxes)
{
    const QString title = QStringLiteral("Result");
    // Cleared first so lastError reflects only this call and stays empty after a success.
    m_lastError.clear();
    try {
        // Blank text is thrown into the same handler, so it is reported as a SQL error.
        if (text.trimmed().isEmpty())
            throw db::DbError(QStringLiteral("empty statement"));
        db::Query q(db, text);
        q.execute();
    } catch (const db::DbError& e) {
        m_lastError = e.message();
        boxes.error(title, QStringLiteral("SQL Error !"));
        return false;
    }
    boxes.notice(title, QStringLiteral("Executed successfully !"));
    return true;
}

bool TSqlScript::load(const QString& path, QString* text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}

bool TSqlScript::save(const QString& path, const QString& text)
{
    QFile f(path);
    // Truncate drops the previous contents. The result is false if the file cannot be opened or
    // the write reports an error.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

}  // namespace gv::server
