#include "app/shell_facilities.h"
#include "launch_at_login/login_items.h"
#include "tray/status_images.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelo {
namespace {

// Parses each payload on arrival, so tests compare JSON values whatever the order of keys, and a
// payload that is not JSON throws at once.
struct RecordingSink final : EventSink {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    void emitEvent(const std::string& name, const std::string& payload) override {
        events.emplace_back(name, nlohmann::json::parse(payload));
    }
};

// Registering is remembered, while unregistering is always refused with a fixed text, which gives
// the rejection test an operation that fails in the system and not in its arguments.
struct InMemoryLoginItems final : LoginItems {
    bool registered = false;
    Result<bool> isRegistered() override { return registered; }
    Result<Done> registerItem() override {
        registered = true;
        return Done{};
    }
    Result<Done> unregisterItem() override { return std::string("refused for the test"); }
};

// Keeps each notice and what to call if the desktop does not show it.
struct RecordingNotifier final : Notifier {
    struct Shown {
        QString summary, body;
        std::vector<NoticeAction> actions;
        // Kept so that a test can play the desktop's failure by calling it later.
        Undelivered undelivered;
    };
    std::vector<Shown> notices;
    std::vector<std::uint32_t> closed;
    // Empty until the facilities hand over their listener; calling it plays the user's click on an
    // action.
    ActionPicked picked;
    void notify(const Notice& notice, Undelivered undelivered) override {
        notices.push_back({notice.summary, notice.body, notice.actions, std::move(undelivered)});
    }
    void close(std::uint32_t number) override { closed.push_back(number); }
    void setActionListener(ActionPicked listener) override { picked = std::move(listener); }
};

// The tray menu as the UI builds it, minus most texts.
const char* const kTrayMenu = R"([
  {"id": "status", "kind": "icon", "text": "Kelo is not running", "enabled": false, "icon": "NSImageNameStatusNone"},
  {"kind": "separator"},
  {"id": "toggle", "text": "Start Kelo"},
  {"id": "timeout", "kind": "submenu", "text": "Keep awake for...", "items": [
    {"text": "Indefinitely"}, {"text": "10 minutes"}, {"text": "Custom..."}]},
  {"kind": "separator"},
  {"id": "preferences", "kind": "submenu", "text": "Preferences", "items": [
    {"id": "launch-at-login", "kind": "check", "text": "Launch at login", "checked": false},
    {"id": "keep-display-on", "kind": "check", "text": "Prevent display sleep", "checked": true}]},
  {"id": "quit", "text": "Quit", "accelerator": "CmdOrCtrl+Q"}
])";

// facilities_ is declared last and so destroyed first, while the call table and the sink it was
// given still exist. login_ and notifier_ point into objects that the facilities own, so they are
// valid only as long as facilities_ is.
class ShellFacilitiesTest : public ::testing::Test {
protected:
    ShellFacilitiesTest() {
        auto login = std::make_unique<InMemoryLoginItems>();
        // The plain pointer is taken before the owner is moved into the dependencies.
        login_ = login.get();
        auto notifier = std::make_unique<RecordingNotifier>();
        notifier_ = notifier.get();
        facilities_ = std::make_unique<ShellFacilities>(
            calls_,
            ShellFacilities::Dependencies{sink_,
                                          QDir(data_.path()),
                                          std::move(login),
                                          [] { return std::optional<std::string>("de-CH"); },
                                          {resources_.path()},
                                          std::move(notifier)});
    }

    // For calls that must succeed: a rejection fails the test and shows the error text, otherwise
    // the parsed answer is returned.
    nlohmann::json call(const std::string& name,
                        const nlohmann::json& args = nlohmann::json::object()) {
        const auto answer = facilities_->calls().dispatch(name, args.dump());
        EXPECT_TRUE(answer.has_value()) << name;
        EXPECT_TRUE(answer->ok) << name << ": " << answer->json;
        return nlohmann::json::parse(answer->json);
    }

    // Takes the arguments as raw text, so that a case can hold values of the wrong type. An error
    // answer is itself a JSON string, which is unpacked here.
    std::string rejection(const std::string& name, const std::string& argsJson) {
        const auto answer = facilities_->calls().dispatch(name, argsJson);
        EXPECT_TRUE(answer.has_value()) << name;
        EXPECT_FALSE(answer->ok) << name << " " << argsJson << " answered " << answer->json;
        return nlohmann::json::parse(answer->json).get<std::string>();
    }

