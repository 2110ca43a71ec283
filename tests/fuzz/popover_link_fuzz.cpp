// Any bytes as what comes over the popover link, in two chunks: the framer cuts lines within
// its limit, and every line either is refused or is a message that encodes within the limit and
// reads back as the same message, on both sides of the link.
#include "popover/link/line_framer.h"
#include "popover/link/link_message.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename Message, typename Parse> void roundTrip(const std::string& line, Parse parse) {
    const auto parsed = parse(line);
    const auto* message = std::get_if<Message>(&parsed);
    if (!message)
        return;
    const std::string encoded = kelo::link::encode(*message);
    if (encoded.size() > kelo::link::kMaxMessageBytes || encoded.find('\n') != std::string::npos)
        __builtin_trap(); // the other side would drop the link over our own message
    const auto again = parse(encoded);
    const auto* reread = std::get_if<Message>(&again);
    if (!reread || kelo::link::encode(*reread) != encoded)
        __builtin_trap(); // an accepted message does not survive its own encoding
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Small enough that long inputs overflow it too.
    constexpr std::size_t kLimit = 4096;
    kelo::link::LineFramer framer(kLimit);
    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    std::vector<std::string> lines = framer.push(bytes.substr(0, cut));
    for (std::string& line : framer.push(bytes.substr(cut)))
        lines.push_back(std::move(line));
    for (const std::string& line : lines) {
        if (line.empty() || line.size() > kLimit || line.find('\n') != std::string::npos)
            __builtin_trap();
        roundTrip<kelo::link::ToPopover>(line, kelo::link::parseToPopover);
        roundTrip<kelo::link::FromPopover>(line, kelo::link::parseFromPopover);
    }
    return 0;
}
