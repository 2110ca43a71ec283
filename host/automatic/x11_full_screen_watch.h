#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QSocketNotifier;
struct xcb_connection_t;

namespace kelo {

// Whether the active window of an X11 desktop is full screen: the root window's
// _NET_ACTIVE_WINDOW, and that window's _NET_WM_STATE holding _NET_WM_STATE_FULLSCREEN, both
// followed through PropertyNotify on an X connection of its own (never polled). A connection
// that breaks leaves it at "not full screen".
class X11FullScreenWatch final : public QObject {
    Q_OBJECT
public:
    // Null when the display cannot be reached (`displayName` as for xcb_connect, "" for
    // $DISPLAY).
    static std::unique_ptr<X11FullScreenWatch> open(const std::string& displayName = {});
    ~X11FullScreenWatch() override;

    bool fullScreen() const { return fullScreen_; }

signals:
    void changed();

private:
    explicit X11FullScreenWatch(xcb_connection_t* connection);
    void readEvents();
    void followActiveWindow();
    void readState();
    void setFullScreen(bool fullScreen);

    xcb_connection_t* connection_;
    std::uint32_t root_ = 0;
    std::uint32_t active_ = 0;
    std::uint32_t activeAtom_ = 0;
    std::uint32_t stateAtom_ = 0;
    std::uint32_t fullScreenAtom_ = 0;
    bool fullScreen_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kelo
