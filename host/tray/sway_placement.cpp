/*
 * Works out where a window belongs beside the tray on sway, then has sway move it there.
 * swayPlaceByTray reads the layout tree once and turns it into a point; placeOnSway sends the move
 * command for such a point and repeats it until a reply reports success, the window is no longer
 * wanted or the attempts run out. Requests run synchronously on the calling thread, and only the
 * pauses between attempts go through the event loop.
 */
#include "tray/sway_placement.h"

#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <unistd.h>

namespace kelo {

namespace {
// 20 attempts have 19 pauses of 50 ms between them, so about 950 ms plus the time of the requests.
constexpr int kAttempts = 20;
constexpr int kRetryMs = 50;

void attempt(QObject* context, const std::string& titlePattern, QPoint place,
             std::function<bool()> stillWanted, int attemptsLeft) {
    // Asked again before each request, so a retry stops once the window is gone.
    if (!stillWanted())
        return;
    const std::optional<std::string> reply =
        sway::request(sway::Message::RunCommand,
                      sway::placeCommand(::getpid(), titlePattern, place.x(), place.y()));
    if ((reply && sway::succeeded(*reply)) || attemptsLeft <= 1)
        return;
    // With `context` as receiver, its destruction cancels a pending retry, and `stillWanted` is
    // not called after that.
    QTimer::singleShot(kRetryMs, context,
                       [context, titlePattern, place, stillWanted = std::move(stillWanted),
                        attemptsLeft]() mutable {
                           attempt(context, titlePattern, place, std::move(stillWanted),
                                   attemptsLeft - 1);
                       });
}
} // namespace

std::optional<QPoint> swayPlaceByTray(const QSize& size, const Rect& fallbackIcon) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return std::nullopt;
    const std::optional<std::string> tree = sway::request(sway::Message::GetTree, {});
    const std::optional<sway::OutputAreas> areas = tree ? sway::focusedOutput(*tree) : std::nullopt;
    if (!areas)
        return std::nullopt;
    const Rect placed = popoverRect(sway::trayArea(*areas).value_or(fallbackIcon), size.width(),
                                    size.height(), areas->output, areas->usable);
    return QPoint(placed.left, placed.top);
}

void placeOnSway(QObject* context, const std::string& titlePattern, QPoint place,
                 std::function<bool()> stillWanted) {
    attempt(context, titlePattern, place, std::move(stillWanted), kAttempts);
}

} // namespace kelo
