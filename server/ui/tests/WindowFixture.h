#pragma once

#include "testsupport/ScriptedDialogs.h"
#include "server/core/tests/CoreFixture.h"
#include "common/widgets/DialogRunner.h"
#include "server/ui/ServerLogin.h"
#include "server/ui/ServerMainWindow.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QDialog>

#include <deque>

namespace gv::ui::test {

using gv::test::waitFor;

// The core against the simulator, with the server window on it. Dialogs
// are answered by the scripted steps: each takes the dialog the window
// opened and returns its result.
class WindowFixture : public core::test::CoreFixture {
protected:
    using Step = std::function<int(QDialog&)>;

    void SetUp() override
    {
        CoreFixture::SetUp();
        parts.dialogs = &dialogs;
    }

    void TearDown() override
    {
        window.reset();
        CoreFixture::TearDown();
    }

    void openWindow()
    {
        run(config());
        parts.passwordPrompt = [this]() -> std::optional<QString> { return password; };
        window = std::make_unique<ServerMainWindow>(*core, boxes, parts);
        window->show();
    }

    // The codes of the "Latest All Event List" page, newest first.
    QStringList onlineCodes() const
    {
        QStringList codes;
        for (const auto& t : core->monitor().onlineList())
            codes.prepend(t.code.str());
        return codes;
    }

    // The windows' context: the recorded boxes and the scripted dialogs.
    WindowContext ui() { return serverContext(boxes, dialogs); }

    bool lastBoxIs(const QString& text) const { return !boxes.shown().empty() && boxes.last().text == text; }

    gv::test::ScriptedDialogs dialogs;
    std::deque<Step>& steps = dialogs.steps;
    QStringList& opened = dialogs.opened;
    ServerWindowParts parts;
    std::optional<QString> password = QStringLiteral("Ridara");
    std::unique_ptr<ServerMainWindow> window;
};

}  // namespace gv::ui::test
