#pragma once

#include <QSet>
#include <QString>

namespace gv::attendance {

// The (day, card number) pairs that have a leave record in `CLEAVECS`.
class LeaveDays {
public:
    // date "YYYY/MM/DD"; blanks around either value are ignored.
    void add(const QString& date, const QString& cardNo);
    bool contains(const QString& date, const QString& cardNo) const;
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    static QString key(const QString& date, const QString& cardNo);
    QSet<QString> m_keys;
};

}  // namespace gv::attendance
