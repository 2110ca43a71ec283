/*
 * Tests the link between the resident process and its popover from the bottom up. LineFramer cuts
 * a byte stream into lines, the message functions turn single lines into typed messages and back,
 * and ProcessLink carries lines over a socket pair. The layers depend on one rule: a message is
 * exactly one line, so encoded text must hold no raw newline. Too long a line ends the stream for
 * good, in the framer as an overflow and in the link as a close.
 */
#include "popover/link/line_framer.h"
#include "popover/link/link_message.h"
#include "popover/link/process_link.h"
#include "popover/link/socket_pair.h"
#include "spin_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace kelo::link {
namespace {

TEST(LineFramer, CutsLinesWhereverTheChunksEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // A line is handed out only when its newline arrives: of "ab", "\n", "c" only "ab" comes back,
    // and "c" stays pending.
    const Case cases[] = {
        {"one line in one chunk", {"{\"a\":1}\n"}, {"{\"a\":1}"}},
        {"a line split over chunks", {"{\"a\"", ":1", "}\n"}, {"{\"a\":1}"}},
        {"lines merged in one chunk", {"a\nb\nc\n"}, {"a", "b", "c"}},
        {"a newline alone ends the pending line", {"ab", "\n", "c"}, {"ab"}},
        {"no newline, no line", {"abc"}, {}},
        {"empty lines are skipped", {"\n\na\n\n"}, {"a"}},
        {"exactly the limit is fine", {std::string(8, 'x') + "\n"}, {std::string(8, 'x')}},
    };
    for (const Case& c : cases) {
        // The limit of 8 counts the line without its newline, as the case of eight x and a newline
        // passes. A fresh framer per case keeps pending bytes from leaking into the next.
        LineFramer framer(8);
        std::vector<std::string> lines;
        for (const std::string& chunk : c.chunks)
            for (std::string& line : framer.push(chunk))
                lines.push_back(std::move(line));
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_FALSE(framer.overflowed()) << c.name;
    }
}

TEST(LineFramer, AnOversizedLineStopsTheStreamEvenWhenItArrivesInPieces) {
    LineFramer framer(8);
    // The finished "ok" is returned at once, while the five bytes "12345" remain pending and are
    // still within the limit.
    EXPECT_EQ(framer.push("ok\n12345"), std::vector<std::string>{"ok"});
    // 5 pending bytes and 4 new ones make 9, over the limit of 8, so the overflow is noticed
    // before any newline has come.
    EXPECT_TRUE(framer.push("6789").empty());
    EXPECT_TRUE(framer.overflowed());
    EXPECT_TRUE(framer.push("\nfine\n").empty()) << "nothing after the overflow is trusted";
}

TEST(LinkMessages, RefusesEveryMalformedMessageWithAReason) {
    struct Case {
        const char* line;
        bool toPopover;
    };
    // The string alone has 262144 characters, so the whole line is longer still; apart from its
    // size the message is well formed.
    const std::string big =
        R"({"type":"state","state":{"s":")" + std::string(256 * 1024, 'x') + R"("}})";
    // One hundred nested arrays in otherwise valid arguments, so only the depth can be the reason
    // to refuse.
    const std::string deep = R"({"type":"call","id":1,"name":"a","args":{"x":)" +
                             std::string(100, '[') + std::string(100, ']') + "}}";
    const std::string longName =
        R"({"type":"call","id":1,"name":")" + std::string(101, 'a') + R"(","args":{}})";
    // toPopover chooses the parser, since each direction accepts its own message types: "shown" is
    // refused on the way to the popover and "hide" on the way back. The id 4294967296 is one above
    // the largest 32-bit unsigned value, which the round-trip test below accepts.
    const Case refused[] = {
        {"not json", true},
        {"[1,2]", true},
        {R"({"state":{}})", true},
        {R"({"type":7})", true},
        {R"({"type":"launch"})", true},
        {R"({"type":"shown"})", true}, // the popover's own message
        {R"({"type":"state","state":[1]})", true},
        {big.c_str(), true},
        {R"({"type":"show"})", true},
        {R"({"type":"show","route":"About"})", true},
        {R"({"type":"show","route":"a/b"})", true},
        {R"({"type":"show","route":"","icon":"top"})", true},
        {R"({"type":"show","route":"","icon":{"x":1,"y":2,"width":3}})", true},
        {R"({"type":"show","route":"","icon":{"x":1.5,"y":2,"width":3,"height":4}})", true},
        {R"({"type":"show","route":"","icon":{"x":1,"y":2,"width":-3,"height":4}})", true},
        {R"({"type":"show","route":"","icon":{"x":1e12,"y":2,"width":3,"height":4}})", true},
        {R"({"type":"reply","id":-1,"ok":true})", true},
        {R"({"type":"reply","id":4294967296,"ok":true})", true},
        {R"({"type":"reply","id":1,"ok":1})", true},
        {R"({"type":"hide"})", false}, // the resident's own message
        {R"({"type":"call","id":1,"name":"app.name"})", false},
        {R"({"type":"call","id":1,"name":"app.name","args":[]})", false},
        {R"({"type":"call","id":"1","name":"app.name","args":{}})", false},
        {R"({"type":"call","id":1,"name":"","args":{}})", false},
        {R"({"type":"call","id":1,"name":"a b","args":{}})", false},
        {longName.c_str(), false},
        {deep.c_str(), false},
    };
    for (const Case& c : refused) {
        // Cut to 80 characters, so a failure does not print the quarter-megabyte case.
        const std::string shown = std::string(c.line).substr(0, 80);
        if (c.toPopover) {
            const auto parsed = parseToPopover(c.line);
            ASSERT_TRUE(std::holds_alternative<LinkError>(parsed)) << shown;
            EXPECT_FALSE(std::get<LinkError>(parsed).why.empty()) << shown;
        } else {
            const auto parsed = parseFromPopover(c.line);
            ASSERT_TRUE(std::holds_alternative<LinkError>(parsed)) << shown;
            EXPECT_FALSE(std::get<LinkError>(parsed).why.empty()) << shown;
        }
    }
}

TEST(LinkMessages, EveryMessageReadsBackAsWritten) {
    // Includes edge values that must be accepted: a negative icon position, as on a screen left of
    // the main one, an empty route, the largest id and a null reply value.
    const std::vector<ToPopover> toPopover = {
        StateMessage{{{"theme", "dark"}, {"list", {1, 2}}}},
        ShowMessage{"app-list", IconRect{-20, 1060, 24, 20}},
        ShowMessage{"", std::nullopt},
        HideMessage{},
        ReplyMessage{4294967295u, false, "no"},
        ReplyMessage{1, true, nullptr},
    };
    for (const ToPopover& message : toPopover) {
        const std::string line = encode(message);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto parsed = parseToPopover(line);
        ASSERT_TRUE(std::holds_alternative<ToPopover>(parsed)) << line;
        // Comparing the encoded text again covers all written fields without needing equality on
        // the message types.
        EXPECT_EQ(encode(std::get<ToPopover>(parsed)), line);
    }
    // The path "a\nb" holds a real newline, which must leave encode() as an escape or it would
    // split the message in two.
    const std::vector<FromPopover> fromPopover = {
        CallMessage{3, "controller.watch", {{"paths", {"a\nb"}}}},
        ShownMessage{},
        HiddenMessage{},
    };
    for (const FromPopover& message : fromPopover) {
        const std::string line = encode(message);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "newlines in values stay escaped";
        const auto parsed = parseFromPopover(line);
        ASSERT_TRUE(std::holds_alternative<FromPopover>(parsed)) << line;
        EXPECT_EQ(encode(std::get<FromPopover>(parsed)), line);
    }
    // A reply without a value means null; an omitted icon means the pointer.
    const auto reply = parseToPopover(R"({"type":"reply","id":2,"ok":true})");
    EXPECT_TRUE(std::get<ReplyMessage>(std::get<ToPopover>(reply)).value.is_null());
    const auto show = parseToPopover(R"({"type":"show","route":"about"})");
    EXPECT_FALSE(std::get<ShowMessage>(std::get<ToPopover>(show)).icon);
}

// Both ends of a real socket pair: a ProcessLink here, the raw descriptor as the peer.
class ProcessLinkTest : public ::testing::Test {
protected:
    ProcessLinkTest() {
        const auto pair = makeSocketPair();
        // An expectation, because gtest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(pair);
        peer_ = pair->child;
        // The link gets the parent descriptor; the child end stays with the fixture, which closes
        // it itself.
        link_ = std::make_unique<ProcessLink>(pair->parent);
        QObject::connect(link_.get(), &ProcessLink::lineReceived,
                         [this](const QByteArray& line) { lines_.push_back(line.toStdString()); });
    }
    ~ProcessLinkTest() override { closeDescriptor(peer_); }

