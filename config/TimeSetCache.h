#pragma once

#include <QString>

#include <array>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// The time-set description cache of the client: 100 entries by code, each
// three intervals of a start and an end "hhmm". An entry takes the stored
// times whenever its code is described and a row exists.
class TTimeSetCache {
public:
    static inline const QString NotFoundText = QStringLiteral("Can not find the Time Set Record!");
    static constexpr int Entries = 100;

    explicit TTimeSetCache(client::TGardovaDB& module);

    // "08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00" for a code text.
    QString describe(const QString& codeText);
    // A deleted time set: its entry goes back to the never-loaded times.
    void forget(int code);

private:
    struct Entry {
        std::array<QString, 3> start;
        std::array<QString, 3> end;
    };
    static Entry initial(int code);

    client::TGardovaDB& m_module;
    std::array<Entry, Entries> m_entries;
};

}  // namespace gv::config
