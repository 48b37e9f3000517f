#pragma once

#include "common/model/TransactionBuilder.h"

#include <QString>

#include <functional>
#include <mutex>

namespace gv::model {

// Adds transactions (the transaction builder) and gives access to its lock.
class ITransactionLog {
public:
    virtual ~ITransactionLog() = default;
    virtual void add(const model::TransInput& in) = 0;
    // Runs fn while no transaction can be built. fn must not call add().
    virtual void withBuilderLocked(const std::function<void()>& fn) = 0;

    // A software event carrying the operator (or other) text in the card field.
    void addEvent(const QString& code, const QString& card = QString())
    {
        model::TransInput in;
        in.code = code;
        in.card = card;
        add(in);
    }
};

// The builder itself as the transaction log.
class BuilderTransactionLog final : public ITransactionLog {
public:
    explicit BuilderTransactionLog(model::TransactionBuilder& builder) : m_builder(builder) {}
    void add(const model::TransInput& in) override { m_builder.add(in); }
    void withBuilderLocked(const std::function<void()>& fn) override
    {
        std::lock_guard lock(m_builder.lock());
        fn();
    }

private:
    model::TransactionBuilder& m_builder;
};

}  // namespace gv::model
