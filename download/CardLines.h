#pragma once

#include "download/Lines.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace gv::download {

// How blanks inside a stored card number are read.
enum class CardBlanks {
    Keep,     // a blank makes the card unsendable
    AsZeros,  // "5027 9" is sent as 502709
};

inline constexpr int CardDigits = 6;

// The card number a controller takes: the stored number without trailing
// blanks (inner blanks as "0" when asked), exactly six digits; none
// otherwise (a longer number would shift every field after it).
std::optional<QString> sendableCard(const QString& stored, CardBlanks blanks);

// "0" when today ("yyyy/mm/dd") is neither before the start nor after the
// end (text comparison of the stored "yyyy/mm/dd" dates; a date stored as
// "dd/mm/yyyy" is turned round first), else "1".
QChar expiryFlag(const QString& startDate, const QString& endDate, const QDate& today);
// "1" when T_ACTIVE is "N", else "0".
QChar disableFlag(const QString& active);
// T_PIN as four characters, blanks as "0".
QString pinOf(const QString& stored);

// What the card lines of one CUSERCS row carry.
struct CardData {
    QString card;         // six digits
    QString access;       // T_ACCESS as stored
    QString pin;          // four characters
    QChar expiry = u'1';
    QChar disabled = u'0';
    QString floorAccess;  // T_FLRACC as stored
};

// The card data of a CUSERCS row; none when the card number is not sendable.
std::optional<CardData> cardData(const Fields& user, const QDate& today, CardBlanks blanks);

namespace lines {

// card + access level "%02.2d"; card + pin; card + expiry flag; card +
// disable flag; card + floor access level "%02.2d".
QStringList cardGroup(const CardData& c);
// The same group whose first line begins with a controller prefix.
QStringList controllerCardGroup(const QString& prefix, const CardData& c);
// card + access level "%02.2d" + pin + disable flag + expiry flag: 14 characters.
QString fastInstallLine(const CardData& c);
inline constexpr int FastInstallLineLength = 14;

// One line per card for the single-field card operations.
QString cardAccessLine(const CardData& c);       // card + T_ACCESS as stored (2)
QString cardFloorAccessLine(const CardData& c);  // card + T_FLRACC "%02.2d"
QString cardPinLine(const CardData& c);          // card + pin
QString cardExpiryLine(const CardData& c);       // card + expiry flag
QString cardDisableLine(const CardData& c);      // card + disable flag

}  // namespace lines
}  // namespace gv::download
