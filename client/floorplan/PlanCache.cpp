#include "client/floorplan/PlanCache.h"

#include "archive/CompressStep.h"
#include "link/client/ClientLink.h"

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
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

std::optional<QString> LinkServerClock::serverTime()
{
    const link::CommandReply r = m_link.sendCommand(QStringLiteral("SQ1"), QString(), true);
    if (!r.received || !isTimeStamp(r.text))
        return std::nullopt;
    return r.text;
}

bool isTimeStamp(const QString& text)
{
    return text.size() == 14 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

PlanCache::PlanCache(MapStore& store, QString programFolder, archive::TZLBArchive::Translator translator) :
    m_store(store), m_folder(std::move(programFolder)), m_translator(std::move(translator))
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
    return QString::fromLatin1(f.readLine()).trimmed();
}

void PlanCache::forget(const QString& mapId) const
{
    if (!isUsableMapId(mapId))
        return;
    QFile::remove(stampPath(mapId));
    QFile::remove(picturePath(mapId));
}

bool PlanCache::writeStamp(const QString& mapId, const QString& stamp) const
{
    return writeFile(stampPath(mapId), stamp.toLatin1() + "\r\n");
}

PlanPicture PlanCache::load(const QString& mapId)
{
    const std::optional<MapRow> row = m_store.read(mapId);
    if (!row || !isUsableMapId(row->id))
        return {};
    const QString stamp = stampOf(row->id);
    const bool current = row->ldate.isEmpty() || (stamp.size() == 14 && stamp >= row->ldate);
    if (current) {
        const QString local = picturePath(row->id);
        QImage image = readImage(local);
        if (!image.isNull())
            return { local, image, false };
        // A missing or unreadable local copy: drop it and fetch the plan.
        forget(row->id);
    }
    if (row->plan.isEmpty())
        return {};
    if (auto fetched = fetch(*row))
        return *fetched;
    // The stored plan itself cannot be expanded or read.
    m_store.clearPlan(row->id);
    return {};
}

std::optional<PlanPicture> PlanCache::fetch(const MapRow& row)
{
    const QDir folder(m_folder);
    const QString work = folder.filePath(WorkArchive);
    QFile::remove(work);
    QFile::remove(folder.filePath(WorkPicture));
    if (!writeFile(work, row.plan))
        return std::nullopt;
    archive::CompressStep expand(
        { archive::CompressMode::Expand, m_folder, WorkArchive, WorkPicture, QString(), m_folder }, m_translator);
    if (!expand.run())
        return std::nullopt;
    QImage image = readImage(folder.filePath(WorkPicture));
    if (image.isNull())
        return std::nullopt;
    // The picture first, then its stamp: a copy without a current stamp is
    // fetched again.
    QFile::remove(picturePath(row.id));
    if (QFile::copy(folder.filePath(WorkPicture), picturePath(row.id)) && !row.ldate.isEmpty())
        writeStamp(row.id, row.ldate);
    return PlanPicture { picturePath(row.id), image, true };
}

QString PlanCache::save(const QString& mapId, const QImage& picture, IServerClock& clock)
{
    if (!isUsableMapId(mapId) || !m_store.read(mapId))
        return QStringLiteral("Map not defined!");
    if (picture.isNull())
        return QStringLiteral("Floor Plan not defined!");
    const std::optional<QString> stamp = clock.serverTime();
    if (!stamp)
        return QStringLiteral("Unable to get the time from the server!");

    const QDir folder(m_folder);
    const QString work = folder.filePath(WorkArchive);
    if (!picture.save(folder.filePath(WorkPicture), "BMP"))
        return QStringLiteral("Unable to write file (%1)").arg(folder.filePath(WorkPicture));
    QFile::remove(work);
    archive::CompressStep compress(
        { archive::CompressMode::Compress, m_folder, WorkArchive, WorkPicture, QString(), QString() }, m_translator);
    if (!compress.run())
        return compress.errorText();
    QFile f(work);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Unable to open file (%1)").arg(work);
    const QByteArray archive = f.readAll();

    forget(mapId);
    if (!m_store.storePlan(mapId, archive, *stamp))
        return QStringLiteral("Map not defined!");
    if (QFile::copy(folder.filePath(WorkPicture), picturePath(mapId)))
        writeStamp(mapId, *stamp);
    return {};
}

} // namespace gv::client::floorplan
