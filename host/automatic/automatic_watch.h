#pragma once

#include "automatic/dbus_media_watch.h"
#include "automatic/x11_full_screen_watch.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace kelo {

class CallTable;
class CommandHolds;
class EventSink;

// The facts the automatic rules act on: the media players, and the active window's full
// screen where it can be known (no way to open its watch: cannot). The controller applies the
// person's settings to them and asks for the holds. Each watch runs only while watch() asks for
// it, so that a rule that is off costs nothing: the facts of a watch not running are "nothing
// plays", "not full screen".
class AutomaticWatch final : public QObject {
    Q_OBJECT
public:
    using OpenMedia = std::function<std::unique_ptr<DBusMediaWatch>()>;
    // Empty where full screen cannot be known; may give null (no X display to watch).
    using OpenFullScreen = std::function<std::unique_ptr<X11FullScreenWatch>()>;

    AutomaticWatch(OpenMedia openMedia, OpenFullScreen openFullScreen, QObject* parent = nullptr);
    ~AutomaticWatch() override;

    // Starts or ends each watch; changed() follows when the facts change with it.
    void watch(bool media, bool fullScreen);

    // {"media": {"playing", "players", "more"}, "fullScreen": {"known", "active"}}.
    std::string factsJson() const;

signals:
    void changed();
    // An automatic hold was taken or given back (emitted on this object's thread).
    void holdsChanged();

private:
    OpenMedia openMedia_;
    OpenFullScreen openFullScreen_;
    bool fullScreenKnown_ = false;
    std::unique_ptr<DBusMediaWatch> media_;
    std::unique_ptr<X11FullScreenWatch> fullScreen_;
};

// Whether the active window's full screen can be known here: on X11, not in a Wayland session
// (whose own windows an X connection never sees).
bool fullScreenKnowable(const char* waylandDisplay, const char* sessionType);

// The calls `automatic.facts`, `automatic.watch` {media, fullScreen} and `automatic.hold`
// {reason: "media"|"fullScreen", held}, and the host event `automatic-facts`. `automatic.hold`
// waits on the power services: answer it off the GUI thread; a change it makes is told by `watch`'s
// holdsChanged().
void addAutomaticCalls(CallTable& calls, CommandHolds& holds, AutomaticWatch& watch,
                       EventSink& events);

} // namespace kelo
