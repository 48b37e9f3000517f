#pragma once

#include "common/Dbf.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gv {

// A file of the Log folder as the viewer shows it: a daily transaction file
// with its field names and rows, or an export as one column of lines.
struct LogFileContents {
    QStringList headers;
    std::vector<QStringList> rows;
    std::optional<dbf::Table> table;  // the open daily file (for its export)
};

// The log-file viewer's logic over a program's Log and Export folders.
class TLogFiles {
public:
    static inline const QString NoFileSelected = QStringLiteral("No log file selected !!");

    TLogFiles(QString logFolder, QString exportFolder);

    // File names of the Log folder matching the mask ("*.DBF" or "*.CSV"),
    // without regard to case, sorted.
    QStringList list(const QString& mask) const;
    static QString toggleMask(const QString& mask);

    // Reads a file of the Log folder. Throws dbf::DbfError when it cannot.
    LogFileContents open(const QString& fileName) const;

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

}  // namespace gv
