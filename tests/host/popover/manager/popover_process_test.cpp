#include "popover/manager/popover_operations.h"
#include "popover/manager/popover_process.h"
#include "popover/manager/popover_relay.h"
#include "recording_control_events.h"
#include "spin_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;

namespace kelo {
namespace {

// The stand-in child's log: every line the resident sent it, parsed, across its starts.
class StandInLog {
public:
    QString path() const { return dir_.filePath(QStringLiteral("link.log")); }
    std::vector<json> messages() const {
        std::vector<json> out;
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                out.push_back(json::parse(line.toStdString()));
        return out;
    }
    std::vector<json> ofType(const std::string& type) const {
        std::vector<json> out;
        for (const json& message : messages())
            if (message["type"] == type)
                out.push_back(message);
        return out;
    }

private:
    QTemporaryDir dir_;
};

bool processGone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0;
}

TEST(PopoverProgram, IsBesideTheResidentInABuildTreeElseInTheInstalledHelperFolder) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.path() + QStringLiteral("/bin");
    const QString helper = prefix.path() + QStringLiteral("/libexec/kelo/kelo-popover");
    ASSERT_TRUE(QDir().mkpath(bin) &&
                QDir().mkpath(prefix.path() + QStringLiteral("/libexec/kelo")));
    const auto makeProgram = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    ASSERT_TRUE(makeProgram(helper));
    EXPECT_EQ(popoverProgramFor(bin), helper);

    // A file beside the resident that cannot run is not taken for the program.
    QFile notRunnable(bin + QStringLiteral("/kelo-popover"));
    ASSERT_TRUE(notRunnable.open(QIODevice::WriteOnly));
    notRunnable.close();
    EXPECT_EQ(popoverProgramFor(bin), helper);

    ASSERT_TRUE(QFile::remove(bin + QStringLiteral("/kelo-popover")));
    ASSERT_TRUE(makeProgram(bin + QStringLiteral("/kelo-popover")));
    EXPECT_EQ(popoverProgramFor(bin), bin + QStringLiteral("/kelo-popover"));
}

class PopoverProcessTest : public ::testing::Test {
protected:
    PopoverProcess::Settings settings(const char* behaviour) const {
        PopoverProcess::Settings s;
        s.program = QStringLiteral(KELO_POPOVER_STAND_IN);
        s.arguments = {QStringLiteral("--behaviour"), QString::fromUtf8(behaviour),
                       QStringLiteral("--log"), log_.path()};
        s.keepAlive = 60s; // the tests that want it shorter say so
        s.showAnswer = 60s;
        s.exitGrace = 60s;
        return s;
    }

    StandInLog log_;
};

TEST_F(PopoverProcessTest, StartsOnShowWithTheLatestStateThenShowsBesideTheIcon) {
    PopoverProcess popover(settings("answering"));
    int shown = 0;
    QObject::connect(&popover, &PopoverProcess::shown, [&shown] { ++shown; });
    popover.setState({{"n", 1}});
    popover.setState({{"n", 2}});
    EXPECT_FALSE(popover.running()) << "a state alone starts nothing";

    popover.show("about", link::IconRect{10, 0, 24, 24});
    EXPECT_TRUE(popover.running());
    ASSERT_TRUE(spinUntil([&] { return shown == 1; }));
    const auto messages = log_.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (json{{"type", "state"}, {"state", {{"n", 2}}}}));
    EXPECT_EQ(messages[1], (json{{"type", "show"},
                                 {"route", "about"},
                                 {"icon", {{"x", 10}, {"y", 0}, {"width", 24}, {"height", 24}}}}));

    // A running popover gets later states at once, and a show without an icon says so.
    popover.setState({{"n", 3}});
    popover.show("", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return log_.messages().size() == 4; }));
    EXPECT_EQ(log_.messages()[2]["state"], (json{{"n", 3}}));
    EXPECT_TRUE(log_.messages()[3]["icon"].is_null());
    EXPECT_EQ(popover.generation(), 1u) << "one process for all of it";
}

