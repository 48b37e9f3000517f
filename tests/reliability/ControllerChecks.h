#pragma once

// What a simulated controller handed out against what reached the store.
#include "tools/simulator/tests/CommHarness.h"

#include <QString>

#include <vector>

namespace gv::sim::test {

// Cards of the events the controller handed out, oldest first.
inline std::vector<QString> handedOut(Simulator& sim, int bus, int unit)
{
    std::vector<QString> out;
    sim.withController(bus, unit, [&](SimController& c) {
        for (const QByteArray& e : c.log())
            out.push_back(QString::fromLatin1(e.mid(14, 6)));
    });
    return out;
}

inline std::vector<QString> cards(const std::vector<model::TTransRecord>& all, int bus, int unit)
{
    std::vector<QString> out;
    for (const auto& r : all)
        if (r.code.str() == u"C0" && r.busNo.str().toInt() == bus && r.unitNo.str().toInt() == unit)
            out.push_back(r.cardNo.str());
    return out;
}

inline bool collected(Simulator& sim, int bus, int unit, int expected)
{
    bool done = false;
    sim.withController(bus, unit, [&](SimController& c) { done = c.generated() == expected && c.uncollected() == 0; });
    return done;
}

}  // namespace gv::sim::test
