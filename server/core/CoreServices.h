#pragma once

#include "common/model/ControllerTable.h"
#include "common/model/TransactionBuilder.h"
#include "link/server/ServerServices.h"
#include "server/core/SessionSource.h"

#include <QString>

#include <functional>

namespace gv {
class IClock;
}
namespace gv::proto {
class TCommSys;
}

namespace gv::core {

// What the client manager asks of the server. Calls come from the command
// link's receive thread, the populate from the link's worker thread: database
// work runs on the calling thread's own connection; reloads and the duplicate check (which may ask the operator)
// are posted to the core's thread and not waited for.
class CoreServices final : public link::IServerServices {
public:
    using Post = std::function<void(std::function<void()>)>;

    struct Actions {
        std::function<void()> reloadControllers;
        std::function<void()> reloadDoors;
        std::function<void()> duplicateCardCheck;
    };

    // Told of a populate's progress on the thread that runs it.
    struct PopulateObserver {
        std::function<void(const QStringList& days)> begin;
        std::function<void(const QString& text, const QString& day)> report;
        std::function<void(const QString& error)> finish;
    };

    CoreServices(const SessionSource& source, proto::TCommSys& comm, model::TransactionBuilder& builder,
                 const model::DoorTable& doors, QString logFolder, const IClock& clock, Post post, Actions actions);

    void duplicateCardCheck() override;
    void populateLogTable(const QString& from, const QString& to) override;
    void reloadControllers() override;
    void reloadDoors() override;
    QString controllerStatus() override;
    QString doorStatus(int bus) override;
    bool cardExists(const QString& cardNo) override;
    bool dailyFileExists(const QString& name) override;

    // The failure of the last "SPT", empty when it succeeded.
    QString lastPopulateError() const;
    void setPopulateObserver(PopulateObserver observer);

private:
    const SessionSource& m_source;
    proto::TCommSys& m_comm;
    model::TransactionBuilder& m_builder;
    const model::DoorTable& m_doors;
    QString m_logFolder;
    const IClock& m_clock;
    Post m_post;
    Actions m_actions;
    mutable std::mutex m_errorLock;
    QString m_populateError;
    PopulateObserver m_observer;  // under m_errorLock
};

}  // namespace gv::core
