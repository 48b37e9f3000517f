#pragma once

#include "client/import/ImportSettings.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace gv {
class IClock;
class IMessageBoxes;
}

namespace gv::client {
class TGardovaDB;
}

namespace gv::client::import {

// What one import did: ok when every line was taken; lines tell what was
// refused or skipped, one line each.
struct ImportResult {
    bool ok = false;
    int written = 0;  // rows inserted, updated or deleted
    QStringList lines;
};

// Reads a card-user file into CUSERCS or a leave file into CLEAVECS through
// the data module. Each row is posted on its own; the data module's bulk
// flag holds back the per-row table-changed notice and is cleared on every
// way out, after which one notice names the table when anything was written.
class TAutoImport {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString FileText = QStringLiteral("File");
    static inline const QString NotExistText = QStringLiteral("not exist !");
    static inline const QString InvalidStaffTitle = QStringLiteral("Invalid Staff Code");
    static inline const QString InvalidStaffText = QStringLiteral("The Staff Code");
    static inline const QString IsInvalidText = QStringLiteral("is invalid.");
    static inline const QString ContinueText = QStringLiteral("Do you want to continue to import next record ?");
    static inline const QString LeaveDateErrorText = QStringLiteral("Error in files at leave date !");
    static inline const QString NotConnectedText = QStringLiteral("Not connected to the database.");
    // A leave line longer than this is taken for a typing error in its dates.
    static constexpr int MaxLeaveDays = 366;

    TAutoImport(TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock);

    // The day's file of a group: folder + "/E" (card users) or "/L" (leave)
    // + "yyyymmdd" + ".txt".
    static QString dailyFile(ImportKind kind, const QString& folder, QDate day);

    // Fails without touching anything before log-in has connected the database.
    ImportResult importFile(ImportKind kind, const QString& path);
    ImportResult importCardUsers(const QString& path);
    ImportResult importLeave(const QString& path);

    // After a card-user import that wrote rows: the main window's card-user lists.
    void setCardUsersChanged(std::function<void()> changed) { m_cardUsersChanged = std::move(changed); }

private:
    bool readLines(const QString& path, QList<QByteArray>* lines, ImportResult* result);
    QString nextTemporaryCard(int* counter);
    bool cardExists(const QString& cardNo);
    // The card number of a staff code; null when the code is unknown.
    QString cardOfStaff(const QString& staffCode, bool* known);
    bool saturdayIsWorking();
    QSet<QString> holidays();

    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    std::function<void()> m_cardUsersChanged;
};

}  // namespace gv::client::import
