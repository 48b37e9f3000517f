/*
 * Shows the department list by handing TagListWindow a TDepartments rule set built over the same
 * module and message boxes; it adds no behaviour of its own.
 */
#pragma once

#include "client/ui/TagListWindow.h"
#include "config/Departments.h"

namespace gv::client {

// "View Department List".
class DepartmentWindow : public TagListWindow {
public:
    DepartmentWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr)
        : TagListWindow(module, std::make_unique<config::TDepartments>(module, ui.boxes()), ui, parent)
    {
    }
};

}  // namespace gv::client
