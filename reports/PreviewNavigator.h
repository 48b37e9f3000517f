#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace gv::reports {

class ReportDocument;

// The rules of the preview: the page shown, paging (laying out further
// pages only as the operator pages forward), the page counter and the zoom.
class PreviewNavigator {
public:
    enum class Zoom { FitWidth, FitPage, Percent50, Percent75, Percent100, Percent150, Percent200 };

    // Lays out the first page and the one after it (so "Next" knows whether it may).
    explicit PreviewNavigator(ReportDocument& document);

    int current() const { return m_current; }
    bool canGoBack() const { return m_current > 0; }
    bool canGoForward() const;
    void first();
    void previous();
    void next();
    // Lays out every page.
    void last();

    // "Page 2 of 5"; "Page 2 of 3+" while pages remain to be laid out.
    QString pageText(const QString& pageWord = QStringLiteral("Page"), const QString& ofWord = QStringLiteral("of")) const;

    static QStringList zoomChoices();
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom) { m_zoom = zoom; }
    // The resolution that shows the page at the zoom in a viewport of that
    // many pixels on a screen of screenDpi.
    double dotsPerInch(QSize viewport, double screenDpi) const;

private:
    void show(int page);

    ReportDocument& m_document;
    int m_current = 0;
    Zoom m_zoom = Zoom::FitWidth;
};

}  // namespace gv::reports