    void peerWrites(const std::string& bytes) {
        ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Link and peer share one thread, so a blocking read could wait for bytes the link had no
    // chance to send. It loops until the last byte is a newline and has no time limit, so call it
    // only when a line is on its way.
    std::string peerReads() {
        std::string got;
        char buffer[256];
        while (got.empty() || got.back() != '\n') {
            QCoreApplication::processEvents(); // lets the link flush what it buffered
            const ssize_t n = ::recv(peer_, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // -1 means there is no descriptor to close, as after a test has closed the peer's end itself.
    int peer_ = -1;
    std::unique_ptr<ProcessLink> link_;
    std::vector<std::string> lines_;
};

TEST_F(ProcessLinkTest, CarriesLinesBothWaysWhateverTheirChunks) {
    ASSERT_TRUE(link_->isOpen());
    link_->send(R"({"type":"hide"})");
    EXPECT_EQ(peerReads(), "{\"type\":\"hide\"}\n");

    peerWrites(R"({"type":"sh)");
    // Lets the link read the first half on its own, so that "sh" and "own" reach it as separate
    // chunks. The second write then holds the rest of that line and a whole further one.
    QCoreApplication::processEvents();
    peerWrites("own\"}\n{\"type\":\"hidden\"}\n");
    ASSERT_TRUE(spinUntil([&] { return lines_.size() == 2; }));
    EXPECT_EQ(lines_, (std::vector<std::string>{R"({"type":"shown"})", R"({"type":"hidden"})"}));
}

TEST_F(ProcessLinkTest, AnOversizedMessageClosesTheLink) {
    int closed = 0;
    QObject::connect(link_.get(), &ProcessLink::closed, [&closed] { ++closed; });
    // A complete line before the flood, to show that what arrived in good order is still
    // delivered.
    peerWrites("{\"type\":\"shown\"}\n");
    // Holds no newline, so repeated chunks add up to one ever longer line.
    const std::string chunk(64 * 1024, 'x');
    // The peer may block once the link stops reading; it writes without waiting.
    for (std::size_t sent = 0; sent <= kMaxMessageBytes && closed == 0;) {
        // MSG_NOSIGNAL turns a write to a closed link into an error return; without it SIGPIPE
        // would end the test process.
        const ssize_t n = ::send(peer_, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        // The link reads in this same thread, so without this the socket buffer would fill and the
        // loop could not get on.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    EXPECT_EQ(lines_, std::vector<std::string>{R"({"type":"shown"})"});
    EXPECT_FALSE(link_->isOpen());
}

TEST_F(ProcessLinkTest, ThePeerLeavingClosesTheLinkOnce) {
    int closed = 0;
    QObject::connect(link_.get(), &ProcessLink::closed, [&closed] { ++closed; });
    // The exchange leaves -1 in peer_, so the destructor does not close the same descriptor number
    // a second time.
    closeDescriptor(std::exchange(peer_, -1));
    ASSERT_TRUE(spinUntil([&] { return closed == 1; }));
    link_->send("{}"); // nothing to send to: dropped, no crash
    link_->close();
    QCoreApplication::processEvents();
    // Neither the send nor the explicit close() on the closed link may emit the signal again.
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace kelo::link
