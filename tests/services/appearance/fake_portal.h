#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

namespace kelo::testing {

// The desktop portal's Settings interface, reduced to the appearance colour scheme.
class FakePortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    FakePortal(QDBusConnection bus, unsigned scheme);

    // Changes the scheme and announces it as the portal does.
    void setScheme(unsigned scheme);
    int reads() const { return reads_; }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key);

private:
    QDBusConnection bus_;
    unsigned scheme_;
    int reads_ = 0;
};

} // namespace kelo::testing
