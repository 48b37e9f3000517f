#pragma once

#include "client/LoginSequence.h"
#include "common/widgets/WindowContext.h"

namespace gv::db {
class ConnectionList;
}

namespace gv::client {

// The log-in dialog of the client's log-in loop: "Gardova - LOGIN" with the
// data sources of "CClient.DBF"; "Connection" edits that list and refills
// the choice.
class LoginWindow final : public ILoginDialog {
public:
    LoginWindow(db::ConnectionList& connections, ui::WindowContext ui);
    std::optional<LoginEntry> ask(const LoginDialogRequest& request) override;

private:
    db::ConnectionList& m_connections;
    ui::WindowContext m_ui;
};

}  // namespace gv::client
