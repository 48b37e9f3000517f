#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace gv::attendance::rebuild {

// The five one-line panels of the rebuild window (Panel1..Panel5), written by
// the worker and read by the window. Every text passes through the
// translator; composed texts are built from translated parts.
class RebuildProgress {
public:
    static constexpr int PanelCount = 5;
    using Panels = std::array<QString, PanelCount>;
    using Translator = std::function<QString(const QString&)>;

    explicit RebuildProgress(Translator tr = {});

    // The translation of an English text (cached).
    QString tr(const QString& text);

    // panel 1..5; the text is shown as given (translate it first).
    void set(int panel, const QString& text);
    void setAll(const QString& text);
    void clear();

    // The panels as they are now, and a number that changes with every write.
    Panels snapshot() const;
    std::uint64_t version() const;

private:
    Translator m_tr;
    mutable std::mutex m_lock;
    Panels m_panels;
    std::uint64_t m_version = 0;
    QHash<QString, QString> m_translated;
};

// The untranslated panel texts.
namespace text {
inline const QString Ready = QStringLiteral("Ready ..");
inline const QString Error = QStringLiteral("Error");
inline const QString LoadingCardHolders = QStringLiteral("Loading Card Holder DB");
inline const QString LoadingHolidays = QStringLiteral("Loading Holiday Dates");
inline const QString RebuildingEmpty = QStringLiteral("Rebuilding Empty Daily Transaction");
inline const QString From = QStringLiteral("From");
inline const QString To = QStringLiteral("to");
inline const QString Clearing = QStringLiteral("Searching && clearing old data ...");
inline const QString RowsAffected = QStringLiteral("rows affected.");
inline const QString Searching = QStringLiteral("Searching ...");
inline const QString SearchingShort = QStringLiteral("Searching ..");
inline const QString Processing = QStringLiteral("Processing");
inline const QString Adding = QStringLiteral("Adding");
inline const QString Collecting = QStringLiteral("Collecting Daily Transaction");
inline const QString Updating = QStringLiteral("Updating");
inline const QString Of = QStringLiteral("of");
inline const QString Retrieving = QStringLiteral("Retrieving ...");
inline const QString DeletingMonthly = QStringLiteral("Deleting Monthly Time Attendance ..");
inline const QString PleaseWait = QStringLiteral("Processing, please wait ..");
inline const QString RebuildMonthly = QStringLiteral("Rebuild Monthly Time Attendance ..");
inline const QString Modifying = QStringLiteral("Modifying");
}  // namespace text

}  // namespace gv::attendance::rebuild
