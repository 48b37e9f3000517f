/*
 * Applies edits to the system-user list and the menu-right groups through the data module's
 * tables. Each refusal is shown in a notice box, and each delete asks first. Both classes follow
 * the same path: look the row up by its key, refuse a duplicate or missing key, insert or edit,
 * set the text fields, then post. A user's menu group is stored through TMenuGroups::code, so both
 * lists use the same two-digit group key. Group number 0 cannot be changed or deleted. A new user
 * also gets an operator password, set after its row is posted.
 */
#include "client/SystemUsers.h"

#include "client/GardovaDB.h"

namespace gv::client {

// --- system users ---------------------------------------------------------

TSystemUsers::TSystemUsers(TGardovaDB& module, IMessageBoxes& boxes, db::PasswordPolicy policy)
    : m_module(module), m_boxes(boxes), m_policy(policy)
{
}

// True, after a notice, only when the user table is empty, so modify and remove stop before any
// key lookup. A table with rows returns false and shows nothing.
bool TSystemUsers::noRows()
{
    if (!m_module.table(ClientTable::SysUser).isEmpty())
        return false;
    m_boxes.notice(Title, QStringLiteral("No record found in the System User List!"));
    return true;
}

bool TSystemUsers::add(const SystemUserInput& user)
{
    // Trailing blanks are cut and then both ends are trimmed, so "  ab  " is stored and looked up
    // as "ab". An id of blanks alone becomes empty and is refused.
    const QString id = db::withoutTrailingBlanks(user.userId).trimmed();
    if (id.isEmpty()) {
        m_boxes.notice(Title, QStringLiteral("Can not leave blank in the User ID field!"));
        return false;
    }
    db::Table& t = m_module.table(ClientTable::SysUser);
    // A duplicate id is refused before insert, so this path never adds a second row with the same
    // key.
    if (t.findKey({id})) {
        m_boxes.notice(Title, QStringLiteral("[") + id + QStringLiteral(" ] already exist in the list!"));
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_USERID"), id);
    t.setFieldText(QStringLiteral("T_USERN"), user.fullName);
    // The group number is stored as its two-digit code, e.g. 7 becomes "07", which is the key of
    // the menu-group table.
    t.setFieldText(QStringLiteral("T_MENU"), TMenuGroups::code(user.menuGroup));
    t.setFieldText(QStringLiteral("T_REMOTE"), user.serverAccess ? QStringLiteral("Y") : QStringLiteral("N"));
    t.setFieldText(QStringLiteral("T_CHGPIN"), user.canChangePin ? QStringLiteral("Y") : QStringLiteral("N"));
    t.post();
    // Runs only after the row is posted, and passes the id as both the user and the password under
    // m_policy.
    db::setOperatorPassword(m_module.database(), id, id, m_policy);
    t.refresh();
    m_boxes.notice(Title, QStringLiteral("Password is set to same as User ID!"));
    return true;
}

bool TSystemUsers::modify(const SystemUserInput& user)
{
    if (noRows())
        return false;
    db::Table& t = m_module.table(ClientTable::SysUser);
    // A missing id returns false with no message. The id field itself is never rewritten, only the
    // other four fields.
    if (!t.findKey({db::withoutTrailingBlanks(user.userId)}))
        return false;
    t.edit();
    t.setFieldText(QStringLiteral("T_USERN"), user.fullName);
    t.setFieldText(QStringLiteral("T_MENU"), TMenuGroups::code(user.menuGroup));
    t.setFieldText(QStringLiteral("T_REMOTE"), user.serverAccess ? QStringLiteral("Y") : QStringLiteral("N"));
    t.setFieldText(QStringLiteral("T_CHGPIN"), user.canChangePin ? QStringLiteral("Y") : QStringLiteral("N"));
    t.post();
    return true;
}

bool TSystemUsers::remove(const QString& userId)
{
    if (noRows())
        return false;
    const QString id = db::withoutTrailingBlanks(userId);
    // The check uses the id with trailing blanks cut, so BuiltInUser followed by blanks is refused
    // too. This happens before any lookup or question.
    if (id == BuiltInUser) {
        m_boxes.notice(Title, QStringLiteral("Can not delete Tavrin user!"));
        return false;
    }
    db::Table& t = m_module.table(ClientTable::SysUser);
    if (!t.findKey({id}))
        return false;
    // Declining leaves the row untouched and returns false with no further notice.
    if (!m_boxes.ask(Title, QStringLiteral("Confirm delete this System User record?")))
        return false;
    t.remove();
    return true;
}

// --- menu-right groups ----------------------------------------------------

TMenuGroups::TMenuGroups(TGardovaDB& module, IMessageBoxes& boxes) : m_module(module), m_boxes(boxes) {}

QString TMenuGroups::code(int number)
{
    // Field width 2 is a minimum with zero fill: 3 gives "03", 12 gives "12" and 123 stays "123".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

void TMenuGroups::write(const MenuGroupInput& group)
{
    // Fills the description and every right column of the current row. The caller must have called
    // insert or edit first and must post afterwards.
    db::Table& t = m_module.table(ClientTable::Menu);
    t.setFieldText(QStringLiteral("T_DESC"), group.description);
    for (std::size_t i = 0; i < group.rights.columns.size(); ++i) {
        const auto c = static_cast<RightColumn>(i);
        // Each right string is passed through padRights with its column's width before it is
        // stored.
        t.setFieldText(MenuRightStrings::columnName(c), padRights(group.rights[c], MenuRightStrings::width(c)));
    }
}

bool TMenuGroups::add(const MenuGroupInput& group)
{
    db::Table& t = m_module.table(ClientTable::Menu);
    // The notice shows the plain number (5 shows "5 already exist..."), while the key looked up is
    // the code "05".
    if (t.findKey({code(group.number)})) {
        m_boxes.notice(Title, QString::number(group.number) + u' ' + QStringLiteral("already exist in the list!"));
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), code(group.number));
    write(group);
    t.post();
    return true;
}

bool TMenuGroups::mayModify(int number)
{
    // Only group 0 is refused. Any other number passes, whether or not that group exists.
    if (number != 0)
        return true;
    m_boxes.notice(Title, QStringLiteral("The default setting is not allowed to be change !"));
    return false;
}

bool TMenuGroups::modify(const MenuGroupInput& group)
{
    if (!mayModify(group.number))
        return false;
    db::Table& t = m_module.table(ClientTable::Menu);
    if (!t.findKey({code(group.number)}))
        return false;
    t.edit();
    write(group);
    t.post();
    return true;
}

bool TMenuGroups::remove(int number)
{
    // Same rule as mayModify, but checked here with its own delete message.
    if (number == 0) {
        m_boxes.notice(Title, QStringLiteral("The default setting is not allowed to be deleted !"));
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Menu);
    if (!t.findKey({code(number)}))
        return false;
    if (!m_boxes.ask(Title, QStringLiteral("Confirm delete this record?")))
        return false;
    t.remove();
    return true;
}

std::optional<MenuRightStrings> TMenuGroups::rightsOf(int number)
{
    db::Table& t = m_module.table(ClientTable::Menu);
    if (!t.findKey({code(number)}))
        return std::nullopt;
    MenuRightStrings s;
    // Each slot i is read from the column named for RightColumn i. A missing group gives nullopt,
    // not empty strings.
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        s.columns[i] = t.fieldText(MenuRightStrings::columnName(static_cast<RightColumn>(i)));
    return s;
}

}  // namespace gv::client