TEST_F(PopoverProcessTest, HiddenForTheKeepAliveItEndsAndTheNextShowStartsAnotherWithTheState) {
    auto s = settings("answering");
    s.keepAlive = 50ms;
    PopoverProcess popover(s);
    int ended = 0;
    QObject::connect(&popover, &PopoverProcess::ended, [&ended] { ++ended; });
    popover.setState({{"n", 1}});
    popover.show("", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return log_.ofType("show").size() == 1; }));
    const qint64 first = popover.processId();

    popover.hide();
    ASSERT_TRUE(spinUntil([&] { return processGone(first); }));
    EXPECT_FALSE(popover.running());
    EXPECT_EQ(ended, 1);

    popover.show("app-list", std::nullopt);
    EXPECT_EQ(popover.generation(), 2u);
    ASSERT_TRUE(spinUntil([&] { return log_.ofType("show").size() == 2; }));
    EXPECT_EQ(log_.ofType("state").size(), 2u) << "the new popover got the state first";
    EXPECT_NE(popover.processId(), first);
}

TEST_F(PopoverProcessTest, APrestartedPopoverThatIsNeverShownEndsAfterTheKeepAlive) {
    auto s = settings("answering");
    s.keepAlive = 50ms;
    PopoverProcess popover(s);
    popover.prestart();
    const qint64 pid = popover.processId();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(spinUntil([&] { return processGone(pid); }));
    EXPECT_FALSE(popover.running());
}

TEST_F(PopoverProcessTest, HiddenBeforeItShowedThePopoverRestsForTheKeepAliveNotAsHung) {
    auto s = settings("silent");
    s.keepAlive = 50ms;
    PopoverProcess popover(s);
    int ended = 0;
    QObject::connect(&popover, &PopoverProcess::ended, [&ended] { ++ended; });
    popover.show("", std::nullopt);
    popover.hide();
    const qint64 pid = popover.processId();
    ASSERT_TRUE(spinUntil([&] { return ended == 1; }));
    EXPECT_TRUE(spinUntil([&] { return log_.ofType("hide").size() == 1; }));
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); })) << "left when its link closed";
}

TEST_F(PopoverProcessTest, AKilledPopoverIsForgottenAndTheNextShowStartsAgain) {
    PopoverProcess popover(settings("answering"));
    int shown = 0;
    QObject::connect(&popover, &PopoverProcess::shown, [&shown] { ++shown; });
    popover.show("", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return shown == 1; }));
    ::kill(static_cast<pid_t>(popover.processId()), SIGKILL);
    ASSERT_TRUE(spinUntil([&] { return !popover.running(); }));

    popover.show("about", std::nullopt);
    EXPECT_TRUE(popover.running());
    ASSERT_TRUE(spinUntil([&] { return shown == 2; }));
}

TEST_F(PopoverProcessTest, AShowThatMetADyingPopoverIsGivenToANewOneOnce) {
    PopoverProcess popover(settings("answering"));
    int shown = 0;
    int hidden = 0;
    QObject::connect(&popover, &PopoverProcess::shown, [&shown] { ++shown; });
    QObject::connect(&popover, &PopoverProcess::hidden, [&hidden] { ++hidden; });
    popover.show("", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return shown == 1; }));
    popover.hide();
    ASSERT_TRUE(spinUntil([&] { return hidden == 1; }));
    const qint64 dying = popover.processId();
    ::kill(static_cast<pid_t>(dying), SIGKILL);
    // Before the resident hears of the death: the click must not be lost with the process.
    popover.show("about", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return shown == 2; }));
    EXPECT_NE(popover.processId(), dying);
    EXPECT_EQ(log_.ofType("show").back()["route"], "about");

    // The same while it is on screen: a show there changes the page, and is answered too.
    const qint64 shownDying = popover.processId();
    ::kill(static_cast<pid_t>(shownDying), SIGKILL);
    popover.show("app-list", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return shown == 3; }));
    EXPECT_NE(popover.processId(), shownDying);
    EXPECT_EQ(log_.ofType("show").back()["route"], "app-list");

    // A popover that dies on every show is tried once more, not forever.
    PopoverProcess crashing(settings("crashing"));
    int ended = 0;
    QObject::connect(&crashing, &PopoverProcess::ended, [&ended] { ++ended; });
    crashing.show("", std::nullopt);
    // (Whether the second start comes depends on whether the first got as far as running.)
    ASSERT_TRUE(spinUntil([&] { return ended >= 1 && !crashing.running(); }));
    EXPECT_FALSE(spinUntil([&] { return ended > 2; }, 500));
    EXPECT_FALSE(crashing.running());
}

