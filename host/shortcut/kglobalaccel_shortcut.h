#pragma once

#include "shortcut/global_shortcut.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class QDBusMessage;

namespace kelo {

// The shortcut through KDE's global accelerator service (org.kde.kglobalaccel on the session
// bus): one action of Kelo's own component, its key set without the service's saved one, the
// presses from the component's `globalShortcutPressed`. Keys another component holds are
// refused. Every call is asynchronous.
class KGlobalAccelShortcut final : public QObject, public GlobalShortcut {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.kde.kglobalaccel";

    KGlobalAccelShortcut(QDBusConnection bus, const QString& component,
                         const QString& componentName, const QString& actionName,
                         QObject* parent = nullptr);
    ~KGlobalAccelShortcut() override;

    void set(const std::optional<KeyChord>& chord) override;
    void setListeners(Pressed pressed, OutcomeListener outcome) override;
    std::string means() const override { return "kglobalaccel"; }

    // Whether the service runs on `bus`.
    static bool present(const QDBusConnection& bus);

    // The component's object path, as the service names it.
    static QString componentPath(const QString& component);

    static constexpr int kCallTimeoutMs = 5000;

private slots:
    void shortcutPressed(const QDBusMessage& message);

private:
    void report(quint64 generation, const ShortcutOutcome& outcome);
    void assign(quint64 generation, int key);

    QDBusConnection bus_;
    QStringList actionId_;
    bool registered_ = false;
    // Answers to a request that a later `set` replaced are stale.
    quint64 generation_ = 0;
    Pressed pressed_;
    OutcomeListener outcome_;
};

} // namespace kelo
