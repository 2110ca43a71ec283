#include "apps/xml_plist_guard.h"

#include "apps/binary_plist_guard.h"

#include <string_view>

namespace kelo {

namespace {
bool isNameEnd(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isContainer(std::string_view name) {
    return name == "array" || name == "dict";
}
} // namespace

bool xmlPlistIsSafeToParse(std::span<const char> plist) {
    const std::string_view text(plist.data(), plist.size());
    unsigned depth = 0;
    unsigned nodes = 0;
    std::size_t at = 0;
    // Skips past `end` from `from`; false when it never comes (the reader will refuse the file).
    const auto skipPast = [&](std::size_t from, std::string_view end) {
        const std::size_t found = text.find(end, from);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            if (!skipPast(at + 4, "-->"))
                return true;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skipPast(at + 9, "]]>"))
                return true;
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skipPast(at + 2, "?>"))
                return true;
            continue;
        }
        if (rest.starts_with("<!")) {
            if (!skipPast(at + 2, ">"))
                return true;
            continue;
        }
        const bool closing = rest.starts_with("</");
        const std::size_t nameStart = at + (closing ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && !isNameEnd(text[nameEnd]))
            ++nameEnd;
        const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        const std::size_t tagEnd = text.find('>', nameEnd);
        if (tagEnd == std::string_view::npos)
            return true;
        const bool selfClosing = !closing && text[tagEnd - 1] == '/';
        if (closing) {
            if (isContainer(name) && depth > 0)
                --depth;
        } else {
            if (++nodes > kMaxPlistNodes)
                return false;
            if (isContainer(name) && !selfClosing && ++depth > kMaxPlistDepth)
                return false;
        }
        at = tagEnd + 1;
    }
    return true;
}

} // namespace kelo
