/*
 * Holds one global shortcut by grabbing its key on the root window of the first screen. set()
 * drops the old grabs, grab() turns the chord into key codes and modifier masks with the help of
 * keycodesFor(), and the result goes to the outcome listener. Later a socket notifier leads to
 * readEvents(), which calls the pressed listener for a key press and runs set() again when the
 * keyboard mapping changes. chord_ holds what is wanted and grabbed_ what the server granted, so
 * the two differ after a refusal. An outcome that finds no listener is dropped, so setListeners()
 * comes before set().
 */
#include "shortcut/x11_key_grab.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace kelo {

namespace {
constexpr std::uint32_t kNumLock = 0xff7f;
constexpr std::array<std::uint32_t, 2> kAltKeys = {0xffe9, 0xffea};
// Super only: Meta_L usually sits with Alt on Mod1.
constexpr std::array<std::uint32_t, 2> kSuperKeys = {0xffeb, 0xffec};
constexpr std::uint8_t kBadAccess = 10;

// libxcb hands out replies, events and errors as malloc memory that the caller owns, so they go to
// free() and not to delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// keycodesFor() lowers the keyboard's symbols before it compares, so a key that lists 'A' (0x41)
// matches 0x61. The keysym looked for is not lowered and has to come in lower case.
std::uint32_t lowerCase(std::uint32_t keysym) {
    return keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym;
}
} // namespace

// When the connection fails, connection_ and notifier_ stay null and the object can still be
// called: grab() answers Unavailable with Unsupported, and ungrab() and readEvents() return at
// once.
X11KeyGrab::X11KeyGrab(const std::string& displayName, QObject* parent) : QObject(parent) {
    connection_ = xcb_connect(displayName.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    notifier_ =
        new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11KeyGrab::readEvents);
}

X11KeyGrab::~X11KeyGrab() {
    if (connection_)
        xcb_disconnect(connection_);
}

void X11KeyGrab::setListeners(Pressed pressed, OutcomeListener outcome) {
    pressed_ = std::move(pressed);
    outcome_ = std::move(outcome);
}

void X11KeyGrab::set(const std::optional<KeyChord>& chord) {
    chord_ = chord;
    ungrab();
    if (!chord) {
        report({});
        return;
    }
    report(grab(*chord));
    // The replies above may have brought events along, which the socket no longer announces.
    QMetaObject::invokeMethod(this, &X11KeyGrab::readEvents, Qt::QueuedConnection);
}

void X11KeyGrab::report(const ShortcutOutcome& outcome) {
    if (outcome_)
        outcome_(outcome);
}

// Returns the key codes that type keysym and fills masks on the way. An empty result means that no
// key has it or that the server gave no reply; then masks stay zero in the second case.
std::vector<std::uint8_t> X11KeyGrab::keycodesFor(std::uint32_t keysym, Masks& masks) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const std::uint8_t first = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    std::vector<std::uint8_t> found;
    if (!mapping || !modifiers)
        return found;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // The symbols lie in one flat table, perCode for each key code: with first 8 and perCode 7,
    // code 38 starts at index 210. The first two entries, plain and shifted, are tested. Unused
    // modifier slots hold code 0, which the range check turns away before it could index in front
    // of the table.
    const auto symsOf = [&](std::uint8_t code, auto&& test) {
        if (code < first || code - first >= count)
            return false;
        for (int level = 0; level < perCode && level < 2; ++level)
            if (test(syms[(code - first) * perCode + level]))
                return true;
        return false;
    };
    for (int code = first; code < first + count; ++code)
        if (symsOf(static_cast<std::uint8_t>(code),
                   [keysym](xcb_keysym_t sym) { return lowerCase(sym) == keysym; }))
            found.push_back(static_cast<std::uint8_t>(code));

    // Which of Mod1 to Mod5 Alt, Super and Num Lock are on this keyboard.
    const xcb_keycode_t* modCodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    const auto holds = [](const auto& keys) {
        return [&keys](xcb_keysym_t sym) {
            for (const std::uint32_t key : keys)
                if (sym == key)
                    return true;
            return false;
        };
    };
    const std::array<std::uint32_t, 1> numLock = {kNumLock};
    // Rows 0 to 2 of the modifier table are Shift, Lock and Control. Row 3 is Mod1 with mask 1 <<
    // 3 = 8, row 6 is Mod4 with mask 64. The first row that holds a key wins.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto mask = static_cast<std::uint16_t>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const std::uint8_t code = modCodes[modifier * perModifier + i];
            if (!masks.numLock && symsOf(code, holds(numLock)))
                masks.numLock = mask;
            if (!masks.alt && symsOf(code, holds(kAltKeys)))
                masks.alt = mask;
            if (!masks.super && symsOf(code, holds(kSuperKeys)))
                masks.super = mask;
        }
    }
    // Alt and Super fall back to their usual places. numLock has no fallback: at 0, grab() leaves
    // its variants out.
    if (!masks.alt)
        masks.alt = XCB_MOD_MASK_1;
    if (!masks.super)
        masks.super = XCB_MOD_MASK_4;
    return found;
}

