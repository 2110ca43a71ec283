#include "icons/rle24.h"

#include <cstring>

namespace kelo {

bool decodeRle24(std::span<const std::uint8_t> data, std::size_t pixelCount,
                 std::vector<std::uint8_t>& planar, std::string* error) {
    const std::size_t total = 3 * pixelCount;
    planar.assign(total, 0);
    std::size_t in = 0;
    std::size_t out = 0;
    const auto fail = [&](const char* reason) {
        if (error)
            *error = reason;
        planar.clear();
        return false;
    };
    while (out < total) {
        if (in >= data.size())
            return fail("the run-length encoded colour data ends early");
        const std::uint8_t control = data[in++];
        if (control < 0x80) {
            const std::size_t count = std::size_t{control} + 1;
            if (count > data.size() - in)
                return fail("the run-length encoded colour data ends early");
            if (count > total - out)
                return fail("the run-length encoded colour data runs past the picture");
            std::memcpy(planar.data() + out, data.data() + in, count);
            in += count;
            out += count;
        } else {
            const std::size_t count = std::size_t{control} - 125;
            if (in >= data.size())
                return fail("the run-length encoded colour data ends early");
            if (count > total - out)
                return fail("the run-length encoded colour data runs past the picture");
            std::memset(planar.data() + out, data[in++], count);
            out += count;
        }
    }
    return true;
}

} // namespace kelo
