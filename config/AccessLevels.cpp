/*
 * Keeps the numbered access levels in the Access table, where each level has a description, a date
 * range and one column per controller position that holds a two-character zone code for each door.
 * The free helpers read controllers and doors in index order without moving a table's current row,
 * and convert between dates and their stored dd/MM/yyyy text. Each TAccessLevels change first
 * passes refuseFixed, which also leaves the Access table on the level's row, so the reads, edit or
 * remove that follow act on that row. After a change the user is asked whether to send it. Sending
 * builds one job per controller and runs the jobs in order, stopping at the first that fails.
 */
#include "config/AccessLevels.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/model/ControllerModels.h"
#include "config/TimeSetSend.h"
#include "download/DownloadPlan.h"
#include "download/Lines.h"

#include <algorithm>

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

// Table rows in index order without moving the table's current row.
template <typename Fn>
void eachRow(db::Table& t, Fn&& fn)
{
    // Reads pages of 64 rows, each starting after the last row of the one before, and stops at the
    // first empty page; the table's own current row is never used.
    std::vector<db::Table::PageRow> page = t.pageAfter(nullptr, 64);
    while (!page.empty()) {
        for (const db::Table::PageRow& r : page)
            fn(r.values);
        // The last row is copied out, so the pointer handed to pageAfter does not point into the
        // vector that the call's result replaces.
        const db::Table::PageRow last = page.back();
        page = t.pageAfter(&last, 64);
    }
}

QString code2(const QString& code)
{
    return lines::code2(code);
}

}  // namespace

// Bus and unit come from the first two characters of T_BUSNO and T_ADDR; text that is not a number
// gives 0. A controller counts as a lift when its type code maps to the lift model in the client
// catalogue.
std::vector<LevelController> levelControllers(client::TGardovaDB& module)
{
    db::Table& t = module.table(ClientTable::Controller);
    const db::TableDef& def = t.definition();
    const int name = def.columnIndex(QStringLiteral("T_NAME"));
    const int bus = def.columnIndex(QStringLiteral("T_BUSNO"));
    const int addr = def.columnIndex(QStringLiteral("T_ADDR"));
    const int type = def.columnIndex(QStringLiteral("T_TYPE"));
    std::vector<LevelController> out;
    eachRow(t, [&](const QStringList& v) {
        LevelController c;
        c.name = v.value(name).trimmed();
        c.bus = v.value(bus).left(2).trimmed().toInt();
        c.unit = v.value(addr).left(2).trimmed().toInt();
        c.lift = model::ModelCatalogue::client().numberFromCode(v.value(type).trimmed()) == download::LiftModel;
        out.push_back(c);
    });
    return out;
}

// Doors are numbered from 1 in index order, so a door's number depends on the doors sorted before
// it.
std::vector<LevelDoorRow> levelDoors(client::TGardovaDB& module)
{
    db::Table& t = module.table(ClientTable::Door);
    const db::TableDef& def = t.definition();
    const int name = def.columnIndex(QStringLiteral("T_NAME"));
    const int bus = def.columnIndex(QStringLiteral("T_BUS"));
    const int addr = def.columnIndex(QStringLiteral("T_ADDR"));
    const int door = def.columnIndex(QStringLiteral("T_DOORNO"));
    std::vector<LevelDoorRow> out;
    eachRow(t, [&](const QStringList& v) {
        LevelDoorRow d;
        d.number = int(out.size()) + 1;
        d.name = v.value(name).trimmed();
        d.bus = v.value(bus).trimmed().toInt();
        d.unit = v.value(addr).trimmed().toInt();
        d.doorNo = v.value(door).trimmed().toInt();
        out.push_back(d);
    });
    return out;
}

// An end that is missing or earlier than a valid start becomes the start; without a valid start
// the range is returned unchanged.
DateRange followStart(const DateRange& range)
{
    DateRange r = range;
    if (r.from.isValid() && (!r.to.isValid() || r.from > r.to))
        r.to = r.from;
    return r;
}

DateRange limitedRange(const DateRange& range)
{
    DateRange r = followStart(range);
    // The end is then capped by the download rules, after the start has been applied, so a capped
    // end can still be set from the start.
    r.to = download::cappedEndDate(r.to);
    return r;
}

QString levelDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Reads the day, month and year by position, from characters 0–1, 3–4 and 6–9. Text shorter than
// ten characters, or numbers that form no date, give an invalid QDate.
QDate levelDate(const QString& stored)
{
    const QString s = stored.trimmed();
    if (s.size() < 10)
        return {};
    return QDate(s.mid(6, 4).toInt(), s.mid(3, 2).toInt(), s.left(2).toInt());
}

