#pragma once

#include "archive/CompressRunner.h"

class QWidget;

namespace gv::ui {
class IDialogRunner;
}

namespace gv::archive {

// Runs each step in a "Compress/Expand" window (TCompressForm) through the
// dialog runner; the step completed when the window's Completed flag is set.
class CompressFormRunner final : public ICompressRunner {
public:
    CompressFormRunner(ui::IDialogRunner& dialogs, TZLBArchive::Translator translator = {}, QWidget* parent = nullptr) :
        m_dialogs(dialogs), m_translator(std::move(translator)), m_parent(parent)
    {
    }

    bool run(const CompressJob& job, QString* error) override;

private:
    ui::IDialogRunner& m_dialogs;
    TZLBArchive::Translator m_translator;
    QWidget* m_parent;
};

} // namespace gv::archive
