#pragma once

#include <QString>

namespace gv::client {
class TGardovaDB;
}

namespace gv::client::attendance_edit {

// The client's single-day re-evaluation after a leave record of the day was
// added, changed or removed: the day row of `CCTIMECS` is evaluated again
// with the rules of the server's rebuild (shift of the row, holiday lists,
// whether a leave record exists now) and written back through one bound
// UPDATE, followed by the data module's table-changed notice.
//
// The times evaluated are the authorised ones when the operator entered any,
// as the rebuild does; otherwise the captured ones, so that a worked day
// keeps its in and out times when its leave changes.
class DayReevaluation {
public:
    explicit DayReevaluation(TGardovaDB& module) : m_module(module) {}

    // False when the day has no row (nothing to do) or cannot be evaluated
    // (*error tells why).
    bool reevaluate(const QString& date, const QString& cardNo, QString* error = nullptr);

private:
    TGardovaDB& m_module;
};

}  // namespace gv::client::attendance_edit
