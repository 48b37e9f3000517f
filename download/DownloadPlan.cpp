/*
 * Turns controller names and a chosen setting into SendJob lists and hands each job to ISendData
 * in turn. DownloadRunner holds what both senders share: controller lookup in CCONTCS, running
 * steps, walking a table, and a card list collected once and then reused. TTransmitParam maps a
 * TransmitSetting to steps, each a callable that reads its tables only when run, so nothing after
 * a failed send is read or built. TUpdateCardInfo does the same for a CardSetting over a card
 * range. Each send() calls resetCards() before its first controller, and a refused job ends the
 * whole call as Cancelled.
 */
#include "download/DownloadPlan.h"

#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "common/model/ControllerModels.h"
#include "download/Lines.h"

namespace gv::download {

using namespace lines;

namespace {

// Every job goes to the target's bus and unit. lines and extra stay empty for operations that
// carry no data.
SendJob job(SendOp op, const DownloadTarget& t, QStringList lines = {}, QString extra = {})
{
    return SendJob{op, t.bus, t.unit, std::move(lines), std::move(extra)};
}

bool isLift(const DownloadTarget& t)
{
    return t.model == LiftModel;
}

}  // namespace

bool isFastInstallModel(int model)
{
    // Models 4 to 8 inclusive take the one-line-per-card fast install format.
    return model >= 4 && model <= 8;
}

QStringList controllerNames(client::TGardovaDB& module)
{
    db::Table controllers(module.database(), module.tableName(QStringLiteral("CCONTCS")));
    controllers.setIndexName(QStringLiteral("I_DNAME"));
    controllers.setFieldNames({QStringLiteral("T_NAME")});
    controllers.open();
    QStringList names;
    // Names are trimmed and come in I_DNAME order.
    for (; !controllers.eof(); controllers.next())
        names << controllers.fieldText(QStringLiteral("T_NAME")).trimmed();
    return names;
}

// ------------------------------------------------------------ DownloadRunner

DownloadRunner::DownloadRunner(client::TGardovaDB& module, ISendData& sendData, IMessageBoxes& boxes,
                               const IClock& clock)
    : m_module(module), m_send(sendData), m_boxes(boxes), m_clock(clock)
{
}

std::optional<DownloadTarget> DownloadRunner::findController(const QString& name)
{
    db::Table controllers(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    controllers.setIndexName(QStringLiteral("I_DNAME"));
    controllers.open();
    // The name is looked up on I_DNAME as given; no match yields none.
    if (!controllers.findKey({name}))
        return std::nullopt;
    DownloadTarget t;
    t.name = controllers.fieldText(QStringLiteral("T_NAME")).trimmed();
    // Only the first two characters of bus and address are passed to codeNumber.
    t.bus = codeNumber(controllers.fieldText(QStringLiteral("T_BUSNO")).left(2));
    t.unit = codeNumber(controllers.fieldText(QStringLiteral("T_ADDR")).left(2));
    t.model = model::ModelCatalogue::client().numberFromCode(controllers.fieldText(QStringLiteral("T_TYPE")).trimmed());
    // Any value but exactly "N" after trimming, empty included, counts as interlocking. Unlike
    // disableFlag, this test is case-sensitive.
    t.interlocking = controllers.fieldText(QStringLiteral("T_INTER")).trimmed() != u"N";
    return t;
}

bool DownloadRunner::runSteps(const std::vector<Step>& steps)
{
    // Each step is built only when reached. The first job run() refuses ends the run, leaving
    // later steps unbuilt and unsent.
    for (const Step& step : steps)
        for (const SendJob& j : step())
            if (!m_send.run(j))
                return false;
    return true;
}

const std::vector<CardData>& DownloadRunner::cards(const TCardWalk::Options& options)
{
    // The first call's options decide the list, and later calls reuse it whatever options they
    // pass. collect and its notice boxes therefore run only on the first call that reaches here.
    if (!m_cards)
        m_cards = TCardWalk(m_module, m_boxes, m_clock).collect(options);
    return *m_cards;
}

void DownloadRunner::forEachRow(const QString& table, const QString& index, const std::function<void(const Fields&)>& fn)
{
    db::Table t(m_module.database(), m_module.tableName(table));
    t.setIndexName(index);
    t.open();
    // Built once and handed to fn for each row the loop reaches.
    const Fields row = fieldsOf(t);
    for (; !t.eof(); t.next())
        fn(row);
}

// ------------------------------------------------------------ TTransmitParam

QStringList transmitSettingCaptions()
{
    return {QStringLiteral("Individual Door Setting"),
            QStringLiteral("Global Door Setting"),
            QStringLiteral("Card User List"),
            QStringLiteral("Time Zone List"),
            QStringLiteral("Holiday I List"),
            QStringLiteral("Holiday II List"),
            QStringLiteral("Time Set List"),
            QStringLiteral("Door Accessibility List"),
            QStringLiteral("Clear Memory"),
            QStringLiteral("Clear AntiPassback"),
            QStringLiteral("Clear Locked-Out"),
            QStringLiteral("Interlock Status"),
            QStringLiteral("Floor Zone"),
            QStringLiteral("Floor Accessibility List"),
            QStringLiteral("Send All without Card User List (Reset Controller)"),
            QStringLiteral("Send All with Card User List (Total Reset Controller)")};
}

SendOutcome TTransmitParam::send(const QStringList& controllerNames, TransmitSetting setting)
{
    resetCards();
    for (const QString& name : controllerNames) {
        const auto target = findController(name);
        // A name not found is skipped without a message.
        if (!target)
            continue;
        // A bus above 1 stops the whole call with an error box, after earlier controllers have
        // already been sent to.
        if (target->bus > 1) {
            m_boxes.error(Title, target->name + u' ' + InvalidBusText);
            return SendOutcome::InvalidBus;
        }
        if (!runSteps(steps(*target, setting)))
            return SendOutcome::Cancelled;
    }
    return SendOutcome::Done;
}

std::vector<DownloadRunner::Step> TTransmitParam::steps(const DownloadTarget& target, TransmitSetting setting)
{
    // Steps outlive this call, so the target is copied into every lambda. this is captured too, so
    // the steps must run while the object lives.
    const DownloadTarget t = target;
    // single makes one job with no lines; built binds a job-making member to the copied target.
    const auto single = [t](SendOp op) -> Step { return [t, op] { return std::vector<SendJob>{job(op, t)}; }; };
    const auto built = [this, t](std::vector<SendJob> (TTransmitParam::*fn)(const DownloadTarget&)) -> Step {
        return [this, t, fn] { return (this->*fn)(t); };
    };
    const auto holidays = [this, t](bool typeTwo) -> Step { return [this, t, typeTwo] { return holidayJobs(t, typeTwo); }; };

    switch (setting) {
    case TransmitSetting::IndividualDoor:
        return {built(&TTransmitParam::doorJobs)};
    case TransmitSetting::GlobalDoor:
        return {built(&TTransmitParam::globalJobs)};
    case TransmitSetting::CardUserList:
        // ClearCardDb is sent before the card list is walked, so it goes out even when cardJobs
        // finds no card.
        return {single(SendOp::ClearCardDb), built(&TTransmitParam::cardJobs)};
    case TransmitSetting::TimeZoneList:
        return {built(&TTransmitParam::timeZoneJobs)};
    case TransmitSetting::HolidayOne:
        return {holidays(false)};
    case TransmitSetting::HolidayTwo:
        return {holidays(true)};
    case TransmitSetting::TimeSetList:
        return {built(&TTransmitParam::timeSetJobs)};
    case TransmitSetting::DoorAccessList:
        return {built(&TTransmitParam::accessJobs)};
    case TransmitSetting::ClearMemory:
        return {single(SendOp::ClearMemory)};
    case TransmitSetting::ClearAntiPassback:
        return {single(SendOp::ClearAntiPassback)};
    case TransmitSetting::ClearLockedOut:
        return {single(SendOp::ClearLockOut)};
    case TransmitSetting::InterlockStatus:
        // Only the interlocking model gets this job, and its extra carries "1" or "0" from
        // T_INTER.
        if (t.model != InterlockingModel)
            return {};
        return {[t] { return std::vector<SendJob>{job(SendOp::Interlock, t, {}, t.interlocking ? "1" : "0")}; }};
    case TransmitSetting::FloorZone:
        // Floor settings give no steps for a controller that is not the lift model.
        return isLift(t) ? std::vector<Step>{built(&TTransmitParam::floorZoneJobs)} : std::vector<Step>{};
    case TransmitSetting::FloorAccessList:
        return isLift(t) ? std::vector<Step>{built(&TTransmitParam::floorAccessJobs)} : std::vector<Step>{};
    case TransmitSetting::SendAllWithoutCards:
    // Send all recurses into steps() for each setting, so settings that do not apply to this model
    // add nothing. With cards, memory is cleared first and the card list comes last, after the
    // door access levels.
    case TransmitSetting::SendAllWithCards: {
        std::vector<Step> all;
        const auto append = [&](TransmitSetting s) {
            for (Step& step : steps(t, s))
                all.push_back(std::move(step));
        };
        if (setting == TransmitSetting::SendAllWithCards)
            append(TransmitSetting::ClearMemory);
        for (TransmitSetting s : {TransmitSetting::ClearAntiPassback, TransmitSetting::ClearLockedOut,
                                  TransmitSetting::IndividualDoor, TransmitSetting::GlobalDoor,
                                  TransmitSetting::TimeZoneList, TransmitSetting::HolidayOne,
                                  TransmitSetting::HolidayTwo, TransmitSetting::TimeSetList,
                                  TransmitSetting::DoorAccessList, TransmitSetting::InterlockStatus,
                                  TransmitSetting::FloorZone, TransmitSetting::FloorAccessList})
            append(s);
        if (setting == TransmitSetting::SendAllWithCards)
            append(TransmitSetting::CardUserList);
        return all;
    }
    }
    // Reached only for a value no case handles; it yields no steps.
    return {};
}

std::vector<SendJob> TTransmitParam::doorJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CDOORCS"), QStringLiteral("I_FNAME"), [&](const Fields& door) {
        // Only doors whose T_BUS and T_ADDR give this controller's bus and unit are sent.
        if (codeNumber(door(QStringLiteral("T_BUS"))) == t.bus && codeNumber(door(QStringLiteral("T_ADDR"))) == t.unit)
            lines << doorLine(door);
    });
    // With no door for this controller, a notice is shown and no job is sent, not even an empty
    // one.
    if (lines.isEmpty()) {
        m_boxes.notice(Title, NothingToSendText);
        return {};
    }
    return {job(SendOp::DoorParameters, t, lines)};
}

