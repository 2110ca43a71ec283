#include "xdg/exec_line.h"

namespace kelo {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<std::vector<std::string>> splitExecLine(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    // An argument exists once it has a character or a pair of quotes, even an empty one.
    bool started = false;
    const auto finish = [&] {
        if (started)
            arguments.push_back(std::move(current));
        current.clear();
        started = false;
    };
    std::size_t i = 0;
    while (i < exec.size()) {
        const char c = exec[i];
        if (isBlank(c)) {
            finish();
            ++i;
        } else if (c == '"') {
            started = true;
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const char q = exec[i];
                if (q == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (q == '\\' && i + 1 < exec.size()) {
                    const char next = exec[i + 1];
                    if (next == '"' || next == '`' || next == '$' || next == '\\') {
                        current += next;
                        i += 2;
                        continue;
                    }
                }
                // Field codes are not expanded inside quotes.
                current += q;
                ++i;
            }
            if (!closed)
                return std::nullopt;
        } else if (c == '%' && i + 1 < exec.size()) {
            if (exec[i + 1] == '%') {
                current += '%';
                started = true;
            }
            // Any other field code expands to file names, URLs, the icon or the entry's name or
            // location, none of which is the program; so it is dropped.
            i += 2;
        } else {
            current += c;
            started = true;
            ++i;
        }
    }
    finish();
    return arguments;
}

} // namespace kelo
