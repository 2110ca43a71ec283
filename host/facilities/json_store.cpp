#include "json_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kelo {

std::string storeFileText(const nlohmann::ordered_json& content) {
    return content.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonStore::JsonStore(QString filePath, const nlohmann::ordered_json& defaults,
                     std::chrono::milliseconds debounce, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)), content_(defaults) {
    if (!content_.is_object())
        content_ = nlohmann::ordered_json::object();
    QFile file(filePath_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const auto stored = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (stored.is_object())
            for (const auto& [key, value] : stored.items())
                content_[key] = value;
    }
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounce);
    connect(&debounce_, &QTimer::timeout, this, [this] { save(); });
}

nlohmann::json JsonStore::entries() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [key, value] : content_.items())
        out.push_back(nlohmann::json::array({key, nlohmann::json(value)}));
    return out;
}

void JsonStore::set(const std::string& key, nlohmann::json value) {
    content_[key] = nlohmann::ordered_json(value);
    dirty_ = true;
    debounce_.start(); // restarts a save that is still waiting
}

bool JsonStore::flush() {
    debounce_.stop();
    return !dirty_ || save();
}

bool JsonStore::save() {
    const QFileInfo info(filePath_);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // Written beside the old file, synced, then renamed over it.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = storeFileText(content_);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return false; // a failed write keeps dirty_: the next change tries again
    dirty_ = false;
    ++writes_;
    return true;
}

} // namespace kelo
