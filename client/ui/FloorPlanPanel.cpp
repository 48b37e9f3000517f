/*
 * Builds the main window's floor plan page on floorplan::FloorPlanPage. The combo box and the four
 * step buttons ask the page to change map, and redraw then shows the page's current row, its
 * picture and its door points. placePoints positions one icon and one caption per point slot and
 * asks the page which slots should blink; the timer then flips those icons between the normal and
 * the alarm frame. m_filling keeps the page's own changes to the combo box from loading a map
 * again. A double-click on a point emits pointActivated with the door name.
 */
#include "client/ui/FloorPlanPanel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace gv::client {

namespace {

// The door icon's two frames: normal and alarm.
QPixmap doorFrame(int frame)
{
    // Frame 0 draws a green body and any other value a red one. The yellow dot is drawn in both
    // frames.
    QPixmap pm(floorplan::IconSize, floorplan::IconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(frame == 0 ? QColor(0, 160, 0) : QColor(230, 0, 0));
    p.drawRect(2, 1, 11, 14);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(10, 8), 1, 1);
    return pm;
}

} // namespace

FloorPlanPanel::FloorPlanPanel(floorplan::FloorPlanPage& page, QWidget* parent) :
    QWidget(parent),
    m_page(page),
    m_mapIdLabel(new QLabel(QStringLiteral("Map ID"), this)),
    m_maps(new QComboBox(this)),
    m_description(new QLabel(this)),
    m_scroll(new QScrollArea(this)),
    m_plan(new QLabel)
{
    auto* top = new QHBoxLayout;
    top->addWidget(m_mapIdLabel);
    top->addWidget(m_maps);
    using Step = floorplan::FloorPlanPage::Step;
    // Each button is stored in m_nav at its Step value, the index navigator() reads. A step the
    // page refuses leaves the plan as it is.
    const std::pair<Step, const char*> steps[]
        = { { Step::First, "|<" }, { Step::Prior, "<" }, { Step::Next, ">" }, { Step::Last, ">|" } };
    for (const auto& entry : steps) {
        const Step step = entry.first;
        auto* b = new QToolButton(this);
        b->setText(QLatin1String(entry.second));
        connect(b, &QToolButton::clicked, this, [this, step] {
            if (m_page.step(step))
                redraw();
        });
        m_nav[std::size_t(step)] = b;
        top->addWidget(b);
    }
    top->addWidget(m_description, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_scroll, 1);
    m_plan->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_plan);
    // Icons start on frame 0 and hidden. Captions are yellow on blue, with auto-fill so the blue
    // is painted.
    for (int i = 0; i < floorplan::PointCount; ++i) {
        m_icons[i] = new QLabel(m_plan);
        m_icons[i]->setPixmap(doorFrame(0));
        m_icons[i]->setFixedSize(floorplan::IconSize, floorplan::IconSize);
        m_icons[i]->hide();
        m_icons[i]->installEventFilter(this);
        m_labels[i] = new QLabel(m_plan);
        m_labels[i]->installEventFilter(this);
        QPalette pal = m_labels[i]->palette();
        pal.setColor(QPalette::WindowText, Qt::yellow);
        pal.setColor(QPalette::Window, Qt::blue);
        m_labels[i]->setPalette(pal);
        m_labels[i]->setAutoFillBackground(true);
        m_labels[i]->hide();
    }
    // The timer is started and stopped only by placePoints.
    m_blink.setInterval(BlinkMs);
    connect(&m_blink, &QTimer::timeout, this, &FloorPlanPanel::blinkTick);
    // Skips the text changes made by refreshMaps and redraw while m_filling is set, and the empty
    // text of a cleared list.
    connect(m_maps, &QComboBox::currentTextChanged, this, [this](const QString& id) {
        if (!m_filling && !id.isEmpty())
            showMap(id);
    });
}

