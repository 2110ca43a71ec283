#include "popover/link/line_framer.h"

namespace kelo::link {

std::vector<std::string> LineFramer::push(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!overflowed_ && !bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (partial_.size() + piece.size() > maxLineBytes_) {
            overflowed_ = true;
            partial_.clear();
            break;
        }
        partial_.append(piece);
        if (end == std::string_view::npos)
            break;
        if (!partial_.empty())
            lines.push_back(std::move(partial_));
        partial_.clear();
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace kelo::link
