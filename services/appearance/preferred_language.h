#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelo {

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The user's first preferred UI language as a BCP 47 tag ("de-DE", "fr", "sr-Latn-RS"), from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG the way gettext picks them; nothing for the C/POSIX
// locale or when no usable value is set.
std::optional<std::string> preferredLanguageTag(const EnvironmentLookup& environment);

// The same from this process's environment.
std::optional<std::string> preferredLanguageTag();

// One POSIX locale name (language[_territory][.codeset][@modifier]) as a BCP 47 tag.
std::optional<std::string> posixLocaleToLanguageTag(std::string_view locale);

} // namespace kelo
