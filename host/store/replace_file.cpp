#include "store/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelo {

namespace {
bool fail(std::string* error, const char* what) {
    if (error)
        *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself survive a power cut.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    // Built by appending: GCC 12 warns falsely about "." + string at -O3 (-Wrestrict).
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string temporary = (folder / name).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(error, "cannot create a file beside it");
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : savedErrno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot write it");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const bool result = fail(error, "cannot put it in place");
        ::unlink(temporary.c_str());
        return result;
    }
    syncFolder(folder);
    return true;
}

} // namespace kelo
