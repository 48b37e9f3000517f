#pragma once

#include <QString>

namespace gv::attendance {

// The `CUSERCS` columns a rebuild takes from a card holder.
struct CardHolder {
    QString T_CARDNO;
    QString T_STAFFN;
    QString T_STAFFC;
    QString T_DEPART;
    QString T_TITLE;
    QString T_SHIFT;
};

// A row of `CCTIMECS`: one card holder's evaluated day.
struct DayRow {
    QString T_DATE;  // YYYY/MM/DD
    QString CARDNO;
    QString NAME;
    QString STAFF;
    QString DEPT;
    QString JOB;
    QString T_SHIFT;
    QString TIMEIN = QStringLiteral("00:00");
    QString TIMEOUT = QStringLiteral("00:00");
    QString ATIMEIN = QStringLiteral("00:00");
    QString ATIMEOUT = QStringLiteral("00:00");
    QString REASONTIMEIN;
    QString REASONTIMEOUT;
    QString STATUS;
    QString STATSTR;
    QString EARLYIN, EARLYOUT, LATEIN, LATEOUT, ICOMP, ABSENT, NONWORK, OT;
    QString WORKEDH = QStringLiteral("00:00");
    QString OTH = QStringLiteral("00:00");
    QString IFIELD, ICFIELD, IDFIELD, IAFIELD, ISDFIELD, IDSFIELD;

    // The six key columns from `T_DATE`, `CARDNO` and `STAFF`.
    void fillKeys();
    // `EARLYIN` .. `OT` from `STATUS` positions 1..8; left alone when `STATUS`
    // has 7 characters or fewer.
    void copyFlags();
};

// A row of `CMTIME`: one card holder's month.
struct MonthRow {
    QString T_MONTH;  // YYYY/MM
    QString CARDNO;
    QString NAME;
    QString STAFF;
    QString DEPT;
    QString JOB;
    QString T_SHIFT;
    QString EICOUNT, EOCOUNT, LICOUNT, LOCOUNT, ICCOUNT, ABCOUNT, NWCOUNT, OTCOUNT;
    QString TOTALWH = QStringLiteral("000:00");
    QString TOTALOT = QStringLiteral("000:00");
    QString MISC1, MISC2;
    QString IFIELD, ICFIELD, IDFIELD;
};

// Column widths the rows are cut to.
namespace width {
inline constexpr int CardNo = 16;
inline constexpr int Name = 35;
inline constexpr int Staff = 12;
inline constexpr int Dept = 12;
inline constexpr int Job = 12;
inline constexpr int Shift = 12;
inline constexpr int Status = 15;
inline constexpr int StatStr = 40;
inline constexpr int Key = 30;
}  // namespace width

}  // namespace gv::attendance
