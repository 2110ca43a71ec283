#pragma once

#include "shortcut/global_shortcut.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace kelo {

// The shortcut as a key grab on the X11 root window, on a connection of its own: the key with
// its modifiers, also with Caps Lock and Num Lock on, for every key code that types the key.
// A grab another client holds (BadAccess) leaves none of it in place and says so.
class X11KeyGrab final : public QObject, public GlobalShortcut {
    Q_OBJECT
public:
    explicit X11KeyGrab(const std::string& displayName, QObject* parent = nullptr);
    ~X11KeyGrab() override;

    void set(const std::optional<KeyChord>& chord) override;
    void setListeners(Pressed pressed, OutcomeListener outcome) override;
    std::string means() const override { return "x11"; }

private:
    struct Masks {
        std::uint16_t alt = 0, super = 0, numLock = 0;
    };
    ShortcutOutcome grab(const KeyChord& chord);
    void ungrab();
    std::vector<std::uint8_t> keycodesFor(std::uint32_t keysym, Masks& masks);
    void readEvents();
    void report(const ShortcutOutcome& outcome);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::optional<KeyChord> chord_;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> grabbed_;
    // X repeats a held key as a release and a press of the same time: only the first counts.
    std::uint32_t lastReleaseTime_ = 0;
    std::uint8_t lastReleaseCode_ = 0;
    Pressed pressed_;
    OutcomeListener outcome_;
};

} // namespace kelo
