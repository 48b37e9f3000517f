#pragma once

#include "download/CardLines.h"

#include <QString>

#include <vector>

namespace gv {
class IClock;
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::download {

// The cards of CUSERCS that a download sends, in card-number order: a row
// whose number equals the previous row's is skipped, so is a card number a
// controller cannot take, and (when asked) a card whose access level is not
// in CACCESS, with a box naming it.
class TCardWalk {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString LevelNotFoundText = QStringLiteral("Access Level Setting Not Found!!");
    static inline const QString NothingToSendText = QStringLiteral("Nothing to send..");

    // Which cards: all, or from the first not below `from` up to the last not
    // above `to` (text comparison of the stored numbers).
    struct Range {
        bool all = true;
        QString from = QStringLiteral("000000");
        QString to = QStringLiteral("999999");
    };
    struct Options {
        Range range;
        CardBlanks blanks = CardBlanks::Keep;
        bool checkAccessLevel = true;
    };

    // Expiry flags are taken against the clock's date.
    TCardWalk(client::TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock);

    // The cards that pass; when none does, "Nothing to send.." is shown.
    std::vector<CardData> collect(const Options& options);

    // "[card] - Access Level Setting Not Found!!"
    static QString levelNotFound(const QString& card);

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
};

}  // namespace gv::download
