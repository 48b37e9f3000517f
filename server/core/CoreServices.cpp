/*
 * Carries out the server's core service calls. Controller, door and duplicate-card requests are
 * handed to posted actions, and status queries read the controller or door table under their
 * locks. populateLogTable fills the combined transaction table from the daily files in the log
 * folder. The populate observer and the last populate error are both guarded by m_errorLock.
 * Without a session source, populate reports "not logged in" and card look-ups answer false.
 */
#include "server/core/CoreServices.h"

#include "common/Clock.h"
#include "common/db/DbError.h"
#include "common/db/ThreadDatabase.h"
#include "controllers/CommSys.h"
#include "server/store/CombinedTable.h"
#include "server/store/LogFiles.h"
#include "server/core/DbAdapters.h"

namespace gv::core {

CoreServices::CoreServices(const SessionSource& source, proto::TCommSys& comm, model::TransactionBuilder& builder,
                           const model::DoorTable& doors, QString logFolder, const IClock& clock, Post post,
                           Actions actions)
    : m_source(source), m_comm(comm), m_builder(builder), m_doors(doors), m_logFolder(std::move(logFolder)),
      m_clock(clock), m_post(std::move(post)), m_actions(std::move(actions))
{
}

void CoreServices::duplicateCardCheck()
{
    // Nothing happens when no action is set.
    if (m_actions.duplicateCardCheck)
        m_post(m_actions.duplicateCardCheck);
}

void CoreServices::populateLogTable(const QString& from, const QString& to)
{
    PopulateObserver observer;
    {
        std::lock_guard lock(m_errorLock);
        // The observer is copied under the lock, so its callbacks run without the lock held and a
        // new observer set meanwhile does not affect this run.
        observer = m_observer;
    }
    const QDate today = m_clock.now().date();
    if (observer.begin)
        observer.begin(store::populateDays(from.left(8), to.left(8), today));
    QString error;
    if (const auto source = m_source.get()) {
        try {
            // The range text carries the start at positions 1-8 and the end at 11-18.
            const QString range = from.left(8).leftJustified(10, u' ') + to.left(8);
            error = store::populateCombinedTable(db::threadDatabase(*source), m_logFolder, range, today,
                                                 observer.report)
                        .error;
        } catch (const db::DbError& e) {
            // Only DbError becomes error text; any other exception leaves before finish is called
            // or the error is stored.
            error = e.message();
        }
    } else {
        error = QStringLiteral("not logged in");
    }
    // finish receives the same text that lastPopulateError returns afterwards.
    if (observer.finish)
        observer.finish(error);
    std::lock_guard lock(m_errorLock);
    m_populateError = error;
}

void CoreServices::setPopulateObserver(PopulateObserver observer)
{
    std::lock_guard lock(m_errorLock);
    m_observer = std::move(observer);
}

QString CoreServices::lastPopulateError() const
{
    std::lock_guard lock(m_errorLock);
    return m_populateError;
}

void CoreServices::reloadControllers()
{
    if (m_actions.reloadControllers)
        m_post(m_actions.reloadControllers);
}

void CoreServices::reloadDoors()
{
    if (m_actions.reloadDoors)
        m_post(m_actions.reloadDoors);
}

QString CoreServices::controllerStatus()
{
    QString s;
    m_comm.withTable([&](const model::ControllerTable& t) { s = t.statusString(); });
    return s;
}

QString CoreServices::doorStatus(int bus)
{
    // Door reloads change the table under the builder's lock.
    std::lock_guard lock(m_builder.lock());
    return m_doors.statusString(bus);
}

bool CoreServices::cardExists(const QString& cardNo)
{
    const auto source = m_source.get();
    return source && cardInTable(*source, cardNo);
}

bool CoreServices::dailyFileExists(const QString& name)
{
    // Only ASCII letters and digits pass, so separators and dots never reach the file look-up; an
    // empty name gives false.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return !name.isEmpty() && store::TLogFiles(m_logFolder, QString()).dailyFileExists(name);
}

}  // namespace gv::core