QString levelColumnText(const db::Table& level, int bus, int unit)
{
    const QString column = lines::controllerColumn(bus, unit);
    // A bus and unit with no column in the table give empty text instead of an unknown-column
    // read.
    return level.definition().columnIndex(column) >= 0 ? level.fieldText(column) : QString();
}

// A column holds two characters per door, so door 3 is read from characters 6 and 7. A negative
// door index gives 0.
int columnCode(const QString& column, int index)
{
    if (index < 0)
        return 0;
    return lines::codeNumber(column.mid(2 * index, 2));
}

// The column is cut or padded with '0' to the width before the pair is replaced. For example,
// "0102" at width 6 becomes "010200", and index 2 then rewrites characters 4–5 with the code,
// clamped to 0–99. An index whose pair would run past the width only pads.
QString withColumnCode(const QString& column, int width, int index, int code)
{
    QString c = column.left(width);
    if (c.size() < width)
        c += QString(width - c.size(), u'0');
    if (index >= 0 && 2 * index + 2 <= width)
        c.replace(2 * index, 2, lines::number2(std::clamp(code, 0, 99)));
    return c;
}

TAccessLevels::TAccessLevels(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send)
    : m_module(module), m_boxes(boxes), m_send(send)
{
}

bool TAccessLevels::isFree(int number)
{
    db::Table& t = m_module.table(ClientTable::Access);
    // A level may be stored as two digits or as a plain number, so 5 is looked for both as its
    // two-digit form and as "5".
    if (t.findKey({lines::number2(number)}) || t.findKey({QString::number(number)})) {
        m_boxes.notice(Title, u'[' + QString::number(number) + QStringLiteral("] ") + InUseText);
        return false;
    }
    return true;
}

bool TAccessLevels::add(int number, const QString& description, const DateRange& range)
{
    // Only levels 2 to 99 can be added; a number that is already used is refused with a notice
    // from isFree.
    if (number < 2 || number > 99 || !isFree(number))
        return false;
    const DateRange r = limitedRange(range);
    db::Table& t = m_module.table(ClientTable::Access);
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), lines::number2(number));
    t.setFieldText(QStringLiteral("T_DESC"), description.left(30));
    t.setFieldText(QStringLiteral("T_SDATE"), levelDateText(r.from));
    t.setFieldText(QStringLiteral("T_EDATE"), levelDateText(r.to));
    // Both buses times 16 units gives 32 controller columns, each filled with ColumnWidth zeros,
    // so every door starts with code 00.
    for (int bus = 0; bus <= 1; ++bus)
        for (int unit = 0; unit < 16; ++unit)
            t.setFieldText(lines::controllerColumn(bus, unit), QString(ColumnWidth, u'0'));
    t.post();
    if (m_boxes.ask(Title, AddSendText))
        sendLevel(lines::number2(number));
    return true;
}

// Returns true when the change must be refused: for an empty code, an empty table, the fixed
// levels 00 and 01 (which get a notice) or a level that is not found (which is refused silently).
// When it returns false, the Access table is on the level's row.
bool TAccessLevels::refuseFixed(const QString& code, const QString& text)
{
    if (code.trimmed().isEmpty() || m_module.table(ClientTable::Access).isEmpty())
        return true;
    const QString c = code2(code);
    if (c == u"00" || c == u"01") {
        m_boxes.notice(Title, text);
        return true;
    }
    return !m_module.table(ClientTable::Access).findKey({c});
}

std::optional<TAccessLevels::Edit> TAccessLevels::beginModify(const QString& code)
{
    if (refuseFixed(code, FixedEditText))
        return std::nullopt;
    db::Table& t = m_module.table(ClientTable::Access);
    // Reads the row that refuseFixed left current.
    return Edit{code2(code), t.fieldText(QStringLiteral("T_DESC")).trimmed(),
                {levelDate(t.fieldText(QStringLiteral("T_SDATE"))), levelDate(t.fieldText(QStringLiteral("T_EDATE")))}};
}

bool TAccessLevels::modify(const Edit& edit)
{
    // The check runs again here, so the edit goes to the level named in edit.code even if the
    // table has moved since beginModify.
    if (refuseFixed(edit.code, FixedEditText))
        return false;
    const DateRange r = limitedRange(edit.range);
    db::Table& t = m_module.table(ClientTable::Access);
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), edit.description.left(30));
    t.setFieldText(QStringLiteral("T_SDATE"), levelDateText(r.from));
    t.setFieldText(QStringLiteral("T_EDATE"), levelDateText(r.to));
    t.post();
    if (m_boxes.ask(Title, UpdateSendText))
        sendLevel(edit.code);
    return true;
}

