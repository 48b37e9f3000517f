/*
 * Builds the "Configure Floor Plan" dialog and the three dialogs it opens, all on top of
 * floorplan::FloorPlanEditor and MapStore. The map grid's current row drives selectMap on the
 * editor, and drawPlan then paints the editor's picture with one door icon and one caption per
 * point slot, hiding slots that are free. Button actions call the editor and redraw only when it
 * reports a change. refresh rebuilds the grid from the store with m_filling set, so filling the
 * grid does not select maps one by one. Point dragging runs through one event filter installed on
 * the plan, every icon and every caption: a press selects the point, a move drags it and a release
 * stores it.
 */
#include "client/ui/FloorPlanEditorWindow.h"

#include "language/widgets/WindowTranslator.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gv::client {

using namespace floorplan;

namespace {

// Draws the editor's door icon, a green rectangle with a black outline on a transparent IconSize
// square. A new pixmap is drawn on each call, once per point slot in the constructor.
QPixmap doorIcon()
{
    QPixmap pm(IconSize, IconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 160, 0));
    p.drawRect(2, 1, 11, 14);
    return pm;
}

// Yellow text on blue, or on red for the selected point. Auto-fill is needed, otherwise the Window
// colour is never painted behind the caption text.
void colourLabel(QLabel* label, bool selected)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::yellow);
    pal.setColor(QPalette::Window, selected ? Qt::red : Qt::blue);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

// Captions that show data are left alone by window translation.
void keepCaption(QWidget* w)
{
    w->setProperty(lang::TagProperty, lang::NoTranslationTag);
}

// Ok accepts and Cancel rejects the given dialog. The box is parented to that dialog, so the
// caller only has to add it to a layout.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

} // namespace

// ---------------------------------------------------------------- dialogs

MapRecordDialog::MapRecordDialog(
    const QString& title, const QString& id, const QString& description, bool idEnabled, QWidget* parent) :
    QDialog(parent), m_id(new QLineEdit(id, this)), m_desc(new QLineEdit(description, this))
{
    setWindowTitle(title);
    m_id->setObjectName(QStringLiteral("TagName"));
    // Tag Name takes at most 12 characters and Description at most 35. The id field is disabled
    // when updating, so an existing record's key cannot be edited here.
    m_id->setMaxLength(12);
    m_id->setEnabled(idEnabled);
    m_desc->setObjectName(QStringLiteral("Description"));
    m_desc->setMaxLength(35);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Tag Name"), m_id);
    form->addRow(QStringLiteral("Description"), m_desc);
    form->addRow(okCancel(this));
}

// One row per door and five columns. A row with fewer than five fields leaves its trailing cells
// without items, and fields beyond the fifth are dropped.
SelectDoorDialog::SelectDoorDialog(const QList<QStringList>& doors, QWidget* parent) :
    QDialog(parent), m_grid(new QTableWidget(int(doors.size()), 5, this))
{
    setWindowTitle(QStringLiteral("Select Door"));
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("Door Name"), QStringLiteral("Description"),
        QStringLiteral("Bus No"), QStringLiteral("Controller Addr"), QStringLiteral("Door No") });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < doors.size(); ++r)
        for (int c = 0; c < 5 && c < doors[r].size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(doors[r][c]));
    // Preselecting row 0 means OK without a click still returns a door. With no doors there is no
    // current row, and chosen() returns an empty string.
    if (!doors.isEmpty())
        m_grid->selectRow(0);
    // A double-click makes that row current before it accepts, so chosen() returns the clicked
    // door.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(okCancel(this));
    resize(560, 320);
}

// Returns the Door Name column of the current row. It is empty when no row is current or the cell
// has no item.
QString SelectDoorDialog::chosen() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && m_grid->item(row, 0) ? m_grid->item(row, 0)->text() : QString();
}

// m_picture has no parent until the scroll area takes it below. m_frameMark is a child of the
// picture, so its geometry is in picture coordinates, the same coordinates as m_frame.
GetPlanFileDialog::GetPlanFileDialog(const QImage& current, const ui::WindowContext& ui, QWidget* parent) :
    QDialog(parent),
    m_ui(ui),
    m_image(current),
    m_picture(new QLabel),
    m_frameMark(new QLabel(m_picture)),
    m_size(new QLabel(this)),
    m_browse(new QPushButton(QStringLiteral("Browse .."), this))
{
    setWindowTitle(QStringLiteral("Get Floor Plan File"));
    keepCaption(m_size);
    m_frameMark->setStyleSheet(QStringLiteral("border: 2px dotted black; background: transparent;"));
    // The filter on the frame mark is what lets the user drag the frame over the bitmap.
    m_frameMark->installEventFilter(this);
    m_browse->setObjectName(QStringLiteral("Browse"));
    connect(m_browse, &QPushButton::clicked, this, &GetPlanFileDialog::browse);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_picture);
    auto* top = new QHBoxLayout;
    top->addWidget(m_browse);
    top->addWidget(m_size, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    layout->addWidget(okCancel(this));
    resize(900, 600);
    // The dialog opens on the picture it was given, with the frame at the top left.
    showPicture();
}

