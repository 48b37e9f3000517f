// The automatic export on the running core: a new export time from
// "Software Setting" is used at once.
#include "CoreFixture.h"

#include "server/store/AutoExport.h"
#include "common/model/DailyFile.h"
#include "server/settings/SoftwareSetting.h"

#include <QFile>

using namespace gv;
using namespace gv::core;
using namespace gv::core::test;

TEST_F(CoreFixture, ANewExportTimeIsUsedAtOnce)
{
    const QDateTime now = QDateTime::currentDateTime();
    {
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        server::SoftwareSetting s;
        s.autoExport = true;
        s.exportTime = now.time().addSecs(3 * 3600);  // not now
        server::saveSoftwareSetting(db, s);
    }
    run(config());
    ASSERT_TRUE(core->autoExportEnabled());
    const QDate yesterday = QDate::currentDate().addDays(-1);
    dbf::Table::create(store::dailyFilePath(core->logFolder(), yesterday), store::dailyFileFields());
    const QString csv = QDir(core->exportFolder()).filePath(store::TAutoExport::csvName(yesterday));

    core->secondTick();
    EXPECT_FALSE(QFile::exists(csv)) << "not at the old time";

    // Set to the current minute (again when the minute turned in between).
    for (int attempt = 0; attempt < 2 && !QFile::exists(csv); ++attempt) {
        core->setExportTime(QTime::currentTime());
        core->secondTick();
    }
    EXPECT_TRUE(QFile::exists(csv));
    // Exported once: the same time set again does not export the day again.
    QFile::remove(csv);
    core->setExportTime(QTime::currentTime());
    core->secondTick();
    EXPECT_FALSE(QFile::exists(csv));
}
