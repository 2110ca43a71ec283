#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelo {

// Random access to a bounded run of bytes: a file or a buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // How many bytes there are; readers never need to allocate more than this.
    virtual std::uint64_t size() const = 0;
    // Bytes copied from `offset`, fewer than asked at the end; nullopt and a description in
    // `error` when reading fails.
    virtual std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                              std::string* error) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out,
                                      std::string* error) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace kelo
