// Writes the seed corpora of the fuzz targets: the ICNS and Info.plist files the tests build,
// and desktop entries and Exec values like the ones desktops ship, and the host's calls and store
// files.
#include "host_seeds.h"
#include "support/icns_fixture.h"
#include "support/info_plist.h"
#include "support/temp_folder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kelo::test;

namespace {

// Covers PNG elements, packed colour with and without its mask, and JPEG 2000 data, then a
// container with no elements and a bare PNG with no container around it.
std::vector<Bytes> icnsSeeds() {
    const Bytes png64 = solidPng(64, 64);
    const Bytes png128 = solidPng(128, 128);
    const Bytes rle16 = packRle24(samplePlanarColour(16));
    // The it32 element has four zero bytes ahead of its packed planes; is32 has none, so rle16
    // goes in as it is.
    Bytes rle128 = {0, 0, 0, 0};
    const Bytes packed128 = packRle24(samplePlanarColour(128));
    rle128.insert(rle128.end(), packed128.begin(), packed128.end());
    // The "TOC " entry announces an ic12 element of 16 bytes, but the element that follows is
    // icp4, so the table and the content disagree.
    return {
        IcnsBuilder().add("ic07", png128).add("ic12", png64).build(),
        IcnsBuilder().add("ic08", png128).add("ic07", png128).build(),
        IcnsBuilder().add("is32", rle16).add("s8mk", sampleMask(16)).build(),
        IcnsBuilder().add("it32", rle128).add("t8mk", sampleMask(128)).build(),
        IcnsBuilder().add("is32", rle16).build(),
        IcnsBuilder().add("ic12", jpeg2000Data()).build(),
        IcnsBuilder()
            .add("TOC ", {'i', 'c', '1', '2', 0, 0, 0, 16})
            .add("icp4", solidPng(16, 16))
            .build(),
        IcnsBuilder().build(),
        png64,
    };
}

// Both encodings appear with and without an icon name. The last seed adds the other value types,
// an array and a non-ASCII string to the binary form, for the parts of a reader that a plain
// bundle's file would not reach.
std::vector<std::string> plistSeeds() {
    return {
        xmlInfoPlist("AppIcon"),
        binaryInfoPlist("AppIcon.icns"),
        xmlInfoPlist(std::nullopt),
        binaryInfoPlist(std::nullopt),
        binaryFromXml(
            "<?xml version=\"1.0\"?><plist><dict><key>a</key><array><integer>1</integer>"
            "<real>2.5</real><true/><date>2024-01-01T00:00:00Z</date><data>QUJD</data>"
            "</array><key>CFBundleIconFile</key><string>\xC3\xA9</string></dict></plist>"),
    };
}

// The second entry has CRLF line ends and escaped characters, the third an empty Name and its
// group twice, and the last a key before any group and a header cut off before its bracket.
std::vector<std::string> desktopEntrySeeds() {
    return {
        "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
        "Name[sr@latin]=Datoteke\nExec=nautilus --new-window %U\nIcon=org.gnome.Nautilus\n"
        "OnlyShowIn=GNOME;Unity;\nTryExec=nautilus\n",
        "# comment\r\n[Desktop Entry]\r\nName=Esc\\saped\\n\\\\\r\nNotShowIn=KDE\\;X;\r\n"
        "Hidden=true\r\n[Desktop Action new]\r\nExec=x\r\n",
        "[Desktop Entry]\nName[de_DE.UTF-8@euro]=Euro\nName=\nNoDisplay=true\n[Desktop Entry]\n",
        "Name=No group\n[\n[]\n=value\n[Desktop Entry",
    };
}

// Several lines put a wrapper or interpreter such as env, flatpak, sh or python3 before the
// program, with options to skip on the way. The last one never closes its quote.
std::vector<std::string> execLineSeeds() {
    return {
        "firefox %u",
        "env GDK_BACKEND=x11 -u DISPLAY /usr/bin/app --file=%f %F",
        "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=gimp org.gimp.GIMP @@ %F @@",
        "sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"",
        "python3 -W ignore -Es /usr/share/app/app.py %%",
        "java -Xmx1g -jar \"/opt/My App/app.jar\"",
        "snap run spotify.app",
        "app \"unbalanced",
    };
}

// Starts the target's folder afresh, so no outdated seed stays behind; whatever an earlier run
// left in "found" goes too. Files are numbered from 0 in list order, as in seed0.icns, so
// reordering a list renames them.
void writeSeeds(const fs::path& root, const char* target, const std::vector<std::string>& seeds,
                const char* extension) {
    fs::remove_all(root / target);
    fs::create_directories(root / target / "seeds");
    fs::create_directories(root / target / "found");
    int n = 0;
    for (const std::string& seed : seeds)
        writeFile(root / target / "seeds" / ("seed" + std::to_string(n++) + extension), seed);
}

} // namespace

int main(int argc, char** argv) {
    // Checked before anything else, because writeSeeds deletes folders below the path it is given.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // The ICNS seeds are bytes while writeSeeds takes strings. A std::string keeps zero bytes, so
    // the conversion loses nothing.
    std::vector<std::string> icns;
    for (const Bytes& seed : icnsSeeds())
        icns.push_back(toString(seed));
    writeSeeds(root, "icns", icns, ".icns");
    writeSeeds(root, "info_plist", plistSeeds(), ".plist");
    writeSeeds(root, "desktop_entry", desktopEntrySeeds(), ".desktop");
    writeSeeds(root, "exec_line", execLineSeeds(), ".txt");
    writeSeeds(root, "command_dispatcher", kelo::fuzz::commandDispatcherSeeds(), ".txt");
    writeSeeds(root, "facility_arguments", kelo::fuzz::facilityArgumentSeeds(), ".txt");
    writeSeeds(root, "store_content", kelo::fuzz::storeContentSeeds(), ".json");
    writeSeeds(root, "popover_link", kelo::fuzz::popoverLinkSeeds(), ".txt");
    return 0;
}
