#pragma once

#include "launch_at_login/login_items.h"

#include <string>

namespace kelo {

// The bundle that contains an executable: "/Applications/Kelo.app" for
// "/Applications/Kelo.app/Contents/MacOS/kelo"; the path itself unless ".app/" occurs exactly
// once.
std::string bundlePathFor(const std::string& executablePath);
// "Kelo" for "/Applications/Kelo.app".
std::string loginItemNameFor(const std::string& bundlePath);
// A double-quoted AppleScript string literal.
std::string appleScriptString(const std::string& text);

// Login items of the macOS user account, kept through System Events with `osascript`.
class AppleScriptLoginItems final : public LoginItems {
public:
    // Takes the running executable's path with symbolic links resolved.
    explicit AppleScriptLoginItems(const std::string& executablePath);

    Result<bool> isRegistered() override;
    Result<Done> registerItem() override;
    Result<Done> unregisterItem() override;

    const std::string& bundlePath() const { return bundlePath_; }

private:
    std::string bundlePath_;
    std::string itemName_;
};

} // namespace kelo
