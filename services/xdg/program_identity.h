#pragma once

#include <cstdint>
#include <string>

namespace kelo {

// What tells that an application started from a desktop entry is running.
struct ProgramIdentity {
    enum class Kind : std::uint8_t {
        Executable, // a process's executable is `key`
        Script,     // a process of interpreter `key` runs `script` (or nothing, when it is empty)
        Flatpak,    // a process in the Flatpak sandbox of application `key`
        Snap,       // a process's executable lies in snap `key` (/snap/KEY/...)
    };
    Kind kind = Kind::Executable;
    // A canonical path (executable, interpreter), a Flatpak application ID or a snap name.
    std::string key;
    // Script: the canonical path of the script the interpreter runs.
    std::string script;
    // Script run by a shell: also a process whose executable has this file name, as launcher
    // scripts end with "exec" of a program named like themselves (/usr/bin/chromium starts
    // /usr/lib/chromium/chromium). Empty for none.
    std::string executableName;

    friend bool operator==(const ProgramIdentity&, const ProgramIdentity&) = default;
};

} // namespace kelo
