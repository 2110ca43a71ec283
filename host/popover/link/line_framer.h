#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::link {

// Cuts a byte stream into newline-terminated lines, whatever the chunks it arrives in. A line
// longer than the limit overflows the framer: the stream cannot be trusted past it, so nothing
// more comes out.
class LineFramer {
public:
    explicit LineFramer(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // The lines completed by these bytes, without their newlines; empty lines are skipped.
    std::vector<std::string> push(std::string_view bytes);
    bool overflowed() const { return overflowed_; }

private:
    std::size_t maxLineBytes_;
    std::string partial_;
    bool overflowed_ = false;
};

} // namespace kelo::link
