#pragma once

#include "core/answer.h"

#include <functional>
#include <string>
#include <vector>

namespace kelo {

// The commands answered by the system services. Arguments arrive validated; a command left
// empty answers that it is not available in this build.
struct SystemCommands {
    std::function<Answer()> getInstalledAndRunning;
    std::function<Answer(const std::vector<std::string>& apps)> areAppsRunning;
    std::function<Answer(const std::string& icns)> icnsToPngBase64;
    std::function<Answer()> theme;
    std::function<Answer()> getBuildNumber;
    std::function<Answer()> openWebsite;
};

} // namespace kelo
