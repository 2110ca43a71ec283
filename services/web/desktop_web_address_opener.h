#pragma once

#include "web/web_address_opener.h"

namespace kelo {

// The desktop's default handler through QDesktopServices. Needs a running QGuiApplication.
class DesktopWebAddressOpener final : public WebAddressOpener {
public:
    void open(const std::string& address) override;
};

} // namespace kelo
