#include "icons/icns_to_png.h"

#include "common/base64.h"
#include "common/regular_file.h"
#include "icons/icns_index.h"
#include "icons/icns_picture.h"

namespace kelo {

IconConversion icnsToPngBase64(const ByteSource& icns) {
    const IcnsIndexResult read = readIcnsIndex(icns);
    if (!read.index)
        return {false, kReadFailed + read.error};
    const auto picture = chooseIcnsPicture(*read.index);
    if (!picture)
        return {false, kNoIcons};
    // Only the chosen picture is tried: another one is not taken when it fails.
    std::string error;
    const auto png = icnsPictureAsPng(icns, *read.index, *picture, &error);
    if (!png)
        return {false, kIconFailed + error};
    return {true, base64Encode(*png)};
}

IconConversion icnsFileToPngBase64(const std::filesystem::path& icnsFile) {
    std::string error;
    const ReadOnlyFile file = ReadOnlyFile::open(icnsFile, &error);
    if (!file.isOpen())
        return {false, kOpenFailed + error};
    return icnsToPngBase64(file);
}

} // namespace kelo
