// A client's floor plan comes from the map table (a stored archive, its
// LDATE, point columns written by any program) and from its own cache in the
// program folder ("<id>.BMP" and the "<id>.MTX" stamp), which anything may
// have damaged. Input: a flag byte, LDATE (14), the stamp line (14), the
// first point's X and Y columns (4 + 4), the local picture's length (2, LE)
// and bytes, then the stored archive.
// Any of them must load a picture or nothing; a stored plan that expands to
// a picture is never cleared; a fetched plan loads again from the cache as
// the same picture.
#include "archive/TZLBArchive.h"
#include "client/floorplan/MapStore.h"
#include "client/floorplan/PlanCache.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gv;
using namespace gv::client::floorplan;

namespace {

const QString MapId = QStringLiteral("LEVEL1");

struct Site {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/gv-fuzz-plan-XXXXXX")};
    QString folder = QDir(dir.path()).filePath(QStringLiteral("client"));
    std::unique_ptr<db::Database> db;
    std::unique_ptr<MapStore> store;

    Site()
    {
        QDir().mkpath(folder);
        db::DataSource source;
        source.name = QStringLiteral("fuzz");
        source.engine = db::Engine::SQLite;
        source.database = QStringLiteral(":memory:");
        db = std::make_unique<db::Database>(source);
        db::createMissingTables(*db);
        store = std::make_unique<MapStore>(*db);
    }
};

bool writeFile(const QString& path, QByteArrayView bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes.data(), bytes.size()) == bytes.size();
}

// Whether the archive holds a plan picture that reads, opened without the cache.
bool expandsToPicture(const QString& folder, const QByteArray& plan)
{
    const QString path = QDir(folder).filePath(QStringLiteral("check.zlb"));
    if (!writeFile(path, plan))
        return true;  // no verdict
    try {
        archive::TZLBArchive zlb;
        zlb.checkCRC = true;
        zlb.openArchive(path);
        const int index = zlb.findFile(QStringLiteral("FLRPLAN.BMP"));
        if (index < 0 || zlb.fileEntry(index).size > (1u << 24))
            return false;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        zlb.extractToStream(index, out);
        return !QImage::fromData(out.data(), "BMP").isNull();
    } catch (const archive::ArchiveError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t Head = 1 + 14 + 14 + 4 + 4 + 2;
    if (size < Head)
        return 0;
    static Site site;
    const auto text = [&](std::size_t at, std::size_t n) {
        return QString::fromLatin1(reinterpret_cast<const char*>(data + at), qsizetype(n));
    };
    const std::uint8_t flags = data[0];
    const QString ldate = (flags & 4) ? QString() : text(1, 14);
    const QString x = text(29, 4), y = text(33, 4);
    const std::size_t pictureLength = std::min<std::size_t>(data[37] | (data[38] << 8), size - Head);
    const QByteArrayView picture(reinterpret_cast<const char*>(data + Head), qsizetype(pictureLength));
    const QByteArray plan(reinterpret_cast<const char*>(data + Head + pictureLength), qsizetype(size - Head - pictureLength));

    PlanCache cache(*site.store, site.folder);
    site.store->deleteMap(MapId);
    cache.forget(MapId);
    if (!site.store->addMap(MapId, QStringLiteral("Ground floor")).isEmpty() || !site.store->storePlan(MapId, plan, ldate))
        std::abort();
    db::Query points(*site.db, QStringLiteral("UPDATE CMAPCS SET X01 = ?, Y01 = ?, T01 = ? WHERE MAPID = ?"));
    points.bind(0, x);
    points.bind(1, y);
    points.bind(2, text(29, 2));
    points.bind(3, MapId);
    points.execute();
    if ((flags & 1) && !writeFile(cache.stampPath(MapId), QByteArray(reinterpret_cast<const char*>(data + 15), 14) + "\r\n"))
        return 0;
    if ((flags & 2) && !writeFile(cache.picturePath(MapId), picture))
        return 0;

    const std::optional<MapRow> row = site.store->read(MapId);
    if (!row || row->plan != plan)
        std::abort();

    const PlanPicture first = cache.load(MapId);
    if (first.refused || first.path.isEmpty() != first.image.isNull() || cache.busy())
        std::abort();
    if (!first.path.isEmpty() && first.path != cache.picturePath(MapId))
        std::abort();
    const std::optional<MapRow> after = site.store->read(MapId);
    if (!after)
        std::abort();
    if (after->plan.isEmpty() && !plan.isEmpty() && expandsToPicture(site.dir.path(), plan))
        std::abort();  // a sound stored plan was cleared
    if (first.fetched) {
        // The copy just fetched is the one the next load shows; with a
        // sound LDATE it is not fetched again.
        const PlanPicture second = cache.load(MapId);
        if (second.image != first.image || (isTimeStamp(after->ldate) && second.fetched))
            std::abort();
    }
    return 0;
}
