/*
 * Tests the per-folder server lock through ServerLock::tryLock and serverRunning, each test in its
 * own temporary folder. The lock is held only while a holder object or its process lives. Leaving
 * scope, leftover file contents and a killed child process are each shown not to keep the folder
 * taken. The fork test uses a pipe so that the parent checks the lock only after the child has
 * reported taking it.
 */
#include "common/ServerLock.h"
#include "testsupport/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace gv {
namespace {

TEST(ServerLock, RunningOnlyWhileAHolderHasIt)
{
    const test::TempDir dir;
    EXPECT_FALSE(serverRunning(dir.path()));
    {
        ServerLock held(dir.path());
        ASSERT_TRUE(held.tryLock());
        EXPECT_TRUE(serverRunning(dir.path()));
        EXPECT_TRUE(serverRunning(dir.path()));  // asking does not take it away
        ServerLock second(dir.path());
        EXPECT_FALSE(second.tryLock()) << "one server per folder";
    }
    EXPECT_FALSE(serverRunning(dir.path()));
    ServerLock again(dir.path());
    EXPECT_TRUE(again.tryLock());
}

// Whatever a dead server left in the file, the folder is free at once.
TEST(ServerLock, WhatADeadServerLeftNeverHoldsTheFolder)
{
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty (killed as it made the file)", QByteArray()},
        {"a process id that is gone", "2147483646\n"},
        {"the lock file format of earlier versions", "2147483646\ngvserver\nhost\nid\n"},
        {"garbage", QByteArray("\xff\x00zz", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        // serverLockPath gives the file the lock uses; writing it by hand leaves the kind of
        // content a dead server might have left.
        QFile left(serverLockPath(dir.path()));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(c.content);
        left.close();
        EXPECT_FALSE(serverRunning(dir.path()));
        ServerLock lock(dir.path());
        EXPECT_TRUE(lock.tryLock());
    }
}

TEST(ServerLock, AKilledHolderFreesTheFolderAtOnce)
{
    const test::TempDir dir;
    int ready[2];
    // The pipe makes the parent wait until the child has tried the lock; without it the checks
    // below could run before the child holds anything.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child takes the lock, reports y or n, then sleeps until killed, so the lock stays held
    // and the child never returns into the test framework.
    if (child == 0) {
        ServerLock lock(dir.path());
        const char c = lock.tryLock() ? 'y' : 'n';
        [[maybe_unused]] const auto n = ::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // The parent closed its copy of the write end first, so if the child dies without writing,
    // read returns 0 and the assert fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(serverRunning(dir.path()));
    ServerLock mine(dir.path());
    EXPECT_FALSE(mine.tryLock());

    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child first makes sure its process is gone before serverRunning is asked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(serverRunning(dir.path()));
    EXPECT_TRUE(mine.tryLock());
    QFile file(serverLockPath(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Once this process holds the lock, the file contains this process's id as text.
    EXPECT_EQ(file.readAll().trimmed().toLongLong(), qint64(::getpid())) << "the file names its holder";
}

}  // namespace
}  // namespace gv
