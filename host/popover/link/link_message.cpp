#include "popover/link/link_message.h"

#include "core/json_nesting.h"

#include <limits>

namespace kelo::link {

namespace {
constexpr int kMaxDepth = 64;
// Screen coordinates stay far inside int; anything else is not a rectangle on a screen.
constexpr std::int64_t kMaxCoordinate = 1 << 20;

using json = nlohmann::json;

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Parses one line into an object with a string "type", or says why not.
std::variant<json, LinkError> parseObject(std::string_view line) {
    if (line.size() > kMaxMessageBytes)
        return LinkError{"message longer than 1 MiB"};
    if (!jsonNestingWithin(line, kMaxDepth))
        return LinkError{"message nested too deeply"};
    json value = json::parse(line, nullptr, false);
    if (value.is_discarded())
        return LinkError{"message is not JSON"};
    if (!value.is_object())
        return LinkError{"message is not a JSON object"};
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string())
        return LinkError{"message has no type"};
    return value;
}

const json* field(const json& message, const char* name) {
    const auto it = message.find(name);
    return it == message.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> uint32Field(const json& message, const char* name) {
    const json* value = field(message, name);
    if (!value || !value->is_number_unsigned())
        return std::nullopt;
    const auto number = value->get<std::uint64_t>();
    if (number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<int> coordinate(const json& rect, const char* name, std::int64_t min) {
    const json* value = field(rect, name);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    const auto number = value->get<std::int64_t>();
    if (number < min || number > kMaxCoordinate)
        return std::nullopt;
    return static_cast<int>(number);
}

std::variant<std::optional<IconRect>, LinkError> iconField(const json& message) {
    const json* icon = field(message, "icon");
    if (!icon || icon->is_null())
        return std::optional<IconRect>{};
    if (!icon->is_object())
        return LinkError{"show: icon is neither a rectangle nor null"};
    const auto x = coordinate(*icon, "x", -kMaxCoordinate);
    const auto y = coordinate(*icon, "y", -kMaxCoordinate);
    const auto width = coordinate(*icon, "width", 0);
    const auto height = coordinate(*icon, "height", 0);
    if (!x || !y || !width || !height)
        return LinkError{"show: icon needs integer x, y, width and height"};
    return std::optional<IconRect>{IconRect{*x, *y, *width, *height}};
}

json iconJson(const std::optional<IconRect>& icon) {
    if (!icon)
        return nullptr;
    return json{{"x", icon->x}, {"y", icon->y}, {"width", icon->width}, {"height", icon->height}};
}
} // namespace

bool validRoute(std::string_view route) {
    if (route.size() > kMaxRouteLength)
        return false;
    for (const char c : route)
        if (!((c >= 'a' && c <= 'z') || c == '-'))
            return false;
    return true;
}

bool validCallName(std::string_view name) {
    if (name.empty() || name.size() > kMaxCallNameLength)
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

std::variant<ToPopover, LinkError> parseToPopover(std::string_view line) {
    auto parsed = parseObject(line);
    if (auto* error = std::get_if<LinkError>(&parsed))
        return *error;
    json& message = std::get<json>(parsed);
    const std::string type = message["type"].get<std::string>();
    if (type == "state") {
        json* state = message.contains("state") ? &message["state"] : nullptr;
        if (!state || !state->is_object())
            return LinkError{"state: state is not an object"};
        if (dump(*state).size() > kMaxStateBytes)
            return LinkError{"state: larger than 256 KiB"};
        return StateMessage{std::move(*state)};
    }
    if (type == "show") {
        const json* route = field(message, "route");
        if (!route || !route->is_string() || !validRoute(route->get_ref<const std::string&>()))
            return LinkError{"show: route is not a page route"};
        auto icon = iconField(message);
        if (auto* error = std::get_if<LinkError>(&icon))
            return *error;
        return ShowMessage{route->get<std::string>(), std::get<std::optional<IconRect>>(icon)};
    }
    if (type == "hide")
        return HideMessage{};
    if (type == "reply") {
        const auto id = uint32Field(message, "id");
        const json* ok = field(message, "ok");
        if (!id || !ok || !ok->is_boolean())
            return LinkError{"reply: needs an unsigned 32-bit id and a boolean ok"};
        json value = message.contains("value") ? std::move(message["value"]) : json(nullptr);
        return ReplyMessage{*id, ok->get<bool>(), std::move(value)};
    }
    return LinkError{"unknown message type for the popover: " + type.substr(0, 40)};
}

std::variant<FromPopover, LinkError> parseFromPopover(std::string_view line) {
    auto parsed = parseObject(line);
    if (auto* error = std::get_if<LinkError>(&parsed))
        return *error;
    json& message = std::get<json>(parsed);
    const std::string type = message["type"].get<std::string>();
    if (type == "call") {
        const auto id = uint32Field(message, "id");
        const json* name = field(message, "name");
        if (!id || !name || !name->is_string() ||
            !validCallName(name->get_ref<const std::string&>()))
            return LinkError{"call: needs an unsigned 32-bit id and a call name"};
        json* args = message.contains("args") ? &message["args"] : nullptr;
        if (!args || !args->is_object())
            return LinkError{"call: args is not an object"};
        return CallMessage{*id, name->get<std::string>(), std::move(*args)};
    }
    if (type == "shown")
        return ShownMessage{};
    if (type == "hidden")
        return HiddenMessage{};
    return LinkError{"unknown message type for the resident: " + type.substr(0, 40)};
}

std::string encode(const ToPopover& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, StateMessage>)
                return dump(json{{"type", "state"}, {"state", m.state}});
            else if constexpr (std::is_same_v<M, ShowMessage>)
                return dump(json{{"type", "show"}, {"route", m.route}, {"icon", iconJson(m.icon)}});
            else if constexpr (std::is_same_v<M, HideMessage>)
                return dump(json{{"type", "hide"}});
            else
                return dump(
                    json{{"type", "reply"}, {"id", m.id}, {"ok", m.ok}, {"value", m.value}});
        },
        message);
}

std::string encode(const FromPopover& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, CallMessage>)
                return dump(
                    json{{"type", "call"}, {"id", m.id}, {"name", m.name}, {"args", m.args}});
            else if constexpr (std::is_same_v<M, ShownMessage>)
                return dump(json{{"type", "shown"}});
            else
                return dump(json{{"type", "hidden"}});
        },
        message);
}

} // namespace kelo::link
