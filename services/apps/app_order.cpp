#include "apps/app_order.h"

#include <QString>

#include <algorithm>
#include <numeric>

namespace kelo {

std::string lowerCaseUtf8(std::string_view utf8) {
    const QByteArray lower =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLower().toUtf8();
    return std::string(lower.constData(), static_cast<std::size_t>(lower.size()));
}

void sortInstalledApps(std::vector<InstalledApp>& apps) {
    if (apps.size() < 2)
        return;
    struct Keyed {
        std::string key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i)
        keyed.push_back({lowerCaseUtf8(apps[i].name), i});
    // std::string compares bytes as unsigned, so "É" (0xC3 0xA9) comes after every ASCII letter.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const bool aRunning = apps[a.index].running;
        const bool bRunning = apps[b.index].running;
        if (aRunning != bRunning)
            return aRunning;
        return a.key < b.key;
    });
    std::vector<InstalledApp> sorted;
    sorted.reserve(apps.size());
    for (Keyed& k : keyed)
        sorted.push_back(std::move(apps[k.index]));
    apps = std::move(sorted);
}

} // namespace kelo
