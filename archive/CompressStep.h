#pragma once

#include "archive/TZLBArchive.h"

#include <QString>

namespace gv::archive {

enum class CompressMode { Compress, Expand };

// One compress or expand step of the "Compress/Expand" window: what it shows
// and the work, without the window.
struct CompressJob {
    CompressMode mode = CompressMode::Compress;
    QString workFolder; // holds the archive and, when compressing, the member
    QString archiveName; // relative to workFolder
    QString memberName; // relative to workFolder
    QString targetText; // shown in the expand message only
    QString expandFolder; // where an expanded member goes (the program folder)
};

class CompressStep {
public:
    explicit CompressStep(CompressJob job, TZLBArchive::Translator translator = {});

    const CompressJob& job() const { return m_job; }
    // "Compressing <member> to <archive>" or
    // "Expanding <member> From <archive> to <target>".
    QString topMessage() const;

    // Compress: the member replaces any member of its name in the archive
    // (created when missing) in one rewrite, so a failure leaves the archive
    // as it was. Expand: the member is extracted, its CRC checked, into
    // expandFolder. Whether the step completed; errorText() says why not.
    bool run(const TZLBArchive::ProgressHandler& progress = {});
    const QString& errorText() const { return m_error; }

private:
    QString tr(const char* text) const;

    CompressJob m_job;
    TZLBArchive::Translator m_translator;
    QString m_error;
};

} // namespace gv::archive
