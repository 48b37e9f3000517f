/*
 * Department list: a TTagList bound to the Depart table, with its own captions and messages.
 */
#pragma once

#include "config/TagList.h"

namespace gv::config {

// "View Department List" (CDEPART through DepartTable).
class TDepartments : public TTagList {
public:
    // The six texts are positional, so their order here must follow the member order of
    // TagListTexts.
    static TagListTexts listTexts()
    {
        return {QStringLiteral("View Department List"),
                QStringLiteral("Can not leave blank in the Depart Name field!"),
                QStringLiteral("No record found in the Department List!"),
                QStringLiteral("Confirm delete this department record?"),
                QStringLiteral("Add to Department List"),
                QStringLiteral("Edit Department List")};
    }
    TDepartments(client::TGardovaDB& module, IMessageBoxes& boxes)
        : TTagList(module, boxes, client::ClientTable::Depart, listTexts())
    {
    }
};

}  // namespace gv::config
