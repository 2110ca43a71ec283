#include "desktop_fixture.h"

#include "icns_fixture.h"

namespace kelo::test {

namespace fs = std::filesystem;

DesktopEnvironment DesktopFixture::environment() const {
    DesktopEnvironment desktop;
    desktop.home = home;
    desktop.dataFolders = {dataHome, system};
    desktop.configFolders = {home / ".config"};
    desktop.currentDesktops = currentDesktops;
    // The fixture's programs first; the system's for interpreters and env.
    desktop.programPath = {bin, "/usr/bin", "/bin"};
    desktop.languageTag = languageTag;
    return desktop;
}

fs::path DesktopFixture::entry(const fs::path& dataFolder, const std::string& relative,
                               const std::string& content) const {
    const fs::path file = dataFolder / "applications" / relative;
    fs::create_directories(file.parent_path());
    writeFile(file, content);
    return file;
}

fs::path DesktopFixture::program(const fs::path& nameOrPath) const {
    const fs::path file = nameOrPath.is_absolute() ? nameOrPath : bin / nameOrPath;
    fs::create_directories(file.parent_path());
    fs::copy_file("/bin/sleep", file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return file;
}

void DesktopFixture::theme(const fs::path& dataFolder, const std::string& name,
                           const std::vector<std::string>& directories,
                           const std::string& inherits) const {
    std::string names;
    std::string groups;
    for (const std::string& d : directories) {
        const std::size_t first = d.find(':');
        const std::size_t second = d.find(':', first + 1);
        const std::string folder = d.substr(0, first);
        names += folder + ",";
        const std::string type = d.substr(second + 1);
        groups += "\n[" + folder + "]\nSize=" + d.substr(first + 1, second - first - 1) +
                  "\nType=" + type + "\n";
        if (type == "Scalable")
            groups += "MinSize=8\nMaxSize=512\n";
    }
    std::string index = "[Icon Theme]\nName=" + name + "\nDirectories=" + names + "\n";
    if (!inherits.empty())
        index += "Inherits=" + inherits + "\n";
    const fs::path folder = dataFolder / "icons" / name;
    fs::create_directories(folder);
    writeFile(folder / "index.theme", index + groups);
}

fs::path DesktopFixture::icon(const fs::path& dataFolder, const std::string& relative) const {
    const fs::path file = dataFolder / "icons" / relative;
    fs::create_directories(file.parent_path());
    writeFile(file, toString(solidPng(4, 4)));
    return file;
}

std::string applicationEntry(const std::string& name, const std::string& exec,
                             const std::string& more) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
}

} // namespace kelo::test
