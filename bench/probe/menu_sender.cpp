// Sends dbusmenu calls to one tray menu as a desktop panel does, on commands from standard input,
// so the benchmark can time a click from the moment it leaves instead of from a tool's start-up.
//   kelo-bench-menu-sender <service> <menu path>
// Commands, one a line:
//   show <id>    AboutToShow(id): the person opens the menu (or the submenu) with this id
//   click <id>   Event(id, "clicked", 0, 0): the person clicks the row with this id
// For each it prints "sent <milliseconds since the epoch>" just before the call leaves, then
// "answered <ms>" or "failed <ms> <error>" when its reply arrives. Prints "ready" at start.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kDbusMenu = QStringLiteral("com.canonical.dbusmenu");

long long now() {
    return static_cast<long long>(QDateTime::currentMSecsSinceEpoch());
}

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void send(const QString& service, const QString& path, const QString& method,
          const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, kDbusMenu, method);
    message.setArguments(args);
    say("sent " + QByteArray::number(now()));
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        if (w->isError())
            say("failed " + QByteArray::number(now()) + ' ' + w->error().message().toUtf8());
        else
            say("answered " + QByteArray::number(now()));
        w->deleteLater();
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelo-bench-menu-sender <service> <menu path>\n");
        return 2;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "menu sender: no session bus\n");
        return 1;
    }
    const QString service = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            bool numeric = false;
            const int id = words.size() == 2 ? words.at(1).toInt(&numeric) : 0;
            if (!numeric)
                say("failed " + QByteArray::number(now()) + " bad command");
            else if (words.at(0) == "show")
                send(service, path, QStringLiteral("AboutToShow"), {id});
            else if (words.at(0) == "click")
                send(service, path, QStringLiteral("Event"),
                     {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
                      QVariant::fromValue(0U)});
            else
                say("failed " + QByteArray::number(now()) + " bad command");
        }
    });
    say("ready");
    return QCoreApplication::exec();
}
