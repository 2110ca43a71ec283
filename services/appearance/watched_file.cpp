#include "appearance/watched_file.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

namespace kelo {

void watchFileAndFoldersAbove(QFileSystemWatcher& watcher, const QString& path) {
    const QFileInfo file(path);
    QStringList paths{file.absoluteFilePath(), file.absolutePath()};
    for (QString above = file.absolutePath(); above != QFileInfo(above).absolutePath();) {
        above = QFileInfo(above).absolutePath();
        paths << above;
        if (QFileInfo::exists(above))
            break;
    }
    for (const QString& each : paths)
        if (QFileInfo::exists(each) && !watcher.files().contains(each) &&
            !watcher.directories().contains(each))
            watcher.addPath(each);
}

} // namespace kelo
