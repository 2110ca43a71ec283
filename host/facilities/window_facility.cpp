#include "window_facility.h"

#include "linux/x11_window_hints.h"
#include "tray_facility.h"
#include "tray_position.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace kelo {

WindowFacility::WindowFacility(QWidget& window, const TrayFacility& tray, EventSink& events,
                               QObject* parent)
    : QObject(parent), window_(window), tray_(tray), events_(events) {
    window_.installEventFilter(this);
}

bool WindowFacility::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::WindowActivate)
            events_.emitEvent("window-focus", R"({"focused":true})");
        else if (event->type() == QEvent::WindowDeactivate)
            events_.emitEvent("window-focus", R"({"focused":false})");
    }
    return QObject::eventFilter(watched, event);
}

bool WindowFacility::isVisible() const { return window_.isVisible(); }

void WindowFacility::show() {
    window_.show();
    applyPopoverWindowHints(window_);
}

void WindowFacility::hide() { window_.hide(); }

void WindowFacility::focus() {
    window_.raise();
    window_.activateWindow();
}

double WindowFacility::scaleFactor() const { return window_.devicePixelRatioF(); }

QSize WindowFacility::innerSizePhysical() const {
    const double scale = scaleFactor();
    return QSize(static_cast<int>(std::lround(window_.width() * scale)),
                 static_cast<int>(std::lround(window_.height() * scale)));
}

void WindowFacility::setSizeLogical(double width, double height) {
    window_.setFixedSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

void WindowFacility::moveToTrayCenter() {
    // Before any tray event the icon's place is unknown: the pointer is the best guess, as the
    // user has just used the tray.
    const QRect icon = tray_.iconRect().value_or(QRect(QCursor::pos(), QSize(1, 1)));
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    std::optional<Rect> area;
    if (screen) {
        const QRect available = screen->availableGeometry();
        area = Rect{available.x(), available.y(), available.width(), available.height()};
    }
    const QSize frame = window_.frameGeometry().size();
    const Point at = trayCenterPosition(Rect{icon.x(), icon.y(), icon.width(), icon.height()},
                                        frame.width(), frame.height(), area);
    window_.move(at.x, at.y);
}

} // namespace kelo
