#pragma once

#include "core/event_sink.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kelo {

// Keeps every host event, parsed, and picks out the requests relayed to the page's controller.
struct RecordingControlEvents final : EventSink {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    void emitEvent(const std::string& name, const std::string& payload) override {
        events.emplace_back(name, nlohmann::json::parse(payload));
    }
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> out;
        for (const auto& [name, payload] : events)
            if (name == "control-request")
                out.push_back(payload);
        return out;
    }
};

} // namespace kelo
