#pragma once

#include "controllers/Exchange.h"

namespace gv::proto {

// The transport behind every exchange: serial bus, TCP stream or datagrams.
// Adds to IFrameLink a bounded wait for received bytes, so the exchange's
// 25 ms ticks end as soon as bytes arrive instead of sleeping blindly.
class IControllerLink : public IFrameLink {
public:
    // Returns when bytes may be read or after ms milliseconds.
    virtual void waitReadable(int ms) = 0;
};

}  // namespace gv::proto
