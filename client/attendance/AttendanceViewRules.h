#pragma once

#include "link/client/ClientLink.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace gv::db {
class Table;
}

namespace gv::client::attendance {

// How the main window opened the daily view, and what it hides.
enum class DailyViewMode {
    Browse,  // "Data" / "Browse Time Attendance Transaction" / "Daily"
    Report,  // "Report" / "Time Attendance Transaction" / "Daily"
    Edit,    // "Data" / "Edit Time Attendance Transaction"
};

struct DailyViewButtons {
    bool refresh = true, report = true, exportDbf = true, monthly = true, workingHours = true, rebuild = true,
         find = true, reasonIn = true, reasonOut = true;
};
DailyViewButtons dailyViewButtons(DailyViewMode mode);

enum class MonthlyViewMode {
    Browse,           // "Data" / "Browse Time Attendance Transaction" / "Monthly"
    Report,           // "Report" / "Time Attendance Transaction" / "Monthly"
    FromDaily,        // the daily view's "View Monthly Transaction"
    FromDailyNoReport,  // the same, when the daily view's "Report" is hidden
};

struct MonthlyViewButtons {
    bool rebuild = true, report = true, refresh = true, exportDbf = true;
};
MonthlyViewButtons monthlyViewButtons(MonthlyViewMode mode);

inline const QString DailyViewCaption = QStringLiteral("View Time Attendance");
inline const QString MonthlyViewCaption = QStringLiteral("View Monthly Time Attendance Transactions");
inline const QString BusyText = QStringLiteral("Rebuild Time Attendance Transaction In Progress");
inline const QString CannotFind = QStringLiteral("Cannot find!");
inline const QString NoRecordFound = QStringLiteral("No Record Found !!!");
inline const QString RecordNotFound = QStringLiteral("Record Not Found !!!");
inline const QString ConfirmRebuild = QStringLiteral("Confirm rebuild?");
// The loading window while a table is (re)opened or a report prepared.
inline const QString LoadingCaption = QStringLiteral("Loading Time Attendance Data");
inline const QString LoadingText = QStringLiteral("Please Wait .....");
// The progress window of a CSV export; its text is the file's path.
inline const QString CsvProgressCaption = QStringLiteral("Please wait ..");
// The progress window of a dBASE export.
inline const QString DbfProgressCaption = QStringLiteral("Progress Bar");

using SendCommand = std::function<link::CommandReply(const QString& code, const QString& data, bool wait)>;

// "SR3" / "SR4", waiting for the answer: pending when it begins with "1".
// No link or no answer counts as not pending.
class TRebuildBusyCheck {
public:
    explicit TRebuildBusyCheck(SendCommand send) : m_send(std::move(send)) {}
    bool dailyPending() const { return pending(QStringLiteral("SR3")); }
    bool monthlyPending() const { return pending(QStringLiteral("SR4")); }
    // Both, daily first (opening a view).
    bool anyPending() const { return dailyPending() || monthlyPending(); }

    // "SR1": from, to as "yyyymmdd" and the capture mode digit; no wait.
    void requestDaily(const QDate& from, const QDate& to, int mode) const;
    // "SR2": "yyyy/mm"; no wait.
    void requestMonthly(int year, int month) const;

private:
    bool pending(const QString& code) const;
    SendCommand m_send;
};

QString dailyRebuildPayload(const QDate& from, const QDate& to, int mode);
QString monthlyRebuildPayload(int year, int month);

// The date pickers of the attendance windows: from 1999/01/01 to 2099/12/31.
inline const QDate PickerFirstDay{1999, 1, 1};
inline const QDate PickerLastDay{2099, 12, 31};

// The key of "Find Time Attendance Transaction" on the table's index:
// date + card on I_CDATE, else card + date; blanks of the six-digit card
// become "0" (an empty card searches "000000").
QStringList findKey(bool dateOrder, const QDate& date, const QString& card);

// Authorised times of the "Change Auth In/Out Time" dialog: hours and
// minutes of ATIMEIN and ATIMEOUT; an out time of "00:00" is none, not the
// in time.
struct AuthorisedTimes {
    int inHour = 0, inMinute = 0;
    int outHour = 0, outMinute = 0;
    bool noOut = true;

    static AuthorisedTimes fromRow(const QString& atimeIn, const QString& atimeOut);
    QString in() const;
    QString out() const;  // "00:00" when noOut
    // The dialog's rule: To is never earlier than From (unless none).
    void keepOrder();
};

// The reason of the current row's time in (or out): stored in REASONTIMEIN
// (REASONTIMEOUT), at most 50 characters, posted through the table. False
// when the table has no row.
bool setReason(db::Table& timeAtt, bool timeIn, const QString& text);

}  // namespace gv::client::attendance
