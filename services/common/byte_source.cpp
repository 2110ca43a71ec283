#include "common/byte_source.h"

#include <algorithm>
#include <cstring>

namespace kelo {

std::optional<std::size_t>
MemoryByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out, std::string*) const {
    // An empty request may come with no buffer at all: copying nothing from or to it is still
    // undefined for memcpy.
    if (offset >= bytes_.size() || out.empty())
        return 0;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - offset));
    std::memcpy(out.data(), bytes_.data() + offset, count);
    return count;
}

} // namespace kelo