// The file dialog runs through the window context's exec, like the other dialogs here. Cancelling
// or selecting nothing keeps the current image. A file QImage cannot load shows an error with the
// path in native separators and also keeps the previous image.
void GetPlanFileDialog::browse()
{
    QFileDialog files(this, windowTitle(), QString(), QStringLiteral("BMP Files (*.BMP *.bmp)"));
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    if (m_ui.exec(files) != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    const QString path = files.selectedFiles().constFirst();
    if (!loadFile(path))
        m_ui.error(QStringLiteral("Unable to open file (%1)").arg(QDir::toNativeSeparators(path)));
}

// Loads into a local image first, so a failed load leaves m_image and the shown frame as they
// were.
bool GetPlanFileDialog::loadFile(const QString& path)
{
    QImage image;
    if (!image.load(path))
        return false;
    m_image = image;
    showPicture();
    return true;
}

// Every new image puts the frame back at the top left. The frame mark is hidden for a null image,
// so there is nothing to drag over an empty picture.
void GetPlanFileDialog::showPicture()
{
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_picture->resize(m_image.size());
    m_size->setText(pictureSizeText(m_image.size()));
    moveFrame(QPoint(0, 0));
    m_frameMark->setVisible(!m_image.isNull());
}

// pickFrameAt derives the frame rectangle from the requested corner and the image size. The mark
// is set to exactly m_frame, so the outline shown is the part picked() cuts.
void GetPlanFileDialog::moveFrame(QPoint topLeft)
{
    m_frame = pickFrameAt(topLeft, m_image.size());
    m_frameMark->setGeometry(m_frame);
}

QImage GetPlanFileDialog::picked() const
{
    return pickedPart(m_image, m_frame);
}

// A press records where inside the mark the mouse grabbed it. A move maps the pointer into picture
// coordinates and subtracts that offset, so the frame stays under the pointer. For example, a grab
// at (10,5) with the pointer at (110,55) on the picture gives a corner of (100,50). The mark has
// no mouse tracking, so it gets moves only while a button is held.
bool GetPlanFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frameMark) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_grab = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = m_frameMark->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint());
            moveFrame(at - m_grab);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- window

FloorPlanEditorWindow::FloorPlanEditorWindow(
    FloorPlanEditor& editor, MapStore& store, IServerClock& clock, const ui::WindowContext& ui, QWidget* parent) :
    QDialog(parent),
    m_editor(editor),
    m_store(store),
    m_clock(clock),
    m_ui(ui),
    m_maps(new QTableWidget(0, 2, this)),
    m_scroll(new QScrollArea(this)),
    m_plan(new QLabel),
    m_position(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Configure Floor Plan"));
    m_maps->setHorizontalHeaderLabels({ QStringLiteral("Map ID"), QStringLiteral("Description") });
    m_maps->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_maps->setSelectionMode(QAbstractItemView::SingleSelection);
    m_maps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_maps->horizontalHeader()->setStretchLastSection(true);
    // currentCellChanged fires repeatedly while refresh refills the grid. m_filling suppresses it
    // there, and refresh calls showSelected itself once at the end.
    connect(m_maps, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            showSelected();
    });
    // A plain click clears the point selection and redraws, even when the clicked row was already
    // current.
    connect(m_maps, &QTableWidget::cellClicked, this, [this] {
        m_editor.selectPoint(-1);
        drawPlan();
    });
    connect(m_maps, &QTableWidget::cellDoubleClicked, this, [this] { modifyMapRecord(); });

    // Mouse tracking on the plan lets the position label follow the pointer with no button held.
    // Icons and captions pass their moves through the same filter.
    m_plan->setMouseTracking(true);
    m_plan->installEventFilter(this);
    m_scroll->setWidget(m_plan);
    // Icons and captions are children of the plan label, so their positions are plan coordinates.
    // They start hidden, and drawPlan shows only the used slots.
    for (int i = 0; i < PointCount; ++i) {
        m_icons[i] = new QLabel(m_plan);
        m_icons[i]->setPixmap(doorIcon());
        m_icons[i]->setFixedSize(IconSize, IconSize);
        m_icons[i]->installEventFilter(this);
        m_icons[i]->hide();
        m_labels[i] = new QLabel(m_plan);
        keepCaption(m_labels[i]);
        m_labels[i]->installEventFilter(this);
        m_labels[i]->hide();
    }
    keepCaption(m_position);

    auto* buttons = new QVBoxLayout;
    // Each caption, ampersand included, is also the key that button() looks up in m_buttons.
    const std::pair<const char*, void (FloorPlanEditorWindow::*)()> actions[] = {
        { "Add New &Floor Plan Record", &FloorPlanEditorWindow::addMapRecord },
        { "&Modify Floor Plan Record", &FloorPlanEditorWindow::modifyMapRecord },
        { "&Delete This Floor Plan Record", &FloorPlanEditorWindow::deleteMapRecord },
        { "&Get Floor Plan File", &FloorPlanEditorWindow::getPlanFile },
        { "Add Door Point To This Floor Plan", &FloorPlanEditorWindow::addDoorPoint },
        { "Delete P&oint From the Floor Plan", &FloorPlanEditorWindow::deletePoint },
        { "&Save This Floor Plan", &FloorPlanEditorWindow::savePlan },
    };
    for (const auto& [caption, action] : actions) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        m_buttons[QString::fromLatin1(caption)] = b;
    }
    // Refresh is connected through a lambda because refresh takes a parameter and cannot be a
    // void() member in the table above.
    auto* refreshButton = new QPushButton(QStringLiteral("&Refresh"), this);
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    buttons->addWidget(refreshButton);
    m_buttons[QStringLiteral("&Refresh")] = refreshButton;
    buttons->addStretch(1);
    buttons->addWidget(m_position);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_maps);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
    resize(1200, 600);
    refresh();
}

