#pragma once

#include <string>

namespace kelo {

// Hands a web address to the desktop's default handler, normally the browser. Whether that
// worked is not reported: nobody waits for it.
class WebAddressOpener {
public:
    virtual ~WebAddressOpener() = default;
    virtual void open(const std::string& address) = 0;
};

} // namespace kelo
