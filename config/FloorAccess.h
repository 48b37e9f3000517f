#pragma once

#include "common/MessageBoxes.h"
#include "config/AccessLevels.h"
#include "download/SendJob.h"

#include <QString>

#include <optional>
#include <vector>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// The panel grid of a floor access level: the lift panels (door 0 or 4 of a
// lift controller) with their floor zones, numbered from 1.
std::vector<LevelDoorRow> floorPanelRows(client::TGardovaDB& module, const QString& code);

// The rules of the floor access levels (CFACC): fixed rows "00" and "01", a
// floor zone per lift panel (door 0 or 4 of a lift controller), and the line
// of operation 39 to the lift controllers after each change.
class TFloorAccess {
public:
    static inline const QString Title = TAccessLevels::Title;
    static constexpr int ColumnWidth = 8;

    TFloorAccess(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send);

    // False, after "[n] already in used!!", when a level holds the number.
    bool isFree(int number);
    bool add(int number, const QString& description);

    // The stored description, or nothing after a refusal.
    std::optional<QString> beginModify(const QString& code);
    bool modify(const QString& code, const QString& description);  // nothing is sent

    // Null after a refusal; else the panel's current floor zone.
    std::optional<int> beginPanelChange(const QString& code, const LevelDoorRow& panel);
    bool setPanelZone(const QString& code, const LevelDoorRow& panel, int zone);

    bool remove(const QString& code);  // asks first

    // The panel grid of a level: the lift panels, numbered from 1.
    std::vector<LevelDoorRow> panelRows(const QString& code);

    bool sendLevel(const QString& code);

private:
    bool refuseFixed(const QString& code, const QString& text);

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
