// The real controller bundle, as the resident runs it, in the script engine against the real
// bridge and shell facilities with simulated power assertions. A language feature or library
// function the engine lacks shows up here as a script error or a menu that never comes.
#include "app/shell_facilities.h"
#include "appearance/theme_command.h"
#include "automatic/automatic_watch.h"
#include "awake/awake_calls.h"
#include "awake/awake_controller.h"
#include "awake/run_timers.h"
#include "battery/battery_reading.h"
#include "calls/call_facade.h"
#include "calls/qt_event_sink.h"
#include "calls/system_calls.h"
#include "control/control_facilities.h"
#include "control/control_relay.h"
#include "holders/holder_calls.h"
#include "launch_at_login/login_items.h"
#include "script/controller_engine.h"
#include "shortcut/shortcut_calls.h"
#include "simulated_power_assertions.h"
#include "spin_until.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

namespace kelo {
namespace {

// Touches nothing outside the process: both changes report success and the item reads as not
// registered throughout.
struct InMemoryLoginItems final : LoginItems {
    Result<bool> isRegistered() override { return false; }
    Result<Done> registerItem() override { return Done{}; }
    Result<Done> unregisterItem() override { return Done{}; }
};

// Gives a default reading and drops the listener, so the controller gets no battery change during
// a test.
struct NoBattery final : BatterySource {
    BatteryReading reading() const override { return {}; }
    void setListener(Listener) override {}
};

// Warnings and errors the script writes with console.warn / console.error.
std::mutex messagesMutex;
// Guarded by messagesMutex, because Qt calls the message handler on whichever thread logs.
QStringList messages;
// Keeps warnings and worse as "category: text" and drops debug and info output. The category
// pointer may be null, and building a QString from it unchecked would lose that case, so an empty
// text stands in.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::lock_guard lock(messagesMutex);
    messages << QString::fromUtf8(context.category ? context.category : "") + ": " + text;
}

// Returns a copy made under the lock, so the caller can join and print it while other threads go
// on logging.
QStringList recordedMessages() {
    std::lock_guard lock(messagesMutex);
    return messages;
}

// A bundle that cannot be opened gives an empty string, which the test reports as a missing
// resource before it runs anything.
QString bundleSource() {
    QFile bundle(QStringLiteral(":/controller/controller.js"));
    return bundle.open(QIODevice::ReadOnly) ? QString::fromUtf8(bundle.readAll()) : QString();
}

// The visible texts of a menu's rows, separators as "---", disabled rows in parentheses.
QStringList rowTexts(const QMenu& menu) {
    QStringList rows;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        const QString text = action->isSeparator() ? QStringLiteral("---") : action->text();
        // A separator stays "---" even when it is disabled; only real rows get the parentheses. A
        // disabled row "Stop" would read "(Stop)".
        rows << (action->isEnabled() || action->isSeparator() ? text : "(" + text + ")");
    }
    return rows;
}

// Matches the whole text exactly and returns the first hit, hidden rows included. It does not look
// into submenus, and it gives null when nothing matches.
QAction* rowNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// One run of the test: the tag is what the system language lookup answers, and the two texts are
// the UTF-8 labels expected in the menu for it.
struct Language {
    const char* tag;
    const char* start;
    const char* quit;
};

// Wires the real facade, facilities and holds around simulated assertions, then puts the engine on
// top. Members are built in declaration order and refer to earlier ones, such as events_ to
// facade_, awake_ and commandHolds_ to assertions_, and callerHolds_ to commandHolds_, so moving a
// declaration can hand a constructor an object that does not exist yet.
class ControllerBundleTest : public ::testing::TestWithParam<Language> {
protected:
    ControllerBundleTest()
        : events_(facade_), awake_(assertions_, std::make_unique<ThreadRunTimers>()),
          facilities_(facade_.calls(),
                      ShellFacilities::Dependencies{events_,
                                                    QDir(data_.path()),
                                                    std::make_unique<InMemoryLoginItems>(),
                                                    [tag = std::string(GetParam().tag)] {
                                                        // The tag is copied into the closure, so the lookup
                                                        // does not depend on the test parameter.
                                                        return std::optional<std::string>(tag);
                                                    },
                                                    {QStringLiteral(KELO_BUILD_RESOURCES)},
                                                    nullptr}),
          relay_(events_, {}, ControlRelay::kAnswerTime),
          callerHolds_(
              commandHolds_,
              [this](std::function<void()> work) { facade_.runOffGuiThread(std::move(work)); },
              {}) {
        // The operations go into the facade before the engine is made, so a script finds them all
        // from its first line on.
        SystemCommands system;
        system.theme = [] { return themeAnswer(); };
        addAwakeCalls(facade_.calls(), awake_);
        addSystemCalls(facade_.calls(), std::move(system));
        addControlOperations(facade_.calls(), relay_, battery_, events_);
        addCommandHoldOperations(facade_.calls(), callerHolds_, events_);
        // No players and no X11 here: nothing plays, no full screen can be known.
        addAutomaticCalls(facade_.calls(), commandHolds_, automatic_, events_);
        // No power service lists anything here.
        addHolderCalls(
            facade_.calls(), [] { return std::vector<OwnHold>{}; },
            [] { return ListedInhibitors{}; });
        addShortcutCalls(facade_.calls(), shortcut_, events_);
        // The popover's operations, as a resident with no popover shown yet answers them.
        facade_.calls().add("popover.state", [this](const CallArguments& a) {
            // Each call replaces the previous snapshot, so the test looks at the newest state the
            // script has published.
            state_ = a.requiredObject("state");
            return nlohmann::json(nullptr);
        });
        // Installed before the engine exists, so that warnings from its construction are recorded
        // too.
        qInstallMessageHandler(recordMessage);
        {
            // The list is shared by all tests of the process; without this a warning from one
            // language would fail the next.
            std::lock_guard lock(messagesMutex);
            messages.clear();
        }
        engine_ = std::make_unique<ControllerEngine>(
            ScriptHostCalls{[this](const QString& name, const QString& args) {
                return facade_.call(name, args);
            }},
            [this](const QString& report) { errors_ << report; });
        // Events from the facade reach the script only through this connection, so it has to be
        // made before the bundle runs.
        QObject::connect(&facade_, &CallFacade::hostEvent, &engine_->host(),
                         &ScriptHostObject::deliverEvent);
    }

