#include "popover/manager/popover_relay.h"

#include "popover/link/popover_calls.h"
#include "popover/manager/popover_process.h"

#include <QTimer>

#include <atomic>
#include <memory>

namespace kelo {

namespace {
using json = nlohmann::json;

constexpr std::string_view kIconCall = "icns_to_png_base64";
constexpr std::size_t kMaxPaths = 1000;
constexpr std::size_t kMaxPathLength = 4096;
constexpr std::size_t kMaxSequenceLength = 100;

// The command's arguments as the controller expects them, or why not.
std::variant<json, std::string> commandArguments(const std::string& command, const json& args) {
    if (command == "start") {
        const auto timeout = args.find("timeout");
        if (timeout == args.end() || timeout->is_null())
            return json::object();
        if (!timeout->is_number() || timeout->get<double>() < 0)
            return std::string("`timeout` must be a number of at least 0");
        return json{{"timeout", *timeout}};
    }
    if (command == "watch" || command == "cleanup") {
        const auto paths = args.find("paths");
        if (paths == args.end() || !paths->is_array() || paths->size() > kMaxPaths)
            return std::string("`paths` must be an array of at most 1000 paths");
        for (const json& path : *paths)
            if (!path.is_string() || path.get_ref<const std::string&>().size() > kMaxPathLength)
                return std::string("`paths` must hold strings of at most 4096 bytes");
        return json{{"paths", *paths}};
    }
    if (command == "shortcut") {
        const auto sequence = args.find("sequence");
        if (sequence == args.end() || !sequence->is_string() ||
            sequence->get_ref<const std::string&>().size() > kMaxSequenceLength)
            return std::string("`sequence` must be a string of at most 100 bytes");
        return json{{"sequence", *sequence}};
    }
    if (command == "shortcutCapture") {
        const auto capturing = args.find("capturing");
        if (capturing == args.end() || !capturing->is_boolean())
            return std::string("`capturing` must be true or false");
        return json{{"capturing", *capturing}};
    }
    return json::object();
}

json valueOf(const Answer& answer) {
    json value = json::parse(answer.json, nullptr, false);
    return value.is_discarded() ? json(nullptr) : value;
}
} // namespace

PopoverRelay::PopoverRelay(PopoverProcess& popover, EventSink& events, Answering answering,
                           IconConverter convertIcon, QObject* parent,
                           std::chrono::milliseconds iconTimeLimit)
    : QObject(parent), popover_(popover), events_(events), answering_(std::move(answering)),
      convertIcon_(std::move(convertIcon)), iconTimeLimit_(iconTimeLimit) {
    iconThread_.setMaxThreadCount(1);
    popover_.setCallHandler([this](std::uint64_t generation, std::uint32_t id,
                                   const std::string& name,
                                   const json& args) { handle(generation, id, name, args); });
    // A popover that has gone cannot take answers; the controller's late replies find nothing.
    connect(&popover_, &PopoverProcess::ended, this, [this](quint64 generation) {
        std::erase_if(waiting_, [generation](const auto& entry) {
            return entry.second.generation == generation;
        });
        events_.emitEvent("popover-hidden", R"({"ended":true})");
    });
    // After the page's last command: what a page began while shown ends here.
    connect(&popover_, &PopoverProcess::hidden, this,
            [this] { events_.emitEvent("popover-hidden", R"({"ended":false})"); });
}

PopoverRelay::~PopoverRelay() {
    // A conversion under way finishes first; it posts to this object only.
    iconThread_.clear();
    iconThread_.waitForDone();
}

void PopoverRelay::handle(std::uint64_t generation, std::uint32_t id, const std::string& name,
                          const json& args) {
    if (name == kIconCall) {
        convertIcon(generation, id, args);
    } else if (link::isForwardedCall(name)) {
        const Answer answer =
            answering_(name, args.dump(-1, ' ', false, json::error_handler_t::replace));
        json value = valueOf(answer);
        if (name == "get_installed_and_running" && answer.ok)
            icons_.remember(value);
        popover_.answer(generation, id, answer.ok, std::move(value));
    } else if (const auto command = link::controllerCommand(name)) {
        relayCommand(generation, id, std::string(*command), args);
    } else {
        refuse(generation, id, "command " + name + " not found");
    }
}

void PopoverRelay::relayCommand(std::uint64_t generation, std::uint32_t id,
                                const std::string& command, const json& args) {
    auto checked = commandArguments(command, args);
    if (const auto* why = std::get_if<std::string>(&checked)) {
        refuse(generation, id, "controller." + command + ": " + *why);
        return;
    }
    if (waiting_.size() >= kMaxWaitingCommands) {
        refuse(generation, id, "controller." + command + ": too many commands waiting");
        return;
    }
    std::uint32_t commandId = nextCommand_++;
    while (commandId == 0 || waiting_.contains(commandId))
        commandId = nextCommand_++;
    waiting_[commandId] = Waiting{generation, id};
    const json payload{{"id", commandId}, {"name", command}, {"args", std::get<json>(checked)}};
    events_.emitEvent("popover-command", payload.dump());
}

bool PopoverRelay::reply(std::uint32_t commandId, bool ok, json value) {
    const auto it = waiting_.find(commandId);
    if (it == waiting_.end())
        return false;
    const Waiting waiting = it->second;
    waiting_.erase(it);
    popover_.answer(waiting.generation, waiting.callId, ok, std::move(value));
    return true;
}

void PopoverRelay::refuse(std::uint64_t generation, std::uint32_t id, const std::string& why) {
    popover_.answer(generation, id, false, why);
}

void PopoverRelay::convertIcon(std::uint64_t generation, std::uint32_t id, const json& args) {
    const auto path = args.find("icns");
    if (path == args.end() || !path->is_string()) {
        refuse(generation, id, "icns_to_png_base64: `icns` must be the path of an icon");
        return;
    }
    // The same answer whether the file exists or not.
    if (!icons_.contains(path->get_ref<const std::string&>())) {
        refuse(generation, id, "icns_to_png_base64: not an icon of the application list");
        return;
    }
    if (iconsWaiting_ >= kMaxWaitingIcons) {
        refuse(generation, id, "icns_to_png_base64: too many icons waiting");
        return;
    }
    struct Conversion {
        bool answered = false;             // resident's thread only
        std::atomic<bool> givenUp = false; // read by the conversion thread
    };
    auto conversion = std::make_shared<Conversion>();
    ++iconsWaiting_;
    QTimer::singleShot(iconTimeLimit_, this, [this, conversion, generation, id] {
        if (conversion->answered)
            return;
        conversion->answered = true;
        conversion->givenUp = true;
        refuse(generation, id, "icns_to_png_base64: the icon took too long to convert");
    });
    iconThread_.start([this, conversion, generation, id, file = path->get<std::string>(),
                       convert = convertIcon_] {
        std::optional<Answer> answer;
        if (!conversion->givenUp && convert)
            answer = convert(file);
        QMetaObject::invokeMethod(
            this,
            [this, conversion, generation, id, answer = std::move(answer)] {
                --iconsWaiting_;
                if (conversion->answered)
                    return;
                conversion->answered = true;
                if (answer)
                    popover_.answer(generation, id, answer->ok, valueOf(*answer));
                else
                    refuse(generation, id, "icns_to_png_base64: no icon conversion in this build");
            },
            Qt::QueuedConnection);
    });
}

} // namespace kelo
