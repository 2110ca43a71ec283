// Stands in for kelo-popover in the resident's tests: speaks the link, logs every line it gets
// to a file, and answers shows as told on its command line:
//   --behaviour answering  shown/hidden for show/hide; a show of the route "calls" (or
//                          "icons", "shortcut") first sends the calls the tests expect
//                          answers to
//   --behaviour silent     never answers (a hung popover)
//   --behaviour lingering  answers, but stays when the link closes
//   --behaviour crashing   dies (SIGKILL) on each show, before answering it
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int linkFd = -1;

void send(const nlohmann::json& message) {
    const std::string line = message.dump() + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(linkFd, line.data() + written, line.size() - written);
        if (n <= 0)
            std::exit(3);
        written += static_cast<std::size_t>(n);
    }
}

void sendCalls() {
    send({{"type", "call"}, {"id", 1}, {"name", "app.name"}, {"args", {{"x", 1}}}});
    send({{"type", "call"},
          {"id", 2},
          {"name", "controller.watch"},
          {"args", {{"paths", {"/usr/bin/make"}}}}});
    send({{"type", "call"}, {"id", 3}, {"name", "store.load"}, {"args", {{"path", "x.json"}}}});
    send({{"type", "call"},
          {"id", 4},
          {"name", "controller.start"},
          {"args", {{"timeout", "soon"}}}});
    send({{"type", "call"},
          {"id", 5},
          {"name", "controller.stop"},
          {"args", nlohmann::json::object()}});
}

// A shortcut page that says it captures, once well and once not.
void sendCaptureCalls() {
    send({{"type", "call"},
          {"id", 1},
          {"name", "controller.shortcutCapture"},
          {"args", {{"capturing", true}}}});
    send({{"type", "call"},
          {"id", 2},
          {"name", "controller.shortcutCapture"},
          {"args", {{"capturing", "yes"}}}});
}

void iconCall(int id, const std::string& path) {
    send(
        {{"type", "call"}, {"id", id}, {"name", "icns_to_png_base64"}, {"args", {{"icns", path}}}});
}

// Icons asked before and after the application list, listed and not, slow and quick.
void sendIconCalls() {
    iconCall(1, "/icons/listed.svg");
    send({{"type", "call"},
          {"id", 2},
          {"name", "get_installed_and_running"},
          {"args", nlohmann::json::object()}});
    iconCall(3, "/icons/listed.svg");
    iconCall(4, "/icons/slow.svg");
    iconCall(5, "/icons/listed.svg");
    iconCall(6, "/etc/shadow");
    send({{"type", "call"}, {"id", 7}, {"name", "app.name"}, {"args", nlohmann::json::object()}});
}

} // namespace

int main(int argc, char** argv) {
    std::string behaviour = "answering";
    std::string logPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--behaviour")
            behaviour = argv[i + 1];
        else if (name == "--log")
            logPath = argv[i + 1];
        else if (name == "--link-fd")
            linkFd = std::atoi(argv[i + 1]);
    }
    if (linkFd < 3 || logPath.empty())
        return 2;
    std::FILE* log = std::fopen(logPath.c_str(), "a");
    if (!log)
        return 2;

    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(linkFd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
            if (behaviour == "silent")
                continue;
            const nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
            const std::string type = message.value("type", "");
            if (type == "show" && behaviour == "crashing")
                ::kill(::getpid(), SIGKILL);
            if (type == "show") {
                if (message.value("route", "") == "calls")
                    sendCalls();
                if (message.value("route", "") == "icons")
                    sendIconCalls();
                if (message.value("route", "") == "shortcut")
                    sendCaptureCalls();
                send({{"type", "shown"}});
            } else if (type == "hide") {
                send({{"type", "hidden"}});
            }
        }
    }
    if (behaviour == "lingering")
        for (;;)
            ::pause();
    return 0;
}
