#include "tray/sway_ipc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kelo::sway {
namespace {

// A GET_TREE reply cut to what is read: outputs with their workspaces, one node focused.
std::string tree(const std::string& outputs) {
    return R"({"type":"root","rect":{"x":0,"y":0,"width":3360,"height":1080},"nodes":[
      {"type":"output","name":"__i3","rect":{"x":0,"y":0,"width":1920,"height":1080},"nodes":[
        {"type":"workspace","name":"__i3_scratch","rect":{"x":0,"y":0,"width":1920,"height":1080}}]},)" +
           outputs + "]}";
}
std::string output(int x, int width, int height, const std::string& workspaces,
                   const std::string& current = "") {
    return R"({"type":"output","name":"OUT","current_workspace":")" + current +
           R"(","rect":{"x":)" + std::to_string(x) + R"(,"y":0,"width":)" + std::to_string(width) +
           R"(,"height":)" + std::to_string(height) + R"(},"nodes":[)" + workspaces + "]}";
}
std::string workspace(const std::string& name, int x, int y, int width, int height,
                      bool focused = false) {
    return R"({"type":"workspace","name":")" + name + R"(","focused":)" +
           (focused ? "true" : "false") + R"(,"rect":{"x":)" + std::to_string(x) + R"(,"y":)" +
           std::to_string(y) + R"(,"width":)" + std::to_string(width) + R"(,"height":)" +
           std::to_string(height) + "}}";
}

TEST(SwayIpc, TheTrayIsAtTheRightEndOfTheBarOfTheOutputInUse) {
    struct Case {
        const char* name;
        std::string tree;
        std::optional<Rect> tray;
    };
    const Case cases[] = {
        {"a bar along the top",
         tree(output(0, 1440, 900, workspace("1", 0, 26, 1440, 874, true), "1")),
         Rect{1414, 0, 26, 26}},
        {"a bar along the bottom",
         tree(output(0, 1440, 900, workspace("1", 0, 0, 1440, 870, true), "1")),
         Rect{1410, 870, 30, 30}},
        {"no bar", tree(output(0, 1440, 900, workspace("1", 0, 0, 1440, 900, true), "1")),
         std::nullopt},
        {"the focus on the second output, to the right",
         tree(output(0, 1920, 1080, workspace("1", 0, 30, 1920, 1050), "1") + "," +
              output(1920, 1440, 900, workspace("2", 1920, 26, 1440, 874, true), "2")),
         Rect{3334, 0, 26, 26}},
        {"the workspace on screen, not another one of the output",
         tree(output(0, 1440, 900,
                     workspace("1", 0, 0, 1440, 900) + "," + workspace("2", 0, 26, 1440, 874),
                     "2")),
         Rect{1414, 0, 26, 26}},
    };
    for (const Case& c : cases) {
        const std::optional<OutputAreas> areas = focusedOutput(c.tree);
        ASSERT_TRUE(areas) << c.name;
        EXPECT_EQ(trayArea(*areas), c.tray) << c.name;
    }
}

TEST(SwayIpc, RepliesWithoutAnOutputGiveNoPlace) {
    for (const std::string& reply :
         {std::string("not json"), std::string("[]"), std::string(R"({"nodes":"x"})"),
          tree(R"({"type":"output","name":"OUT"})")}) {
        EXPECT_FALSE(focusedOutput(reply)) << reply;
    }
    // Only the scratchpad: nothing on screen.
    EXPECT_FALSE(focusedOutput(R"({"type":"root","nodes":[{"type":"output","name":"__i3",
        "rect":{"x":0,"y":0,"width":1,"height":1}}]})"));
}

