#pragma once

#include "common/widgets/WindowContext.h"
#include "reports/PreviewNavigator.h"
#include "reports/ReportDocument.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace gv::reports {

// The print preview of one report: the page at a zoom, paging, Print, Save
// (the saved-report file), Export PDF and Close. Further pages are laid out
// as the operator pages forward. Dialogs go through the context's runner;
// failures show the error box.
class ReportPreviewWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Print Preview");

    ReportPreviewWindow(std::unique_ptr<ReportDocument> document, ui::WindowContext context,
                        QWidget* parent = nullptr);
    ~ReportPreviewWindow() override;

    ReportDocument& document() { return *m_document; }
    const PreviewNavigator& navigator() const { return *m_navigator; }
    QString pageText() const;
    // The picture of the page as shown.
    QSize pageImageSize() const;

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void setZoom(PreviewNavigator::Zoom zoom);
    void print();
    void save();
    void exportPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& action);
    void refresh();
    QString chooseFile(const QString& caption, const QString& filter, const QString& suffix);

    std::unique_ptr<ReportDocument> m_document;
    std::unique_ptr<PreviewNavigator> m_navigator;
    ui::WindowContext m_context;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_page = nullptr;
    QLabel* m_counter = nullptr;
    QComboBox* m_zoom = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QSize m_renderedFor;  // the page area the shown picture was made for
};

}  // namespace gv::reports
