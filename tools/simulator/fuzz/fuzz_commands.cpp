// The simulator's control commands arrive over a TCP socket: any text must
// give an answer or an "error:" line, never a crash or a hang. Commands that
// pick ports or end the run are left out so the fuzzer touches no other ports.
// A line "!CCDATA" delivers configuration command CC with DATA to the
// controller at bus 0, unit 0, as the server would, so that stored
// configuration meets swipes, decisions and listings in the same input.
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
        s->execute(QStringLiteral("add 0 0 8 udp"));
        return s;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.startsWith('!')) {
            sim->withController(0, 0, [&](gv::sim::SimController& c) {
                gv::sim::SimRequest r;
                r.command = raw.mid(1, 2);
                r.data = raw.mid(3);
                (void)c.handle(r);
                (void)c.decideSwipe(int(std::uint8_t(raw.size())) % 48, QString::fromLatin1(raw.mid(3, 6)));
            });
            continue;
        }
        const QString line = QString::fromLatin1(raw);
        const QString cmd = line.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        if (cmd == u"tcp-port" || cmd == u"udp-port" || cmd == u"control" || cmd == u"restart" || cmd == u"quit")
            continue;
        (void)sim->execute(line);
    }
    return 0;
}
