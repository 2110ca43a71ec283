#include "cli/child_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kelo {
namespace {

TEST(ChildCommand, TellsHowTheCommandEnded) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        int signal;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 0"}, 0, 0},
        {{"sh", "-c", "exit 7"}, 7, 0},
        {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, SIGTERM},
        {{"sh", "-c", "kill -KILL $$"}, 128 + SIGKILL, SIGKILL},
        // A command that catches the signal and exits with 130 itself was not killed by it.
        {{"sh", "-c", "trap 'exit 130' INT; kill -INT $$; sleep 5"}, 130, 0},
    };
    for (const Case& c : cases) {
        std::string failure;
        const ChildEnding ending = runForwardingSignals("/bin/sh", c.arguments, &failure);
        EXPECT_EQ(ending.exitStatus, c.exitStatus) << c.arguments.back();
        EXPECT_EQ(ending.signal, c.signal) << c.arguments.back();
        EXPECT_EQ(failure, "") << c.arguments.back();
    }
    std::string failure;
    const ChildEnding missing = runForwardingSignals("/nonexistent/command", {"command"}, &failure);
    EXPECT_EQ(missing.exitStatus, 127);
    EXPECT_EQ(missing.signal, 0);
    EXPECT_NE(failure.find("/nonexistent/command"), std::string::npos) << failure;
}

// In a child process: whether endBySignal ends it by `signal`, also when the signal was ignored
// and blocked before, and without a core file.
void expectEndsBy(int signal) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(signal, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        endBySignal(signal);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(WCOREDUMP(status)) << signal;
}

TEST(ChildCommand, EndsByTheCommandsSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGPIPE})
        expectEndsBy(signal);
}

} // namespace
} // namespace kelo
