/*
 * Names the X display Qt is connected to, or nothing when Qt runs on another platform such as
 * Wayland.
 */
#include "app/x11_application_display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace kelo {

std::optional<std::string> applicationX11Display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return std::nullopt;
    if (Display* display = x11->display())
        return std::string(XDisplayString(display));
    // Without a connection DISPLAY decides; unset, it gives an empty text, not nullopt.
    return qEnvironmentVariable("DISPLAY").toStdString();
}

} // namespace kelo
