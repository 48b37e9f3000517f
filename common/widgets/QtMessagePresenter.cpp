/*
 * Shows message requests as modal auto-closing boxes and plays every sound as the desktop beep.
 */
#include "common/widgets/QtMessagePresenter.h"

#include "common/widgets/AutoCloseMessageBox.h"

#include <QApplication>

namespace gv {

bool QtMessagePresenter::present(const MessageRequest& request)
{
    AutoCloseMessageBox box(request, m_parent);
    box.setTickInterval(m_tickMs);
    const int result = box.exec();
    // Only an accepted Ask box yields true; every other kind returns false even when accepted.
    return request.kind == MessageKind::Ask && result == QDialog::Accepted;
}

void BeepSound::play(const QString&)
{
    QApplication::beep();
}

}  // namespace gv
