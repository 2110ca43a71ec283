#include "popover/manager/popover_process.h"

#include "popover/link/process_link.h"
#include "popover/link/socket_pair.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <charconv>
#include <cstdio>

namespace kelo {

namespace {
constexpr const char* kKeepAliveVariable = "KELO_POPOVER_KEEP_ALIVE_MS";
constexpr std::int64_t kLongestKeepAliveMs = 24LL * 60 * 60 * 1000;
// How long the resident's exit waits for the popover to leave after its link closed.
constexpr std::chrono::milliseconds kLeaveAtExit{2000};

std::optional<std::chrono::milliseconds> keepAliveFromEnvironment() {
    const QByteArray text = qgetenv(kKeepAliveVariable);
    if (text.isEmpty())
        return std::nullopt;
    std::int64_t value = -1;
    const auto [end, error] =
        std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (error != std::errc() || end != text.constData() + text.size() || value < 0 ||
        value > kLongestKeepAliveMs) {
        std::fprintf(stderr, "kelo: ignoring %s=%s (expected milliseconds from 0 to a day)\n",
                     kKeepAliveVariable, text.constData());
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}
} // namespace

QString popoverProgramFor(const QString& folder) {
    const QString beside = folder + QStringLiteral("/kelo-popover");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(folder + QStringLiteral("/" KELO_POPOVER_FROM_BINDIR "/kelo-popover"));
}

PopoverProcess::Settings PopoverProcess::Settings::forResidentIn(const QString& folder) {
    Settings settings;
    settings.program = popoverProgramFor(folder);
    if (const auto keepAlive = keepAliveFromEnvironment())
        settings.keepAlive = *keepAlive;
    return settings;
}

PopoverProcess::PopoverProcess(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    keepAlive_.setSingleShot(true);
    keepAlive_.setInterval(settings_.keepAlive);
    connect(&keepAlive_, &QTimer::timeout, this, [this] { forget(settings_.exitGrace); });
    showAnswer_.setSingleShot(true);
    showAnswer_.setInterval(settings_.showAnswer);
    connect(&showAnswer_, &QTimer::timeout, this, [this] {
        std::fprintf(stderr, "kelo: the popover did not show within %lld ms; ending it\n",
                     static_cast<long long>(settings_.showAnswer.count()));
        forget(std::chrono::milliseconds(0));
    });
}

PopoverProcess::~PopoverProcess() {
    // The popover leaves by itself when its link closes, which lets the web engine shut down
    // in order; what is still there a moment later is killed.
    // Nothing said or started on the way out: the link's end is ours now, not news.
    if (link_) {
        link_->disconnect(this);
        link_->close();
    }
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning &&
            !process->waitForFinished(static_cast<int>(kLeaveAtExit.count()))) {
            process->kill();
            process->waitForFinished();
        }
    }
}

qint64 PopoverProcess::processId() const {
    return process_ ? process_->processId() : 0;
}

void PopoverProcess::prestart() {
    if (!process_ && !start())
        return;
    if (!visible_ && !showAnswer_.isActive())
        keepAlive_.start();
}

void PopoverProcess::show(const std::string& route, std::optional<link::IconRect> icon) {
    if (!process_ && !start())
        return;
    keepAlive_.stop();
    send(link::ShowMessage{route, icon});
    // Every show is answered with "shown", also by a popover already on screen.
    pendingShow_ = link::ShowMessage{route, icon};
    if (!showAnswer_.isActive())
        showAnswer_.start();
}

void PopoverProcess::hide() {
    if (!process_)
        return;
    send(link::HideMessage{});
    pendingShow_.reset();
    pendingShowRetried_ = false;
    // Hidden before it ever showed: not hung, just no longer wanted on screen.
    if (!visible_) {
        showAnswer_.stop();
        keepAlive_.start();
    }
}

void PopoverProcess::setState(nlohmann::json state) {
    state_ = std::move(state);
    if (process_)
        send(link::StateMessage{*state_});
}

void PopoverProcess::answer(std::uint64_t generation, std::uint32_t id, bool ok,
                            nlohmann::json value) {
    if (!process_ || generation != generation_)
        return;
    link::ReplyMessage reply{id, ok, std::move(value)};
    if (link::encode(link::ToPopover(reply)).size() > link::kMaxMessageBytes)
        reply = link::ReplyMessage{id, false, "the answer is larger than 1 MiB"};
    send(reply);
}

