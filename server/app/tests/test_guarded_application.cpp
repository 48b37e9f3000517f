// Exceptions that reach the event loop of gvserver's application: reported,
// and the loop goes on with the next event.
#include "common/ExceptionGuard.h"
#include "common/db/DbError.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using App = gv::TGuardedApplication<QCoreApplication>;

App& app()
{
    return *static_cast<App*>(QCoreApplication::instance());
}

TEST(GuardedApplication, ExceptionOfAnEventIsReportedAndTheLoopGoesOn)
{
    const struct {
        const char* name;
        std::function<void()> thrower;
        QString message;
    } cases[] = {
        {"standard", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {"database", [] { throw gv::db::DbError(QStringLiteral("no such table: CCTIMECS")); },
         "no such table: CCTIMECS"},
        {"anything else", [] { throw 42; }, "Unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList reports;
        const gv::ScopedExceptionReport scope(app(), [&](const QString& m) { reports << m; });
        QStringList ran;
        // A queued call and a timer, each throwing, then work that must still run.
        QMetaObject::invokeMethod(&app(), c.thrower, Qt::QueuedConnection);
        QTimer::singleShot(0, &app(), c.thrower);
        QTimer::singleShot(1, &app(), [&] {
            ran << "after";
            QCoreApplication::exit(7);
        });
        EXPECT_EQ(QCoreApplication::exec(), 7);
        EXPECT_EQ(reports, (QStringList{c.message, c.message}));
        EXPECT_EQ(ran, QStringList{"after"});
    }
}

// A report may run events itself (a modal box does); an exception there is
// reported as well, and the outer report still completes.
TEST(GuardedApplication, ExceptionWhileReportingIsReportedToo)
{
    QStringList reports;
    bool nested = false;
    const gv::ScopedExceptionReport scope(app(), [&](const QString& m) {
        reports << m;
        if (!nested) {
            nested = true;
            QMetaObject::invokeMethod(&app(), [] { throw std::runtime_error("second"); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
    });
    QMetaObject::invokeMethod(&app(), [] { throw std::runtime_error("first"); }, Qt::QueuedConnection);
    QTimer::singleShot(1, &app(), [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(reports, (QStringList{"first", "second"}));
}

}  // namespace

int main(int argc, char** argv)
{
    App application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