    // Lists the top level only; a submenu appears as its own text.
    nlohmann::json texts(std::uint32_t menu) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& row : call("menu.items", {{"rid", menu}}))
            out.push_back(row["kind"] == "separator" ? nlohmann::json("---") : row["text"]);
        return out;
    }

    QTemporaryDir data_;
    QTemporaryDir resources_;
    CallTable calls_;
    RecordingSink sink_;
    InMemoryLoginItems* login_ = nullptr;
    RecordingNotifier* notifier_ = nullptr;
    std::unique_ptr<ShellFacilities> facilities_;
};

TEST_F(ShellFacilitiesTest, BuildsFindsAndChangesMenuRows) {
    const auto menu =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    EXPECT_EQ(texts(menu), nlohmann::json::parse(R"(["Kelo is not running", "---", "Start Kelo",
        "Keep awake for...", "---", "Preferences", "Quit"])"));

    const auto status = call("menu.get", {{"rid", menu}, {"id", "status"}});
    // The search goes into submenus: this row sits inside "Preferences", yet it is found from the
    // top menu.
    const auto login = call("menu.get", {{"rid", menu}, {"id", "launch-at-login"}});
    ASSERT_TRUE(status.is_number() && login.is_number());
    // An unknown id is answered with null and not with an error, so a caller can ask whether a row
    // exists.
    EXPECT_TRUE(call("menu.get", {{"rid", menu}, {"id", "nothing"}}).is_null());

    call("menu.setText", {{"rid", status}, {"text", "Kelo is running"}});
    call("menu.setIcon", {{"rid", status}, {"icon", "NSImageNameStatusAvailable"}});
    call("menu.setChecked", {{"rid", login}, {"checked", true}});
    const auto timeout = call("menu.get", {{"rid", menu}, {"id", "timeout"}});
    call("menu.setEnabled", {{"rid", timeout}, {"enabled", false}});

    // Two dynamic rows at position 1: the later one is the upper one.
    const auto watcher =
        call("menu.insert",
             {{"rid", menu},
              {"position", 1},
              {"item", {{"id", "watcher"}, {"text", "Monitoring 3 Apps"}, {"enabled", false}}}});
    // This second insertion moves the watcher from 1 to 2 and the separator from 2 to 3.
    const auto remaining =
        call("menu.insert",
             {{"rid", menu},
              {"position", 1},
              {"item", {{"id", "remaining"}, {"text", "Time left: 1h 0s"}, {"enabled", false}}}});
    EXPECT_EQ(texts(menu), nlohmann::json::parse(R"(["Kelo is running", "Time left: 1h 0s",
        "Monitoring 3 Apps", "---", "Start Kelo", "Keep awake for...", "---", "Preferences", "Quit"])"));

    call("menu.remove", {{"rid", menu}, {"item", remaining}});
    EXPECT_TRUE(call("menu.get", {{"rid", menu}, {"id", "remaining"}}).is_null());
    // The row keeps its number while neighbours come and go, so a caller may hold on to it.
    EXPECT_EQ(call("menu.get", {{"rid", menu}, {"id", "watcher"}}), watcher);

    // With one inserted row left, "Keep awake for..." has moved from 3 to 4. It was disabled
    // before the insertions and must still be.
    const auto rows = call("menu.items", {{"rid", menu}});
    EXPECT_EQ(rows[0]["enabled"], false);
    EXPECT_EQ(rows[4]["text"], "Keep awake for...");
    EXPECT_EQ(rows[4]["enabled"], false);
    // The number of a submenu row serves as a menu number too, so its rows can be listed directly.
    const auto preferences =
        call("menu.items", {{"rid", call("menu.get", {{"rid", menu}, {"id", "preferences"}})}});
    // The first was created unchecked and changed through its number; the second was never touched
    // and keeps its initial value.
    EXPECT_EQ(preferences[0]["checked"], true);
    EXPECT_EQ(preferences[1]["checked"], true);

    // Texts come back as they were given, '&' included.
    call("menu.setText", {{"rid", status}, {"text", "Tom & Jerry"}});
    // Qt reads '&' in an action's text as the mark of a shortcut letter, so the text Qt works with
    // must not leak back to the caller.
    EXPECT_EQ(call("menu.items", {{"rid", menu}})[0]["text"], "Tom & Jerry");
}