TEST_F(PopoverProcessTest, APopoverThatDoesNotShowIsKilledAndReplacedOnTheNextShow) {
    auto s = settings("silent");
    s.showAnswer = 100ms;
    PopoverProcess popover(s);
    popover.show("", std::nullopt);
    const qint64 hung = popover.processId();
    ASSERT_TRUE(spinUntil([&] { return processGone(hung); }));
    EXPECT_FALSE(popover.running());

    popover.show("", std::nullopt);
    EXPECT_TRUE(popover.running());
    EXPECT_NE(popover.processId(), hung);
}

TEST_F(PopoverProcessTest, APopoverThatStaysAfterItsLinkClosedIsKilledAfterTheGrace) {
    auto s = settings("lingering");
    s.keepAlive = 0ms;
    s.exitGrace = 100ms;
    PopoverProcess popover(s);
    int shown = 0;
    QObject::connect(&popover, &PopoverProcess::shown, [&shown] { ++shown; });
    popover.show("", std::nullopt);
    const qint64 pid = popover.processId();
    ASSERT_TRUE(spinUntil([&] { return shown == 1; }));
    popover.hide();
    ASSERT_TRUE(spinUntil([&] { return !popover.running(); }));
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
}

TEST_F(PopoverProcessTest, AMissingProgramStartsNothingAndLaterShowsTryAgain) {
    auto s = settings("answering");
    s.program = QStringLiteral("/nonexistent/kelo-popover");
    PopoverProcess popover(s);
    popover.show("", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !popover.running(); }));
    popover.show("", std::nullopt);
    EXPECT_EQ(popover.generation(), 2u);
}

// The relay between the popover page's calls and the resident.
class PopoverRelayTest : public PopoverProcessTest {
protected:
    PopoverRelayTest()
        : popover_(settings("answering")),
          relay_(
              popover_, events_,
              [this](const std::string& name, const std::string& args) {
                  answered_.emplace_back(name, json::parse(args));
                  if (name == "get_installed_and_running")
                      return Answer::resolve(
                          R"([{"icon":"/icons/slow.svg","name":"Slow","path":"/a","running":false},)"
                          R"({"icon":"/icons/listed.svg","name":"Listed","path":"/b","running":true},)"
                          R"({"icon":null,"name":"Bare","path":"/c","running":false}])");
                  return Answer::resolve(R"("Kelo")");
              },
              [this](const std::string& path) {
                  {
                      std::lock_guard lock(convertedMutex_);
                      converted_.push_back(path);
                      onConversionThread_ = std::this_thread::get_id() != mainThread_;
                  }
                  if (path == "/icons/slow.svg") {
                      std::this_thread::sleep_for(kIconTimeLimit * 4);
                      slowDone_ = true;
                  }
                  return Answer::resolve(json("png of " + path).dump());
              },
              nullptr, kIconTimeLimit) {}

    static constexpr auto kIconTimeLimit = 500ms;

    std::vector<json> commands() const {
        std::vector<json> out;
        for (const auto& [name, payload] : events_.events)
            if (name == "popover-command")
                out.push_back(payload);
        return out;
    }
    // The replies the stand-in got, by call id.
    std::map<int, json> replies() const {
        std::map<int, json> out;
        for (const json& reply : log_.ofType("reply"))
            out[reply["id"].get<int>()] = reply;
        return out;
    }

    PopoverProcess popover_;
    RecordingControlEvents events_;
    std::vector<std::pair<std::string, json>> answered_;
    const std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex convertedMutex_;
    std::vector<std::string> converted_;
    bool onConversionThread_ = false;
    std::atomic<bool> slowDone_ = false;
    PopoverRelay relay_;
};

TEST(AppListIcons, AreTheIconsOfTheLastListOnly) {
    AppListIcons icons;
    icons.remember(json::parse(R"([{"icon":"/a.svg"},{"icon":null},{"icon":""},{"name":"x"},)"
                               R"(7,{"icon":["/b.svg"]},{"icon":"/c.png"}])"));
    EXPECT_TRUE(icons.contains("/a.svg"));
    EXPECT_TRUE(icons.contains("/c.png"));
    EXPECT_FALSE(icons.contains(""));
    EXPECT_FALSE(icons.contains("/b.svg"));
    icons.remember(json::parse(R"([{"icon":"/d.svg"}])"));
    EXPECT_FALSE(icons.contains("/a.svg")) << "a new list replaces the old one";
    EXPECT_TRUE(icons.contains("/d.svg"));
    icons.remember(json::parse(R"({"icon":"/e.svg"})"));
    EXPECT_FALSE(icons.contains("/d.svg"));
    EXPECT_FALSE(icons.contains("/e.svg"));
}

