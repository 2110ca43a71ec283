// A media player as MPRIS shows it, for tests: on the bus named by DBUS_SESSION_BUS_ADDRESS it
// takes org.mpris.MediaPlayer2.NAME (`kelo-fake-player NAME [STATUS] [--names=N]
// [--identity=TEXT | --identity-number | --silent]`; with --names, N names NAME0..NAME(N-1) on
// one connection) and exports /org/mpris/MediaPlayer2 with org.mpris.MediaPlayer2.Player's
// PlaybackStatus (STATUS, "Stopped" unless given) and org.mpris.MediaPlayer2's Identity (TEXT;
// a number with --identity-number; no such property unless given). With --silent it never
// answers a question about its properties, as a hung player. It prints "ready" once on the bus,
// then reads commands from standard input, one a line, answering each with "ok": "Playing",
// "Paused" or "Stopped" sets the status (with PropertiesChanged); "flood N" signals N changes,
// alternating, and ends on the status it had; "identity TEXT" sets the Identity and signals it,
// "identity-invalidated TEXT" sets it and signals only that it changed, "invalidate-flood N"
// signals that N times; "asked" prints "asked N", how often its Identity was asked for; "quit"
// leaves.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The object by hand rather than through an adaptor, so that a test can give it a property of
// the wrong type, none at all, or no answers.
class Player final : public QDBusVirtualObject {
public:
    QString status = QStringLiteral("Stopped");
    std::optional<QVariant> identity;
    bool silent = false;
    int identityAsked = 0;

    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2\"><property "
                              "name=\"Identity\" type=\"s\" access=\"read\"/></interface>"
                              "<interface name=\"org.mpris.MediaPlayer2.Player\"><property "
                              "name=\"PlaybackStatus\" type=\"s\" access=\"read\"/></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() != kProperties)
            return false;
        if (silent)
            return true; // never answered: the caller waits until it gives up
        const QList<QVariant> args = message.arguments();
        const QString interface = args.value(0).toString();
        if (message.member() == QLatin1String("GetAll")) {
            bus.send(message.createReply(QVariant::fromValue(propertiesOf(interface))));
            return true;
        }
        if (message.member() != QLatin1String("Get"))
            return false;
        if (interface == kRoot && args.value(1).toString() == QLatin1String("Identity"))
            ++identityAsked;
        const QVariantMap properties = propertiesOf(interface);
        const auto it = properties.constFind(args.value(1).toString());
        if (it == properties.constEnd()) {
            bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                         QStringLiteral("No such property")));
            return true;
        }
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(it.value()))));
        return true;
    }

    void signal(const QString& interface, const QVariantMap& changed,
                const QStringList& invalidated = {}) {
        QDBusMessage message =
            QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
        message << interface << changed << invalidated;
        QDBusConnection::sessionBus().send(message);
    }

    void setStatus(const QString& now) {
        status = now;
        signalStatus(now);
    }
    void signalStatus(const QString& now) {
        signal(kPlayer, {{QStringLiteral("PlaybackStatus"), now}});
    }

private:
    QVariantMap propertiesOf(const QString& interface) const {
        if (interface == kPlayer)
            return {{QStringLiteral("PlaybackStatus"), status}};
        if (interface == kRoot && identity)
            return {{QStringLiteral("Identity"), *identity}};
        return {};
    }
};

} // namespace

int main(int argc, char** argv) {
    // std::cin's own buffer, so in_avail() tells of lines read ahead.
    std::ios::sync_with_stdio(false);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int names = 0;
    Player player;
    for (const QString& arg : std::as_const(args)) {
        if (arg.startsWith(QLatin1String("--names=")))
            names = arg.mid(8).toInt();
        else if (arg.startsWith(QLatin1String("--identity=")))
            player.identity = arg.mid(11);
        else if (arg == QLatin1String("--identity-number"))
            player.identity = 42;
        else if (arg == QLatin1String("--silent"))
            player.silent = true;
    }
    args.erase(std::remove_if(args.begin(), args.end(),
                              [](const QString& a) { return a.startsWith(QLatin1String("--")); }),
               args.end());
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kelo-fake-player NAME [STATUS] [--names=N] "
                             "[--identity=TEXT | --identity-number | --silent]\n");
        return 2;
    }
    if (args.size() > 1)
        player.status = args.at(1);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(kPath, &player)) {
        std::fprintf(stderr, "kelo-fake-player: cannot export the player\n");
        return 1;
    }
    const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.") + args.at(0);
    const int count = names > 0 ? names : 1;
    for (int i = 0; i < count; ++i) {
        const QString name = names > 0 ? prefix + QString::number(i) : prefix;
        if (!bus.registerService(name)) {
            std::fprintf(stderr, "kelo-fake-player: cannot take %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    const auto handle = [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            QCoreApplication::quit();
            return false;
        }
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QLatin1String("flood "))) {
            const int times = command.mid(6).toInt();
            const QString now = player.status;
            const QString other = now == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                                  : QStringLiteral("Playing");
            for (int i = 0; i < times; ++i)
                player.signalStatus(i % 2 == 0 ? other : now);
            player.signalStatus(now);
        } else if (command.startsWith(QLatin1String("identity "))) {
            player.identity = command.mid(9);
            player.signal(kRoot, {{QStringLiteral("Identity"), *player.identity}});
        } else if (command.startsWith(QLatin1String("identity-invalidated "))) {
            player.identity = command.mid(21);
            player.signal(kRoot, {}, {QStringLiteral("Identity")});
        } else if (command.startsWith(QLatin1String("invalidate-flood "))) {
            const int times = command.mid(17).toInt();
            for (int i = 0; i < times; ++i)
                player.signal(kRoot, {}, {QStringLiteral("Identity")});
        } else if (command == QLatin1String("asked")) {
            std::printf("asked %d\n", player.identityAsked);
        } else if (!command.trimmed().isEmpty()) {
            player.setStatus(command.trimmed());
        }
        bus.interface()->call(QStringLiteral("GetId")); // all sent before the answer
        std::printf("ok\n");
        std::fflush(stdout);
        return true;
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        // Lines already buffered raise no further notice.
        while (handle() && std::cin.rdbuf()->in_avail() > 0) {
        }
    });
    const int code = app.exec();
    bus.unregisterObject(kPath);
    return code;
}
