/*
 * Hosts simulated controllers, keyed by bus and unit, on three kinds of endpoint: TCP listeners,
 * UDP sockets and pseudo-terminals. Several controllers can share one endpoint and are told apart
 * by m_placement. A single I/O thread builds a poll set and handler closures under m_mutex, polls,
 * then runs the handlers under the mutex. It also sends queued replies once they are due and
 * drives traffic generation. Text commands arrive through execute, either from the caller or from
 * control connections. Each command takes the same mutex, so commands and I/O never overlap.
 */
#include "tools/simulator/Simulator.h"

#include "common/model/ControllerModels.h"
#include "common/model/TransCodes.h"
#include "controllers/DatagramWrapper.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace gv::sim {

// One listening socket, datagram socket or pseudo-terminal master per link and key. Controllers
// placed on the same link and key share it. The destructor closes what it holds.
struct Simulator::Endpoint {
    SimLink link;
    QString key;  // IP address, or the bus number of a serial bus
    int fd = -1;
    int slaveFd = -1;  // serial: kept open so the bus never hangs up
    QString path;      // serial: the device path to give the server
    RequestStream stream;
    ~Endpoint()
    {
        if (fd >= 0)
            ::close(fd);
        if (slaveFd >= 0)
            ::close(slaveFd);
    }
};

// One accepted TCP connection, either to a controller endpoint or to the control port. line
// buffers partial command lines, and stream buffers partial frames.
struct Simulator::Conn {
    int fd = -1;
    Endpoint* ep = nullptr;  // null: a control connection
    RequestStream stream;
    QByteArray line;
    ~Conn()
    {
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }
};

// A reply waiting until its due time. Datagram replies go to peer with sendto, pty replies are
// written, and any other reply is sent on fd.
struct Simulator::Outgoing {
    std::int64_t due = 0;
    int fd = -1;
    QByteArray bytes;
    bool datagram = false;
    bool pty = false;
    sockaddr_in peer{};
};

