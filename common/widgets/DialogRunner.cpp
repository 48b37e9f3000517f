/*
 * Runs a dialog in its own modal loop and keeps the program's one default runner.
 */
#include "common/widgets/DialogRunner.h"

#include <QDialog>

namespace gv::ui {

int ExecDialogRunner::run(QDialog& dialog)
{
    return dialog.exec();
}

IDialogRunner& execDialogRunner()
{
    static ExecDialogRunner runner;
    return runner;
}

}  // namespace gv::ui
