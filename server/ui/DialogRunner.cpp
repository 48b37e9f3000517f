/*
 * Keeps one process-wide dialog runner in a function-local static; execDialog uses it when set,
 * otherwise QDialog::exec.
 */
#include "server/ui/DialogRunner.h"

#include <QDialog>

namespace gv::ui {
namespace {
DialogRunner& runner()
{
    static DialogRunner r;
    return r;
}
}  // namespace

int execDialog(QDialog& dialog)
{
    return runner() ? runner()(dialog) : dialog.exec();
}

void setDialogRunner(DialogRunner r)
{
    runner() = std::move(r);
}

}  // namespace gv::ui
