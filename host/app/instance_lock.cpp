#include "app/instance_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>

namespace kelo {

QString InstanceLock::defaultPath(const QString& applicationId) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + applicationId + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& path) : file_(std::make_unique<QLockFile>(path)) {
    // Only a lock whose process is gone counts as stale, however old it is.
    file_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire() {
    if (file_->tryLock(0))
        return true;
    if (file_->error() == QLockFile::LockFailedError)
        return false;
    std::fprintf(stderr, "kelo: cannot make the instance lock %s; going on without it\n",
                 qPrintable(file_->fileName()));
    return true;
}

qint64 InstanceLock::ownerPid() const {
    qint64 pid = 0;
    QString host;
    QString application;
    return file_->getLockInfo(&pid, &host, &application) ? pid : 0;
}

} // namespace kelo
