// The simulator's control commands arrive over a TCP socket: any text must
// give an answer or an "error:" line, never a crash or a hang. Commands that
// pick ports or end the run are left out so the fuzzer touches no other ports.
#include "tools/simulator/Simulator.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static gv::sim::Simulator* sim = [] {
        auto* s = new gv::sim::Simulator;
        s->execute(QStringLiteral("tcp-port 0"));
        s->execute(QStringLiteral("udp-port 0"));
        return s;
    }();
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& line : text.split(u'\n')) {
        const QString cmd = line.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        if (cmd == u"tcp-port" || cmd == u"udp-port" || cmd == u"control" || cmd == u"restart" || cmd == u"quit")
            continue;
        (void)sim->execute(line);
    }
    return 0;
}
