/*
 * Puts the application on the bus under its id and turns Activate and Open calls into the
 * onActivate handler. The constructor adds the adaptors, then registers the object, then claims
 * the name; registered_ records that all of it worked. The static requestActivation() is the other
 * end: it asks whichever process owns the name to show itself.
 */
#include "control/dbus_activation.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <utility>

namespace kelo {

namespace {
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
} // namespace

// For example, "com.example.my-app" becomes "/com/example/my_app"; a hyphen is not allowed in an
// object path.
QString DBusActivation::objectPath(const QString& applicationId) {
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

DBusActivation::DBusActivation(QDBusConnection bus, const QString& applicationId,
                               Handler onActivate, QObject* parent,
                               const AddInterfaces& addInterfaces)
    : QObject(parent), bus_(std::move(bus)), applicationId_(applicationId),
      onActivate_(std::move(onActivate)) {
    if (!bus_.isConnected())
        return;
    // Owned by this object as its Qt parent.
    new ApplicationAdaptor(this);
    if (addInterfaces)
        addInterfaces(*this);
    if (!bus_.registerObject(objectPath(applicationId_), this))
        return;
    // The name comes last, so whoever finds it also finds the object behind it. If it cannot be
    // claimed, the object is taken back.
    if (!bus_.registerService(applicationId_)) {
        bus_.unregisterObject(objectPath(applicationId_));
        return;
    }
    registered_ = true;
}

DBusActivation::~DBusActivation() {
    // After a failed start there is nothing left to undo.
    if (!registered_)
        return;
    bus_.unregisterObject(objectPath(applicationId_));
    bus_.unregisterService(applicationId_);
}

bool DBusActivation::requestActivation(QDBusConnection bus, const QString& applicationId,
                                       int timeoutMs) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(applicationId, objectPath(applicationId),
                                       kApplicationInterface, QStringLiteral("Activate"));
    call << QVariantMap();
    // Never start a service for this: only a running Kelo should answer.
    call.setAutoStartService(false);
    // Blocks the calling thread for up to timeoutMs. An error, such as no owner for the name, or a
    // timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DBusActivation::activate() const {
    if (onActivate_)
        onActivate_();
}

ApplicationAdaptor::ApplicationAdaptor(DBusActivation* owner)
    : QDBusAbstractAdaptor(owner), owner_(owner) {}

void ApplicationAdaptor::Activate(const QVariantMap& platformData) {
    (void)platformData;
    owner_->activate();
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap& platformData) {
    // Kelo opens no documents; being asked to is a request to show itself.
    (void)uris;
    Activate(platformData);
}

void ApplicationAdaptor::ActivateAction(const QString& action, const QVariantList& parameter,
                                        const QVariantMap& platformData) {
    // No actions are offered.
    (void)action;
    (void)parameter;
    (void)platformData;
}

} // namespace kelo
