#pragma once

#include "client/attendance_edit/DayReevaluation.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace gv {
class IClock;
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::client::attendance_edit {

// A leave record as the leave editor shows it.
struct LeaveInput {
    QDate date;
    QString cardNo = QStringLiteral("000000");
    QString name;
    QString department;
    QString title;
    QString type;
    QString paid = QStringLiteral("Paid");
    QString full = QStringLiteral("Full Day");
};

// "List Order" of the leave list.
enum class LeaveOrder { CardDate, DateCard };

// The rules of the leave records (CLEAVECS through LeaveTable): one record
// per card and day, each change followed by the re-evaluation of that day's
// attendance row.
class TLeaveRecords {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString ListCaption = QStringLiteral("View Leave List");
    static inline const QString AddCaption = QStringLiteral("Add Leave Record To List");
    static inline const QString ChangeCaption = QStringLiteral("Change Leave Record Setting");
    static inline const QString InvalidCardText = QStringLiteral("Invalid Card No field!");
    static inline const QString ExistText = QStringLiteral("This record already exist in the list!");
    static inline const QString ConfirmDeleteText = QStringLiteral("Delete this record??");
    static inline const QString NotFoundText = QStringLiteral("Cannot find record!");
    static inline const QDate FirstDate = QDate(1999, 1, 1);
    static inline const QDate LastDate = QDate(2099, 12, 31);

    TLeaveRecords(TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock);

    static QStringList paidChoices() { return {QStringLiteral("Paid"), QStringLiteral("UnPaid")}; }
    static QStringList fullChoices() { return {QStringLiteral("Full Day"), QStringLiteral("Half Day")}; }
    // The stored text when it is one of the choices, else the first choice.
    static QString choiceOrFirst(const QStringList& choices, const QString& stored);

    static QString indexOf(LeaveOrder order);  // "I_MNAME" / "I_MDATE"
    // "%-6s" of the card number + "yyyy/mm/dd", or the date first.
    static QString searchKey(LeaveOrder order, const QString& cardNo, const QDate& date);

    // What "&Add" starts with: today, "000000", the first leave type, "Paid", "Full Day".
    LeaveInput newRecord();
    std::optional<LeaveInput> read(const QString& cardNo, const QDate& date);

    // Each returns false after showing why when refused (the editor stays open).
    bool add(const LeaveInput& input);
    // Rewrites the record of the input's card and date.
    bool modify(const LeaveInput& input);
    // Asks first.
    bool remove(const QString& cardNo, const QDate& date);
    // Positions the leave table on the key in the given order; absent:
    // "Cannot find record!" and the nearest key. Answers the key searched.
    bool find(LeaveOrder order, const QString& cardNo, const QDate& date);

private:
    bool exists(const QString& cardNo, const QString& date);
    void write(const LeaveInput& input);
    void reevaluate(const QString& cardNo, const QDate& date);

    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    DayReevaluation m_days;
};

}  // namespace gv::client::attendance_edit
