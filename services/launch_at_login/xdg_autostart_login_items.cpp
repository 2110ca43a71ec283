#include "launch_at_login/xdg_autostart_login_items.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kelo {

QString desktopEntryExec(const QString& program) {
    if (program.contains('\n') || program.contains('\r'))
        return {};
    QString quoted;
    for (const QChar c : program) {
        // Inside a quoted Exec argument, these four take a backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // The value is also a desktop-entry string: every backslash is doubled, and a literal '%'
    // of the Exec field is written as "%%".
    quoted.replace('\\', QStringLiteral("\\\\")).replace('%', QStringLiteral("%%"));
    return '"' + quoted + '"';
}

QString defaultAutostartFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

XdgAutostartLoginItems::XdgAutostartLoginItems(QString autostartFolder, QString applicationId,
                                               QString displayName, QString executablePath)
    : folder_(std::move(autostartFolder)), applicationId_(std::move(applicationId)),
      displayName_(std::move(displayName)), executable_(std::move(executablePath)) {}

QString XdgAutostartLoginItems::entryPath() const {
    return folder_ + '/' + applicationId_ + QStringLiteral(".desktop");
}

LoginItems::Result<bool> XdgAutostartLoginItems::isRegistered() {
    QFile file(entryPath());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return "cannot read " + entryPath().toStdString() + ": " + file.errorString().toStdString();
    // An entry switched off by the desktop's settings counts as not registered.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

LoginItems::Result<LoginItems::Done> XdgAutostartLoginItems::registerItem() {
    const QString exec = desktopEntryExec(executable_);
    if (exec.isEmpty())
        return "the program's path cannot be written into a desktop entry: " +
               executable_.toStdString();
    if (!QDir().mkpath(folder_))
        return "cannot create the folder " + folder_.toStdString();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(displayName_, exec, applicationId_);
    QSaveFile file(entryPath());
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return "cannot write " + entryPath().toStdString() + ": " +
               file.errorString().toStdString();
    return Done{};
}

LoginItems::Result<LoginItems::Done> XdgAutostartLoginItems::unregisterItem() {
    QFile file(entryPath());
    if (file.exists() && !file.remove())
        return "cannot remove " + entryPath().toStdString() + ": " +
               file.errorString().toStdString();
    return Done{};
}

} // namespace kelo