std::optional<int> TAccessLevels::beginDoorChange(const QString& code, const LevelDoorRow& door)
{
    if (refuseFixed(code, FixedChangeText))
        return std::nullopt;
    const db::Table& t = m_module.table(ClientTable::Access);
    // Returns the door's current zone code from the level's column for that door's bus and unit.
    return columnCode(levelColumnText(t, door.bus, door.unit), door.doorNo);
}

bool TAccessLevels::setDoorZone(const QString& code, const LevelDoorRow& door, int zone)
{
    if (refuseFixed(code, FixedChangeText))
        return false;
    db::Table& t = m_module.table(ClientTable::Access);
    const QString column = lines::controllerColumn(door.bus, door.unit);
    // Positions without a column, and doors past the column, hold no zone.
    if (t.definition().columnIndex(column) < 0 || door.doorNo < 0 || 2 * door.doorNo + 2 > ColumnWidth)
        return false;
    t.edit();
    // The whole column is rewritten with only this door's pair replaced, so the codes of the other
    // doors on that controller are kept.
    t.setFieldText(column, withColumnCode(t.fieldText(column), ColumnWidth, door.doorNo, zone));
    t.post();
    if (m_boxes.ask(Title, UpdateSendText))
        sendLevel(code);
    return true;
}

bool TAccessLevels::remove(const QString& code)
{
    if (refuseFixed(code, FixedDeleteText))
        return false;
    // The delete needs both the fixed-level check and the user's confirmation; a No leaves the row
    // in place.
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    // The code is taken from the argument, so it stays usable for the delete lines after the row
    // is gone.
    const QString c = code2(code);
    // Deletes the row that refuseFixed positioned.
    m_module.table(ClientTable::Access).remove();
    if (m_boxes.ask(Title, DeleteSendText))
        sendJobs([&](const LevelController&) { return lines::accessDeleteLine(c); });
    return true;
}

std::vector<LevelDoorRow> TAccessLevels::doorRows(const QString& code)
{
    return accessDoorRows(m_module, code);
}

std::vector<LevelDoorRow> accessDoorRows(client::TGardovaDB& module, const QString& code)
{
    std::vector<LevelDoorRow> rows = levelDoors(module);
    db::Table& t = module.table(ClientTable::Access);
    // With an empty or unknown code, the door rows come back with the code that levelDoors left in
    // them.
    if (code.trimmed().isEmpty() || !t.findKey({code2(code)}))
        return rows;
    for (LevelDoorRow& d : rows)
        d.code = columnCode(levelColumnText(t, d.bus, d.unit), d.doorNo);
    return rows;
}

bool TAccessLevels::sendLevel(const QString& code)
{
    db::Table& t = m_module.table(ClientTable::Access);
    if (!t.findKey({code2(code)}))
        return false;
    // Fields are read once from the found row, and that level line is then built for each
    // controller.
    const download::Fields level = download::fieldsOf(t);
    return sendJobs([&](const LevelController& c) { return lines::accessLine(level, c.bus, c.unit); });
}

bool TAccessLevels::sendJobs(const std::function<QString(const LevelController&)>& lineOf)
{
    const std::vector<LevelController> controllers = levelControllers(m_module);
    // With no controllers, a notice is shown and nothing is sent.
    if (controllers.empty()) {
        m_boxes.notice(SendTitle, NoControllerText);
        return false;
    }
    // A controller past bus 1 stops the send before anything is delivered.
    for (const LevelController& c : controllers) {
        if (c.bus > 1) {
            m_boxes.notice(SendTitle, c.name + u' ' + InvalidBusText);
            return false;
        }
    }
    // The whole line of each controller, to that controller: the list
    // operation would cut it after door 7.
    std::vector<download::SendJob> jobs;
    for (const LevelController& c : controllers) {
        download::SendJob job;
        job.operation = download::SendOp::AccessLevel;
        job.bus = c.bus;
        job.unit = c.unit;
        // Each job carries one line, built for its own controller.
        job.lines = QStringList{lineOf(c)};
        jobs.push_back(std::move(job));
    }
    // Every job is built before any is run; the first job that fails stops the rest, and the
    // method still returns true.
    for (const download::SendJob& job : jobs)
        if (!m_send.run(job))
            break;
    return true;
}

}  // namespace gv::config
