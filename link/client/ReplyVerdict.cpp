/*
 * Turns command replies into verdicts and process exit statuses, and formats controller and door
 * status strings as aligned text rows. verdictOf first separates no reply from a reply, then
 * judges by the upper-cased command code. The row builders map each character's position in the
 * status string to a bus and unit, or a unit and door, and take names from the optional tables.
 */
#include "link/client/ReplyVerdict.h"

#include <initializer_list>

namespace gv::link {

namespace {

// Positions in the controller status string run 16 per bus, so index 35 is bus 2, unit 3.
constexpr int UnitsPerBus = 16;
constexpr int DoorsPerUnit = 16;

bool oneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

QString number(int n)
{
    // Two digits, zero-padded: 3 becomes "03". The field width does not cut, so 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString nameOrDash(const QString& name)
{
    const QString n = name.trimmed();
    // Pads to 12 columns so the state column lines up; a longer name is not cut.
    return (n.isEmpty() ? QStringLiteral("-") : n).leftJustified(12, u' ');
}

}  // namespace

bool isUnanswered(const QString& code)
{
    // The code is upper-cased first, so "scd" matches as well as "SCD".
    return oneOf(code.toUpper(), {"SCD", "SCM", "SPT", "SRC", "SRD", "SOS", "SOE"});
}

Verdict verdictOf(const QString& code, const CommandReply& reply)
{
    if (!reply.received)
        return Verdict::NoAnswer;
    const QString c = code.toUpper();
    // Only reached when a reply came, but its text may be empty. An empty text to an action counts
    // as Refused, while any code not listed below is Accepted on any text.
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
    // Reached only for a value outside the named enumerators; it is reported like no answer.
    return 2;
}

QStringList controllerStatusRows(const QString& status, const ControllerStatusTable* names)
{
    QStringList rows{QStringLiteral("BUS UNIT NAME         STATE")};
    for (int i = 0; i < status.size(); ++i) {
        const int bus = i / UnitsPerBus, unit = i % UnitsPerBus;
        const QChar c = status[i];
        const QString state = c == u'U' ? QStringLiteral("up")
                              : c == u'D' ? QStringLiteral("down")
                              : c == u'N' ? QStringLiteral("undefined")
                                          : QStringLiteral("unknown (%1)").arg(c);
        // Without a table the name is empty and prints as "-".
        const QString name = names ? names->entry(bus, unit).name : QString();
        rows << QStringLiteral("%1  %2   %3 %4").arg(number(bus), number(unit), nameOrDash(name), state);
    }
    return rows;
}

QStringList doorStatusRows(int bus, const QString& status, const DoorNameTable* names)
{
    QStringList rows{QStringLiteral("BUS UNIT DOOR NAME         STATE")};
    for (int i = 0; i < status.size(); ++i) {
        // Here positions run within the given bus, 16 per unit, so index 35 is unit 2, door 3.
        const int unit = i / DoorsPerUnit, door = i % DoorsPerUnit;
        const QChar c = status[i];
        const QString state = c == u'U' ? QStringLiteral("normal")
                              : c == u'A' ? QStringLiteral("alarm")
                              : c == u'N' ? QStringLiteral("undefined")
                                          : QStringLiteral("unknown (%1)").arg(c);
        const QString name = names ? names->entry(bus, unit, door).name : QString();
        rows << QStringLiteral("%1  %2   %3   %4 %5").arg(number(bus), number(unit), number(door), nameOrDash(name), state);
    }
    return rows;
}

}  // namespace gv::link
