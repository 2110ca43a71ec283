#include "info_plist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <stdexcept>

namespace kelo::test {

std::string xmlInfoPlist(const std::optional<std::string>& iconFile) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.example.fixture</string>
	<key>CFBundleIconName</key>
	<string>AppIcon</string>
)";
    if (iconFile)
        xml += "\t<key>CFBundleIconFile</key>\n\t<string>" + *iconFile + "</string>\n";
    xml += "</dict>\n</plist>\n";
    return xml;
}

namespace {

// The binary form of `root`, which it frees.
std::string takeBinary(plist_t root) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    std::string binary(bytes, length);
    std::free(bytes);
    return binary;
}

} // namespace

std::string binaryFromXml(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (root == nullptr)
        throw std::runtime_error("fixture plist does not parse");
    return takeBinary(root);
}

std::string binaryInfoPlist(const std::optional<std::string>& iconFile) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string("com.example.fixture"));
    plist_dict_set_item(root, "CFBundleIconName", plist_new_string("AppIcon"));
    if (iconFile)
        plist_dict_set_item(root, "CFBundleIconFile", plist_new_string(iconFile->c_str()));
    return takeBinary(root);
}

} // namespace kelo::test
