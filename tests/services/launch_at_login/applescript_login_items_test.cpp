#include "launch_at_login/applescript_login_items.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kelo {
namespace {

TEST(LoginItemNaming, BundlePathAndItemName) {
    struct Case {
        const char* executable;
        const char* bundle;
        const char* name;
    };
    const Case cases[] = {
        {"/Applications/Kelo.app/Contents/MacOS/kelo", "/Applications/Kelo.app", "Kelo"},
        {"/Users/me/Apps/Kelo Beta.app/Contents/MacOS/kelo", "/Users/me/Apps/Kelo Beta.app",
         "Kelo Beta"},
        // ".app/" twice: an application inside another bundle.
        {"/Applications/Outer.app/Contents/Helpers/Kelo.app/Contents/MacOS/kelo",
         "/Applications/Outer.app/Contents/Helpers/Kelo.app/Contents/MacOS/kelo", "kelo"},
        {"/usr/bin/kelo", "/usr/bin/kelo", "kelo"},
        {"/opt/kelo.app", "/opt/kelo.app", "kelo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bundlePathFor(c.executable), c.bundle) << c.executable;
        EXPECT_EQ(loginItemNameFor(bundlePathFor(c.executable)), c.name) << c.executable;
    }
}

TEST(LoginItemNaming, AppleScriptStringsEscapeQuotesAndBackslashes) {
    EXPECT_EQ(appleScriptString("Kelo"), R"("Kelo")");
    EXPECT_EQ(appleScriptString(R"(Ke"lo\x)"), R"("Ke\"lo\\x")");
    EXPECT_EQ(appleScriptString(R"(" & do shell script "rm -rf ~" & ")"),
              R"("\" & do shell script \"rm -rf ~\" & \"")");
}

// A stand-in `osascript` first on PATH: records its arguments, prints $OSA_OUTPUT and ends
// with $OSA_STATUS (or kills itself with $OSA_SIGNAL).
class AppleScriptLoginItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bin_.isValid());
        QFile script(bin_.filePath("osascript"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OSA_LOG\"\n"
                     "printf '%s' \"$OSA_OUTPUT\"\n"
                     "[ -n \"$OSA_SIGNAL\" ] && kill -\"$OSA_SIGNAL\" $$\n"
                     "exit \"${OSA_STATUS:-0}\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        savedPath_ = qgetenv("PATH");
        qputenv("PATH", bin_.path().toUtf8() + ":" + savedPath_);
        qputenv("OSA_LOG", bin_.filePath("args").toUtf8());
        respond("", 0);
        // A bundle that exists, for register.
        QDir(bin_.path()).mkpath("Kelo.app/Contents/MacOS");
    }
    void TearDown() override {
        qputenv("PATH", savedPath_);
        qunsetenv("OSA_SIGNAL");
    }

    void respond(const QByteArray& output, int status) {
        qputenv("OSA_OUTPUT", output);
        qputenv("OSA_STATUS", QByteArray::number(status));
    }
    QStringList arguments() {
        QFile log(bin_.filePath("args"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    std::string executable() const {
        return bin_.filePath("Kelo.app/Contents/MacOS/kelo").toStdString();
    }

    QTemporaryDir bin_;
    QByteArray savedPath_;
};

TEST_F(AppleScriptLoginItemsTest, IsRegisteredReadsTheListOfNames) {
    AppleScriptLoginItems items(executable());
    struct Case {
        const char* output;
        int status;
        bool expected;
    };
    const Case cases[] = {
        {"Mail, Kelo\n", 0, true},
        {"Mail, Kelo Beta\n", 0, false},
        {"Kelo", 0, true},
        {"  Kelo  ,Mail", 0, true},
        {"", 0, false},
        {"Mail, Kelo\n", 1, false},        // permission refused
        {"Mail, \xff\xfe Kelo", 0, false}, // not UTF-8: counts as empty
    };
    for (const Case& c : cases) {
        respond(c.output, c.status);
        EXPECT_EQ(std::get<bool>(items.isRegistered()), c.expected) << c.output;
    }
    EXPECT_EQ(arguments(),
              (QStringList{
                  "-e", "tell application \"System Events\" to get the name of every login item"}));
}

TEST_F(AppleScriptLoginItemsTest, RegisterAndUnregisterRunTheirScripts) {
    AppleScriptLoginItems items(executable());
    const std::string bundle = bin_.filePath("Kelo.app").toStdString();
    ASSERT_TRUE(std::holds_alternative<LoginItems::Done>(items.registerItem()));
    EXPECT_EQ(arguments(),
              (QStringList{"-e", QString::fromStdString(
                                     "tell application \"System Events\" to make login item at end "
                                     "with properties {name:\"Kelo\",path:\"" +
                                     bundle + "\",hidden:false}")}));
    ASSERT_TRUE(std::holds_alternative<LoginItems::Done>(items.unregisterItem()));
    EXPECT_EQ(
        arguments(),
        (QStringList{"-e", "tell application \"System Events\" to delete login item \"Kelo\""}));
}

TEST_F(AppleScriptLoginItemsTest, FailuresAreReportedInTheirOwnWords) {
    AppleScriptLoginItems items(executable());
    respond("", 3);
    EXPECT_EQ(std::get<std::string>(items.registerItem()),
              "Failed to execute apple script with status: 3");
    EXPECT_EQ(std::get<std::string>(items.unregisterItem()),
              "Failed to execute apple script with status: 3");
    qputenv("OSA_SIGNAL", "TERM");
    EXPECT_EQ(std::get<std::string>(items.unregisterItem()),
              "Failed to execute apple script with status: 1");
    qunsetenv("OSA_SIGNAL");

    AppleScriptLoginItems missing("/nowhere/Kelo.app/Contents/MacOS/kelo");
    EXPECT_EQ(std::get<std::string>(missing.registerItem()),
              "app path doesn't exist: /nowhere/Kelo.app");

    QDir::setCurrent(bin_.path());
    AppleScriptLoginItems relative("Kelo.app/Contents/MacOS/kelo");
    EXPECT_EQ(std::get<std::string>(relative.registerItem()), "app path is not absolute: Kelo.app");

    qputenv("PATH", "/nonexistent");
    EXPECT_FALSE(std::get<std::string>(items.isRegistered()).empty());
    EXPECT_FALSE(std::get<std::string>(items.registerItem()).empty());
}

} // namespace
} // namespace kelo
