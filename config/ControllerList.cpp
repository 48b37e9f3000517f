/*
 * Defines the controller models the editor offers and the rules for rows of the CCONTCS controller
 * table. Free functions map between a model's list position, its one-hex-digit T_TYPE code and its
 * highest door number. TControllerList adds, changes, reads and removes rows through the module's
 * Controller table and looks each one up by trimmed name. It shows refusals through IMessageBoxes,
 * and listClosed passes the change on to IControllerNotices.
 */
#include "config/ControllerList.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "config/ControllerNotices.h"
#include "download/Lines.h"

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

namespace {

// One editor model: its display name and the highest door number its controllers accept, with door
// numbers starting at 0.
struct ModelEntry {
    const char* name;
    int highestDoor;
};

// The array order is the model code: position 3, "Tavrin A8", is stored as T_TYPE "3".
constexpr ModelEntry Models[] = {
    {"Pellan", 0},    {"Tavrin A2", 1}, {"Tavrin A4", 3},  {"Tavrin A8", 7},
    {"Korvex-2", 1},  {"Korvex-4", 3},  {"Korvex-8", 7},   {"Korvex-12", 11},
    {"Korvex-16", 19}, {"Tavrin N2(Interlocking)", 1}, {"Tavrin L2(Lift)", 7},
};
constexpr int ModelCount = int(std::size(Models));
// Used for any stored code the table does not list, including an empty or two-character T_TYPE.
constexpr int OtherModelHighestDoor = 15;

}  // namespace

QStringList modelNames()
{
    QStringList names;
    for (const ModelEntry& m : Models)
        names << QLatin1String(m.name);
    return names;
}

QString modelCode(int position)
{
    // Positions 0..15 become one uppercase hex digit, e.g. 10 becomes "A"; any other position
    // gives an empty string.
    return position < 0 || position > 15 ? QString() : QString::number(position, 16).toUpper();
}

int modelPosition(const QString& storedType)
{
    const QString t = storedType.trimmed();
    // Only a single character is read, so "0A" gives -1 even though it is hex for 10.
    if (t.size() != 1)
        return -1;
    bool ok = false;
    const int n = t.toInt(&ok, 16);
    // A valid hex digit past the table, e.g. "C" (12) with 11 models, also gives -1.
    return ok && n < ModelCount ? n : -1;
}

int highestDoorNumber(const QString& storedType)
{
    const int p = modelPosition(storedType);
    return p < 0 ? OtherModelHighestDoor : Models[p].highestDoor;
}

QString two(int n)
{
    // Pads to at least two decimal digits: 3 gives "03", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

TControllerList::TControllerList(client::TGardovaDB& module, IMessageBoxes& boxes, IControllerNotices& notices)
    : m_module(module), m_boxes(boxes), m_notices(notices)
{
}

bool TControllerList::add(const ControllerInput& c)
{
    // Trimmed, cut to NameWidth (12) characters and trimmed again, so a cut that ends in spaces
    // leaves no trailing blank.
    const QString name = c.name.trimmed().left(NameWidth).trimmed();
    if (name.isEmpty()) {
        m_boxes.error(Title, BlankNameText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Controller);
    if (t.findKey({name})) {
        m_boxes.error(Title, name + u' ' + ExistText);
        return false;
    }
    // Every row, not only the digits-only ones: "3" and "03" are the same address.
    db::Table all(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    all.setIndexName(QStringLiteral("I_DNAME"));
    all.open();
    for (; !all.eof(); all.next()) {
        if (codeNumber(all.fieldText(QStringLiteral("T_BUSNO"))) == c.bus
            && codeNumber(all.fieldText(QStringLiteral("T_ADDR"))) == c.address) {
            m_boxes.error(Title, BusUnitText + QStringLiteral(" [%1 - %2] ").arg(two(c.bus), two(c.address)) + ExistText);
            return false;
        }
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), name);
    t.setFieldText(QStringLiteral("T_DESC"), c.description);
    t.setFieldText(QStringLiteral("T_BUSNO"), two(c.bus));
    t.setFieldText(QStringLiteral("T_ADDR"), two(c.address));
    t.setFieldText(QStringLiteral("T_TYPE"), modelCode(c.model));
    t.setFieldText(QStringLiteral("T_SITE"), c.site.trimmed());
    t.setFieldText(QStringLiteral("T_INTER"), QStringLiteral("N"));
    t.post();
    return true;
}

bool TControllerList::modify(const ControllerInput& c)
{
    db::Table& t = m_module.table(ClientTable::Controller);
    // Only description, model and site are written; a model of -1 leaves the stored T_TYPE as it
    // is.
    if (!t.findKey({c.name.trimmed()}))
        return false;
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), c.description);
    if (c.model >= 0)
        t.setFieldText(QStringLiteral("T_TYPE"), modelCode(c.model));
    t.setFieldText(QStringLiteral("T_SITE"), c.site.trimmed());
    t.post();
    return true;
}

bool TControllerList::remove(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Controller);
    if (!t.findKey({name.trimmed()}))
        return false;
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    return true;
}

std::optional<ControllerInput> TControllerList::read(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Controller);
    if (!t.findKey({name.trimmed()}))
        return std::nullopt;
    ControllerInput c;
    c.name = t.fieldText(QStringLiteral("T_NAME")).trimmed();
    c.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    c.bus = codeNumber(t.fieldText(QStringLiteral("T_BUSNO")));
    c.address = codeNumber(t.fieldText(QStringLiteral("T_ADDR")));
    // A T_TYPE the table does not list reads back as -1, so a later modify with that value keeps
    // the stored code.
    c.model = modelPosition(t.fieldText(QStringLiteral("T_TYPE")));
    c.site = t.fieldText(QStringLiteral("T_SITE")).trimmed();
    return c;
}

void TControllerList::listClosed()
{
    m_notices.controllersChanged();
}

}  // namespace gv::config
