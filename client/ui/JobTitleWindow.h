/*
 * A TagListWindow over a TJobTitles rule object built for the module with the UI's message boxes.
 */
#pragma once

#include "client/ui/TagListWindow.h"
#include "config/JobTitles.h"

namespace gv::client {

// "View Job Title List".
class JobTitleWindow : public TagListWindow {
public:
    JobTitleWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr)
        : TagListWindow(module, std::make_unique<config::TJobTitles>(module, ui.boxes()), ui, parent)
    {
    }
};

}  // namespace gv::client
