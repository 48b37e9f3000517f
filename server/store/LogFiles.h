#pragma once

#include "common/Dbf.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gv::store {

// The log-file viewer's logic over the Log and Export folders.
class TLogFiles {
public:
    TLogFiles(QString logFolder, QString exportFolder);

    // File names of the Log folder matching the mask ("*.DBF" or "*.CSV"),
    // without regard to case, sorted.
    QStringList list(const QString& mask) const;
    static QString toggleMask(const QString& mask);

    // Writes the table to the Export folder as the first 10 characters of
    // fileName + ".csv"; returns the path written.
    QString exportCsv(const dbf::Table& table, const QString& fileName) const;

    // Does name + ".DBF" exist in the Log folder (any case)?
    bool dailyFileExists(const QString& name) const;

    const QString& logFolder() const { return m_log; }
    const QString& exportFolder() const { return m_export; }

private:
    QString m_log;
    QString m_export;
};

// The rows of one day's file for one card, ordered by TTIME then TRANS_CODE.
// Nothing when the day has no file.
std::optional<std::vector<dbf::Row>> cardTransactionsOfDay(const QString& logFolder, const QDate& day,
                                                          const QString& cardNo);

}  // namespace gv::store
