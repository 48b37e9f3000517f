#pragma once

#include "config/CodedRows.h"

#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QString>

#include <array>
#include <optional>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

class TTimeSetCache;

// The "Change Time Set Interval" rule: a start and an end of hours and
// minutes; whenever one changes and the start lies after the end, the end
// takes the start's time.
class TimeSetInterval {
public:
    // From the group's two "HH:MM" fields; blanks read as zeros.
    static TimeSetInterval fromFields(const QString& start, const QString& end);

    int fromHours() const { return m_from[0]; }
    int fromMinutes() const { return m_from[1]; }
    int toHours() const { return m_to[0]; }
    int toMinutes() const { return m_to[1]; }
    // Values outside 0-23 and 0-59 are held at the nearest bound.
    void setFromHours(int h);
    void setFromMinutes(int m);
    void setToHours(int h);
    void setToMinutes(int m);

    // "%02.2d:%02.2d" for the group's fields.
    QString startText() const;
    QString endText() const;

private:
    void keepOrder();

    std::array<int, 2> m_from{0, 0};
    std::array<int, 2> m_to{0, 0};
};

// A time set as its dialog shows it: the number box, the description and
// the six times "HH:MM" (start 1, end 1, start 2 ...).
struct TimeSetInput {
    QString code = QStringLiteral("2");
    QString description;
    std::array<QString, 6> times{QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("00:00"),
                                 QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("00:00")};
};

// The rules of the time-set list (CTIMESET): fixed rows "00" and "01", unique
// codes 02..99, and the line of operation 22 sent after each change.
class TTimeSets final : private TCodedRows {
public:
    using TCodedRows::Title;
    static inline const QString BlankCodeText = QStringLiteral("Can not leave blank in the Time Set Name field!");
    static inline const QString ExistsText = QStringLiteral("already exist in the list!");
    static inline const QString NoRecordText = QStringLiteral("No record found in the Time Set List!");
    static inline const QString FixedChangeText = QStringLiteral("You can not change the time set #00 and #01");
    static inline const QString FixedDeleteText = QStringLiteral("You can not delete the time set #00 and #01");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this Time Set record?");
    static inline const QString AddSendText = QStringLiteral("Add this setting to all the controller now?");
    static inline const QString UpdateSendText = QStringLiteral("Update this setting to all the controller now?");
    static constexpr int FirstCode = 2;
    static constexpr int LastCode = 99;

    // The cache, when given, forgets each deleted time set.
    TTimeSets(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
              TTimeSetCache* cache = nullptr);

    // False after showing why; the dialog is then shown again.
    bool add(const TimeSetInput& input);
    // The row to edit, or nothing after showing the refusal.
    std::optional<TimeSetInput> beginModify(const QString& code);
    bool modify(const TimeSetInput& input);  // the code picks the row
    bool remove(const QString& code);        // asks first

    // "HH:MM" to "hhmm" and back.
    static QString storedTime(const QString& shown);
    static QString shownTime(const QString& stored);

private:
    QString currentLine() override;
    QString deleteLine(const QString& code) override;
    void removed(const QString& code) override;

    TTimeSetCache* m_cache;
};

}  // namespace gv::config
