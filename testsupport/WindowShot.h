#pragma once

#include <QString>

class QWidget;

namespace gv::test {

// The folder of the build's pictures of windows (build/<preset>/artifacts).
QString artifactDir();

// Paints the window (shown or not) offscreen and writes it as a PNG under
// artifactDir(); whether the file was written.
bool saveWindowShot(QWidget& window, const QString& fileName);

}  // namespace gv::test