TEST_F(ShellFacilitiesTest, ClicksBecomeActionEvents) {
    const auto menu =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    QMenu* qmenu = facilities_->menus().menu(menu);
    // Separators count as positions, so the toggle is at 2, the timeout submenu at 3 and the
    // preferences at 5.
    const QList<QAction*> top = qmenu->actions();
    top.at(2)->trigger();                          // "Start Kelo"
    top.at(3)->menu()->actions().at(1)->trigger(); // "10 minutes", a row without id
    top.at(5)->menu()->actions().at(1)->trigger(); // "Prevent display sleep"
    // One event per click, and an assertion so that the indexing below stays in range.
    ASSERT_EQ(sink_.events.size(), 3u);
    EXPECT_EQ(sink_.events[0].first, "menu-action");
    EXPECT_EQ(sink_.events[0].second["id"], "toggle");
    EXPECT_EQ(sink_.events[0].second["position"], 2);
    // A row without id reports null, so the page tells it by the parent's id and its position,
    // which counts within the submenu: "10 minutes" is 1 there.
    EXPECT_TRUE(sink_.events[1].second["id"].is_null());
    EXPECT_EQ(sink_.events[1].second["parentId"], "timeout");
    EXPECT_EQ(sink_.events[1].second["position"], 1);
    EXPECT_EQ(sink_.events[2].second["id"], "keep-display-on");
    EXPECT_EQ(sink_.events[2].second["parentId"], "preferences");
}

TEST_F(ShellFacilitiesTest, BadCallsAreRejectedNamingTheArgumentOrTheProblem) {
    const auto menu =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    const auto status = call("menu.get", {{"rid", menu}, {"id", "status"}}).get<std::uint32_t>();
    // Real numbers are put into some cases so that they get past the lookup of `rid` and fail at
    // the later check that is meant.
    const std::string m = std::to_string(menu);
    const std::string s = std::to_string(status);
    struct Case {
        std::string name, args, expected;
    };
    // An argument of the wrong shape is named in backticks, while a well-formed value that leads
    // nowhere is named by itself. A `rid` of -1 can be no number at all and gives "`rid`"; 999
    // could be one but belongs to nothing and gives "999".
    const Case cases[] = {
        {"menu.create", R"({})", "`items`"},
        {"menu.create", R"({"items":{}})", "`items`"},
        {"menu.create", R"({"items":[{"kind":"wheel","text":"x"}]})", "`kind`"},
        {"menu.create", R"({"items":[{"text":5}]})", "`text`"},
        {"menu.create", R"({"items":[{"kind":"submenu","text":"x"}]})", "`items`"},
        {"menu.create", R"({"items":[{"text":"x","icon":"NSImageNameTrash"}]})", "`icon`"},
        {"menu.create", R"({"items":[{"text":"x","accelerator":"Ctrl+Nope+Q"}]})", "`accelerator`"},
        {"menu.create", R"({"items":[{"text":"x","enabled":"yes"}]})", "`enabled`"},
        {"menu.get", R"({"id":"status"})", "`rid`"},
        {"menu.get", R"({"rid":999,"id":"status"})", "999"},
        {"menu.setText", R"({"rid":)" + s + "}", "`text`"},
        {"menu.setText", R"({"rid":-1,"text":"x"})", "`rid`"},
        {"menu.setChecked", R"({"rid":)" + s + R"(,"checked":true})", "check rows"},
        {"menu.setIcon", R"({"rid":)" + s + R"(,"icon":"bogus"})", "bogus"},
        {"menu.insert", R"({"rid":)" + s + R"(,"position":1,"item":{"text":"x"}})", "not a menu"},
        {"menu.insert", R"({"rid":)" + m + R"(,"position":-1,"item":{"text":"x"}})", "`position`"},
        {"menu.remove", R"({"rid":)" + m + R"(,"item":4242})", "4242"},
        {"tray.setIcon", R"({"id":"other-tray","path":"/x.ico"})", "other-tray"},
        {"store.load", R"({"path":"../escape.json"})", "relative"},
        {"store.load", R"({"path":"/etc/passwd"})", "relative"},
        {"store.load", R"({"path":"store.json","defaults":[1]})", "`defaults`"},
        {"store.set", R"({"rid":77,"key":"a","value":1})", "77"},
        {"app.resolveResource", R"({"path":"../../etc/passwd"})", "relative"},
        {"app.resolveResource", R"({"path":"icons/none.ico"})", "no such resource"},
        {"app.exit", R"({"code":"zero"})", "`code`"},
        {"autostart.disable", R"({})", "refused for the test"},
        {"notice.show", R"({"body":"why"})", "`title`"},
        {"notice.show", R"({"title":"   "})", "`title`"},
        {"notice.show", R"({"title":")" + std::string(201, 'x') + R"("})", "`title`"},
        {"notice.show", R"({"title":"x","body":5})", "`body`"},
        {"notice.show", R"({"title":"x","actions":{"id":"a"}})", "`actions`"},
        {"notice.show", R"({"title":"x","actions":[{"id":"a"}]})", "`actions`"},
        {"notice.show", R"({"title":"x","actions":[{"id":"","label":"A"}]})", "`actions`"},
        {"notice.show",
         R"({"title":"x","actions":[{"id":"a","label":"A"},{"id":"a","label":"B"}]})", "`actions`"},
        {"notice.show", R"({"title":"x","actions":[1,2,3,4]})", "`actions`"},
        {"notice.close", R"({"id":"one"})", "`id`"},
    };
    for (const Case& c : cases) {
        const std::string text = rejection(c.name, c.args);
        EXPECT_NE(text.find(c.expected), std::string::npos)
            << c.name << " " << c.args << ": " << text;
        // The name of the operation has to be in the text as well, since the same argument names
        // occur in many operations.
        EXPECT_NE(text.find(c.name), std::string::npos) << "names the operation: " << text;
    }
    // A bad description leaves no half-built menu behind and the old one intact.
    EXPECT_EQ(texts(menu).size(), 7u);
}