std::vector<SendJob> TTransmitParam::globalJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CPARAMCS"), QString(), [&](const Fields& param) {
        // Only the first CPARAMCS row is used; later rows are read and ignored.
        if (lines.isEmpty())
            lines << globalLine(param);
    });
    if (lines.isEmpty()) {
        m_boxes.notice(Title, NothingToSendText);
        return {};
    }
    return {job(SendOp::GlobalSetting, t, lines)};
}

std::vector<SendJob> TTransmitParam::cardJobs(const DownloadTarget& t)
{
    // Full range, inner blanks read as zeros, and access levels checked. The cached list is shared
    // by every controller in this send.
    const std::vector<CardData>& list = cards({TCardWalk::Range{}, CardBlanks::AsZeros, true});
    if (list.empty())
        return {};
    QStringList lines;
    const bool fast = isFastInstallModel(t.model);
    for (const CardData& c : list) {
        // A fast model gets one line per card. Others get cardGroup's five lines per card,
        // appended into one flat list.
        if (fast)
            lines << fastInstallLine(c);
        else
            lines << cardGroup(c);
    }
    return {job(fast ? SendOp::FastInstallCard : SendOp::InstallCard, t, lines)};
}

std::vector<SendJob> TTransmitParam::timeZoneJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CTZ"), QStringLiteral("I_NAME"), [&](const Fields& zone) { lines << timeZoneLine(zone); });
    // The clear is sent even when CTZ is empty.
    std::vector<SendJob> jobs{job(SendOp::ClearTimeZone, t)};
    if (!lines.isEmpty())
        jobs.push_back(job(SendOp::TimeZone, t, lines));
    return jobs;
}

