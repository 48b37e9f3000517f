/*
 * Read-only list windows of the server: the card users, one card's transactions on one day, and
 * the attendance table. Each derives from ListWindow, fills its model through setRows and reports
 * a database or file exception through error() instead of letting it escape. The two database
 * windows load as they are built, through queryRows. The transactions window starts empty and
 * reads one day's file through store::cardTransactionsOfDay only when "&Refresh" is pressed. The
 * open functions run each window modally through the WindowContext.
 */
#include "server/ui/ReadOnlyWindows.h"

#include "server/store/LogFiles.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/model/DailyFile.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace gv::ui {

// Reads the whole result into memory. Values are fetched by field name in the order of columns, so
// that order, not the SELECT's, sets the grid's columns. Callers catch db::DbError around it.
std::vector<QStringList> queryRows(db::Database& db, const QString& sql, const QStringList& columns)
{
    std::vector<QStringList> rows;
    db::Query q(db, sql);
    q.open();
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (const QString& c : columns) {
            QString v = q.fieldText(c);
            // Strips only trailing spaces, so "ABC   " becomes "ABC" and leading spaces stay.
            while (v.endsWith(u' '))
                v.chop(1);
            row << v;
        }
        rows.push_back(row);
    }
    return rows;
}

// --- View Card Transactions -------------------------------------------------

CardTransactionsWindow::CardTransactionsWindow(const QString& logFolder, const QString& cardNo,
                                               const QString& cardName, const WindowContext& ui, QWidget* parent)
    : ListWindow(QStringLiteral("View Card Transactions"),
                 {QStringLiteral("Time"), QStringLiteral("Dept"), QStringLiteral("Job Title"),
                  QStringLiteral("Controller Name"), QStringLiteral("Door Name"), QStringLiteral("Description")},
                 ui, parent),
      m_logFolder(logFolder), m_card(cardNo), m_date(new QDateEdit(QDate::currentDate(), this)),
      m_total(new QLabel(QStringLiteral("0"), this))
{
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Tag 99 marks a label that shows a value rather than a caption, as the status panels of the
    // main window do.
    m_total->setProperty("tag", 99);
    const auto value = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setProperty("tag", 99);
        return l;
    };
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Card No."), this));
    row->addWidget(value(cardNo));
    row->addWidget(new QLabel(QStringLiteral("Card Name"), this));
    row->addWidget(value(cardName), 1);
    row->addWidget(new QLabel(QStringLiteral("Transaction Date"), this));
    row->addWidget(m_date);
    row->addWidget(new QLabel(QStringLiteral("Total Records"), this));
    row->addWidget(m_total);
    topArea()->addLayout(row);
    // The constructor does not call refresh, so the grid stays empty and the total stays "0" until
    // "&Refresh" is pressed.
    addAction(QStringLiteral("&Refresh"), [this] { refresh(); });
}

void CardTransactionsWindow::refresh()
{
    // Clears the grid and the total first, so every early return below leaves an empty grid and a
    // total of 0.
    model()->setRows({});
    m_total->setText(QStringLiteral("0"));
    std::optional<std::vector<dbf::Row>> found;
    try {
        found = store::cardTransactionsOfDay(m_logFolder, m_date->date(), m_card);
    } catch (const dbf::DbfError& e) {
        error(e.message());
        return;
    }
    // An unset result means the day's file is missing. An empty one means the file exists but
    // holds no row for this card.
    if (!found) {
        error(QStringLiteral("File not found!"));
        return;
    }
    if (found->empty()) {
        error(QStringLiteral("Record not found!"));
        return;
    }
    const auto& fields = store::dailyFileFields();
    // Finds a field's position by name in the daily file layout, giving -1 when the name is
    // absent. QStringList::value(-1) then yields an empty string, so that column shows blank.
    const auto column = [&fields](const char* name) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == QLatin1String(name))
                return int(i);
        return -1;
    };
    // The order must match the header list given to ListWindow: time, dept, job, controller, door,
    // description.
    const int cols[] = {column("TTIME"), column("DEPT"), column("JOB"), column("CONTNAME"), column("DRNAME"),
                        column("TRANS_DESC")};
    std::vector<QStringList> rows;
    for (const dbf::Row& r : *found) {
        QStringList row;
        for (int c : cols)
            row << r.values.value(c);
        rows.push_back(row);
    }
    m_total->setText(QString::number(rows.size()));
    model()->setRows(std::move(rows));
}

// --- Card users ---------------------------------------------------------------

