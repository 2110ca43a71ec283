#include "popover/manager/popover_operations.h"

#include "popover/link/link_message.h"
#include "popover/manager/popover_process.h"
#include "popover/manager/popover_relay.h"

namespace kelo {

void addPopoverOperations(CallTable& calls, PopoverProcess& popover, PopoverRelay& relay,
                          IconRectSource iconRect) {
    calls.add("popover.show", [&popover, iconRect = std::move(iconRect)](const CallArguments& a) {
        const std::string route = a.requiredString("route");
        if (!link::validRoute(route))
            a.fail("route", "expected at most 64 characters of a-z and '-'");
        std::optional<link::IconRect> icon;
        if (const std::optional<QRect> rect = iconRect ? iconRect() : std::nullopt)
            icon = link::IconRect{rect->x(), rect->y(), rect->width(), rect->height()};
        popover.show(route, icon);
        return nlohmann::json(nullptr);
    });
    calls.add("popover.hide", [&popover](const CallArguments&) {
        popover.hide();
        return nlohmann::json(nullptr);
    });
    calls.add("popover.state", [&popover](const CallArguments& a) {
        const nlohmann::json& state = a.requiredObject("state");
        if (state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() >
            link::kMaxStateBytes)
            a.fail("state", "larger than 256 KiB");
        popover.setState(state);
        return nlohmann::json(nullptr);
    });
    calls.add("popover.reply", [&relay](const CallArguments& a) {
        // A reply for a command nobody waits for any more is no error of the controller's.
        relay.reply(a.requiredUint32("id"), a.requiredBool("ok"), a.anyValue("value"));
        return nlohmann::json(nullptr);
    });
}

} // namespace kelo
