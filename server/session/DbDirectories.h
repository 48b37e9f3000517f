#pragma once

#include "common/db/DataSource.h"
#include "common/model/CardHolderDirectory.h"
#include "common/model/ControllerRowSource.h"

namespace gv::store {

// The card-user table as the transaction builder sees it. Each calling thread
// uses its own connection to the data source.
class DbCardHolderDirectory final : public model::ICardHolderDirectory {
public:
    explicit DbCardHolderDirectory(db::DataSource source);

    std::optional<model::CardHolder> lookup(const QString& cardNo) override;
    bool touchLastSeen(const QString& cardNo, const QString& controller, const QString& door,
                       const QString& dateYmd, const QString& timeHm) override;

    // The last database error (for the log), empty when none.
    QString lastError() const;

private:
    db::DataSource m_source;
    QString m_select;
    QString m_update;
};

// CCONTCS, CSITE and CDOORCS rows for the controller and door reloads, read
// afresh at each call on the calling thread's connection.
class DbControllerRowSource final : public model::ControllerRowSource {
public:
    explicit DbControllerRowSource(db::DataSource source);

    std::vector<model::ControllerRow> controllerRows() override;
    std::optional<model::SiteRow> site(const QString& name) override;
    std::vector<model::DoorRow> doorRows() override;

private:
    db::DataSource m_source;
};

}  // namespace gv::store
