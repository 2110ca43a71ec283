#include "common/utf8_lossy.h"

#include <cstdint>

namespace kelo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `at`, or 0 and in `invalidLength` how many bytes form
// the maximal ill-formed subpart (at least 1), as Unicode recommends for replacement.
std::size_t validSequenceLength(std::string_view s, std::size_t at, std::size_t& invalidLength) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    invalidLength = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size())
            return 0;
        const std::uint8_t next = byte(at + i);
        const std::uint8_t min = i == 1 ? low : 0x80;
        const std::uint8_t max = i == 1 ? high : 0xBF;
        if (next < min || next > max)
            return 0;
        invalidLength = i + 1;
    }
    return length;
}

} // namespace

std::string utf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalidLength = 0;
        const std::size_t length = validSequenceLength(bytes, at, invalidLength);
        if (length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out.append(kReplacement);
            at += invalidLength;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t invalidLength = 0;
        const std::size_t length = validSequenceLength(bytes, at, invalidLength);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace kelo
