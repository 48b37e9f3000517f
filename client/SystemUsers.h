#pragma once

#include "client/MenuRights.h"
#include "common/MessageBoxes.h"
#include "common/db/Passwords.h"

#include <QString>

namespace gv::client {

class TGardovaDB;

// A system user as the editor shows it.
struct SystemUserInput {
    QString userId;
    QString fullName;
    int menuGroup = 0;  // stored as two digits
    bool serverAccess = false;
    bool canChangePin = false;
};

// The rules of the system-user list (CSUSERCS through the data module's
// SysUserTable): the built-in user stays, a new user's password is the id.
class TSystemUsers {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString BuiltInUser = QStringLiteral("Tavrin");

    TSystemUsers(TGardovaDB& module, IMessageBoxes& boxes, db::PasswordPolicy policy = {});

    // Each returns false after showing why when the change is refused.
    bool add(const SystemUserInput& user);
    bool modify(const SystemUserInput& user);  // the id picks the row and stays
    bool remove(const QString& userId);        // asks first

private:
    bool noRows();

    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    db::PasswordPolicy m_policy;
};

// A menu-right group as the editor shows it: the check boxes of each page
// become the right strings.
struct MenuGroupInput {
    int number = 0;
    QString description;
    MenuRightStrings rights;  // padded when saved
};

// The rules of the menu-right groups (CMENUCS through MenuTable): group "00"
// is fixed.
class TMenuGroups {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");

    TMenuGroups(TGardovaDB& module, IMessageBoxes& boxes);

    bool add(const MenuGroupInput& group);
    bool modify(const MenuGroupInput& group);
    // False with the refusal shown for the default group, before any editing.
    bool mayModify(int number);
    bool remove(int number);  // asks first
    // The stored strings of a group, for presetting the check boxes.
    std::optional<MenuRightStrings> rightsOf(int number);

    static QString code(int number);  // two digits

private:
    void write(const MenuGroupInput& group);

    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
};

}  // namespace gv::client
