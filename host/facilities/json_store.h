#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>

namespace kelo {

// One key-value file: starts as the defaults overlaid with what the file holds (a missing or
// malformed file leaves the defaults), and saves itself a moment after the last change. Saving
// replaces the file atomically, so a crash never leaves a truncated file behind. Opening never
// writes.
class JsonStore final : public QObject {
    Q_OBJECT
public:
    JsonStore(QString filePath, const nlohmann::ordered_json& defaults,
              std::chrono::milliseconds debounce = std::chrono::milliseconds(100),
              QObject* parent = nullptr);

    const QString& filePath() const { return filePath_; }
    // [[key, value], ...] in the store's order.
    nlohmann::json entries() const;
    void set(const std::string& key, nlohmann::json value);
    // Writes now if anything changed since the last write; false when writing failed.
    bool flush();
    int writes() const { return writes_; }

private:
    bool save();

    QString filePath_;
    nlohmann::ordered_json content_;
    QTimer debounce_;
    bool dirty_ = false;
    int writes_ = 0;
};

// The file text: two-blank indentation, one member per line, no final line break.
std::string storeFileText(const nlohmann::ordered_json& content);

} // namespace kelo
