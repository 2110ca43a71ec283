#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kelo::ascii {

// Letters, digits and case of ASCII only, whatever the C library's locale: language tags and
// locale names are ASCII, and a Turkish or Latin-1 locale must not change how they read.
constexpr bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char toLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char toUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool allAlpha(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isAlpha);
}
inline bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}
inline std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), toLower);
    return out;
}
inline std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), toUpper);
    return out;
}

} // namespace kelo::ascii
