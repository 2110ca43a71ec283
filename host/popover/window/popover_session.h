#pragma once

#include "core/event_sink.h"
#include "popover/link/link_message.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QWebChannel;

namespace kelo {

class PopoverFacade;
class PopoverWindow;
class WindowFacility;

namespace link {
class ProcessLink;
}

// The popover process's life: the link to the resident, the window with the page, and the
// page's bridge. Messages from the resident become page events once the page has said it
// listens (popover.pageReady); before that the latest state and a pending show wait for it.
// The window's showing and hiding go back to the resident. The event loop ends when the link
// closes.
class PopoverSession final : public QObject, private EventSink {
    Q_OBJECT
public:
    // Takes over the connected link descriptor.
    explicit PopoverSession(int linkDescriptor, QObject* parent = nullptr);
    ~PopoverSession() override;

    bool linked() const;
    PopoverWindow& window() { return *window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitEvent(const std::string& name, const std::string& payloadJson) override;
    void receive(const QByteArray& line);
    void apply(link::StateMessage& message);
    void apply(link::ShowMessage& message);
    void apply(link::HideMessage& message);
    void apply(link::ReplyMessage& message);
    QFuture<QString> forward(const std::string& name, const std::string& argsJson);
    nlohmann::json pageReady();
    void send(const link::FromPopover& message);
    void paintBackground();

    link::ProcessLink* link_;
    PopoverFacade* facade_;
    QWebChannel* channel_;
    PopoverWindow* window_;
    WindowFacility* windowOps_;
    bool pageListens_ = false;
    std::optional<nlohmann::json> state_;
    std::optional<std::string> pendingRoute_;
    std::optional<QRect> icon_;
    std::uint32_t nextCall_ = 1;
    std::map<std::uint32_t, std::shared_ptr<QPromise<QString>>> waiting_;
};

// The page background before the page paints, so a window shown early is not white: the
// state's theme window colour if it names one, else the desktop's window colour. Always opaque.
QColor popoverBackground(const std::optional<nlohmann::json>& state);

// "#RRGGBB" or "#RRGGBBAA" (CSS order) as an opaque colour; nothing for any other text.
std::optional<QColor> opaqueColourFromHex(const std::string& text);

} // namespace kelo
