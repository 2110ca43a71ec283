#pragma once

#include <string>

namespace kelo {

// Delivers a host event with its JSON payload text to every UI listener. Callable from any
// thread; a failed delivery is dropped.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emitEvent(const std::string& name, const std::string& payloadJson) = 0;
};

} // namespace kelo