std::vector<SendJob> TTransmitParam::holidayJobs(const DownloadTarget& t, bool typeTwo)
{
    QStringList dates;
    forEachRow(typeTwo ? QStringLiteral("CHOL2") : QStringLiteral("CHOL1"),
               typeTwo ? QStringLiteral("I_JDATE") : QStringLiteral("I_IDATE"),
               [&](const Fields& day) { dates << day(QStringLiteral("T_DATE")); });
    // All dates go to holidayLine for a single line, and the job is sent even with no dates.
    return {job(typeTwo ? SendOp::HolidayTwo : SendOp::HolidayOne, t, {holidayLine(dates)})};
}

std::vector<SendJob> TTransmitParam::timeSetJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CTIMESET"), QStringLiteral("I_PNAME"), [&](const Fields& set) { lines << timeSetLine(set); });
    std::vector<SendJob> jobs{job(SendOp::ClearTimer, t)};
    if (!lines.isEmpty())
        jobs.push_back(job(SendOp::TimeSet, t, lines));
    return jobs;
}

std::vector<SendJob> TTransmitParam::accessJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CACCESS"), QStringLiteral("I_ANAME"),
               [&](const Fields& level) { lines << accessLine(level, t.bus, t.unit); });
    if (lines.isEmpty()) {
        m_boxes.notice(Title, NothingToSendText);
        return {};
    }
    // With no levels nothing is sent, not even the clear; otherwise the clear goes before the
    // load.
    return {job(SendOp::ClearAccessLevel, t), job(SendOp::AccessLevel, t, lines)};
}

