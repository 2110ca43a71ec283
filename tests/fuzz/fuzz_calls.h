#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace kelo::fuzz {

// One call as the page sends it: a name and the text of its argument object.
struct Call {
    std::string_view name;
    std::string_view args;
};

// The calls of a fuzz input, one a line: the name, then after the first blank the arguments.
inline std::vector<Call> callsIn(std::string_view input) {
    std::vector<Call> calls;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        const std::size_t blank = line.find(' ');
        calls.push_back(blank == std::string_view::npos
                            ? Call{line, {}}
                            : Call{line.substr(0, blank), line.substr(blank + 1)});
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + 1);
    }
    return calls;
}

// Every answer goes to the page as JSON.
inline bool isJson(const std::string& text) {
    return nlohmann::json::accept(text);
}

// A rejection text names the call it rejects.
inline bool namesCall(const std::string& json, std::string_view name) {
    const auto value = nlohmann::json::parse(json, nullptr, false);
    return value.is_string() && value.get<std::string>().find(name) != std::string::npos;
}

} // namespace kelo::fuzz
