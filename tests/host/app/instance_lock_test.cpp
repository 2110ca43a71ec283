/*
 * Checks the lock file that admits one Kelo at a time, from refusing a second holder to taking
 * over a dead one's lock, with a fresh temporary folder for each test.
 */
#include "app/instance_lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace kelo {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath("app.kelo.Kelo.lock"); }

    QTemporaryDir dir_;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedWhileTheFirstLivesAndNamesIt) {
    InstanceLock first(path());
    ASSERT_TRUE(first.acquire());
    InstanceLock second(path());
    EXPECT_FALSE(second.acquire());
    // Both locks belong to this process, so the owner named is the test itself.
    EXPECT_EQ(second.ownerPid(), ::getpid());
}

TEST_F(InstanceLockTest, ReleasedWithItsHolder) {
    {
        InstanceLock first(path());
        ASSERT_TRUE(first.acquire());
    }
    InstanceLock next(path());
    EXPECT_TRUE(next.acquire());
}

TEST_F(InstanceLockTest, LockOfAProcessThatDiedIsTakenOver) {
    // A killed Kelo leaves its lock file behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit() runs no destructors, so the lock file stays behind as after a kill.
        InstanceLock dying(path());
        ::_exit(dying.acquire() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without a file left behind there would be nothing to take over.
    ASSERT_TRUE(QFile::exists(path()));

    InstanceLock next(path());
    EXPECT_TRUE(next.acquire());
}

TEST_F(InstanceLockTest, RunsWithoutALockWhenNoneCanBeMade) {
    InstanceLock nowhere(dir_.filePath("missing-folder/app.kelo.Kelo.lock"));
    EXPECT_TRUE(nowhere.acquire());
}

} // namespace
} // namespace kelo