// Keeps the editor's current map selected across the rebuild unless selectId names another one. If
// the kept id is no longer in the store, row 0 becomes current, and an empty store leaves no
// current row. Each row's description is read from the store again, and a failed read leaves it
// blank.
void FloorPlanEditorWindow::refresh(const QString& selectId)
{
    const QString keep = selectId.isEmpty() && m_editor.map() ? m_editor.map()->id : selectId;
    m_filling = true;
    const QStringList ids = m_store.mapIds(1000);
    m_maps->setRowCount(int(ids.size()));
    int current = ids.isEmpty() ? -1 : 0;
    for (int r = 0; r < ids.size(); ++r) {
        const auto row = m_store.read(ids[r]);
        m_maps->setItem(r, 0, new QTableWidgetItem(ids[r]));
        m_maps->setItem(r, 1, new QTableWidgetItem(row ? row->description.trimmed() : QString()));
        if (ids[r] == keep)
            current = r;
    }
    m_maps->setCurrentCell(current, 0);
    m_filling = false;
    // Runs even when the current row did not change, so after every refresh the editor's map
    // matches the grid.
    showSelected();
}

// With no current row, an empty id is passed to the editor.
void FloorPlanEditorWindow::showSelected()
{
    const int row = m_maps->currentRow();
    if (row >= 0 && m_maps->item(row, 0))
        m_editor.selectMap(m_maps->item(row, 0)->text());
    else
        m_editor.selectMap(QString());
    drawPlan();
}

// A null picture shrinks the plan to 1x1 and hides every point, even when a map is selected. Each
// caption is centred near its icon and placed IconSize below the icon's top. For example, a
// 60-pixel caption for a point at x=100 goes to 100-30+8=78.
void FloorPlanEditorWindow::drawPlan()
{
    const QImage& image = m_editor.picture();
    m_plan->setPixmap(QPixmap::fromImage(image));
    m_plan->resize(image.isNull() ? QSize(1, 1) : image.size());
    const auto& map = m_editor.map();
    for (int i = 0; i < PointCount; ++i) {
        const MapPoint* p = map && !image.isNull() ? &map->points.points[i] : nullptr;
        if (!p || p->isFree()) {
            m_icons[i]->hide();
            m_labels[i]->hide();
            continue;
        }
        m_icons[i]->move(p->x, p->y);
        m_icons[i]->show();
        m_labels[i]->setText(QLatin1Char(' ') + p->name.trimmed() + QLatin1Char(' '));
        m_labels[i]->adjustSize();
        m_labels[i]->move(p->x - m_labels[i]->width() / 2 + 8, p->y + IconSize);
        colourLabel(m_labels[i], i == m_editor.selected());
        m_labels[i]->show();
    }
}

