#include "appearance/theme_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelo {
namespace {

class RecordingSink final : public EventSink {
public:
    void emitEvent(const std::string& name, const std::string& payloadJson) override {
        events.push_back(name + " " + payloadJson);
    }
    std::vector<std::string> events;
};

class ThemeHandlerTest : public ::testing::Test {
protected:
    // Notifies at each wall-clock time in turn; answers which notifications emitted.
    std::vector<bool> notifyAt(std::initializer_list<std::int64_t> times) {
        std::vector<bool> emitted;
        for (std::int64_t t : times) {
            now = t;
            const std::size_t before = sink.events.size();
            handler.notify();
            emitted.push_back(sink.events.size() > before);
        }
        return emitted;
    }

    RecordingSink sink;
    std::int64_t now = 0;
    int builds = 0;
    ThemeHandler handler{sink,
                         [this] {
                             ++builds;
                             return std::string(R"({"textColor":{}})");
                         },
                         [this] { return now; }};
};

TEST_F(ThemeHandlerTest, FirstNotificationEmitsTheColoursAndSetsTheStamp) {
    EXPECT_EQ(handler.stamp(), 0);
    EXPECT_EQ(notifyAt({1'700'000'000'000}), std::vector<bool>{true});
    EXPECT_EQ(sink.events, std::vector<std::string>{R"(theme-changed {"textColor":{}})"});
    EXPECT_EQ(handler.stamp(), 1'700'000'000'000);
}

TEST_F(ThemeHandlerTest, NotificationsWithinOneHundredMsOfTheLastEventAreDropped) {
    // 40 ms apart: one event; exactly 100 ms: dropped; 101 ms: through; 150 ms later: through.
    EXPECT_EQ(notifyAt({10'000, 10'040, 10'100, 10'101, 10'251}),
              (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(handler.stamp(), 10'251);
    // A dropped notification neither builds colours nor moves the stamp.
    EXPECT_EQ(builds, 3);
}

TEST_F(ThemeHandlerTest, ClockSetBackLetsTheNextNotificationThrough) {
    // Waiting for the clock to pass the old stamp again would mute theme changes for as long
    // as the clock was set back; the next one goes through and starts a fresh window.
    EXPECT_EQ(notifyAt({50'000, 20'000, 20'050, 20'100, 20'101, 50'050}),
              (std::vector<bool>{true, true, false, false, true, true}));
}

} // namespace
} // namespace kelo