std::vector<SendJob> TTransmitParam::floorZoneJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CFZ"), QStringLiteral("I_HNAME"), [&](const Fields& zone) { lines << floorZoneLine(zone); });
    // As with time zones, the clear goes out even when CFZ is empty.
    std::vector<SendJob> jobs{job(SendOp::ClearFloorZone, t)};
    if (!lines.isEmpty())
        jobs.push_back(job(SendOp::FloorZone, t, lines));
    return jobs;
}

std::vector<SendJob> TTransmitParam::floorAccessJobs(const DownloadTarget& t)
{
    QStringList lines;
    forEachRow(QStringLiteral("CFACC"), QStringLiteral("I_GNAME"),
               [&](const Fields& level) { lines << floorAccessLine(level, t.bus, t.unit); });
    if (lines.isEmpty()) {
        m_boxes.notice(Title, NothingToSendText);
        return {};
    }
    return {job(SendOp::ClearFloorAccess, t), job(SendOp::FloorAccess, t, lines)};
}

// ----------------------------------------------------------- TUpdateCardInfo

QStringList cardSettingCaptions()
{
    return {QStringLiteral("Install Card"),         QStringLiteral("Delete Card"),
            QStringLiteral("Door Accessibility"),   QStringLiteral("Floor Accessibility"),
            QStringLiteral("Card Enable Flag"),     QStringLiteral("Card Expiry Status"),
            QStringLiteral("Update Card PIN"),      QStringLiteral("Clear Card Antipassback"),
            QStringLiteral("Clear Card Locked-Out")};
}

