#include "apps/bundle_icon.h"

#include "apps/binary_plist_guard.h"
#include "apps/xml_plist_guard.h"
#include "common/regular_file.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace kelo {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

constexpr std::string_view kIconExtension = ".icns";
constexpr std::uint64_t kMaxInfoPlistBytes = 4 * 1024 * 1024;

} // namespace

std::optional<std::string> iconFileFromInfoPlist(std::span<const char> plist) {
    // The reader takes a 32-bit length; an empty buffer is no property list at all.
    if (plist.empty() || plist.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // The reader recurses per nesting level, copies shared objects once per reference and
    // aborts on a text holding NUL: binary files that would do any of that are refused first.
    const bool binary = plist.size() >= 8 && std::string_view(plist.data(), 8) == "bplist00";
    if (binary ? !binaryPlistIsSafeToParse(plist) : !xmlPlistIsSafeToParse(plist))
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(plist.data(), static_cast<std::uint32_t>(plist.size()), &parsed);
    const PlistPtr root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    plist_t item = plist_dict_get_item(root.get(), "CFBundleIconFile");
    if (item == nullptr || plist_get_node_type(item) != PLIST_STRING)
        return std::nullopt;
    // The pointer form: the copying form asserts on a text holding a NUL, which XML can encode.
    std::uint64_t length = 0;
    const char* value = plist_get_string_ptr(item, &length);
    if (value == nullptr)
        return std::nullopt;
    std::string text(value, static_cast<std::size_t>(length));
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

std::optional<std::filesystem::path> bundleIconPath(const std::filesystem::path& bundle) {
    const std::filesystem::path infoPlist = bundle / "Contents" / "Info.plist";
    // The reader needs the whole file in memory; real ones are a few KiB.
    const auto content = readSmallRegularFile(infoPlist, kMaxInfoPlistBytes);
    if (!content)
        return std::nullopt;
    std::optional<std::string> iconName = iconFileFromInfoPlist(*content);
    if (!iconName)
        return std::nullopt;
    if (!iconName->ends_with(kIconExtension))
        iconName->append(kIconExtension);
    // An absolute icon name replaces the folder, as path joining does.
    return bundle / "Contents" / "Resources" / *iconName;
}

} // namespace kelo
