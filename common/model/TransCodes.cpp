/*
 * Holds the transaction code tables: a constant server table of 117 rows mapping a two-character
 * code to a description and an alarm class, and a 116-row client table built from it at compile
 * time. server() and client() hand out function-local static tables that view these arrays. find()
 * scans a table by the first two characters, describe() falls back to UnknownTransCode, and
 * alarmClass() always consults the server table.
 */
#include "common/model/TransCodes.h"

#include <array>

namespace gv::model {

namespace {

// Short aliases keep each table row on one line.
constexpr AlarmClass N = AlarmClass::Normal;
constexpr AlarmClass W = AlarmClass::Warning;
constexpr AlarmClass A = AlarmClass::Alarm;

// Codes are case-sensitive and lookups compare exact characters. Rows are scanned in order, so the
// first row with a given code wins, and the table need not be sorted.
constexpr std::array<TransCodeInfo, 117> kServerCodes = {{
    {"SG", "Log In", N},
    {"SH", "Log Out", N},
    {"SI", "Gardova Start Up", N},
    {"SJ", "Gardova Shut Down", N},
    {"SK", "Controller Down", A},
    {"SL", "Controller Up", W},
    {"SM", "Fire Door Opened", W},
    {"SN", "Fire Alarm Disabled", W},
    {"SO", "Fire Alarm Ignored", W},
    {"SP", "Fire Alarm Off", W},
    {"SQ", "Fire Alarm Enabled", W},
    {"SR", "Fire Alarm", A},
    {"SS", "Alarm Stop", W},
    {"ST", "Alarm Acknowledged", W},
    {"SU", "Free All Doors", W},
    {"SV", "Lock All Doors", W},
    {"SW", "Hard Disk Full", A},
    {"SX", "Online Printing On", N},
    {"SY", "Online Printing Off", N},
    {"S0", "Connection Establised", W},
    {"S1", "Connection Lost", W},
    {"S2", "Challenge Failed", W},
    {"S3", "Data Changed", W},
    {"S4", "Already Logged On", W},
    {"S5", "Wrong Password", W},
    {"S6", "Invalid User ID", W},
    {"S7", "Send Pulse Open", W},
    {"S8", "Restrict Connection", W},
    {"S9", "Allow Connection", W},
    {"Sa", "Create Backup Set", W},
    {"Sb", "Reindex DB", W},
    {"Sc", "Start ClearTrans Files", W},
    {"Sd", "Connection Rejected", W},
    {"Se", "Start Auto-Backup", W},
    {"Sf", "Auto-Backup Finished", W},
    {"Sg", "On Auto-Backup", W},
    {"Sh", "Off Auto-Backup", W},
    {"Si", "Set Auto-Rebuild", W},
    {"Sj", "Off Auto-Rebuild", W},
    {"Sk", "End ClearTrans Files", W},
    {"Sl", "Authorised Server Access", W},
    {"Sm", "PCI Down", A},
    {"Sn", "PCI Up", W},
    {"So", "Online Printer Down", A},
    {"Sp", "Online Printer Up", W},
    {"Sq", "On Daily Att Proc", W},
    {"Sr", "On Monthly Att Proc", W},
    {"Ss", "Start-Daily Att Proc", W},
    {"St", "End-Daily Att Proc", W},
    {"Su", "Start-Monthly Att Proc", W},
    {"Sv", "End-Monthly Att Proc", W},
    {"Sw", "Abort Time Att Process", W},
    {"Sy", "Clear Daily Time Att", N},
    {"Sx", "PC Time Changed", W},
    {"Sz", "Trn Log (Auto-Export)", N},
    {"C0", "Valid Entry Access", N},
    {"C1", "AntiPB Violation", W},
    {"C2", "Unknown Card Number", W},
    {"C3", "Wrong Facility Code", W},
    {"C4", "Reader Reset", W},
    {"C5", "Reader Up", W},
    {"C6", "Reader Down", A},
    {"C7", "Controller Reset", W},
    {"C8", "Enter Prog Mode", W},
    {"C9", "Exit Prog Mode", W},
    {"CA", "Memory Cleared", W},
    {"CB", "Reset Antipassback", N},
    {"CC", "Manual Lock Release", N},
    {"CD", "Wrong Pin/Password", W},
    {"CE", "Door Left Open", W},
    {"CF", "Door Closed", N},
    {"CG", "Door Forced Open", A},
    {"CH", "Card Locked Out", W},
    {"CI", "Reset Lock Out", N},
    {"CJ", "Wrong Time Zone", W},
    {"CK", "Duress Alarm", A},
    {"CL", "Dr Interlocked", N},
    {"CM", "Alarm On", A},
    {"CN", "Alarm Off", N},
    {"CO", "Door Security", N},
    {"CP", "Alarm Delay Arm Start", W},
    {"CQ", "Alarm Armed", W},
    {"CR", "Alarm Trigger", W},
    {"CS", "Alarm Disarm", W},
    {"CT", "Alarm Isolated", W},
    {"CU", "Output On", N},
    {"CV", "Output Off", N},
    {"CW", "Output Isolated", N},
    {"CX", "Input On", N},
    {"CY", "Input Off", N},
    {"CZ", "Change Pin", N},
    {"Ca", "Valid Pin Access", N},
    {"Cb", "Card Disabled", N},
    {"Cc", "Card Enabled", N},
    {"Cd", "Pulse Door Open", N},
    {"Ce", "Door Open", N},
    {"Cf", "Invalid Pin Access", W},
    {"Cg", "Inactive Card", W},
    {"Ch", "Card Expired", W},
    {"Ci", "Valid Exit Access", N},
    {"Cj", "Cold Start", W},
    {"Ck", "Door Security On", N},
    {"Cl", "Door Security Off", N},
    {"Cm", "Tr m", N},
    {"Cn", "Tr n", N},
    {"Co", "Tr o", N},
    {"Cp", "Fire Alarm On", N},
    {"Cq", "Fire Alarm Off", N},
    {"Cr", "Tamper On", N},
    {"Cs", "Mains Fail", N},
    {"Ct", "Mains Normal", N},
    {"Cu", "Power Low", N},
    {"Cv", "Power Normal", N},
    {"Cw", "Invalid FingerPrint", N},
    {"Cx", "Master Verified", N},
    {"Cy", "Master Registered", N},
    {"Cz", "User Registered", N},
}};

// The client's copy: no "Sz", and six rows worded differently.
struct ClientWording {
    // Two-character code matched against the server rows.
    const char* code;
    // Replaces the server description in the client table.
    const char* description;
};
// Each override applies to the server row with the same code; the alarm class stays the server's.
constexpr ClientWording kClientWording[] = {
    {"Si", "Start Rebuild Trans"}, {"Sj", "End Rebuild Trans"}, {"Sl", "Server Access Denied"},
    {"Cm", "Tamper On"},           {"Cn", "Mains Fail"},        {"Co", "Mains Normal"},
};

// Compares only the first two characters, so both arguments need at least two.
constexpr bool sameCode(const char* a, const char* b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// Copies the server rows in order, skipping "Sz" and applying any wording override. Dropping
// exactly one row fills the 116 slots; in constant evaluation, writing past them would not
// compile.
constexpr std::array<TransCodeInfo, 116> clientCodes()
{
    std::array<TransCodeInfo, 116> out{};
    std::size_t n = 0;
    for (TransCodeInfo row : kServerCodes) {
        if (sameCode(row.code, "Sz"))
            continue;
        for (const ClientWording& w : kClientWording)
            if (sameCode(row.code, w.code))
                row.description = w.description;
        out[n++] = row;
    }
    return out;
}

// Computed at compile time, so the client table needs no start-up work.
constexpr std::array<TransCodeInfo, 116> kClientCodes = clientCodes();

}  // namespace

const TransCodeTable& TransCodeTable::server()
{
    // Built on first use; the span points into the namespace-level constant array, which lives for
    // the whole program.
    static const TransCodeTable t(kServerCodes);
    return t;
}

const TransCodeTable& TransCodeTable::client()
{
    static const TransCodeTable t(kClientCodes);
    return t;
}

// Only the first two characters count: "C0" and "C0xyz" both find "Valid Entry Access", and
// anything shorter finds nothing.
const TransCodeInfo* TransCodeTable::find(QStringView code) const
{
    if (code.size() < 2)
        return nullptr;
    const QChar a = code.at(0);
    const QChar b = code.at(1);
    // A linear scan of up to 117 rows; QLatin1Char turns each byte into a QChar for the
    // comparison.
    for (const TransCodeInfo& row : m_rows) {
        if (a == QLatin1Char(row.code[0]) && b == QLatin1Char(row.code[1]))
            return &row;
    }
    return nullptr;
}

QString TransCodeTable::describe(QStringView code) const
{
    const TransCodeInfo* row = find(code);
    // The descriptions are ASCII literals, so reading them as Latin-1 keeps them unchanged.
    return QString::fromLatin1(row ? row->description : UnknownTransCode);
}

AlarmClass alarmClass(QStringView code)
{
    // Codes starting with anything but 'S' or 'C' are Normal without a lookup; e.g. "C6" gives
    // Alarm, "SL" Warning and "XY" Normal.
    if (code.size() < 2 || (code.at(0) != u'S' && code.at(0) != u'C'))
        return AlarmClass::Normal;
    // The server table is used here on both sides; the client copy has the same alarm classes and
    // only lacks "Sz".
    const TransCodeInfo* row = TransCodeTable::server().find(code);
    return row ? row->alarmClass : AlarmClass::Normal;
}

}  // namespace gv::model
