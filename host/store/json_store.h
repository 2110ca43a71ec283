#pragma once

#include "store/store_content.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>

namespace kelo {

// One key-value file: starts as the defaults overlaid with what the file holds (a missing or
// malformed file leaves the defaults), and saves itself a moment after the last change. Saving
// replaces the file atomically, so a crash or a full disk never leaves a truncated file behind.
// Opening never writes. Only a regular file of bounded size and nesting, still within the size
// once laid out, is read; anything else counts as malformed and is kept beside the store
// (`NAME.bad`) when the first save replaces it.
class JsonStore final : public QObject {
    Q_OBJECT
public:
    JsonStore(QString filePath, const nlohmann::ordered_json& defaults,
              std::chrono::milliseconds debounce = std::chrono::milliseconds(100),
              QObject* parent = nullptr);

    const QString& filePath() const { return filePath_; }
    // [[key, value], ...] in the store's order.
    nlohmann::json entries() const;
    // False, changing nothing, when the value would make the file larger than the store reads.
    bool set(const std::string& key, nlohmann::json value);
    // Writes now if anything changed since the last write; false when writing failed.
    bool flush();
    int writes() const { return writes_; }

    static constexpr std::size_t kMaxFileBytes = kStoreMaxFileBytes;
    static constexpr int kMaxDepth = kStoreMaxDepth;

private:
    void load();
    bool save();

    QString filePath_;
    // The file found at opening could not be used; it is moved aside before the first save.
    bool keepAside_ = false;
    nlohmann::ordered_json content_;
    QTimer debounce_;
    bool dirty_ = false;
    int writes_ = 0;
};

} // namespace kelo
