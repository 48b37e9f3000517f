#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::client {

// One way of looking a card holder up: its caption and the card-user index.
struct LocateChoice {
    QString caption;  // "By Card Number", "By Name", "By Staff Code", "By " + a free field's caption
    QString index;    // I_CARDNO, I_STAFFN, I_STAFFC, I_USERDEFINE1..4
};

// What "Locate Card User" shows of the card holder found.
struct LocatedCardUser {
    QString cardNo, name, controller, door, time;  // time: T_LDATE + " " + T_LTIME, empty when never seen
};

// Locate card holder (F9): an exact look-up of the card-user table on the
// chosen index. Blanks in a typed card number count as "0".
class TCardLocator {
public:
    static inline const QString NotFoundText = QStringLiteral("Can not find!");

    explicit TCardLocator(db::Database& db) : m_db(db) {}

    // The three fixed choices and one per non-empty caption of T_USERDEF1..4.
    std::vector<LocateChoice> choices();
    std::optional<LocatedCardUser> find(const LocateChoice& choice, const QString& typed);

private:
    db::Database& m_db;
};

}  // namespace gv::client
