#include "apps/application_folders.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(ApplicationFolders, ListsTheFixedFoldersThenHomeApplications) {
    using Folders = std::vector<std::filesystem::path>;
    struct Case {
        const char* label;
        const char* home;
        std::filesystem::path third;
    };
    const Case cases[] = {
        {"home set", "/home/ada", "/home/ada/Applications"},
        {"home with trailing separator", "/home/ada/", "/home/ada/Applications"},
        {"home with a non-ASCII name", "/home/\xC3\xA9mile", "/home/\xC3\xA9mile/Applications"},
        // /Applications again, so its applications are listed twice.
        {"home unset", nullptr, "/Applications"},
        {"home not valid UTF-8", "/home/\xE9mile", "/Applications"},
        // Relative folders would make paths depend on the working folder.
        {"home empty", "", "/Applications"},
        {"home relative", "ada", "/Applications"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(applicationFolders(c.home),
                  (Folders{"/Applications", "/System/Applications", c.third}));
    }
}

} // namespace
} // namespace kelo
