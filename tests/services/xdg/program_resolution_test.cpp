#include "xdg/program_resolution.h"

#include "support/desktop_fixture.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

namespace fs = std::filesystem;
using Kind = ProgramIdentity::Kind;

TEST(ProgramResolution, TellsWhatIdentifiesTheProgramOfAnExecLine) {
    test::DesktopFixture f;
    const ProgramSearch search{f.environment().programPath, f.home};
    const std::string app = f.program("kelo-fixture-app").string();
    const fs::path link = f.bin / "kelo-fixture-link";
    fs::create_symlink(app, link);
    const std::string python = canonicalPath("/usr/bin/python3");
    const std::string shell = canonicalPath("/bin/sh");
    const auto script = [&](const std::string& name, const std::string& text) {
        const fs::path file = f.temp.file("opt/" + name, text);
        fs::permissions(file, fs::perms::owner_all);
        return file.string();
    };
    const std::string wrapper = script("wrapper", "#!/bin/sh\nexec /opt/real/wrapper \"$@\"\n");
    const std::string tool = script("tool.py", "#!/usr/bin/env python3\nprint()\n");
    const std::string withArgument = script("strict", "#! /bin/sh -e\ntrue\n");
    const std::string envSplit = script("split", "#!/usr/bin/env -S python3 -u\n");
    const std::string missingInterpreter = script("orphan", "#!/nonexistent/interp\n");
    const std::string notExecutable = f.temp.file("opt/data.txt", "data").string();

    struct Case {
        std::string exec;
        std::optional<std::string> folder;
        std::optional<ProgramIdentity> identity;
    };
    const Case cases[] = {
        {"kelo-fixture-app %U", {}, ProgramIdentity{Kind::Executable, app, {}, {}}},
        {"kelo-fixture-link", {}, ProgramIdentity{Kind::Executable, app, {}, {}}},
        {"env A=1 " + link.string() + " --x", {}, ProgramIdentity{Kind::Executable, app, {}, {}}},
        {"python3 -u /opt/../opt/x.py", {}, ProgramIdentity{Kind::Script, python, "/opt/x.py", {}}},
        {"python3 x.py", std::string("/srv"),
         ProgramIdentity{Kind::Script, python, "/srv/x.py", {}}},
        {"python3 x.py", {}, ProgramIdentity{Kind::Script, python, (f.home / "x.py").string(), {}}},
        {"python3", {}, ProgramIdentity{Kind::Script, python, "", {}}},
        {"python3 -m http.server", {}, std::nullopt},
        {"sh -c \"kelo-fixture-app\"", {}, std::nullopt},
        {wrapper + " %F", {}, ProgramIdentity{Kind::Script, shell, wrapper, "wrapper"}},
        {"sh " + wrapper, {}, ProgramIdentity{Kind::Script, shell, wrapper, "wrapper"}},
        {tool, {}, ProgramIdentity{Kind::Script, python, tool, {}}},
        {withArgument, {}, ProgramIdentity{Kind::Script, shell, withArgument, "strict"}},
        {envSplit, {}, ProgramIdentity{Kind::Script, python, envSplit, {}}},
        {missingInterpreter, {}, std::nullopt},
        {"flatpak run --branch=stable org.gnome.Maps",
         {},
         ProgramIdentity{Kind::Flatpak, "org.gnome.Maps", {}, {}}},
        {"snap run spotify", {}, ProgramIdentity{Kind::Snap, "spotify", {}, {}}},
        {"not-installed-anywhere", {}, std::nullopt},
        {notExecutable, {}, std::nullopt},
        {"./kelo-fixture-app", {}, std::nullopt},
        {"\"kelo-fixture-app", {}, std::nullopt},
        {"%F", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        const auto identity = identifyProgram(c.exec, c.folder, search);
        EXPECT_EQ(identity.has_value(), c.identity.has_value());
        if (identity && c.identity) {
            EXPECT_EQ(static_cast<int>(identity->kind), static_cast<int>(c.identity->kind));
            EXPECT_EQ(identity->key, c.identity->key);
            EXPECT_EQ(identity->script, c.identity->script);
            EXPECT_EQ(identity->executableName, c.identity->executableName);
        }
    }
}

TEST(ProgramResolution, TellsALauncherThatExecsAnotherProgram) {
    struct Case {
        const char* label;
        const char* script;
        bool another;
    };
    const Case cases[] = {
        {"no exec: the shell runs the script", "#!/bin/sh\nwhile true; do sleep 1; done\n", false},
        {"exec of a program of its own name", "#!/bin/sh\nexec /usr/lib/tool/tool \"$@\"\n", false},
        {"exec through plain assignments",
         "#!/bin/sh\nAPPNAME='tool'\nLIBDIR=/usr/lib/$APPNAME\nexec $LIBDIR/${APPNAME} --flag "
         "\"$@\"\n",
         false},
        {"exec with options before the program",
         "#!/bin/bash\nexec -c -a shown-name /usr/lib/tool/tool\n", false},
        {"only a redirection", "#!/bin/sh\nexec >/dev/null 2>&1\ntrue\n", false},
        {"a comment that mentions exec", "#!/bin/sh\n# exec xterm\n", false},
        {"exec of another program (UXTerm)", "#!/bin/sh\nexec xterm -class UXTerm \"$@\"\n", true},
        {"exec of a program the script works out",
         "#!/bin/sh\nprogram=`echo \"$0\" | sed -e 's/^u//'`\nexec $program -u8\n", true},
        {"exec of an unknown variable", "#!/bin/sh\nexec \"$TOOL\"\n", true},
        {"exec of whatever it is given", "#!/bin/sh\nexec \"$@\"\n", true},
        {"a variable set twice, the last time by a command",
         "#!/bin/sh\nAPP=tool\nAPP=$(command -v other)\nexec $APP\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(execsAnotherProgram(c.script, "tool"), c.another);
    }
}

TEST(ProgramResolution, OnlyShellLaunchersAreReadForAnotherProgram) {
    test::DesktopFixture f;
    const auto script = [&](const std::string& name, const std::string& text) {
        const fs::path file = f.temp.file("opt/" + name, text);
        fs::permissions(file, fs::perms::owner_all);
        return file.string();
    };
    const std::string shell = canonicalPath("/bin/sh");
    const std::string python = canonicalPath("/usr/bin/python3");
    const std::string uxterm = script("uxterm", "#!/bin/sh\nexec xterm -class UXTerm\n");
    const std::string tool = script("tool.py", "import os\nexec xterm\n");
    EXPECT_TRUE(launchesAnotherProgram({Kind::Script, shell, uxterm, "uxterm"}));
    EXPECT_FALSE(launchesAnotherProgram({Kind::Script, python, tool, {}}));
    EXPECT_FALSE(launchesAnotherProgram({Kind::Executable, uxterm, {}, {}}));
    EXPECT_FALSE(launchesAnotherProgram({Kind::Script, shell, f.home.string() + "/gone", "gone"}));
}

} // namespace
} // namespace kelo
