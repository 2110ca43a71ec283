#pragma once

#include "calls/call_facade.h"
#include "core/event_sink.h"

#include <QPointer>

namespace kelo {

// Hands events to the facade on the thread that owns it, whichever thread emits them.
class QtEventSink final : public EventSink {
public:
    explicit QtEventSink(CallFacade& facade);
    void emitEvent(const std::string& name, const std::string& payloadJson) override;

private:
    QPointer<CallFacade> facade_;
};

} // namespace kelo
