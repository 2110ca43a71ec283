#include "apps/binary_plist_guard.h"

#include "apps/bundle_icon.h"
#include "support/info_plist.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kelo {
namespace {

void bigEndian(std::string& out, std::uint64_t value, unsigned size) {
    for (unsigned i = size; i-- > 0;)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A binary plist from encoded objects (object 0 is the top), with 4-byte references.
std::string bplist(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets)
        bigEndian(out, offset, 4);
    out += std::string(6, '\0');
    out += '\x04'; // offset size
    out += '\x04'; // reference size
    bigEndian(out, objects.size(), 8);
    bigEndian(out, 0, 8);
    bigEndian(out, table, 8);
    return out;
}

std::string ref(std::uint64_t object) {
    std::string out;
    bigEndian(out, object, 4);
    return out;
}

std::string array(const std::vector<std::uint64_t>& children) {
    std::string out;
    if (children.size() < 15) {
        out += static_cast<char>(0xA0 | children.size());
    } else {
        out += '\xAF';
        out += '\x12'; // four-byte count
        bigEndian(out, children.size(), 4);
    }
    for (std::uint64_t child : children)
        out += ref(child);
    return out;
}

std::string ascii(const std::string& text) {
    std::string out;
    if (text.size() < 15) {
        out += static_cast<char>(0x50 | text.size());
    } else {
        out += '\x5F';
        out += '\x10'; // one-byte count
        out += static_cast<char>(text.size());
    }
    return out + text;
}

// {"CFBundleIconFile": value} with the value as object 2.
std::string iconDict(const std::string& value) {
    return bplist({"\xD1" + ref(1) + ref(2), ascii("CFBundleIconFile"), value});
}

std::string chain(std::uint64_t depth) {
    std::vector<std::string> objects;
    for (std::uint64_t i = 0; i + 1 < depth; ++i)
        objects.push_back(array({i + 1}));
    objects.push_back(array({}));
    return bplist(objects);
}

// Each level holds the next one twice: 2^levels nodes once references are copied.
std::string doublingDag(std::uint64_t levels) {
    std::vector<std::string> objects;
    for (std::uint64_t i = 0; i + 1 < levels; ++i)
        objects.push_back(array({i + 1, i + 1}));
    objects.push_back(array({}));
    return bplist(objects);
}

TEST(BinaryPlistGuard, LetsOrdinaryPlistsThrough) {
    const std::string cases[] = {
        test::binaryInfoPlist("AppIcon"),
        test::binaryFromXml("<plist><dict><key>a</key><array><string>x</string><string>x</string>"
                            "<dict><key>b</key><real>1.5</real></dict></array>"
                            "<key>CFBundleIconFile</key><string>\xC3\xA9t\xC3\xA9</string></dict>"
                            "</plist>"),
        iconDict(ascii("Icon")),
        chain(kMaxPlistDepth),
        doublingDag(12),
        bplist({array(std::vector<std::uint64_t>(20, 1)), ascii("shared")}),
    };
    for (const std::string& plist : cases)
        EXPECT_TRUE(binaryPlistIsSafeToParse(plist));
    EXPECT_EQ(iconFileFromInfoPlist(iconDict(ascii("Icon"))), "Icon");
}

TEST(BinaryPlistGuard, RefusesWhatTheReaderCannotSurvive) {
    struct Case {
        const char* label;
        std::string plist;
    };
    std::string utf16WithNul = "\x62"; // two UTF-16 units
    utf16WithNul += std::string("\x00\x41\x00\x00", 4);
    const Case cases[] = {
        // Deep enough to overflow the reader's stack.
        {"nesting of 100,000 levels", chain(100000)},
        {"nesting one level too deep", chain(kMaxPlistDepth + 1)},
        // A few hundred bytes that expand to 2^40 nodes.
        {"shared objects doubling 40 times", doublingDag(40)},
        {"cycle", bplist({array({1}), array({0})})},
        {"self reference", bplist({array({0})})},
        {"ASCII text with NUL", iconDict(ascii(std::string("Ic\0n", 4)))},
        {"UTF-16 text with NUL", iconDict(utf16WithNul)},
        {"reference out of range", bplist({array({7})})},
        {"text longer than the file", iconDict("\x5F\x13\xFF\xFF\xFF\xFF")},
        {"array count beyond the file", iconDict("\xAF\x13\x00\x00\x00\x00\xFF\xFF\xFF\xFF")},
        {"trailer only", "bplist00" + std::string(32, '\0')},
        {"magic only", "bplist00"},
        {"offset table past the end",
         [] {
             std::string p = test::binaryInfoPlist("AppIcon");
             p[p.size() - 1] = '\x7F';
             return p;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(binaryPlistIsSafeToParse(c.plist));
        EXPECT_EQ(iconFileFromInfoPlist(c.plist), std::nullopt);
    }
}

} // namespace
} // namespace kelo
