/*
 * Applies the shared name-and-description rules of TTagList to the Job table, giving only the
 * job-title captions and messages.
 */
#pragma once

#include "config/TagList.h"

namespace gv::config {

// "View Job Title List" (CJOB through JobTable).
class TJobTitles : public TTagList {
public:
    static TagListTexts listTexts()
    {
        // The order must follow TagListTexts: title, blank name, no record, confirm delete, add
        // caption, edit caption.
        return {QStringLiteral("View Job Title List"),
                QStringLiteral("Can not leave blank in the Job Name field!"),
                QStringLiteral("No record found in the Job Title List!"),
                QStringLiteral("Confirm delete this Job Title record?"),
                QStringLiteral("Add to Job Title List"),
                QStringLiteral("Edit Job Title List")};
    }
    TJobTitles(client::TGardovaDB& module, IMessageBoxes& boxes)
        : TTagList(module, boxes, client::ClientTable::Job, listTexts())
    {
    }
};

}  // namespace gv::config
