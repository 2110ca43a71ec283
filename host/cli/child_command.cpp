#include "cli/child_command.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelo {

namespace {

constexpr int kNotFound = 127;
constexpr int kCannotRun = 126;
constexpr std::array kForwardedSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The running child, for the signal handler; a signal that comes before it exists waits here.
// Whoever takes the waiting signal out (the handler on another thread, or the parent once the
// child exists) delivers it, so it arrives exactly once.
std::atomic<pid_t> childPid{0};
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void forwardSignal(int signal, siginfo_t* info, void*) {
    // The terminal sends its signals to the whole foreground process group, the child
    // included; passing them on would deliver them twice.
    if (info && info->si_code == SI_KERNEL)
        return;
    const int savedErrno = errno;
    pid_t pid = childPid.load();
    if (pid > 0) {
        ::kill(pid, signal);
    } else {
        pendingSignal.store(signal);
        // The child may have come to be meanwhile, after the parent looked for a waiting signal.
        pid = childPid.load();
        if (pid > 0)
            if (const int waiting = pendingSignal.exchange(0))
                ::kill(pid, waiting);
    }
    errno = savedErrno;
}

sigset_t forwardedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kForwardedSignals)
        sigaddset(&set, signal);
    return set;
}

bool isExecutableFile(const std::string& path, int* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        *error = errno;
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = EISDIR;
        return false;
    }
    if (::access(path.c_str(), X_OK) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

} // namespace

CommandLookup lookupCommand(const std::string& name) {
    if (name.empty())
        return {"", kNotFound, "'': command not found"};
    int error = 0;
    if (name.find('/') != std::string::npos) {
        if (isExecutableFile(name, &error))
            return {name, 0, ""};
        return {"", error == ENOENT || error == ENOTDIR ? kNotFound : kCannotRun,
                name + ": " + std::strerror(error)};
    }
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::string deniedAt; // a match that cannot be run counts only when nothing else is found
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = path.find(':', begin);
        const std::string_view folder =
            std::string_view(path).substr(begin, end == std::string::npos ? end : end - begin);
        // An empty entry is the current folder.
        std::string candidate(folder.empty() ? std::string_view(".") : folder);
        candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate, &error))
            return {candidate, 0, ""};
        if (error == EACCES && deniedAt.empty())
            deniedAt = candidate;
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    if (!deniedAt.empty())
        return {"", kCannotRun, deniedAt + ": " + std::strerror(EACCES)};
    return {"", kNotFound, name + ": command not found"};
}

ChildEnding runForwardingSignals(const std::string& path, const std::vector<std::string>& arguments,
                                 std::string* failure) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *failure = std::string("cannot start the command: ") + std::strerror(errno);
        return {kCannotRun, 0};
    }

    struct sigaction forward {};
    forward.sa_sigaction = forwardSignal;
    forward.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&forward.sa_mask);
    std::array<struct sigaction, kForwardedSignals.size()> previous{};
    for (std::size_t i = 0; i < kForwardedSignals.size(); ++i)
        ::sigaction(kForwardedSignals[i], &forward, &previous[i]);

    // Blocked on this thread across the fork: the child must not run the handler (its copy of
    // childPid is 0, so the signal would wait there for ever); it gets it once it is the command.
    const sigset_t forwarded = forwardedSet();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &forwarded, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec: other threads may hold locks.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (const int signal : kForwardedSignals)
            ::sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(path.c_str(), argv.data());
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
        ::_exit(error == ENOENT ? kNotFound : kCannotRun);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        for (std::size_t i = 0; i < kForwardedSignals.size(); ++i)
            ::sigaction(kForwardedSignals[i], &previous[i], nullptr);
        ::close(report[0]);
        pendingSignal.store(0);
        *failure = std::string("cannot start the command: ") + std::strerror(forkError);
        return {kCannotRun, 0};
    }
    childPid.store(pid);
    if (const int signal = pendingSignal.exchange(0))
        ::kill(pid, signal);
    // Signals blocked on this thread during the fork are handled now, and reach the child.
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    int execError = 0;
    ssize_t got;
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    childPid.store(0);
    for (std::size_t i = 0; i < kForwardedSignals.size(); ++i)
        ::sigaction(kForwardedSignals[i], &previous[i], nullptr);
    pendingSignal.store(0);

    if (got == static_cast<ssize_t>(sizeof execError)) {
        *failure = path + ": " + std::strerror(execError);
        return {execError == ENOENT ? kNotFound : kCannotRun, 0};
    }
    if (WIFSIGNALED(status))
        return {128 + WTERMSIG(status), WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

void endBySignal(int signal) {
    // A core file would be this wrapper's, not the command's.
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A core handler behind a pipe ignores the limit, but not a process that cannot dump.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Raised on this thread, so delivered here before raise returns.
    ::raise(signal);
}

} // namespace kelo
