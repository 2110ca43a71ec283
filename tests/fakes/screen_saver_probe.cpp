// Tells how the X display named by DISPLAY stands, for whole-program tests:
//   saver=on|off dpms=absent|on|off
// "saver" is whether the screen saver comes on once the display idles past a one-second
// timeout ("off" while some client suspends it); "dpms" is whether DPMS is enabled.
#include "screen_saver_watch.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main() {
    const char* display = std::getenv("DISPLAY");
    try {
        kelo::testing::ScreenSaverWatch watch(display ? display : "");
        const bool on = watch.comesOn();
        std::printf("saver=%s dpms=%s\n", on ? "on" : "off", watch.dpms().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screen saver probe: %s\n", error.what());
        return 1;
    }
}
