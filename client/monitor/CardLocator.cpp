/*
 * Builds the look-up choices from the three fixed indexes plus one for each named free field. Each
 * look-up is an exact key search on a freshly opened card-user table set to the chosen index.
 */
#include "client/monitor/CardLocator.h"

#include "client/PcSetting.h"
#include "common/db/Database.h"
#include "common/db/Table.h"

namespace gv::client {

std::vector<LocateChoice> TCardLocator::choices()
{
    std::vector<LocateChoice> out = {{QStringLiteral("By Card Number"), QStringLiteral("I_CARDNO")},
                                     {QStringLiteral("By Name"), QStringLiteral("I_STAFFN")},
                                     {QStringLiteral("By Staff Code"), QStringLiteral("I_STAFFC")}};
    const PcSetting setting = loadPcSetting(m_db);
    // The index number is the slot position plus one, so empty slots are skipped without
    // renumbering. For example, a caption only in the third slot gives I_USERDEFINE3.
    for (std::size_t i = 0; i < setting.userDefine.size(); ++i) {
        if (!setting.userDefine[i].isEmpty())
            out.push_back({QStringLiteral("By ") + setting.userDefine[i], QStringLiteral("I_USERDEFINE%1").arg(i + 1)});
    }
    return out;
}

std::optional<LocatedCardUser> TCardLocator::find(const LocateChoice& choice, const QString& typed)
{
    QString key = typed;
    // Only card-number look-ups have blanks replaced, so "1 23" searches for "1023".
    if (choice.index == u"I_CARDNO")
        key.replace(u' ', u'0');
    // An empty entry never searches.
    if (key.isEmpty())
        return std::nullopt;
    // A new table object is opened on each call, so the chosen index never changes another user of
    // CUSERCS.
    db::Table t(m_db, m_db.tableName(QStringLiteral("CUSERCS")));
    t.setIndexName(choice.index);
    t.open();
    if (!t.findKey({key}))
        return std::nullopt;
    LocatedCardUser u;
    u.cardNo = t.fieldText(QStringLiteral("T_CARDNO")).trimmed();
    u.name = t.fieldText(QStringLiteral("T_STAFFN")).trimmed();
    u.controller = t.fieldText(QStringLiteral("T_CTRL")).trimmed();
    u.door = t.fieldText(QStringLiteral("T_DOOR")).trimmed();
    const QString date = t.fieldText(QStringLiteral("T_LDATE")).trimmed();
    // The time stays empty when the holder has no last date.
    if (!date.isEmpty())
        u.time = date + u' ' + t.fieldText(QStringLiteral("T_LTIME")).trimmed();
    return u;
}

}  // namespace gv::client