// Sets the "Map ID" caption through the new translation and redraws, so "No Map Installed" uses it
// too.
void FloorPlanPanel::setTranslator(TextTranslator translate)
{
    m_translate = std::move(translate);
    m_mapIdLabel->setText(tr(QStringLiteral("Map ID")));
    redraw();
}

// The items come from the page. Text changes while filling are suppressed, and redraw then shows
// whatever the page has as current.
void FloorPlanPanel::refreshMaps()
{
    m_filling = true;
    m_maps->clear();
    m_maps->addItems(m_page.refreshMapList());
    m_filling = false;
    redraw();
}

void FloorPlanPanel::showMap(const QString& id)
{
    m_page.showMap(id);
    redraw();
}

void FloorPlanPanel::alarmAt(const QString& doorName)
{
    // catchUp sits first in the || so it runs even when alarmAt already changed the plan.
    bool moved = m_page.alarmAt(doorName);
    // An alarm that came while this plan was loaded.
    moved = m_page.catchUp() || moved;
    if (moved)
        redraw();
    else
        placePoints(); // the shown plan may hold the door
}

// The combo text is set under m_filling, so it does not call showMap again. A null picture shows
// the translated "No Map Installed" text instead of a pixmap.
void FloorPlanPanel::redraw()
{
    const auto& row = m_page.current();
    m_filling = true;
    if (row)
        m_maps->setCurrentText(row->id);
    m_filling = false;
    m_description->setText(row ? row->description.trimmed() : QString());
    const QImage& image = m_page.picture().image;
    if (image.isNull()) {
        m_plan->setPixmap(QPixmap());
        m_plan->setText(tr(QStringLiteral("No Map Installed")));
        m_plan->adjustSize();
    } else {
        m_plan->setText(QString());
        m_plan->setPixmap(QPixmap::fromImage(image));
        m_plan->resize(image.size());
    }
    placePoints();
}

// Every shown point is reset to frame 0, so blinking restarts from the normal frame after each
// redraw. The page returns the slots to blink, using the door-in-alarm function, and the timer
// runs only while that list is not empty.
void FloorPlanPanel::placePoints()
{
    const auto& row = m_page.current();
    const bool shown = row && !m_page.picture().image.isNull();
    for (int i = 0; i < floorplan::PointCount; ++i) {
        const floorplan::MapPoint* p = shown ? &row->points.points[i] : nullptr;
        if (!p || p->isFree()) {
            m_icons[i]->hide();
            m_labels[i]->hide();
            continue;
        }
        m_frames[i] = 0;
        m_icons[i]->setPixmap(doorFrame(0));
        m_icons[i]->move(p->x, p->y);
        m_icons[i]->show();
        m_labels[i]->setText(QLatin1Char(' ') + p->name.trimmed() + QLatin1Char(' '));
        m_labels[i]->adjustSize();
        m_labels[i]->move(p->x - m_labels[i]->width() / 2 + 8, p->y + floorplan::IconSize);
        m_labels[i]->show();
    }
    m_blinking = m_page.blinkingPoints(m_inAlarm);
    if (m_blinking.empty())
        m_blink.stop();
    else if (!m_blink.isActive())
        m_blink.start();
}

// Acts only while a map is current, on a double-click of a point's icon or caption, and emits that
// point's trimmed name. All other events go to QWidget.
bool FloorPlanPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_page.current()) {
        for (int i = 0; i < floorplan::PointCount; ++i) {
            if (watched == m_icons[i] || watched == m_labels[i]) {
                Q_EMIT pointActivated(m_page.current()->points.points[i].name.trimmed());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each tick flips blinking slots between 0 and 1. Other slots stay on frame 0.
void FloorPlanPanel::blinkTick()
{
    for (int i : m_blinking) {
        m_frames[i] = 1 - m_frames[i];
        m_icons[i]->setPixmap(doorFrame(m_frames[i]));
    }
}

} // namespace gv::client
