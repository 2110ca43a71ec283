#pragma once

#include "web/web_address_opener.h"

#include <mutex>
#include <vector>

namespace kelo {

// Records the addresses instead of opening them.
class RecordingWebAddressOpener final : public WebAddressOpener {
public:
    void open(const std::string& address) override;
    std::vector<std::string> opened() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

} // namespace kelo
