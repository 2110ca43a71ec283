/*
 * Stands in for the D-Bus object that Qt registers for a tray icon, so that the icon reports
 * ItemIsMenu as true. install() finds Qt's object on the icon's own connection, takes over its
 * path and keeps a pointer to the adaptor behind it. From then on handleMessage() splits calls
 * between properties() and method(), which read from the adaptor or invoke it, and the adaptor's
 * signals are sent out again through sendSignal(). install() has to run after Qt has registered
 * the icon, else it finds nothing and returns null.
 */
#include "tray/dbus_menu_first_item.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaClassInfo>
#include <QMetaProperty>
#include <QVariantMap>

namespace kelo {

namespace {
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemIsMenu = "ItemIsMenu";
// Qt names each icon's own connection "org.kde.StatusNotifierItem-PID-N", counting N from 1.
constexpr int kMostIconsLookedFor = 32;

const char* classInfo(const QObject& object, const char* name) {
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfClassInfo(name);
    return index < 0 ? nullptr : meta->classInfo(index).value();
}

// An adaptor is a child of the object it describes. It is recognised by the interface name it
// declares, so its C++ class need not be known here.
QObject* itemAdaptor(QObject& item) {
    for (QObject* child : item.children())
        if (auto* adaptor = qobject_cast<QDBusAbstractAdaptor*>(child)) {
            const char* interface = classInfo(*adaptor, "D-Bus Interface");
            if (interface && qstrcmp(interface, kItemInterface) == 0)
                return adaptor;
        }
    return nullptr;
}

// Each of the (x, y) methods, and Scroll(delta, orientation).
bool twoInts(const QVariantList& arguments) {
    return arguments.size() == 2 && arguments[0].typeId() == QMetaType::Int &&
           arguments[1].typeId() == QMetaType::Int;
}
} // namespace

// Counts down, so that the icon with the highest number is taken: if process 4242 has connections
// numbered 1 and 3, the one ending in 4242-3 is found first. Null when no icon is found or when
// its path cannot be taken over.
DBusMenuFirstItem* DBusMenuFirstItem::install(QObject* parent) {
    const QString format = QStringLiteral("org.kde.StatusNotifierItem-%1-%2");
    for (int n = kMostIconsLookedFor; n >= 1; --n) {
        // This constructor looks up a connection by name and opens none; an unknown name gives one
        // that is not connected.
        QDBusConnection connection(format.arg(QCoreApplication::applicationPid()).arg(n));
        if (!connection.isConnected())
            continue;
        QObject* item = connection.objectRegisteredAt(QString::fromLatin1(kItemPath));
        QObject* adaptor = item ? itemAdaptor(*item) : nullptr;
        if (!adaptor)
            continue;
        auto* standIn = new DBusMenuFirstItem(connection, adaptor, parent);
        connection.unregisterObject(QString::fromLatin1(kItemPath));
        if (connection.registerVirtualObject(QString::fromLatin1(kItemPath), standIn))
            return standIn;
        // Qt's item goes back where it was.
        connection.registerObject(QString::fromLatin1(kItemPath), item,
                                  QDBusConnection::ExportAdaptors);
        delete standIn;
        return nullptr;
    }
    return nullptr;
}

DBusMenuFirstItem::DBusMenuFirstItem(QDBusConnection connection, QObject* adaptor, QObject* parent)
    : QDBusVirtualObject(parent), connection_(std::move(connection)), adaptor_(adaptor) {
    relaySignals();
}

// The adaptor is known here just as a QObject, so the connections are made by signature text. Qt
// checks that text at run time: a changed name or parameter gives a warning and a signal that no
// longer arrives, not a build error.
void DBusMenuFirstItem::relaySignals() {
    connect(adaptor_, SIGNAL(NewTitle()), this, SLOT(newTitle()));
    connect(adaptor_, SIGNAL(NewIcon()), this, SLOT(newIcon()));
    connect(adaptor_, SIGNAL(NewAttentionIcon()), this, SLOT(newAttentionIcon()));
    connect(adaptor_, SIGNAL(NewOverlayIcon()), this, SLOT(newOverlayIcon()));
    connect(adaptor_, SIGNAL(NewMenu()), this, SLOT(newMenu()));
    connect(adaptor_, SIGNAL(NewToolTip()), this, SLOT(newToolTip()));
    connect(adaptor_, SIGNAL(NewStatus(QString)), this, SLOT(newStatus(QString)));
}

// Path, interface and connection are those of Qt's item, so listeners that match on them go on
// receiving the signals.
void DBusMenuFirstItem::sendSignal(const char* name, const QVariantList& arguments) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kItemPath),
                                   QString::fromLatin1(kItemInterface), QString::fromLatin1(name));
    signal.setArguments(arguments);
    connection_.send(signal);
}

void DBusMenuFirstItem::newTitle() {
    sendSignal("NewTitle");
}
void DBusMenuFirstItem::newIcon() {
    sendSignal("NewIcon");
}
void DBusMenuFirstItem::newAttentionIcon() {
    sendSignal("NewAttentionIcon");
}
void DBusMenuFirstItem::newOverlayIcon() {
    sendSignal("NewOverlayIcon");
}
void DBusMenuFirstItem::newMenu() {
    sendSignal("NewMenu");
}
void DBusMenuFirstItem::newToolTip() {
    sendSignal("NewToolTip");
}
void DBusMenuFirstItem::newStatus(const QString& status) {
    sendSignal("NewStatus", {status});
}

