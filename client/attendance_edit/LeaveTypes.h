/*
 * Configures the generic tag list for leave types, passing its dialog and message texts to
 * TTagList and replacing the text shown when a delete finds no record.
 */
#pragma once

#include "config/TagList.h"

namespace gv::client::attendance_edit {

// "Leave Type List" (CLTYPECS through LeaveTypeTable).
class TLeaveTypes : public config::TTagList {
public:
    static config::TagListTexts listTexts()
    {
        return {QStringLiteral("Leave Type List"),
                QStringLiteral("Can not leave blank in the LeaveType Name field!"),
                QStringLiteral("No record found in the LeaveTypement List!"),
                QStringLiteral("Confirm delete this record?"),
                QStringLiteral("Add to LeaveTypement List"),
                QStringLiteral("Edit LeaveTypement List")};
    }
    TLeaveTypes(TGardovaDB& module, IMessageBoxes& boxes)
        : TTagList(module, boxes, ClientTable::LeaveType, listTexts())
    {
        // Overrides only the delete case; the other refusals keep the texts from listTexts.
        setNoRecordDeleteText(QStringLiteral("No record found in the Leave List!"));
    }
};

}  // namespace gv::client::attendance_edit
