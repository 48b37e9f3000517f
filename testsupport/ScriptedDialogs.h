#pragma once

#include "common/widgets/DialogRunner.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

namespace gv::test {

// The dialog runner of window tests: each dialog a window opens goes to the
// next scripted step, which fills it in and returns its result; without a
// step the dialog is cancelled. The titles of the dialogs opened are kept.
class ScriptedDialogs final : public ui::IDialogRunner {
public:
    using Step = std::function<int(QDialog&)>;

    int run(QDialog& dialog) override
    {
        opened << dialog.windowTitle();
        if (steps.empty())
            return int(QDialog::Rejected);
        Step s = std::move(steps.front());
        steps.pop_front();
        return s(dialog);
    }

    std::deque<Step> steps;
    QStringList opened;
};

}  // namespace gv::test
