#include "bundle_fixture.h"

#include "temp_folder.h"

namespace kelo::test {

namespace fs = std::filesystem;

fs::path makeBundle(const fs::path& folder, const std::string& name,
                    const std::optional<std::string>& infoPlist) {
    const fs::path bundle = folder / name;
    fs::create_directories(bundle / "Contents");
    if (infoPlist)
        writeFile(bundle / "Contents" / "Info.plist", *infoPlist);
    return bundle;
}

} // namespace kelo::test
