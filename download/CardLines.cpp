/*
 * Turns the stored text of one CUSERCS row into CardData and into the text lines sent to
 * controllers. sendableCard decides whether a row is usable at all. expiryFlag, disableFlag and
 * pinOf each derive one field, and cardData joins them. The lines functions then join the
 * six-digit card with one or more of those fields.
 */
#include "download/CardLines.h"

namespace gv::download {

std::optional<QString> sendableCard(const QString& stored, CardBlanks blanks)
{
    qsizetype n = stored.size();
    // Only trailing whitespace is cut. A leading blank stays: with Keep it fails the digit check,
    // and with AsZeros " 12345" becomes "012345".
    while (n > 0 && stored.at(n - 1).isSpace())
        --n;
    QString card = stored.left(n);
    if (blanks == CardBlanks::AsZeros)
        card.replace(u' ', u'0');
    // Length is checked after the blank swap, so "12345 " trims to five characters and is refused.
    if (card.size() != CardDigits)
        return std::nullopt;
    for (QChar c : card)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return card;
}

namespace {

// "dd/mm/yyyy" turned round to "yyyy/mm/dd"; any other text as it is.
QString comparableDate(const QString& stored)
{
    const QString d = stored.trimmed();
    // Only ten-character text with '/' at index 2 and 5 is turned round. "yyyy/mm/dd" text has a
    // digit at index 2 and passes through unchanged.
    const bool dayFirst = d.size() == 10 && d[2] == u'/' && d[5] == u'/' && d[4] != u'/';
    return dayFirst ? d.mid(6, 4) + u'/' + d.mid(3, 2) + u'/' + d.left(2) : d;
}

}  // namespace

QChar expiryFlag(const QString& startDate, const QString& endDate, const QDate& today)
{
    const QString t = today.toString(QStringLiteral("yyyy/MM/dd"));
    // Text comparison works because both sides are zero-padded year-first text. An empty end date
    // makes t <= "" false and gives '1', while an empty start date never blocks.
    return t >= comparableDate(startDate) && t <= comparableDate(endDate) ? u'0' : u'1';
}

QChar disableFlag(const QString& active)
{
    // Surrounding blanks and case are ignored, so " n " also disables.
    return active.trimmed().compare(u"N", Qt::CaseInsensitive) == 0 ? u'1' : u'0';
}

QString pinOf(const QString& stored)
{
    QString pin = lines::fixed(stored, 4);
    pin.replace(u' ', u'0');
    return pin;
}

std::optional<CardData> cardData(const Fields& user, const QDate& today, CardBlanks blanks)
{
    // Only the card number is checked. Access, PIN and floor access are taken as read, and an
    // unsendable number drops the whole row.
    const auto card = sendableCard(user(QStringLiteral("T_CARDNO")), blanks);
    if (!card)
        return std::nullopt;
    CardData c;
    c.card = *card;
    c.access = user(QStringLiteral("T_ACCESS"));
    c.pin = pinOf(user(QStringLiteral("T_PIN")));
    c.expiry = expiryFlag(user(QStringLiteral("T_SDATE")), user(QStringLiteral("T_EDATE")), today);
    c.disabled = disableFlag(user(QStringLiteral("T_ACTIVE")));
    c.floorAccess = user(QStringLiteral("T_FLRACC"));
    return c;
}

namespace lines {

QStringList cardGroup(const CardData& c)
{
    return {c.card + code2(c.access), cardPinLine(c), cardExpiryLine(c), cardDisableLine(c),
            cardFloorAccessLine(c)};
}

QStringList controllerCardGroup(const QString& prefix, const CardData& c)
{
    QStringList group = cardGroup(c);
    // Only the first of the five lines gets the prefix.
    group[0].prepend(prefix);
    return group;
}

QString fastInstallLine(const CardData& c)
{
    // Field order here is pin, disable, expiry, while cardGroup sends pin, expiry, disable as
    // separate lines.
    return c.card + code2(c.access) + c.pin + c.disabled + c.expiry;
}

QString cardAccessLine(const CardData& c)
{
    // Uses fixed(access, 2), whereas cardGroup's first line goes through code2.
    return c.card + fixed(c.access, 2);
}

QString cardFloorAccessLine(const CardData& c)
{
    return c.card + code2(c.floorAccess);
}

QString cardPinLine(const CardData& c)
{
    return c.card + c.pin;
}

QString cardExpiryLine(const CardData& c)
{
    return c.card + c.expiry;
}

QString cardDisableLine(const CardData& c)
{
    return c.card + c.disabled;
}

}  // namespace lines
}  // namespace gv::download
