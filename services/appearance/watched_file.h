#pragma once

#include <QString>

class QFileSystemWatcher;

namespace kelo {

// Adds to `watcher` what of the file at `path`, its folder and the folders above up to the first
// that exists is there and not yet watched. Programs replace a settings file, or make it and its
// folders (even ~/.config) for the first time; call again after every change they announce.
void watchFileAndFoldersAbove(QFileSystemWatcher& watcher, const QString& path);

} // namespace kelo
