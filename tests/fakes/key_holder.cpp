// Another program that holds a global key combination: grabs KEYSYM with the modifier MASK on
// the root window of $DISPLAY, prints "held", and keeps the grab until it is killed.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelo-key-holder KEYSYM MASK\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kelo-key-holder: no display\n");
        return 1;
    }
    const KeySym keysym = XStringToKeysym(argv[1]);
    const auto mask = static_cast<unsigned int>(std::strtoul(argv[2], nullptr, 0));
    XGrabKey(display, XKeysymToKeycode(display, keysym), mask, DefaultRootWindow(display), True,
             GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
