#pragma once

#include <QString>

#include <optional>

namespace gv::model {

// The card-user columns the transaction builder shows.
struct CardHolder {
    QString name;        // T_STAFFN
    QString title;       // T_TITLE
    QString department;  // T_DEPART
    QString shift;       // T_SHIFT
};

// The card-user table (CUSERCS) as the transaction builder needs it. Called
// under the builder's lock from poll, command and main threads: an adapter
// that holds a database connection per thread, or one of its own, is needed.
class ICardHolderDirectory {
public:
    virtual ~ICardHolderDirectory() = default;
    // The row whose T_CARDNO equals cardNo (six characters, blanks already made "0").
    virtual std::optional<CardHolder> lookup(const QString& cardNo) = 0;
    // Where the card was last seen: T_CTRL, T_DOOR, T_LDATE "yyyymmdd", T_LTIME "hhmm".
    // Returns false when the row could not be updated (the transaction still goes on).
    virtual bool touchLastSeen(const QString& cardNo, const QString& controller, const QString& door,
                               const QString& dateYmd, const QString& timeHm) = 0;
};

}  // namespace gv::model
