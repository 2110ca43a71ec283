#include "popover/window/popover_application.h"

#include "core/product.h"
#include "popover/link/socket_pair.h"
#include "popover/window/popover_session.h"
#include "popover/window/ui_scheme_handler.h"
#include "popover/window/web_engine_switches.h"

#include <QApplication>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <unistd.h>

namespace kelo {

namespace {
constexpr int kExitUsage = 2;
constexpr int kHighestDescriptor = 1 << 20;

void prepareEnvironment() {
    // Chromium refuses to run its sandbox as root; ordinary users keep it.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    appendLightWebEngineSwitches();
}
} // namespace

std::optional<int> linkDescriptorArgument(const std::vector<std::string>& arguments) {
    std::optional<int> found;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--link-fd")
            continue;
        if (found || i + 1 >= arguments.size())
            return std::nullopt;
        const std::string& text = arguments[++i];
        int value = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 3 ||
            value > kHighestDescriptor)
            return std::nullopt;
        found = value;
    }
    return found;
}

int runPopover(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<int> descriptor = linkDescriptorArgument(arguments);
    if (!descriptor || !link::isStreamSocket(*descriptor)) {
        std::fprintf(stderr, "kelo-popover: kelo starts this program itself; it needs the link "
                             "kelo hands over (--link-fd N, a connected socket)\n");
        return kExitUsage;
    }
    // The web engine's helper processes have no business with the link.
    link::closeOnExec(*descriptor);

    prepareEnvironment();
    registerUiScheme();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(product::kName);
    QApplication::setOrganizationDomain(QStringLiteral("kelo.app"));
    QGuiApplication::setDesktopFileName(product::kApplicationId);
    QApplication::setQuitOnLastWindowClosed(false);

    PopoverSession session(*descriptor);
    if (!session.linked()) {
        std::fprintf(stderr, "kelo-popover: the link to kelo is not usable\n");
        return kExitUsage;
    }
    return QApplication::exec();
}

} // namespace kelo
