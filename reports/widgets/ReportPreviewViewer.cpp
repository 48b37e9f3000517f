/*
 * Opens report preview windows, either for a report just produced, using the viewer's translator,
 * or for a report reloaded from a saved file with no translator. Both paths end in showPreview,
 * which hands a new document to a self-deleting window and makes it application-modal while a
 * modal window is active; the viewer keeps only a guarded pointer to the last window.
 */
#include "reports/widgets/ReportPreviewViewer.h"

#include "reports/ReportFile.h"
#include "reports/widgets/ReportPreviewWindow.h"

#include <QApplication>
#include <QFileDialog>

#include <exception>

namespace gv::reports {

namespace {

// The window owns the document, and WA_DeleteOnClose frees both when the operator closes it, so
// callers must not delete the returned pointer.
ReportPreviewWindow* showPreview(Report report, TextTranslator translator, QWidget* parent,
                                 const ui::WindowContext& context)
{
    auto* window = new ReportPreviewWindow(std::make_unique<ReportDocument>(std::move(report), std::move(translator)),
                                           context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Asked for from a modal window (the report windows are), the preview
    // must be modal too, or the operator could not reach it.
    if (QApplication::activeModalWidget())
        window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

}  // namespace

ReportPreviewViewer::ReportPreviewViewer(QWidget* parent, ui::WindowContext context, TextTranslator translator)
    : m_parent(parent), m_context(std::move(context)), m_translator(std::move(translator))
{
}

void ReportPreviewViewer::preview(Report report)
{
    // m_last is a QPointer, so it becomes null once that window closes and deletes itself.
    m_last = showPreview(std::move(report), m_translator, m_parent, m_context);
}

ReportPreviewWindow* openSavedReport(QWidget* parent, const ui::WindowContext& context, const QString& path)
{
    // An empty path comes from a cancelled chooser and yields no window and no error.
    if (path.isEmpty())
        return nullptr;
    Report report;
    try {
        report = loadReport(path);
    } catch (const std::exception& e) {
        // A read failure is shown through the context's error box, and no window is created.
        context.error(QString::fromStdString(e.what()));
        return nullptr;
    }
    // Printed as saved: the captions are stored translated, the fixed texts with them.
    return showPreview(std::move(report), {}, parent, context);
}

QString chooseSavedReport(QWidget* parent, const ui::WindowContext& context)
{
    // The filter comes from ReportFile so the dialog lists saved-report files; Qt's own dialog is
    // used instead of the native one.
    QFileDialog dialog(parent, QStringLiteral("Open Saved Report"), QString(), ReportFile::Filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Runs through the context's dialog runner; a cancel or an empty selection gives an empty
    // string.
    if (context.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace gv::reports
