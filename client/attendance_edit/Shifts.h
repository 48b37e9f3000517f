#pragma once

#include "attendance/WorkingHours.h"

#include <QString>

#include <optional>

namespace gv {
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::client::attendance_edit {

// The rules of the working shifts (CSHIFT through ShiftTable): add with the
// new-shift defaults, edit the description, the nine day kinds and the
// out-grace time, delete all but "Default". Changes take effect at the next
// rebuild.
class TShifts {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString ListCaption = QStringLiteral("Working Shift Hours");
    static inline const QString EditorCaption = QStringLiteral("Edit Working Shift Hours");
    static inline const QString ShortNamePrompt = QStringLiteral("Short Name");
    static inline const QString BlankNameText = QStringLiteral("Cannot leave blank in the Short Name field!");
    static inline const QString ExistText = QStringLiteral("already in the list!!");
    static inline const QString DefaultDeleteText = QStringLiteral("You can not delete the default setting");
    static inline const QString NoRecordText = QStringLiteral("No record found in the Setting List!");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this record?");
    static constexpr int NameWidth = 12;
    static constexpr int DescriptionWidth = 30;
    static constexpr int MaxGrace = 99;

    TShifts(TGardovaDB& module, IMessageBoxes& boxes);

    // "&Add": the name as typed (leading blanks kept), cut to 12 characters.
    // The stored name, or nothing after showing why.
    std::optional<QString> add(const QString& typed);
    std::optional<gv::attendance::ShiftRow> read(const QString& name);
    // Writes description, day hours and grace ("%02d" of 0..99) of the named
    // shift. Times are taken as the values the editor holds, never read
    // back from its captions.
    bool modify(const QString& name, const gv::attendance::ShiftRow& edited);
    // Asks first; "Default" and an empty list are refused.
    bool remove(const QString& name);

    // A day button: start + " " + to + " " + end, with "to" as translated.
    static QString dayCaption(const gv::attendance::DayHours& hours, const QString& to);
    static QString dayKindCaption(gv::attendance::DayKind kind);  // "Sunday" .. "Holiday II"
    // The interval of a day button from its dialog: an end before the start
    // is raised to the start.
    static gv::attendance::DayHours interval(int startHours, int startMinutes, int endHours, int endMinutes,
                                         const QString& minWork);
    // "HH:MM" of hours and minutes.
    static QString hhmm(int hours, int minutes);
    // A grace text as a number 0..99 (15 when it is not a number).
    static int graceMinutes(const QString& text);

private:
    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
};

}  // namespace gv::client::attendance_edit
