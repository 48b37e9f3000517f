/*
 * Shared add, change and delete steps for tables keyed by a two-digit code. Each refusal is shown
 * through IMessageBoxes with the list's own CodedRowTexts, and each stored change may go out as
 * one line to every controller. Rows are found with findKey on the table the module returns for
 * m_table. The caller's Write fills the columns, and the subclass hooks currentLine, deleteLine
 * and removed build the lines. Rows "00" and "01" are refused for change and delete.
 */
#include "config/CodedRows.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetSend.h"
#include "download/Lines.h"

namespace gv::config {

namespace lines = download::lines;

QString TCodedRows::normalCode(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // Only whole numbers 0..99 are padded, so " 5 " becomes "05" and "00" stays "00"; anything
    // else, such as "abc" or "100", comes back trimmed.
    return ok && n >= 0 && n <= 99 ? lines::number2(n) : t;
}

std::optional<int> TCodedRows::codeOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Unlike normalCode, 0 and 1 are refused here, so a new row can never take the fixed codes
    // "00" or "01".
    if (!ok || n < 2 || n > 99)
        return std::nullopt;
    return n;
}

TCodedRows::TCodedRows(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
                       client::ClientTable table, download::SendOp sendOp, CodedRowTexts texts)
    : m_module(module), m_boxes(boxes), m_send(send), m_table(table), m_sendOp(sendOp), m_texts(std::move(texts))
{
}

db::Table& TCodedRows::table()
{
    return m_module.table(m_table);
}

bool TCodedRows::addRow(const QString& codeText, const Write& write)
{
    const std::optional<int> n = codeOf(codeText);
    if (!n) {
        m_boxes.notice(Title, m_texts.blankCode);
        return false;
    }
    const QString code = lines::number2(*n);
    db::Table& t = table();
    if (t.findKey({code})) {
        m_boxes.notice(Title, u'[' + code + QStringLiteral(" ]") + m_texts.existsAfter);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), code);
    // T_NAME is set before Write runs, so the caller fills only the other columns between insert
    // and post.
    write(t);
    t.post();
    if (m_boxes.ask(Title, m_texts.addSend))
        sendToControllers(currentLine());
    return true;
}

// Returns true after a notice when there is nothing to act on or the code is fixed; the check uses
// the padded code, so "1" counts as "01".
bool TCodedRows::refuseFixedOrEmpty(const QString& code, const QString& fixedText)
{
    if (table().isEmpty() || code.trimmed().isEmpty()) {
        m_boxes.notice(Title, m_texts.noRecord);
        return true;
    }
    const QString c = normalCode(code);
    if (c == u"00" || c == u"01") {
        m_boxes.notice(Title, fixedText);
        return true;
    }
    return false;
}

bool TCodedRows::findForChange(const QString& codeText)
{
    if (refuseFixedOrEmpty(codeText, m_texts.fixedChange))
        return false;
    if (!table().findKey({normalCode(codeText)})) {
        m_boxes.notice(Title, m_texts.noRecord);
        return false;
    }
    return true;
}

bool TCodedRows::modifyRow(const QString& codeText, const Write& write)
{
    if (!findForChange(codeText))
        return false;
    db::Table& t = table();
    t.edit();
    write(t);
    t.post();
    if (m_boxes.ask(Title, m_texts.updateSend))
        sendToControllers(currentLine());
    return true;
}

bool TCodedRows::removeRow(const QString& codeText)
{
    if (refuseFixedOrEmpty(codeText, m_texts.fixedDelete))
        return false;
    const QString code = normalCode(codeText);
    db::Table& t = table();
    if (!t.findKey({code})) {
        m_boxes.notice(Title, m_texts.noRecord);
        return false;
    }
    if (!m_boxes.ask(Title, m_texts.confirmDelete))
        return false;
    // The row is gone before removed() and deleteLine run, so both get only the code text; the
    // delete line is sent without asking, unlike after add and change.
    t.remove();
    removed(code);
    sendToControllers(deleteLine(code));
    return true;
}

void TCodedRows::sendToControllers(const QString& line)
{
    sendToEveryController(m_module, m_boxes, Title, m_send, m_sendOp, line);
}

}  // namespace gv::config
