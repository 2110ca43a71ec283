#pragma once

#include "common/byte_source.h"
#include "icons/icns_types.h"

#include <array>
#include <optional>
#include <string>

namespace kelo {

// Where one element's data lies in the file.
struct IcnsElement {
    IcnsTypeCode type = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
};

// The first element of each picture type, in the order of icnsTypes(). Keeping only these
// keeps memory constant whatever the element count.
struct IcnsIndex {
    std::array<std::optional<IcnsElement>, kIcnsTypeCount> first;

    const std::optional<IcnsElement>& element(IcnsTypeCode type) const;
};

struct IcnsIndexResult {
    std::optional<IcnsIndex> index;
    std::string error; // the reader's description when `index` is empty
};

// Reads the file header and every element header up to the total length the header gives,
// through an 8 KiB buffer. Element data is skipped, never loaded; lengths are checked against
// the real size of the source, so a header claiming 4 GB costs nothing.
IcnsIndexResult readIcnsIndex(const ByteSource& source);

// ic12 when it is usable, otherwise the first usable picture in file order. A 24-bit colour
// picture is usable only when the file also holds its mask.
std::optional<IcnsElement> chooseIcnsPicture(const IcnsIndex& index);

} // namespace kelo
