#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace kelo {

// A D-Bus error a call to the running Kelo answered with.
struct ControlError {
    QString name;
    QString message;
};

// The caller's side of the running Kelo's control interface (app.kelo.Kelo1 under the name
// app.kelo.Kelo on the session bus). Calls block; none may come from the bus's own thread.
class KeloControlClient {
public:
    static constexpr const char* kService = "app.kelo.Kelo";
    static constexpr const char* kPath = "/app/kelo/Kelo";
    static constexpr const char* kInterface = "app.kelo.Kelo1";
    static constexpr const char* kAppsWatched = "app.kelo.Kelo1.Error.AppsWatched";
    static constexpr const char* kStartFailed = "app.kelo.Kelo1.Error.StartFailed";
    static constexpr const char* kNotReady = "app.kelo.Kelo1.Error.NotReady";
    static constexpr const char* kBusy = "app.kelo.Kelo1.Error.Busy";
    // Kelo answers NotReady itself after 10 s; this only guards against a hung process.
    static constexpr int kCallTimeoutMs = 25000;

    explicit KeloControlClient(QDBusConnection bus);

    bool connected() const { return bus_.isConnected(); }
    // Whether a Kelo owns its name on the bus.
    bool keloRunning() const;

    std::optional<ControlError> start(quint32 seconds, const QVariantMap& options) const;
    std::optional<ControlError> stop() const;
    // Tells the running Kelo that this process keeps the computer awake itself for the command
    // `name` (a bound start with "own_hold"), without waiting for the answer: Kelo lists the
    // command while this connection stays on the bus.
    void announceBound(const QString& name, bool display) const;
    std::variant<QVariantMap, ControlError> status() const;

    // The error names of a Kelo that has no control interface (yet).
    static bool isMissingInterface(const ControlError& error);

private:
    QDBusConnection bus_;
};

} // namespace kelo
