#pragma once

#include <QFileSystemWatcher>
#include <QStringList>

#include <functional>

namespace kelo {

// Calls `read` at once and whenever one of the files at `paths` is made, changed, replaced or
// removed. Programs replace a settings file, or make it and its folders (even ~/.config) for the
// first time: each file, its folder and the folders above up to the first that exists are
// watched. A path that appears while the files are read is watched from then on, and they are
// read once more, since its change was not announced. Main thread.
class WatchedFiles {
public:
    WatchedFiles(QStringList paths, std::function<void()> read);

    WatchedFiles(const WatchedFiles&) = delete;
    WatchedFiles& operator=(const WatchedFiles&) = delete;

private:
    void readAll();
    // Adds what of the paths and their folders is there and not yet watched; whether it added any.
    bool watch();

    QStringList paths_;
    std::function<void()> read_;
    QFileSystemWatcher watcher_;
};

} // namespace kelo
