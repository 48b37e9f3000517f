#pragma once

#include "common/widgets/WindowContext.h"
#include "server/ServerInterfaces.h"
#include "server/session/ServerSession.h"

#include <optional>

class QWidget;

namespace gv::core {
class TServerCore;
}

namespace gv::ui {

// What the log-in window shows pre-filled beside the user id (the command
// line's choices at start-up).
struct LoginPreset {
    QString dataSource;               // empty: the first of "CServer.DBF"
    std::optional<QString> password;  // unset: empty
};

// Asks for the log-in until the session logs in or fails for good: a blank
// user id asks again. Nothing when the operator cancelled. userId is the
// pre-filled id and becomes the one last entered.
std::optional<server::LoginOutcome> runLogin(core::TServerCore& core, const WindowContext& ui, QString& userId,
                                             QWidget* parent = nullptr, const LoginPreset& preset = {});

// Whether the program goes on after this log-in outcome at start-up.
inline bool loginEndsProgram(const std::optional<server::LoginOutcome>& o)
{
    return !o || *o != server::LoginOutcome::LoggedIn;
}

// The password prompt of logout and exit: "Password Entry", nothing when cancelled.
server::PasswordPrompt passwordDialogPrompt(IDialogRunner& dialogs, QWidget* parent);

// The server's window context: its boxes under "Gardova Server".
WindowContext serverContext(IMessageBoxes& boxes, IDialogRunner& dialogs = execDialogRunner());

}  // namespace gv::ui
