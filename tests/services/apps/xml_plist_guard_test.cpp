#include "apps/xml_plist_guard.h"

#include "apps/binary_plist_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace kelo {
namespace {

std::string repeat(std::string_view piece, unsigned times) {
    std::string out;
    for (unsigned i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(XmlPlistGuard, RefusesOnlyWhatTheReaderCannotTake) {
    struct Case {
        const char* name;
        std::string xml;
        bool safe;
    };
    const Case cases[] = {
        {"an ordinary Info.plist",
         "<?xml version=\"1.0\"?><!DOCTYPE plist><plist><dict><key>CFBundleIconFile</key>"
         "<string>App</string><key>L</key><array><string>en</string></array></dict></plist>",
         true},
        {"nesting at the limit",
         repeat("<array>", kMaxPlistDepth) + repeat("</array>", kMaxPlistDepth), true},
        {"nesting past the limit",
         repeat("<array>", kMaxPlistDepth + 1) + repeat("</array>", kMaxPlistDepth + 1), false},
        {"dictionaries count as arrays do", repeat("<dict>", kMaxPlistDepth + 1), false},
        {"siblings do not nest", repeat("<array></array>", kMaxPlistDepth * 4), true},
        {"empty elements do not nest", repeat("<array/>", kMaxPlistDepth * 4), true},
        {"tags in comments and CDATA do not count",
         "<plist><!--" + repeat("<array>", 1000) + "--><string><![CDATA[" + repeat("<dict>", 1000) +
             "]]></string></plist>",
         true},
        {"too many elements", repeat("<true/>", kMaxPlistNodes + 1), false},
        {"unterminated tag", "<plist><array", true},
        {"unterminated comment", "<plist><!-- <array>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlPlistIsSafeToParse(c.xml), c.safe);
    }
}

} // namespace
} // namespace kelo
