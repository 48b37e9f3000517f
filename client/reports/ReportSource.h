#pragma once

#include "reports/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

using gv::reports::Band;
using gv::reports::Column;
using gv::reports::Line;
using gv::reports::Report;

// A report with the common page frame: its title, the company name of
// CPARAMCS.T_COMP and the print date.
Report reportFrame(db::Database& db, const QString& title, const QDate& printDate);

// The company name (CPARAMCS.T_COMP, trimmed); empty without a row.
QString companyName(db::Database& db);

// Makes one report line from the current row of a query; nothing skips the row.
using RowToLine = std::function<std::optional<Line>(const std::function<QString(const QString&)>& field)>;

// Lines read through a forward-only cursor over the statement (values bound
// in order to "?"), one row at a time: the report streams, nothing is held.
std::shared_ptr<gv::reports::LineSource> queryLines(db::Database& db, const QString& sql, QVariantList binds,
                                                    RowToLine toLine);

// The trimmed values of the named columns of every row (small tables only).
std::vector<QStringList> queryRows(db::Database& db, const QString& sql, const QStringList& columns,
                                   const QVariantList& binds = {});

}  // namespace gv::client::reports
