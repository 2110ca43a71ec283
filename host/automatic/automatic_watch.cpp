#include "automatic/automatic_watch.h"

#include "automatic/automatic_holds.h"
#include "calls/call_table.h"
#include "core/event_sink.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace kelo {

AutomaticWatch::AutomaticWatch(std::unique_ptr<DBusMediaWatch> media,
                               std::unique_ptr<X11FullScreenWatch> fullScreen, QObject* parent)
    : QObject(parent), media_(std::move(media)), fullScreen_(std::move(fullScreen)) {
    if (media_)
        connect(media_.get(), &DBusMediaWatch::changed, this, &AutomaticWatch::changed);
    if (fullScreen_)
        connect(fullScreen_.get(), &X11FullScreenWatch::changed, this, &AutomaticWatch::changed);
}

AutomaticWatch::~AutomaticWatch() = default;

std::string AutomaticWatch::factsJson() const {
    const MediaSummary media = media_ ? media_->summary() : MediaSummary{};
    return nlohmann::json{
        {"media", {{"playing", media.playing}, {"players", media.players}, {"more", media.more}}},
        {"fullScreen",
         {{"known", fullScreen_ != nullptr}, {"active", fullScreen_ && fullScreen_->fullScreen()}}}}
        .dump();
}

bool fullScreenKnowable(const char* waylandDisplay, const char* sessionType) {
    if (waylandDisplay && *waylandDisplay)
        return false;
    return !(sessionType && std::strcmp(sessionType, "wayland") == 0);
}

void addAutomaticCalls(CallTable& calls, CommandHolds& holds, AutomaticWatch& watch,
                       EventSink& events) {
    calls.add("automatic.facts",
              [&watch](const CallArguments&) { return nlohmann::json::parse(watch.factsJson()); });
    calls.add("automatic.hold", [&holds, &watch](const CallArguments& a) {
        const std::string text = a.requiredString("reason");
        const auto reason = automaticReasonFrom(text);
        if (!reason)
            a.fail("reason", "expected \"media\" or \"fullScreen\"");
        const bool held = a.requiredBool("held");
        const std::vector<std::string> before = automaticHoldNames(holds);
        const auto refusal = setAutomaticHold(holds, *reason, held);
        std::vector<std::string> after = automaticHoldNames(holds);
        if (after != before)
            QMetaObject::invokeMethod(
                &watch, [&watch] { emit watch.holdsChanged(); }, Qt::QueuedConnection);
        if (refusal)
            throw OperationError("the power services refused to keep the computer awake (" +
                                 toJson(*refusal) + ")");
        return nlohmann::json{{"holds", std::move(after)}};
    });
    QObject::connect(&watch, &AutomaticWatch::changed, &watch,
                     [&events, &watch] { events.emitEvent("automatic-facts", watch.factsJson()); });
}

} // namespace kelo
