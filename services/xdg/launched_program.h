#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelo {

// What an Exec line starts, with the wrappers that only set up its environment taken off:
// "env [OPTIONS] [NAME=VALUE]... PROGRAM", "flatpak run [OPTIONS] APP-ID" and
// "snap run [OPTIONS] SNAP[.APP]".
struct LaunchedProgram {
    enum class Kind { Program, Flatpak, Snap };
    Kind kind = Kind::Program;
    // Program: as written, a path or a name to find in PATH; Flatpak: the application ID;
    // Snap: the snap's name.
    std::string program;
    // Program: the arguments after it.
    std::vector<std::string> arguments;

    friend bool operator==(const LaunchedProgram&, const LaunchedProgram&) = default;
};

// Nullopt when nothing is started, or when a wrapper is used in a way whose program cannot be
// told without running it (env -S, flatpak run without an application ID).
std::optional<LaunchedProgram> launchedProgram(const std::vector<std::string>& arguments);

// The file name part of a path: "/usr/bin/env" gives "env".
std::string baseName(const std::string& path);

// A Flatpak application ID: dot-separated names of letters, digits, "_" and "-", at least
// two of them.
bool isFlatpakId(const std::string& text);

// A snap's name: lower-case letters, digits and "-", at most 40 characters.
bool isSnapName(const std::string& text);

} // namespace kelo
