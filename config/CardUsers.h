#pragma once

#include "client/ClientTables.h"
#include "download/SendJob.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace gv {
class IClock;
class IMessageBoxes;
class IToneOutput;
}
namespace gv::client {
class TGardovaDB;
}
namespace gv::link {
class ClientLink;
}

namespace gv::config {

// A card user as the card editor shows it.
struct CardInput {
    enum class Photo { Keep, Replace, Clear };

    QString cardNo;
    QString staffCode;
    QString staffName;
    QString icNo;
    QString vehicleNo;
    QString notes;
    QString access = QStringLiteral("01");
    QString floorAccess = QStringLiteral("01");
    QString department = QStringLiteral("EDP");
    QString title = QStringLiteral("SManager");
    bool active = true;
    QDate birth;
    QDate start;
    QDate end;
    QString shift = QStringLiteral("Default");
    bool male = true;
    std::array<QString, 4> misc;
    Photo photo = Photo::Keep;
    QByteArray photoBytes;  // with Photo::Replace
};

// The "SCH" notice of a changed card user to the server.
class ICardUserNotices {
public:
    virtual ~ICardUserNotices() = default;
    // Whether the server answered (always true when not waiting); any
    // answer counts: the server's reply carries no verdict on the card.
    virtual bool send(const QString& record, bool wait) = 0;
};

// Over the client link.
class LinkCardUserNotices final : public ICardUserNotices {
public:
    static constexpr const char* Command = "SCH";
    explicit LinkCardUserNotices(link::ClientLink& link) : m_link(link) {}
    bool send(const QString& record, bool wait) override;

private:
    link::ClientLink& m_link;
};

// A sort order or search kind of the card list: its caption and index.
struct CardUserChoice {
    QString caption;
    QString index;
};

// The rules of the card users (CUSERCS through UserTable): add, modify,
// delete and batch add, each announced with "SCH" and offered to the
// controllers as card lines.
class TCardUsers {
public:
    static inline const QString Title = QStringLiteral("Card User");
    static inline const QString InvalidCardText = QStringLiteral("Invalid card number !!");
    static inline const QString ExistText = QStringLiteral("already in the user list!!");
    static inline const QString AskSendText = QStringLiteral("Update this card to all controllers?");
    static inline const QString NoRecordText = QStringLiteral("No record found in the User List!");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this user record?");
    static inline const QString AskDeleteFromControllersText = QStringLiteral("Delete this card from controllers?");
    static inline const QString LevelNotFoundText = QStringLiteral("Access Level Setting Not Found!!");
    static constexpr int NoticeRepeats = 5;

    TCardUsers(client::TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock, ICardUserNotices& notices,
               download::ISendData& send);

    // What Add starts with: the defaults of a new card.
    CardInput newCard() const;
    // Trimmed, blanks inside as "0".
    static QString normalizedCard(const QString& typed);
    // Six digits: a number controllers take.
    static bool isSendable(const QString& cardNo);
    // "A"/"E"/"D" + card number + the fixed-width particulars.
    static QString noticeRecord(QChar kind, const QString& cardNo, const QString& staffName, const QString& title,
                                const QString& department, const QString& lastController,
                                const QString& lastDoor, const QString& lastDate, const QString& lastTime);

    // Each returns false after showing why when the change is refused.
    bool add(const CardInput& card);
    // The stored card number can be changed only from an "E" number.
    static bool cardNoEditable(const QString& storedCardNo) { return storedCardNo.trimmed().startsWith(u'E'); }
    bool modify(const QString& storedCardNo, const CardInput& card);
    bool remove(const QString& cardNo);
    // Adds every absent number of the range; the count added. progress sees
    // each number as it is added.
    int batchAdd(int from, int to, const std::function<void(const QString&)>& progress = {});
    std::optional<CardInput> read(const QString& cardNo);

    // The send-data lines of a stored card for operation 7, 9 (five lines per
    // controller) or 10 (one); a controller is skipped with a message when
    // the card's access level is missing (not for a delete).
    QStringList cardLines(const QString& cardNo, download::SendOp operation);

    // CPARAMCS.T_USERDEF1..4, trimmed; an empty caption hides its field.
    std::array<QString, 4> userDefinedCaptions();
    // "Select Sort Order" and "Find Card" choices with their indexes.
    static std::vector<CardUserChoice> sortChoices(const std::array<QString, 4>& captions);
    static std::vector<CardUserChoice> findChoices(const std::array<QString, 4>& captions);
    static inline const QString NotFoundText = QStringLiteral("Can not find!");
    // Looks the value up on the choice's index (a card number with blanks as
    // "0"); absent: "Can not find!" and the nearest row. The key values of
    // that row in the given key columns; none when the list is empty.
    std::optional<QStringList> find(const CardUserChoice& choice, const QString& value, const QStringList& keyColumns);

    // The names a card field picks from (departments, job titles, access and
    // floor access levels, shifts), in key order.
    QStringList pickList(client::ClientTable table);
    // "Card User - Total Record : n".
    QString caption();

    // Export: every card user in the list's current order into a new dBASE
    // table (any file of that name replaced); progress sees
    // "Processing -> row/total". False after showing why.
    static inline const QString NoExportRowsText = QStringLiteral("No Record Found !!");
    static inline const QString ExportTitle = QStringLiteral("Export Card Holder Information To dBASE file");
    static inline const QString ExportFilter = QStringLiteral("dBASE files (*.dbf)");
    static inline const QString ExportProgressTitle = QStringLiteral("Data Exporting In Progress ... Please wait");
    bool mayExport();
    bool exportTo(const QString& path, const std::function<void(const QString&)>& progress = {});

    // Close: whether to reload the card list now.
    static inline const QString ReloadTitle = QStringLiteral("Reload Card");
    static inline const QString ReloadText = QStringLiteral("Do you want to refresh card holder list now?");
    bool askReload();

    // The beep of a batch-add notice that got no answer.
    void setTones(IToneOutput* tones) { m_tones = tones; }

    // Set by every add, modification, delete and batch add.
    bool changed() const { return m_changed; }

private:
    void write(const CardInput& card);
    void announce(QChar kind, const QString& cardNo);
    void offerSend(const QString& cardNo, download::SendOp operation);
    bool exists(const QString& cardNo);
    // Makes the card the user table's current row, whatever its order.
    bool gotoCard(const QString& cardNo);

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    ICardUserNotices& m_notices;
    download::ISendData& m_send;
    IToneOutput* m_tones = nullptr;
    bool m_changed = false;
};

}  // namespace gv::config
