// Reads the X server's screen (DISPLAY) as fast as it can and keeps every distinct picture:
//   kelo-bench-screen-probe <folder>
// prints "ready" once it has read the first picture, then for each picture that differs from
// the one before
//   frame <milliseconds since the epoch> <file> <width> <height>
// where the file holds the screen as 4 bytes a pixel (blue, green, red, unused) and the time is
// when the read came back: the picture was on screen by then. Ends when standard input closes,
// or after 200 pictures.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 200;
constexpr auto kPause = std::chrono::milliseconds(2);

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool inputClosed() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0)
        return false;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "screen probe: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto width = screen->width_in_pixels;
    const auto height = screen->height_in_pixels;

    std::vector<std::uint8_t> previous;
    int frames = 0;
    bool announced = false;
    while (frames < kMaxFrames && !inputClosed()) {
        const xcb_get_image_cookie_t cookie = xcb_get_image(
            connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width, height, ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection, cookie, nullptr), &std::free);
        const long long at = nowMs();
        if (!reply) {
            std::fprintf(stderr, "screen probe: the screen could not be read\n");
            return 1;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
        if (!announced) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
        if (length != previous.size() || std::memcmp(data, previous.data(), length) != 0) {
            previous.assign(data, data + length);
            const std::string file = folder + "/" + std::to_string(at) + ".bgrx";
            if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
                std::fwrite(data, 1, length, out);
                std::fclose(out);
                std::printf("frame %lld %s %u %u\n", at, file.c_str(), width, height);
                std::fflush(stdout);
                ++frames;
            }
        }
        std::this_thread::sleep_for(kPause);
    }
    xcb_disconnect(connection);
    return 0;
}
