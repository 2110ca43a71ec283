// Any bytes as a store file: opening either gives an object holding every default or calls the
// file unusable, and what a store writes fits its limit and reads back as it was.
#include "store/store_content.h"

#include <cstddef>
#include <cstdint>

namespace {

const nlohmann::ordered_json& defaults() {
    static const auto value = nlohmann::ordered_json::parse(
        R"({"duration":0,"keepDisplayOn":false,"language":null,"apps":[],"window":{"w":300}})");
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto content = kelo::storeContent(bytes, defaults());
    if (!content)
        return 0;
    if (!content->is_object())
        __builtin_trap();
    for (const auto& [key, value] : defaults().items())
        if (!content->contains(key))
            __builtin_trap(); // a default went missing

    const std::string text = kelo::storeFileText(*content);
    if (text.size() > kelo::kStoreMaxFileBytes)
        __builtin_trap(); // the store would refuse every change to what it opened
    const auto reread = kelo::storeContent(text, nlohmann::ordered_json::object());
    if (!reread || *reread != *content)
        __builtin_trap(); // the written file does not give back what was written
    return 0;
}
