#include "popover/link/socket_pair.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::link {

std::optional<SocketPair> makeSocketPair() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return std::nullopt;
    return SocketPair{fds[0], fds[1]};
}

bool keepAcrossExec(int descriptor) {
    return ::fcntl(descriptor, F_SETFD, 0) == 0;
}

bool closeOnExec(int descriptor) {
    return ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) == 0;
}

bool isStreamSocket(int descriptor) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    int type = 0;
    socklen_t length = sizeof(type);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
           type == SOCK_STREAM;
}

void closeDescriptor(int descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace kelo::link
