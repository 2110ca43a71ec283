#include "apps/bundle_icon.h"

#include "support/allocation_probe.h"
#include "support/bundle_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using test::binaryFromXml;
using test::binaryInfoPlist;
using test::makeBundle;
using test::TempFolder;
using test::xmlInfoPlist;

std::string plistWithRoot(const std::string& rootElement) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + rootElement +
           "\n</plist>\n";
}

TEST(BundleIcon, DerivesTheIconPathFromCFBundleIconFileInBothFormats) {
    struct Case {
        const char* iconFile;
        const char* expected; // relative to Contents/Resources, or absolute
    };
    const Case cases[] = {
        {"AppIcon", "AppIcon.icns"},
        {"AppIcon.icns", "AppIcon.icns"},
        {"AppIcon.ICNS", "AppIcon.ICNS.icns"},
        {"AppIcon.icns.png", "AppIcon.icns.png.icns"},
        {".icns", ".icns"},
        {"", ".icns"},
        {"icns", "icns.icns"},
        {"Icons/Main", "Icons/Main.icns"},
        // An absolute name replaces the folder.
        {"/opt/shared/Generic", "/opt/shared/Generic.icns"},
        {"/opt/shared/Generic.icns", "/opt/shared/Generic.icns"},
        {"Ic\xC3\xB4ne", "Ic\xC3\xB4ne.icns"},
    };
    TempFolder temp;
    for (const bool binary : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(binary ? "binary: " : "XML: ") + c.iconFile);
            const std::string plist =
                binary ? binaryInfoPlist(c.iconFile) : xmlInfoPlist(c.iconFile);
            const fs::path bundle = makeBundle(temp.path(), "Foo.app", plist);
            const fs::path expected = fs::path(c.expected).is_absolute()
                                          ? fs::path(c.expected)
                                          : bundle / "Contents/Resources" / c.expected;
            // The icon file itself does not exist: it is not looked for.
            EXPECT_EQ(bundleIconPath(bundle), expected);
        }
    }
}

TEST(BundleIcon, GivesNothingWhenTheInfoPlistDoesNotNameAnIconFile) {
    struct Case {
        const char* label;
        std::string plist;
    };
    const std::string iconNameOnly = xmlInfoPlist(std::nullopt);
    const Case cases[] = {
        {"only an icon asset name (XML)", iconNameOnly},
        {"only an icon asset name (binary)", binaryInfoPlist(std::nullopt)},
        {"icon file is a number",
         plistWithRoot("<dict><key>CFBundleIconFile</key><integer>7</integer></dict>")},
        {"icon file is an array",
         plistWithRoot(
             "<dict><key>CFBundleIconFile</key><array><string>A</string></array></dict>")},
        {"icon file is data",
         binaryFromXml(plistWithRoot("<dict><key>CFBundleIconFile</key><data>QUJD</data></dict>"))},
        {"key in another case",
         plistWithRoot("<dict><key>cfbundleiconfile</key><string>AppIcon</string></dict>")},
        {"root is an array", plistWithRoot("<array><string>CFBundleIconFile</string></array>")},
        {"root is a string", plistWithRoot("<string>CFBundleIconFile</string>")},
        {"empty file", ""},
        {"not a plist", "CFBundleIconFile = AppIcon;"},
        {"XML cut short", xmlInfoPlist("AppIcon").substr(0, 300)},
        {"binary cut short", binaryInfoPlist("AppIcon").substr(0, 40)},
        {"binary header only", "bplist00"},
        {"binary with a damaged trailer",
         [] {
             std::string b = binaryInfoPlist("AppIcon");
             // Offset table position far beyond the end of the file.
             for (std::size_t i = b.size() - 8; i < b.size(); ++i)
                 b[i] = '\x7F';
             return b;
         }()},
        {"binary whose object count claims billions",
         [] {
             std::string b = binaryInfoPlist("AppIcon");
             for (std::size_t i = b.size() - 24; i < b.size() - 16; ++i)
                 b[i] = '\xFF';
             return b;
         }()},
    };
    TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path bundle = makeBundle(temp.path(), "Foo.app", c.plist);
        EXPECT_EQ(bundleIconPath(bundle), std::nullopt);
    }
}

