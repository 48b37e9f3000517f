#pragma once

#include "common/model/CardHolderDirectory.h"
#include "common/model/ControllerTable.h"
#include "common/model/TransRecord.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace gv {
class IClock;
}

namespace gv::model {

class TransStoreQueue;

// The arguments of "Add transaction"; any of them may be empty.
struct TransInput {
    QString code;
    QString date;         // "yyyy/mm/dd"; empty: now
    QString time;         // "hh:mm:ss"
    QString card;         // card number, or the operator / peer / data text
    QString detail;       // command detail ("D", "E", "F" codes)
    QString bus;          // "00".."03"
    QString unit;         // "00".."15"
    QString reader;       // two hexadecimal digits
    QString workstation;
    QString ipAddress;
};

// Receives each built online line (156 characters).
class IOnlineLineSink {
public:
    virtual ~IOnlineLineSink() = default;
    virtual void writeLine(const QString& line) = 0;
};

struct BuiltTransaction {
    TTransRecord record;
    QString onlineLine;
    bool stored = false;  // false: the store queue was closed and refused the record
};

// Turns every event into a transaction: names controller, door and card
// holder, updates the card holder's last-seen columns, and hands the stored
// record to the store queue and the online line to the online sink. Any
// thread may call add(); calls are serialised by the builder's own lock.
class TransactionBuilder {
public:
    using Translator = std::function<QString(const QString&)>;
    using CommandNameOfLetter = std::function<QString(QChar)>;

    TransactionBuilder(const ControllerTable& controllers, const DoorTable& doors, ICardHolderDirectory& cards,
                       TransStoreQueue& store, IOnlineLineSink& online, const IClock& clock);

    void setTranslator(Translator tr) { m_tr = std::move(tr); }
    void setCommandNames(CommandNameOfLetter names) { m_commandName = std::move(names); }
    // Called after a door security on/off event ("Ck", "Cl") has been built.
    void setDoorSecurityChanged(std::function<void()> f) { m_doorSecurityChanged = std::move(f); }

    // Nothing for an "ST" while no alarm is pending.
    std::optional<BuiltTransaction> add(const TransInput& in);

    bool alarmPending() const { return m_alarmPending.load(); }
    // Held by callers that must keep transactions from being built meanwhile; add() takes it too.
    std::mutex& lock() { return m_lock; }

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    QString doorName(int bus, int unit, int reader, const QString& undefinedMarker) const;

    const ControllerTable& m_controllers;
    const DoorTable& m_doors;
    ICardHolderDirectory& m_cards;
    TransStoreQueue& m_store;
    IOnlineLineSink& m_online;
    const IClock& m_clock;
    Translator m_tr;
    CommandNameOfLetter m_commandName;
    std::function<void()> m_doorSecurityChanged;
    std::mutex m_lock;
    std::atomic<bool> m_alarmPending{false};
};

}  // namespace gv::model
