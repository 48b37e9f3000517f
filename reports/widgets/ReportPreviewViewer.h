#pragma once

#include "common/MessageBoxes.h"
#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"
#include "reports/widgets/ReportPreviewWindow.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace gv::reports {

// The programs' report viewer: each report opens its own preview window,
// freed when closed; modal when a modal window asked for it. Fixed texts
// and captions pass through the translator.
class ReportPreviewViewer final : public IReportViewer {
public:
    ReportPreviewViewer(QWidget* parent, ui::WindowContext context, TextTranslator translator = {});

    void preview(Report report) override;
    // The window of the last preview, while it is open.
    ReportPreviewWindow* lastWindow() const { return m_last; }

private:
    QWidget* m_parent;
    ui::WindowContext m_context;
    TextTranslator m_translator;
    QPointer<ReportPreviewWindow> m_last;
};

// "Open Saved Report": the saved file in a preview window (shown, freed when
// closed), printed as it was saved. A file that cannot be read shows the
// error box and gives no window; an empty path (a cancelled choice) does nothing.
ReportPreviewWindow* openSavedReport(QWidget* parent, const ui::WindowContext& context, const QString& path);

// Asks for a saved-report file through the context's dialog runner; empty when cancelled.
QString chooseSavedReport(QWidget* parent, const ui::WindowContext& context);

}  // namespace gv::reports
