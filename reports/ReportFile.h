#pragma once

#include "reports/Report.h"

#include <QByteArray>
#include <QString>

namespace gv::reports {

class ReportDocument;

// The saved-report file (docs/report-files.md): the page frame, the bands,
// every line and the texts as they were printed, so that the same pages can
// be laid out again without the database or the translation.
struct ReportFile {
    static inline const QByteArray Magic = QByteArrayLiteral("GARDOVA-REPORT 1\n");
    static inline const QString Suffix = QStringLiteral("gvr");
    static inline const QString Filter = QStringLiteral("Saved reports (*.gvr)");
    // Largest uncompressed content a file may hold.
    static constexpr qint64 MaxContent = qint64(1) << 30;
};

// Lays out the whole document and writes it; written beside, then renamed
// over the path. Throws std::runtime_error saying what failed.
void saveReport(ReportDocument& document, const QString& path);

// The report of a saved file, its lines held in memory as stored. Throws
// std::runtime_error for a missing, damaged, truncated or foreign file.
Report loadReport(const QString& path);

// The same from the bytes of a file.
Report parseReport(const QByteArray& bytes);

}  // namespace gv::reports
