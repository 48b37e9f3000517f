#pragma once

#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace gv::client {
class TGardovaDB;
}
namespace gv::db {
class Table;
}

namespace gv::config {

// A controller of CCONTCS as the level editors address it.
struct LevelController {
    QString name;
    int bus = 0;
    int unit = 0;
    bool lift = false;
};
// Every CCONTCS row in table order; the bus from the first two characters of T_BUSNO.
std::vector<LevelController> levelControllers(client::TGardovaDB& module);

// A CDOORCS row as the level grids show it, numbered from 1.
struct LevelDoorRow {
    int number = 0;
    QString name;
    int bus = 0;
    int unit = 0;
    int doorNo = 0;
    int code = 0;  // time zone (door levels) or floor zone (floor levels)
};
// Every CDOORCS row in table order, codes left at 0.
std::vector<LevelDoorRow> levelDoors(client::TGardovaDB& module);

// The door grid of a door access level: every door with its time zone.
std::vector<LevelDoorRow> accessDoorRows(client::TGardovaDB& module, const QString& code);

// The "Date Range" dialog: the end follows a later start, and no level runs
// past the last end date.
struct DateRange {
    QDate from;
    QDate to;
};
DateRange followStart(const DateRange& range);
DateRange limitedRange(const DateRange& range);

// "dd/mm/yyyy" both ways; an invalid date for a garbled text.
QString levelDateText(const QDate& date);
QDate levelDate(const QString& stored);

// A level's column of a controller position; "" where the table has none
// (a bus or address past its columns).
QString levelColumnText(const db::Table& level, int bus, int unit);

// The two-character code of a door at characters 2n+1..2n+2 of a column, and
// the column with it replaced (a short column is filled up with "0").
int columnCode(const QString& column, int index);
QString withColumnCode(const QString& column, int width, int index, int code);

// The rules of the door access levels (CACCESS): fixed rows "00" and "01",
// new codes 02..99, one time zone per door, and the access line of every
// controller after each change.
class TAccessLevels {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString SendTitle = QStringLiteral("Gardova CS");
    static inline const QString InUseText = QStringLiteral("already in used!!");
    static inline const QString FixedEditText = QStringLiteral("Cannot edit [00] and [01]");
    static inline const QString FixedChangeText = QStringLiteral("Cannot change [00] and [01]");
    static inline const QString FixedDeleteText = QStringLiteral("Cannot delete [00] and [01]");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this record?");
    static inline const QString AddSendText = QStringLiteral("Add this setting to all the controller now?");
    static inline const QString UpdateSendText = QStringLiteral("Update this setting to all the controller now?");
    static inline const QString DeleteSendText = QStringLiteral("Delete this setting from all the controller now?");
    static inline const QString InvalidBusText = QStringLiteral("Invalid Bus No !");
    static constexpr int ColumnWidth = 64;

    TAccessLevels(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send);

    // False, after "[n] already in used!!", when a level holds the number as
    // "%02.2d" or as "%d".
    bool isFree(int number);
    bool add(int number, const QString& description, const DateRange& range);

    // The stored description and dates, or nothing after a refusal (or an
    // empty list).
    struct Edit {
        QString code;
        QString description;
        DateRange range;
    };
    std::optional<Edit> beginModify(const QString& code);
    bool modify(const Edit& edit);

    // Null after a refusal; else the door's current time zone.
    std::optional<int> beginDoorChange(const QString& code, const LevelDoorRow& door);
    bool setDoorZone(const QString& code, const LevelDoorRow& door, int zone);

    bool remove(const QString& code);  // asks first

    // The door grid of a level.
    std::vector<LevelDoorRow> doorRows(const QString& code);

    // The level's line to every controller; false when nothing was sent.
    bool sendLevel(const QString& code);

private:
    bool refuseFixed(const QString& code, const QString& text);
    bool sendJobs(const std::function<QString(const LevelController&)>& lineOf);

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
