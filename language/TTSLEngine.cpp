/*
 * Holds the translation state of a running program: the on/off switch, the language settings, the
 * resolved table path and the loaded TranslationTable. The two flags are atomics so that
 * translateText can skip the mutex on its fast path; everything else is touched under m_mutex.
 * prepareWindow resolves the table path for each window, while the first translateText loads the
 * table once through loadLocked. A missing or unreadable table switches translation off.
 */
#include "language/TTSLEngine.h"

#include "common/Dbf.h"
#include "common/FileLookup.h"
#include "language/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <utility>

#include "common/FileModes.h"

namespace gv::lang {

TTSLEngine::TTSLEngine(QString programFolder, ProgramKind kind)
    : m_folder(std::move(programFolder)), m_kind(kind)
{
    m_on = readMultiLanguage(m_folder);
    const QString languages = findFileNoCase(m_folder, LanguagesFolder);
    // A folder that cannot be created only produces a warning; construction still completes.
    if (!makePrivateFolder(languages))
        qWarning("TTSLEngine: cannot create %s", qPrintable(languages));
}

QString TTSLEngine::fontName() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.fontName;
}

int TTSLEngine::fontSize() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.fontSize;
}

QString TTSLEngine::tablePath() const
{
    std::lock_guard lock(m_mutex);
    return m_tablePath;
}

qsizetype TTSLEngine::entryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_table.entryCount();
}

QString TTSLEngine::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool TTSLEngine::resolveLocked()
{
    // Called with m_mutex held. Since the table is loaded only once, a path resolved after loading
    // does not change the translations.
    m_settings = readLanguageSettings(m_folder, m_kind);
    m_tablePath = languageTablePath(m_folder, m_settings.language);
    if (QFileInfo(m_tablePath).isFile())
        return true;
    m_error = QStringLiteral("language table %1 not found").arg(m_tablePath);
    setMultiLanguageYN(false);
    return false;
}

bool TTSLEngine::prepareWindow()
{
    // Checked before locking so that a switched-off engine costs no lock, and checked again after
    // resolving because another thread may have switched it off in the meantime.
    if (!multiLanguageYN())
        return false;
    std::lock_guard lock(m_mutex);
    return resolveLocked() && multiLanguageYN();
}

bool TTSLEngine::loadLocked()
{
    // Re-checked under the lock, because another thread may have finished loading between the
    // unlocked check in translateText and this lock.
    if (m_loaded.load(std::memory_order_acquire))
        return true;
    // Before any window was translated the table is taken from the settings.
    if (m_tablePath.isEmpty() && !resolveLocked())
        return false;
    try {
        m_table = TranslationTable(readLanguageTable(m_tablePath));
    } catch (const dbf::DbfError& e) {
        m_error = e.message();
        qWarning("TTSLEngine: %s; translation off", qPrintable(m_error));
        setMultiLanguageYN(false);
        return false;
    }
    // A release store after m_table is assigned, paired with the acquire loads, so a thread that
    // sees true also sees the complete table.
    m_loaded.store(true, std::memory_order_release);
    return true;
}

QString TTSLEngine::translateText(const QString& text)
{
    if (!multiLanguageYN())
        return text;
    if (!m_loaded.load(std::memory_order_acquire)) {
        std::lock_guard lock(m_mutex);
        if (!loadLocked())
            return text;
    }
    // Reads m_table without the lock, relying on it never being written again once m_loaded is
    // true.
    return m_table.translate(text);
}

}  // namespace gv::lang
