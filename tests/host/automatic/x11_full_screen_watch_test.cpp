/*
 * Runs a real window manager, openbox, on a virtual X display and checks that the watch tells
 * whether the active window is full screen. The fixture starts openbox and lets a test begin once
 * the client can see the manager announced on the root window. The client then opens and closes
 * plain windows over its own xcb connection, while wmctrl asks the manager to change their state.
 * Those requests pass through other processes, so the expectations after a change poll with
 * spinUntil instead of reading once.
 */
#include "automatic/x11_full_screen_watch.h"
#include "spin_until.h"
#include "virtual_display.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelo {
namespace {

using testing::VirtualDisplay;

// Windows of a client of the display under test, which the window manager manages.
class Client {
public:
    explicit Client(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Client() { xcb_disconnect(connection_); }

    // The id is made on the client's side, so it can be returned without waiting for the server.
    // xcb buffers requests: without the flush the window might not appear while the test polls.
    std::uint32_t openWindow() {
        const std::uint32_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }
    void closeWindow(std::uint32_t window) {
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
    }
    // Whether a window manager has said so on the root window.
    bool managed() {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        // The 0 lets the server create the atom if nobody has yet, so asking before the manager is
        // up still gets a reply.
        auto* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        // Asks for one 32-bit unit, the size of a window id. A missing property still gives a
        // reply, but with length 0 instead of 4.
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool found = reply && xcb_get_property_value_length(reply) == 4;
        // xcb hands its replies to the caller to free; a null reply is fine here.
        std::free(atom);
        std::free(reply);
        return found;
    }

private:
    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
};

// wmctrl, as a person's tool would, asks the window manager to change a window's state.
bool wmctrl(const std::string& display, const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("wmctrl"), args);
    // True means that the tool ended in time with exit code 0, not that the window has changed
    // yet.
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Writes the id as wmctrl takes it after -i: 2097153 becomes 0x200001.
QString hex(std::uint32_t window) {
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

class X11FullScreenWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_.name()));
        openbox_.setProcessEnvironment(env);
        openbox_.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(openbox_.waitForStarted(10000));
        ASSERT_TRUE(spinUntil([&] { return client_.managed(); }, 10000));
    }
    void TearDown() override {
        // The display is a member and outlives this call, so openbox is ended while its X server
        // still runs.
        openbox_.terminate();
        openbox_.waitForFinished(5000);
    }

    // Declared before client_, whose initializer needs the display's name; destruction in reverse
    // closes the connection first.
    VirtualDisplay display_;
    Client client_{display_.name()};
    QProcess openbox_;
};

TEST_F(X11FullScreenWatchTest, FollowsTheActiveWindowInAndOutOfFullScreen) {
    const auto watch = X11FullScreenWatch::open(display_.name());
    ASSERT_TRUE(watch);
    int told = 0;
    QObject::connect(watch.get(), &X11FullScreenWatch::changed, [&] { ++told; });
    EXPECT_FALSE(watch->fullScreen());

    const std::uint32_t video = client_.openWindow();
    const QStringList byId{QStringLiteral("-i"), QStringLiteral("-r"), hex(video)};
    // Openbox gives a new window the focus; until then it may not take the state.
    ASSERT_TRUE(spinUntil(
        [&] {
            // The result is ignored because a request that comes too early is simply sent again on
            // the next turn.
            wmctrl(display_.name(),
                   byId + QStringList{QStringLiteral("-b"), QStringLiteral("add,fullscreen")});
            return watch->fullScreen();
        },
        10000));
    ASSERT_TRUE(wmctrl(display_.name(), byId + QStringList{QStringLiteral("-b"),
                                                           QStringLiteral("remove,fullscreen")}));
    EXPECT_TRUE(spinUntil([&] { return !watch->fullScreen(); }));
    ASSERT_TRUE(wmctrl(display_.name(),
                       byId + QStringList{QStringLiteral("-b"), QStringLiteral("add,fullscreen")}));
    EXPECT_TRUE(spinUntil([&] { return watch->fullScreen(); }));

    // Another window becomes active: the full-screen one is behind it now.
    const std::uint32_t editor = client_.openWindow();
    EXPECT_TRUE(spinUntil([&] { return !watch->fullScreen(); }));
    // Closed again: the full-screen window is active once more.
    client_.closeWindow(editor);
    EXPECT_TRUE(spinUntil([&] { return watch->fullScreen(); }));
    client_.closeWindow(video);
    EXPECT_TRUE(spinUntil([&] { return !watch->fullScreen(); }));
    // The steps above flip the answer six times: on, off, on, off, on, off. The bound asks for at
    // least five signals.
    EXPECT_GE(told, 5);
}

TEST(X11FullScreenWatchOpenTest, IsNullWithoutADisplay) {
    EXPECT_EQ(X11FullScreenWatch::open(":4095"), nullptr);
}

} // namespace
} // namespace kelo
