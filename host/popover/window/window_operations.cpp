/*
 * Registers the page's window calls in the call table, each as a small adapter from JSON arguments
 * to a WindowFacility method and back to JSON. The handlers hold the window by reference, so it
 * must outlive every use of them.
 */
#include "popover/window/window_operations.h"

#include "popover/window/window_facility.h"

#include <QSize>

namespace kelo {

void addWindowOperations(CallTable& calls, WindowFacility& window) {
    // Wraps an action without arguments or result as a handler: it ignores what the page sent and
    // answers JSON null.
    const auto done = [](auto action) {
        return [action](const CallArguments&) {
            action();
            return nlohmann::json(nullptr);
        };
    };
    calls.add("window.isVisible",
              [&window](const CallArguments&) { return nlohmann::json(window.isVisible()); });
    calls.add("window.show", done([&window] { window.show(); }));
    calls.add("window.hide", done([&window] { window.hide(); }));
    calls.add("window.setFocus", done([&window] { window.focus(); }));
    calls.add("window.scaleFactor",
              [&window](const CallArguments&) { return nlohmann::json(window.scaleFactor()); });
    // Device pixels, unlike window.setSize, which takes logical ones: at scale 1.5 a 282 by 400
    // window answers 423 by 600.
    calls.add("window.innerSize", [&window](const CallArguments&) {
        const QSize size = window.innerSizePhysical();
        return nlohmann::json{{"width", size.width()}, {"height", size.height()}};
    });
    calls.add("window.setSize", [&window](const CallArguments& a) {
        const double width = a.requiredNumber("width");
        const double height = a.requiredNumber("height");
        constexpr double kMax = 16384;
        // Both limits are inclusive and are tested before rounding, so 0.6 is out of range
        // although it would round to 1.
        if (width < 1 || width > kMax)
            a.fail("width", "expected a number from 1 to 16384");
        if (height < 1 || height > kMax)
            a.fail("height", "expected a number from 1 to 16384");
        window.setSizeLogical(width, height);
        return nlohmann::json(nullptr);
    });
    calls.add("positioner.moveToTrayCenter", done([&window] { window.moveToTrayCenter(); }));
}

} // namespace kelo
