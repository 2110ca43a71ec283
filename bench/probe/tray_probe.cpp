// Watches the session bus (DBUS_SESSION_BUS_ADDRESS) the way a desktop panel would: waits for
// a StatusNotifierItem to register with the watcher, then until the item has an image and its
// exported menu has rows. Prints "ready" once it watches, then
//   attached <milliseconds since the epoch> <top-level labels joined by |>
// and exits. Polls every 20 ms: cheap, and the same for every program measured.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr int kPollMs = 20;
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

struct Item {
    QString service;
    QString path;
};

QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
}

std::optional<QVariant> property(const Item& item, const QString& name) {
    const QDBusMessage reply =
        call(item.service, item.path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {kItemInterface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<Item> registeredItem() {
    const QDBusMessage reply =
        call(kWatcher, QStringLiteral("/app/kelo/FakeDesktop"),
             QStringLiteral("app.kelo.FakeDesktop"), QStringLiteral("Items"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QStringList items = reply.arguments().constFirst().toStringList();
    if (items.isEmpty())
        return std::nullopt;
    const QString& first = items.constFirst();
    const qsizetype slash = first.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Item{first, QStringLiteral("/StatusNotifierItem")};
    return Item{first.left(slash), first.mid(slash)};
}

bool hasImage(const Item& item) {
    if (const auto name = property(item, QStringLiteral("IconName"));
        name && !name->toString().isEmpty())
        return true;
    const auto pixmaps = property(item, QStringLiteral("IconPixmap"));
    if (!pixmaps || !pixmaps->canConvert<QDBusArgument>())
        return false;
    const QDBusArgument array = pixmaps->value<QDBusArgument>();
    array.beginArray();
    const bool any = !array.atEnd();
    return any;
}

// One node of a dbusmenu layout: (id, properties, children).
struct LayoutNode {
    int id = 0;
    QVariantMap properties;
    QVariantList children;
};

LayoutNode readNode(const QDBusArgument& argument) {
    LayoutNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties >> node.children;
    argument.endStructure();
    return node;
}

// The labels of the top-level rows, or nothing while the menu is not exported or empty.
std::optional<QStringList> menuLabels(const Item& item) {
    const auto menuPath = property(item, QStringLiteral("Menu"));
    if (!menuPath)
        return std::nullopt;
    const QString path = menuPath->value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    const QDBusMessage reply = call(item.service, path, QStringLiteral("com.canonical.dbusmenu"),
                                    QStringLiteral("GetLayout"), {0, 1, QStringList{}});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    const LayoutNode root = readNode(reply.arguments().at(1).value<QDBusArgument>());
    if (root.children.isEmpty())
        return std::nullopt;
    QStringList labels;
    for (const QVariant& child : root.children) {
        QVariant label =
            readNode(child.value<QDBusArgument>()).properties.value(QStringLiteral("label"));
        if (label.canConvert<QDBusVariant>())
            label = label.value<QDBusVariant>().variant();
        labels << label.toString();
    }
    return labels;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "tray probe: no session bus\n");
        return 1;
    }
    std::optional<Item> item;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!item)
            item = registeredItem();
        if (!item || !hasImage(*item))
            return;
        const auto labels = menuLabels(*item);
        if (!labels)
            return;
        std::printf("attached %lld %s\n",
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                    qPrintable(labels->join(QLatin1Char('|'))));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll.start(kPollMs);
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
