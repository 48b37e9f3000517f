#pragma once

#include "client/reports/ReportSource.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

// "User Door Accessibility": the card users of one door access level.
class TUserDoorAccessibility {
public:
    static inline const QString Title = QStringLiteral("List Of Users For Door Accessibility");
    static inline const QString NotFoundText = QStringLiteral("Record Not Found !!!");

    // The level list: code, a blank, description, in code order.
    static QStringList levelEntries(db::Database& db);
    // The level code of an entry: its first two characters, trimmed.
    static QString codeOfEntry(const QString& entry) { return entry.left(2).trimmed(); }

    explicit TUserDoorAccessibility(QString levelCode) : m_code(std::move(levelCode)) {}

    bool hasRows(db::Database& db) const;
    Report report(db::Database& db, const QDate& printDate) const;

private:
    QString m_code;
};

}  // namespace gv::client::reports
