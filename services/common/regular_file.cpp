#include "common/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelo {

ReadOnlyFile ReadOnlyFile::open(const std::filesystem::path& path, std::string* error) {
    ReadOnlyFile file;
    // The system would stop at the NUL and open another file than the one named.
    if (path.native().find('\0') != std::string::npos) {
        if (error)
            *error = "the path contains a NUL character";
        return file;
    }
    // Non-blocking so that opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = std::strerror(errno);
        ::close(fd);
        return file;
    }
    // A directory opens fine and fails on the first read, like on any system.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        if (error)
            *error = "not a regular file";
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return file;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::size_t> ReadOnlyFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                                std::string* error) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<std::vector<char>> readSmallRegularFile(const std::filesystem::path& path,
                                                      std::uint64_t maxBytes) {
    ReadOnlyFile file = ReadOnlyFile::open(path, nullptr);
    if (!file.isOpen() || file.size() > maxBytes)
        return std::nullopt;
    // Read in 8 KiB steps up to the size found at opening: a file that grows meanwhile cannot
    // make us read more than that.
    constexpr std::size_t kChunk = 8 * 1024;
    std::vector<char> content;
    content.reserve(static_cast<std::size_t>(file.size()));
    std::uint8_t chunk[kChunk];
    std::uint64_t offset = 0;
    while (offset < file.size()) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, file.size() - offset));
        const auto got = file.readAt(offset, std::span(chunk, want), nullptr);
        if (!got)
            return std::nullopt;
        if (*got == 0)
            break;
        content.insert(content.end(), chunk, chunk + *got);
        offset += *got;
    }
    return content;
}

} // namespace kelo