TEST_F(ShellFacilitiesTest, NoticesGoToTheDesktopAndSayWhenItCouldNotShowThem) {
    // Notices are numbered from 1 in the order they are shown; later events and notice.close refer
    // to them by that number.
    EXPECT_EQ(call("notice.show", {{"title", "Kelo could not keep the computer awake"},
                                   {"body", "No service answered."}}),
              1);
    EXPECT_EQ(call("notice.show", {{"title", "Second"}}), 2);
    ASSERT_EQ(notifier_->notices.size(), 2u);
    EXPECT_EQ(notifier_->notices[0].summary, "Kelo could not keep the computer awake");
    EXPECT_EQ(notifier_->notices[0].body, "No service answered.");
    // A body that was left out arrives as an empty string.
    EXPECT_EQ(notifier_->notices[1].body, "");
    EXPECT_TRUE(sink_.events.empty()) << "shown notices raise no event";

    // Failing the second notice must give id 2, which shows that each callback belongs to its own
    // notice. The desktop's reason is passed on unchanged.
    notifier_->notices[1].undelivered("org.freedesktop.DBus.Error.ServiceUnknown: none");
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].first, "notice-undelivered");
    EXPECT_EQ(
        sink_.events[0].second,
        (nlohmann::json{{"id", 2}, {"reason", "org.freedesktop.DBus.Error.ServiceUnknown: none"}}));
}

TEST_F(ShellFacilitiesTest, NoticesOfferActionsReportPicksAndCanBeWithdrawn) {
    // nlohmann::json makes an object of a list of pairs with string keys and an array of other
    // lists, so the extra braces give an array holding one action.
    const auto id =
        call("notice.show", {{"title", "Kelo stops in 5 minutes"},
                             {"actions", {{{"id", "extend"}, {"label", "1 hour more"}}}}});
    ASSERT_EQ(notifier_->notices.size(), 1u);
    ASSERT_EQ(notifier_->notices[0].actions.size(), 1u);
    EXPECT_EQ(notifier_->notices[0].actions[0].id, "extend");
    EXPECT_EQ(notifier_->notices[0].actions[0].label, "1 hour more");

    // An empty std::function would throw when called, so the listener is checked first.
    ASSERT_TRUE(notifier_->picked);
    notifier_->picked(id.get<std::uint32_t>(), "extend");
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].first, "notice-action");
    EXPECT_EQ(sink_.events[0].second, (nlohmann::json{{"id", id}, {"action", "extend"}}));

    EXPECT_EQ(call("notice.close", {{"id", id}}), nullptr);
    EXPECT_EQ(call("notice.close", {{"id", 999}}), nullptr) << "gone notices are no error";
    // The unknown number reaches the notifier too; the facility does not filter it out.
    EXPECT_EQ(notifier_->closed, (std::vector<std::uint32_t>{id.get<std::uint32_t>(), 999}));
}

