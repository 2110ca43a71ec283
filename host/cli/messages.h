#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelo::cli {

// The languages the command line speaks; the same three as the menu.
enum class Language { English, German, French };

// The language for a BCP 47 tag such as "de-CH"; English for any other language or none.
Language languageOfTag(const std::optional<std::string>& tag);

// The language the command line's messages are written in, for the whole process; English until
// set. Set once at start, before any message is made.
void setMessageLanguage(Language language);
Language messageLanguage();

// `english` in the message language, with each "{}" replaced by the next of `values`. The English
// text is the key of the catalogue (as with gettext); a text the catalogue lacks stays English.
std::string say(std::string_view english, std::initializer_list<std::string_view> values = {});

// The catalogue: each English text with its German and French forms, which hold as many "{}".
struct Translation {
    std::string_view english;
    std::string_view german;
    std::string_view french;
};
std::span<const Translation> translations();

} // namespace kelo::cli
