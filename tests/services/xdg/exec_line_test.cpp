#include "xdg/exec_line.h"
#include "xdg/interpreter_run.h"
#include "xdg/launched_program.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using Strings = std::vector<std::string>;

TEST(ExecLine, SplitsQuotesAndDropsFieldCodes) {
    struct Case {
        const char* exec;
        std::optional<Strings> arguments;
    };
    const Case cases[] = {
        {"firefox %u", Strings{"firefox"}},
        {"gimp-2.10 %U", Strings{"gimp-2.10"}},
        {"  spaced   out\targs ", Strings{"spaced", "out", "args"}},
        {"\"/opt/My App/run\" --flag", Strings{"/opt/My App/run", "--flag"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"",
         Strings{"sh", "-c", "echo \"hi\" $HOME \\ `x`"}},
        {"app --name=%c --icon %i %k", Strings{"app", "--name=", "--icon"}},
        {"app --file=%f", Strings{"app", "--file="}},
        {"app 100%%", Strings{"app", "100%"}},
        {"app \"%f\"", Strings{"app", "%f"}},
        {"app \"\" end", Strings{"app", "", "end"}},
        {"app pre\"quoted part\"post", Strings{"app", "prequoted partpost"}},
        {"app %", Strings{"app", "%"}},
        {"%F", Strings{}},
        {"", Strings{}},
        {"app \"unbalanced", std::nullopt},
        {"\"", std::nullopt},
        {"app \"escaped at the end\\\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(splitExecLine(c.exec), c.arguments);
    }
}

TEST(ExecLine, TakesTheWrappersOffTheProgram) {
    using Kind = LaunchedProgram::Kind;
    struct Case {
        Strings arguments;
        std::optional<LaunchedProgram> launched;
    };
    const Case cases[] = {
        {{"firefox", "-new-window"}, LaunchedProgram{Kind::Program, "firefox", {"-new-window"}}},
        {{"env", "GDK_BACKEND=x11", "LANG=C", "/usr/bin/app", "-x"},
         LaunchedProgram{Kind::Program, "/usr/bin/app", {"-x"}}},
        {{"/usr/bin/env", "-u", "DISPLAY", "-i", "A=1", "app"},
         LaunchedProgram{Kind::Program, "app", {}}},
        {{"env", "--unset=X", "--", "app"}, LaunchedProgram{Kind::Program, "app", {}}},
        {{"env", "A=1", "env", "B=2", "app"}, LaunchedProgram{Kind::Program, "app", {}}},
        {{"env", "./dir=x/prog"}, LaunchedProgram{Kind::Program, "./dir=x/prog", {}}},
        {{"env", "-S", "app -x"}, std::nullopt},
        {{"env", "A=1"}, std::nullopt},
        {{"/usr/bin/flatpak", "run", "--branch=stable", "--arch=x86_64", "--command=firefox",
          "--file-forwarding", "org.mozilla.firefox", "@@u", "@@"},
         LaunchedProgram{Kind::Flatpak, "org.mozilla.firefox", {}}},
        {{"flatpak", "run", "--command", "sh", "org.example.App"},
         LaunchedProgram{Kind::Flatpak, "org.example.App", {}}},
        {{"env", "BAMF=1", "flatpak", "run", "com.valvesoftware.Steam"},
         LaunchedProgram{Kind::Flatpak, "com.valvesoftware.Steam", {}}},
        {{"flatpak", "run"}, std::nullopt},
        {{"flatpak", "run", "not/an/id"}, std::nullopt},
        {{"flatpak", "list"}, LaunchedProgram{Kind::Program, "flatpak", {"list"}}},
        {{"snap", "run", "firefox.geckodriver"}, LaunchedProgram{Kind::Snap, "firefox", {}}},
        {{"snap", "run", "Bad_Name"}, std::nullopt},
        {{}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(launchedProgram(c.arguments), c.launched);
    }
}

TEST(ExecLine, ReadsWhatAnInterpreterRuns) {
    using Kind = InterpreterRun::Kind;
    struct Case {
        const char* program;
        Strings arguments;
        std::optional<InterpreterRun> run;
    };
    const Case cases[] = {
        {"python3.11",
         {"/usr/share/app/app.py", "--x"},
         InterpreterRun{Kind::Script, "/usr/share/app/app.py"}},
        {"python3",
         {"-s", "-W", "ignore", "-Xdev", "app.py"},
         InterpreterRun{Kind::Script, "app.py"}},
        {"python3", {"-Wignore", "app.py"}, InterpreterRun{Kind::Script, "app.py"}},
        {"python3", {"-m", "http.server"}, InterpreterRun{Kind::Inline, {}}},
        {"python3", {"-Ec", "print()"}, InterpreterRun{Kind::Inline, {}}},
        {"python3", {}, InterpreterRun{Kind::Interactive, {}}},
        {"python3", {"-i"}, InterpreterRun{Kind::Interactive, {}}},
        {"dash", {"-e", "/usr/bin/tool"}, InterpreterRun{Kind::Script, "/usr/bin/tool"}},
        {"bash", {"-o", "pipefail", "+x", "run.sh"}, InterpreterRun{Kind::Script, "run.sh"}},
        {"bash", {"--rcfile", "rc", "run.sh"}, InterpreterRun{Kind::Script, "run.sh"}},
        {"sh", {"-c", "exec app"}, InterpreterRun{Kind::Inline, {}}},
        {"sh", {"-"}, InterpreterRun{Kind::Inline, {}}},
        {"perl", {"-w", "-Ilib", "tool.pl"}, InterpreterRun{Kind::Script, "tool.pl"}},
        {"perl", {"-e", "1"}, InterpreterRun{Kind::Inline, {}}},
        {"java",
         {"-Xmx1g", "-Dx=y", "-jar", "/opt/app.jar", "--gui"},
         InterpreterRun{Kind::Script, "/opt/app.jar"}},
        {"java", {"-cp", "/opt/lib", "org.example.Main"}, InterpreterRun{Kind::Inline, {}}},
        {"node", {"--require", "hook", "server.js"}, InterpreterRun{Kind::Script, "server.js"}},
        {"nodejs", {"--eval", "1"}, InterpreterRun{Kind::Inline, {}}},
        {"lua5.4", {"-l", "lib", "game.lua"}, InterpreterRun{Kind::Script, "game.lua"}},
        {"python3", {"--", "-weird-name.py"}, InterpreterRun{Kind::Script, "-weird-name.py"}},
        {"firefox", {"page.html"}, std::nullopt},
        {"shotwell", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + testing::PrintToString(c.arguments));
        EXPECT_EQ(interpreterRun(c.program, c.arguments), c.run);
    }
    EXPECT_EQ(plainInterpreterRun({"-f", "Makefile"}), (InterpreterRun{Kind::Script, "Makefile"}));
}

} // namespace
} // namespace kelo
