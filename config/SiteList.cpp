/*
 * Applies the site list's rules to the Site table through the data module: add, modify, remove and
 * read a site by name. Any name equal to "LOCAL" after trimming, in any letter case, is protected
 * from modify and delete. add and modify share write, which fills every non-key field of SiteInput
 * on the current row between insert or edit and post. Refusals show a message box and return
 * false.
 */
#include "config/SiteList.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"

namespace gv::config {

using client::ClientTable;

TSiteList::TSiteList(client::TGardovaDB& module, IMessageBoxes& boxes) : m_module(module), m_boxes(boxes) {}

SiteInput TSiteList::newSite()
{
    return withType({}, QStringLiteral("L"));
}

SiteInput TSiteList::withType(SiteInput site, const QString& typeCode)
{
    site.type = typeCode;
    site.phone.clear();
    site.ipAddress = typeCode == u"N" ? DefaultIpAddress : QString();
    site.autoDial = false;
    site.collector = QStringLiteral("C");
    return site;
}

bool TSiteList::isLocal(const QString& name)
{
    return name.trimmed().toUpper() == u"LOCAL";
}

// The caller must already have put the row into insert or edit state; write sets fields but does
// not post.
void TSiteList::write(const SiteInput& site)
{
    db::Table& t = m_module.table(ClientTable::Site);
    t.setFieldText(QStringLiteral("T_DESC"), site.description);
    t.setFieldText(QStringLiteral("T_TYPE"), site.type);
    t.setFieldText(QStringLiteral("T_PHONE"), site.phone);
    t.setFieldText(QStringLiteral("T_AUTO"), site.autoDial ? QStringLiteral("Y") : QStringLiteral("N"));
    // T_REMOTE and T_IPADDR are kept only for network sites and blanked for the others, so a modem
    // site never stores an address.
    const bool network = site.type == u"N";
    t.setFieldText(QStringLiteral("T_REMOTE"), network ? site.collector : QString());
    t.setFieldText(QStringLiteral("T_IPADDR"), network ? site.ipAddress.trimmed() : QString());
}

bool TSiteList::add(const SiteInput& site)
{
    // Looked up as it will be stored: cut to the column.
    const QString name = site.name.trimmed().left(NameWidth).trimmed();
    // The second trim matters: "Head Office 12" is cut to "Head Office " and stored as "Head
    // Office".
    if (name.isEmpty()) {
        m_boxes.error(Title, BlankNameText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Site);
    // A duplicate name is refused before insert, so the table is left untouched.
    if (t.findKey({name})) {
        m_boxes.error(Title, name + u' ' + ExistText);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), name);
    write(site);
    t.post();
    return true;
}

bool TSiteList::mayModify(const QString& name)
{
    if (!isLocal(name))
        return true;
    m_boxes.error(Title, NoModifyLocalText);
    return false;
}

bool TSiteList::modify(const SiteInput& site)
{
    // mayModify has already shown the error for the local site.
    if (!mayModify(site.name))
        return false;
    db::Table& t = m_module.table(ClientTable::Site);
    // The row is picked by trimmed name and T_NAME is not rewritten, so the name stays as stored.
    if (!t.findKey({site.name.trimmed()}))
        return false;
    t.edit();
    write(site);
    t.post();
    return true;
}

bool TSiteList::remove(const QString& name)
{
    // Checked before the lookup, so the local name is refused even when no such row exists.
    if (isLocal(name)) {
        m_boxes.error(Title, NoDeleteLocalText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Site);
    if (!t.findKey({name.trimmed()}))
        return false;
    // A declined confirmation returns false without a message.
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    return true;
}

std::optional<SiteInput> TSiteList::read(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Site);
    if (!t.findKey({name.trimmed()}))
        return std::nullopt;
    SiteInput s;
    s.name = t.fieldText(QStringLiteral("T_NAME")).trimmed();
    s.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    s.type = t.fieldText(QStringLiteral("T_TYPE")).trimmed();
    s.phone = t.fieldText(QStringLiteral("T_PHONE")).trimmed();
    // Only "Y" reads as Auto Dial on.
    s.autoDial = t.fieldText(QStringLiteral("T_AUTO")).trimmed() == u"Y";
    s.collector = t.fieldText(QStringLiteral("T_REMOTE")).trimmed();
    s.ipAddress = t.fieldText(QStringLiteral("T_IPADDR")).trimmed();
    return s;
}

}  // namespace gv::config
