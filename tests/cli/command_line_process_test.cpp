// The kelo executable's commands against private buses with the fake desktop services, without
// the tray program.
#include "private_bus.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace kelo {
namespace {

using testing::FakeDesktop;

// These are whole entries as the fake desktop's held() gives them. The tests compare them letter
// for letter, so the name and reason texts kelo passes on are checked along with the kind of lock.
// A change to either wording breaks the tests here.
const QString kSystemHeld = "logind:sleep:block|Kelo|Kelo - Keep System Awake";
const QString kIdleHeld = "logind:idle:block|Kelo|Kelo - Keep Display Awake";
const QString kDisplayHeld = "screensaver|Kelo|Kelo - Keep Display Awake";

// What is left of a kelo that has ended. The -1 is a value no normal exit gives, so an Outcome
// that was never filled in cannot pass for success.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a shell session on the fake desktop, without an X display.
QProcessEnvironment sessionOn(FakeDesktop& desktop) {
    QProcessEnvironment env = desktop.environment();
    env.remove("DISPLAY");
    // The messages checked here are the English ones.
    env.remove("LANGUAGE");
    // LC_ALL outranks LANG and the single LC_ variables, so the locale of the test run has no say
    // in the messages. UTF-8 is kept for the decoding in finish().
    env.insert("LC_ALL", "C.UTF-8");
    return env;
}

// This process's environment with the locale set to `locale` for every category.
QProcessEnvironment inLocale(const QString& locale) {
    // Only the locale changes here. The bus addresses stay those of the test run itself, so this
    // suits command lines meant to end in a usage error; commands that talk to the desktop take
    // sessionOn().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE can name message languages that go before the locale, so it has to go for LC_ALL
    // alone to decide.
    env.remove("LANGUAGE");
    env.insert("LC_ALL", locale);
    return env;
}

// The caller owns the process and keeps it while it acts on the running command. The function
// returns void because ASSERT_TRUE needs that, and a failed start leaves only this function: the
// test that called it goes on.
void startKelo(QProcess& kelo, const QStringList& arguments, const QProcessEnvironment& env,
               const QString& folder = {}) {
    // Environment and working folder are read when the process starts, so both must be set before
    // start().
    kelo.setProcessEnvironment(env);
    if (!folder.isEmpty())
        kelo.setWorkingDirectory(folder);
    kelo.start(KELO_BINARY, arguments);
    ASSERT_TRUE(kelo.waitForStarted(10000));
}

// For a kelo that should exit by itself. One ended by a signal fails the NormalExit check, so
// tests that expect a signal use endingSignal() instead. The output is read after the end, when
// both streams are complete.
Outcome finish(QProcess& kelo) {
    EXPECT_TRUE(kelo.waitForFinished(30000)) << "kelo did not end";
    EXPECT_EQ(kelo.exitStatus(), QProcess::NormalExit);
    return {kelo.exitCode(), QString::fromUtf8(kelo.readAllStandardOutput()),
            QString::fromUtf8(kelo.readAllStandardError())};
}

// The signal that ended kelo, as it ends by its command's signal; 0 when it exited.
int endingSignal(QProcess& kelo) {
    // With SIGKILL the exit status is CrashExit and the answer is 9. An ordinary exit with code 9
    // gives 0, so the two cannot be mixed up.
    EXPECT_TRUE(kelo.waitForFinished(30000)) << "kelo did not end";
    // Qt gives the signal as the exit code of a process that a signal ended.
    return kelo.exitStatus() == QProcess::CrashExit ? kelo.exitCode() : 0;
}

// For commands that end without help from the test. It blocks until kelo is done, so a test that
// has to look at the desktop while the command runs uses startKelo() and finish() itself.
Outcome runKelo(const QStringList& arguments,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess kelo;
    startKelo(kelo, arguments, env);
    return finish(kelo);
}

// Waits (bounded) for a file the command writes; answers its content.
QString waitForFile(const QString& path) {
    // 200 tries with 50 ms between them, so the wait gives up after about 10 seconds.
    for (int i = 0; i < 200; ++i) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Trimming drops the newline that echo adds, so the text of a "pid" file can go
            // straight to toInt().
            const QString content = QString::fromUtf8(file.readAll()).trimmed();
            // The shell creates the file before echo writes to it, so an empty file means the
            // content is still on its way and the loop tries again.
            if (!content.isEmpty())
                return content;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the command did not write " << path.toStdString();
    return {};
}

// What the fakes hold once it has settled to `expected` (bounded), for releases that logind
// sees when a file descriptor closes.
// A command that writes its process id to "pid" in the working folder, then waits for "go".
const QString kWaitingCommand = "echo $$ > pid; while [ ! -e go ]; do sleep 0.05; done; exit 3";

TEST(CommandLineProcess, UsageErrorsExitWithTwoAndSayWhyOnStandardError) {
    // The real program reads the real clock, so the dates are picked to last: 2020 is past on any
    // run, while 2126 lies far ahead and leaves the offset as the mistake. 4294967296 is one
    // second over the limit of 4294967295.
    const std::pair<QStringList, QString> cases[] = {
        {{"begin"}, "kelo: unknown command 'begin'"},
        {{"--verbose"}, "kelo: unknown option '--verbose'"},
        {{"start", "-5m"}, "kelo: start: invalid duration '-5m': a duration cannot be negative"},
        {{"start", "4294967296s"},
         "kelo: start: invalid duration '4294967296s': the duration is "
         "too long (at most 4294967295 seconds, about 136 years)"},
        {{"start", "1h", "--until", "17:30"},
         "kelo: start: give either a DURATION or --until, not both"},
        {{"start", "--until", "2020-01-01T00:00Z"},
         "kelo: start: invalid time '2020-01-01T00:00Z': that time is not in the future"},
        {{"start", "--until", "2126-12-24T08:00+25:00"},
         "kelo: start: invalid time '2126-12-24T08:00+25:00': invalid offset '+25:00' (expected "
         "+HH:MM, +HHMM or +HH, from -23:59 to +23:59)"},
        {{"status", "--all"}, "kelo: status: unknown option '--all'"},
        {{"run"}, "kelo: run: no command given (kelo run [--display] -- COMMAND [ARG...])"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = runKelo(arguments, inLocale("C.UTF-8"));
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        // A command's own mistakes point to its own help.
        const QString help = message.startsWith("kelo: " + arguments.first() + ": ")
                                 ? "kelo help " + arguments.first()
                                 : "kelo --help";
        // For "start -5m" the message begins with "kelo: start: ", so the hint names "kelo help
        // start". For "begin" it begins with "kelo: unknown", not "kelo: begin: ", so the hint is
        // "kelo --help". Comparing all of the error output also shows that nothing else is
        // printed.
        EXPECT_EQ(outcome.err, message + "\nTry '" + help + "' for more information.\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(CommandLineProcess, UsageErrorsFollowTheLocalesLanguage) {
    // The quotation marks and the hint follow the language, while command names and options stay
    // as they are typed. The British case shows a locale with its own region falling under plain
    // English.
    const std::tuple<QString, QStringList, QString> cases[] = {
        {"de_DE.UTF-8",
         {"start", "-5m"},
         "kelo: start: ungültige Dauer „-5m“: eine Dauer kann nicht negativ sein\n"
         "Mehr dazu mit „kelo help start“.\n"},
        {"fr_FR.UTF-8",
         {"begin"},
         "kelo: commande inconnue « begin »\nPour en savoir plus : « kelo --help ».\n"},
        {"en_GB.UTF-8",
         {"stop", "now"},
         "kelo: stop: unexpected argument 'now'\nTry 'kelo help stop' for more information.\n"},
    };
    for (const auto& [locale, arguments, message] : cases) {
        const Outcome outcome = runKelo(arguments, inLocale(locale));
        EXPECT_EQ(outcome.exitCode, 2) << locale.toStdString();
        EXPECT_EQ(outcome.err, message);
    }
}

TEST(CommandLineProcess, HelpAndVersionGoToStandardOutput) {
    const Outcome help = runKelo({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Only the first line is checked, so the rest of the help can change without touching this
    // test.
    EXPECT_TRUE(help.out.startsWith("Usage: kelo [COMMAND [ARG...]]\n")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");
    const Outcome runHelp = runKelo({"help", "run"});
    EXPECT_TRUE(runHelp.out.startsWith("Usage: kelo run [--display] [--] COMMAND [ARG...]\n"));
    const Outcome version = runKelo({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("kelo 1.")) << version.out.toStdString();
}

TEST(CommandLineProcess, StatusAndStopWithoutKeloRunningSucceed) {
    // The private buses keep a Kelo that runs in the developer's own session out of sight, which
    // would otherwise answer these commands.
    FakeDesktop desktop;
    const Outcome text = runKelo({"status"}, sessionOn(desktop));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, "Kelo is not running.\n");
    EXPECT_EQ(text.err, "");

    const Outcome json = runKelo({"status", "--json"}, sessionOn(desktop));
    EXPECT_EQ(json.exitCode, 0);
    // The output is parsed rather than compared as text, so neither spacing nor the order of the
    // keys matters here. An output that is not JSON gives an empty object and fails the checks
    // below.
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object.value("kelo_running"), QJsonValue(false)) << json.out.toStdString();
    EXPECT_EQ(object.value("running"), QJsonValue(false));
    // -1 means there is no time left to tell, which keeps it apart from a run with 0 seconds to
    // go.
    EXPECT_EQ(object.value("seconds_left"), QJsonValue(-1));

    // Having nothing to stop counts as success, so a script can call stop without asking for the
    // status first.
    const Outcome stop = runKelo({"stop"}, sessionOn(desktop));
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.out, "Kelo was not keeping the computer awake.\n");
    EXPECT_EQ(stop.err, "");
    const Outcome quiet = runKelo({"stop", "--quiet"}, sessionOn(desktop));
    EXPECT_EQ(quiet.exitCode, 0);
    // The joined text is empty only when both streams are.
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_EQ(desktop.held(), QStringList{});
}

TEST(CommandLineProcess, RunHoldsTheInhibitorsExactlyWhileTheCommandRuns) {
    // The lists are compared in order, so the display case has to name the idle lock before the
    // sleep lock, as held() gives them.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"run", "--"}, {kSystemHeld}},
        {{"run", "--display", "--"}, {kIdleHeld, kSystemHeld, kDisplayHeld}},
    };
    for (const auto& [options, held] : cases) {
        // Desktop and folder are new for each case. A "go" file left from the first case would let
        // the second command end before its inhibitors are looked at.
        FakeDesktop desktop;
        QTemporaryDir folder;
        QProcess kelo;
        startKelo(kelo, options + QStringList{"sh", "-c", kWaitingCommand}, sessionOn(desktop),
                  folder.path());
        // Once "pid" has content the command is running. The next line reads held() at once,
        // without time to settle, so it passes only if kelo has its inhibitors by the time the
        // command starts.
        waitForFile(folder.filePath("pid"));
        EXPECT_EQ(desktop.held(), held) << options.join(' ').toStdString();
        // The command only tests whether "go" exists, so creating it empty is enough. It then
        // exits with 3, which kelo has to hand on as its own exit code.
        QFile(folder.filePath("go")).open(QIODevice::WriteOnly);
        const Outcome outcome = finish(kelo);
        EXPECT_EQ(outcome.exitCode, 3) << outcome.err.toStdString();
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

TEST(CommandLineProcess, RunEndsWithTheCommandWhenASignalEndsIt) {
    FakeDesktop desktop;
    {
        // The command killed from outside.
        QTemporaryDir folder;
        QProcess kelo;
        // exec puts sleep in the shell's place under the same process id, so the number in "pid"
        // is that of the process the signal must end, with no shell in between.
        startKelo(kelo, {"run", "--", "sh", "-c", "echo $$ > pid; exec sleep 60"},
                  sessionOn(desktop), folder.path());
        const pid_t command = waitForFile(folder.filePath("pid")).toInt();
        EXPECT_EQ(desktop.held(), QStringList{kSystemHeld});
        ::kill(command, SIGKILL);
        // kelo has to end by the signal itself. An exit with 128 + 9 = 137, as shells report it,
        // would give 0 here and fail.
        EXPECT_EQ(endingSignal(kelo), SIGKILL);
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
    {
        // SIGTERM sent to kelo reaches the command.
        QTemporaryDir folder;
        QProcess kelo;
        // The sleep of 60 seconds outlasts the 30 that endingSignal() waits, so kelo cannot pass
        // by the command simply running out.
        startKelo(kelo, {"run", "--", "sh", "-c", "echo $$ > pid; exec sleep 60"},
                  sessionOn(desktop), folder.path());
        // The content is not needed, only the proof that the command runs. A signal sent earlier
        // could reach kelo before there is a command to pass it on to.
        waitForFile(folder.filePath("pid"));
        // terminate() sends SIGTERM to kelo alone, not to its children, so the command gets it
        // only if kelo passes it on.
        kelo.terminate();
        EXPECT_EQ(endingSignal(kelo), SIGTERM);
        EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    }
}

TEST(CommandLineProcess, AKilledRunLetsGoOfTheSleepInhibitor) {
    FakeDesktop desktop;
    QTemporaryDir folder;
    QProcess kelo;
    // No "go" file is made in this test, so the command would wait for good; the SIGKILL at the
    // end clears it away.
    startKelo(kelo, {"run", "--", "sh", "-c", kWaitingCommand}, sessionOn(desktop), folder.path());
    const pid_t command = waitForFile(folder.filePath("pid")).toInt();
    EXPECT_EQ(desktop.held(), QStringList{kSystemHeld});
    // kill() sends SIGKILL, which kelo cannot catch. No code of its own can release anything, so
    // the inhibitor has to go when the system closes its descriptors.
    kelo.kill();
    kelo.waitForFinished(10000);
    EXPECT_EQ(desktop.heldOnceSettled({}), QStringList{});
    // The command itself is left running, as with any parent that dies.
    EXPECT_EQ(::kill(command, 0), 0);
    ::kill(command, SIGKILL);
}

TEST(CommandLineProcess, TheCommandInheritsNoDescriptorOfKelos) {
    FakeDesktop desktop;
    // The shell lists its own open descriptors, which are those it was started with.
    const QStringList listDescriptors{"sh", "-c", "ls /proc/$$/fd"};
    QProcess direct;
    direct.setProcessEnvironment(sessionOn(desktop));
    // The same command without kelo gives the list to compare with. A fixed list would fail
    // wherever the test run itself hands down further descriptors; here those show on both sides.
    direct.start(listDescriptors.first(), listDescriptors.mid(1));
    ASSERT_TRUE(direct.waitForFinished(10000));
    const Outcome outcome = runKelo(QStringList{"run", "--"} + listDescriptors, sessionOn(desktop));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, QString::fromUtf8(direct.readAllStandardOutput()));
}

TEST(CommandLineProcess, RunSaysWhenTheCommandCannotBeRun) {
    FakeDesktop desktop;
    QTemporaryDir folder;
    // The script has a proper first line but no permission to execute, so the missing permission
    // is what stops it.
    QFile script(folder.filePath("not-executable"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    const QString missing = folder.filePath("missing");
    // The codes follow the shells: 127 when there is nothing to run, 126 when it is there but
    // cannot be run. A bare name gives "command not found", a path the reason why it failed.
    const std::tuple<QString, int, QString> cases[] = {
        {"kelo-no-such-command", 127, "kelo: kelo-no-such-command: command not found\n"},
        {missing, 127, "kelo: " + missing + ": No such file or directory\n"},
        {script.fileName(), 126, "kelo: " + script.fileName() + ": Permission denied\n"},
        {folder.path(), 126, "kelo: " + folder.path() + ": Is a directory\n"},
    };
    for (const auto& [command, status, message] : cases) {
        const Outcome outcome = runKelo({"run", "--", command}, sessionOn(desktop));
        EXPECT_EQ(outcome.exitCode, status) << command.toStdString();
        EXPECT_EQ(outcome.err, message);
    }
    // All four cases share one desktop, so this covers each of them: a command that could not
    // start leaves no inhibitor behind.
    EXPECT_EQ(desktop.held(), QStringList{});
}

TEST(CommandLineProcess, RunWithoutPowerServicesFailsWithoutRunningTheCommand) {
    FakeDesktop desktop({"--no-logind"});
    QTemporaryDir folder;
    // touch leaves a trace in the folder if it is run at all, which the last check looks for.
    const Outcome outcome =
        runKelo({"run", "--", "touch", folder.filePath("ran")}, sessionOn(desktop));
    // 1 is kelo's own failure here, apart from 2 for usage errors and 126 or 127 for a command
    // that cannot be run.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.startsWith("kelo: cannot keep the computer awake: "))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("ran")));
}

} // namespace
} // namespace kelo

int main(int argc, char** argv) {
    // Made before the tests start and kept until they end, since the Qt classes they use expect an
    // application object. No event loop is run; the tests rely on the blocking waitFor calls of
    // QProcess.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
