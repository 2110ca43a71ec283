#include "appearance/preferred_language.h"

#include "core/ascii_text.h"

#include <cstdlib>

namespace kelo {
namespace {

using ascii::allAlpha;
using ascii::allDigits;
using ascii::lower;
using ascii::upper;

// glibc writes scripts as modifiers; the common ones have a BCP 47 script subtag.
std::optional<std::string> scriptOfModifier(std::string_view modifier) {
    if (modifier == "latin")
        return "Latn";
    if (modifier == "cyrillic")
        return "Cyrl";
    if (modifier == "devanagari")
        return "Deva";
    return std::nullopt;
}

bool isCLocale(std::string_view locale) {
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

} // namespace

std::optional<std::string> posixLocaleToLanguageTag(std::string_view locale) {
    std::string_view modifier;
    if (auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    locale = locale.substr(0, locale.find('.'));
    std::string_view language = locale;
    std::string_view territory;
    if (auto sep = locale.find_first_of("_-"); sep != std::string_view::npos) {
        language = locale.substr(0, sep);
        territory = locale.substr(sep + 1);
    }
    if (language.size() < 2 || language.size() > 8 || !allAlpha(language))
        return std::nullopt;
    const bool regionOk = (territory.size() == 2 && allAlpha(territory)) ||
                          (territory.size() == 3 && allDigits(territory));
    if (!territory.empty() && !regionOk)
        return std::nullopt;
    std::string tag = lower(language);
    // Appended piece by piece: GCC 12 warns falsely about "-" + string at -O2 (-Wrestrict).
    if (auto script = scriptOfModifier(modifier)) {
        tag += '-';
        tag += *script;
    }
    if (!territory.empty()) {
        tag += '-';
        tag += upper(territory);
    }
    return tag;
}

std::optional<std::string> preferredLanguageTag(const EnvironmentLookup& environment) {
    auto valueOf = [&](std::string_view name) -> std::optional<std::string> {
        auto value = environment(name);
        if (!value || value->empty())
            return std::nullopt;
        return value;
    };
    // The locale for messages: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    std::optional<std::string> messages = valueOf("LC_ALL");
    if (!messages)
        messages = valueOf("LC_MESSAGES");
    if (!messages)
        messages = valueOf("LANG");
    // gettext ignores LANGUAGE under the C locale; so do we.
    if (messages && isCLocale(*messages))
        return std::nullopt;
    if (auto list = valueOf("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty() && !isCLocale(entry))
                if (auto tag = posixLocaleToLanguageTag(entry))
                    return tag;
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (messages)
        return posixLocaleToLanguageTag(*messages);
    return std::nullopt;
}

std::optional<std::string> preferredLanguageTag() {
    return preferredLanguageTag([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    });
}

} // namespace kelo
