#pragma once

#include <functional>

class QDialog;

namespace gv::ui {

// Runs a modal dialog and returns its result. Every window of the server
// opens its dialogs through here, so that tests can fill them in instead of
// waiting for an operator.
using DialogRunner = std::function<int(QDialog&)>;

int execDialog(QDialog& dialog);
// An empty runner restores QDialog::exec.
void setDialogRunner(DialogRunner runner);

}  // namespace gv::ui
