#include "apps/bundle_name.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(BundleName, CountsOnlyTheExactAppExtension) {
    struct Case {
        const char* entry;
        bool counts;
        const char* name; // without the extension, when it counts
    };
    const Case cases[] = {
        {"Calculator.app", true, "Calculator"},
        {"My.Tool.app", true, "My.Tool"},
        {".Hidden.app", true, ".Hidden"},
        {"readme.app", true, "readme"},
        {"..app", true, "."},
        {".app", false, nullptr},
        {"Foo.APP", false, nullptr},
        {"Foo.App", false, nullptr},
        {"Foo.app.zip", false, nullptr},
        {"Foo.apps", false, nullptr},
        {"Foo.ap", false, nullptr},
        {"Fooapp", false, nullptr},
        {"Foo.app ", false, nullptr},
        {"app", false, nullptr},
        {"", false, nullptr},
        {".", false, nullptr},
        {"..", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(hasAppExtension(c.entry), c.counts);
        if (c.counts) {
            EXPECT_EQ(withoutExtension(c.entry), c.name);
        }
    }
}

} // namespace
} // namespace kelo