ShortcutOutcome X11KeyGrab::grab(const KeyChord& chord) {
    using State = ShortcutOutcome::State;
    using Reason = ShortcutOutcome::Reason;
    if (!connection_ || xcb_connection_has_error(connection_))
        return {State::Unavailable, Reason::Unsupported};
    const std::optional<std::uint32_t> keysym = x11Keysym(chord.key);
    Masks masks;
    const std::vector<std::uint8_t> codes =
        keysym ? keycodesFor(*keysym, masks) : std::vector<std::uint8_t>{};
    if (codes.empty())
        return {State::Unavailable, Reason::NotOnKeyboard};

    std::uint16_t base = 0;
    if (chord.modifiers & KeyChord::Shift)
        base |= XCB_MOD_MASK_SHIFT;
    if (chord.modifiers & KeyChord::Ctrl)
        base |= XCB_MOD_MASK_CONTROL;
    if (chord.modifiers & KeyChord::Alt)
        base |= masks.alt;
    if (chord.modifiers & KeyChord::Meta)
        base |= masks.super;
    // The grab matches the modifiers exactly: with Caps Lock or Num Lock on, it is another one.
    std::vector<std::uint16_t> variants = {base,
                                           static_cast<std::uint16_t>(base | XCB_MOD_MASK_LOCK)};
    if (masks.numLock) {
        variants.push_back(base | masks.numLock);
        variants.push_back(base | masks.numLock | XCB_MOD_MASK_LOCK);
    }
    // The requests go out first and are checked afterwards, which saves waiting for the server
    // once per grab. Two key codes with four variants make eight requests.
    std::vector<std::pair<xcb_void_cookie_t, std::pair<std::uint8_t, std::uint16_t>>> asked;
    for (const std::uint8_t code : codes)
        for (const std::uint16_t mods : variants)
            asked.push_back({xcb_grab_key_checked(connection_, 1, root_, mods, code,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                             {code, mods}});
    bool taken = false;
    bool failed = false;
    for (const auto& [cookie, grab] : asked) {
        Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        if (!error)
            grabbed_.push_back(grab);
        else if (error->error_code == kBadAccess)
            taken = true;
        else
            failed = true;
    }
    // One refusal undoes the rest, so the shortcut is not left working in some lock states and
    // dead in others. ungrab() releases what the loop above recorded as granted. Taken outranks
    // Refused when both occurred.
    if (taken || failed) {
        ungrab();
        return {State::Unavailable, taken ? Reason::Taken : Reason::Refused};
    }
    return {State::Registered, Reason::None};
}

void X11KeyGrab::ungrab() {
    if (!connection_)
        return;
    if (grabbed_.empty())
        return;
    for (const auto& [code, mods] : grabbed_)
        xcb_ungrab_key(connection_, code, root_, mods);
    grabbed_.clear();
    // A round trip: once this returns, the keys are free for whoever asks next.
    Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void X11KeyGrab::readEvents() {
    if (!connection_)
        return;
    bool remap = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        Reply<xcb_generic_event_t> event(raw);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            // A release of code 38 at time 5000 followed by a press of code 38 at 5000 is a
            // repeat; a press at 5090 counts.
            const bool repeat =
                press->time == lastReleaseTime_ && press->detail == lastReleaseCode_;
            if (!repeat && pressed_)
                pressed_();
            break;
        }
        case XCB_KEY_RELEASE: {
            const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event.get());
            lastReleaseTime_ = release->time;
            lastReleaseCode_ = release->detail;
            break;
        }
        case XCB_MAPPING_NOTIFY:
            // A layout change can bring several of these, so the grab is renewed once, after the
            // queue is empty.
            remap = true;
            break;
        default:
            break;
        }
    }
    // xcb_poll_for_event() returns null both for an empty queue and for a lost connection, so the
    // end of the loop does not tell which. The notifier has to be switched off because a closed
    // socket stays readable and would wake it again and again.
    if (xcb_connection_has_error(connection_)) {
        // The X server went: nothing can be grabbed any more.
        notifier_->setEnabled(false);
        grabbed_.clear();
        if (chord_)
            report({ShortcutOutcome::State::Unavailable, ShortcutOutcome::Reason::Unsupported});
        return;
    }
    // Another keyboard layout may type the key with other key codes.
    if (remap && chord_)
        set(chord_);
}

} // namespace kelo
