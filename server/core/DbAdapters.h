#pragma once

#include "common/db/Passwords.h"
#include "common/model/CardHolderDirectory.h"
#include "link/server/ServerServices.h"
#include "server/session/DbDirectories.h"
#include "server/core/SessionSource.h"

#include <memory>

namespace gv::core {

// The card-user table for the builder: nothing is found before log-in; the
// core installs the database directory at log-in while holding the builder's
// lock (the builder calls this only under that lock).
class SessionCardDirectory final : public model::ICardHolderDirectory {
public:
    void install(std::unique_ptr<model::ICardHolderDirectory> directory) { m_directory = std::move(directory); }

    std::optional<model::CardHolder> lookup(const QString& cardNo) override
    {
        return m_directory ? m_directory->lookup(cardNo) : std::nullopt;
    }
    bool touchLastSeen(const QString& cardNo, const QString& controller, const QString& door, const QString& dateYmd,
                       const QString& timeHm) override
    {
        return m_directory && m_directory->touchLastSeen(cardNo, controller, door, dateYmd, timeHm);
    }

private:
    std::unique_ptr<model::ICardHolderDirectory> m_directory;
};

// CSUSERCS for client log-ons: one bound look-up on the calling thread's own
// connection. A database failure answers "not found".
class DbSystemUsers final : public link::ISystemUsers {
public:
    explicit DbSystemUsers(const SessionSource& source) : m_source(source) {}
    void setPasswordPolicy(const db::PasswordPolicy& p) { m_policy = p; }
    std::optional<link::SystemUser> find(const QString& userId) override;
    // The server's password rule (db::checkPassword); the row is written
    // back when the check asks for it. A database failure answers false.
    bool passwordMatches(const link::SystemUser& user, const QString& password) override;

private:
    const SessionSource& m_source;
    db::PasswordPolicy m_policy;
};

// Is the card number in CUSERCS? A database failure answers false.
bool cardInTable(const db::DataSource& source, const QString& cardNo);

}  // namespace gv::core