TEST(SwayIpc, TheFocusedNodeIsAWindowOrTheWorkspace) {
    const std::string window = R"({"type":"root","id":1,"nodes":[{"type":"output","id":3,
        "nodes":[{"type":"workspace","id":4,"nodes":[{"type":"con","id":7}],
        "floating_nodes":[{"type":"floating_con","id":9,"focused":true}]}]}]})";
    EXPECT_EQ(focusedNode(window), 9);
    EXPECT_EQ(focusedNode(R"({"id":1,"nodes":[{"id":4,"focused":true,"nodes":[]}]})"), 4);
    EXPECT_EQ(focusedNode(R"({"id":1,"nodes":[{"id":4}]})"), std::nullopt);
    EXPECT_EQ(focusedNode("not json"), std::nullopt);
    EXPECT_EQ(focusCommand(9), "[con_id=9] focus");
}

TEST(SwayIpc, CommandsAndTheirReplies) {
    EXPECT_EQ(placeCommand(42, "", 10, 26),
              "[pid=42] floating enable, move absolute position 10 26");
    EXPECT_EQ(placeCommand(42, "^Kelo menu$", 0, 0),
              "[pid=42 title=\"^Kelo menu$\"] floating enable, move absolute position 0 0");
    EXPECT_TRUE(succeeded(R"([{"success":true},{"success":true}])"));
    for (const char* reply : {R"([{"success":true},{"success":false,"error":"No matching node"}])",
                              R"([{"success":false}])", "[]", "{}", "garbage"})
        EXPECT_FALSE(succeeded(reply)) << reply;
}

// A sway stand-in on a socket of its own: reads one request, answers `reply` (or nothing).
class FakeSway {
public:
    explicit FakeSway(std::optional<std::string> reply) {
        char folder[] = "/tmp/kelo-sway-XXXXXX";
        folder_ = ::mkdtemp(folder);
        path_ = folder_ + "/ipc.sock";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        thread_ = std::thread([this, reply] {
            const int peer = ::accept(listener_, nullptr, nullptr);
            char header[14];
            if (::recv(peer, header, sizeof header, MSG_WAITALL) == sizeof header) {
                std::uint32_t length = 0;
                std::memcpy(&length, header + 6, 4);
                std::memcpy(&type_, header + 10, 4);
                received_.resize(length);
                if (length > 0)
                    ::recv(peer, received_.data(), length, MSG_WAITALL);
                if (reply) {
                    const std::string answer = frame(Message::GetTree, *reply);
                    ::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                }
            }
            ::close(peer);
        });
        ::setenv("SWAYSOCK", path_.c_str(), 1);
    }
    // Waits until the request was read and answered.
    void finish() {
        if (thread_.joinable())
            thread_.join();
    }
    ~FakeSway() {
        finish();
        ::close(listener_);
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
        ::unsetenv("SWAYSOCK");
    }
    std::uint32_t type_ = 99;
    std::string received_;

private:
    std::string folder_;
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

TEST(SwayIpc, ARequestCrossesTheSocketAndBringsBackTheReply) {
    {
        FakeSway sway(std::string(R"([{"success":true}])"));
        EXPECT_EQ(request(Message::RunCommand, "[pid=1] focus"), R"([{"success":true}])");
        sway.finish();
        EXPECT_EQ(sway.type_, 0u);
        EXPECT_EQ(sway.received_, "[pid=1] focus");
    }
    FakeSway sway(std::string("{}"));
    EXPECT_EQ(request(Message::GetTree, ""), "{}");
    sway.finish();
    EXPECT_EQ(sway.type_, 4u);
    EXPECT_EQ(sway.received_, "");
}

TEST(SwayIpc, NoSwayOrASilentOneGivesNothingInBoundedTime) {
    ::unsetenv("SWAYSOCK");
    EXPECT_FALSE(request(Message::GetTree, ""));
    ::setenv("SWAYSOCK", "/nonexistent/sway.sock", 1);
    EXPECT_FALSE(request(Message::GetTree, ""));
    ::unsetenv("SWAYSOCK");

    // It takes the request and never answers: the wait ends.
    FakeSway silent(std::nullopt);
    EXPECT_FALSE(request(Message::GetTree, "", 100));
}

} // namespace
} // namespace kelo::sway
