#pragma once

#include "download/CardWalk.h"
#include "download/SendJob.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gv {
class IClock;
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::download {

inline constexpr int InterlockingModel = 9;
inline constexpr int LiftModel = 10;
// Korvex models take a card in one fast-install line.
bool isFastInstallModel(int model);

// A controller of CCONTCS as a download addresses it.
struct DownloadTarget {
    QString name;
    int bus = 0;   // the first two characters of T_BUSNO
    int unit = 0;  // the first two characters of T_ADDR
    int model = 0;
    bool interlocking = false;  // T_INTER is not "N"
};

// The tag names of every controller of CCONTCS, in name order.
QStringList controllerNames(client::TGardovaDB& module);

// How a send over several controllers ended.
enum class SendOutcome {
    Done,
    Cancelled,   // a send-data run was cancelled: nothing after it ran
    InvalidBus,  // a controller beyond bus 1 ended the send
};

// What both download windows share: the controllers by name, the card walk
// and the runs of the send-data jobs, stopping at the first cancelled one.
class DownloadRunner {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString NothingToSendText = QStringLiteral("Nothing to send ..");

    DownloadRunner(client::TGardovaDB& module, ISendData& sendData, IMessageBoxes& boxes, const IClock& clock);
    virtual ~DownloadRunner() = default;

    // The controller of that tag name; none when it is gone.
    std::optional<DownloadTarget> findController(const QString& name);

protected:
    using Step = std::function<std::vector<SendJob>()>;

    // Runs each step's jobs as soon as the step has built them; false when one was cancelled.
    bool runSteps(const std::vector<Step>& steps);
    // The cards of one send, walked once and kept for every controller.
    const std::vector<CardData>& cards(const TCardWalk::Options& options);
    void resetCards() { m_cards.reset(); }
    // Every row of a table in index order.
    void forEachRow(const QString& table, const QString& index, const std::function<void(const Fields&)>& fn);

    client::TGardovaDB& m_module;
    ISendData& m_send;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;

private:
    std::optional<std::vector<CardData>> m_cards;
};

// "Select Settings to send" of "Download Settings", in the order shown.
enum class TransmitSetting {
    IndividualDoor,
    GlobalDoor,
    CardUserList,
    TimeZoneList,
    HolidayOne,
    HolidayTwo,
    TimeSetList,
    DoorAccessList,
    ClearMemory,
    ClearAntiPassback,
    ClearLockedOut,
    InterlockStatus,
    FloorZone,
    FloorAccessList,
    SendAllWithoutCards,
    SendAllWithCards,
};
QStringList transmitSettingCaptions();

// "Download Settings" (TTransmitParamForm): one kind of setting, or a reset
// sequence, to each chosen controller in turn.
class TTransmitParam : public DownloadRunner {
public:
    static inline const QString InvalidBusText = QStringLiteral("Invalid Bus No !");

    using DownloadRunner::DownloadRunner;

    // Controllers missing from CCONTCS are skipped; one beyond bus 1 shows
    // its name and "Invalid Bus No !" and ends the whole send.
    SendOutcome send(const QStringList& controllerNames, TransmitSetting setting);

    // The jobs of one setting for one controller, built as the run reaches them.
    std::vector<Step> steps(const DownloadTarget& target, TransmitSetting setting);

private:
    std::vector<SendJob> doorJobs(const DownloadTarget& t);
    std::vector<SendJob> globalJobs(const DownloadTarget& t);
    std::vector<SendJob> cardJobs(const DownloadTarget& t);
    std::vector<SendJob> timeZoneJobs(const DownloadTarget& t);
    std::vector<SendJob> holidayJobs(const DownloadTarget& t, bool typeTwo);
    std::vector<SendJob> timeSetJobs(const DownloadTarget& t);
    std::vector<SendJob> accessJobs(const DownloadTarget& t);
    std::vector<SendJob> floorZoneJobs(const DownloadTarget& t);
    std::vector<SendJob> floorAccessJobs(const DownloadTarget& t);
};

// "Select Card Setting" of "Update Card Info", in the order shown.
enum class CardSetting {
    InstallCard,
    DeleteCard,
    DoorAccessibility,
    FloorAccessibility,
    CardEnableFlag,
    CardExpiryStatus,
    UpdateCardPin,
    ClearCardAntiPassback,
    ClearCardLockedOut,
};
QStringList cardSettingCaptions();

// The card range fields of "Update Card Info": "Select Card .." beside
// "From" fills both fields, the one beside "To" only "To".
struct CardRangeFields {
    QString from = QStringLiteral("000000");
    QString to = QStringLiteral("999999");
    bool allCards = false;

    void pickFrom(const QString& card) { from = to = card.trimmed(); }
    void pickTo(const QString& card) { to = card.trimmed(); }
    TCardWalk::Range range() const { return {allCards, from, to}; }
};

// "Update Card Info" (TUpdateCardInfoForm): card-user data for a range of
// cards to each chosen controller in turn.
class TUpdateCardInfo : public DownloadRunner {
public:
    using DownloadRunner::DownloadRunner;

    SendOutcome send(const QStringList& controllerNames, CardSetting setting, const TCardWalk::Range& range);

    // The jobs of one setting for one controller.
    std::vector<SendJob> jobs(const DownloadTarget& target, CardSetting setting, const TCardWalk::Range& range);
};

}  // namespace gv::download
