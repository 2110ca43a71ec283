#include "appearance/lxqt_menu_look_watch.h"

#include "appearance/watched_file.h"

#include <QFileSystemWatcher>

namespace kelo {

LxqtMenuLookWatch::LxqtMenuLookWatch(LxqtPlaces places, QObject* parent)
    : QObject(parent), places_(std::move(places)), files_(new QFileSystemWatcher(this)) {
    connect(files_, &QFileSystemWatcher::fileChanged, this, &LxqtMenuLookWatch::read);
    connect(files_, &QFileSystemWatcher::directoryChanged, this, &LxqtMenuLookWatch::read);
    read();
}

void LxqtMenuLookWatch::read() {
    const auto watchAll = [this] {
        bool added = false;
        for (const std::string& conf : places_.confFiles)
            added = watchFileAndFoldersAbove(*files_, QString::fromStdString(conf)) || added;
        return added;
    };
    watchAll();
    LxqtMenuLook look;
    // A file made while they were read is watched only from then on: read once more.
    do {
        look = lxqtMenuLook(places_);
    } while (watchAll());
    if (look == look_)
        return;
    look_ = std::move(look);
    emit lookChanged();
}

} // namespace kelo