TEST(BundleIcon, GivesNothingWhenTheInfoPlistCannotBeRead) {
    TempFolder temp;
    const fs::path noContents = temp.folder("NoContents.app");
    EXPECT_EQ(bundleIconPath(noContents), std::nullopt);

    const fs::path noPlist = makeBundle(temp.path(), "NoPlist.app");
    EXPECT_EQ(bundleIconPath(noPlist), std::nullopt);

    const fs::path folderPlist = makeBundle(temp.path(), "FolderPlist.app");
    fs::create_directory(folderPlist / "Contents/Info.plist");
    EXPECT_EQ(bundleIconPath(folderPlist), std::nullopt);

    const fs::path dangling = makeBundle(temp.path(), "Dangling.app");
    fs::create_symlink(temp.path() / "missing.plist", dangling / "Contents/Info.plist");
    EXPECT_EQ(bundleIconPath(dangling), std::nullopt);

    const fs::path looping = makeBundle(temp.path(), "Looping.app");
    fs::create_symlink("Info.plist", looping / "Contents/Info.plist");
    EXPECT_EQ(bundleIconPath(looping), std::nullopt);

    // A FIFO without a writer would block a plain open for ever.
    const fs::path fifo = makeBundle(temp.path(), "Fifo.app");
    ASSERT_EQ(::mkfifo((fifo / "Contents/Info.plist").c_str(), 0600), 0);
    EXPECT_EQ(bundleIconPath(fifo), std::nullopt);
}

TEST(BundleIcon, FollowsALinkedInfoPlist) {
    TempFolder temp;
    const fs::path real = temp.file("shared/Info.plist", xmlInfoPlist("Shared"));
    const fs::path bundle = makeBundle(temp.path(), "Linked.app");
    fs::create_symlink(real, bundle / "Contents/Info.plist");
    EXPECT_EQ(bundleIconPath(bundle), bundle / "Contents/Resources/Shared.icns");
}

std::string nestedXmlPlist(int depth) {
    std::string xml = "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIconFile</key>"
                      "<string>Deep</string><key>x</key>";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</dict></plist>";
}

TEST(BundleIcon, SurvivesDeeplyNestedAndSelfReferencingPlists) {
    TempFolder temp;
    // Nesting within the limit binary lists have is read...
    const fs::path deep = makeBundle(temp.path(), "Deep.app", nestedXmlPlist(200));
    EXPECT_EQ(bundleIconPath(deep), deep / "Contents/Resources/Deep.icns");
    // ...deeper is refused before the reader, which recurses per level, can overflow its stack.
    for (const int depth : {2000, 200000}) {
        SCOPED_TRACE(depth);
        const fs::path deeper = makeBundle(temp.path(), "Deeper" + std::to_string(depth) + ".app",
                                           nestedXmlPlist(depth));
        EXPECT_EQ(bundleIconPath(deeper), std::nullopt);
    }

    // A binary plist whose only dictionary holds itself as a value.
    std::string looping = "bplist00";
    const std::size_t dictOffset = looping.size();
    looping += '\xD1'; // dictionary with one entry
    looping += '\x01'; // key: object 1
    looping += '\x00'; // value: object 0, the dictionary itself
    const std::size_t keyOffset = looping.size();
    looping += "\x50"
               "A"; // ASCII string "A"
    const std::size_t tableOffset = looping.size();
    looping += static_cast<char>(dictOffset);
    looping += static_cast<char>(keyOffset);
    std::string trailer(32, '\0');
    trailer[6] = 1;                               // offset size
    trailer[7] = 1;                               // object reference size
    trailer[15] = 2;                              // object count
    trailer[23] = 0;                              // top object
    trailer[31] = static_cast<char>(tableOffset); // offset table position
    looping += trailer;
    const fs::path cyclic = makeBundle(temp.path(), "Cyclic.app", looping);
    EXPECT_EQ(bundleIconPath(cyclic), std::nullopt);
}

TEST(BundleIcon, ReadsNoHugeInfoPlist) {
    // A sparse gigabyte costs nothing on disk but would be read whole.
    TempFolder temp;
    const fs::path bundle = makeBundle(temp.path(), "Huge.app", xmlInfoPlist("Huge"));
    fs::resize_file(bundle / "Contents/Info.plist", std::uintmax_t{1} << 30);
    test::AllocationProbe probe;
    EXPECT_EQ(bundleIconPath(bundle), std::nullopt);
    EXPECT_LT(probe.largest(), std::size_t{8} << 20);
}

} // namespace
} // namespace kelo

namespace kelo {
namespace {

// Found by fuzzing: the reader asserts when asked to copy a text that holds a NUL.
TEST(BundleIcon, RefusesAnIconNameHoldingANulCharacter) {
    const std::string xml =
        std::string("<?xml version=\"1.0\"?><plist><dict><key>CFBundleIconFile</key>"
                    "<string>App") +
        std::string(1, '\0') + "Icon</string></dict></plist>";
    EXPECT_EQ(iconFileFromInfoPlist(xml), std::nullopt);
}

} // namespace
} // namespace kelo