TEST_F(PopoverRelayTest, ConvertsOnlyListedIconsOffTheResidentsThreadWithinItsTime) {
    popover_.show("icons", std::nullopt);
    // Answered while the slow conversion is still under way: nothing waits for it.
    ASSERT_TRUE(spinUntil([&] {
        const auto got = replies();
        return got.count(1) && got.count(2) && got.count(3) && got.count(6) && got.count(7);
    }));
    // Before the list, and outside it, a path is refused alike, existing or not.
    EXPECT_EQ(replies()[1]["ok"], false);
    EXPECT_EQ(replies()[1]["value"], "icns_to_png_base64: not an icon of the application list");
    EXPECT_EQ(replies()[6]["value"], "icns_to_png_base64: not an icon of the application list");
    EXPECT_EQ(replies()[3]["ok"], true);
    EXPECT_EQ(replies()[3]["value"], "png of /icons/listed.svg");

    // The slow one is given up at its limit; the one behind it waited past its own limit,
    // so it is given up too, without running.
    ASSERT_TRUE(spinUntil([&] { return replies().count(4) && replies().count(5); }));
    EXPECT_FALSE(slowDone_) << "the answers came while the conversion was still under way";
    for (const int id : {4, 5}) {
        EXPECT_EQ(replies()[id]["ok"], false) << id;
        EXPECT_EQ(replies()[id]["value"], "icns_to_png_base64: the icon took too long to convert");
    }
    std::lock_guard lock(convertedMutex_);
    EXPECT_EQ(converted_, (std::vector<std::string>{"/icons/listed.svg", "/icons/slow.svg"}));
    EXPECT_TRUE(onConversionThread_);
}

TEST_F(PopoverRelayTest, AnswersAllowedCallsRelaysCommandsAndRefusesEverythingElse) {
    popover_.show("calls", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return replies().size() == 3 && commands().size() == 2; }));

    // Forwarded: the facade's answer, and only for the allowed name.
    ASSERT_EQ(answered_.size(), 1u);
    EXPECT_EQ(answered_[0], (std::pair<std::string, json>{"app.name", {{"x", 1}}}));
    EXPECT_EQ(replies()[1], (json{{"type", "reply"}, {"id", 1}, {"ok", true}, {"value", "Kelo"}}));
    // Not on the allowlist: refused like an unknown command, never reaching the facade.
    EXPECT_EQ(replies()[3]["ok"], false);
    EXPECT_EQ(replies()[3]["value"], "command store.load not found");
    // A command with arguments the controller would not understand is refused here.
    EXPECT_EQ(replies()[4]["ok"], false);
    EXPECT_NE(replies()[4]["value"].get<std::string>().find("timeout"), std::string::npos);

    const auto relayed = commands();
    EXPECT_EQ(relayed[0]["name"], "watch");
    EXPECT_EQ(relayed[0]["args"], (json{{"paths", {"/usr/bin/make"}}}));
    EXPECT_EQ(relayed[1]["name"], "stop");
    EXPECT_NE(relayed[0]["id"], relayed[1]["id"]);

    // The controller's answers go back to the calls they belong to, each once.
    EXPECT_TRUE(relay_.reply(relayed[1]["id"].get<std::uint32_t>(), false, "not running"));
    EXPECT_TRUE(relay_.reply(relayed[0]["id"].get<std::uint32_t>(), true, {{"watching", 1}}));
    EXPECT_FALSE(relay_.reply(relayed[0]["id"].get<std::uint32_t>(), true, nullptr));
    EXPECT_FALSE(relay_.reply(4242, true, nullptr));
    ASSERT_TRUE(spinUntil([&] { return replies().size() == 5; }));
    EXPECT_EQ(replies()[2],
              (json{{"type", "reply"}, {"id", 2}, {"ok", true}, {"value", {{"watching", 1}}}}));
    EXPECT_EQ(replies()[5],
              (json{{"type", "reply"}, {"id", 5}, {"ok", false}, {"value", "not running"}}));
}

