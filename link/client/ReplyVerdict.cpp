#include "link/client/ReplyVerdict.h"

#include <initializer_list>

namespace gv::link {

namespace {

constexpr int UnitsPerBus = 16;
constexpr int DoorsPerUnit = 16;

bool oneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

QString row(int bus, int unit, const QString& state)
{
    return QStringLiteral("%1  %2    %3").arg(bus, 2, 10, QChar(u'0')).arg(unit, 2, 10, QChar(u'0')).arg(state);
}

}  // namespace

bool isUnanswered(const QString& code)
{
    return oneOf(code.toUpper(), {"SCD", "SCM", "SPT", "SRC", "SRD", "SOS", "SOE"});
}

Verdict verdictOf(const QString& code, const CommandReply& reply)
{
    if (!reply.received)
        return Verdict::NoAnswer;
    const QString c = code.toUpper();
    if (oneOf(c, {"SLS", "SLO"}))
        return reply.text == QLatin1String("Connected") ? Verdict::Accepted : Verdict::Refused;
    // Actions answer "1" when taken and "0" when refused ("SPT" answers only a refusal).
    if (oneOf(c, {"SMD", "SR1", "SR2", "SAK", "SWP", "STR", "SCL", "SPT"}))
        return reply.text == QLatin1String("1") ? Verdict::Accepted : Verdict::Refused;
    return Verdict::Accepted;
}

int exitStatusOf(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
    case Verdict::Sent:
        return 0;
    case Verdict::Refused:
        return 1;
    case Verdict::NoAnswer:
        return 2;
    }
    return 2;
}

QStringList controllerStatusRows(const QString& status)
{
    QStringList rows{QStringLiteral("BUS UNIT STATE")};
    for (int i = 0; i < status.size(); ++i) {
        const QChar c = status[i];
        const QString state = c == u'U' ? QStringLiteral("up")
                              : c == u'D' ? QStringLiteral("down")
                              : c == u'N' ? QStringLiteral("undefined")
                                          : QStringLiteral("unknown (%1)").arg(c);
        rows << row(i / UnitsPerBus, i % UnitsPerBus, state);
    }
    return rows;
}

QStringList doorStatusRows(int bus, const QString& status)
{
    QStringList rows{QStringLiteral("BUS UNIT DOOR STATE")};
    for (int i = 0; i < status.size(); ++i) {
        const QChar c = status[i];
        const QString state = c == u'U' ? QStringLiteral("normal")
                              : c == u'A' ? QStringLiteral("alarm")
                              : c == u'N' ? QStringLiteral("undefined")
                                          : QStringLiteral("unknown (%1)").arg(c);
        rows << row(bus, i / DoorsPerUnit, QStringLiteral("%1   %2").arg(i % DoorsPerUnit, 2, 10, QChar(u'0')).arg(state));
    }
    return rows;
}

}  // namespace gv::link
