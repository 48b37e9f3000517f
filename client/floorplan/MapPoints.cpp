/*
 * Rules for the fixed array of door points of one map, plus helpers for the plan view: placing the
 * pick frame, copying the picked part and formatting texts. A point is free when its trimmed name
 * is empty.
 */
#include "client/floorplan/MapPoints.h"

#include <algorithm>

namespace gv::client::floorplan {

int MapPoints::firstFree() const
{
    for (int i = 0; i < PointCount; ++i)
        if (points[i].isFree())
            return i;
    return -1;
}

int MapPoints::indexOf(const QString& doorName) const
{
    const QString key = doorName.trimmed();
    // A blank name would match every free point, so it matches none.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < PointCount; ++i)
        if (points[i].name.trimmed() == key)
            return i;
    return -1;
}

QString tooManyPointsText(const TextTranslator& translate)
{
    const auto tr = [&](const QString& s) { return translate ? translate(s) : s; };
    return tr(QStringLiteral("There are already")) + QStringLiteral(" 15 ")
        + tr(QStringLiteral("(Maximum) of Points on this map"));
}

int MapPoints::addDoor(const QString& doorName, QString* error)
{
    const int free = firstFree();
    // A full map is reported before a duplicate name.
    if (free < 0) {
        *error = tooManyPointsText();
        return -1;
    }
    if (indexOf(doorName) >= 0) {
        *error = QStringLiteral("This point already in the map.");
        return -1;
    }
    // Placed along the top by number: index 2 lands at x = 150, y = 20, as a door.
    points[free] = MapPoint { doorName.trimmed(), (free + 1) * 50, 20, 1 };
    return free;
}

bool MapPoints::move(int index, int x, int y, QSize picture)
{
    if (index < 0 || index >= PointCount || points[index].isFree())
        return false;
    // The 16-pixel icon must fit: in a picture 100 wide, x may run from 0 to 84.
    if (x < 0 || y < 0 || x + IconSize > picture.width() || y + IconSize > picture.height())
        return false;
    points[index].x = x;
    points[index].y = y;
    return true;
}

void MapPoints::clear(int index)
{
    if (index >= 0 && index < PointCount)
        points[index] = MapPoint { QString(), 0, 0, 0 };
}

QRect pickFrameAt(QPoint topLeft, QSize picture)
{
    // The max with 0 keeps the clamp's bounds ordered when the picture is smaller than the frame,
    // pinning it to 0; for a picture 1000 wide, x 500 becomes 218.
    const int x = std::clamp(topLeft.x(), 0, std::max(0, picture.width() - PickFrame.width()));
    const int y = std::clamp(topLeft.y(), 0, std::max(0, picture.height() - PickFrame.height()));
    return QRect(QPoint(x, y), PickFrame);
}

QImage pickedPart(const QImage& picture, const QRect& frame)
{
    const QRect part = frame.intersected(picture.rect());
    // A frame wholly outside the picture gives a null image.
    return part.isEmpty() ? QImage() : picture.copy(part);
}

QString pictureSizeText(QSize picture)
{
    return QStringLiteral("W[%1]:H[%2]")
        .arg(picture.width(), 3, 10, QLatin1Char('0'))
        .arg(picture.height(), 3, 10, QLatin1Char('0'));
}

QString mousePositionText(QPoint at)
{
    return QStringLiteral("(x,y)=(%1,%2)").arg(at.x()).arg(at.y());
}

int pointNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace gv::client::floorplan
