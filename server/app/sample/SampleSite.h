#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::sample {

enum class SampleLink { Serial, Tcp, Udp };

struct SampleController {
    int bus = 0;
    int unit = 0;
    QString model;  // model code "0".."9", "A".."C"
    SampleLink link = SampleLink::Serial;
    QString name;   // at most 12 characters
    int doors = 1;
};

struct SampleCardUser {
    QString card;  // six digits
    QString name;
    QString department;
    QString title;
};

// A small installation: controllers of several models on a serial bus, over
// TCP and over datagrams, their doors and some card users.
struct SampleSite {
    std::vector<SampleController> controllers;
    std::vector<SampleCardUser> cardUsers;
    QString networkAddress = QStringLiteral("127.0.0.1");  // of the TCP collector and the datagram units
};

// The demo installation of the quick start: four controllers, a dozen card users.
SampleSite demoSite();

// Site name of a link ("Local" is one of the seed rows).
QString siteName(SampleLink link);
// Door name of a controller's door (0-based): "<controller> D<n>".
QString doorName(const SampleController& c, int door);

// Creates the missing tables, inserts the seed rows into empty tables and
// writes the site, controller, door and card-user rows of the sample
// (replacing rows with the same keys). All values are bound parameters.
void installSampleSite(db::Database& db, const SampleSite& site);

// The simulator's "add" commands for the sample's controllers.
QStringList simulatorCommands(const SampleSite& site);

}  // namespace gv::sample
