#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// What an interpreter runs, read from its arguments the way the interpreter reads them.
struct InterpreterRun {
    enum class Kind {
        Script,      // a file named on the command line (a script, or a jar for java -jar)
        Inline,      // code given on the command line or standard input, or a module or class
        Interactive, // nothing: a prompt
    };
    Kind kind = Kind::Interactive;
    // Script: the file as written.
    std::string script;

    friend bool operator==(const InterpreterRun&, const InterpreterRun&) = default;
};

// How `arguments` (those after the program) run the interpreter whose file is named
// `programName` (python3.11, dash, perl, java, ...); nullopt when it is no interpreter known
// here.
std::optional<InterpreterRun> interpreterRun(std::string_view programName,
                                             const std::vector<std::string>& arguments);

// Whether the program is a POSIX-style shell (sh, dash, bash, ...), by its file name.
bool isShell(std::string_view programName);

// The same for an interpreter not known here, read the common way: options start with "-",
// and the first argument that is not one names the script.
InterpreterRun plainInterpreterRun(const std::vector<std::string>& arguments);

} // namespace kelo
