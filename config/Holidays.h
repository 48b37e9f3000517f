#pragma once

#include "client/ClientTables.h"
#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QString>
#include <QStringList>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// The rules of one holiday list (CHOL1 or CHOL2): at most 30 dates, each once,
// the whole list sent in date order with operation 43 (type I) or 44 (type
// II). Lives as long as its window: the "changed" flag asks to send on close.
class THolidays {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString FullText = QStringLiteral("Max 30 dates only!");
    static inline const QString ExistsText = QStringLiteral("This date already exists!!");
    static inline const QString ConfirmSendText = QStringLiteral("Confirm send this record?");
    static inline const QString ConfirmDeleteText = QStringLiteral("Delete this record?");
    static inline const QString CloseSendText = QStringLiteral("Update setting to all the controllers?");
    static constexpr int MaxDates = 30;

    // which: ClientTable::Holiday1 or ClientTable::Holiday2. Opens the table
    // when closed and reads it again.
    THolidays(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
              client::ClientTable which);

    QString caption() const;  // "Holiday Type I" or "Holiday Type II"
    bool changed() const { return m_changed; }

    // False with "Max 30 dates only!" when the list is full (before the dialog).
    bool mayAdd();
    // Month 1-12, day 1-31. False after showing why.
    bool add(int month, int day, const QString& description);
    // The description of a stored date, for its dialog; nothing when gone.
    std::optional<QString> descriptionOf(const QString& date);
    bool modifyDescription(const QString& date, const QString& description);
    bool remove(const QString& date);  // asks first
    // Closing the window: asks to send when a date was added or deleted.
    void close();

    // The stored dates in key order.
    QStringList dates();
    // Operation 43 with the type I table, 44 with the type II table.
    download::SendOp operation() const;
    // The whole list to every controller.
    void sendList();

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
    client::ClientTable m_which;
    bool m_changed = false;
};

}  // namespace gv::config
