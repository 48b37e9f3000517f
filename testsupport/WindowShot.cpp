/*
 * Saves a window's picture as a PNG in the artifact folder, creating that folder first.
 */
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace gv::test {

QString artifactDir()
{
    return QStringLiteral(GV_ARTIFACT_DIR);
}

bool saveWindowShot(QWidget& window, const QString& fileName)
{
    // Pending events run first, so the grab shows the window's current state.
    QApplication::processEvents();
    const QDir dir(artifactDir());
    if (!QDir().mkpath(dir.path()))
        return false;
    return window.grab().save(dir.filePath(fileName), "PNG");
}

}  // namespace gv::test
