#pragma once

#include "attendance/AttendanceRows.h"
#include "attendance/tests/QStringPrinter.h"
#include "testsupport/EngineFixture.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace gv::attendance::rebuild::test {

// One record of a daily transaction file.
struct FileSwipe {
    const char* date;  // TDATE
    const char* time;  // TTIME
    const char* code;  // TRANS_CODE
    const char* card;
    const char* shift = "";
};

// A fresh database with the shared tables and seed rows, and a Log folder.
class RebuildTest : public db::test::EngineTest {
protected:
    void SetUp() override;

    QString logFolder() const;
    void addCardHolder(const QString& card, const QString& name, const QString& dept, const QString& shift);
    void addHoliday1(const QString& monthDay);
    void addLeave(const QString& date, const QString& card);
    void addDayRow(const DayRow& row);
    // Writes the daily file of day with these records, in this order.
    void writeDailyFile(QDate day, const std::vector<FileSwipe>& swipes);

    // Every row, ordered by date and card / by card.
    std::vector<DayRow> dayRows();
    std::vector<MonthRow> monthRows();
};

// The eight flag columns of a day row as one text.
QString flags(const DayRow& row);

}  // namespace gv::attendance::rebuild::test
