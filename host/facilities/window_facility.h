#pragma once

#include "bridge/event_sink.h"

#include <QObject>

class QWidget;

namespace kelo {

class TrayFacility;

// The popover window's operations for the page, and its focus changes as the event
// "window-focus" with {"focused": bool}.
class WindowFacility final : public QObject {
    Q_OBJECT
public:
    WindowFacility(QWidget& window, const TrayFacility& tray, EventSink& events,
                   QObject* parent = nullptr);

    bool isVisible() const;
    void show();
    void hide();
    void focus();
    double scaleFactor() const;
    QSize innerSizePhysical() const;
    void setSizeLogical(double width, double height);
    // Moves the window centred under (or above) the tray icon.
    void moveToTrayCenter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    const TrayFacility& tray_;
    EventSink& events_;
};

} // namespace kelo
