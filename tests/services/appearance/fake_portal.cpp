#include "fake_portal.h"

#include <QDBusMessage>

namespace kelo::testing {

FakePortal::FakePortal(QDBusConnection bus, unsigned scheme) : bus_(bus), scheme_(scheme) {
    bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                        QDBusConnection::ExportAllSlots);
    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void FakePortal::setScheme(unsigned scheme) {
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(scheme));
    bus_.send(signal);
}

QDBusVariant FakePortal::ReadOne(const QString& group, const QString& key) {
    ++reads_;
    if (group != QStringLiteral("org.freedesktop.appearance") ||
        key != QStringLiteral("color-scheme")) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), key);
        return {};
    }
    return QDBusVariant(scheme_);
}

} // namespace kelo::testing
