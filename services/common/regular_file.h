#pragma once

#include "common/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelo {

// A file opened for reading. Opening never blocks: a FIFO, socket or device is refused, since
// reading one could wait forever or never end.
class ReadOnlyFile final : public ByteSource {
public:
    // The open file, or the reason it could not be opened (the system's wording).
    static ReadOnlyFile open(const std::filesystem::path& path, std::string* error);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    bool isOpen() const { return fd_ >= 0; }
    // The size when it was opened; reads past the real end stop short anyway.
    std::uint64_t size() const override { return size_; }

    // Bytes read at `offset`, fewer than asked at the end of the file; nullopt and the
    // system's wording in `error` when reading fails.
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::string* error) const override;

private:
    ReadOnlyFile() = default;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The whole content of a regular file of at most `maxBytes` bytes, or nullopt.
std::optional<std::vector<char>> readSmallRegularFile(const std::filesystem::path& path,
                                                      std::uint64_t maxBytes);

} // namespace kelo