bool PopoverProcess::start() {
    const auto pair = link::makeSocketPair();
    if (!pair) {
        std::perror("kelo: cannot make the popover's socket pair");
        return false;
    }
    ++generation_;
    visible_ = false;
    link_ = new link::ProcessLink(pair->parent, this);
    connect(link_, &link::ProcessLink::lineReceived, this, &PopoverProcess::receive);
    connect(link_, &link::ProcessLink::closed, this, [this] { lost(settings_.exitGrace); });

    auto* process = new QProcess(this);
    process_ = process;
    process->setProgram(settings_.program);
    process->setArguments(settings_.arguments +
                          QStringList{QStringLiteral("--link-fd"), QString::number(pair->child)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Only the child end crosses exec; it keeps its number.
    process->setChildProcessModifier([fd = pair->child] { link::keepAcrossExec(fd); });
    ran_ = false;
    connect(process, &QProcess::started, this, [this, process] {
        if (process == process_)
            ran_ = true;
    });
    connect(process, &QProcess::finished, this, [this, process] { processGone(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            std::fprintf(stderr, "kelo: cannot start the popover %s: %s\n",
                         qPrintable(process->program()), qPrintable(process->errorString()));
            // Starting again at once would fail the same way; the next show tries.
            if (process == process_)
                forget(std::chrono::milliseconds(0));
            process->deleteLater();
        }
    });
    process->start();
    link::closeDescriptor(pair->child);
    if (process_ != process)
        return false; // failed at once
    if (state_)
        send(link::StateMessage{*state_});
    return true;
}

void PopoverProcess::send(const link::ToPopover& message) {
    if (link_)
        link_->send(link::encode(message));
}

void PopoverProcess::receive(const QByteArray& line) {
    auto parsed = link::parseFromPopover(std::string_view(line.constData(), line.size()));
    if (const auto* error = std::get_if<link::LinkError>(&parsed)) {
        std::fprintf(stderr, "kelo: dropped a message from the popover: %s\n", error->why.c_str());
        return;
    }
    std::visit(
        [this](auto& message) {
            using M = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<M, link::CallMessage>) {
                if (onCall_)
                    onCall_(generation_, message.id, message.name, message.args);
            } else if constexpr (std::is_same_v<M, link::ShownMessage>) {
                visible_ = true;
                pendingShow_.reset();
                pendingShowRetried_ = false;
                showAnswer_.stop();
                keepAlive_.stop();
                emit shown();
            } else {
                visible_ = false;
                showAnswer_.stop();
                keepAlive_.start();
                emit hidden();
            }
        },
        std::get<link::FromPopover>(parsed));
}

void PopoverProcess::processGone(QProcess* process) {
    if (process == process_) {
        if (process->exitStatus() == QProcess::CrashExit || process->exitCode() != 0)
            std::fprintf(stderr, "kelo: the popover ended unexpectedly\n");
        lost(std::chrono::milliseconds(0));
    }
    process->deleteLater();
}

void PopoverProcess::lost(std::chrono::milliseconds grace) {
    std::optional<link::ShowMessage> unanswered = std::exchange(pendingShow_, std::nullopt);
    // A program that never ran would fail the same way again; the next show tries.
    const bool ran = process_ && process_->processId() > 0 && ran_;
    forget(grace);
    if (unanswered && ran && !std::exchange(pendingShowRetried_, true))
        show(unanswered->route, unanswered->icon);
}

void PopoverProcess::forget(std::chrono::milliseconds grace) {
    if (!process_)
        return;
    pendingShow_.reset();
    keepAlive_.stop();
    showAnswer_.stop();
    visible_ = false;
    if (link_) {
        link_->disconnect(this);
        link_->close();
        link_->deleteLater();
        link_ = nullptr;
    }
    QProcess* process = std::exchange(process_, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
    } else if (grace.count() == 0) {
        process->kill();
    } else {
        QTimer::singleShot(grace, process, [process] { process->kill(); });
    }
    emit ended(generation_);
}

} // namespace kelo
