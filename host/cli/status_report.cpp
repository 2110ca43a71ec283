/*
 * Turns one StatusReport into three kinds of output: lines for people, the single line after a
 * start, and JSON. The two text forms pass their sentences through say() with numbers and names as
 * separate values, so each English text stays a fixed catalogue key; the JSON is not translated.
 * The helpers in the unnamed namespace format times and lists and choose the wording about the
 * display. The report itself is only read, but the text depends on the process-wide message
 * language, which has to be set first.
 */
#include "cli/status_report.h"

#include "cli/duration.h"
#include "cli/messages.h"

#include <nlohmann/json.hpp>

namespace kelo::cli {

namespace {
std::string localTime(std::int64_t seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm tm{};
    ::localtime_r(&moment, &tm);
    char text[32];
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // unspecified, so the result is tested before `text` is read.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm) ? text : "";
}
// The time of day alone when it falls on the day of `now`, with the date otherwise.
std::string endTime(std::int64_t seconds, std::time_t now) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm tm{};
    std::tm today{};
    ::localtime_r(&moment, &tm);
    ::localtime_r(&now, &today);
    // The year is compared too, since tm_yday alone would match the same day of another year. With
    // `now` at 23:30, an end one hour later (00:30) has another tm_yday and is shown with its
    // date.
    if (tm.tm_year != today.tm_year || tm.tm_yday != today.tm_yday)
        return localTime(seconds);
    char text[16];
    return std::strftime(text, sizeof text, "%H:%M", &tm) ? text : "";
}
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    // The separator depends on whether `out` has text yet: "a" and "b" give "a, b", and an empty
    // list gives an empty string.
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string displayLine(const StatusReport& status) {
    // heldDisplay has three states: absent (not told), empty (nothing takes the request) and
    // filled. When the display was not asked for, absent and empty both read "may sleep"; when it
    // was, each of the three has its own sentence.
    if (!status.display)
        return status.heldDisplay && !status.heldDisplay->empty()
                   ? say("Display: kept on too ({}: what keeps this desktop awake keeps it on)",
                         {joined(*status.heldDisplay)}) +
                         "\n"
                   : say("Display: may sleep") + "\n";
    if (!status.heldDisplay)
        return say("Display: kept on") + "\n";
    if (status.heldDisplay->empty())
        return say("Display: cannot be kept on here (nothing on this desktop takes the request); "
                   "the computer stays awake") +
               "\n";
    return say("Display: kept on ({})", {joined(*status.heldDisplay)}) + "\n";
}
} // namespace

std::string statusText(const StatusReport& status) {
    if (!status.keloRunning)
        return say("Kelo is not running.") + "\n";
    std::string out;
    if (!status.running) {
        // Without a run, commands take precedence over automatic reasons in this headline; when
        // both exist, both are still listed further down.
        out = say(!status.commands.empty()    ? "Awake: only for commands"
                  : !status.automatic.empty() ? "Awake: automatically"
                                              : "Awake: no") +
              "\n";
    } else if (status.secondsLeft < 0) {
        out = say("Awake: yes, no time limit (since {})", {localTime(status.startedAt)}) + "\n";
    } else {
        // Negative values were handled above, so the cast cannot turn the -1 for "no limit" into a
        // huge number. The end is start plus duration, added in 64 bits: a start at 1000 with
        // duration 600 ends at 1600.
        out = say("Awake: yes, {} left (until {})",
                  {formatDuration(static_cast<std::uint64_t>(status.secondsLeft)),
                   localTime(status.startedAt + status.duration)}) +
              "\n";
    }
    if (status.heldSystem && !status.heldSystem->empty())
        out += say("Held through: {}", {joined(*status.heldSystem)}) + "\n";
    if (status.running)
        out += displayLine(status);
    if (!status.commands.empty()) {
        // Singular and plural are separate catalogue keys, because a translation may change more
        // than one word between them.
        out += say(status.commands.size() == 1 ? "Kept awake by {} command:"
                                               : "Kept awake by {} commands:",
                   {std::to_string(status.commands.size())}) +
               "\n";
        for (const std::string& command : status.commands)
            out += "  " + command + "\n";
    }
    if (!status.automatic.empty())
        out += say("Kept awake automatically: {}", {joined(status.automatic)}) + "\n";
    if (status.watchedApps > 0)
        out +=
            say(status.watchedApps == 1 ? "Watching: {} application" : "Watching: {} applications",
                {std::to_string(status.watchedApps)}) +
            "\n";
    return out;
}

std::string startedText(const StatusReport& status, std::time_t now) {
    // Zero seconds left still counts as a limited run; only a negative value means no limit.
    const bool limited = status.secondsLeft >= 0;
    std::string line;
    if (!limited)
        line =
            say(status.display ? "Keeping the computer and the display awake, with no time limit."
                               : "Keeping the computer awake, with no time limit.");
    else
        line = say(status.display ? "Keeping the computer and the display awake for {}, until {}."
                                  : "Keeping the computer awake for {}, until {}.",
                   {formatDuration(static_cast<std::uint64_t>(status.secondsLeft)),
                    endTime(status.startedAt + status.duration, now)});
    return line + "\n";
}

std::string statusJson(const StatusReport& status) {
    // The ordered variant keeps keys in the order they are inserted, where the plain json type
    // would sort them.
    nlohmann::ordered_json json;
    json["kelo_running"] = status.keloRunning;
    json["running"] = status.running;
    json["started_at"] = status.startedAt;
    json["duration"] = status.duration;
    json["seconds_left"] = status.secondsLeft;
    json["display"] = status.display;
    json["watched_apps"] = status.watchedApps;
    json["commands"] = status.commands;
    json["automatic"] = status.automatic;
    // An absent list leaves its key out, so a reader can tell "not told" from an empty array.
    if (status.heldSystem)
        json["held_system"] = *status.heldSystem;
    if (status.heldDisplay)
        json["held_display"] = *status.heldDisplay;
    return json.dump() + "\n";
}

} // namespace kelo::cli
