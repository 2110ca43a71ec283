#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QVariantMap>

#include <functional>

namespace kelo {

// The running Kelo's answer to a later start: the freedesktop application interface
// (org.freedesktop.Application) under the application's own bus name and object path.
class DBusActivation final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    // Adds further interfaces (adaptors) to the exported object before it is registered.
    using AddInterfaces = std::function<void(QObject& object)>;

    // Registers the name and object on the bus; false (and nothing registered) when the name is
    // taken or the bus cannot be reached.
    DBusActivation(QDBusConnection bus, const QString& applicationId, Handler onActivate,
                   QObject* parent = nullptr, const AddInterfaces& addInterfaces = {});
    ~DBusActivation() override;

    bool registered() const { return registered_; }

    // The object path the freedesktop rules give an application identifier: /app/kelo/Kelo.
    static QString objectPath(const QString& applicationId);

    // Asks the Kelo that owns the name to show itself. Waits at most `timeoutMs`; false when
    // nobody answered.
    static bool requestActivation(QDBusConnection bus, const QString& applicationId, int timeoutMs);

    void activate() const;

private:
    QDBusConnection bus_;
    QString applicationId_;
    Handler onActivate_;
    bool registered_ = false;
};

class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(DBusActivation* owner);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& action, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    DBusActivation* owner_;
};

} // namespace kelo
