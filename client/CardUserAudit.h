#pragma once

#include <QDateTime>
#include <QString>

namespace gv::client {

// The hidden audit files of card-user changes, one line per insert, edit or
// delete, appended in the program folder.
class CardUserAudit {
public:
    enum class Kind { Added, Edited, Deleted };

    static QString fileName(Kind kind);  // "UQ6OA._XP", "UQ6OE._XP", "UQ6OD._XP"
    // "yyyy/MM/dd hh:mm:ss[User:[<user>][A]{<card>}]", without the line end.
    static QString line(const QDateTime& when, const QString& userId, Kind kind, const QString& cardNo);

    explicit CardUserAudit(QString folder) : m_folder(std::move(folder)) {}
    // Appends the line (code page text, CR LF) to the kind's file, creating it
    // owner-only when missing. False when the file cannot be written.
    bool append(const QDateTime& when, const QString& userId, Kind kind, const QString& cardNo) const;

private:
    QString m_folder;
};

}  // namespace gv::client
