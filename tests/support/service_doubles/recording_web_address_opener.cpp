/*
 * Appends each address under a mutex and returns copies, with duplicates kept in call order.
 */
#include "recording_web_address_opener.h"

namespace kelo {

void RecordingWebAddressOpener::open(const std::string& address) {
    std::lock_guard lock(mutex_);
    opened_.push_back(address);
}

std::vector<std::string> RecordingWebAddressOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

} // namespace kelo
