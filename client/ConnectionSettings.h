#pragma once

#include "common/MessageBoxes.h"
#include "common/db/ConnectionList.h"

#include <QString>
#include <QStringList>

namespace gv::client {

class TGardovaDB;

// The rules of the connection-list editor (the "Connection" button of the
// log-in dialog) over "CClient.DBF".
class TConnectionSettings {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString AddTitle = QStringLiteral("Add Connection Setting List");
    static constexpr int NameWidth = 30;
    static constexpr int DescWidth = 40;
    static constexpr int AddressWidth = 15;

    TConnectionSettings(TGardovaDB& module, IMessageBoxes& boxes);

    static db::Connection addPreset();  // what Add shows first
    static QStringList engineChoices();  // "InterBase", "MS-SQL Server"

    // Each returns false after showing why when the change is refused.
    bool add(const db::Connection& row);
    bool modify(const QString& servId, const db::Connection& row);  // the name stays
    bool remove(const QString& servId);  // asks first; the file is packed

private:
    bool check(const db::Connection& row);

    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
};

}  // namespace gv::client
