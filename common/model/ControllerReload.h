#pragma once

#include "common/model/ControllerRowSource.h"
#include "common/model/ControllerTable.h"

namespace gv::model {

// Rebuilds the controller table from CCONTCS and CSITE rows. Units that stay
// polled keep their sequence, failure and skip counters; units no longer in
// the rows stop being polled. Rows with a non-numeric or out-of-range bus
// (0..2) or address (0..15) are skipped. The caller holds the lock that also
// guards the poll threads' access to the table, and refreshes its grid.
void reloadControllers(ControllerTable& table, ControllerRowSource& source);

// Rebuilds the door table from CDOORCS rows (bus 0..3, address 0..15, door 0..15).
// Alarm flags are left as they are.
void reloadDoors(DoorTable& table, ControllerRowSource& source);

}  // namespace gv::model
