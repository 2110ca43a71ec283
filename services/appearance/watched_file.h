#pragma once

#include <QString>

class QFileSystemWatcher;

namespace kelo {

// Adds to `watcher` what of the file at `path`, its folder and the folders above up to the first
// that exists is there and not yet watched; answers whether it added any. Programs replace a
// settings file, or make it and its folders (even ~/.config) for the first time; call again after
// every change they announce. What appears between this call and reading the file is not
// announced: read, and while a call after the reading adds a path, read again.
bool watchFileAndFoldersAbove(QFileSystemWatcher& watcher, const QString& path);

} // namespace kelo