TEST_F(PopoverRelayTest, CommandsOfAPopoverThatWentAwayAreNotAnsweredToTheNextOne) {
    popover_.show("calls", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return commands().size() == 2; }));
    ::kill(static_cast<pid_t>(popover_.processId()), SIGKILL);
    ASSERT_TRUE(spinUntil([&] { return !popover_.running(); }));
    popover_.show("", std::nullopt);

    EXPECT_FALSE(relay_.reply(commands()[0]["id"].get<std::uint32_t>(), true, nullptr));
    ASSERT_TRUE(spinUntil([&] { return log_.ofType("show").size() == 2; }));
    EXPECT_EQ(replies().count(2), 0u);
}

TEST_F(PopoverRelayTest, TheControllerHearsThatThePopoverLeftTheScreenAfterItsPagesCommands) {
    const auto hiddenEvents = [this] {
        std::vector<std::string> out;
        for (const auto& [name, payload] : events_.events)
            if (name == "popover-hidden" || name == "popover-command")
                out.push_back(name == "popover-hidden" ? payload.dump() : payload["name"].dump());
        return out;
    };
    popover_.show("shortcut", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return replies().size() == 1; }));
    EXPECT_EQ(replies()[2]["ok"], false) << "capturing must be true or false";
    popover_.hide();
    ASSERT_TRUE(spinUntil([&] { return hiddenEvents().size() == 2; }));
    EXPECT_EQ(hiddenEvents(),
              (std::vector<std::string>{R"("shortcutCapture")", R"({"ended":false})"}));
    EXPECT_EQ(commands()[0]["args"], (json{{"capturing", true}}));

    // Shown again, then gone without a word: the controller hears of it all the same.
    popover_.show("shortcut", std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return commands().size() == 2; }));
    ::kill(static_cast<pid_t>(popover_.processId()), SIGKILL);
    ASSERT_TRUE(spinUntil([&] { return hiddenEvents().size() == 4; }));
    EXPECT_EQ(hiddenEvents().back(), R"({"ended":true})");
}

TEST_F(PopoverRelayTest, TheControllersCallsAreCheckedBeforeTheyReachThePopover) {
    CallTable calls;
    addPopoverOperations(calls, popover_, relay_, [] { return QRect(5, 6, 22, 22); });
    struct Case {
        const char* name;
        std::string args;
        const char* mentions;
    };
    const Case refused[] = {
        {"popover.show", R"({})", "`route`"},
        {"popover.show", R"({"route":"App"})", "`route`"},
        {"popover.show", R"({"route":"../about"})", "`route`"},
        {"popover.show", R"({"route":")" + std::string(65, 'a') + R"("})", "`route`"},
        {"popover.state", R"({"state":[1]})", "`state`"},
        {"popover.state", R"({"state":{"big":")" + std::string(256 * 1024, 'x') + R"("}})",
         "256 KiB"},
        {"popover.reply", R"({"id":-1,"ok":true})", "`id`"},
        {"popover.reply", R"({"id":1,"ok":"yes"})", "`ok`"},
    };
    for (const Case& c : refused) {
        const auto answer = calls.dispatch(c.name, c.args);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_FALSE(answer->ok) << c.name << " " << c.args.substr(0, 60);
        EXPECT_NE(answer->json.find(c.mentions), std::string::npos) << answer->json;
    }
    EXPECT_FALSE(popover_.running()) << "nothing refused started the popover";

    // A reply nobody waits for is no error; a good show starts the popover beside the icon.
    EXPECT_TRUE(calls.dispatch("popover.reply", R"({"id":77,"ok":true,"value":null})")->ok);
    EXPECT_TRUE(calls.dispatch("popover.state", R"({"state":{"n":1}})")->ok);
    EXPECT_TRUE(calls.dispatch("popover.show", R"({"route":"app-list"})")->ok);
    ASSERT_TRUE(spinUntil([&] { return log_.ofType("show").size() == 1; }));
    EXPECT_EQ(log_.ofType("state")[0]["state"], (json{{"n", 1}}));
    EXPECT_EQ(log_.ofType("show")[0]["icon"],
              (json{{"x", 5}, {"y", 6}, {"width", 22}, {"height", 22}}));
    EXPECT_TRUE(calls.dispatch("popover.hide", "{}")->ok);
    ASSERT_TRUE(spinUntil([&] { return log_.ofType("hide").size() == 1; }));
}

} // namespace
} // namespace kelo
