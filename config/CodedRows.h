#pragma once

#include "client/ClientTables.h"
#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QString>

#include <functional>
#include <optional>

namespace gv::client {
class TGardovaDB;
}
namespace gv::db {
class Table;
}

namespace gv::config {

// The messages of one list of two-digit codes.
struct CodedRowTexts {
    QString blankCode;      // the number box holds no code of 02..99
    QString existsAfter;    // after "[05 ]": the code is taken
    QString noRecord;       // an empty list, no row chosen, or the row is gone
    QString fixedChange;    // "00" and "01" cannot be changed
    QString fixedDelete;    // nor deleted
    QString confirmDelete;  // asked before a delete
    QString addSend;        // asked after an add: send to every controller now?
    QString updateSend;     // asked after a change
};

// What the lists of two-digit codes share (CTIMESET, CTZ): the fixed rows
// "00" and "01", codes 02..99 typed as a number, each refusal shown with the
// list's own text, and after each change one line to every controller.
class TCodedRows {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");

    // "5" is "05"; other texts trimmed.
    static QString normalCode(const QString& text);
    // The number box's value when it is 2..99.
    static std::optional<int> codeOf(const QString& text);

protected:
    using Write = std::function<void(db::Table&)>;

    TCodedRows(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
               client::ClientTable table, download::SendOp sendOp, CodedRowTexts texts);
    virtual ~TCodedRows() = default;

    // False after showing why (the dialog is then shown again).
    bool addRow(const QString& codeText, const Write& write);
    // The stored row made current, or false after showing the refusal.
    bool findForChange(const QString& codeText);
    bool modifyRow(const QString& codeText, const Write& write);
    // Asks first; true once the row is gone and its delete line sent.
    bool removeRow(const QString& codeText);

    db::Table& table();

    // The line of the current row, and the line that empties a code.
    virtual QString currentLine() = 0;
    virtual QString deleteLine(const QString& code) = 0;
    virtual void removed(const QString& code) { (void)code; }

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;

private:
    bool refuseFixedOrEmpty(const QString& code, const QString& fixedText);
    void sendToControllers(const QString& line);

    client::ClientTable m_table;
    download::SendOp m_sendOp;
    CodedRowTexts m_texts;
};

}  // namespace gv::config
