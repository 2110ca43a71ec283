/*
 * Owns the two watches behind the automatic rules, puts what they see into one JSON text of facts,
 * and registers the calls that read the facts, start or end the watches and take the holds. A
 * change in either watch passes through changed() to the host event, which carries fresh facts.
 * Holds go another way: the answer to the call names them, and holdsChanged() is queued to the
 * watch's thread.
 */
#include "automatic/automatic_watch.h"

#include "automatic/automatic_holds.h"
#include "calls/call_table.h"
#include "core/event_sink.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace kelo {

AutomaticWatch::AutomaticWatch(OpenMedia openMedia, OpenFullScreen openFullScreen, QObject* parent)
    : QObject(parent), openMedia_(std::move(openMedia)), openFullScreen_(std::move(openFullScreen)),
      fullScreenKnown_(bool(openFullScreen_)) {}

AutomaticWatch::~AutomaticWatch() = default;

void AutomaticWatch::watch(bool media, bool fullScreen) {
    bool changedNow = false;
    // A media watch just opened knows no player until the bus answers, so starting it is no news
    // yet; its own changed() tells later. If opening gives null, media_ stays empty and the next
    // call that asks for media tries again.
    if (media && !media_ && openMedia_) {
        media_ = openMedia_();
        if (media_)
            connect(media_.get(), &DBusMediaWatch::changed, this, &AutomaticWatch::changed);
    } else if (!media && media_) {
        media_.reset();
        changedNow = true;
    }
    if (fullScreen && !fullScreen_ && fullScreenKnown_) {
        fullScreen_ = openFullScreen_();
        if (fullScreen_) {
            connect(fullScreen_.get(), &X11FullScreenWatch::changed, this,
                    &AutomaticWatch::changed);
        } else {
            // No display to watch after all: the row goes, as where it cannot be known.
            fullScreenKnown_ = false;
        }
        // Told in both cases: the new watch may already see a full-screen window, or "known" has
        // just turned false.
        changedNow = true;
    } else if (!fullScreen && fullScreen_) {
        fullScreen_.reset();
        changedNow = true;
    }
    if (changedNow)
        emit changed();
}

std::string AutomaticWatch::factsJson() const {
    const MediaSummary media = media_ ? media_->summary() : MediaSummary{};
    return nlohmann::json{
        {"media", {{"playing", media.playing}, {"players", media.players}, {"more", media.more}}},
        {"fullScreen",
         {{"known", fullScreenKnown_}, {"active", fullScreen_ && fullScreen_->fullScreen()}}}}
        .dump();
}

bool fullScreenKnowable(const char* waylandDisplay, const char* sessionType) {
    // A non-empty display name decides whatever the session type says: "wayland-0" with "x11"
    // gives false, null with "x11" gives true, and so does null with null.
    if (waylandDisplay && *waylandDisplay)
        return false;
    return !(sessionType && std::strcmp(sessionType, "wayland") == 0);
}

void addAutomaticCalls(CallTable& calls, CommandHolds& holds, AutomaticWatch& watch,
                       EventSink& events) {
    calls.add("automatic.facts",
              [&watch](const CallArguments&) { return nlohmann::json::parse(watch.factsJson()); });
    calls.add("automatic.watch", [&watch](const CallArguments& a) {
        watch.watch(a.requiredBool("media"), a.requiredBool("fullScreen"));
        return nlohmann::json(nullptr);
    });
    calls.add("automatic.hold", [&holds, &watch](const CallArguments& a) {
        const std::string text = a.requiredString("reason");
        const auto reason = automaticReasonFrom(text);
        if (!reason)
            a.fail("reason", "expected \"media\" or \"fullScreen\"");
        const bool held = a.requiredBool("held");
        // The names before and after are compared, so a request that changes nothing sends no
        // holdsChanged().
        const std::vector<std::string> before = automaticHoldNames(holds);
        const auto refusal = setAutomaticHold(holds, *reason, held);
        std::vector<std::string> after = automaticHoldNames(holds);
        if (after != before)
            QMetaObject::invokeMethod(
                &watch, [&watch] { emit watch.holdsChanged(); }, Qt::QueuedConnection);
        // Thrown after the comparison, so a change in the list is still announced when the request
        // is refused.
        if (refusal)
            throw OperationError("the power services refused to keep the computer awake (" +
                                 toJson(*refusal) + ")");
        return nlohmann::json{{"holds", std::move(after)}};
    });
    QObject::connect(&watch, &AutomaticWatch::changed, &watch,
                     [&events, &watch] { events.emitEvent("automatic-facts", watch.factsJson()); });
}

} // namespace kelo
