// A media player as MPRIS shows it, for tests: on the bus named by DBUS_SESSION_BUS_ADDRESS it
// takes org.mpris.MediaPlayer2.NAME (`kelo-fake-player NAME [STATUS] [--names=N]`; with
// --names, N names NAME0..NAME(N-1) on one connection) and exports /org/mpris/MediaPlayer2 with
// org.mpris.MediaPlayer2.Player's PlaybackStatus (STATUS, "Stopped" unless given). It prints
// "ready" once on the bus, then reads commands from standard input, one a line, answering each
// with "ok": "Playing", "Paused" or "Stopped" sets the status (with PropertiesChanged);
// "flood N" signals N changes, alternating, and ends on the status it had; "quit" leaves.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class PlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
public:
    PlayerAdaptor(QObject* parent, QString status)
        : QDBusAbstractAdaptor(parent), status_(std::move(status)) {}

    QString playbackStatus() const { return status_; }

    void set(const QString& status) {
        status_ = status;
        signal(status);
    }

    void signal(const QString& status) {
        QDBusMessage changed =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << kPlayer << QVariantMap{{QStringLiteral("PlaybackStatus"), status}}
                << QStringList{};
        QDBusConnection::sessionBus().send(changed);
    }

private:
    QString status_;
};

} // namespace

int main(int argc, char** argv) {
    // std::cin's own buffer, so in_avail() tells of lines read ahead.
    std::ios::sync_with_stdio(false);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int names = 0;
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QLatin1String("--names=")))
            names = arg.mid(8).toInt();
    args.erase(std::remove_if(args.begin(), args.end(),
                              [](const QString& a) { return a.startsWith(QLatin1String("--")); }),
               args.end());
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kelo-fake-player NAME [STATUS] [--names=N]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    QObject root;
    auto* player =
        new PlayerAdaptor(&root, args.size() > 1 ? args.at(1) : QStringLiteral("Stopped"));
    if (!bus.registerObject(kPath, &root, QDBusConnection::ExportAdaptors)) {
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
        const QString command = QString::fromStdString(line).trimmed();
        if (command.startsWith(QLatin1String("flood "))) {
            const int times = command.mid(6).toInt();
            const QString now = player->playbackStatus();
            const QString other = now == QLatin1String("Playing") ? QStringLiteral("Paused")
                                                                  : QStringLiteral("Playing");
            for (int i = 0; i < times; ++i)
                player->signal(i % 2 == 0 ? other : now);
            player->signal(now);
        } else if (!command.isEmpty()) {
            player->set(command);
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
    return app.exec();
}

#include "fake_player.moc"
