#pragma once

#include "common/ExceptionGuard.h"

#include <QApplication>

namespace gv::ui {

// The application object of a program with windows. With the error box as
// its report, an exception thrown while a button, a menu action or a timer is
// handled shows its message in the box, and the program carries on:
//
//   TGuardedWidgetApplication app(argc, argv);
//   const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, QStringLiteral("Gardova Client")));
using TGuardedWidgetApplication = TGuardedApplication<QApplication>;

}  // namespace gv::ui