CardUserWindow::CardUserWindow(db::Database& db, const QString& logFolder, const WindowContext& ui, QWidget* parent)
    : ListWindow(QStringLiteral("Card User"),
                 {QStringLiteral("Card No"), QStringLiteral("Staff Code"), QStringLiteral("Name"),
                  QStringLiteral("Dept"), QStringLiteral("Job Title"), QStringLiteral("Shift")},
                 ui, parent),
      m_db(db), m_logFolder(logFolder)
{
    // Cancelling the input box does nothing. Only a confirmed card number that matches no row
    // shows "Record not found!".
    addAction(QStringLiteral("Find"), [this] {
        bool ok = false;
        const QString card = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Card No"),
                                                   QLineEdit::Normal, {}, &ok);
        if (ok && !find(card))
            error(QStringLiteral("Record not found!"));
    });
    addAction(QStringLiteral("&Refresh"), [this] { refresh(); });
    addAction(QStringLiteral("&Transactions"), [this] { showTransactions(); });
    // A double-click does the same as "&Transactions" for the selected row.
    connect(grid(), &QTableView::doubleClicked, this, [this] { showTransactions(); });
    // Loads at construction, so the window opens already filled.
    refresh();
}

void CardUserWindow::refresh()
{
    try {
        model()->setRows(queryRows(m_db,
                                   QStringLiteral("SELECT T_CARDNO, T_STAFFC, T_STAFFN, T_DEPART, T_TITLE, T_SHIFT FROM ") +
                                       m_db.tableName(QStringLiteral("CUSERCS")) + QStringLiteral(" ORDER BY T_CARDNO"),
                                   {QStringLiteral("T_CARDNO"), QStringLiteral("T_STAFFC"), QStringLiteral("T_STAFFN"),
                                    QStringLiteral("T_DEPART"), QStringLiteral("T_TITLE"), QStringLiteral("T_SHIFT")}));
    } catch (const db::DbError& e) {
        error(e.message());
    }
    // On a DbError, setRows was never called, so the model keeps its earlier rows and the title
    // counts those.
    setWindowTitle(QStringLiteral("Card User - Total Record : %1").arg(model()->rowCount()));
    // Selects the first row so that "&Transactions" works without the operator first clicking a
    // row.
    if (model()->rowCount() > 0)
        grid()->selectRow(0);
}

bool CardUserWindow::find(const QString& cardNo)
{
    // Compares the trimmed input with column 0 exactly, and the first matching row is selected.
    for (int r = 0; r < model()->rowCount(); ++r)
        if (model()->cell(r, 0) == cardNo.trimmed()) {
            grid()->selectRow(r);
            return true;
        }
    return false;
}

void CardUserWindow::showTransactions()
{
    // A negative row means nothing is selected, so no window opens.
    const int r = currentRow();
    if (r < 0)
        return;
    // Columns 0 and 2 are the card number and name, following the SELECT order in refresh.
    CardTransactionsWindow w(m_logFolder, model()->cell(r, 0), model()->cell(r, 2), m_ui, this);
    m_ui.exec(w);
}

// --- Attendance ---------------------------------------------------------------

AttendanceView::AttendanceView(db::Database& db, const WindowContext& ui, QWidget* parent)
    : ListWindow(QStringLiteral("View Time Attendance"),
                 {QStringLiteral("Card No"), QStringLiteral("Name"), QStringLiteral("Department"),
                  QStringLiteral("Job Title"), QStringLiteral("Date"), QStringLiteral("Att. Status"),
                  QStringLiteral("Shift Name"), QStringLiteral("Time In"), QStringLiteral("Time Out"),
                  QStringLiteral("Total Work Hour"), QStringLiteral("Total OT")},
                 ui, parent),
      m_db(db)
{
    addAction(QStringLiteral("&Refresh"), [this] { refresh(); });
    refresh();
}

void AttendanceView::refresh()
{
    // The same list names both the selected fields and the fields read back, so its eleven entries
    // must stay in step with the eleven headers of the constructor.
    const QStringList cols{QStringLiteral("CARDNO"), QStringLiteral("NAME"),    QStringLiteral("DEPT"),
                           QStringLiteral("JOB"),    QStringLiteral("T_DATE"),  QStringLiteral("STATSTR"),
                           QStringLiteral("T_SHIFT"), QStringLiteral("TIMEIN"), QStringLiteral("TIMEOUT"),
                           QStringLiteral("WORKEDH"), QStringLiteral("OTH")};
    try {
        model()->setRows(queryRows(m_db,
                                   QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                       m_db.tableName(QStringLiteral("CCTIMECS")) +
                                       QStringLiteral(" ORDER BY T_DATE, CARDNO"),
                                   cols));
    } catch (const db::DbError& e) {
        error(e.message());
    }
}

// Runs the window modally, and it is destroyed when ui.exec returns.
void openCardUserWindow(db::Database& db, const QString& logFolder, const WindowContext& ui, QWidget* parent)
{
    CardUserWindow w(db, logFolder, ui, parent);
    ui.exec(w);
}

void openAttendanceView(db::Database& db, const WindowContext& ui, QWidget* parent)
{
    AttendanceView w(db, ui, parent);
    ui.exec(w);
}

}  // namespace gv::ui
