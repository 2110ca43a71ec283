#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kelo {

// Real locales whose C library writes and reads a decimal comma.
inline constexpr const char* kDecimalCommaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8"};

// A test that runs with the C library's whole locale set to its parameter, as QApplication
// sets the desktop's at start, and puts the previous one back afterwards. A locale that is not
// generated skips the test, or fails it where KELO_REQUIRE_LOCALES=1 says they must be there.
class CLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
            const std::string why = std::string("the locale ") + GetParam() +
                                    " is not generated (scripts/setup.sh generates it)";
            const char* required = std::getenv("KELO_REQUIRE_LOCALES");
            if (required != nullptr && std::string_view(required) == "1")
                FAIL() << why;
            GTEST_SKIP() << why;
        }
        // Without the comma the test would prove nothing.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << GetParam();
    }

    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// "de_DE.UTF-8" -> "de_DE_UTF_8": the test's name for its locale.
inline std::string localeTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    return name;
}

} // namespace kelo
