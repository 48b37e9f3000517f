#pragma once

#include <QString>

namespace gv::link {
class ClientLink;
}

namespace gv::client {

// Hears that a shared table was changed (the server records it for every
// client); tableName is the table's current name, "dbo." prefix included.
class ITableChangeNotifier {
public:
    virtual ~ITableChangeNotifier() = default;
    virtual void tableChanged(const QString& tableName) = 0;
};

// Sends the table-changed command "SCD" over the client link, not waiting.
class LinkTableChangeNotifier final : public ITableChangeNotifier {
public:
    static constexpr const char* Command = "SCD";
    explicit LinkTableChangeNotifier(link::ClientLink& link) : m_link(link) {}
    void tableChanged(const QString& tableName) override;

private:
    link::ClientLink& m_link;
};

}  // namespace gv::client
