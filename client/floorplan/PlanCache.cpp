/*
 * Keeps a local copy of each map's plan picture in the program folder as "<id>.BMP" with a stamp
 * file "<id>.MTX", and moves pictures between those files and the archive stored in the map row.
 * load() uses the local copy when its stamp is not older than the row's LDATE and otherwise
 * expands the stored archive. save() compresses the picture, stores it with the server's time and
 * refreshes the local copy. Both hold the busy mark while they run the compress runner over the
 * same work files, so a load asked for meanwhile is refused.
 */
#include "client/floorplan/PlanCache.h"

#include "archive/TZLBArchive.h"
#include "link/client/ClientLink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace gv::client::floorplan {

namespace {

const QString WorkArchive = QStringLiteral("_FLRPLAN.zlb");
const QString WorkPicture = QStringLiteral("FLRPLAN.BMP");

QImage readImage(const QString& path)
{
    QImage image;
    if (QFile::exists(path))
        image.load(path, "BMP");
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// Whether the stored plan, written to path, holds a picture that reads: its
// member's CRC checks and it decodes as a bitmap. The member is read into
// memory, so a folder that cannot be written does not count against it.
bool storedPlanIsSound(const QString& path, const QByteArray& expected)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != expected)
        return true; // the copy in the folder is not the stored plan: no verdict on the plan
    f.close();
    try {
        archive::TZLBArchive zlb;
        zlb.checkCRC = true;
        zlb.openArchive(path);
        const int index = zlb.findFile(WorkPicture);
        if (index < 0)
            return false;
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        if (!zlb.extractToStream(index, out))
            return false;
        return !QImage::fromData(bytes, "BMP").isNull();
    } catch (const archive::ArchiveError&) {
        return false;
    }
}

} // namespace

std::optional<QString> LinkServerClock::serverTime()
{
    // The reply counts only when received and fourteen digits; any other answer gives no time, and
    // save stops.
    const link::CommandReply r = m_link.sendCommand(QStringLiteral("SQ1"), QString(), true);
    if (!r.received || !isTimeStamp(r.text))
        return std::nullopt;
    return r.text;
}

