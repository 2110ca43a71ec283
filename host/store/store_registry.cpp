/*
 * Keeps the open JSON stores in a map from handle to store, so callers pass a small number around
 * and the registry alone owns the objects.
 */
#include "store/store_registry.h"

#include "calls/call_table.h"

#include <QStandardPaths>

namespace kelo {

StoreRegistry::StoreRegistry(QDir dataFolder) : dataFolder_(std::move(dataFolder)) {}

StoreRegistry::Rid StoreRegistry::load(const std::string& relativePath,
                                       const nlohmann::ordered_json& defaults) {
    const QString path = QString::fromStdString(relativePath);
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QChar(0)) ||
        path.contains('\\') || path.split('/').contains(QStringLiteral("..")))
        throw OperationError("the store path must be a relative path inside the data folder: " +
                             relativePath);
    // Cleaning folds spellings such as "a//b.json" and "a/./b.json" into one path, so the
    // comparison below finds the store already open. In that case `defaults` goes unused.
    const QString filePath = QDir::cleanPath(dataFolder_.absoluteFilePath(path));
    for (const auto& [rid, store] : stores_)
        if (store->filePath() == filePath)
            return rid;
    const Rid rid = next_++;
    stores_.emplace(rid, std::make_unique<JsonStore>(filePath, defaults));
    return rid;
}

JsonStore& StoreRegistry::store(Rid rid) {
    const auto it = stores_.find(rid);
    if (it == stores_.end())
        throw OperationError("no open store with handle " + std::to_string(rid));
    // The reference stays valid while other stores are opened, since each store sits behind its
    // own pointer.
    return *it->second;
}

void StoreRegistry::flushAll() {
    for (auto& [rid, store] : stores_)
        store->flush();
}

QDir applicationDataFolder(const QString& applicationId) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, as the XDG base directory rules ask.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base + '/' + applicationId);
}

} // namespace kelo
