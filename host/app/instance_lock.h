#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace kelo {

// One Kelo per user: the first start holds a lock file in the user's runtime folder for its whole
// life. A lock left by a process that died is taken over.
class InstanceLock {
public:
    // The lock file for the application in the user's runtime folder.
    static QString defaultPath(const QString& applicationId);

    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another live process does. A lock
    // that cannot be made at all (no writable folder) is not a reason to refuse to run: then true.
    bool acquire();
    // The process that holds the lock, when another one does and it can be told.
    qint64 ownerPid() const;

private:
    std::unique_ptr<QLockFile> file_;
};

} // namespace kelo
