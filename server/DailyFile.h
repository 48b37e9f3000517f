#pragma once

#include "common/Dbf.h"

#include <QDate>
#include <QString>

#include <vector>

namespace gv::store {

// The daily transaction file "Log/Tr<yyyymmdd>.DBF": sixteen character fields.
const std::vector<dbf::Field>& DailyFileFields();

// "Tr" + yyyymmdd + ".DBF"
QString DailyFileName(const QDate& day);
QString DailyFilePath(const QString& logFolder, const QDate& day);

// The day of a record date "yyyy/mm/dd"; invalid when the text is not a date.
QDate RecordDay(const QString& recordDate);

// Creates the file with the daily structure when it does not exist.
void EnsureDailyFile(const QString& path);

// Finds a file in folder without regard to the case of its name; returns the
// path of the existing file, or folder/name when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

}  // namespace gv::store
