#pragma once

#include "common/MessageBoxes.h"
#include "language/LanguageSettings.h"
#include "language/TranslationTable.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace gv::lang {

// The translation engine: maps the program's English texts to the display
// texts of the language table chosen in Tavrin.ini.
//
// The table is loaded once, at the first translated text, and never
// reloaded. A missing table, or one that cannot be read, switches
// translation off for the rest of the run. Texts may be translated from any
// thread; window translation belongs to the window thread.
class TTSLEngine {
public:
    // Reads LMultiLanguage (writing it back) and makes sure the Languages
    // folder exists under programFolder.
    TTSLEngine(QString programFolder, ProgramKind kind);

    TTSLEngine(const TTSLEngine&) = delete;
    TTSLEngine& operator=(const TTSLEngine&) = delete;

    bool multiLanguageYN() const { return m_on.load(std::memory_order_acquire); }
    void setMultiLanguageYN(bool on) { m_on.store(on, std::memory_order_release); }
    QString fontName() const;
    int fontSize() const;

    const QString& programFolder() const { return m_folder; }
    ProgramKind programKind() const { return m_kind; }
    QString tablePath() const;  // empty until known
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    qsizetype entryCount() const;
    QString lastError() const;  // why translation was switched off, if it was

    // The first steps of translating a window: re-reads LLanguage, LFont and
    // LFontSize (writing them back), keeps the font and resolves the table
    // path. Switches translation off when the table file does not exist.
    // True when the window's texts are to be translated.
    bool prepareWindow();

    // The display text of text; text itself while translation is off, for
    // texts without an entry, and when the table cannot be loaded.
    QString translateText(const QString& text);

    // TranslateText as a function object (for the message boxes).
    TextTranslator translator() { return [this](const QString& t) { return translateText(t); }; }

private:
    bool resolveLocked();  // settings and table path; false (and off) when the file is missing
    bool loadLocked();

    const QString m_folder;
    const ProgramKind m_kind;
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_loaded{false};

    mutable std::mutex m_mutex;  // guards everything below
    LanguageSettings m_settings;
    QString m_tablePath;
    QString m_error;
    TranslationTable m_table;  // read without the lock once m_loaded is set
};

}  // namespace gv::lang
