#pragma once

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace gv::link {

// A row of the system-user table (CSUSERCS) as log-on needs it.
struct SystemUser {
    QString userId;    // T_USERID
    QString password;  // T_PASS (blank once the password is hashed)
};

// Look-up of a system user by key. The SQL adapter runs a bound
// "SELECT T_USERID, T_PASS FROM CSUSERCS WHERE T_USERID = ?" on the thread
// that calls it and returns the row's values untrimmed.
class ISystemUsers {
public:
    virtual ~ISystemUsers() = default;
    virtual std::optional<SystemUser> find(const QString& userId) = 0;
    // Does the password open the row? The server's adapter checks the hash
    // column (and may write the row back); this default compares T_PASS.
    virtual bool passwordMatches(const SystemUser& user, const QString& password)
    {
        return user.password.trimmed() == password;
    }
};

// What the client manager asks of the rest of the server. Calls come from the
// command link's receive thread ("SPT" from the link's worker thread), outside
// the client-table lock.
class IServerServices {
public:
    virtual ~IServerServices() = default;
    // "SCM": the duplicate card check (asks the operator before deleting).
    virtual void duplicateCardCheck() = 0;
    // "SPT": fills the log-transaction table for the dates "yyyymmdd"; returns when done.
    virtual void populateLogTable(const QString& from, const QString& to) = 0;
    // "SRC", "SRD".
    virtual void reloadControllers() = 0;
    virtual void reloadDoors() = 0;
    // "SSC": 64 characters; "SSD": 256 characters for the bus (empty outside 0..3).
    virtual QString controllerStatus() = 0;
    virtual QString doorStatus(int bus) = 0;
    // "SLC": is the six-character card number in the card-user table (reopened first)?
    virtual bool cardExists(const QString& cardNo) = 0;
    // "SCT": does name + ".DBF" exist in the Log folder? The name holds letters and digits only.
    virtual bool dailyFileExists(const QString& name) = 0;
};

// "SR1".."SR4": attendance rebuild requests.
class IRebuildRequests {
public:
    virtual ~IRebuildRequests() = default;
    virtual void requestDaily(const QString& from, const QString& to, int mode) = 0;
    virtual void requestMonthly(int year, int month) = 0;
    virtual bool dailyPending() const = 0;
    virtual bool monthlyPending() const = 0;
};

// Keeps the requests until the rebuild engine takes them; both count as
// pending while kept.
class KeptRebuildRequests final : public IRebuildRequests {
public:
    struct Daily {
        QString from, to;
        int mode = 0;
    };
    struct Monthly {
        int year = 0, month = 0;
    };

    void requestDaily(const QString& from, const QString& to, int mode) override;
    void requestMonthly(int year, int month) override;
    bool dailyPending() const override;
    bool monthlyPending() const override;

    std::optional<Daily> takeDaily();
    std::optional<Monthly> takeMonthly();

private:
    mutable std::mutex m_lock;
    std::vector<Daily> m_daily;
    std::vector<Monthly> m_monthly;
};

}  // namespace gv::link
