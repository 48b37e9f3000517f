#pragma once

#include "client/import/AutoImport.h"
#include "client/import/ImportSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace gv {
class IClock;
class IMessageBoxes;
}

namespace gv::client::import {

// One group of the "Auto Import Data" window (card users or leave): its
// schedule from "Import.ini", the 60 s tick, the manual import and the
// result lines. The window's timer calls tick(); the window shows lines().
class ImportGroup {
public:
    static constexpr int TickMs = 60000;
    static inline const QString WrongTypeText = QStringLiteral("Wrong file type ! Please choose a text file.");
    static inline const QString ImportCompletedText = QStringLiteral("Import Completed !");
    static inline const QString KeyInCardText = QStringLiteral("Please key in the Card Number in Card User List");

    // Reads the group's setting.
    ImportGroup(ImportKind kind, const ImportSettings& settings, TAutoImport& import, IMessageBoxes& boxes,
                const IClock& clock);

    ImportKind kind() const { return m_kind; }
    const ImportSetting& setting() const { return m_setting; }
    const QStringList& lines() const { return m_lines; }
    bool busy() const { return m_busy; }
    // Heard after every change of lines().
    void setLinesChanged(std::function<void()> changed) { m_linesChanged = std::move(changed); }

    // "Set": writes time and path to "Import.ini" and says that the import
    // is scheduled; false (with an error box) when the file cannot be written.
    bool set(int hour, int minute, const QString& path);
    static QString scheduledText(ImportKind kind);

    // The timer's tick: in the scheduled minute, once for that minute, imports the
    // day's file from the path read freshly from "Import.ini". A tick while
    // an import of the group runs does nothing. True when it imported.
    bool tick();

    // "Manual Import" of a chosen file; an empty choice does nothing.
    void manualImport(const QString& file);

private:
    QString stamp() const;
    QString groupText() const;  // "Card User" / "Leave"

    ImportKind m_kind;
    const ImportSettings& m_settings;
    TAutoImport& m_import;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    ImportSetting m_setting;
    QStringList m_lines;
    bool m_busy = false;
    QDateTime m_lastRun;  // the minute of the last scheduled import
    std::function<void()> m_linesChanged;
};

}  // namespace gv::client::import
