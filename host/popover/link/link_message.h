#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kelo::link {

// One message is one line of JSON; a longer line ends the link.
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// The controller's state snapshot, as text.
inline constexpr std::size_t kMaxStateBytes = 256 * 1024;
inline constexpr std::size_t kMaxRouteLength = 64;
inline constexpr std::size_t kMaxCallNameLength = 100;

struct IconRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const IconRect&, const IconRect&) = default;
};

// Resident -> popover.
struct StateMessage {
    nlohmann::json state; // an object
};
struct ShowMessage {
    std::string route;
    std::optional<IconRect> icon; // none: place at the pointer
};
struct HideMessage {};
struct ReplyMessage {
    std::uint32_t id = 0;
    bool ok = true;
    nlohmann::json value;
};

// Popover -> resident.
struct CallMessage {
    std::uint32_t id = 0;
    std::string name;
    nlohmann::json args; // an object
};
struct ShownMessage {};
struct HiddenMessage {};

using ToPopover = std::variant<StateMessage, ShowMessage, HideMessage, ReplyMessage>;
using FromPopover = std::variant<CallMessage, ShownMessage, HiddenMessage>;

// Why a line was refused.
struct LinkError {
    std::string why;
};

// Each line is checked completely: JSON object, known type, every field of its type and size.
std::variant<ToPopover, LinkError> parseToPopover(std::string_view line);
std::variant<FromPopover, LinkError> parseFromPopover(std::string_view line);

// One line of JSON, without the newline.
std::string encode(const ToPopover& message);
std::string encode(const FromPopover& message);

// A page route: at most 64 characters of a-z and '-', empty for the main page.
bool validRoute(std::string_view route);
// A call name: 1 to 100 characters of letters, digits, '.', '_' and '-'.
bool validCallName(std::string_view name);

} // namespace kelo::link
