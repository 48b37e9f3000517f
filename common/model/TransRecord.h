#pragma once

#include "common/model/FixedString.h"

namespace gv::model {

// The stored transaction record: the unit of the store queue and of the
// daily transaction files (field names of the file in brackets).
struct TTransRecord {
    FixedString<10> date;         // TDATE "yyyy/mm/dd"
    FixedString<8> time;          // TTIME "hh:mm:ss"
    FixedString<2> code;          // TRANS_CODE
    FixedString<30> description;  // TRANS_DESC
    FixedString<2> busNo;         // BUSNO "00".."03"
    FixedString<2> unitNo;        // UNITNO "00".."15"
    FixedString<2> readerNo;      // READERNO
    FixedString<12> controllerName;  // CONTNAME
    FixedString<12> doorName;     // DRNAME
    FixedString<6> cardNo;        // CARDNO
    FixedString<35> name;         // NAME
    FixedString<12> department;   // DEPT
    FixedString<12> jobTitle;     // JOB
    FixedString<15> workstation;  // WRKSTAT
    FixedString<15> ipAddress;    // IPADDR
    FixedString<12> shift;        // SHIFT

    friend bool operator==(const TTransRecord&, const TTransRecord&) = default;
};

// The monitor's record of one online line (and the fields of a client text).
struct TOnlineTrans {
    FixedString<10> date;
    FixedString<8> time;
    FixedString<2> code;
    FixedString<30> description;
    FixedString<2> busNo;
    FixedString<2> unitNo;
    FixedString<2> readerNo;
    FixedString<6> cardNo;
    FixedString<12> controllerName;
    FixedString<12> doorName;
    FixedString<35> name;
    FixedString<20> workstation;
    FixedString<15> ipAddress;

    friend bool operator==(const TOnlineTrans&, const TOnlineTrans&) = default;
};

// One line of the transaction feed.
struct FeedRecord {
    FixedString<2> code;
    FixedString<8> date;   // "yyyymmdd"
    FixedString<6> time;   // "hhmmss"
    FixedString<6> cardNo;
    FixedString<35> name;  // at most 30 characters are sent
    FixedString<12> doorName;

    friend bool operator==(const FeedRecord&, const FeedRecord&) = default;
};

}  // namespace gv::model
