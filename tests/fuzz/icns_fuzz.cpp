// Any bytes as an ICNS file: the reader, the choice and the conversion must answer, not crash.
#include "icons/icns_to_png.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kelo::MemoryByteSource source(std::span(data, size));
    const kelo::IconConversion answer = kelo::icnsToPngBase64(source);
    if (answer.text.empty())
        __builtin_trap(); // every answer is base64 or an error text
    return 0;
}
