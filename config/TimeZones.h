#pragma once

#include "config/CodedRows.h"

#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

class TTimeSetCache;

// The nine day columns of a time zone in their fixed order, and the captions
// of the per-day panel.
inline const std::array<QString, 9> TimeZoneDays{QStringLiteral("SUN"), QStringLiteral("MON"), QStringLiteral("TUE"),
                                                 QStringLiteral("WED"), QStringLiteral("THU"), QStringLiteral("FRI"),
                                                 QStringLiteral("SAT"), QStringLiteral("HL1"), QStringLiteral("HL2")};
inline const std::array<QString, 9> TimeZoneDayCaptions{
    QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
    QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
    QStringLiteral("Saturday"), QStringLiteral("Holiday I"), QStringLiteral("Holiday II")};

// A time zone as its dialog shows it: the number box, the description and a
// time-set code per day.
struct TimeZoneInput {
    QString code = QStringLiteral("2");
    QString description;
    std::array<QString, 9> days{QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")};
};

// One row of the "Time Set Setting" panel.
struct TimeZoneDayRow {
    QString caption;
    QString code;
    QString description;
};

// The rules of the time-zone list (CTZ): fixed rows "00" and "01", unique
// codes 02..99, and the line of operation 25 sent after each change.
class TTimeZones final : private TCodedRows {
public:
    using TCodedRows::Title;
    static inline const QString BlankCodeText = QStringLiteral("Can not leave blank in the Time Zone Name field!");
    static inline const QString ExistsText = QStringLiteral("already exist in the list!");
    static inline const QString NoRecordText = QStringLiteral("No record found in the Time Zone List!");
    static inline const QString FixedChangeText = QStringLiteral("You can not change the time zone #00 and #01");
    static inline const QString FixedDeleteText = QStringLiteral("You can not delete the time zone #00 and #01");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this Time Zone record?");
    static inline const QString AddSendText = QStringLiteral("Add this setting to all the controller now?");
    static inline const QString UpdateSendText = QStringLiteral("Update this setting to all the controller now?");

    TTimeZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send);

    // What each day's drop-down list holds: "00", then every time-set code
    // from "01" to "99" in table order (CTIMESET read afresh).
    QStringList dayCodes();

    bool add(const TimeZoneInput& input);  // false: refused, shown again
    std::optional<TimeZoneInput> beginModify(const QString& code);
    bool modify(const TimeZoneInput& input);
    bool remove(const QString& code);  // asks first

    // The panel rows of a zone's stored row; blank codes when it has none.
    static std::array<TimeZoneDayRow, 9> panelRows(const std::array<QString, 9>& codes, TTimeSetCache& cache);
    // The day codes of a stored zone.
    std::optional<std::array<QString, 9>> daysOf(const QString& code);

private:
    QString currentLine() override;
    QString deleteLine(const QString& code) override;
};

}  // namespace gv::config
