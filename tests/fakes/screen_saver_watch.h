#pragma once

#include <string>

struct _XDisplay;

namespace kelo::testing {

// Looks at an X display's screen saver from outside, the way a person would notice it. The X
// server does not report a suspension, so the watch shortens the saver's timeout to a second,
// lets the display sit idle past it, and sees whether the saver came on: while some client
// suspends the saver, it does not.
class ScreenSaverWatch {
public:
    // Throws when the display cannot be reached.
    explicit ScreenSaverWatch(const std::string& display);
    ~ScreenSaverWatch();
    ScreenSaverWatch(const ScreenSaverWatch&) = delete;
    ScreenSaverWatch& operator=(const ScreenSaverWatch&) = delete;

    // Whether the saver comes on when the display idles past its timeout. Takes a second and
    // a half.
    bool comesOn();
    // The DPMS state: "absent" (no extension or not capable), "on" or "off".
    std::string dpms();

private:
    _XDisplay* display_;
};

} // namespace kelo::testing
