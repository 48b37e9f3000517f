#pragma once

#include "common/Dbf.h"
#include "common/widgets/LogFileViewer.h"
#include "common/widgets/ListWindow.h"

#include <QDate>

#include <memory>
#include <optional>

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace gv::db {
class Database;
}

namespace gv::ui {

// Rows of a query: the named columns of every row, trailing blanks removed.
std::vector<QStringList> queryRows(db::Database& db, const QString& sql, const QStringList& columns);

// "View Card Transactions": one card's rows of one day's file.
class CardTransactionsWindow : public ListWindow {
    Q_OBJECT
public:
    CardTransactionsWindow(const QString& logFolder, const QString& cardNo, const QString& cardName,
                           const WindowContext& ui, QWidget* parent = nullptr);
    QDateEdit* dateEdit() const { return m_date; }
    QLabel* totalLabel() const { return m_total; }
    void refresh();

private:
    QString m_logFolder;
    QString m_card;
    QDateEdit* m_date;
    QLabel* m_total;
};

// The server's read-only card users: Find, Refresh, Export and "&Transactions".
class CardUserWindow : public ListWindow {
    Q_OBJECT
public:
    CardUserWindow(db::Database& db, const QString& logFolder, const WindowContext& ui, QWidget* parent = nullptr);
    void refresh();
    bool find(const QString& cardNo);
    void showTransactions();

private:
    db::Database& m_db;
    QString m_logFolder;
};

// "View Time Attendance", read-only: the daily attendance rows.
class AttendanceView : public ListWindow {
    Q_OBJECT
public:
    AttendanceView(db::Database& db, const WindowContext& ui, QWidget* parent = nullptr);
    void refresh();

private:
    db::Database& m_db;
};

void openCardUserWindow(db::Database& db, const QString& logFolder, const WindowContext& ui, QWidget* parent);
void openAttendanceView(db::Database& db, const WindowContext& ui, QWidget* parent);

}  // namespace gv::ui
