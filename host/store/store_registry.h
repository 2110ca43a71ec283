#pragma once

#include "store/json_store.h"

#include <QDir>

#include <cstdint>
#include <map>
#include <memory>

namespace kelo {

// The open stores, by handle. Paths are relative to the application data folder and may not
// leave it.
class StoreRegistry {
public:
    using Rid = std::uint32_t;

    explicit StoreRegistry(QDir dataFolder);

    // Opening a path that is already open gives the same store.
    Rid load(const std::string& relativePath, const nlohmann::ordered_json& defaults);
    JsonStore& store(Rid rid);
    // Saves every store with unsaved changes (at exit).
    void flushAll();

private:
    QDir dataFolder_;
    std::map<Rid, std::unique_ptr<JsonStore>> stores_;
    Rid next_ = 1;
};

// The application data folder: $XDG_DATA_HOME/<application id>, or ~/.local/share/<id>.
QDir applicationDataFolder(const QString& applicationId);

} // namespace kelo
