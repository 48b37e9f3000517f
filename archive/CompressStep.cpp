/*
 * Carries out one compress or expand job against TZLBArchive, and builds the text the window shows
 * for that job. Any ArchiveError is turned into a false result plus an error text, so run itself
 * does not throw archive errors to its caller.
 */
#include "archive/CompressStep.h"

#include <QDir>
#include <QFileInfo>

namespace gv::archive {

CompressStep::CompressStep(CompressJob job, TZLBArchive::Translator translator) :
    m_job(std::move(job)), m_translator(std::move(translator))
{
}

QString CompressStep::tr(const char* text) const
{
    const QString s = QString::fromLatin1(text);
    // Without a translator, the English text is used as it stands.
    return m_translator ? m_translator(s) : s;
}

QString CompressStep::topMessage() const
{
    const QString space = QStringLiteral(" ");
    if (m_job.mode == CompressMode::Compress)
        return tr("Compressing") + space + m_job.memberName + space + tr("to") + space + m_job.archiveName;
    return tr("Expanding") + space + m_job.memberName + space + tr("From") + space + m_job.archiveName
        + QStringLiteral(" to ") + m_job.targetText;
}

bool CompressStep::run(const TZLBArchive::ProgressHandler& progress)
{
    m_error.clear();
    const QDir folder(m_job.workFolder);
    const QString archivePath = folder.filePath(m_job.archiveName);
    TZLBArchive zlb;
    zlb.translator = m_translator;
    zlb.onProgress = progress;
    try {
        if (m_job.mode == CompressMode::Compress) {
            // Adds to an existing archive, or creates a new one at that path. replaceFile then
            // writes the whole file in one rewrite.
            if (QFileInfo::exists(archivePath))
                zlb.openArchive(archivePath);
            else
                zlb.createArchive(archivePath);
            zlb.replaceFile(folder.filePath(m_job.memberName));
        } else {
            // The CRC of the expanded data is compared against the stored record, so a damaged
            // member fails the step.
            zlb.checkCRC = true;
            zlb.openArchive(archivePath);
            // Only the file part of memberName is looked up. extractFile matches it against each
            // member's full name, that is, its folder plus its file name.
            zlb.extractFile(m_job.expandFolder, QFileInfo(m_job.memberName).fileName());
        }
    } catch (const ArchiveError& e) {
        // m_error was cleared at the start of run, so it holds only this run's failure.
        m_error = e.message();
        return false;
    }
    return true;
}

} // namespace gv::archive
