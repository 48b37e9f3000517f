#include "common/ServerLock.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace gv {
namespace {

TEST(ServerLock, RunningOnlyWhileALiveProcessHoldsTheLock)
{
    const test::TempDir dir;
    EXPECT_FALSE(serverRunning(dir.path()));
    {
        QLockFile held(serverLockPath(dir.path()));
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_TRUE(serverRunning(dir.path()));
        EXPECT_TRUE(held.isLocked());  // asking does not take it away
    }
    EXPECT_FALSE(serverRunning(dir.path()));

    // A lock file left by a server that died (its process is gone) is stale.
    QFile stale(serverLockPath(dir.path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483646\ngvserver\n" + QSysInfo::machineHostName().toUtf8() + "\n"
                + QSysInfo::machineUniqueId() + "\n");
    stale.close();
    EXPECT_FALSE(serverRunning(dir.path()));
}

}  // namespace
}  // namespace gv
