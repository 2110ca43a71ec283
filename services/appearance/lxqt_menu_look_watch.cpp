#include "appearance/lxqt_menu_look_watch.h"

#include "appearance/watched_file.h"

namespace kelo {

namespace {
QStringList pathsOf(const std::vector<std::string>& files) {
    QStringList paths;
    for (const std::string& file : files)
        paths << QString::fromStdString(file);
    return paths;
}
} // namespace

LxqtMenuLookWatch::LxqtMenuLookWatch(LxqtPlaces places, QObject* parent)
    : QObject(parent), places_(std::move(places)),
      files_(std::make_unique<WatchedFiles>(pathsOf(places_.confFiles), [this] { read(); })) {}

LxqtMenuLookWatch::~LxqtMenuLookWatch() = default;

void LxqtMenuLookWatch::read() {
    LxqtMenuLook look = lxqtMenuLook(places_);
    if (look == look_)
        return;
    look_ = std::move(look);
    emit lookChanged();
}

} // namespace kelo
