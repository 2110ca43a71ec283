#include "common/utf8_lossy.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(Utf8Lossy, ReplacesEachInvalidSequenceWithOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ASCII", "Calculator", "Calculator"},
        {"valid two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"Latin-1 byte", "Caf\xE9.app", "Caf" + r + ".app"},
        {"lone continuation bytes", "a\x80\x80z", "a" + r + r + "z"},
        {"truncated three-byte sequence counts once", "a\xE2\x82z", "a" + r + "z"},
        {"truncated at the end", "a\xF0\x9F\x98", "a" + r},
        {"overlong encoding", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"invalid lead bytes", "\xFE\xFF", r + r},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(utf8Lossy(c.in), c.out);
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out);
        EXPECT_TRUE(isValidUtf8(utf8Lossy(c.in)));
    }
}

} // namespace
} // namespace kelo