// Loops so that a refused record reopens the dialog with what was typed and shows the editor's
// refusal text. Cancel leaves without a refresh. On success the grid is rebuilt and the trimmed
// new id is selected.
void FloorPlanEditorWindow::addMapRecord()
{
    QString id, desc;
    for (;;) {
        MapRecordDialog d(QStringLiteral("Add Map Record"), id, desc, true, this);
        if (m_ui.exec(d) != QDialog::Accepted)
            return;
        id = d.tagName()->text();
        desc = d.description()->text();
        const QString refusal = m_editor.addMap(id, desc);
        if (refusal.isEmpty())
            break;
        m_ui.error(refusal);
    }
    refresh(id.trimmed());
}

// Only the description can change here. The grid is rebuilt, and the same id reselected, only when
// the editor reports an update.
void FloorPlanEditorWindow::modifyMapRecord()
{
    const auto& map = m_editor.map();
    if (!map)
        return;
    MapRecordDialog d(QStringLiteral("Update Map Record"), map->id, map->description.trimmed(), false, this);
    if (m_ui.exec(d) == QDialog::Accepted && m_editor.updateDescription(d.description()->text()))
        refresh(map->id);
}

// refresh with no id keeps the editor's current map if it still exists, otherwise it selects row
// 0.
void FloorPlanEditorWindow::deleteMapRecord()
{
    if (m_editor.deleteMap())
        refresh();
}

// Needs a selected map. The dialog starts from the current picture, and the plan is redrawn only
// when the editor accepts the picked part.
void FloorPlanEditorWindow::getPlanFile()
{
    if (!m_editor.map())
        return;
    GetPlanFileDialog d(m_editor.picture(), m_ui, this);
    if (m_ui.exec(d) == QDialog::Accepted && m_editor.setPicture(d.picked()))
        drawPlan();
}

// Whether a point may be added is left to the editor, which is told whether any door exists at
// all. The chosen door name, which may be empty, goes back to the editor.
void FloorPlanEditorWindow::addDoorPoint()
{
    const QList<QStringList> doors = m_store.doorRows();
    if (!m_editor.mayAddDoorPoint(!doors.isEmpty()))
        return;
    SelectDoorDialog d(doors, this);
    if (m_ui.exec(d) == QDialog::Accepted && m_editor.addDoorPoint(true, d.chosen()))
        drawPlan();
}

void FloorPlanEditorWindow::deletePoint()
{
    m_editor.deletePoint();
    drawPlan();
}

// The editor saves with the server clock, and the plan is redrawn only when it reports success.
void FloorPlanEditorWindow::savePlan()
{
    if (m_editor.save(m_clock))
        drawPlan();
}

// Maps an icon or caption back to its point slot. It returns -1 for the plan label and for any
// other widget.
int FloorPlanEditorWindow::pointOf(QObject* widget) const
{
    for (int i = 0; i < PointCount; ++i)
        if (m_icons[i] == widget || m_labels[i] == widget)
            return i;
    return -1;
}

bool FloorPlanEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // Positions from icons and captions are mapped into their parent, the plan label, so all the
    // steps below work in plan coordinates.
    const QPoint onPlan
        = widget == m_plan ? mouse->position().toPoint() : widget->mapToParent(mouse->position().toPoint());
    if (type == QEvent::MouseMove)
        m_position->setText(mousePositionText(onPlan));
    const int point = pointOf(watched);
    // A left press on a point selects it, starts a drag and keeps the press's offset from the
    // point's corner, so the icon does not jump. For example, a point at (100,40) pressed at
    // (107,48) gives a grab of (7,8).
    if (type == QEvent::MouseButtonPress && point >= 0 && mouse->button() == Qt::LeftButton) {
        m_editor.selectPoint(point);
        m_dragging = point;
        const MapPoint& p = m_editor.map()->points.points[point];
        m_grab = onPlan - QPoint(p.x, p.y);
        drawPlan();
        return true;
    }
    // The editor may refuse the move. Then nothing is redrawn, but the move is still consumed
    // while the drag lasts.
    if (type == QEvent::MouseMove && m_dragging >= 0 && (mouse->buttons() & Qt::LeftButton)) {
        const QPoint to = onPlan - m_grab;
        if (m_editor.movePoint(m_dragging, to.x(), to.y()))
            drawPlan();
        return true;
    }
    // The release ends the drag, and storePoint commits the point's last position. Presses that
    // are not on a point, and releases with no drag, fall through to QDialog.
    if (type == QEvent::MouseButtonRelease && m_dragging >= 0) {
        m_editor.storePoint(m_dragging);
        m_dragging = -1;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace gv::client
