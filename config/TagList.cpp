/*
 * Implements a name-and-description list over whichever client table the constructor is given,
 * taking every caption and message from TagListTexts. The name is the key: add cuts it and checks
 * it, while modify rewrites only T_DESC, so a name never changes once added. modify and remove
 * first refuse an empty table through hasRows; remove can use its own empty-list text.
 */
#include "config/TagList.h"

#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"

namespace gv::config {

TTagList::TTagList(client::TGardovaDB& module, IMessageBoxes& boxes, client::ClientTable table, TagListTexts texts)
    : m_module(module), m_boxes(boxes), m_table(table), m_texts(std::move(texts))
{
}

// Shows the given text, and returns false, only when the table has no rows.
bool TTagList::hasRows(const QString& noRecordText)
{
    if (!m_module.table(m_table).isEmpty())
        return true;
    m_boxes.error(m_texts.title, noRecordText);
    return false;
}

bool TTagList::add(const QString& name, const QString& description)
{
    // Looked up as it will be stored: cut to the column.
    const QString key = name.trimmed().left(NameWidth).trimmed();
    if (key.isEmpty()) {
        m_boxes.error(m_texts.title, m_texts.blankNameText);
        return false;
    }
    db::Table& t = m_module.table(m_table);
    if (t.findKey({key})) {
        // The message reads, for example, "[SALES ] already exist in the list!".
        m_boxes.error(m_texts.title, u'[' + key + QStringLiteral(" ] ") + ExistText);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), key);
    // The description is cut to 30 characters but stored untrimmed; description() trims it on
    // reading.
    t.setFieldText(QStringLiteral("T_DESC"), description.left(DescriptionWidth));
    t.post();
    return true;
}

bool TTagList::mayModify()
{
    return hasRows(m_texts.noRecordText);
}

bool TTagList::modify(const QString& name, const QString& description)
{
    if (!hasRows(m_texts.noRecordText))
        return false;
    db::Table& t = m_module.table(m_table);
    // An unknown name returns false without a message.
    if (!t.findKey({name.trimmed()}))
        return false;
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), description.left(DescriptionWidth));
    t.post();
    return true;
}

bool TTagList::remove(const QString& name)
{
    // With no delete text set, the modify text is used.
    if (!hasRows(m_noRecordDeleteText.isEmpty() ? m_texts.noRecordText : m_noRecordDeleteText))
        return false;
    db::Table& t = m_module.table(m_table);
    if (!t.findKey({name.trimmed()}))
        return false;
    if (!m_boxes.ask(m_texts.title, m_texts.confirmDeleteText))
        return false;
    t.remove();
    return true;
}

std::optional<QString> TTagList::description(const QString& name)
{
    db::Table& t = m_module.table(m_table);
    if (!t.findKey({name.trimmed()}))
        return std::nullopt;
    return t.fieldText(QStringLiteral("T_DESC")).trimmed();
}

}  // namespace gv::config
