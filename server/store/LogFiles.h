#pragma once

#include "common/Dbf.h"
#include "common/LogFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gv::store {

using gv::TLogFiles;

// The rows of one day's file for one card, ordered by TTIME then TRANS_CODE.
// Nothing when the day has no file.
std::optional<std::vector<dbf::Row>> cardTransactionsOfDay(const QString& logFolder, const QDate& day,
                                                          const QString& cardNo);

}  // namespace gv::store
