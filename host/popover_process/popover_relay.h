#pragma once

#include "answer.h"
#include "event_sink.h"

#include <QObject>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kelo {

class PopoverProcess;

// Answers the popover page's calls for the resident: the allowed facade calls through
// `answering`, controller commands as the "popover-command" event {id, name, args} whose
// answer comes back through reply(). Anything else is refused like an unknown command.
class PopoverRelay final : public QObject {
    Q_OBJECT
public:
    // The facade's own answer for a call by name, with the argument object as text.
    using Answering = std::function<Answer(const std::string& name, const std::string& argsJson)>;

    PopoverRelay(PopoverProcess& popover, EventSink& events, Answering answering,
                 QObject* parent = nullptr);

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

    PopoverProcess& popover_;
    EventSink& events_;
    Answering answering_;
    std::map<std::uint32_t, Waiting> waiting_;
    std::uint32_t nextCommand_ = 1;
};

} // namespace kelo
