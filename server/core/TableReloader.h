#pragma once

#include "common/model/ControllerTable.h"
#include "common/model/TransactionBuilder.h"
#include "server/ServerInterfaces.h"
#include "server/core/SessionSource.h"

#include <QString>

#include <functional>

namespace gv::proto {
class TCommSys;
}

namespace gv::core {

// Rebuilds the in-memory controller and door tables from the database. The
// rows are read first; the tables are then changed under the communication
// module's table lock and the builder's lock (in that order), so neither a
// poll pass nor a transaction being built sees half a reload.
class TableReloader final : public server::IConfigReloader {
public:
    using ErrorHandler = std::function<void(const QString&)>;

    TableReloader(const SessionSource& source, proto::TCommSys& comm, model::TransactionBuilder& builder,
                  model::DoorTable& doors)
        : m_source(source), m_comm(comm), m_builder(builder), m_doors(doors)
    {
    }

    void setErrorHandler(ErrorHandler f) { m_onError = std::move(f); }

    void reloadControllers() override;
    void reloadDoors() override;

private:
    const SessionSource& m_source;
    proto::TCommSys& m_comm;
    model::TransactionBuilder& m_builder;
    model::DoorTable& m_doors;
    ErrorHandler m_onError;
};

}  // namespace gv::core
