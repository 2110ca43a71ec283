#pragma once

#include "core/event_sink.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace kelo {

// The popover window's operations for the page, and its focus changes as the event
// "window-focus" with {"focused": bool}.
class WindowFacility final : public QObject {
    Q_OBJECT
public:
    // Where the tray icon is, if known: the resident sends it with each show.
    using IconRect = std::function<std::optional<QRect>()>;

    WindowFacility(QWidget& window, IconRect iconRect, EventSink& events,
                   QObject* parent = nullptr);

    bool isVisible() const;
    void show();
    void hide();
    void focus();
    double scaleFactor() const;
    QSize innerSizePhysical() const;
    // While the window is anchored to the tray icon, a new size places it anew beside the icon.
    void setSizeLogical(double width, double height);
    // Anchors the window to the tray icon, or to the pointer when the icon's place is unknown,
    // and places it there: beside the icon on the side away from the screen edge.
    void moveToTrayCenter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAtAnchor(const QSize& size);
    // sway places Wayland windows itself: there the popover asks it to (see swayPlaceByTray).
    void placeOnSway();

    QWidget& window_;
    IconRect iconRect_;
    EventSink& events_;
    std::optional<QRect> anchor_;
    std::optional<QPoint> swayPlace_;
};

} // namespace kelo
