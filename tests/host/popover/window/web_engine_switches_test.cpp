#include "popover/window/web_engine_switches.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>

namespace {

using kelo::withLightWebEngineSwitches;

const std::string kOurs =
    "--renderer-process-limit=1 --disable-gpu --disable-background-networking";
const std::string kTimers = "--disable-features=IntensiveWakeUpThrottling";

struct SwitchCase {
    const char* name;
    std::string user;
    bool sandboxDisabled;
    std::string expected;
};

class WebEngineSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P(WebEngineSwitches, AppendsAfterTheUsersFlagsAndNeverOverridesThem) {
    const SwitchCase& c = GetParam();
    EXPECT_EQ(withLightWebEngineSwitches(QByteArray::fromStdString(c.user), c.sandboxDisabled)
                  .toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebEngineSwitches,
    testing::Values(
        SwitchCase{"NothingSetSandboxOn", "", false, kOurs + " " + kTimers},
        SwitchCase{"NothingSetSandboxOff", "", true, kOurs + " " + kTimers + " --no-zygote"},
        SwitchCase{"UserNoSandboxAlsoDropsTheZygote", " --no-sandbox ", false,
                   "--no-sandbox " + kOurs + " " + kTimers + " --no-zygote"},
        SwitchCase{"UsersValueWins", "--renderer-process-limit=4", false,
                   "--renderer-process-limit=4 --disable-gpu --disable-background-networking " +
                       kTimers},
        SwitchCase{"LongerNameIsAnotherSwitch", "--disable-gpu-compositing", false,
                   "--disable-gpu-compositing " + kOurs + " " + kTimers},
        // Chromium keeps only the last feature list, so the user's list is repeated with ours.
        SwitchCase{"UsersFeatureListIsExtended", "--disable-features=A --disable-features=B,C",
                   false,
                   "--disable-features=A --disable-features=B,C " + kOurs +
                       " --disable-features=B,C,IntensiveWakeUpThrottling"},
        SwitchCase{"FeatureTheUserEnabledStaysOn", "--enable-features=X,IntensiveWakeUpThrottling",
                   false, "--enable-features=X,IntensiveWakeUpThrottling " + kOurs},
        SwitchCase{"AllGivenAlready",
                   "--disable-gpu  --no-zygote --disable-background-networking "
                   "--renderer-process-limit=2 --disable-features=IntensiveWakeUpThrottling",
                   true,
                   "--disable-gpu  --no-zygote --disable-background-networking "
                   "--renderer-process-limit=2 --disable-features=IntensiveWakeUpThrottling"}),
    [](const testing::TestParamInfo<SwitchCase>& param) { return param.param.name; });

TEST(WebEngineSwitchesEnvironment, KeepsTheUsersFlagsFirstAndAddsOursOnce) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--lang=de");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    kelo::appendLightWebEngineSwitches();
    kelo::appendLightWebEngineSwitches();
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(),
              "--lang=de " + kOurs + " " + kTimers + " --no-zygote");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

} // namespace
