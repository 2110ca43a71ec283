#include "cli/detached_launch.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelo {

namespace {

// Kelo's own test switches (KELO_DEBUG_HOOKS, KELO_POPOVER_KEEP_ALIVE_MS, ...) and the web
// engine's remote debugging port, which would let anyone on the machine drive the popover.
constexpr std::string_view kTestPrefix = "KELO_";
constexpr std::array<std::string_view, 2> kDebugVariables = {"QTWEBENGINE_REMOTE_DEBUGGING",
                                                             "QT_DEBUG_PLUGINS"};

// A log that grows past this is kept once as kelo.log.1 and started afresh.
constexpr std::uintmax_t kLogLimitBytes = 1024 * 1024;

int openLog(const std::string& path) {
    if (path.empty())
        return -1;
    std::error_code error;
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path(), error);
    if (std::filesystem::file_size(file, error) > kLogLimitBytes && !error)
        std::filesystem::rename(file, path + ".1", error);
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
}

// Every descriptor from 3 up, in the child between fork and exec (async-signal-safe).
void closeFrom3(int highest) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
        return;
#endif
    for (int fd = 3; fd < highest; ++fd)
        ::close(fd);
}

} // namespace

bool isTestOrDebugVariable(std::string_view variable) {
    const std::string_view name = variable.substr(0, variable.find('='));
    if (name.starts_with(kTestPrefix))
        return true;
    for (const std::string_view debug : kDebugVariables)
        if (name == debug)
            return true;
    return false;
}

std::vector<std::string> launchEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> kept;
    for (const std::string& variable : environment)
        if (!isTestOrDebugVariable(variable))
            kept.push_back(variable);
    return kept;
}

std::string launchLogFile(const char* stateHome, const char* home, std::string_view applicationId) {
    std::string base;
    // The base directory specification ignores relative paths.
    if (stateHome && stateHome[0] == '/')
        base = stateHome;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    return base + "/" + std::string(applicationId) + "/kelo.log";
}

pid_t launchDetached(const std::string& program, const std::string& logFile, std::string* failure) {
    // Everything the child needs is made here: after fork only async-signal-safe calls.
    std::vector<std::string> current;
    for (char** entry = environ; entry && *entry; ++entry)
        current.emplace_back(*entry);
    const std::vector<std::string> environment = launchEnvironment(current);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    struct rlimit files {};
    const int highest = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536
                            ? static_cast<int>(files.rlim_cur)
                            : 65536;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int log = openLog(logFile);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (::chdir("/") != 0)
            ::_exit(127);
        const int output = log >= 0 ? log : null;
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
        }
        // A descriptor that took the place of a closed 0-2 still carries close-on-exec.
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            ::fcntl(fd, F_SETFD, 0);
        closeFrom3(highest);
        // Ignored signals and the signal mask would otherwise be inherited through exec.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    const int forkError = errno;
    if (null >= 0)
        ::close(null);
    if (log >= 0)
        ::close(log);
    if (pid < 0)
        *failure = std::strerror(forkError);
    return pid;
}

bool hasEnded(pid_t pid, int* status) {
    return ::waitpid(pid, status, WNOHANG) == pid;
}

} // namespace kelo