    // The order matters. The script goes first, so nothing is delivered to it any more; then
    // pending calls finish while the members they use are still alive; and last Qt gets its
    // default message handler back.
    ~ControllerBundleTest() override {
        engine_.reset();
        facade_.finishPendingCalls();
        qInstallMessageHandler(nullptr);
    }

    // Null until the script has attached a menu to the tray, so callers check it while they wait.
    const QMenu* trayMenu() { return facilities_.tray().attachedMenu(); }

    QTemporaryDir data_;
    CallFacade facade_;
    QtEventSink events_;
    SimulatedPowerAssertions assertions_;
    AwakeController awake_;
    ShellFacilities facilities_;
    ControlRelay relay_;
    CommandHolds commandHolds_{assertions_};
    CallerHolds callerHolds_;
    AutomaticWatch automatic_{nullptr, nullptr};
    NoBattery battery_;
    NoGlobalShortcut shortcut_;
    nlohmann::json state_;
    QStringList errors_;
    std::unique_ptr<ControllerEngine> engine_;
};

// Follows one start: the bundle builds its menu, publishes a snapshot, and then reacts to a click
// with power assertions and a new snapshot.
TEST_P(ControllerBundleTest, BuildsTheStartUpMenuAndStartsARunFromIt) {
    const QString source = bundleSource();
    ASSERT_FALSE(source.isEmpty()) << "the bundle is not among the resources";
    facilities_.tray().create(QStringLiteral("main-tray"));
    ASSERT_TRUE(engine_->run(source, QStringLiteral("controller.js")))
        << errors_.join('\n').toStdString();

    // The menu is filled step by step, so the wait asks for the full count and for the translated
    // last row. The rows found so far are printed when it times out.
    ASSERT_TRUE(spinUntil([this] {
        const QMenu* menu = trayMenu();
        return menu && rowTexts(*menu).size() == 13 &&
               rowTexts(*menu).last() == QString::fromUtf8(GetParam().quit);
    })) << (trayMenu() ? rowTexts(*trayMenu()).join(" | ").toStdString() : "no menu");
    EXPECT_EQ(rowTexts(*trayMenu())[2], QString::fromUtf8(GetParam().start));
    // Where no full-screen window can be known, its rule is not offered.
    const QAction* automatic = trayMenu()->actions().value(5);
    // value(5) gives null when the menu has fewer actions, so a short menu fails here instead of
    // crashing.
    ASSERT_TRUE(automatic && automatic->menu());
    EXPECT_EQ(rowTexts(*automatic->menu()).size(), 2);
    // The snapshot the popover would get names the system's language and the defaults.
    ASSERT_TRUE(spinUntil([this] { return state_.contains("locale"); }));
    EXPECT_EQ(state_["locale"]["tag"], GetParam().tag);
    EXPECT_EQ(state_["settings"]["keepDisplayOn"], true);
    EXPECT_EQ(state_["shortcut"]["state"], "none");

    // The rows exist before the menu service follows their clicks.
    ASSERT_TRUE(spinUntil([this] {
        // The answer is either JSON text or some other alternative; anything but the text "true"
        // counts as not ready yet, and the wait asks again.
        const auto ready = engine_->evaluateJson(
            QStringLiteral("keloServices.trayMenu.initialized.value === true"));
        const auto* json = std::get_if<QString>(&ready);
        return json && *json == QLatin1String("true");
    }));
    QAction* start = rowNamed(*trayMenu(), QString::fromUtf8(GetParam().start));
    ASSERT_NE(start, nullptr);
    // A click before the service listens would be lost, and the waits below would then time out.
    start->trigger();
    // With keepDisplayOn at true, as checked above, the run takes two assertions.
    ASSERT_TRUE(spinUntil([this] { return assertions_.held().size() == 2; }));
    // Indexing a missing key yields null, which is not equal to true, so a snapshot without the
    // entry just keeps the wait going.
    ASSERT_TRUE(spinUntil([this] { return state_["caffeinate"]["running"] == true; }));

    // Checked last, so that a script error or warning from any earlier step fails the test even
    // when the menu looked right.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(recordedMessages().isEmpty()) << recordedMessages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ControllerBundleTest,
                         ::testing::Values(Language{"en-US", "Start Kelo", "Quit"},
                                           Language{"de-DE", "Kelo starten", "Beenden"},
                                           Language{"fr-FR", "Démarrer Kelo", "Quitter"}),
                         [](const ::testing::TestParamInfo<Language>& language) {
                             // Test names may hold only letters, digits and underscores, so
                             // "en-US" is cut to "en". Two tags with the same first two letters
                             // would clash.
                             return std::string(language.param.tag).substr(0, 2);
                         });

} // namespace
} // namespace kelo
