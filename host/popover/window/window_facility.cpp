#include "popover/window/window_facility.h"

#include "popover/window/x11_window_hints.h"
#include "tray/sway_placement.h"
#include "tray/tray_position.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace kelo {

namespace {
Rect toRect(const QRect& r) {
    return Rect{r.x(), r.y(), r.width(), r.height()};
}
} // namespace

WindowFacility::WindowFacility(QWidget& window, IconRect iconRect, EventSink& events,
                               QObject* parent)
    : QObject(parent), window_(window), iconRect_(std::move(iconRect)), events_(events) {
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

bool WindowFacility::isVisible() const {
    return window_.isVisible();
}

void WindowFacility::show() {
    window_.show();
    applyPopoverWindowHints(window_);
    if (swayPlace_)
        placeOnSway();
}

void WindowFacility::hide() {
    window_.hide();
}

void WindowFacility::focus() {
    window_.raise();
    window_.activateWindow();
}

double WindowFacility::scaleFactor() const {
    return window_.devicePixelRatioF();
}

QSize WindowFacility::innerSizePhysical() const {
    const double scale = scaleFactor();
    return QSize(static_cast<int>(std::lround(window_.width() * scale)),
                 static_cast<int>(std::lround(window_.height() * scale)));
}

void WindowFacility::setSizeLogical(double width, double height) {
    QSize size(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    // The page asks for the size of its content; never more than the screen can show, since a
    // huge window costs gigabytes and freezes the desktop.
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    if (anchor_)
        placeAtAnchor(size);
    else
        window_.setFixedSize(size);
}

void WindowFacility::moveToTrayCenter() {
    // When the icon's place is unknown the pointer is the best guess, as the user has just
    // used the tray.
    const std::optional<QRect> icon = iconRect_ ? iconRect_() : std::nullopt;
    anchor_ = icon.value_or(QRect(QCursor::pos(), QSize(1, 1)));
    placeAtAnchor(window_.size());
}

void WindowFacility::placeAtAnchor(const QSize& size) {
    const QRect icon = *anchor_;
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window_.setFixedSize(size);
        return;
    }
    const Rect placed =
        popoverRect(toRect(icon), size.width(), size.height(), toRect(screen->geometry()),
                    toRect(screen->availableGeometry()));
    swayPlace_ = swayPlaceByTray(size, toRect(icon));
    const QRect geometry(placed.left, placed.top, placed.width, placed.height);
    // Size limits that admit both the old and the new size, so that the move and the resize
    // reach the window manager as one change and no frame shows one without the other.
    window_.setMinimumSize(window_.size().boundedTo(size));
    window_.setMaximumSize(window_.size().expandedTo(size));
    window_.setGeometry(geometry);
    window_.setFixedSize(size);
    if (swayPlace_ && window_.isVisible())
        placeOnSway();
}

void WindowFacility::placeOnSway() {
    const QPoint place = *swayPlace_;
    kelo::placeOnSway(this, {}, place,
                      [this, place] { return window_.isVisible() && swayPlace_ == place; });
}

} // namespace kelo
