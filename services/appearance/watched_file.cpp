#include "appearance/watched_file.h"

#include <QFileInfo>

namespace kelo {

WatchedFiles::WatchedFiles(QStringList paths, std::function<void()> read)
    : paths_(std::move(paths)), read_(std::move(read)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { readAll(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this] { readAll(); });
    readAll();
}

void WatchedFiles::readAll() {
    watch();
    do {
        read_();
    } while (watch());
}

bool WatchedFiles::watch() {
    bool added = false;
    for (const QString& path : paths_) {
        const QFileInfo file(path);
        QStringList watched{file.absoluteFilePath(), file.absolutePath()};
        for (QString above = file.absolutePath(); above != QFileInfo(above).absolutePath();) {
            above = QFileInfo(above).absolutePath();
            watched << above;
            if (QFileInfo::exists(above))
                break;
        }
        for (const QString& each : watched)
            if (QFileInfo::exists(each) && !watcher_.files().contains(each) &&
                !watcher_.directories().contains(each))
                added = watcher_.addPath(each) || added;
    }
    return added;
}

} // namespace kelo
