#include "store/json_store.h"

#include "common/regular_file.h"
#include "store/replace_file.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string_view>
#include <sys/stat.h>

namespace kelo {

JsonStore::JsonStore(QString filePath, const nlohmann::ordered_json& defaults,
                     std::chrono::milliseconds debounce, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)), content_(defaults) {
    if (!content_.is_object())
        content_ = nlohmann::ordered_json::object();
    load();
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounce);
    connect(&debounce_, &QTimer::timeout, this, [this] { save(); });
}

void JsonStore::load() {
    const std::filesystem::path path = filePath_.toStdString();
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return; // no file yet
    // Reading follows a link, but only to a small regular file: never a FIFO or a device.
    const auto bytes = readSmallRegularFile(path, kMaxFileBytes);
    if (!bytes) {
        keepAside_ = true;
        return;
    }
    auto content = storeContent(std::string_view(bytes->data(), bytes->size()), content_);
    if (!content) {
        keepAside_ = true;
        return;
    }
    content_ = std::move(*content);
}

nlohmann::json JsonStore::entries() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [key, value] : content_.items())
        out.push_back(nlohmann::json::array({key, nlohmann::json(value)}));
    return out;
}

bool JsonStore::set(const std::string& key, nlohmann::json value) {
    nlohmann::ordered_json changed = content_;
    changed[key] = nlohmann::ordered_json(value);
    if (storeFileText(changed).size() > kMaxFileBytes)
        return false;
    content_ = std::move(changed);
    dirty_ = true;
    debounce_.start(); // restarts a save that is still waiting
    return true;
}

bool JsonStore::flush() {
    debounce_.stop();
    return !dirty_ || save();
}

bool JsonStore::save() {
    const QFileInfo info(filePath_);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const std::filesystem::path path = filePath_.toStdString();
    if (keepAside_) {
        // What the person had is kept, not destroyed: replacing an older one is fine.
        std::filesystem::path aside = path;
        aside += ".bad";
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            std::fprintf(stderr, "kelo: cannot keep the unreadable %s aside; replacing it\n",
                         path.c_str());
        keepAside_ = false;
    }
    std::string error;
    if (!replaceFile(path, storeFileText(content_), &error)) {
        std::fprintf(stderr, "kelo: cannot save %s: %s\n", path.c_str(), error.c_str());
        return false; // a failed write keeps dirty_: the next change tries again
    }
    dirty_ = false;
    ++writes_;
    return true;
}

} // namespace kelo
