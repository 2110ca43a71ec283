#pragma once

#include <string>

namespace kelo {

// The outcome of one call from the UI: resolve or reject with a JSON value (as text).
struct Answer {
    bool ok = true;
    std::string json = "null";

    static Answer resolve(std::string json) { return {true, std::move(json)}; }
    static Answer reject(std::string json) { return {false, std::move(json)}; }
    static Answer rejectText(const std::string& text);

    friend bool operator==(const Answer&, const Answer&) = default;
};

} // namespace kelo
