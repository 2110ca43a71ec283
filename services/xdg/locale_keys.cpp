/*
 * Turns a language tag into the key suffixes to try, most specific first. The tag is cut into
 * parts, which are read in the order language, script, country, and the suffixes are built from
 * those recognised. A part that fits none of these places ends the reading but keeps what was
 * found before it.
 */
#include "xdg/locale_keys.h"

#include "core/ascii_text.h"

namespace kelo {

namespace {

using ascii::allAlpha;
using ascii::allDigits;
using ascii::lower;
using ascii::upper;

// glibc names these scripts as locale modifiers.
std::string modifierOfScript(std::string_view script) {
    const std::string s = lower(script);
    if (s == "latn")
        return "latin";
    if (s == "cyrl")
        return "cyrillic";
    if (s == "deva")
        return "devanagari";
    // A script not listed gives no modifier and is passed over: "zh-Hant-TW" yields zh_TW and zh.
    return {};
}

} // namespace

std::vector<std::string> localeKeysFor(std::string_view languageTag) {
    std::vector<std::string_view> parts;
    while (!languageTag.empty()) {
        const std::size_t dash = languageTag.find_first_of("-_");
        parts.push_back(languageTag.substr(0, dash));
        languageTag.remove_prefix(dash == std::string_view::npos ? languageTag.size() : dash + 1);
    }
    if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 8 || !allAlpha(parts[0]))
        return {};
    const std::string language = lower(parts[0]);
    std::string country;
    std::string modifier;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        // A script is accepted only ahead of the country. Three digits also count as a country, so
        // "es-419" gives es_419 and es.
        if (part.size() == 4 && allAlpha(part) && modifier.empty() && country.empty())
            modifier = modifierOfScript(part);
        else if (((part.size() == 2 && allAlpha(part)) || (part.size() == 3 && allDigits(part))) &&
                 country.empty())
            country = upper(part);
        else
            break; // variants and extensions name nothing in desktop entries
    }
    std::vector<std::string> keys;
    if (!country.empty() && !modifier.empty())
        keys.push_back(language + "_" + country + "@" + modifier);
    if (!country.empty())
        keys.push_back(language + "_" + country);
    if (!modifier.empty())
        keys.push_back(language + "@" + modifier);
    keys.push_back(language);
    return keys;
}

} // namespace kelo