namespace {

std::int64_t nowMs()
{
    // A static timer started on the first call. Due times follow this monotonic count, not the
    // wall clock or any controller clock.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

// Accepts only IPv4 text. Other input returns false.
bool parseAddress(const QString& ip, int port, sockaddr_in& a)
{
    a = sockaddr_in{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    return ::inet_pton(AF_INET, ip.toLatin1().constData(), &a.sin_addr) == 1;
}

// Reports -1 for a closed descriptor. After binding port 0 it reports the port the system chose.
int boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

// Stream sockets also listen with a backlog of 16, while datagram sockets are only bound.
// SO_REUSEADDR lets a restart rebind a port that was just closed.
int openListener(const QString& ip, int port, int type, QString* error)
{
    sockaddr_in a;
    if (!parseAddress(ip, port, a)) {
        *error = QStringLiteral("error: bad address %1").arg(ip);
        return -1;
    }
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
        *error = QStringLiteral("error: %1:%2: %3").arg(ip).arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

// Raw mode passes frame bytes through unchanged, with no echo or line editing. If the attributes
// cannot be read, the descriptor is left as it is.
void makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

// Returns nothing when the text is not a number in the given base.
std::optional<int> number(const QString& s, int base = 10)
{
    bool ok = false;
    const int v = s.toInt(&ok, base);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

Simulator::Simulator()
{
    // The I/O thread runs from construction until the destructor sets m_stop.
    m_io = std::thread([this] { ioLoop(); });
}

Simulator::~Simulator()
{
    // The thread is joined before connections and endpoints are freed, because its handler
    // closures hold raw pointers to them.
    m_stop = true;
    m_io.join();
    std::lock_guard l(m_mutex);
    m_conns.clear();
    m_endpoints.clear();
    if (m_controlFd >= 0)
        ::close(m_controlFd);
}

QString Simulator::help()
{
    return QStringLiteral(
        "tcp-port N | udp-port N        port of data collectors / datagram endpoints (before add; 0: any)\n"
        "mask tcp|udp HEX               XOR mask of the network links\n"
        "add BUS UNIT MODEL tcp|udp|serial [IP]   a controller (MODEL is the code 0..9, A..C)\n"
        "swipe BUS UNIT READER CARD [CODE]        a card at a reader (CODE hex; without it the stored cards decide)\n"
        "decide BUS UNIT READER CARD    the code a swipe would get now, without recording it\n"
        "clock BUS UNIT YYYYMMDDHHMMSS  set the controller's clock\n"
        "event BUS UNIT CODE [READER [CARD]]      raise an event code (hex)\n"
        "down BUS UNIT | up BUS UNIT    stop / start answering\n"
        "late BUS UNIT MS               answer MS milliseconds late\n"
        "badsum BUS UNIT N              next N replies with a bad checksum (-1: all, 0: none)\n"
        "drop BUS UNIT N                drop the next N replies (-1: all, 0: none)\n"
        "traffic BUS|* UNIT|* RATE|max [LIMIT]    random traffic per unit (events/s), or full replies\n"
        "restart tcp|udp                close and reopen the network endpoints\n"
        "control PORT                   accept these commands on a TCP port\n"
        "status [BUS UNIT] | received BUS UNIT [CMD|stored] | help | quit");
}

// Runs f under the mutex. Returns false when no controller sits at that bus and unit.
bool Simulator::withController(int bus, int unit, const std::function<void(SimController&)>& f)
{
    std::lock_guard l(m_mutex);
    const auto it = m_controllers.find({bus, unit});
    if (it == m_controllers.end())
        return false;
    f(*it->second);
    return true;
}

void Simulator::forEachController(const std::function<void(SimController&)>& f)
{
    std::lock_guard l(m_mutex);
    for (auto& [k, c] : m_controllers)
        f(*c);
}

// Reports the bound port of the first TCP endpoint, or the configured port while none exists.
int Simulator::tcpPort() const
{
    std::lock_guard l(m_mutex);
    for (const auto& e : m_endpoints) {
        if (e->link == SimLink::Tcp)
            return boundPort(e->fd);
    }
    return m_tcpPort;
}

int Simulator::udpPort() const
{
    std::lock_guard l(m_mutex);
    for (const auto& e : m_endpoints) {
        if (e->link == SimLink::Udp)
            return boundPort(e->fd);
    }
    return m_udpPort;
}

int Simulator::controlPort() const
{
    std::lock_guard l(m_mutex);
    return boundPort(m_controlFd);
}

QString Simulator::serialPath(int bus) const
{
    std::lock_guard l(m_mutex);
    for (const auto& e : m_endpoints) {
        if (e->link == SimLink::Serial && e->key == QString::number(bus))
            return e->path;
    }
    return {};
}

// Reuses the endpoint with the same link and key, or opens a new one. The caller holds m_mutex.
Simulator::Endpoint* Simulator::endpointFor(SimLink link, const QString& key, QString* error)
{
    for (auto& e : m_endpoints) {
        if (e->link == link && e->key == key)
            return e.get();
    }
    auto ep = std::make_unique<Endpoint>();
    ep->link = link;
    ep->key = key;
    if (link == SimLink::Serial) {
        // On any failure the new endpoint is discarded, and its destructor closes the master.
        ep->fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128] = {};
        if (ep->fd < 0 || ::grantpt(ep->fd) != 0 || ::unlockpt(ep->fd) != 0 || ::ptsname_r(ep->fd, name, sizeof name) != 0) {
            *error = QStringLiteral("error: no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        ep->path = QString::fromLocal8Bit(name);
        ep->slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        makeRaw(ep->fd);
        if (ep->slaveFd >= 0)
            makeRaw(ep->slaveFd);
    } else {
        // Every collector or datagram endpoint of one run shares the port (the server uses one).
        int port = link == SimLink::Tcp ? m_tcpPort : m_udpPort;
        for (const auto& e : m_endpoints) {
            if (e->link == link)
                port = boundPort(e->fd);
        }
        ep->fd = openListener(key, port, link == SimLink::Tcp ? SOCK_STREAM : SOCK_DGRAM, error);
        if (ep->fd < 0)
            return nullptr;
        if (link == SimLink::Tcp)
            m_tcpPort = boundPort(ep->fd);
        else
            m_udpPort = boundPort(ep->fd);
    }
    m_endpoints.push_back(std::move(ep));
    return m_endpoints.back().get();
}

// Closes a link's sockets but keeps the Endpoint objects, with their keys, so a restart can reopen
// them. Connections accepted on those endpoints are dropped. A UDP restart discards queued
// datagram replies, and a TCP restart discards every non-datagram one.
void Simulator::closeEndpoints(SimLink link)
{
    std::erase_if(m_conns, [&](const std::unique_ptr<Conn>& c) { return c->ep && c->ep->link == link; });
    std::vector<int> fds;
    for (auto& e : m_endpoints) {
        if (e->link == link) {
            fds.push_back(e->fd);
            // The I/O thread may be polling it: stop listening now, not when poll returns.
            ::shutdown(e->fd, SHUT_RDWR);
            ::close(e->fd);
            e->fd = -1;
        }
    }
    std::erase_if(m_outgoing, [&](const Outgoing& o) {
        return o.datagram ? link == SimLink::Udp : link == SimLink::Tcp;
    });
}

// Validates bus 0..3, unit 0..15 and the model code. The endpoint opens before the controller is
// made, so a failure changes nothing. Adding an existing bus and unit again replaces that
// controller with a fresh one and moves its placement.
QString Simulator::cmdAdd(const QStringList& a)
{
    if (a.size() < 5)
        return QStringLiteral("error: add BUS UNIT MODEL tcp|udp|serial [IP]");
    const auto bus = number(a[1]);
    const auto unit = number(a[2]);
    const int model = model::ModelCatalogue::server().numberFromCode(a[3]);
    if (!bus || !unit || *bus < 0 || *bus > 3 || *unit < 0 || *unit > 15)
        return QStringLiteral("error: bus 0..3 and unit 0..15");
    if (model == model::UnknownModel)
        return QStringLiteral("error: unknown model %1").arg(a[3]);
    const QString kind = a[4].toLower();
    SimLink link;
    QString key;
    if (kind == u"tcp" || kind == u"udp") {
        link = kind == u"tcp" ? SimLink::Tcp : SimLink::Udp;
        key = a.size() > 5 ? a[5] : QStringLiteral("127.0.0.1");
    } else if (kind == u"serial") {
        link = SimLink::Serial;
        key = QString::number(*bus);
    } else {
        return QStringLiteral("error: link tcp, udp or serial");
    }
    QString error;
    Endpoint* ep = endpointFor(link, key, &error);
    if (!ep)
        return error;
    m_controllers[{*bus, *unit}] = std::make_unique<SimController>(*bus, *unit, model);
    m_placement[{*bus, *unit}] = {link, key};
    switch (link) {
    case SimLink::Serial:
        // The answer tells how to reach the controller: the pty path for serial, or the address
        // and bound port for network links.
        return QStringLiteral("serial %1 %2").arg(*bus).arg(ep->path);
    case SimLink::Tcp:
        return QStringLiteral("tcp %1 %2").arg(key).arg(boundPort(ep->fd));
    case SimLink::Udp:
        break;
    }
    return QStringLiteral("udp %1 %2").arg(key).arg(boundPort(ep->fd));
}

// "*" matches every bus or unit. A non-numeric value matches nothing. The caller holds m_mutex.
std::vector<SimController*> Simulator::select(const QString& bus, const QString& unit)
{
    std::vector<SimController*> out;
    for (auto& [k, c] : m_controllers) {
        if ((bus == u"*" || number(bus) == k.first) && (unit == u"*" || number(unit) == k.second))
            out.push_back(c.get());
    }
    return out;
}

QString Simulator::cmdTraffic(const QStringList& a)
{
    if (a.size() < 4)
        return QStringLiteral("error: traffic BUS|* UNIT|* RATE|max [LIMIT]");
    // "max" sets saturation with rate 0, so generate() records nothing and only the top-up before
    // each poll feeds events.
    const bool saturate = a[3] == u"max";
    bool ok = saturate;
    const double rate = saturate ? 0 : a[3].toDouble(&ok);
    if (!ok || rate < 0)
        return QStringLiteral("error: RATE is events per second or max");
    std::int64_t limit = -1;
    if (a.size() > 4) {
        limit = a[4].toLongLong(&ok);
        if (!ok)
            return QStringLiteral("error: LIMIT is a number");
    }
    const auto units = select(a[1], a[2]);
    for (SimController* c : units)
        c->setTraffic(rate, limit, saturate);
    return QStringLiteral("traffic on %1 units").arg(units.size());
}

QString Simulator::cmdStatus(const QStringList& a)
{
    QStringList lines;
    const auto units = a.size() >= 3 ? select(a[1], a[2]) : select(QStringLiteral("*"), QStringLiteral("*"));
    for (SimController* c : units) {
        // For example: "01 03 model 5 up polls 12 generated 40 uncollected 9 clock 2024/01/02
        // 03:04:05". Polls counts "M0" requests.
        lines << QStringLiteral("%1 %2 model %3 %4 polls %5 generated %6 uncollected %7 clock %8")
                     .arg(c->bus(), 2, 10, QLatin1Char('0'))
                     .arg(c->unit(), 2, 10, QLatin1Char('0'))
                     .arg(c->model())
                     .arg(c->isDown() ? QStringLiteral("down") : QStringLiteral("up"))
                     .arg(c->requests("M0"))
                     .arg(c->generated())
                     .arg(c->uncollected())
                     .arg(c->clock().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    }
    return lines.join(u'\n');
}

QString Simulator::cmdReceived(const QStringList& a)
{
    if (a.size() < 3)
        return QStringLiteral("error: received BUS UNIT [CMD|stored]");
    const auto units = select(a[1], a[2]);
    // Requires exactly one controller, so "*" is refused unless it matches a single unit.
    if (units.size() != 1)
        return QStringLiteral("error: no such controller");
    const SimConfig& config = units.front()->config();
    // "stored" lists only what the configuration keeps. A command name instead filters the
    // received lines to that command.
    if (a.size() > 3 && a[3] == u"stored") {
        const QStringList stored = config.describe();
        return stored.isEmpty() ? QStringLiteral("nothing stored") : stored.join(u'\n');
    }
    QStringList lines;
    for (const auto& [cmd, list] : units.front()->received()) {
        if (a.size() > 3 && a[3].toLatin1() != cmd)
            continue;
        for (const QByteArray& d : list)
            lines << QString::fromLatin1(cmd) + u' ' + QString::fromLatin1(d);
    }
    // Then what the controller keeps of it, once it keeps anything.
    if (a.size() == 3 && config.configured())
        lines << QStringLiteral("stored:") << config.describe();
    return lines.join(u'\n');
}

// The control port listens on loopback only. A new listener replaces the old one, and connections
// already accepted stay open.
QString Simulator::openControl(int port)
{
    QString error;
    const int fd = openListener(QStringLiteral("127.0.0.1"), port, SOCK_STREAM, &error);
    if (fd < 0)
        return error;
    if (m_controlFd >= 0)
        ::close(m_controlFd);
    m_controlFd = fd;
    return QStringLiteral("control %1").arg(boundPort(fd));
}

// Blank lines and lines starting with '#' give an empty answer. Each command runs entirely under
// m_mutex.
QString Simulator::execute(const QString& line)
{
    const QStringList a = line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (a.isEmpty() || a[0].startsWith(u'#'))
        return {};
    const QString& cmd = a[0];
    std::lock_guard l(m_mutex);
    if (cmd == u"help")
        return help();
    if (cmd == u"quit") {
        m_quit = true;
        return QStringLiteral("bye");
    }
    // The port is read when an endpoint opens with no other endpoint of its link, and on restart.
    if (cmd == u"tcp-port" || cmd == u"udp-port") {
        const auto p = a.size() > 1 ? number(a[1]) : std::nullopt;
        if (!p || *p < 0 || *p > 65535)
            return QStringLiteral("error: port 0..65535");
        (cmd == u"tcp-port" ? m_tcpPort : m_udpPort) = *p;
        return QStringLiteral("ok");
    }
    if (cmd == u"mask") {
        // The mask is hex, 0..255, and applies to every later read and reply on that link.
        const auto m = a.size() > 2 ? number(a[2], 16) : std::nullopt;
        if (!m || *m < 0 || *m > 255 || (a[1] != u"tcp" && a[1] != u"udp"))
            return QStringLiteral("error: mask tcp|udp HEX");
        (a[1] == u"tcp" ? m_masks.tcp : m_masks.datagram) = std::uint8_t(*m);
        return QStringLiteral("ok");
    }
    if (cmd == u"add")
        return cmdAdd(a);
    if (cmd == u"traffic")
        return cmdTraffic(a);
    if (cmd == u"status")
        return cmdStatus(a);
    if (cmd == u"received")
        return cmdReceived(a);
    if (cmd == u"control")
        return openControl(a.size() > 1 ? number(a[1]).value_or(0) : 0);
    if (cmd == u"restart") {
        // Any argument other than "udp" restarts TCP.
        const SimLink link = a.size() > 1 && a[1] == u"udp" ? SimLink::Udp : SimLink::Tcp;
        closeEndpoints(link);
        QString error;
        for (auto& e : m_endpoints) {
            if (e->link != link)
                continue;
            // A socket the I/O thread still holds may keep the port a moment longer.
            for (int attempt = 0; attempt < 100 && e->fd < 0; ++attempt) {
                e->fd = openListener(e->key, link == SimLink::Tcp ? m_tcpPort : m_udpPort,
                                     link == SimLink::Tcp ? SOCK_STREAM : SOCK_DGRAM, &error);
                if (e->fd < 0)
                    ::usleep(10000);
            }
            if (e->fd < 0)
                return error;
        }
        return QStringLiteral("ok");
    }
    // Commands on one controller: VERB BUS UNIT ...
    if (a.size() < 3)
        return QStringLiteral("error: unknown command or missing BUS UNIT (try help)");
    const auto units = select(a[1], a[2]);
    if (units.empty())
        return QStringLiteral("error: no such controller");
    auto arg = [&](int i, int base = 10) { return a.size() > i ? number(a[i], base) : std::nullopt; };
    for (SimController* c : units) {
        if (cmd == u"swipe" || cmd == u"event") {
            const bool swipe = cmd == u"swipe";
            // A swipe takes READER CARD [CODE], and an event takes CODE [READER [CARD]]. Reader
            // and code are hex, and the card defaults to "FFFFFF". "swipe 0 1 2 123456" lets the
            // configuration decide, while "swipe 0 1 2 123456 32" records code 0x32 directly.
            const auto reader = arg(swipe ? 3 : 4, 16);
            const auto code = arg(swipe ? 5 : 3, 16);
            const QString card = a.size() > (swipe ? 4 : 5) ? a[swipe ? 4 : 5] : QStringLiteral("FFFFFF");
            if ((swipe && (!reader || a.size() < 5 || (a.size() > 5 && !code))) || (!swipe && !code))
                return QStringLiteral("error: swipe BUS UNIT READER CARD [CODE] | event BUS UNIT CODE [READER [CARD]]");
            if (swipe && !code)
                c->swipe(*reader, card);
            else
                c->recordEvent(reader.value_or(0), std::uint8_t(*code), card);
        } else if (cmd == u"decide") {
            const auto reader = arg(3, 16);
            // Needs exactly one controller. The answer is the code in hex, the transaction code
            // ("C" followed by the code's character) and its description; 0x4A gives "4A CJ" and
            // the description.
            if (!reader || a.size() < 5 || units.size() != 1)
                return QStringLiteral("error: decide BUS UNIT READER CARD");
            const std::uint8_t code = c->decideSwipe(*reader, a[4]);
            const QString trans = QStringLiteral("C") + QChar(code);
            return QStringLiteral("%1 %2 %3")
                .arg(QString::number(code, 16).toUpper().rightJustified(2, u'0'), trans, model::describeCode(trans));
        } else if (cmd == u"clock") {
            const QDateTime t = a.size() > 3 ? QDateTime::fromString(a[3], QStringLiteral("yyyyMMddhhmmss")) : QDateTime();
            if (!t.isValid())
                return QStringLiteral("error: clock BUS UNIT YYYYMMDDHHMMSS");
            c->setClock(t);
        } else if (cmd == u"down" || cmd == u"up") {
            c->setDown(cmd == u"down");
        } else if (cmd == u"late" || cmd == u"badsum" || cmd == u"drop") {
            const auto n = arg(3);
            if (!n)
                return QStringLiteral("error: %1 BUS UNIT N").arg(cmd);
            // Lateness below zero becomes 0. Bad checksums and drops accept -1 for every reply.
            if (cmd == u"late")
                c->setLateMs(std::max(0, *n));
            else if (cmd == u"badsum")
                c->setBadChecksums(*n);
            else
                c->setDrops(*n);
        } else {
            return QStringLiteral("error: unknown command %1 (try help)").arg(cmd);
        }
    }
    return QStringLiteral("ok");
}

// Ignores frames that fail parsing or whose address differs from the unit the caller read. Network
// endpoints can hold several buses, and the last matching bus in key order answers. The reply is
// queued before send() runs, so send() completes m_outgoing.back() with its descriptor and
// wrapping.
void Simulator::serve(Endpoint& ep, int unit, const QByteArray& frame, const std::function<void(QByteArray)>& send)
{
    const auto request = parseRequest(frame);
    if (!request || request->unit != unit)
        return;
    SimController* target = nullptr;
    for (auto& [k, place] : m_placement) {
        if (k.second == unit && place.first == ep.link && place.second == ep.key)
            target = m_controllers[k].get();
    }
    if (!target)
        return;  // nobody at this address: silence
    const SimAnswer answer = target->handle(*request);
    if (!answer.reply)
        return;
    Outgoing o;
    // The due time is taken now, so a late controller's reply waits lateMs from when its request
    // was served.
    o.due = nowMs() + answer.lateMs;
    o.bytes = *answer.reply;
    m_outgoing.push_back(o);
    // The sender fills in where it goes and how it is wrapped.
    send(*answer.reply);
}

// Each pass builds the poll set and handlers under the lock, then polls without it. It then
// relocks to run ready handlers, send due replies and generate traffic. The timeout is 20 ms, or
// less when a queued reply falls due sooner.
void Simulator::ioLoop()
{
    std::int64_t lastGenerate = nowMs();
    while (!m_stop.load()) {
        std::vector<pollfd> fds;
        std::vector<std::function<void(short)>> handlers;
        std::int64_t timeout = 20;
        {
            std::lock_guard l(m_mutex);
            const std::int64_t now = nowMs();
            for (const Outgoing& o : m_outgoing)
                timeout = std::min<std::int64_t>(timeout, std::max<std::int64_t>(0, o.due - now));
            if (m_controlFd >= 0) {
                fds.push_back({m_controlFd, POLLIN, 0});
                handlers.push_back([this](short) {
                    const int fd = ::accept4(m_controlFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd >= 0) {
                        auto c = std::make_unique<Conn>();
                        c->fd = fd;
                        m_conns.push_back(std::move(c));
                    }
                });
            }
            for (auto& e : m_endpoints) {
                if (e->fd < 0)
                    continue;
                Endpoint* ep = e.get();
                fds.push_back({ep->fd, POLLIN, 0});
                handlers.push_back([this, ep](short) {
                    char buf[2048];
                    if (ep->link == SimLink::Tcp) {
                        const int fd = ::accept4(ep->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                        if (fd >= 0) {
                            const int one = 1;
                            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
                            auto c = std::make_unique<Conn>();
                            c->fd = fd;
                            c->ep = ep;
                            m_conns.push_back(std::move(c));
                        }
                    } else if (ep->link == SimLink::Udp) {
                        sockaddr_in peer{};
                        socklen_t len = sizeof peer;
                        const ssize_t n = ::recvfrom(ep->fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &len);
                        if (n <= 0)
                            return;
                        // The datagram is unwrapped with the datagram mask. The size check
                        // guarantees the address byte at index 3 exists.
                        const auto req = proto::unwrapRequest(QByteArrayView(buf, n), m_masks.datagram);
                        if (!req || req->frame.size() < 5)
                            return;
                        // A trailing '3' follows ETX in datagrams and is removed before parsing.
                        const QByteArray frame = req->frame.endsWith('3') ? req->frame.chopped(1) : req->frame;
                        serve(*ep, std::uint8_t(frame[3]) & 0x0F, frame, [&](const QByteArray& reply) {
                            Outgoing& o = m_outgoing.back();
                            o.fd = ep->fd;
                            o.datagram = true;
                            o.peer = peer;
                            // The reply is wrapped with the request's counter. When no reply is
                            // expected it is dequeued, but the controller has already acted on the
                            // request.
                            o.bytes = proto::wrapReply(req->counter, reply, m_masks.datagram);
                            if (!req->expectReply)
                                m_outgoing.pop_back();
                        });
                    } else {
                        const ssize_t n = ::read(ep->fd, buf, sizeof buf);
                        if (n <= 0)
                            return;
                        for (const QByteArray& frame : ep->stream.feed(QByteArrayView(buf, n))) {
                            // Frames of three bytes or fewer get unit -1, which never matches a
                            // parsed address.
                            serve(*ep, frame.size() > 3 ? std::uint8_t(frame[3]) & 0x0F : -1, frame,
                                  [&](const QByteArray&) {
                                      m_outgoing.back().fd = ep->fd;
                                      m_outgoing.back().pty = true;
                                  });
                        }
                    }
                });
            }
            for (auto& c : m_conns) {
                Conn* conn = c.get();
                fds.push_back({conn->fd, POLLIN, 0});
                handlers.push_back([this, conn](short) {
                    char buf[2048];
                    const ssize_t n = ::recv(conn->fd, buf, sizeof buf, MSG_DONTWAIT);
                    // A closed connection or a hard error drops the queued replies and the
                    // connection together. This destroys conn, so the handler returns at once.
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                        const int fd = conn->fd;
                        std::erase_if(m_outgoing, [fd](const Outgoing& o) { return o.fd == fd; });
                        std::erase_if(m_conns, [conn](const std::unique_ptr<Conn>& x) { return x.get() == conn; });
                        return;
                    }
                    if (n < 0)
                        return;
                    if (!conn->ep) {  // control connection: one command a line
                        conn->line.append(buf, int(n));
                        qsizetype nl;
                        // Each complete line is executed and answered with its result plus a
                        // newline. A partial line waits for more bytes.
                        while ((nl = conn->line.indexOf('\n')) >= 0) {
                            const QString cmd = QString::fromUtf8(conn->line.left(nl));
                            conn->line.remove(0, nl + 1);
                            const QByteArray out = (execute(cmd) + u'\n').toUtf8();
                            (void)!::send(conn->fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
                        }
                        // More than 4096 bytes without a newline are discarded.
                        if (conn->line.size() > 4096)
                            conn->line.clear();
                        return;
                    }
                    // The whole chunk is unscrambled before framing. The connection's own stream
                    // keeps partial frames across reads, and replies are scrambled with the same
                    // mask.
                    const QByteArray plain = proto::scramble(QByteArrayView(buf, n), m_masks.tcp);
                    for (const QByteArray& frame : conn->stream.feed(plain)) {
                        serve(*conn->ep, frame.size() > 3 ? std::uint8_t(frame[3]) & 0x0F : -1, frame,
                              [&](const QByteArray& reply) {
                                  Outgoing& o = m_outgoing.back();
                                  o.fd = conn->fd;
                                  o.bytes = proto::scramble(reply, m_masks.tcp);
                              });
                    }
                });
            }
        }
        // With nothing to poll, the thread sleeps for the timeout instead.
        if (!fds.empty())
            ::poll(fds.data(), fds.size(), int(timeout));
        else
            ::usleep(useconds_t(timeout * 1000));
        std::lock_guard l(m_mutex);
        // Handlers may remove connections; each checks its own state, and
        // a removed connection's handler is skipped by matching fds.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int fd = fds[i].fd;
            const bool alive = fd == m_controlFd ||
                               std::any_of(m_endpoints.begin(), m_endpoints.end(), [fd](auto& e) { return e->fd == fd; }) ||
                               std::any_of(m_conns.begin(), m_conns.end(), [fd](auto& c) { return c->fd == fd; });
            if (alive)
                handlers[i](fds[i].revents);
        }
        const std::int64_t now = nowMs();
        // Each due reply is attempted once and removed, whether or not sending succeeded.
        for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            if (it->datagram)
                ::sendto(it->fd, it->bytes.constData(), size_t(it->bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&it->peer), sizeof it->peer);
            else if (it->pty)
                (void)!::write(it->fd, it->bytes.constData(), size_t(it->bytes.size()));
            else if (it->fd >= 0)
                (void)!::send(it->fd, it->bytes.constData(), size_t(it->bytes.size()), MSG_NOSIGNAL);
            it = m_outgoing.erase(it);
        }
        // Generation runs at most every 10 ms with the real elapsed time, so rates hold across
        // uneven passes. Down controllers keep generating too.
        if (now - lastGenerate >= 10) {
            for (auto& [k, c] : m_controllers)
                c->generate(now - lastGenerate);
            lastGenerate = now;
        }
    }
}

}  // namespace gv::sim
