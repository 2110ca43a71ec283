#pragma once

#include "popover/link/link_message.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QProcess;

namespace kelo {

namespace link {
class ProcessLink;
}

// The resident's side of the popover process: starts it when needed, talks to it over an
// inherited socket pair, and ends it after it has been hidden for a while. A popover that
// crashes, closes the link or does not show within the show answer time is forgotten (and
// killed); the next show starts a new one. Nothing here waits on the popover.
// Where the resident in `folder` finds kelo-popover: beside itself in a build tree, else in the
// private helper folder of an installed Kelo (libexec/kelo beside bin/), where people do not
// run it as a command.
QString popoverProgramFor(const QString& folder);

class PopoverProcess final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString program;
        QStringList arguments; // before "--link-fd N"
        std::chrono::milliseconds keepAlive{45000};
        std::chrono::milliseconds showAnswer{10000};
        std::chrono::milliseconds exitGrace{3000};

        // The popover program of the resident in `folder` (see popoverProgramFor), the
        // keep-alive from KELO_POPOVER_KEEP_ALIVE_MS when that holds a whole number of
        // milliseconds.
        static Settings forResidentIn(const QString& folder);
    };
    // A call of the popover's page for the resident; answer it with answer(generation, id, ...).
    using CallHandler = std::function<void(std::uint64_t generation, std::uint32_t id,
                                           const std::string& name, const nlohmann::json& args)>;

    explicit PopoverProcess(Settings settings, QObject* parent = nullptr);
    ~PopoverProcess() override;

    void setCallHandler(CallHandler handler) { onCall_ = std::move(handler); }

    // Starts the popover ahead of a likely show (the tray menu is opening); it ends after the
    // keep-alive unless shown.
    void prestart();
    // Starts the popover if needed and asks it to show the page at the route, beside the icon
    // (at the pointer when none).
    void show(const std::string& route, std::optional<link::IconRect> icon);
    void hide();
    // The controller's latest state; handed to every popover from its start.
    void setState(nlohmann::json state);
    // Answers a call of the popover started as `generation`; dropped if that one is gone.
    void answer(std::uint64_t generation, std::uint32_t id, bool ok, nlohmann::json value);

    bool running() const { return process_ != nullptr; }
    // Counts starts; the popover running now (0 before the first start).
    std::uint64_t generation() const { return generation_; }
    qint64 processId() const;

signals:
    void shown();
    void hidden();
    // The popover of this generation is gone or being ended; its calls can no longer be
    // answered.
    void ended(quint64 generation);

private:
    bool start();
    void send(const link::ToPopover& message);
    void receive(const QByteArray& line);
    void processGone(QProcess* process);
    // Lets go of the running popover: closes the link and kills the process unless it has
    // left within `grace`.
    void forget(std::chrono::milliseconds grace);
    // The process died or dropped its link: forgotten, and a show it left unanswered goes to a
    // new one (once in a row).
    void lost(std::chrono::milliseconds grace);

    Settings settings_;
    CallHandler onCall_;
    QProcess* process_ = nullptr;
    QPointer<link::ProcessLink> link_;
    std::uint64_t generation_ = 0;
    bool visible_ = false;
    std::optional<nlohmann::json> state_;
    // The show sent and not yet answered: a popover that dies before answering it is started
    // again once with it, so the person's click is not lost.
    std::optional<link::ShowMessage> pendingShow_;
    bool pendingShowRetried_ = false;
    // Whether the current process got as far as running the program.
    bool ran_ = false;
    QTimer keepAlive_;
    QTimer showAnswer_;
};

} // namespace kelo