TEST_F(ShellFacilitiesTest, TheTrayIconMenuShowsTheRowsOfTheAttachedMenu) {
    facilities_->tray().create("main-tray");
    // This pointer is kept through the whole test, because the rows must change inside the same
    // menu object.
    QMenu* shown = facilities_->tray().shownMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->actions().isEmpty())
        << "an empty menu stands in until the page attaches one";

    const auto menu =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    call("tray.setMenu", {{"id", "main-tray"}, {"menu", menu}});
    QMenu* attached = facilities_->menus().menu(menu);
    // The lists hold pointers, so equality means that both menus show the very same actions and
    // not copies; a changed text or a click needs no forwarding.
    EXPECT_EQ(shown->actions(), attached->actions());
    EXPECT_EQ(facilities_->tray().shownMenu(), shown) << "the icon keeps one menu object";

    // Rows added and removed later follow, in place.
    const auto remaining =
        call("menu.insert",
             {{"rid", menu},
              {"position", 1},
              {"item", {{"id", "remaining"}, {"text", "Time left: 1h 0s"}, {"enabled", false}}}});
    EXPECT_EQ(shown->actions(), attached->actions());
    EXPECT_EQ(shown->actions().at(1)->text(), "Time left: 1h 0s");
    call("menu.remove", {{"rid", menu}, {"item", remaining}});
    // Objects released with deleteLater() go only when that event is delivered. No event loop runs
    // here, so the events are sent by hand before the lists are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown->actions(), attached->actions());
    // Seven rows at first, one inserted and one removed.
    EXPECT_EQ(shown->actions().size(), 7);

    // Another menu takes the place of the first.
    const auto other =
        call("menu.create", {{"items", nlohmann::json::parse(R"([{"text": "Only"}])")}})
            .get<std::uint32_t>();
    call("tray.setMenu", {{"id", "main-tray"}, {"menu", other}});
    ASSERT_EQ(shown->actions().size(), 1);
    EXPECT_EQ(shown->actions().at(0)->text(), "Only");
    // If the first menu were still followed, this row would turn up and the count would be 2.
    call("menu.insert", {{"rid", menu}, {"position", 0}, {"item", {{"text", "Not shown"}}}});
    EXPECT_EQ(shown->actions().size(), 1) << "the first menu is no longer followed";
}

