/*
 * Forks and executes a program in a new session with its standard streams on /dev/null, and lets
 * the caller poll for its end.
 */
#include "detached_launch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelo {

pid_t launchDetached(const std::string& program, std::string* failure) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // If descriptors 0 to 2 were closed before, open() may return one of them, and closing
            // it would undo the redirection.
            if (null > STDERR_FILENO)
                ::close(null);
        }
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    // Covers a failed fork only; a failed exec shows later as exit status 127.
    if (pid < 0)
        *failure = std::strerror(errno);
    return pid;
}

// False while the process still runs, and also when waitpid() fails.
bool hasEnded(pid_t pid, int* status) {
    return ::waitpid(pid, status, WNOHANG) == pid;
}

} // namespace kelo
