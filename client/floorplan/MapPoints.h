#pragma once

#include "common/MessageBoxes.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace gv::client::floorplan {

inline constexpr int PointCount = 15;
inline constexpr int IconSize = 16;

struct MapPoint {
    QString name; // door tag name; empty = free point
    int x = 10;
    int y = 10;
    int kind = 1; // 1 = door
    bool isFree() const { return name.trimmed().isEmpty(); }
};

// The 15 door points of one plan and the editor's rules for them.
class MapPoints {
public:
    std::array<MapPoint, PointCount> points;

    // Index of the first free point, or -1.
    int firstFree() const;
    // Index of the point of that door (names compared trimmed), or -1.
    int indexOf(const QString& doorName) const;

    // Puts the door on the first free point at (number × 50, 20); the index,
    // or -1 with the operator's message in *error.
    int addDoor(const QString& doorName, QString* error);
    // Moves the point so that its icon stays wholly inside the picture; a
    // move that would leave it is refused (false) and the point stays.
    bool move(int index, int x, int y, QSize picture);
    void clear(int index);
};

// "Get Floor Plan File": the selection frame of 782 x 424 pixels placed
// with its top-left corner near topLeft and kept inside the picture, and
// the part of the picture under it (clipped to the picture).
inline constexpr QSize PickFrame(782, 424);
QRect pickFrameAt(QPoint topLeft, QSize picture);
QImage pickedPart(const QImage& picture, const QRect& frame);
// "W[%03.3d]:H[%03.3d]" of a picture's size.
QString pictureSizeText(QSize picture);
// "(x,y)=(%d,%d)" of the mouse over the plan.
QString mousePositionText(QPoint at);

// "There are already" + " 15 " + "(Maximum) of Points on this map", the
// two texts translated.
QString tooManyPointsText(const TextTranslator& translate = {});

// A position or kind column as a number: empty or not a number reads as
// fallback.
int pointNumber(const QString& text, int fallback);

} // namespace gv::client::floorplan