TEST_F(ShellFacilitiesTest, TheTrayMenuCanBeSwappedBackAndForth) {
    facilities_->tray().create("main-tray");
    QMenu* shown = facilities_->tray().shownMenu();
    const auto a =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    const auto b = call("menu.create", {{"items", nlohmann::json::parse(R"([{"text": "B"}])")}})
                       .get<std::uint32_t>();
    // Three rounds attach each menu repeatedly, so rows or connections left over from an earlier
    // turn would show as extra or missing rows below.
    for (int round = 0; round < 3; ++round) {
        call("tray.setMenu", {{"id", "main-tray"}, {"menu", a}});
        call("tray.setMenu", {{"id", "main-tray"}, {"menu", b}});
    }
    call("tray.setMenu", {{"id", "main-tray"}, {"menu", a}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown->actions(), facilities_->menus().menu(a)->actions());
    // The menu that was swapped out keeps its own row: showing rows on the icon does not take them
    // from their menu.
    EXPECT_EQ(facilities_->menus().menu(b)->actions().size(), 1);
}

TEST_F(ShellFacilitiesTest, MenusAreBoundedInTextAndRows) {
    // One byte over the limit of 1024, as each 'x' is a single byte in UTF-8.
    const std::string longText(1025, 'x');
    const auto menu =
        call("menu.create", {{"items", nlohmann::json::parse(kTrayMenu)}}).get<std::uint32_t>();
    const auto status = call("menu.get", {{"rid", menu}, {"id", "status"}});
    EXPECT_NE(rejection("menu.setText", nlohmann::json{{"rid", status}, {"text", longText}}.dump())
                  .find("1024 bytes"),
              std::string::npos);
    // The limit holds for a text given at creation just as for a later change.
    EXPECT_NE(rejection("menu.create", nlohmann::json{{"items", {{{"text", longText}}}}}.dump())
                  .find("1024 bytes"),
              std::string::npos);
    nlohmann::json many = nlohmann::json::array();
    // One row over the limit of 256.
    for (int i = 0; i < 257; ++i)
        many.push_back({{"text", "row"}});
    EXPECT_NE(rejection("menu.create", nlohmann::json{{"items", many}}.dump()).find("256 rows"),
              std::string::npos);
    // Exactly 1024 bytes must still be accepted; call() fails the test if they are not.
    call("menu.setText", {{"rid", status}, {"text", std::string(1024, 'x')}});
}

TEST(StatusImages, DotsKeepTheirColourOnDisabledRows) {
    // The status row is disabled; its dot tells the state, so Qt must not grey it.
    for (const char* name :
         {"NSImageNameStatusNone", "NSImageNameStatusAvailable",
          "NSImageNameStatusPartiallyAvailable", "NSImageNameStatusUnavailable"}) {
        const auto icon = statusImage(name);
        ASSERT_TRUE(icon.has_value()) << name;
        // The pixel in the middle is compared, (8, 8) at 16 px and (16, 16) at 32 px, where the
        // dot lies and not its soft edge.
        for (const int size : {16, 32}) {
            const QColor normal =
                icon->pixmap(size, QIcon::Normal).toImage().pixelColor(size / 2, size / 2);
            const QColor disabled =
                icon->pixmap(size, QIcon::Disabled).toImage().pixelColor(size / 2, size / 2);
            EXPECT_EQ(disabled, normal) << name << " at " << size << " px";
        }
    }
    const QColor available = statusImage("NSImageNameStatusAvailable")
                                 ->pixmap(16, QIcon::Disabled)
                                 .toImage()
                                 .pixelColor(8, 8);
    // Equal colours alone would also pass if both modes were grey. Grey has the same value in each
    // channel, so it cannot be above 150 in green and below 100 in red.
    EXPECT_GT(available.green(), 150);
    EXPECT_LT(available.red(), 100);
}

TEST_F(ShellFacilitiesTest, TrayImagesMustBeReadableImages) {
    // The tray has to exist, or the calls would be refused for its id before the path is looked
    // at.
    facilities_->tray().create("main-tray");
    EXPECT_NE(rejection("tray.setIcon", R"({"id":"main-tray","path":"/nonexistent/icon.ico"})")
                  .find("no image file"),
              std::string::npos);
    // This file exists but cannot be decoded, so it must fail with another text than the missing
    // one above.
    const QString notAnImage = resources_.filePath("fake.ico");
    QFile file(notAnImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("definitely not an icon");
    file.close();
    EXPECT_NE(rejection("tray.setIcon",
                        R"({"id":"main-tray","path":")" + notAnImage.toStdString() + R"("})")
                  .find("cannot read"),
              std::string::npos);
    // A real image has to get through, which shows that the two refusals were about the files and
    // not about the tray.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(resources_.filePath("ok.png")));
    call("tray.setIcon",
         {{"id", "main-tray"}, {"path", resources_.filePath("ok.png").toStdString()}});
}

TEST_F(ShellFacilitiesTest, ResolvesResourcesAndAnswersApplicationFacts) {
    // Opening a file for writing creates no folders, so the path is made first.
    QDir(resources_.path()).mkpath("icons/kelo/kelo-awake");
    QFile icon(resources_.filePath("icons/kelo/kelo-awake/icon.ico"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    // An empty file is enough here: resolving looks for the file and does not read an image from
    // it.
    icon.close();
    EXPECT_EQ(call("app.resolveResource", {{"path", "icons/kelo/kelo-awake/icon.ico"}}),
              resources_.filePath("icons/kelo/kelo-awake/icon.ico").toStdString());
    EXPECT_EQ(call("app.name"), "kelo");
    // A fixed text, so this line has to change together with the application's version.
    EXPECT_EQ(call("app.version"), "1.0.0");
    // Comes from the function given to the fixture's dependencies, not from the machine's
    // settings.
    EXPECT_EQ(call("os.locale"), "de-CH");
    // Both answers come from the same in-memory login items, so the change from false to true
    // shows that autostart.enable reached them.
    EXPECT_EQ(call("autostart.isEnabled"), false);
    call("autostart.enable");
    EXPECT_EQ(call("autostart.isEnabled"), true);
}

} // namespace
} // namespace kelo
