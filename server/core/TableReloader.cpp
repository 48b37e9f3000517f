/*
 * Reads the controller, site and door rows from the logged-in session's database into a snapshot,
 * then applies the snapshot to the in-memory tables, so the locks are held only for in-memory work
 * and never while the database is being read. Without a session source both reloads return at
 * once. A database error goes to the error handler, if one is set, and leaves the tables
 * unchanged.
 */
#include "server/core/TableReloader.h"

#include "common/db/DbError.h"
#include "common/model/ControllerReload.h"
#include "controllers/CommSys.h"
#include "server/session/DbDirectories.h"

#include <map>
#include <mutex>

namespace gv::core {
namespace {

// The rows as read once, so the reload itself touches no database.
class RowSnapshot final : public model::ControllerRowSource {
public:
    std::vector<model::ControllerRow> controllers;
    std::map<QString, std::optional<model::SiteRow>> sites;
    std::vector<model::DoorRow> doors;

    std::vector<model::ControllerRow> controllerRows() override { return controllers; }
    // A name that was never read, and a site the database did not return, both give nullopt.
    std::optional<model::SiteRow> site(const QString& name) override
    {
        const auto it = sites.find(name);
        return it == sites.end() ? std::nullopt : it->second;
    }
    std::vector<model::DoorRow> doorRows() override { return doors; }
};

}  // namespace

void TableReloader::reloadControllers()
{
    const auto source = m_source.get();
    if (!source)
        return;
    RowSnapshot rows;
    try {
        store::DbControllerRowSource db(*source);
        rows.controllers = db.controllerRows();
        for (const model::ControllerRow& r : rows.controllers) {
            // Each distinct site is read once, however many controllers use it: three controllers
            // on one site make a single site() call.
            if (!rows.sites.count(r.site))
                rows.sites[r.site] = db.site(r.site);
        }
    } catch (const db::DbError& e) {
        if (m_onError)
            m_onError(e.message());
        return;
    }
    m_comm.withTable([&](model::ControllerTable& table) {
        std::lock_guard lock(m_builder.lock());
        model::reloadControllers(table, rows);
    });
}

void TableReloader::reloadDoors()
{
    const auto source = m_source.get();
    if (!source)
        return;
    RowSnapshot rows;
    try {
        rows.doors = store::DbControllerRowSource(*source).doorRows();
    } catch (const db::DbError& e) {
        if (m_onError)
            m_onError(e.message());
        return;
    }
    // Only the builder's lock is taken here, not the communication module's table lock.
    std::lock_guard lock(m_builder.lock());
    model::reloadDoors(m_doors, rows);
}

}  // namespace gv::core
