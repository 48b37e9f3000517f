#pragma once

#include "common/Dbf.h"
#include "common/FileLookup.h"

#include <QDate>
#include <QString>

#include <vector>

namespace gv::store {

// The daily transaction file "Log/Tr<yyyymmdd>.DBF": sixteen character fields.
const std::vector<dbf::Field>& dailyFileFields();

// "Tr" + yyyymmdd + ".DBF"
QString dailyFileName(const QDate& day);
QString dailyFilePath(const QString& logFolder, const QDate& day);

// The day of a record date "yyyy/mm/dd"; invalid when the text is not a date.
QDate recordDay(const QString& recordDate);

// Creates the file with the daily structure when it does not exist. The
// file is made beside (name + ".new") and renamed into place, so the name
// never stands for a file cut short.
void ensureDailyFile(const QString& path);

// True when the fields are those of dailyFileFields().
bool hasDailyLayout(const std::vector<dbf::Field>& fields);

// Renames a damaged daily file to name + ".damaged-<n>" (the first n from 1
// not taken) and returns the new path; throws DbfError when it cannot.
QString moveDamagedAside(const QString& path);

// The day's file open for appending, created when missing. A file that is
// not a readable table or has other fields is moved aside first and a new one
// created; *movedAside then tells where it went (empty otherwise), *fault why.
// Throws DbfError when the file cannot be opened or created.
dbf::Table openDailyFileForAppend(const QString& logFolder, const QDate& day, QString* movedAside = nullptr,
                                  QString* fault = nullptr);


}  // namespace gv::store
