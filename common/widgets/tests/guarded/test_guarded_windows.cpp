// An exception thrown by a window's slot: the error box shows its message
// and the event loop goes on.
#include "common/widgets/GuardedApplication.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using App = gv::ui::TGuardedWidgetApplication;

App& app()
{
    return *static_cast<App*>(QCoreApplication::instance());
}

TEST(GuardedWindows, AnExceptionFromASlotShowsTheErrorBoxAndTheProgramGoesOn)
{
    gv::test::RecordingMessageBoxes boxes;
    const gv::ScopedExceptionReport scope(app(), gv::errorBoxReport(boxes, QStringLiteral("Gardova Client")));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* failing = new QPushButton(QStringLiteral("&Delete"), &window);
    auto* working = new QPushButton(QStringLiteral("&Refresh"), &window);
    layout->addWidget(failing);
    layout->addWidget(working);
    auto* action = new QAction(QStringLiteral("&Send Data"), &window);
    window.addAction(action);
    int refreshed = 0;
    QObject::connect(failing, &QPushButton::clicked, [] { throw std::runtime_error("Door table is locked"); });
    QObject::connect(action, &QAction::triggered, [] { throw 7; });
    QObject::connect(working, &QPushButton::clicked, [&] { ++refreshed; });
    window.show();

    const struct {
        const char* name;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"button",
         [&] {
             QMetaObject::invokeMethod(failing, &QPushButton::click, Qt::QueuedConnection);
             QCoreApplication::processEvents();
         },
         "Door table is locked"},
        {"menu action",
         [&] {
             QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
             QCoreApplication::processEvents();
         },
         "Unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.act();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().kind, gv::MessageKind::Error);
        EXPECT_EQ(boxes.last().title, u"Gardova Client");
        EXPECT_EQ(boxes.last().text, QLatin1String(c.message));

        // The program carries on: the event loop runs, other buttons work.
        const int before = refreshed;
        QTimer::singleShot(0, working, [&] { QTest::mouseClick(working, Qt::LeftButton); });
        QTimer::singleShot(1, &app(), [] { QCoreApplication::exit(3); });
        EXPECT_EQ(QCoreApplication::exec(), 3);
        EXPECT_EQ(refreshed, before + 1);
        EXPECT_TRUE(window.isVisible());
    }
}

}  // namespace

// Qt's signal delivery guards the sender with a QPointer; a slot's exception
// unwinds past the guard's release (Qt's frames do no cleanup for exceptions),
// so each exception leaves that small block behind. Known and accepted here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
