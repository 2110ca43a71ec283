#include "popover/window/popover_session.h"

#include "core/json_nesting.h"
#include "popover/link/process_link.h"
#include "popover/window/popover_facade.h"
#include "popover/window/popover_window.h"
#include "popover/window/window_facility.h"
#include "popover/window/window_operations.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace kelo {

namespace {
using json = nlohmann::json;
constexpr int kMaxArgumentDepth = 64;

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}
} // namespace

std::optional<QColor> opaqueColourFromHex(const std::string& text) {
    // Qt reads eight hex digits as #AARRGGBB, so it would take the theme's opaque grey
    // "#EFEFEFFF" for a translucent lavender, which the web view then lays over the page.
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9) ||
        !std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    const auto component = [&text](std::size_t index) {
        return std::stoi(text.substr(1 + 2 * index, 2), nullptr, 16);
    };
    // The window has no compositor to blend with: the colour's alpha is left out.
    return QColor(component(0), component(1), component(2));
}

QColor popoverBackground(const std::optional<json>& state) {
    // The page paints its background in the theme's window colour, "#RRGGBBAA" among the
    // controller's theme colours.
    static const json::json_pointer kHex("/theme/colors/windowBackgroundColor/hex");
    if (state && state->is_object() && state->contains(kHex) && state->at(kHex).is_string())
        if (const auto colour = opaqueColourFromHex(state->at(kHex).get<std::string>()))
            return *colour;
    return QApplication::palette().color(QPalette::Window);
}

PopoverSession::PopoverSession(int linkDescriptor, QObject* parent)
    : QObject(parent), link_(new link::ProcessLink(linkDescriptor, this)),
      facade_(new PopoverFacade(this)), channel_(new QWebChannel(this)),
      window_(new PopoverWindow(createUiProfile(this), channel_)),
      windowOps_(new WindowFacility(
          *window_, [this] { return icon_; }, *this, this)) {
    connect(link_, &link::ProcessLink::lineReceived, this, &PopoverSession::receive);
    // Without the resident there is nothing to show: leave.
    connect(link_, &link::ProcessLink::closed, QCoreApplication::instance(),
            &QCoreApplication::quit, Qt::QueuedConnection);

    addWindowOperations(facade_->local(), *windowOps_);
    facade_->local().add("popover.pageReady", [this](const CallArguments&) { return pageReady(); });
    facade_->setForwarder(
        [this](const std::string& name, const std::string& args) { return forward(name, args); });
    facade_->setCallerCheck([window = window_] { return window->showsUi(); });
    channel_->registerObject(QStringLiteral("kelo"), facade_);

    // A new renderer loads the page afresh; it says again when it listens.
    connect(window_->view()->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { pageListens_ = false; });
    window_->installEventFilter(this);
    paintBackground();
    window_->loadUi();
}

PopoverSession::~PopoverSession() {
    window_->removeEventFilter(this);
    delete window_;
}

bool PopoverSession::linked() const {
    return link_->isOpen();
}

bool PopoverSession::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            send(link::ShownMessage{});
        else if (event->type() == QEvent::Hide)
            send(link::HiddenMessage{});
    }
    return QObject::eventFilter(watched, event);
}

void PopoverSession::emitEvent(const std::string& name, const std::string& payloadJson) {
    if (pageListens_)
        emit facade_->hostEvent(QString::fromStdString(name), QString::fromStdString(payloadJson));
}

void PopoverSession::receive(const QByteArray& line) {
    auto parsed = link::parseToPopover(std::string_view(line.constData(), line.size()));
    if (const auto* error = std::get_if<link::LinkError>(&parsed)) {
        std::fprintf(stderr, "kelo-popover: dropped a message from kelo: %s\n", error->why.c_str());
        return;
    }
    std::visit([this](auto& message) { apply(message); }, std::get<link::ToPopover>(parsed));
}

void PopoverSession::apply(link::StateMessage& message) {
    state_ = std::move(message.state);
    paintBackground();
    emitEvent("controller-state", dump(*state_));
}

void PopoverSession::apply(link::ShowMessage& message) {
    icon_.reset();
    if (message.icon)
        icon_ = QRect(message.icon->x, message.icon->y, message.icon->width, message.icon->height);
    if (pageListens_)
        emitEvent("popover-show", dump(json{{"route", message.route}}));
    else
        pendingRoute_ = message.route;
    // On screen already: the page changes within it. Said at once, so that the resident knows
    // every show reached a living popover.
    if (window_->isVisible())
        send(link::ShownMessage{});
}

void PopoverSession::apply(link::HideMessage&) {
    pendingRoute_.reset();
    windowOps_->hide();
}

void PopoverSession::apply(link::ReplyMessage& message) {
    const auto it = waiting_.find(message.id);
    if (it == waiting_.end())
        return;
    const std::shared_ptr<QPromise<QString>> promise = it->second;
    waiting_.erase(it);
    promise->addResult(PopoverFacade::envelope(message.ok, dump(message.value)));
    promise->finish();
}

json PopoverSession::pageReady() {
    pageListens_ = true;
    json answer{{"state", state_ ? *state_ : json(nullptr)},
                {"route", pendingRoute_ ? json(*pendingRoute_) : json(nullptr)}};
    pendingRoute_.reset();
    return answer;
}

QFuture<QString> PopoverSession::forward(const std::string& name, const std::string& argsJson) {
    const auto reject = [&name](const std::string& why) {
        const Answer answer = Answer::rejectText(name + ": " + why);
        return QtFuture::makeReadyFuture(PopoverFacade::envelope(answer.ok, answer.json));
    };
    json args = argsJson.empty() ? json::object() : json::parse(argsJson, nullptr, false);
    if (!jsonNestingWithin(argsJson, kMaxArgumentDepth) || args.is_discarded() || !args.is_object())
        return reject("the arguments are not a JSON object");
    if (!link_->isOpen())
        return reject("Kelo is not reachable");
    const std::uint32_t id = nextCall_++;
    const std::string line = link::encode(link::FromPopover(link::CallMessage{id, name, args}));
    if (line.size() > link::kMaxMessageBytes)
        return reject("the arguments are larger than 1 MiB");
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    waiting_[id] = promise;
    link_->send(line);
    return promise->future();
}

void PopoverSession::send(const link::FromPopover& message) {
    link_->send(link::encode(message));
}

void PopoverSession::paintBackground() {
    // Until the page's first frame the view shows this colour; matching the page's own
    // background keeps a window shown early from flashing white.
    const QColor colour = popoverBackground(state_);
    window_->view()->page()->setBackgroundColor(colour);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, colour);
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);
}

} // namespace kelo
