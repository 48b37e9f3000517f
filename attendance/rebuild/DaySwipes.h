#pragma once

#include "attendance/SwipeCapture.h"

#include <QString>

#include <atomic>
#include <vector>

namespace gv::attendance::rebuild {

// One card holder's "C0"/"Ci" records of one transaction date, in stored order.
struct CardSwipes {
    QString date;    // TDATE "YYYY/MM/DD"
    QString cardNo;  // CARDNO, trimmed
    std::vector<Swipe> swipes;
};

// Reads a daily transaction file once, in stored order, and groups its valid
// entry and exit records by TDATE + CARDNO; other records and rows marked
// deleted are passed over. Stops early when *abort becomes true. Throws
// dbf::DbfError for a file that cannot be read or lacks a needed field.
std::vector<CardSwipes> readDaySwipes(const QString& path, const std::atomic<bool>* abort = nullptr);

}  // namespace gv::attendance::rebuild
