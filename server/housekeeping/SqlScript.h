#pragma once

#include <QString>

namespace gv {
class IMessageBoxes;
}

namespace gv::db {
class Database;
}

namespace gv::server {

// "SQL Script Executer": runs the whole text as one statement on the main
// database; "Executed successfully !" or "SQL Error !" in a box titled
// "Result". Only operators with the SQL Script right reach it.
class TSqlScript {
public:
    static constexpr const char* FileFilter = "SQL File (*.SQL)";

    bool execute(db::Database& db, const QString& text, IMessageBoxes& boxes);
    // The driver's text of the last failure.
    const QString& lastError() const { return m_lastError; }

    static bool load(const QString& path, QString* text);
    static bool save(const QString& path, const QString& text);

private:
    QString m_lastError;
};

}  // namespace gv::server