bool isTimeStamp(const QString& text)
{
    return text.size() == 14 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

PlanCache::PlanCache(MapStore& store, QString programFolder, archive::ICompressRunner& compress) :
    m_store(store), m_folder(std::move(programFolder)), m_compress(compress)
{
}

QString PlanCache::picturePath(const QString& mapId) const
{
    return QDir(m_folder).filePath(mapId.trimmed() + QStringLiteral(".BMP"));
}

QString PlanCache::stampPath(const QString& mapId) const
{
    return QDir(m_folder).filePath(mapId.trimmed() + QStringLiteral(".MTX"));
}

QString PlanCache::stampOf(const QString& mapId) const
{
    QFile f(stampPath(mapId));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first line, trimmed; a missing file gives an empty stamp, which load treats as
    // stale unless LDATE is empty.
    return QString::fromLatin1(f.readLine()).trimmed();
}

void PlanCache::forget(const QString& mapId) const
{
    // Paths are formed only for ids that can name a file.
    if (!isUsableMapId(mapId))
        return;
    QFile::remove(stampPath(mapId));
    QFile::remove(picturePath(mapId));
}

bool PlanCache::writeStamp(const QString& mapId, const QString& stamp) const
{
    // Latin-1 with a CRLF ending, which stampOf trims off.
    return writeFile(stampPath(mapId), stamp.toLatin1() + "\r\n");
}

PlanPicture PlanCache::load(const QString& mapId)
{
    // A load during other plan work is marked refused rather than returned plain empty, so callers
    // can tell it from a missing plan.
    if (m_busy.isSet()) {
        PlanPicture refused;
        refused.refused = true;
        return refused;
    }
    // Held to the end of load, so the expand in fetch runs under the mark.
    const BusyMark::Hold hold(m_busy);
    const std::optional<MapRow> row = m_store.read(mapId);
    if (!row || !isUsableMapId(row->id))
        return {};
    const QString stamp = stampOf(row->id);
    // Both are fourteen digits, so string order is time order; an empty LDATE means no picture was
    // ever saved, so any local copy counts.
    const bool current = row->ldate.isEmpty() || (stamp.size() == 14 && stamp >= row->ldate);
    if (current) {
        const QString local = picturePath(row->id);
        QImage image = readImage(local);
        if (!image.isNull())
            return { local, image, false };
        // A missing or unreadable local copy: drop it and fetch the plan.
        forget(row->id);
    }
    // With no stored archive there is nothing to fetch.
    if (row->plan.isEmpty())
        return {};
    PlanPicture fetched;
    switch (fetch(*row, &fetched)) {
    case Fetch::Done:
        return fetched;
    case Fetch::LocalFailure:
        // The folder failed, not the plan: the stored archive is kept for another try.
        return {};
    case Fetch::BadPlan:
        // The archive itself is broken, so it is removed from the row and later loads find no
        // plan.
        m_store.clearPlan(row->id);
        return {};
    }
    return {};
}

PlanCache::Fetch PlanCache::fetch(const MapRow& row, PlanPicture* out)
{
    const QDir folder(m_folder);
    const QString work = folder.filePath(WorkArchive);
    // Old work files go first so a picture left by an earlier run is never read as this one.
    QFile::remove(work);
    QFile::remove(folder.filePath(WorkPicture));
    if (!writeFile(work, row.plan))
        return Fetch::LocalFailure;
    const archive::CompressJob expand { archive::CompressMode::Expand, m_folder, WorkArchive, WorkPicture, QString(),
        m_folder };
    QString error;
    QImage image;
    if (m_compress.run(expand, &error))
        image = readImage(folder.filePath(WorkPicture));
    // Whether the stored plan or this folder is at fault.
    if (image.isNull())
        return storedPlanIsSound(work, row.plan) ? Fetch::LocalFailure : Fetch::BadPlan;
    // The picture first, then its stamp: a copy without a current stamp is
    // fetched again.
    QFile::remove(picturePath(row.id));
    // Without an LDATE no stamp is written; load still takes the copy as current.
    if (QFile::copy(folder.filePath(WorkPicture), picturePath(row.id)) && !row.ldate.isEmpty())
        writeStamp(row.id, row.ldate);
    *out = PlanPicture { picturePath(row.id), image, true, false };
    return Fetch::Done;
}

QString PlanCache::save(const QString& mapId, const QImage& picture, IServerClock& clock)
{
    if (!isUsableMapId(mapId) || !m_store.read(mapId))
        return QStringLiteral("Map not defined!");
    if (picture.isNull())
        return QStringLiteral("Floor Plan not defined!");
    // Taken before asking the server, since the runner's window lets timers and alarms in; loads
    // they start are refused until the save ends.
    const BusyMark::Hold hold(m_busy);
    const std::optional<QString> stamp = clock.serverTime();
    if (!stamp)
        return QStringLiteral("Unable to get the time from the server!");

    const QDir folder(m_folder);
    const QString work = folder.filePath(WorkArchive);
    if (!picture.save(folder.filePath(WorkPicture), "BMP"))
        return QStringLiteral("Unable to write file (%1)").arg(folder.filePath(WorkPicture));
    QFile::remove(work);
    const archive::CompressJob compress { archive::CompressMode::Compress, m_folder, WorkArchive, WorkPicture,
        QString(), QString() };
    QString error;
    if (!m_compress.run(compress, &error))
        return error.isEmpty() ? QStringLiteral("The floor plan was not saved!") : error;
    QFile f(work);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Unable to open file (%1)").arg(work);
    const QByteArray archive = f.readAll();

    // The local copy goes before the row changes, so a failure from here on leaves no copy with an
    // old stamp.
    forget(mapId);
    if (!m_store.storePlan(mapId, archive, *stamp))
        return QStringLiteral("Map not defined!");
    if (QFile::copy(folder.filePath(WorkPicture), picturePath(mapId)))
        writeStamp(mapId, *stamp);
    return {};
}

} // namespace gv::client::floorplan
