#pragma once

#include "core/answer.h"
#include "core/event_sink.h"
#include "popover/manager/app_list_icons.h"

#include <QObject>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kelo {

class PopoverProcess;

// Answers the popover page's calls for the resident: the allowed facade calls through
// `answering`, controller commands as the "popover-command" event {id, name, args} whose
// answer comes back through reply(). Anything else is refused like an unknown command. The
// event "popover-hidden" {ended} says the popover left the screen, hidden or ended (also a
// popover that was never shown), after every command it sent.
//
// icns_to_png_base64 converts only an icon of the last get_installed_and_running answer, on a
// thread of its own, one at a time, so no picture holds up the resident. A conversion not done
// within `iconTimeLimit` of the call is answered with an error at that moment (and, if it has
// not begun, never runs); more than kMaxWaitingIcons waiting are refused at once.
class PopoverRelay final : public QObject {
    Q_OBJECT
public:
    // The facade's own answer for a call by name, with the argument object as text.
    using Answering = std::function<Answer(const std::string& name, const std::string& argsJson)>;
    // An icon file as PNG in base64, or why not; called on the conversion thread.
    using IconConverter = std::function<Answer(const std::string& iconPath)>;

    static constexpr std::chrono::milliseconds kIconTimeLimit{5000};
    static constexpr std::size_t kMaxWaitingIcons = 64;

    PopoverRelay(PopoverProcess& popover, EventSink& events, Answering answering,
                 IconConverter convertIcon, QObject* parent = nullptr,
                 std::chrono::milliseconds iconTimeLimit = kIconTimeLimit);
    ~PopoverRelay() override;

    // The controller's answer to a popover-command; false when no command waits under that id
    // (answered already, or its popover has gone).
    bool reply(std::uint32_t commandId, bool ok, nlohmann::json value);

    // Commands left unanswered beyond this are refused: the controller is not listening.
    static constexpr std::size_t kMaxWaitingCommands = 256;

private:
    struct Waiting {
        std::uint64_t generation = 0;
        std::uint32_t callId = 0;
    };

    void handle(std::uint64_t generation, std::uint32_t id, const std::string& name,
                const nlohmann::json& args);
    void relayCommand(std::uint64_t generation, std::uint32_t id, const std::string& command,
                      const nlohmann::json& args);
    void refuse(std::uint64_t generation, std::uint32_t id, const std::string& why);
    void convertIcon(std::uint64_t generation, std::uint32_t id, const nlohmann::json& args);

    PopoverProcess& popover_;
    EventSink& events_;
    Answering answering_;
    IconConverter convertIcon_;
    const std::chrono::milliseconds iconTimeLimit_;
    AppListIcons icons_;
    std::size_t iconsWaiting_ = 0;
    QThreadPool iconThread_;
    std::map<std::uint32_t, Waiting> waiting_;
    std::uint32_t nextCommand_ = 1;
};

} // namespace kelo
