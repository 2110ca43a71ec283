/*
 * Talks to sway over its IPC socket and works out where a window belongs beside the bar. Only
 * request() does any I/O, opening a fresh connection for each message; the other public functions
 * turn text or rectangles into results. A layout tree fetched with request() goes to
 * focusedOutput(), and the areas found there go to trayArea(). placeCommand() and focusCommand()
 * build command payloads, and succeeded() judges the reply to them.
 */
#include "tray/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::sway {

namespace {
constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicLength = sizeof kMagic - 1;
// The 8 bytes after the magic are two 32-bit numbers, the payload length and the message type,
// making 14 in all.
constexpr std::size_t kHeaderLength = kMagicLength + 8;
// A reply larger than this is no reply of sway's to these requests.
constexpr std::uint32_t kLongestReply = 16u << 20;

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`.
bool ready(int fd, short events, Clock::time_point deadline) {
    // Rounds down to whole milliseconds, so less than one millisecond left counts as expired.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd p{fd, events, 0};
    // A hang-up or error can wake poll without the wanted event, hence the test of `revents`.
    return ::poll(&p, 1, static_cast<int>(left)) == 1 && (p.revents & events);
}

bool writeAll(int fd, const std::string& data, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < data.size()) {
        if (!ready(fd, POLLOUT, deadline))
            return false;
        // send may take just part of the data, and the loop continues from there. MSG_NOSIGNAL
        // turns a closed peer into an error return, where SIGPIPE would by default end the
        // process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, char* into, std::size_t length, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < length) {
        if (!ready(fd, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(fd, into + done, length - done, 0);
        // Zero means the peer closed the connection, so a message cut short is a failure and not a
        // short result.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Rect> rectOf(const nlohmann::json& node) {
    const auto it = node.find("rect");
    if (it == node.end() || !it->is_object())
        return std::nullopt;
    // A missing or non-numeric member throws inside, and the node then counts as having no
    // rectangle.
    try {
        return Rect{it->at("x").get<int>(), it->at("y").get<int>(), it->at("width").get<int>(),
                    it->at("height").get<int>()};
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

const nlohmann::json& children(const nlohmann::json& node, const char* key) {
    // Static, so that a reference to it can be returned. Otherwise the result points into `node`
    // and lives no longer than that.
    static const nlohmann::json none = nlohmann::json::array();
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : none;
}

const nlohmann::json* focusedIn(const nlohmann::json& node) {
    // The node itself is tested first, then its tiled children, then the floating ones. The
    // pointer returned refers into the caller's tree.
    if (node.value("focused", false))
        return &node;
    for (const char* key : {"nodes", "floating_nodes"})
        for (const nlohmann::json& child : children(node, key))
            if (const nlohmann::json* found = focusedIn(child))
                return found;
    return nullptr;
}

bool holdsFocus(const nlohmann::json& node) {
    return focusedIn(node) != nullptr;
}

std::string type(const nlohmann::json& node) {
    const auto it = node.find("type");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

std::string frame(Message type, const std::string& payload) {
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto kind = static_cast<std::uint32_t>(type);
    // The length is given because the magic goes out without its terminating zero. Both numbers
    // are in the machine's own byte order, as the protocol expects, so a 5-byte payload makes a
    // 19-byte message.
    std::string out(kMagic, kMagicLength);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&kind), sizeof kind);
    return out + payload;
}

std::optional<std::string> request(Message type, const std::string& payload, int timeoutMs) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    // A path of exactly the size of `sun_path` is refused as well, since strcpy below also writes
    // the terminating zero.
    if (!path || !*path || std::strlen(path) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    // One deadline covers sending, the header and the body together, so a slow peer cannot restart
    // the wait with each piece.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<std::string> reply;
    char header[kHeaderLength];
    std::uint32_t length = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        writeAll(fd, frame(type, payload), deadline) &&
        readAll(fd, header, sizeof header, deadline) &&
        std::memcmp(header, kMagic, kMagicLength) == 0) {
        std::memcpy(&length, header + kMagicLength, sizeof length);
        // The length comes from the peer, so it is checked before memory is set aside for it. A
        // reply of length 0 is valid and gives an empty text, distinct from nullopt.
        std::string body(length <= kLongestReply ? length : 0, '\0');
        if (length <= kLongestReply && readAll(fd, body.data(), body.size(), deadline))
            reply = std::move(body);
    }
    ::close(fd);
    return reply;
}

std::optional<OutputAreas> focusedOutput(const std::string& tree) {
    const nlohmann::json root = nlohmann::json::parse(tree, nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    const nlohmann::json* chosen = nullptr;
    for (const nlohmann::json& output : children(root, "nodes")) {
        // "__i3" holds the scratchpad, never on screen.
        if (type(output) != "output" || output.value("name", "") == "__i3" || !rectOf(output))
            continue;
        // The first usable output stands in until one holding the focus turns up.
        if (!chosen)
            chosen = &output;
        if (holdsFocus(output)) {
            chosen = &output;
            break;
        }
    }
    if (!chosen)
        return std::nullopt;
    const Rect output = *rectOf(*chosen);
    // The workspace on screen: the one named current, else the one holding the focus.
    const std::string current = chosen->value("current_workspace", "");
    const nlohmann::json* workspace = nullptr;
    for (const nlohmann::json& node : children(*chosen, "nodes")) {
        if (type(node) != "workspace" || !rectOf(node))
            continue;
        // The first workspace is a fallback that a better match replaces: with workspaces "1" and
        // "2" and "2" current, "1" is taken first and then gives way.
        if (!workspace || (!current.empty() && node.value("name", "") == current) ||
            (current.empty() && holdsFocus(node)))
            workspace = &node;
    }
    // Without a workspace the usable area equals the output, and trayArea() then finds no bar.
    return OutputAreas{output, workspace ? *rectOf(*workspace) : output};
}

std::optional<Rect> trayArea(const OutputAreas& areas) {
    const Rect& output = areas.output;
    const Rect& usable = areas.usable;
    // The strip between the output's edge and the workspace is taken for the bar, the top one
    // first. With output.right() at 1920, output.top at 0 and usable.top at 30, the result is the
    // 30 by 30 square at (1890, 0).
    if (usable.top > output.top) {
        const int height = usable.top - output.top;
        return Rect{output.right() - height, output.top, height, height};
    }
    if (usable.bottom() < output.bottom()) {
        const int height = output.bottom() - usable.bottom();
        return Rect{output.right() - height, usable.bottom(), height, height};
    }
    return std::nullopt;
}

std::string placeCommand(long pid, const std::string& titlePattern, int x, int y) {
    std::string criteria = "[pid=" + std::to_string(pid);
    if (!titlePattern.empty())
        criteria += " title=\"" + titlePattern + "\"";
    // The comma keeps both commands on the windows matched by the criteria. Floating comes first
    // because an absolute position applies to floating windows.
    return criteria + "] floating enable, move absolute position " + std::to_string(x) + " " +
           std::to_string(y);
}

std::optional<long> focusedNode(const std::string& tree) {
    const nlohmann::json root = nlohmann::json::parse(tree, nullptr, false);
    // Text that fails to parse gives a discarded value, which is not an object and so ends as
    // nullopt.
    const nlohmann::json* focused = root.is_object() ? focusedIn(root) : nullptr;
    if (!focused)
        return std::nullopt;
    const auto id = focused->find("id");
    if (id == focused->end() || !id->is_number_integer())
        return std::nullopt;
    return id->get<long>();
}

std::string focusCommand(long id) {
    return "[con_id=" + std::to_string(id) + "] focus";
}

bool succeeded(const std::string& reply) {
    const nlohmann::json results = nlohmann::json::parse(reply, nullptr, false);
    if (!results.is_array() || results.empty())
        return false;
    // Sway answers with one result per command, and placeCommand() sends two, so a single failure
    // fails the whole reply.
    for (const nlohmann::json& result : results)
        if (!result.is_object() || !result.value("success", false))
            return false;
    return true;
}

} // namespace kelo::sway
