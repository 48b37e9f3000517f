/*
 * Shows one report document page by page in a scrollable area, with a button bar for paging, zoom,
 * printing, saving and PDF export. A PreviewNavigator holds the current page and zoom; each action
 * changes it and then calls refresh, which recomputes button states, the page counter and the
 * rendered page image. Operations that can throw run through guarded, so errors reach the operator
 * through the context's error box and the window stays usable. If the navigator itself could not
 * be built, refresh leaves the window empty with paging disabled.
 */
#include "reports/widgets/ReportPreviewWindow.h"

#include "reports/ReportFile.h"
#include "reports/ReportPdf.h"
#include "reports/widgets/ReportPrinting.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace gv::reports {

ReportPreviewWindow::ReportPreviewWindow(std::unique_ptr<ReportDocument> document, ui::WindowContext context,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document)), m_context(std::move(context))
{
    // Every visible text, the window title included, passes through the document's own
    // translation.
    const auto tr = [this](const QString& text) { return m_document->translate(text); };
    setWindowTitle(tr(Caption) + QStringLiteral(" - ") + tr(m_document->report().title));

    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, std::function<void()> fn) {
        auto* b = new QPushButton(tr(text), this);
        // autoDefault is off so that pressing Enter in the window does not fire a button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(fn));
        bar->addWidget(b);
        return b;
    };
    // The paging buttons are kept as members because refresh enables and disables them; the action
    // buttons are not kept.
    m_first = button(QStringLiteral("First"), [this] { firstPage(); });
    m_previous = button(QStringLiteral("Previous"), [this] { previousPage(); });
    m_counter = new QLabel(this);
    m_counter->setMinimumWidth(110);
    m_counter->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_counter);
    m_next = button(QStringLiteral("Next"), [this] { nextPage(); });
    m_last = button(QStringLiteral("Last"), [this] { lastPage(); });
    m_zoom = new QComboBox(this);
    // Combo entries follow zoomChoices order, so an item index converts straight to a Zoom value.
    for (const QString& choice : PreviewNavigator::zoomChoices())
        m_zoom->addItem(tr(choice));
    bar->addWidget(m_zoom);
    bar->addStretch();
    button(QStringLiteral("Print"), [this] { print(); });
    button(QStringLiteral("Save"), [this] { save(); });
    button(QStringLiteral("Export PDF"), [this] { exportPdf(); });
    button(QStringLiteral("Close"), [this] { close(); });

    m_page = new QLabel(this);
    m_page->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The filter watches the viewport's resizes so the fitting zooms can re-render.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(900, 1000);

    // Built inside guarded because constructing the navigator can throw; on failure m_navigator
    // stays null and the window shows nothing.
    guarded([this] { m_navigator = std::make_unique<PreviewNavigator>(*m_document); });
    // Connected only after the combo is filled, so adding the first item does not call setZoom
    // early.
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(PreviewNavigator::Zoom(index)); });
    refresh();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

void ReportPreviewWindow::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        m_context.error(QString::fromStdString(e.what()));
    }
}

QString ReportPreviewWindow::pageText() const
{
    return m_counter->text();
}

QSize ReportPreviewWindow::pageImageSize() const
{
    return m_page->pixmap().size();
}

void ReportPreviewWindow::refresh()
{
    // Each navigator call below sits behind ready, and && short-circuits, so a null navigator is
    // never dereferenced.
    const bool ready = m_navigator != nullptr;
    m_first->setEnabled(ready && m_navigator->canGoBack());
    m_previous->setEnabled(ready && m_navigator->canGoBack());
    m_next->setEnabled(ready && m_navigator->canGoForward());
    // Last stays enabled while the document reports itself incomplete, even when no further page
    // is known yet.
    m_last->setEnabled(ready && (m_navigator->canGoForward() || !m_document->complete()));
    if (!ready) {
        m_counter->clear();
        m_page->clear();
        return;
    }
    m_counter->setText(m_navigator->pageText(m_document->translate(QStringLiteral("Page")),
                                             m_document->translate(QStringLiteral("of"))));
    // Falls back to 96 dpi when the window is not yet on a screen.
    const double screenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    guarded([&] {
        // Records the viewport size this image was rendered for, so eventFilter can skip resizes
        // that leave it unchanged.
        m_renderedFor = m_scroll->viewport()->size();
        // The navigator turns the zoom, the viewport size and the screen dpi into the render
        // resolution.
        const double dpi = m_navigator->dotsPerInch(m_renderedFor, screenDpi);
        m_page->setPixmap(QPixmap::fromImage(m_document->renderPage(m_navigator->current(), dpi)));
    });
}

bool ReportPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The fitting zooms follow the size of the page area.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_navigator
        && (m_navigator->zoom() == PreviewNavigator::Zoom::FitWidth
            || m_navigator->zoom() == PreviewNavigator::Zoom::FitPage)) {
        const QSize now = m_scroll->viewport()->size();
        if (now != m_renderedFor)
            refresh();
    }
    // The event is always passed on and never consumed here.
    return QWidget::eventFilter(watched, event);
}

void ReportPreviewWindow::firstPage()
{
    if (m_navigator)
        guarded([this] { m_navigator->first(); });
    refresh();
}

void ReportPreviewWindow::previousPage()
{
    if (m_navigator)
        guarded([this] { m_navigator->previous(); });
    refresh();
}

void ReportPreviewWindow::nextPage()
{
    if (m_navigator)
        guarded([this] { m_navigator->next(); });
    refresh();
}

void ReportPreviewWindow::lastPage()
{
    if (m_navigator)
        guarded([this] { m_navigator->last(); });
    refresh();
}

void ReportPreviewWindow::setZoom(PreviewNavigator::Zoom zoom)
{
    if (!m_navigator)
        return;
    m_navigator->setZoom(zoom);
    // The combo is synced under a signal blocker, so changing its index does not re-enter setZoom
    // through currentIndexChanged.
    if (m_zoom->currentIndex() != int(zoom)) {
        const QSignalBlocker block(m_zoom);
        m_zoom->setCurrentIndex(int(zoom));
    }
    refresh();
}

QString ReportPreviewWindow::chooseFile(const QString& caption, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(this, m_document->translate(caption), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog gives an empty path, which save and exportPdf treat as doing nothing.
    if (m_context.exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ReportPreviewWindow::print()
{
    guarded([this] {
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(*m_document, printer);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(m_document->translate(QStringLiteral("Print")));
        // The page range offered runs from 1 to the document's page count.
        dialog.setMinMax(1, m_document->pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        if (m_context.exec(dialog) != QDialog::Accepted)
            return;
        // Printing happens only after the dialog is accepted, using the printer settings as the
        // dialog left them.
        printReport(*m_document, printer);
    });
    // Refreshing after the action keeps the buttons and the page in step with the document,
    // whether the action succeeded or failed.
    refresh();
}

void ReportPreviewWindow::save()
{
    guarded([this] {
        const QString path = chooseFile(QStringLiteral("Save Report"), ReportFile::Filter, ReportFile::Suffix);
        if (!path.isEmpty())
            saveReport(*m_document, path);
    });
    refresh();
}

void ReportPreviewWindow::exportPdf()
{
    guarded([this] {
        const QString path = chooseFile(QStringLiteral("Export PDF"), QStringLiteral("PDF files (*.pdf)"),
                                        QStringLiteral("pdf"));
        if (!path.isEmpty())
            reports::exportPdf(*m_document, path);
    });
    refresh();
}

}  // namespace gv::reports