// The adaptor's own XML comes first, so callers still see what it declares. Without an adaptor
// just the Properties interface is left. Set is not listed, and properties() refuses it.
QString DBusMenuFirstItem::introspect(const QString&) const {
    const char* item = adaptor_ ? classInfo(*adaptor_, "D-Bus Introspection") : nullptr;
    return QString::fromLatin1(item ? item : "") +
           QStringLiteral("  <interface name=\"org.freedesktop.DBus.Properties\">\n"
                          "    <method name=\"Get\"><arg direction=\"in\" type=\"s\"/>"
                          "<arg direction=\"in\" type=\"s\"/><arg direction=\"out\" "
                          "type=\"v\"/></method>\n"
                          "    <method name=\"GetAll\"><arg direction=\"in\" type=\"s\"/>"
                          "<arg direction=\"out\" type=\"a{sv}\"/></method>\n"
                          "  </interface>\n");
}

// True tells Qt that the call was dealt with, so a reply is sent before each return of true. False
// leaves the message to Qt.
bool DBusMenuFirstItem::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (!adaptor_) {
        connection_.send(message.createErrorReply(QDBusError::UnknownObject,
                                                  QStringLiteral("The tray icon is gone")));
        return true;
    }
    const QString interface = message.interface();
    const QDBusMessage reply =
        interface == QLatin1String(kPropertiesInterface) ? properties(message) : method(message);
    connection_.send(reply);
    return true;
}

QDBusMessage DBusMenuFirstItem::properties(const QDBusMessage& message) const {
    const QVariantList arguments = message.arguments();
    const QString member = message.member();
    // Get, GetAll and Set start with an interface name, so this is checked before the member. An
    // empty name is accepted as the item's interface.
    const bool named = !arguments.isEmpty() && arguments[0].typeId() == QMetaType::QString;
    if (!named)
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("An interface name comes first"));
    const QString interface = arguments[0].toString();
    if (!interface.isEmpty() && interface != QLatin1String(kItemInterface))
        return message.createErrorReply(QDBusError::UnknownInterface,
                                        QStringLiteral("No interface ") + interface);

    const QMetaObject* meta = adaptor_->metaObject();
    // Get and GetAll share this, so both report ItemIsMenu as true whatever the adaptor says. The
    // names come from the adaptor, so the property shows up only if the adaptor declares it.
    const auto value = [&](const QMetaProperty& property) {
        return qstrcmp(property.name(), kItemIsMenu) == 0 ? QVariant(true)
                                                          : property.read(adaptor_.data());
    };
    if (member == QLatin1String("GetAll") && arguments.size() == 1) {
        QVariantMap all;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            all.insert(QString::fromLatin1(meta->property(i).name()), value(meta->property(i)));
        return message.createReply(QVariant::fromValue(all));
    }
    if (member == QLatin1String("Get") && arguments.size() == 2 &&
        arguments[1].typeId() == QMetaType::QString) {
        const QByteArray name = arguments[1].toString().toUtf8();
        const int index = meta->indexOfProperty(name.constData());
        // indexOfProperty() gives -1 for an unknown name and 0 for QObject's objectName. Both lie
        // below the offset and count as unknown, just as GetAll starts at the offset to leave
        // inherited properties out.
        if (index < meta->propertyOffset())
            return message.createErrorReply(QDBusError::UnknownProperty,
                                            QStringLiteral("No property ") +
                                                arguments[1].toString());
        // Get returns type v, which needs the explicit QDBusVariant; the map of GetAll wraps its
        // values by itself.
        return message.createReply(QVariant::fromValue(QDBusVariant(value(meta->property(index)))));
    }
    if (member == QLatin1String("Set"))
        return message.createErrorReply(QDBusError::PropertyReadOnly,
                                        QStringLiteral("The tray icon's properties are read-only"));
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method ") + member);
}

QDBusMessage DBusMenuFirstItem::method(const QDBusMessage& message) {
    const QString interface = message.interface();
    if (!interface.isEmpty() && interface != QLatin1String(kItemInterface))
        return message.createErrorReply(QDBusError::UnknownInterface,
                                        QStringLiteral("No interface ") + interface);
    const QVariantList arguments = message.arguments();
    const QByteArray member = message.member().toLatin1();
    const bool pointAt =
        member == "Activate" || member == "SecondaryActivate" || member == "ContextMenu";
    // The name has been compared with a fixed list before it reaches invokeMethod(), so a call
    // cannot reach other slots of the adaptor. The Q_ARG types have to match the slot's
    // parameters. The reply is empty and does not tell what the invocation did.
    if (pointAt && twoInts(arguments)) {
        QMetaObject::invokeMethod(adaptor_.data(), member.constData(),
                                  Q_ARG(int, arguments[0].toInt()),
                                  Q_ARG(int, arguments[1].toInt()));
        return message.createReply();
    }
    if (member == "Scroll" && arguments.size() == 2 && arguments[0].typeId() == QMetaType::Int &&
        arguments[1].typeId() == QMetaType::QString) {
        QMetaObject::invokeMethod(adaptor_.data(), "Scroll", Q_ARG(int, arguments[0].toInt()),
                                  Q_ARG(QString, arguments[1].toString()));
        return message.createReply();
    }
    // A known name that gets here had wrong arguments: ContextMenu with one integer gives
    // InvalidArgs, while an unlisted name gives UnknownMethod.
    if (pointAt || member == "Scroll")
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("Wrong arguments for ") + message.member());
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method ") + message.member());
}

} // namespace kelo
