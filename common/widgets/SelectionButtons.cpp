/*
 * Builds a dialog's button row: a default prepare button, result buttons that start disabled, and
 * a closing button wired to reject the dialog.
 */
#include "common/widgets/SelectionButtons.h"

#include <QDialog>
#include <QPushButton>

namespace gv::ui {

SelectionButtons::SelectionButtons(QDialog* dialog, const QString& prepareCaption, const QStringList& resultCaptions,
                                   const QString& closeCaption)
    : QDialogButtonBox(dialog)
{
    m_prepare = addButton(prepareCaption, ActionRole);
    for (const QString& caption : resultCaptions)
        m_results.push_back(addButton(caption, ActionRole));
    // An empty caption uses the standard Close button, which carries the reject role.
    m_close = closeCaption.isEmpty() ? addButton(Close) : addButton(closeCaption, RejectRole);
    m_prepare->setDefault(true);
    setPrepared(false);
    connect(this, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void SelectionButtons::setPrepared(bool prepared)
{
    for (QPushButton* b : m_results)
        b->setEnabled(prepared);
}

}  // namespace gv::ui
