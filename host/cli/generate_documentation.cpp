// Writes the manual page and the bash completion script made from the command table:
//   kelo-cli-docs VERSION MANUAL_PAGE COMPLETION_SCRIPT
#include "cli/documentation.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {
bool write(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "kelo-cli-docs: cannot write %s\n", path);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kelo-cli-docs VERSION MANUAL_PAGE COMPLETION_SCRIPT\n");
        return 2;
    }
    const bool ok = write(argv[2], kelo::cli::manualPage(argv[1])) &&
                    write(argv[3], kelo::cli::bashCompletion());
    return ok ? 0 : 1;
}