SendOutcome TUpdateCardInfo::send(const QStringList& controllerNames, CardSetting setting,
                                  const TCardWalk::Range& range)
{
    resetCards();
    for (const QString& name : controllerNames) {
        const auto target = findController(name);
        if (!target)
            continue;
        const DownloadTarget t = *target;
        // One step per controller. Capturing by reference is enough because runSteps calls the
        // step before this iteration ends.
        if (!runSteps({[&] { return jobs(t, setting, range); }}))
            return SendOutcome::Cancelled;
    }
    return SendOutcome::Done;
}

std::vector<SendJob> TUpdateCardInfo::jobs(const DownloadTarget& t, CardSetting setting, const TCardWalk::Range& range)
{
    // Floor access goes only to the lift model; other controllers get no job.
    if (setting == CardSetting::FloorAccessibility && !isLift(t))
        return {};
    // Delete and the two clear operations skip the level check, so a card whose level is missing
    // from CACCESS is still sent for them.
    const bool checkLevel = setting != CardSetting::DeleteCard && setting != CardSetting::ClearCardAntiPassback &&
                            setting != CardSetting::ClearCardLockedOut;
    // Blanks are kept, so a stored number with an inner blank is dropped here, while cardJobs
    // reads such blanks as zeros.
    const std::vector<CardData>& list = cards({range, CardBlanks::Keep, checkLevel});

    std::vector<SendJob> jobs;
    // The card store is cleared only for an install over the full range; a ranged install is sent
    // without a clear.
    if (setting == CardSetting::InstallCard && range.all)
        jobs.push_back(job(SendOp::ClearCardDb, t));
    // With no cards, a full-range install still sends the clear alone.
    if (list.empty())
        return jobs;

    const bool fast = isFastInstallModel(t.model);
    QStringList lines;
    for (const CardData& c : list) {
        switch (setting) {
        case CardSetting::InstallCard:
            if (fast)
                lines << fastInstallLine(c);
            else
                lines << cardGroup(c);
            break;
        case CardSetting::DeleteCard:
        case CardSetting::ClearCardAntiPassback:
        case CardSetting::ClearCardLockedOut:
            // These operations send the card number alone.
            lines << c.card;
            break;
        case CardSetting::DoorAccessibility:
            lines << cardAccessLine(c);
            break;
        case CardSetting::FloorAccessibility:
            lines << cardFloorAccessLine(c);
            break;
        case CardSetting::CardEnableFlag:
            lines << cardDisableLine(c);
            break;
        case CardSetting::CardExpiryStatus:
            lines << cardExpiryLine(c);
            break;
        case CardSetting::UpdateCardPin:
            lines << cardPinLine(c);
            break;
        }
    }

    // Every case below sets op; the initial value only gives it a definition.
    SendOp op = SendOp::InstallCard;
    switch (setting) {
    case CardSetting::InstallCard:
        op = fast ? SendOp::FastInstallCard : SendOp::InstallCard;
        break;
    case CardSetting::DeleteCard:
        op = SendOp::DeleteCard;
        break;
    case CardSetting::DoorAccessibility:
        op = SendOp::UpdateAccess;
        break;
    case CardSetting::FloorAccessibility:
        op = SendOp::CardFloorAccess;
        break;
    case CardSetting::CardEnableFlag:
        op = SendOp::CardEnableFlag;
        break;
    case CardSetting::CardExpiryStatus:
        op = SendOp::ExpiryStatus;
        break;
    case CardSetting::UpdateCardPin:
        op = SendOp::UpdateCardPin;
        break;
    case CardSetting::ClearCardAntiPassback:
        op = SendOp::ClearCardAntiPassback;
        break;
    case CardSetting::ClearCardLockedOut:
        op = SendOp::ClearCardLockOut;
        break;
    }
    // All cards for this controller go in one job.
    jobs.push_back(job(op, t, lines));
    return jobs;
}

}  // namespace gv::download
