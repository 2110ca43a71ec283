#include "appearance/watched_file.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

namespace kelo {

bool watchFileAndFoldersAbove(QFileSystemWatcher& watcher, const QString& path) {
    const QFileInfo file(path);
    QStringList paths{file.absoluteFilePath(), file.absolutePath()};
    for (QString above = file.absolutePath(); above != QFileInfo(above).absolutePath();) {
        above = QFileInfo(above).absolutePath();
        paths << above;
        if (QFileInfo::exists(above))
            break;
    }
    bool added = false;
    for (const QString& each : paths)
        if (QFileInfo::exists(each) && !watcher.files().contains(each) &&
            !watcher.directories().contains(each))
            added = watcher.addPath(each) || added;
    return added;
}

} // namespace kelo
