#pragma once

#include "client/ClientTables.h"

#include <QString>

#include <optional>

namespace gv {
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// The texts that tell one name-and-description list from another.
struct TagListTexts {
    QString title;
    QString blankNameText;
    QString noRecordText;
    QString confirmDeleteText;
    QString addCaption;
    QString editCaption;
};

// A list of names with a description (CDEPART, CJOB): names are unique and
// stay as they are once added; only the description changes.
class TTagList {
public:
    static inline const QString ExistText = QStringLiteral("already exist in the list!");
    static constexpr int NameWidth = 12;
    static constexpr int DescriptionWidth = 30;

    TTagList(client::TGardovaDB& module, IMessageBoxes& boxes, client::ClientTable table, TagListTexts texts);

    const TagListTexts& texts() const { return m_texts; }
    // What Delete shows on an empty list when it differs from Modify's text.
    void setNoRecordDeleteText(QString text) { m_noRecordDeleteText = std::move(text); }
    client::ClientTable table() const { return m_table; }

    // Each returns false after showing why when the change is refused.
    bool add(const QString& name, const QString& description);
    bool mayModify();  // refused on an empty list
    bool modify(const QString& name, const QString& description);
    bool remove(const QString& name);  // asks first
    std::optional<QString> description(const QString& name);

private:
    bool hasRows(const QString& noRecordText);

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    client::ClientTable m_table;
    TagListTexts m_texts;
    QString m_noRecordDeleteText;
};

}  // namespace gv::config
