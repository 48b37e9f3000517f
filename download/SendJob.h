#pragma once

#include <QString>
#include <QStringList>

namespace gv::download {

// Operation numbers of the send-data run. Numbers without a name run nothing.
enum class SendOp : int {
    DateTime = 0,
    FirmwareVersion = 1,
    SecurityOn = 2,
    SecurityOff = 3,
    SecurityOffAll = 4,
    InstallCard = 5,
    FastInstallCard = 6,
    ActivateCard = 7,
    UpdateCard = 8,
    UpdateCardGroup = 9,
    DeleteCardList = 10,
    DeleteCard = 11,
    ClearCardDb = 12,
    ClearCardLockOut = 13,
    ClearCardAntiPassback = 14,
    UpdateAccess = 15,
    ExpiryStatus = 17,
    CardEnableFlag = 18,
    SetCardPinList = 19,
    UpdateCardPin = 20,
    ClearTimer = 21,
    AllTimeSet = 22,
    TimeSet = 23,
    ClearTimeZone = 24,
    AllTimeZone = 25,
    TimeZone = 26,
    AllGlobalSetting = 27,
    GlobalSetting = 28,
    DoorParameters = 29,
    DoorParameter = 30,
    ClearAccessLevel = 31,
    AllAccessLevel = 32,
    AccessLevel = 33,
    PulseOpen = 34,
    ClearFloorZone = 35,
    FloorZone = 36,
    ClearFloorAccess = 37,
    FloorAccess = 38,
    AllFloorAccess = 39,
    AllFloorZone = 40,
    HolidayOne = 41,
    HolidayTwo = 42,
    AllHolidayOne = 43,
    AllHolidayTwo = 44,
    ClearMemory = 45,
    ClearAntiPassback = 46,
    ClearLockOut = 47,
    AllFacilityCode = 48,
    FacilityCode = 49,
    Interlock = 51,
    CardFloorAccess = 52,  // card + floor access level, "h0" per line, lift controllers only
};

// One run of the send-data window: an operation, its target controller, its
// data lines and, for operations that send one fixed text, that text.
struct SendJob {
    SendOp operation = SendOp::DateTime;
    int bus = 0;
    int unit = 0;
    QStringList lines;
    QString extra;
};

// Runs send-data jobs one at a time (the send-data window in the client).
class ISendData {
public:
    virtual ~ISendData() = default;
    // Runs one job to its end; false when the user cancelled it (a sequence
    // of jobs stops there).
    virtual bool run(const SendJob& job) = 0;
};

}  // namespace gv::download
