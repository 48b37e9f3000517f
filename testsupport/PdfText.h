#pragma once

#include <QProcess>
#include <QString>

namespace gv::test {

// The text of a PDF as pdftotext reads it, ligatures ("ffi") folded into
// their letters; empty when the file cannot be read.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

}  // namespace gv::test
