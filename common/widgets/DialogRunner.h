#pragma once

#include <functional>

class QDialog;

namespace gv::ui {

// Runs a modal dialog and returns its result. Windows open their dialogs
// through the runner they were given, so that tests can fill the dialogs in
// instead of waiting for an operator.
class IDialogRunner {
public:
    virtual ~IDialogRunner() = default;
    virtual int run(QDialog& dialog) = 0;
};

// QDialog::exec.
class ExecDialogRunner final : public IDialogRunner {
public:
    int run(QDialog& dialog) override;
};

// The program's default: one ExecDialogRunner.
IDialogRunner& execDialogRunner();

// Hands each dialog to a function.
class FunctionDialogRunner final : public IDialogRunner {
public:
    using Run = std::function<int(QDialog&)>;
    explicit FunctionDialogRunner(Run run) : m_run(std::move(run)) {}
    int run(QDialog& dialog) override { return m_run(dialog); }

private:
    Run m_run;
};

}  // namespace gv::ui
