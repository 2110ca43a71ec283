#include "appearance/preferred_language.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace kelo {
namespace {

struct LanguageCase {
    std::map<std::string, std::string, std::less<>> environment;
    std::optional<std::string> tag;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    for (const auto& [name, value] : c.environment)
        *os << name << "=" << value << " ";
}

class PreferredLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(PreferredLanguageTest, PicksTheFirstLanguageAsATag) {
    const LanguageCase& c = GetParam();
    const auto tag = preferredLanguageTag([&](std::string_view name) -> std::optional<std::string> {
        if (auto it = c.environment.find(name); it != c.environment.end())
            return it->second;
        return std::nullopt;
    });
    EXPECT_EQ(tag, c.tag);
}

using Env = std::map<std::string, std::string, std::less<>>;

INSTANTIATE_TEST_SUITE_P(
    Environments, PreferredLanguageTest,
    ::testing::Values(
        LanguageCase{Env{}, std::nullopt}, LanguageCase{Env{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        LanguageCase{Env{{"LANG", "fr_CA.utf8@euro"}}, "fr-CA"},
        LanguageCase{Env{{"LANG", "de"}}, "de"},
        LanguageCase{Env{{"LANG", "es_419.UTF-8"}}, "es-419"},
        LanguageCase{Env{{"LANG", "sr_RS@latin"}}, "sr-Latn-RS"},
        // LC_ALL over LC_MESSAGES over LANG, LANGUAGE over all of them.
        LanguageCase{Env{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr-FR"},
        LanguageCase{Env{{"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "en_GB.UTF-8"}}, "en-GB"},
        LanguageCase{Env{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr_CH:de_DE:en"}}, "fr-CH"},
        LanguageCase{Env{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ":en_US"}}, "en-US"},
        // Set but empty counts as unset.
        LanguageCase{Env{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LANGUAGE", ""}}, "de-DE"},
        // The C locale has no language, and gettext then ignores LANGUAGE too.
        LanguageCase{Env{{"LANG", "C.UTF-8"}}, std::nullopt},
        LanguageCase{Env{{"LC_ALL", "POSIX"}, {"LANGUAGE", "de_DE"}}, std::nullopt},
        // Values that are no locale name give nothing rather than a broken tag.
        LanguageCase{Env{{"LANG", "d"}}, std::nullopt},
        LanguageCase{Env{{"LANG", "de_DEUTSCH"}}, std::nullopt},
        LanguageCase{Env{{"LANG", "\xC3\x28_DE"}}, std::nullopt}));

} // namespace
} // namespace kelo
